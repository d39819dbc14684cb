/*
 * Reads and edits the operators in Users together with what hangs on their name: warehouse rows in
 * U_Ware, other tables with a U_Name column and sections of the grid ini file. save, remove and
 * saveRights first demand the session operator's right, then check their input, and write inside
 * RunInTransaction; a refusal leaves as DbError. changePassword works differently: it relies on
 * the old password and returns a message, empty on success. loadRights and saveRights exchange the
 * rights strings in the group order given by Rights.
 */
#include "Operators.h"

#include "Rights.h"
#include "core/IniFile.h"

namespace Operators {

namespace {

QStringList column(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

std::vector<Named> pairs(const ResultSet& rs)
{
    std::vector<Named> out;
    for (int r = 0; r < rs.rowCount(); ++r) out.push_back({rs.at(r, 0).toString(), rs.at(r, 1).toString()});
    return out;
}

}  // namespace

ResultSet list(DbConnection& db)
{
    return db.select(QStringLiteral("select id, U_Name, U_Ht, U_Qt, U_Mobile from Users"));
}

QStringList names(DbConnection& db) { return column(db.select(QStringLiteral("select U_Name from Users"))); }

// Leaves out the given operator, so a list built from it offers everyone else.
std::vector<Named> others(DbConnection& db, const QString& id)
{
    return pairs(db.select(QStringLiteral("select id, U_Name from Users where id<>:v0"), {id}));
}

QString nameOf(DbConnection& db, const QString& id)
{
    return db.scalar(QStringLiteral("select U_Name from Users where id=:v0"), {id}).toString();
}

QStringList warehouseNames(DbConnection& db)
{
    return column(db.select(QStringLiteral("select w_name from WareBasic order by id")));
}

std::vector<Named> branches(DbConnection& db)
{
    return pairs(db.select(QStringLiteral("select Chain_ID, Chain_Name from Chain")));
}

QStringList activeClerks(DbConnection& db, bool byNumber)
{
    return column(db.select(byNumber ? QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0"
                                                      " order by Personnel_id")
                                     : QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0")));
}

OperatorRow load(DbConnection& db, const QString& id)
{
    OperatorRow o;
    const ResultSet u = db.select(
        QStringLiteral("select id, U_Name, U_Ht, U_Qt, U_Mobile, Chain_ID, Chain_Name from Users where id=:v0"), {id});
    // An unknown id returns the row with found still false, so callers must test found before
    // using the fields.
    if (u.rowCount() == 0) return o;
    o.found = true;
    o.id = u.at(0, 0).toString();
    o.name = u.at(0, 1).toString();
    o.ht = u.at(0, 2).toBool();
    o.qt = u.at(0, 3).toBool();
    o.mobile = u.at(0, 4).toBool();
    o.chainId = u.at(0, 5).toString();
    o.chainName = u.at(0, 6).toString();
    // U_Ware is keyed by the operator's name, not the id, so the name has to be read first.
    o.warehouses = column(db.select(QStringLiteral("select W_Name from U_Ware where U_Name=:v0"), {o.name}));
    return o;
}

QString GetUsesId(DbConnection& db)
{
    try {
        // Only two-character ids take part; longer ones do not influence the next number.
        const Value v = db.scalar(QStringLiteral("select max(id) from Users where length(id)=2"));
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        // With no such id the scalar converts to no number, and counting starts at "02", since
        // "01" is admin's code.
        if (!ok) return QStringLiteral("02");
        // Padded to two digits: 7 gives "08". After 99 the result is "100", which save() checks
        // against the ids in use.
        return QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'));
    } catch (const std::exception&) {
        return QStringLiteral("02");
    }
}

// Follows the same rule as the login's UseID: admin is "01" whatever his id, others take the last
// two characters, so "0105" gives "05". save() uses it to keep the codes distinct.
QString useIdOf(const QString& id, const QString& name)
{
    if (name == QLatin1String("admin")) return QStringLiteral("01");
    return id.size() > 2 ? id.right(2) : id;
}

QString validate(const OperatorEdit& e)
{
    if (e.name.trimmed().isEmpty()) return QStringLiteral("操作员名称不能为空！");
    // Two empty boxes pass this test; when an existing operator is edited, save() takes them as
    // "keep the password".
    if (e.password.trimmed() != e.confirm.trimmed()) return QStringLiteral("两次输入的密码不相同，请重新输入！");
    if (!e.ht && !e.qt && !e.mobile) return QStringLiteral("请选择操作权限！");
    if (e.mobile && e.chainName.trimmed().isEmpty()) return QStringLiteral("选择了手机端权限，必须要选择所属分店！");
    return QString();
}

namespace {

// Finds the tables a rename must reach by asking the database itself, so a table that has a U_Name
// column is covered without being listed here.
QStringList tablesWithOperatorName(DbConnection& db)
{
    QStringList out;
    const ResultSet tables = db.select(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (int r = 0; r < tables.rowCount(); ++r) {
        const QString t = tables.at(r, 0).toString();
        // These are the engine's internal tables, which are not open to ordinary updates.
        if (t.startsWith(QLatin1String("sqlite_"))) continue;
        const ResultSet cols = db.select(QStringLiteral("select name from pragma_table_info(:v0)"), {t});
        for (int c = 0; c < cols.rowCount(); ++c)
            if (cols.at(c, 0).toString().compare(QLatin1String("U_Name"), Qt::CaseInsensitive) == 0) {
                out << t;
                break;
            }
    }
    return out;
}

void writeWarehouses(DbConnection& db, const QString& name, const QStringList& ticked)
{
    QStringList wares = ticked;
    // No tick means all warehouses, written out as one row for each that exists at this moment.
    // The function only inserts, so on an edit the old rows must be deleted beforehand.
    if (wares.isEmpty()) {
        const ResultSet all = db.select(QStringLiteral("select w_name from WareBasic order by id"));
        for (int r = 0; r < all.rowCount(); ++r) wares << all.at(r, 0).toString();
    }
    for (const QString& w : std::as_const(wares))
        db.execute(QStringLiteral("insert into U_Ware(U_Name,W_Name) values(:v0,:v1)"), {name, w});
}

void renameLayouts(const QString& oldName, const QString& newName)
{
    IniFile grid = IniFile::grid();
    // Otherwise each changed key could write the file; with this off it is saved once at the end,
    // and only if a section was renamed.
    grid.setAutoSave(false);
    bool changed = false;
    for (const QString& section : grid.ReadSections()) {
        if (!section.startsWith(QLatin1String("F_")) || !section.endsWith(oldName) || section.size() == oldName.size())
            continue;
        // Only the name at the end is exchanged: with "Anna" renamed to "Beth", "F_SaleAnna"
        // becomes "F_SaleBeth".
        const QString renamed = section.left(section.size() - oldName.size()) + newName;
        for (const QString& key : grid.ReadSection(section)) grid.WriteString(renamed, key, grid.ReadString(section, key));
        // Erased only after all its keys were copied to the new section.
        grid.EraseSection(section);
        changed = true;
    }
    if (changed) grid.save();
}

}  // namespace

// Adds the operator when e.id is empty, otherwise updates that row, and returns the id either way.
// On an edit e.oldName must be the name stored so far, because it selects the warehouse rows and
// the rows in other tables that are moved to the new name.
QString save(DbConnection& db, TRmoHelper& helper, const OperatorEdit& e)
{
    Rights::require(Rights::Setup, Rights::kOperators);
    const QString why = validate(e);
    if (!why.isEmpty()) throw DbError(why);
    const QString name = e.name.trimmed();
    // Stored as typed (trimmed), in the clear: the POS front end compares
    // the typed password with U_Pass itself.
    const QString pass = e.password.trimmed();
    // For a new operator the check below compares with an empty id, so every operator of that name
    // counts; on an edit his own row is left out.
    const bool adding = e.id.isEmpty();
    // Another operator of the same name would make the rights, the login
    // marker and every name column ambiguous.
    const int64_t same = db.scalar(QStringLiteral("select count(*) from Users where U_Name=:v0 and id<>:v1"),
                                   {name, adding ? QString() : e.id})
                             .toInt();
    if (same > 0) throw DbError(QStringLiteral("操作员[%1]已经存在，请使用其它名称！").arg(name));

    QString id = e.id;
    bool renamed = false;
    RunInTransaction(helper, [&] {
        if (adding) {
            // Determined inside the transaction, together with the check and the insert that use
            // it.
            id = GetUsesId(db);
            const QString code = useIdOf(id, name);
            const ResultSet ids = db.select(QStringLiteral("select id, U_Name from Users"));
            for (int r = 0; r < ids.rowCount(); ++r) {
                const QString other = ids.at(r, 0).toString();
                // Not only the id but also the two-character code must be free: an existing "0107"
                // blocks "07". After 99 the id "100" with code "00" can be given once; the next
                // attempt gets "100" again and ends here, before anything is written.
                if (other == id || useIdOf(other, ids.at(r, 1).toString()) == code)
                    throw DbError(QStringLiteral("操作员编号已用完，不能再添加操作员！"));
            }
            db.execute(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,Chain_ID,Chain_Name,U_Mobile)"
                                      " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                       {id, name, pass, e.ht, e.qt, e.chainId, e.chainName, e.mobile});
            writeWarehouses(db, name, e.warehouses);
            return;
        }
        db.execute(QStringLiteral("update Users set U_Name=:v0,U_Ht=:v1,U_Qt=:v2,U_Mobile=:v3,Chain_ID=:v4,"
                                  "Chain_Name=:v5 where id=:v6"),
                   {name, e.ht, e.qt, e.mobile, e.chainId, e.chainName, e.id});
        // The dialog never shows the stored password: empty boxes keep it.
        if (!pass.isEmpty() || !e.confirm.trimmed().isEmpty())
            db.execute(QStringLiteral("update Users set U_Pass=:v0 where id=:v1"), {pass, e.id});
        // Deleted under the old name and written again under the new one, which is why the rename
        // loop skips U_Ware.
        db.execute(QStringLiteral("delete from U_Ware where U_Name=:v0"), {e.oldName});
        writeWarehouses(db, name, e.warehouses);
        if (name != e.oldName && !e.oldName.isEmpty()) {
            // Users has a U_Name column as well, but its row already carries the new name, so the
            // update finds nothing to change there.
            for (const QString& t : tablesWithOperatorName(db)) {
                if (t.compare(QLatin1String("U_Ware"), Qt::CaseInsensitive) == 0) continue;
                db.execute(QStringLiteral("update ") + t + QStringLiteral(" set U_Name=:v0 where U_Name=:v1"),
                           {name, e.oldName});
            }
            renamed = true;
        }
    });
    // The ini file is not part of the database transaction, so it is changed only once the rename
    // in the tables went through.
    if (renamed) renameLayouts(e.oldName, name);
    return id;
}

void remove(DbConnection& db, TRmoHelper& helper, const QString& id)
{
    Rights::require(Rights::Setup, Rights::kOperators);
    // Read before the delete, since the warehouse rows can only be found by name.
    const QString name = db.scalar(QStringLiteral("select U_Name from Users where id=:v0"), {id}).toString();
    // Either sign is enough to protect the administrator, the id "01" or the name "admin".
    if (id == QLatin1String("01") || name == QLatin1String("admin")) throw DbError(QStringLiteral("admin为系统管理员不能删除！"));
    RunInTransaction(helper, [&] {
        db.execute(QStringLiteral("delete from Users where id=:v0"), {id});
        db.execute(QStringLiteral("delete from U_Ware where U_Name=:v0"), {name});
    });
}

QString changePassword(DbConnection& db, const QString& name, const QString& oldPassword,
                       const QString& newPassword, const QString& confirm)
{
    // Compared and stored as typed (trimmed), like the login and the POS
    // front end, which read U_Pass as it stands.
    if (newPassword.trimmed() != confirm.trimmed()) return QStringLiteral("新密码与确认密码不相同，请重新输入！");
    const ResultSet rs = db.select(QStringLiteral("select U_Pass from Users where U_Name=:v0"), {name});
    // An unknown name gets the same answer as a wrong old password.
    if (rs.rowCount() == 0 || rs.at(0, 0).toString() != oldPassword.trimmed()) return QStringLiteral("旧密码不正确，请重新输入！");
    db.execute(QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1"), {newPassword.trimmed(), name});
    return QString();
}

}  // namespace Operators

#include "Rights.h"

namespace Operators {

namespace {
QString padded(const QString& s, int count)
{
    // Brings a rights string to exactly count characters: "101" with 5 becomes "10100", and
    // "110110" with 4 becomes "1101".
    QString out = s.left(count);
    while (out.size() < count) out += QLatin1Char('0');
    return out;
}
}  // namespace

StoredRights loadRights(DbConnection& db, const QString& id)
{
    StoredRights out;
    const ResultSet u = db.select(QStringLiteral("select * from Users where id=:v0"), {id});
    if (u.rowCount() == 0) return out;
    // A column an older set lacks reads as empty (no right).
    const auto field = [&u](const QString& name) { return u.indexOf(name) >= 0 ? u.at(0, name) : Value(); };
    out.found = true;
    out.name = field(QStringLiteral("U_Name")).toString();
    out.ht = field(QStringLiteral("U_Ht")).toBool();
    out.qt = field(QStringLiteral("U_Qt")).toBool();
    out.mobile = field(QStringLiteral("U_Mobile")).toBool();
    for (const auto& g : Rights::backOffice()) out.backOffice << field(g.column).toString();
    out.pos = field(Rights::frontEnd().column).toString();
    for (const auto& g : Rights::mobile()) out.mobileRights << field(g.column).toString();
    out.clerk = field(QStringLiteral("mryg")).toString();
    out.discount = field(QStringLiteral("yhje")).toMoney();
    return out;
}

void saveRights(DbConnection& db, TRmoHelper& helper, const RightsEdit& r)
{
    Rights::require(Rights::Setup, Rights::kOperators);
    // The administrator is refused before anything is written; his rights come from
    // Rights::allRights() at login, not from these columns.
    if (r.id == QLatin1String("01") || nameOf(db, r.id) == QLatin1String("admin"))
        throw DbError(QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！"));
    const auto& groups = Rights::backOffice();
    // The values are bound by position: the back-office groups in the order of the columns from
    // U_Setup to U_Member, then U_POS, then the id. A group missing from r.backOffice reads as
    // empty and is stored as all "0".
    Params back;
    for (size_t i = 0; i < groups.size(); ++i)
        back.push_back(padded(r.backOffice.value(int(i)), groups[i].count()));
    // With the front end hidden U_POS is emptied, while mryg and yhje below keep their values.
    back.push_back(r.frontEndVisible ? padded(r.pos, Rights::frontEnd().count()) : QString());
    back.push_back(r.id);
    RunInTransaction(helper, [&] {
        db.execute(QStringLiteral("update Users set U_Setup=:v0,U_Purchase=:v1,U_Sale=:v2,U_Kc=:v3,U_Money=:v4,"
                                  "U_Other=:v5,U_Member=:v6,U_POS=:v7 where id=:v8"),
                   back);
        if (r.frontEndVisible) {
            // An empty clerk and the entry "无" both mean no clerk and are stored as null.
            const bool none = r.clerk.isEmpty() || r.clerk == QStringLiteral("无");
            db.execute(QStringLiteral("update Users set mryg=:v0,yhje=:v1 where id=:v2"),
                       {none ? Value() : Value(r.clerk), r.discount, r.id});
        }
        // When the mobile groups are not shown, their columns stay as they are instead of being
        // overwritten with zeros.
        if (r.mobileVisible) {
            const auto& mob = Rights::mobile();
            Params m;
            for (size_t i = 0; i < mob.size(); ++i) m.push_back(padded(r.mobile.value(int(i)), mob[i].count()));
            m.push_back(r.id);
            db.execute(QStringLiteral("update Users set Mobile_Xsgl=:v0,Mobile_Jhgl=:v1,Mobile_Kcgl=:v2,Mobile_Jbxx=:v3"
                                      " where id=:v4"),
                       m);
        }
    });
}

}  // namespace Operators

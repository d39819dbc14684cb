/*
 * Maintains the employee table and keeps the employee names copied into other tables in step with
 * it. Those tables refer to an employee by name, so a changed name is written to each listed
 * column in the same unit of work as the employee row. The dialog checks come first through
 * checkRecord; saveRecord then repeats the blank test for number and name and adds the duplicate
 * tests that need the database. Deletion is decided by the name as well, while the row itself is
 * found by number.
 */
#include "Staff.h"

#include "db/NextCode.h"
#include "core/Pinyin.h"

#include <limits>

namespace Staff {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Leaves out the row numbered `exceptId`, so an employee does not collide with their own stored
// name.
bool nameTaken(DbConnection& db, const QString& name, const QString& exceptId)
{
    return db.scalar(S("select count(*) from PersonnelBasic where Personnel_Name = :v0 and Personnel_id <> :v1"), {name, exceptId})
               .toInt()
           > 0;
}

}  // namespace

QString NextPersonnelId(DbConnection& db) { return NextCode::next(db, NextCode::Codes::Employees); }

Refusal checkRecord(const PersonnelRecord& r, bool branchShown)
{
    // The first failing check wins, so one message and one box come back at a time. Text made only
    // of spaces counts as empty.
    if (r.Personnel_id.trimmed().isEmpty()) return {S("员工编号不能为空，请重新输入！"), 0};
    if (r.Personnel_Name.trimmed().isEmpty()) return {S("员工姓名不能为空，请重新输入！"), 1};
    if (branchShown && r.Chain_Name.trimmed().isEmpty()) return {S("所属分店不能为空，请重新输入！"), 2};
    return {};
}

const QStringList& nameColumns()
{
    // A new table that stores an employee's name has to be added here, or a rename leaves the old
    // name in it. Each entry needs exactly one dot, where saveRecord splits it.
    static const QStringList c{
        S("Del_pj.Personnel_Name"),       S("Del_StockChange.Personnel_Name"), S("Del_StockChange.Personnel_Name_wx"),
        S("Fy_Sr_jl.Personnel_Name"),     S("GhsFk.Personnel_Name"),           S("KhFk.Personnel_Name"),
        S("PJ_CK.Personnel_Name"),        S("PJ_RK.Personnel_Name"),           S("Quotations.Personnel_Name"),
        S("StockChange.Personnel_Name"),  S("StockChange.Personnel_Name_wx"),  S("StockPD.Personnel_Name"),
        S("T_Table.Personnel_Name"),      S("TempSheet.Personnel_Name"),       S("Xj_Yh_jl.Personnel_Name"),
        S("Personnel_Tc.Personnel_Name"), S("CustomerBasic.C_Personnel_Name")};
    return c;
}

QString saveMessage(SaveResult r)
{
    switch (r) {
    case SaveResult::IdExists: return S("该员工编号已经存在，请重新输入！");
    case SaveResult::NameExists: return S("该员工姓名已经存在，请重新输入！");
    // A default record fails the first check, which yields the notice about the number.
    case SaveResult::Empty: return checkRecord({}, false).message;
    case SaveResult::Saved: break;
    }
    return QString();
}

// When editing, `oldName` must be the name as stored: it decides whether this is a rename and
// which rows in the other tables are rewritten.
SaveResult saveRecord(DbConnection& db, const PersonnelRecord& r, bool adding, const QString& oldName)
{
    const QString id = r.Personnel_id.trimmed();
    const QString name = r.Personnel_Name.trimmed();
    if (id.isEmpty() || name.isEmpty()) return SaveResult::Empty;
    // Derived again on every save, so the short name that listEmployees searches follows the name.
    const QString shortName = PinyinInitials(name, 0, 50).toUpper();
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        if (adding) {
            // Both duplicate tests run before the insert, and each returns from the lambda with
            // nothing written; `result` carries the reason out of the unit.
            if (db.scalar(S("select count(*) from PersonnelBasic where Personnel_id = :v0"), {id}).toInt() > 0) {
                result = SaveResult::IdExists;
                return;
            }
            if (nameTaken(db, name, id)) {
                result = SaveResult::NameExists;
                return;
            }
            db.execute(S("insert into PersonnelBasic(Personnel_id, Personnel_Name, Personnel_NameShort, Personnel_Section,"
                         " Personnel_Stop, Personnel_Repair, Personnel_Group, Personnel_BZ, Personnel_Tc, Personnel_Tc_Je, Chain_Name)"
                         " values(:v0, :v1, :v2, :v3, :v4, 1, '', :v5, 0, :v6, :v7)"),
                       {id, name, shortName, r.Personnel_Section, r.Personnel_Stop, r.Personnel_BZ, Money(), r.Chain_Name});
            return;
        }
        const bool renamed = name != oldName;
        // Existing duplicates are left alone: only a rename onto another
        // employee's name is refused.
        if (renamed && nameTaken(db, name, id)) {
            result = SaveResult::NameExists;
            return;
        }
        // Personnel_Tc and Personnel_Tc_Je are left out on purpose of the column list, so an edit
        // keeps the commission values already stored. The number only selects the row and is not
        // changed.
        db.execute(S("update PersonnelBasic set Personnel_Name = :v0, Personnel_NameShort = :v1, Personnel_Section = :v2,"
                     " Personnel_Stop = :v3, Personnel_Repair = 1, Personnel_Group = '', Personnel_BZ = :v4, Chain_Name = :v5"
                     " where Personnel_id = :v6"),
                   {name, shortName, r.Personnel_Section, r.Personnel_Stop, r.Personnel_BZ, r.Chain_Name, id});
        // With the name unchanged, the seventeen updates below are skipped.
        if (!renamed) return;
        for (const QString& tc : nameColumns()) {
            // Identifiers cannot be bound as parameters, so they are placed in the text while the
            // names stay bound. "GhsFk.Personnel_Name" splits at position 5 into "GhsFk" and
            // "Personnel_Name".
            const int dot = tc.indexOf(QLatin1Char('.'));
            // Table and column names come from the fixed list above.
            db.execute(QStringLiteral("update %1 set %2 = :v0 where %2 = :v1").arg(tc.left(dot), tc.mid(dot + 1)), {name, oldName});
        }
    });
    return result;
}

ResultSet listEmployees(DbConnection& db, bool withDisabled, const QString& search)
{
    QString sql = S("select Personnel_id, Personnel_Name, Personnel_NameShort, Personnel_Section, Personnel_Stop, Chain_Name,"
                    " Personnel_BZ, Personnel_Tc, Personnel_Tc_Je from PersonnelBasic"
                    " where coalesce(Personnel_id, '') <> ''");
    // A null Personnel_Stop counts as enabled, in line with toggleStop.
    if (!withDisabled) sql += S(" and coalesce(Personnel_Stop, 0) = 0");
    const QString text = search.trimmed();
    if (text.isEmpty()) return db.select(sql);
    // The one bound pattern serves all three comparisons through :v0.
    sql += S(" and (Personnel_id like :v0 or Personnel_Name like :v0 or Personnel_NameShort like :v0)");
    return db.select(sql, {QLatin1Char('%') + text + QLatin1Char('%')});
}

bool usedByMovements(DbConnection& db, const QString& name)
{
    // The query yields no row when nothing matches, which scalar reports as null; the limit lets
    // it stop at the first hit.
    return !db.scalar(S("select 1 from StockChange where Personnel_Name = :v0 limit 1"), {name}).isNull();
}

bool deleteEmployee(DbConnection& db, const QString& id, const QString& name)
{
    bool deleted = false;
    asUnit(db, [&] {
        // The test sits in the same unit as the delete. A refusal leaves `deleted` false, while
        // true means the delete was run, not that a row had that number.
        if (usedByMovements(db, name)) return;
        db.execute(S("delete from PersonnelBasic where Personnel_id = :v0"), {id});
        deleted = true;
    });
    return deleted;
}

void toggleStop(DbConnection& db, const QString& id)
{
    // Flips the flag in one statement without reading it first: null or 0 becomes 1, and any other
    // value becomes 0.
    db.execute(S("update PersonnelBasic set Personnel_Stop = case when coalesce(Personnel_Stop, 0) = 0 then 1 else 0 end"
                 " where Personnel_id = :v0"),
               {id});
}

}  // namespace Staff

/*
 * Keeps the repair items, the items picked for a sheet before they become its lines, and the
 * search for technicians. stageItem puts picks into T_Table1 under the sheet's number, the setters
 * and deleteStaged change them by Auto_ID, and saveStaged finally moves them into T_Table as
 * labour. Until that move the sheet's totals do not include them, because totals reads T_Table
 * alone.
 */
#include "RepairItems.h"

#include "core/Pinyin.h"
#include "db/ProcSupport.h"

namespace Repairs {

ResultSet searchItems(DbConnection& db, const QString& text)
{
    const QString p = proc::containsPattern(text.trimmed());
    // The three conditions share :v0, so one parameter serves them all. The escape clause lets a
    // backslash in the pattern make a following % or _ literal.
    return db.select(QStringLiteral("select R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney, R_BZ from RepairBasic"
                                    " where R_ID like :v0 escape '\\' or R_Name like :v0 escape '\\' or R_NameShort like :v0 escape '\\'"
                                    " order by R_ID"),
                     {p});
}

QString addItem(DbConnection& db, const NewItem& item)
{
    const QString code = item.code.trimmed();
    const QString name = item.name.trimmed();
    if (code.isEmpty()) return QStringLiteral("维修代码不能为空，请重新输入！");
    if (name.isEmpty()) return QStringLiteral("维修名称不能为空，请重新输入！");
    QString refusal;
    asUnit(db, [&] {
        // The duplicate checks run in the same unit as the insert. Returning early ends the unit
        // with nothing written, and the refusal reaches the caller through the captured variable.
        if (!db.scalar(QStringLiteral("select 1 from RepairBasic where R_ID = :v0"), {code}).isNull()) {
            refusal = QStringLiteral("该维修代码已经存在，请重新输入！");
            return;
        }
        if (!db.scalar(QStringLiteral("select 1 from RepairBasic where R_Name = :v0"), {name}).isNull()) {
            refusal = QStringLiteral("该维修名称已经存在，请重新输入！");
            return;
        }
        // The initials are derived from the trimmed name and stored, since searchItems looks them
        // up in R_NameShort. The commission goes to R_FetchMoney, which readLabour later reads for
        // the posting.
        db.execute(QStringLiteral("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ)"
                                  " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                   {code, name, PinyinInitials(name, 0, 50), item.hours, item.charge, item.commission, item.note.trimmed()});
    });
    return refusal;
}

void stageItem(DbConnection& db, const QString& docId, const QString& itemCode, Money hours, Money charge, Money fee,
               const QString& userName)
{
    // The values follow the column order, charge before hours, unlike the function's arguments.
    // The fee is stored as given and not calculated here.
    db.execute(QStringLiteral("insert into T_Table1(id,P_ID,dj,sl,ZE,U_Name,bz) values(:v0,:v1,:v2,:v3,:v4,:v5,'')"),
               {docId, itemCode, charge, hours, fee, userName});
}

ResultSet stagedItems(DbConnection& db, const QString& docId)
{
    return db.select(QStringLiteral("select t.Auto_ID, t.P_ID, r.R_Name, t.dj, t.sl, t.ZE as ze, t.bz from T_Table1 t"
                                    " join RepairBasic r on r.R_ID = t.P_ID where t.id = :v0 order by t.Auto_ID"),
                     {docId});
}

void setStagedHours(DbConnection& db, int64_t autoId, Money hours)
{
    // At a charge of 80, 1.5 hours set the fee to 120. A fee entered earlier through setStagedFee
    // is lost, so hours have to be set first.
    const Money dj = db.scalar(QStringLiteral("select dj from T_Table1 where Auto_ID = :v0"), {Value(autoId)}).toMoney();
    db.execute(QStringLiteral("update T_Table1 set sl = :v0, ZE = :v1 where Auto_ID = :v2"), {hours, dj * hours, Value(autoId)});
}

void setStagedFee(DbConnection& db, int64_t autoId, Money fee)
{
    db.execute(QStringLiteral("update T_Table1 set ZE = :v0 where Auto_ID = :v1"), {fee, Value(autoId)});
}

void setStagedNote(DbConnection& db, int64_t autoId, const QString& note)
{
    db.execute(QStringLiteral("update T_Table1 set bz = :v0 where Auto_ID = :v1"), {note.trimmed(), Value(autoId)});
}

void deleteStaged(DbConnection& db, int64_t autoId)
{
    db.execute(QStringLiteral("delete from T_Table1 where Auto_ID = :v0"), {Value(autoId)});
}

QString saveStaged(DbConnection& db, const QString& docId, const QString& userName)
{
    if (db.scalar(QStringLiteral("select 1 from T_Table1 where id = :v0 LIMIT 1"), {docId}).isNull())
        return QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！");
    asUnit(db, [&] {
        // The 1 in wx_zt marks the rows as labour; left null, they would be read as parts.
        // Inserting by Auto_ID keeps the order of picking, and the rows now carry the name of the
        // user who saves.
        db.execute(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,ze,wx_zt)"
                                  " select id, P_ID, sl, dj, :v0, bz, ZE, 1 from T_Table1 where id = :v1 order by Auto_ID"),
                   {userName, docId});
        // Must follow the copy, and shares its unit, so that a failure leaves the items staged.
        db.execute(QStringLiteral("delete from T_Table1 where id = :v0"), {docId});
    });
    return {};
}

ResultSet searchStaff(DbConnection& db, const QString& text)
{
    const QString t = text.trimmed();
    QString sql = QStringLiteral("select Personnel_id, Personnel_Name, Personnel_Section, Personnel_Group, Personnel_BZ from PersonnelBasic"
                                 " where coalesce(Personnel_Stop,0) = 0");
    // Returns before the search condition is added, so this query has no placeholder and needs no
    // parameter.
    if (t.isEmpty()) return db.select(sql + QStringLiteral(" order by Personnel_id"));
    // The brackets are needed because "and" binds tighter than "or"; without them a match on name
    // or initials would bring back stopped employees.
    sql += QStringLiteral(" and (Personnel_id like :v0 escape '\\' or Personnel_Name like :v0 escape '\\'"
                          " or Personnel_NameShort like :v0 escape '\\') order by Personnel_id");
    return db.select(sql, {proc::containsPattern(t)});
}

}  // namespace Repairs

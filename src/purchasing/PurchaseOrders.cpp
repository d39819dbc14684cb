/*
 * Moves purchase orders between the staged lines in T_Table and their stored TempSheet rows with
 * Zt 22. A new order takes a number, passes the refusal functions and is then stored, which
 * empties its staged lines; storeOrder repeats none of those checks. An edit runs the other way:
 * editRefusal first, then copyOrderToSheet, then a store under the same number. The Zt condition
 * keeps other kinds of sheet in TempSheet out of the reads and deletes here.
 */
#include "PurchaseOrders.h"

#include "db/DocumentNumbers.h"
#include "db/ProcSupport.h"
#include "kit/SheetLines.h"

namespace Purchasing {

QString nextOrderNumber(DbConnection& db, const QDate& date, const QString& operatorCode)
{
    return DocumentNumbers::nextDaily(db, DocumentNumbers::Sequence::PurchaseOrder, date, operatorCode, QString());
}

QString orderFieldRefusal(DbConnection& db, const OrderSheet& sheet)
{
    if (db.scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {sheet.id}).toInt() == 0)
        return QStringLiteral("请选择商品信息！");
    if (sheet.supplierId.isEmpty()) return QStringLiteral("请选择供货商！");
    if (sheet.warehouse.isEmpty()) return QStringLiteral("请选择仓库！");
    if (sheet.handler.isEmpty()) return QStringLiteral("请选择经办人！");
    // The settlement is needed just when money is involved: a deposit of 0 passes without one, a
    // deposit of 50 does not.
    if (sheet.settlement.isEmpty() && !sheet.deposit.isZero()) return QStringLiteral("请选择付款方式！");
    return {};
}

bool orderStored(DbConnection& db, const QString& id)
{
    return db.scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and Zt = 22"), {id}).toInt() > 0;
}

// Groups are ordered by their smallest Auto_ID, so the repeated serial entered first leads the
// text and gives the line. For serials A, B, B, A the text lists A then B and line becomes 0.
// Without duplicates line keeps the value it had.
QString orderDuplicateSerials(DbConnection& db, const QString& id, int* line)
{
    const ResultSet dup = db.select(QStringLiteral("select CH from T_Table where id = :v0 and coalesce(CH,'') <> ''"
                                                   " group by CH having count(*) >= 2 order by min(Auto_ID)"),
                                    {id});
    if (dup.isEmpty()) return {};
    QString text = QStringLiteral("下列商品串号出现重复，请重新输入。\r");
    for (int r = 0; r < dup.rowCount(); ++r) text += dup.at(r, 0).toString() + QStringLiteral("\r");
    if (line) {
        // The index counts the staged lines in Auto_ID order, those without a serial too, so it
        // fits a display in that same order.
        const ResultSet all = db.select(QStringLiteral("select CH from T_Table where id = :v0 order by Auto_ID"), {id});
        *line = -1;
        for (int r = 0; r < all.rowCount(); ++r)
            if (all.at(r, 0).toString() == dup.at(0, 0).toString()) { *line = r; break; }
    }
    return text;
}

void storeOrder(DbConnection& db, const OrderSheet& sheet)
{
    asUnit(db, [&] {
        db.run(QStringLiteral("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,"
                              ":Settlement,:Temp_id,:bz"),
               {sheet.id, sheet.warehouse, sheet.supplierId, sheet.supplierName, sheet.date.toString(QStringLiteral("yyyy-MM-dd")),
                QString(), sheet.handler, 22, sheet.chainId, sheet.deliveryDate.toString(QStringLiteral("yyyy-MM-dd")),
                sheet.deposit.rounded(2), sheet.settlement, sheet.id, sheet.remark});
        // In the same unit as the store, so a failed store keeps the lines in T_Table.
        SheetLines::dropStaged(db, sheet.id);
    });
}

ResultSet orderList(DbConnection& db, const QString& from, const QString& to, const QString& typed, bool delivered)
{
    QString sql = QStringLiteral(
        "select t.id, t.W_Name, t.Provide_id, t.Provide_Name, t.Date_Time, t.Personnel_Name, t.Settlement, t.u_name as U_Name,"
        " t.JhRQ, t.YFJE, t.Savezt, p.Provide_Linkman, p.Provide_Tel, p.Provide_Address, p.Provide_Money, t.dj_bz,"
        " mvalue(sum(mmul(mmul(t.dj, t.sl), coalesce(t.dzl, :v0)))) as zje, mvalue(sum(t.sl)) as zsl"
        " from TempSheet t join ProvideBasic p on p.Provide_id = t.Provide_id"
        " where t.Zt = 22 and t.Date_Time >= :v1 and t.Date_Time < :v2");
    // The values follow the placeholders v0 to v2 in the text above, and addContains extends both
    // after them. The end is the day after `to`, exclusive: with `to` 2024-03-31 a row of
    // 2024-03-31 18:00:00 still falls before 2024-04-01.
    Params p{Money(1), from, proc::dayAfter(to)};
    proc::addContains(sql, p,
                      {QStringLiteral("p.Provide_id"), QStringLiteral("p.Provide_Name"), QStringLiteral("p.Provide_NameShort"),
                       QStringLiteral("p.Provide_Tel")},
                      typed.trimmed());
    if (!delivered) sql += QStringLiteral(" and coalesce(t.Savezt,0) = 0");
    sql += QStringLiteral(
        " group by t.id, t.W_Name, t.Provide_id, t.Provide_Name, t.Date_Time, t.Personnel_Name, t.Settlement, t.u_name, t.JhRQ,"
        " t.YFJE, t.Savezt, p.Provide_Linkman, p.Provide_Tel, p.Provide_Address, p.Provide_Money, t.dj_bz order by t.id");
    return db.select(sql, p);
}

ResultSet orderLines(DbConnection& db, const QString& id)
{
    // The left join keeps a line whose goods are no longer in PartBasic, with null name, type and
    // brand.
    return db.select(QStringLiteral("select t.P_ID, b.P_Name, t.T_P_Unit, t.CH, t.YS, t.dj, t.sl, mmul(t.dj, t.sl) as zje, b.P_Type,"
                                    " b.P_Brand, t.T_P_Tm, t.PZ as pz from TempSheet t left join PartBasic b on b.P_ID = t.P_ID"
                                    " where t.id = :v0 and t.Zt = 22 order by t.rowid"),
                     {id});
}

int orderState(DbConnection& db, const QString& id)
{
    // One row with Savezt 1 makes the whole order count as delivered. max() over no rows gives
    // null, which tells a missing order (-1) from an open one (0).
    const Value v = db.scalar(QStringLiteral("select max(coalesce(Savezt,0)) from TempSheet where id = :v0 and Zt = 22"), {id});
    return v.isNull() ? -1 : int(v.toInt());
}

QString editRefusal(DbConnection& db, const QString& id)
{
    return orderState(db, id) == 1 ? QStringLiteral("该订单已经入库，不能再修改了！") : QString();
}

void copyOrderToSheet(DbConnection& db, const QString& orderId, const QString& sheetId, const QString& userName)
{
    const ResultSet rows = db.select(QStringLiteral("select P_ID, sl, dj, bz, T_P_Unit, T_P_Tm, Useful_Life, CH, YS, PZ from TempSheet"
                                                    " where id = :v0 and Zt = 22 order by rowid"),
                                     {orderId});
    // The rows are added to whatever sheetId already has staged, so it must be empty beforehand if
    // the order is to stand alone.
    asUnit(db, [&] {
        for (int r = 0; r < rows.rowCount(); ++r)
            db.execute(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,dzl,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,CH,YS,PZ)"
                                      " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12)"),
                       {sheetId, rows.at(r, 0), rows.at(r, 1).toMoney(), rows.at(r, 2).toMoney(), Money(1), userName, rows.at(r, 3),
                        rows.at(r, 4), rows.at(r, 5), rows.at(r, 6), rows.at(r, 7), rows.at(r, 8), rows.at(r, 9)});
    });
}

void deleteOrder(DbConnection& db, const QString& id)
{
    db.execute(QStringLiteral("delete from TempSheet where id = :v0 and Zt = 22"), {id});
}

}  // namespace Purchasing

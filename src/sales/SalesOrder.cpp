/*
 * Keeps sales orders as TempSheet rows, one per line, with the header values repeated on each. A
 * new order takes its number from nextNumber, and save then stores the T_Table lines held under
 * that same number. The readers and remove pick rows by order number and kind 44, and copyLines
 * brings an order's lines back into a sheet. save does not check serials itself, so
 * duplicateSerials has to be asked before it.
 */
#include "SalesOrder.h"

#include "db/DocumentNumbers.h"
#include "db/ProcSupport.h"

namespace SalesOrders {

QString nextNumber(DbConnection& db, const QDate& date, const QString& operatorCode)
{
    return DocumentNumbers::nextDaily(db, DocumentNumbers::Sequence::SaleOrder, date, operatorCode, QString());
}

bool exists(DbConnection& db, const QString& id)
{
    return !db.select(QStringLiteral("select 1 from TempSheet where id = :v0 and Zt = 44 LIMIT 1"), {id}).isEmpty();
}

QString duplicateSerials(DbConnection& db, const QString& sheetId)
{
    // Lines without a serial are left out, or several of them would count as duplicates of each
    // other. Repeated serials are listed in the order they were first entered.
    const ResultSet rs = db.select(QStringLiteral("select CH from T_Table where id = :v0 and coalesce(CH,'') <> ''"
                                                  " group by CH having count(*) > 1 order by min(Auto_ID)"),
                                   {sheetId});
    if (rs.isEmpty()) return {};
    QString t = QStringLiteral("下列商品串号出现重复，请重新输入。\r");
    for (int r = 0; r < rs.rowCount(); ++r) t += rs.at(r, 0).toString() + QLatin1Char('\r');
    return t;
}

void save(DbConnection& db, const Order& o)
{
    asUnit(db, [&] {
        // The order's number is passed both as the sheet to read and as the number to save under.
        db.run(QStringLiteral("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,"
                              ":Settlement,:Temp_id,:bz"),
               {o.id, o.warehouse, o.customerId, o.customerName, o.date.toString(QStringLiteral("yyyy-MM-dd")), QString(), o.handler,
                kOrderKind, o.chainId, o.deliveryDate.toString(QStringLiteral("yyyy-MM-dd")), o.deposit, o.settlement, o.id, o.remark});
    });
}

ResultSet list(DbConnection& db, const QDate& from, const QDate& to, const QString& text, bool showSold)
{
    // Rows are grouped back into one line per order: max() picks the repeated header values, while
    // the totals add up the lines. A line with dj 10, sl 3 and dzl 0.9 adds 27 to zje. Orders
    // whose customer is not in CustomerBasic drop out through the join.
    QString sql = QStringLiteral(
        "select t.id, max(t.W_Name) as W_Name, t.Provide_id, max(c.C_Name) as C_Name, max(t.Date_Time) as Date_Time,"
        " max(t.Personnel_Name) as Personnel_Name, max(t.Settlement) as Settlement, max(t.u_name) as U_Name, max(t.JhRQ) as JhRQ,"
        " mvalue(sum(mmul(mmul(t.dj, t.sl), t.dzl))) as zje, mvalue(sum(t.sl)) as zsl, mvalue(max(t.YFJE)) as yfje,"
        " max(t.Savezt) as SaveZT, max(c.C_Linkman) as C_Linkman, max(c.C_Tel) as C_Tel, max(c.C_Address) as C_Address,"
        " mvalue(max(c.C_Money)) as C_Money, max(t.dj_bz) as dj_bz"
        " from TempSheet t join CustomerBasic c on c.C_id = t.Provide_id"
        " where t.Zt = 44 and t.Date_Time >= :v0 and t.Date_Time < :v1");
    // The end is exclusive, so a period to 31 March compares with 1 April and keeps rows stamped
    // during the last day.
    Params p{from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    if (!text.trimmed().isEmpty()) {
        // One bound pattern serves all four columns, as :v2 is repeated.
        sql += QStringLiteral(" and (t.Provide_id like :v2 escape '\\' or c.C_Name like :v2 escape '\\' or c.C_NameShort like :v2 escape '\\'"
                              " or c.C_Tel like :v2 escape '\\')");
        p.push_back(proc::containsPattern(text.trimmed()));
    }
    // This filters rows before grouping, so zje and zsl then cover just the rows still open.
    if (!showSold) sql += QStringLiteral(" and coalesce(t.Savezt,0) = 0");
    sql += QStringLiteral(" group by t.id, t.Provide_id order by t.id");
    return db.select(sql, p);
}

ResultSet lines(DbConnection& db, const QString& id)
{
    return db.select(QStringLiteral("select t.P_ID, b.P_Name, t.T_P_Unit, t.CH, t.YS, t.dj, t.sl, mmul(t.dj, t.sl) as zje"
                                    " from TempSheet t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and t.Zt = 44 order by t.rowid"),
                     {id});
}

bool isDone(DbConnection& db, const QString& id)
{
    // The highest Savezt decides, so rows with 0, 0 and 1 make the order done.
    return db.scalar(QStringLiteral("select max(coalesce(Savezt,0)) from TempSheet where id = :v0 and Zt = 44"), {id}).toInt() == 1;
}

void remove(DbConnection& db, const QString& id)
{
    // The kind condition spares rows of other kinds under the same number.
    asUnit(db, [&] { db.execute(QStringLiteral("delete from TempSheet where id = :v0 and Zt = 44"), {id}); });
}

void copyLines(DbConnection& db, const QString& id, const QString& sheetId, const QString& useName)
{
    // Lines are added to what the sheet already holds, so a second call doubles them. A null dzl
    // becomes 1 and a null serial an empty text.
    db.execute(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,dzl,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,CH,YS,PZ)"
                              " select :v0,P_ID,sl,dj,coalesce(dzl,:v1),:v2,bz,T_P_Unit,T_P_Tm,Useful_Life,coalesce(CH,''),YS,PZ"
                              " from TempSheet where id = :v3 and Zt = 44 order by rowid"),
               {sheetId, Money(1), useName, id});
}

}  // namespace SalesOrders

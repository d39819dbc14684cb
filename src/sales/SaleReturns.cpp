/*
 * Moves the lines of a return between the sheet's working rows in T_Table and the tables around
 * them. Lines get in by either of two routes: a scanned serial is looked up with soldSerial and
 * its result handed to addReturnedSerial, or takeOverSale replaces the whole sheet with ticked
 * lines of one sale. holdReturn parks the sheet.
 */
#include "SaleReturns.h"

#include "db/DocumentNumbers.h"
#include "kit/SheetLines.h"

namespace Sales {

void holdReturn(DbConnection& db, const SaleSheet& sheet, const QDateTime& stamp)
{
    // A new number is drawn inside the unit, together with the rows saved under it.
    asUnit(db, [&] {
        const QString tempId = !sheet.heldId.isEmpty() ? sheet.heldId
                                                       : DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::HeldSheet, stamp);
        db.run(QStringLiteral("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,"
                              ":Settlement,:Temp_id,:bz"),
               {sheet.id, sheet.warehouse, sheet.customerId, sheet.customerName, sheet.date.toString(QStringLiteral("yyyy-MM-dd")),
                sheet.invoice, sheet.handler, 5, sheet.chainId, QString(), Money(), sheet.settlement, tempId, sheet.remark});
        // The staged rows go by the sheet's own number, not by tempId.
        SheetLines::dropStaged(db, sheet.id);
    });
}

SoldSerial soldSerial(DbConnection& db, const QString& serial)
{
    SoldSerial s;
    // A serial can be sold more than once, so the highest Auto_ID decides. The inner join means a
    // sale line without its PartBasic row counts as not found.
    const ResultSet rs = db.select(QStringLiteral("select c.P_ID, b.P_Unit, b.P_Tm, c.ys, c.pz, c.DW_ID, c.DW_Name, c.id, c.Dj, c.dzl"
                                                  " from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                                                  " where c.ch = :v0 and c.Zt = 4 and c.T_SL > 0 order by c.Auto_ID desc LIMIT 1"),
                                   {serial});
    if (rs.isEmpty()) return s;
    s.found = true;
    s.goods = rs.at(0, 0).toString();
    s.unit = rs.at(0, 1).toString();
    s.barcode = rs.at(0, 2).toString();
    s.colour = rs.at(0, 3).toString();
    s.config = rs.at(0, 4).toString();
    s.customerId = rs.at(0, 5).toString();
    s.customerName = rs.at(0, 6).toString();
    s.saleId = rs.at(0, 7).toString();
    s.price = rs.at(0, 8).toMoney();
    const Value dzl = rs.at(0, 9);
    // A null dzl becomes 1, which leaves the price unchanged when multiplied.
    s.dzl = dzl.isNull() ? Money(1) : dzl.toMoney();
    return s;
}

void addReturnedSerial(DbConnection& db, const QString& docId, const QString& serial, const SoldSerial& sold, const QString& userName)
{
    db.run(QStringLiteral("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj"),
           {docId, sold.goods, Money(1), sold.price, userName, QString(), sold.unit, sold.barcode, QString(), sold.dzl, serial,
            sold.colour, sold.config, 0});
}

void takeOverSale(DbConnection& db, const QString& sheetId, const QString& saleId, const QString& userName)
{
    asUnit(db, [&] {
        // The old lines go even when no chooser line is ticked, which leaves the sheet empty.
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheetId});
        // T_SL, not the line's original quantity, becomes SL. Without coalesce a null remark would
        // swallow the sale number; remark "abc" from sale S1 becomes "abcS1;".
        db.execute(QStringLiteral("insert into T_Table(id,U_Name,SL,P_ID,DJ,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ)"
                                  " select :v0,:v1,T_SL,P_ID,DJ,coalesce(bz,'') || :v2,T_P_Unit,T_P_Tm,Useful_Life,dzl,"
                                  "coalesce(CH,''),YS,PZ from T_OpenTempSP where id = :v3 and U_Name = :v1 and Select_zt = 1"
                                  " and T_SL <> 0 order by Auto_ID"),
                   {sheetId, userName, saleId + QLatin1Char(';'), saleId});
    });
}

}  // namespace Sales

/*
 * Provides the steps for taking a posted document back: reading its head, keeping a copy of its
 * lines, reversing stock and partner balances, releasing payments and logging. The steps share no
 * state beyond the database and open no unit of work, so the caller has to run those of one
 * correction in a single one. Locks belong before the changes. The document's StockChange lines
 * and its header row must still exist while the other steps run, because quantities and amounts
 * are read from them.
 */
#include "PostedCorrections.h"

#include "db/DocumentNumbers.h"
#include "kit/SheetLines.h"

namespace PostedCorrections {

namespace {

QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

}  // namespace

PostedHead readHead(DbConnection& db, const HeadColumns& c, const QString& id)
{
    PostedHead h;
    // Table and column names cannot be bound, so they are put into the text from HeadColumns,
    // while the id stays a bound value. Only documents with Dj_zt 1 or 2 are found.
    const ResultSet rs = db.select(QStringLiteral("select id, Date_Time, %1, %2, W_Name, Dj_zt, %3 from %4"
                                                  " where id = :v0 and (Dj_zt = 1 or Dj_zt = 2) LIMIT 1")
                                       .arg(QLatin1String(c.partnerId), QLatin1String(c.partnerName), QLatin1String(c.due),
                                            QLatin1String(c.table)),
                                   {id});
    // A missing document, or one in another state, gives a head with an empty id, which the caller
    // has to test for.
    if (rs.isEmpty()) return h;
    h.id = rs.at(0, 0).toString();
    h.dateTime = rs.at(0, 1).toString();
    h.partnerId = rs.at(0, 2).toString();
    h.partnerName = rs.at(0, 3).toString();
    h.warehouse = rs.at(0, 4).toString();
    h.djZt = int(rs.at(0, 5).toInt());
    h.due = rs.at(0, 6).toMoney();
    return h;
}

QString keepLines(DbConnection& db, const QString& id, int kind, bool reverse, const QString& operatorName, const QDateTime& now)
{
    // The copy gets a number of its own; the old number survives only in the dj_bz text written
    // below.
    const QString recordId = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::HeldSheet, now);
    // Copies from StockChange, so it has to run before the document's movements are deleted.
    // Savezt becomes 0 for a reversal and 1 for a deletion; Date_Time keeps the movement's own
    // time, while Temp_DateTime takes the time of the correction.
    db.execute(QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,W_Name,Provide_id,Provide_Name,Zt,Date_Time,InvoiceNO,bz,Savezt,"
                              "Personnel_Name,T_P_Unit,T_P_Tm,Useful_Life,dzl,Chain_ID,Settlement,CH,YS,PZ,JhRQ,YFJE,dj_bz,u_name,"
                              "Temp_SL,Temp_DateTime)"
                              " select :v0,P_ID,Sl,Dj,W_Name,DW_ID,DW_Name,:v1,Date_Time,InvoiceNO,bz,:v2,Personnel_Name,T_P_Unit,"
                              "T_P_Tm,Useful_Life,dzl,Chain_ID,Settlement,ch,ys,pz,:v3,:v4,:v5,:v6,Sl,:v7"
                              " from StockChange where id = :v8 order by Auto_ID"),
               {recordId, kind, reverse ? 0 : 1, QString(), Money(),
                (reverse ? QStringLiteral("反结帐单据:") : QStringLiteral("删除单据:")) + id, operatorName, stamp(now), id});
    return recordId;
}

void giveBackStock(DbConnection& db, const QString& id, int sign)
{
    // Lines with a nonzero wx_zt are left out. Summing per goods and warehouse gives one update
    // for each Stock row: two lines with Unit_SL 2 and 3 move 5 at once.
    const ResultSet moved = db.select(QStringLiteral("select P_ID, W_Name, mvalue(sum(Unit_SL)) from StockChange where id = :v0"
                                                     " and coalesce(wx_zt,0) = 0 group by P_ID, W_Name order by P_ID, W_Name"),
                                      {id});
    for (int r = 0; r < moved.rowCount(); ++r) {
        const Money q = moved.at(r, 2).toMoney();
        if (q.isZero()) continue;
        // Only the sign of the argument counts, not its size: with a sum of 5, -1 takes 5 off
        // Part_SL and 1 adds 5. A pair without a Stock row is passed over, as the update then
        // matches nothing.
        db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"),
                   {sign < 0 ? -q : q, moved.at(r, 0), moved.at(r, 1)});
    }
}

void lockDocument(DbConnection& db, Posting::Headers headers, const QString& id)
{
    // Without a row lock clause on this connection there is nothing to lock by row, and the query
    // is spared.
    if (db.lockRows().isEmpty()) return;
    const ResultSet moved = db.select(QStringLiteral("select distinct P_ID, W_Name from StockChange where id = :v0"), {id});
    std::vector<Posting::StockKey> keys;
    for (int r = 0; r < moved.rowCount(); ++r) keys.push_back({moved.at(r, 0).toString(), moved.at(r, 1).toString()});
    // Stock comes before the header, and the order should stay: two transactions taking the same
    // rows in opposite orders can block each other.
    Posting::lockStock(db, keys);
    Posting::lockHeaders(db, headers, {id});
}

Money returnLaterPayments(DbConnection& db, const PaymentColumns& c, const QString& id)
{
    const QString payments = QLatin1String(c.payments), headers = QLatin1String(c.headers), paid = QLatin1String(c.paid);
    // Groups the payments made on this document by voucher. Those with the document's own id as
    // Fk_ID were made with it and are left out.
    const ResultSet later = db.select(QStringLiteral("select Fk_ID, mvalue(sum(coalesce(Fk_je,0))), mvalue(sum(coalesce(Yh_je,0))) from ")
                                          + payments + QStringLiteral(" where FkTo_ID = :v0 and Fk_ID <> :v0 group by Fk_ID order by Fk_ID"),
                                      {id});
    if (later.isEmpty()) return Money();
    QStringList ids;
    for (int r = 0; r < later.rowCount(); ++r) ids << later.at(r, 0).toString();
    // The vouchers are headers too and are about to be changed, so they are locked first, in the
    // id order of the query.
    Posting::lockHeaders(db, headers == QLatin1String("PJ_CK") ? Posting::Headers::Sales : Posting::Headers::Purchases, ids);
    QString set = paid + QStringLiteral(" = coalesce(") + paid + QStringLiteral(",0) + :v0, YH_je = coalesce(YH_je,0) + :v1");
    // The cash column grows by the paid amount only, not by Yh_je, and is skipped when the caller
    // names none.
    if (c.cash) set += QStringLiteral(", ") + QLatin1String(c.cash) + QStringLiteral(" = coalesce(") + QLatin1String(c.cash) + QStringLiteral(",0) + :v0");
    Money total;
    for (int r = 0; r < later.rowCount(); ++r) {
        db.execute(QStringLiteral("update ") + headers + QStringLiteral(" set ") + set + QStringLiteral(" where id = :v2"),
                   {later.at(r, 1).toMoney(), later.at(r, 2).toMoney(), later.at(r, 0)});
        // The total holds both parts: a voucher line with Fk_je 80 and Yh_je 5 adds 80 to the paid
        // column and 5 to YH_je, and contributes 85 here.
        total += later.at(r, 1).toMoney() + later.at(r, 2).toMoney();
    }
    // The payments are kept but now point at their own voucher, so they no longer settle the
    // document being taken back. Done last, since FkTo_ID is what links them to it.
    db.execute(QStringLiteral("update ") + payments + QStringLiteral(" set FkTo_ID = Fk_ID where FkTo_ID = :v0 and Fk_ID <> :v0"), {id});
    return total;
}

void takeOutCustomerMoney(DbConnection& db, const QString& id, const QString& customerId)
{
    // The row is read without a test for an empty result, so the PJ_CK header must still be there.
    const ResultSet amounts = db.select(QStringLiteral("select YS_je, SS_je, YH_je from PJ_CK where id = :v0"), {id});
    // What later receipt vouchers paid onto the sale goes back to them as
    // their advance: the balance loses the sale as it was posted.
    const Money later = PostedCorrections::returnLaterPayments(db, {"KhFk", "PJ_CK", "SS_je", "FK_xj"}, id);
    // Example: YS_je 100 and SS_je 50, of which 30 came by a later voucher, give 100 - 50 - 0 + 30
    // = 80, the amount still open right after posting.
    const Money owed = amounts.at(0, 0).toMoney() - amounts.at(0, 1).toMoney() - amounts.at(0, 2).toMoney() + later;
    if (!owed.isZero())
        db.execute(QStringLiteral("update CustomerBasic set C_Money = coalesce(C_Money,0) - :v0 where C_id = :v1"),
                   {owed, customerId});
    // Removes just the payment lines made with the sale itself; those of later vouchers carry
    // another Fk_ID and remain.
    db.execute(QStringLiteral("delete from KhFk where Fk_ID = :v0"), {id});
}

void takeOutSupplierMoney(DbConnection& db, const QString& id, const QString& supplierId)
{
    // The posting changed the balance by the payable less what was paid and
    // granted with it (a deducted prepayment included, as owing).
    const ResultSet amounts = db.select(QStringLiteral("select YF_je, SF, YH from PJ_RK where id = :v0"), {id});
    // With YF_je 500, SF 200 and YH 10 the balance loses 290. SF and YH stand for the amounts at
    // posting, so unlike on the customer side nothing is added back for later payments.
    const Money added = amounts.at(0, 0).toMoney() - amounts.at(0, 1).toMoney() - amounts.at(0, 2).toMoney();
    if (!added.isZero())
        db.execute(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money,0) - :v0 where Provide_id = :v1"),
                   {added, supplierId});
    // The returned total is not needed here; the call is made for its updates. Purchases pass no
    // cash column, hence the null.
    PostedCorrections::returnLaterPayments(db, {"GhsFk", "PJ_RK", "SF_je", nullptr}, id);
    db.execute(QStringLiteral("delete from GhsFk where Fk_ID = :v0"), {id});
}

QStringList brokenBatches(DbConnection& db, const QString& id, int zt)
{
    const ResultSet lines = db.select(QStringLiteral("select P_ID, coalesce(ch,''), T_SL, Unit_SL, Sl from StockChange where id = :v0"
                                                     " and Zt = :v1 and coalesce(wx_zt,0) = 0 order by Auto_ID"),
                                      {id, zt});
    QStringList out;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // The size of the batch is Unit_SL without its sign, or Sl where Unit_SL is zero.
        Money whole = abs(lines.at(r, 3).toMoney());
        if (whole.isZero()) whole = abs(lines.at(r, 4).toMoney());
        // T_SL is what is left of the batch: 10 moved and 7 left means 3 were used since, so the
        // line is reported; 10 left means it is whole.
        if (lines.at(r, 2).toMoney() >= whole) continue;
        const QString serial = lines.at(r, 1).toString().trimmed();
        // Names the serial where the line has one, otherwise the goods code, and the test below
        // lists goods with several broken lines once.
        const QString name = SheetLines::isSerialLine(serial) ? serial : lines.at(r, 0).toString();
        if (!out.contains(name)) out << name;
    }
    return out;
}

void reopenReturnedSales(DbConnection& db, const QString& id)
{
    const ResultSet back = db.select(QStringLiteral("select Auto_ID, P_ID, ch from StockChange where id = :v0 and Zt = 5"
                                                    " and ch is not null and ch <> '' order by Auto_ID"),
                                     {id});
    for (int r = 0; r < back.rowCount(); ++r) {
        // The query keeps any non-empty ch, so blank or other non-serial text is sorted out here.
        if (!SheetLines::isSerialLine(back.at(r, 2).toString().trimmed())) continue;
        // Looks for the last sale before the return. Sold as Auto_ID 10, returned as 15 and sold
        // again as 20, the serial gets sale 10 back, not 20.
        const Value sold = db.scalar(QStringLiteral("select max(Auto_ID) from StockChange where Zt = 4 and P_ID = :v0 and ch = :v1"
                                                    " and Auto_ID < :v2"),
                                     {back.at(r, 1), back.at(r, 2), back.at(r, 0)});
        if (sold.isNull()) continue;
        // Restoring T_SL makes the sale count as not returned again, so the serial can be offered
        // for a return once more.
        db.execute(QStringLiteral("update StockChange set T_SL = Unit_SL where Auto_ID = :v0"), {sold});
    }
}

QString logText(bool reverse, const QString& id, const QString& amountText, const QString& reason)
{
    // The reason is added for a deletion only; a reversal ignores the argument.
    return (reverse ? QStringLiteral("反结账：单号[") : QStringLiteral("删除单据：单号[")) + id + QStringLiteral("],单据总额") + amountText
           + QStringLiteral("元") + (reverse ? QString() : QStringLiteral(",删除原因：") + reason);
}

void writeLog(DbConnection& db, const QString& operatorName, const QDateTime& now, const QString& text)
{
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"), {stamp(now), operatorName, text});
}

}  // namespace PostedCorrections

// Stored procedures of posting: movement lines, stock rows, the headers of
// customer-side and supplier-side documents, transfers, account balances
// and the two procedures of the POS front end.

#include "AccountBalance.h"
#include "ProcSupport.h"
#include "StockBatches.h"

#include <QDate>
#include <cmath>

using namespace proc;

namespace AccountBalance {

Money Getdqje(DbConnection& db, const QString& account, Money base)
{
    // Each subquery has its own coalesce, because in SQL a null on one side would make the whole
    // sum null: an account with movements but no Settlement_Total row still gets its movements.
    // :v0 stands twice but is one value. `base` is added outside the query.
    const Value v = db.scalar(
        QStringLiteral("select mvalue(coalesce((select sum(S_Money) from Settlement where Settlement = :v0), 0)"
                       " + coalesce((select je from Settlement_Total where Settlement = :v0), 0))"),
        {account});
    return v.toMoney() + base;
}

Money Get_khxsje(DbConnection& db, const QString& customer, const QString& goods)
{
    // je is what p_Insert_StockSP stored for the latest Zt 4 line of this customer and goods: that
    // line's Dj, since each such line overwrites the one before.
    return db.scalar(QStringLiteral("select je from khxsje where C_id = :v0 and P_id = :v1"), {customer, goods}).toMoney();
}

}  // namespace AccountBalance

namespace {

Value nz(const Value& v) { return v.isNull() ? Value(QString()) : v; }

// One movement line. Outbound lines take their quantity out of the stock
// batches (a serial line takes its serial out and is refused when the
// serial is not in stock for these goods in this warehouse).
DbOutcome p_Insert_StockSP(DbConnection& db, const Params& a)
{
    // The numbers are positions in the name list given to add() for this procedure, 29 values from
    // id (0) to pz (28). p_SaveDB calls this function directly and has to build its values in the
    // same order.
    const int zt = int(integer(a, 1));
    const QString goods = text(a, 3);
    const QString ware = text(a, 9);
    const QString serial = text(a, 26).trimmed();
    if (isOutboundKind(zt)) {
        if (!serial.isEmpty()) {
            StockBatches::takeSerialOut(db, serial, goods, ware);
        } else {
            // Unit_SL counts base units and goes first; Sl serves only when Unit_SL is zero.
            // Outbound lines carry negative quantities, hence abs(): two boxes of 12 arrive as Sl
            // -2 and Unit_SL -24, and 24 leave the batches.
            Money q = abs(money(a, 21));
            if (q.isZero()) q = abs(money(a, 5));
            StockBatches::UpdataStock(db, goods, ware, q, Money());
        }
    }
    Params p;
    p.reserve(28);
    for (int i = 0; i < 29; ++i) {
        if (i == 23) continue;  // T_DJ goes to the goods record only
        p.push_back(a.at(size_t(i)));
    }
    // From here on p has its own numbering: without T_DJ (23) every later value moves down by one,
    // so tcje is 23, dzl 24, ch 25, ys 26 and pz 27. The list below covers Dj, Sl, Cb, KC_sl,
    // T_SL, Unit_SL, tcje and dzl in that numbering.
    p[1] = Value(int64_t(zt));
    for (int i : {4, 5, 6, 15, 20, 21, 23, 24}) p[size_t(i)] = Value(p[size_t(i)].toMoney());
    for (int i : {25, 26, 27}) p[size_t(i)] = nz(p[size_t(i)]);  // ch, ys, pz ('' rather than null)
    // The trimmed serial is stored, the same text that was used to take it out of stock.
    p[25] = Value(serial);
    const int n = db.execute(
        QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,"
                       "Personnel_Name,KC_sl,InvoiceNO,T_P_Unit,T_P_Tm,Useful_Life,T_SL,Unit_SL,Chain_ID,tcje,dzl,ch,ys,pz)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,"
                       ":v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27)"),
        p);
    // These updates read `a`, not `p`, so the old positions hold again: 23 is T_DJ and 25 is dzl.
    if (zt == 2) {
        db.execute(QStringLiteral("update PartBasic set Lately_PurchasePrice = :v0 where P_ID = :v1"), {Value(money(a, 23)), goods});
    } else if (zt == 4 || zt == 5) {
        // The upserts need a unique key over (C_id, P_id). They keep only the latest price and dzl
        // per customer and goods: Zt 4 goes to khxsje, Zt 5 to khxsthje.
        static const QString sold = QStringLiteral(
            "insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,:v3)"
            " on conflict(C_id,P_id) do update set je = excluded.je, dzl = excluded.dzl");
        static const QString returned = QStringLiteral(
            "insert into khxsthje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,:v3)"
            " on conflict(C_id,P_id) do update set je = excluded.je, dzl = excluded.dzl");
        db.execute(zt == 4 ? sold : returned, {Value(text(a, 13)), goods, Value(money(a, 4)), Value(money(a, 25))});
    }
    return countOutcome(n);
}

DbOutcome p_S_Stock(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select id, W_Name, P_ID, Part_SL, Part_CB, Begin_SL from Stock where P_ID = :v0 and W_Name = :v1"),
        {a.at(0), a.at(1)}));
}

DbOutcome p_Insert_Stock(DbConnection& db, const Params& a)
{
    return countOutcome(db.execute(
        QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,0,0)"),
        {a.at(0), a.at(1), Value(money(a, 2)), Value(money(a, 3))}));
}

DbOutcome p_Update_Stock(DbConnection& db, const Params& a)
{
    // Part_SL is added to but Part_CB is replaced, so the caller has to pass the finished new
    // cost. With 10 in stock, a call with quantity 5 and cost 3 leaves 15 at cost 3. A missing row
    // is not created; the count is then 0.
    return countOutcome(db.execute(
        QStringLiteral("update Stock set Part_SL = coalesce(Part_SL,0) + :v0, Part_CB = :v1 where W_Name = :v2 and P_ID = :v3"),
        {Value(money(a, 2)), Value(money(a, 3)), a.at(0), a.at(1)}));
}

// Lowers the open quantities of a held sheet or order by the posted lines of
// the sheet: each posted quantity counts once, against the held lines of the
// same goods and serial in their order, never past 0. The held sheet is done
// when nothing at all is left (a fractional rest keeps it open).
void countDown(DbConnection& db, const QString& sheetId, const QString& heldId)
{
    // An empty id means that no held sheet stands behind this document.
    if (heldId.isEmpty()) return;
    // Lines of the same goods and serial are summed first, so each posted quantity is spread over
    // the held lines once, even when the sheet repeats the goods.
    const ResultSet posted = db.select(
        QStringLiteral("select P_ID, coalesce(CH,''), mvalue(sum(SL)) from T_Table where id = :v0 group by P_ID, coalesce(CH,'')"),
        {sheetId});
    for (int r = 0; r < posted.rowCount(); ++r) {
        Money left = posted.at(r, 2).toMoney();
        if (left.isZero()) continue;
        const QString serial = posted.at(r, 1).toString();
        const ResultSet same = db.select(
            QStringLiteral("select rowid, sl from TempSheet where id = :v0 and P_ID = :v1 and coalesce(CH,'') = :v2 order by rowid"),
            {heldId, posted.at(r, 0), serial});
        // A serial line without a held line of its serial counts down a
        // held line of the same goods without serial.
        const ResultSet held = same.isEmpty() && !serial.isEmpty()
                                   ? db.select(QStringLiteral("select rowid, sl from TempSheet where id = :v0 and P_ID = :v1"
                                                              " and coalesce(CH,'') = '' order by rowid"),
                                               {heldId, posted.at(r, 0)})
                                   : same;
        for (int h = 0; h < held.rowCount() && !left.isZero(); ++h) {
            const Money open = held.at(h, 1).toMoney();
            if (open.isZero() || (open > Money()) != (left > Money())) continue;
            // Takes the smaller size and keeps the sign. Posted 5 against held lines of 3 and 4
            // takes 3 and then 2, leaving 0 and 2; posted -5 against -3 takes -3, which brings
            // that line to 0.
            const Money take = left > Money() ? std::min(open, left) : std::max(open, left);
            db.execute(QStringLiteral("update TempSheet set sl = sl - :v0 where rowid = :v1"), {Value(take), held.at(h, 0)});
            left -= take;
        }
        // The record a reversed return leaves keeps the return's negative
        // quantities, which its sheet posts as positive ones: what is left
        // counts those down by their size.
        for (int h = 0; h < held.rowCount() && !left.isZero(); ++h) {
            // `held` was read before the first pass, yet its figures are still right here: that
            // pass changed only lines with the sign of `left`, and those are skipped now. Example:
            // left 5 against open -3 takes 3, the line goes to 0 and left to 2. Whatever is left
            // after this pass is dropped.
            const Money open = held.at(h, 1).toMoney();
            if (open.isZero() || (open > Money()) == (left > Money())) continue;
            const Money take = std::min(abs(open), abs(left));
            db.execute(QStringLiteral("update TempSheet set sl = sl - :v0 where rowid = :v1"),
                       {Value(open > Money() ? take : -take), held.at(h, 0)});
            left -= left > Money() ? take : -take;
        }
    }
    // The sizes are summed so that open quantities of +2 and -2 do not cancel out and close the
    // sheet. The sum is null when the held sheet has no lines, and then nothing is marked.
    const Value rest = db.scalar(QStringLiteral("select mvalue(sum(abs(sl))) from TempSheet where id = :v0"), {heldId});
    if (!rest.isNull() && rest.toMoney() == Money())
        db.execute(QStringLiteral("update TempSheet set Savezt = 1 where id = :v0"), {heldId});
}

// Saves a customer-side document: header, customer balance, receipt, held sheets, the mark on the
// document named by th_id, and last the removal of the sheet. The movement lines must already be
// in StockChange under this id, because XS_CB is summed from them; the XS_CB parameter is not
// read. The T_Table lines must last until both countDown calls have read them.
DbOutcome p_SaveCK(DbConnection& db, const Params& a)
{
    const Value id = a.at(0);
    const Money ys = money(a, 6), ss = money(a, 7), yh = money(a, 8), yfk = money(a, 25);
    db.execute(
        QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                       "Settlement,SS,sm,HK_Date_Time,YH,FK_xj,U_Name,XS_CB,Chain_ID,FK_czk,FK_xyk,FK_djq,YFK_JE)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,"
                       // The lines' number is a value of its own: the server, told the one
                       // value is both a header's and a line's number, would take it as
                       // plain text and read every line instead of the number's index.
                       "(select sum(mmul(Cb, Sl)) from StockChange where id = :v19),:v20,:v21,:v22,:v23,:v24)"),
        {id, a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), Value(ys), Value(ss), Value(yh), a.at(9), a.at(10),
         Value(integer(a, 11)), a.at(12), Value(money(a, 13)), a.at(14), a.at(15), Value(money(a, 16)), Value(money(a, 17)),
         a.at(21), id, Value(text(a, 23)), Value(money(a, 18)), Value(money(a, 19)), Value(money(a, 20)), Value(yfk)});
    // With 1000 due, 600 received, 50 discount and 100 from YFK_JE, owed is 250. The second update
    // adds the 100 again, so C_Money rises by 350 in all, which is ys - ss - yh. Each update is
    // skipped when its amount is zero.
    const Money owed = ys - ss - yh - yfk;
    if (!owed.isZero())
        db.execute(QStringLiteral("update CustomerBasic set C_Money = coalesce(C_Money,0) + :v0 where C_id = :v1"),
                   {Value(owed), a.at(2)});
    if (!yfk.isZero())
        db.execute(QStringLiteral("update CustomerBasic set C_Money = coalesce(C_Money,0) + :v0 where C_id = :v1"),
                   {Value(yfk), a.at(2)});
    // The receipt takes the document's number both as its own id and as the document it pays (:v0
    // stands twice). Without money received there is no receipt row, even if there was a discount.
    if (!ss.isZero())
        db.execute(QStringLiteral("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"
                                  " values(:v0,:v1,:v2,:v3,:v0,:v4,:v5,:v6,:v7,:v8)"),
                   {id, a.at(1), Value(ss), a.at(12), Value(integer(a, 11)), a.at(2), a.at(3), Value(yh), a.at(9)});
    // Temp_ID and CGDD_ID may both be given; the same posted lines then count down each of the two
    // sheets in full.
    countDown(db, id.toString(), text(a, 26));
    countDown(db, id.toString(), text(a, 27));
    if (!text(a, 24).isEmpty())
        db.execute(QStringLiteral("update PJ_CK set TH_Zt = 1 where id = :v0"), {a.at(24)});
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {id});
    return countOutcome(1);
}

// The supplier-side counterpart of p_SaveCK, with PJ_RK, ProvideBasic and GhsFk in place of the
// customer tables. It reads nothing from StockChange, so the order against the movement lines does
// not matter here. The T_Table lines are still needed until both countDown calls are done.
DbOutcome p_SaveRK(DbConnection& db, const Params& a)
{
    const Value id = a.at(0);
    const Money yf = money(a, 6), sf = money(a, 7), yh = money(a, 8), yfk = money(a, 19);
    db.execute(
        QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,"
                       "bz,dj_zt,Settlement,SF,Sm,YH,U_Name,Chain_ID,YFK_JE)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18)"),
        {id, a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), Value(yf), Value(sf), Value(yh), a.at(9), a.at(10),
         Value(integer(a, 11)), a.at(12), Value(money(a, 13)), a.at(14), Value(money(a, 15)), a.at(16), Value(text(a, 17)),
         Value(yfk)});
    // With 500 due, 200 paid and 300 from YFK_JE, owed is 0 and the first update is skipped; the
    // second raises Provide_Money by 300, again the amount due less payment and discount.
    const Money owed = yf - sf - yh - yfk;
    if (!owed.isZero())
        db.execute(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money,0) + :v0 where Provide_id = :v1"),
                   {Value(owed), a.at(2)});
    if (!yfk.isZero())
        db.execute(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money,0) + :v0 where Provide_id = :v1"),
                   {Value(yfk), a.at(2)});
    if (!sf.isZero())
        db.execute(QStringLiteral("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,"
                                  "Personnel_Name) values(:v0,:v1,:v2,:v3,:v0,:v4,:v5,:v6,:v7,:v8)"),
                   {id, a.at(1), Value(sf), a.at(12), Value(integer(a, 11)), a.at(2), a.at(3), Value(yh), a.at(9)});
    countDown(db, id.toString(), text(a, 20));
    countDown(db, id.toString(), text(a, 21));
    if (!text(a, 18).isEmpty())
        db.execute(QStringLiteral("update PJ_RK set TH_Zt = 1 where id = :v0"), {a.at(18)});
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {id});
    return countOutcome(1);
}

// A whole transfer from the sheet's lines. A line in the goods' auxiliary
// unit moves quantity x Unit_Connec base units (stock, batches, KC_sl,
// Unit_SL) at the cost of that many base units; Sl keeps the entered
// quantity. A serial line moves its serial, from its batch of these goods in
// the sending warehouse only.
DbOutcome p_SaveDB(DbConnection& db, const Params& a)
{
    // id, Date_Time, W_Name_C, W_Name_R, Personnel_Name, U_Name, bz, Chain_ID
    const Value id = a.at(0);
    const QString from = text(a, 2), to = text(a, 3);
    // Names that differ only in case count as the same warehouse. The check stands before the
    // first write.
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("调出仓库与调入仓库不能相同。"));
    const ResultSet lines = db.select(
        QStringLiteral("select t.P_ID, t.SL, t.DJ, t.bz, coalesce(t.CH,''), coalesce(t.YS,''), coalesce(t.PZ,''),"
                       " coalesce(t.T_P_Unit,''), coalesce(b.P_A_Unit,''), b.Unit_Connec, b.P_Name"
                       " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0"
                       " order by t.Auto_ID"),
        {id});
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString goods = lines.at(r, 0).toString();
        const Money sl = lines.at(r, 1).toMoney();
        const Money price = lines.at(r, 2).toMoney();
        const QString serial = lines.at(r, 4).toString().trimmed();
        const QString lineUnit = lines.at(r, 7).toString().trimmed(), aux = lines.at(r, 8).toString().trimmed();
        const Money connec = lines.at(r, 9).toMoney();
        // The factor applies only when the line's unit is exactly the auxiliary unit and
        // Unit_Connec is at least 1; otherwise the quantity already counts as base units. Example:
        // SL 2 in a unit of 12 gives q = 24 below.
        const Money factor = !aux.isEmpty() && lineUnit == aux && connec >= Money(1) ? connec : Money(1);
        std::optional<StockBatches::SerialBatch> batch;
        if (!serial.isEmpty()) {
            if (sl != Money(1))
                throw DbError(QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(lines.at(r, 10).toString(), serial));
            // Read before p_Insert_StockSP takes the serial out further down; the batch's dj is
            // needed afterwards as the cost of both movements.
            batch = StockBatches::serialInStock(db, serial, goods, from);
            if (!batch) throw DbError(QStringLiteral("串号[%1]不在仓库[%2]的库存中，不能调拨。").arg(serial, from));
        }
        const Money q = serial.isEmpty() ? sl * factor : Money(1);  // base units
        Money c;  // cost of one base unit
        const ResultSet src = db.select(QStringLiteral("select id, Part_SL, Part_CB from Stock where P_ID = :v0 and W_Name = :v1"),
                                        {goods, from});
        if (src.isEmpty()) {
            // Without a stock row the line's own price is the only cost at hand. It is per entered
            // unit, so 120 for a box of 12 becomes 10 per base unit. The new row starts below
            // zero, at -q.
            c = price / factor;
            db.execute(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,0,0)"),
                       {from, goods, Value(-q), Value(c)});
        } else {
            db.execute(QStringLiteral("update Stock set Part_SL = coalesce(Part_SL,0) - :v0 where id = :v1"), {Value(q), src.at(0, 0)});
            c = src.at(0, 2).toMoney();
        }
        // `src` holds the quantity from before the update, so q is taken off here again to get the
        // balance after the movement: 100 less 24 gives 76. `d` does the same with plus for the
        // receiving warehouse.
        const Money s = (src.isEmpty() ? Money() : src.at(0, 1).toMoney()) - q;
        const ResultSet dst = db.select(QStringLiteral("select id, Part_SL from Stock where P_ID = :v0 and W_Name = :v1"), {goods, to});
        // A new row in the receiving warehouse starts at the sending cost c; an existing row keeps
        // its own Part_CB.
        if (dst.isEmpty())
            db.execute(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,0,0)"),
                       {to, goods, Value(q), Value(c)});
        else
            db.execute(QStringLiteral("update Stock set Part_SL = coalesce(Part_SL,0) + :v0 where id = :v1"), {Value(q), dst.at(0, 0)});
        const Money d = (dst.isEmpty() ? Money() : dst.at(0, 1).toMoney()) + q;
        // The movements carry the cost of one entered unit.
        const Money lineCost = batch ? batch->dj : c * factor;
        // Each line gives two movements, first Zt 7 out of the sending warehouse with negative
        // quantities, then Zt 8 into the receiving one. KC_sl gets the balance of the warehouse
        // concerned.
        for (int dir = 0; dir < 2; ++dir) {
            const bool out = dir == 0;
            // All 29 values in the order p_Insert_StockSP reads them, T_DJ (the line's price)
            // included. InvoiceNO takes the sheet's bz, while bz takes the line's own.
            Params p{id, Value(out ? 7 : 8), Value(out ? QStringLiteral("调拔出库") : QStringLiteral("调拔入库")), goods, Value(lineCost),
                     Value(out ? -sl : sl), Value(lineCost), a.at(1), a.at(5), Value(out ? from : to), Value(QString()), lines.at(r, 3),
                     Value(QString()), Value(QString()), a.at(4), Value(out ? s : d), a.at(6), Value(QString()),
                     Value(QString()), Value(QString()), Value(q), Value(out ? -q : q), Value(text(a, 7)), Value(price),
                     Value(Money()), Value(Money(1)), Value(serial), lines.at(r, 5), lines.at(r, 6)};
            p_Insert_StockSP(db, p);
        }
    }
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {id});
    return countOutcome(lines.rowCount());
}

DbOutcome p_Getdqje(DbConnection& db, const Params& a)
{
    // The je parameter is not read; the balance goes back as a single row with one MONEY column
    // named je.
    ResultSet rs({Column{QStringLiteral("je"), QStringLiteral("MONEY")}});
    rs.addRow({Value(AccountBalance::Getdqje(db, text(a, 0)))});
    return rowsOutcome(std::move(rs));
}

// POS sale header with the member's points, stored value and grade.
DbOutcome p_SavePOSCK(DbConnection& db, const Params& a)
{
    // Unlike p_SaveCK, this touches neither CustomerBasic nor KhFk; the customer side of the sale
    // is kept in Member. The checks on the stored value come before the first write.
    const Value id = a.at(0);
    const QString member = text(a, 2).trimmed();
    const Money czk = money(a, 18);
    if (!member.isEmpty()) {
        const ResultSet m = db.select(QStringLiteral("select M_Money from Member where M_ID = :v0"), {member});
        // An unknown member is let through as long as no stored value is used; the updates on
        // Member then find no row. A negative FK_czk passes the balance check and raises M_Money
        // below.
        if (m.isEmpty() && !czk.isZero()) throw DbError(QStringLiteral("会员[%1]不存在。").arg(member));
        if (!m.isEmpty() && czk > m.at(0, 0).toMoney())
            throw DbError(QStringLiteral("会员[%1]储值余额不足：余额%2元，本次储值卡付款%3元。")
                              .arg(member, m.at(0, 0).toMoney().format(2), czk.format(2)));
    } else if (czk > Money()) {
        throw DbError(QStringLiteral("储值卡付款需要会员。"));
    }
    db.execute(
        QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                       "Settlement,SS,sm,HK_Date_Time,YH,FK_xj,U_Name,XS_CB,Chain_ID,FK_czk,FK_xyk,FK_djq,YFK_JE,jf,FK_JF,XF_JF)"
                       " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,"
                       ":v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27)"),
        {id, a.at(1), a.at(2), a.at(3), a.at(4), a.at(5), Value(money(a, 6)), Value(money(a, 7)), Value(money(a, 8)), a.at(9),
         a.at(10), Value(integer(a, 11)), a.at(12), Value(money(a, 13)), a.at(14), a.at(15), Value(money(a, 16)),
         Value(money(a, 17)), a.at(21), Value(money(a, 22)), Value(text(a, 23)), Value(czk), Value(money(a, 19)),
         Value(money(a, 20)), Value(Money()), Value(Money::fromUnits(integer(a, 25))), Value(money(a, 26)),
         Value(Money::fromUnits(integer(a, 27)))});
    // Taken right after the insert, before another statement can replace it; the XS_CB update
    // below finds the header by this key.
    const int64_t headerRow = db.lastInsertRowId();
    if (!member.isEmpty()) {
        // Points change by those earned less those spent: bcjf 120 and XF_JF 20 add 100. M_Consume
        // grows by SS_je.
        db.execute(QStringLiteral("update Member set M_Integral = coalesce(M_Integral,0) + :v0, M_Money = coalesce(M_Money,0) - :v1,"
                                  " M_Consume = coalesce(M_Consume,0) + :v2, End_Rq = :v3 where M_ID = :v4"),
                   {Value(Money::fromUnits(integer(a, 25) - integer(a, 27))), Value(czk), Value(money(a, 7)), a.at(1), member});
        // Has to follow the update above, since the grade depends on the M_Consume just raised. A
        // range includes sx and excludes xx: with 0 to 1000 and 1000 to 5000, a total of 1000
        // falls into the second. The exists() keeps M_Type from becoming null when no range fits,
        // and only members with zdsj = 1 are regraded.
        db.execute(QStringLiteral(
                       "update Member set M_Type = (select t.M_T_Name from Member_Type t where t.sx <= Member.M_Consume"
                       " and t.xx > Member.M_Consume order by t.sx limit 1)"
                       " where M_ID = :v0 and zdsj = 1 and exists(select 1 from Member_Type t where t.sx <= Member.M_Consume"
                       " and t.xx > Member.M_Consume)"),
                   {member});
    }
    // Replaces the XS_CB the caller passed with the sum over the movement lines, which must
    // therefore be written before this procedure runs.
    db.execute(QStringLiteral("update PJ_CK set XS_CB = (select sum(mmul(Cb, Sl)) from StockChange where id = :v0) where rowid = :v1"),
               {id, Value(headerRow)});
    // The held sheet is deleted whole here, not counted down as in p_SaveCK.
    if (!text(a, 28).isEmpty()) db.execute(QStringLiteral("delete from TempSheet where id = :v0"), {a.at(28)});
    if (!text(a, 24).isEmpty()) db.execute(QStringLiteral("update PJ_CK set TH_Zt = 1 where id = :v0"), {a.at(24)});
    db.execute(QStringLiteral("delete from T_Table where id = :v0"), {id});
    return countOutcome(1);
}

// Rounds down to whole units, below zero as well: 2.7 gives 2, -2.1 gives -3 and -2 stays -2.
// Plain integer division would cut towards zero and turn -2.1 into -2.
int64_t floorUnits(Money m)
{
    const int64_t r = m.raw();
    return r >= 0 ? r / Money::Scale : -((-r + Money::Scale - 1) / Money::Scale);
}

// Points a POS sale earns.
DbOutcome p_GetBcjf(DbConnection& db, const Params& a)
{
    // id, tssp_je, tssp_jf, ysje, tjje, tj_ts_je, jfje, jf_out
    const ResultSet s = db.select(QStringLiteral(
        "select jf_tjsp, jf_zt, jf_Double_zt, jf_Double_sl, jf_je, jf_jf, rq1, rq2, rq3 from Member_JF limit 1"));
    // Without a row in Member_JF these starting values stand, and only the points passed in
    // tssp_jf are given.
    int64_t points = 0;
    bool doubled = false;
    int64_t factor = 0;
    if (!s.isEmpty()) {
        const bool tjsp = s.at(0, 0).toBool();
        const int mode = int(s.at(0, 1).toInt());
        const Money tjje = tjsp ? money(a, 4) : Money();
        // With ysje 500, tssp_je 50, tjje 100 and tj_ts_je 20 the base is 370 when jf_tjsp is set,
        // and 470 when it is not.
        const Money base = money(a, 3) - money(a, 1) - tjje + money(a, 5);
        if (mode == 0) {
            const Money je = s.at(0, 4).toMoney();
            // Only full steps of jf_je count, so the quotient is cut before it is multiplied: base
            // 370 with jf_je 100 gives 3 steps, and at jf_jf 1.5 that is 4.5, cut to 4.
            if (!je.isZero()) points = floorUnits(Money::fromUnits(floorUnits(base / je)) * s.at(0, 5).toMoney());
        } else if (mode == 1) {
            const Money jfje = money(a, 6);
            // One point per full jfje, which the caller passes: 370 at 50 gives 7. A zero jfje
            // gives none.
            if (!jfje.isZero()) points = floorUnits(base / jfje);
        } else if (mode == 2) {
            // This mode ignores `base` and works line by line with the jf of the goods' class;
            // classes with a null or zero jf and goods with P_jf_zt set are left out by the query.
            const ResultSet lines = db.select(
                QStringLiteral("select mmul(mmul(t.SL, t.DJ), t.dzl), c.jf, coalesce(t.sptj,0) from T_Table t"
                               " join PartBasic b on b.P_ID = t.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
                               " where t.id = :v0 and coalesce(b.P_jf_zt,0) = 0 and coalesce(c.jf,0) <> 0 order by t.Auto_ID"),
                {a.at(0)});
            for (int r = 0; r < lines.rowCount(); ++r) {
                if (tjsp && lines.at(r, 2).toBool()) continue;
                // Cut per line, so fractions do not add up across lines: two lines of 15 at jf 10
                // give 1 + 1 = 2 points, not 3.
                points += floorUnits(lines.at(r, 0).toMoney() / Money::fromUnits(lines.at(r, 1).toInt()));
            }
        }
        const int dz = int(s.at(0, 2).toInt());
        const QDate today = QDate::currentDate();
        if (dz == 1) {
            // Only the first ten characters are read, so a time after the date does no harm. Both
            // days count as inside the period, and a date that cannot be read turns the doubling
            // off.
            const QDate d1 = QDate::fromString(s.at(0, 6).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            const QDate d2 = QDate::fromString(s.at(0, 7).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            doubled = d1.isValid() && d2.isValid() && d1 <= today && today <= d2;
        } else if (dz == 2) {
            // Qt counts Monday as 1 and Sunday as 7, so this gives Sunday 1, Monday 2 and Saturday
            // 7.
            const int weekday = today.dayOfWeek() % 7 + 1;  // 1 = Sunday
            const QString days = s.at(0, 8).toString();
            // One character per day starting with Sunday: "1000001" doubles on Sunday and
            // Saturday. A string too short for the day means no doubling.
            doubled = weekday <= days.size() && days[weekday - 1] == QLatin1Char('1');
        }
        factor = s.at(0, 3).toInt();
    }
    // Added before the factor is applied, so these points are multiplied too: 4 earned and 5
    // passed in give 9, and 18 with a factor of 2. A factor of 0 leaves the points as they are
    // instead of wiping them out.
    points += floorUnits(money(a, 2));
    if (doubled && factor != 0) points *= factor;
    ResultSet rs({Column{QStringLiteral("jf_out"), QStringLiteral("MONEY")}});
    rs.addRow({Value(Money::fromUnits(points))});
    return rowsOutcome(std::move(rs));
}

}  // namespace

void registerPostingProcedures(ProcedureRegistry& reg)
{
    // The order of the names is the order in which the function reads its values by number. A name
    // put in or taken out in the middle shifts every later index in that function, and for this
    // procedure also the list built in p_SaveDB.
    add(reg, "p_Insert_StockSP",
        "id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,T_P_Unit,"
        "T_P_Tm,Useful_Life,T_SL,Unit_SL,Chain_ID,T_DJ,tcje,dzl,ch,ys,pz",
        p_Insert_StockSP);
    addReading(reg, "p_S_Stock", "P_ID,W_Name", p_S_Stock);
    add(reg, "p_Insert_Stock", "W_Name,P_ID,Part_SL,Part_CB", p_Insert_Stock);
    add(reg, "p_Update_Stock", "W_Name,P_ID,Part_SL,Part_CB", p_Update_Stock);
    add(reg, "p_SaveCK",
        "id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,"
        "FK_xj,FK_czk,FK_xyk,FK_djq,U_Name,XS_CB,Chain_ID,th_id,YFK_JE,Temp_ID,CGDD_ID",
        p_SaveCK);
    add(reg, "p_SaveRK",
        "id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,"
        "U_Name,Chain_ID,TH_id,YFK_JE,Temp_ID,CGDD_ID",
        p_SaveRK);
    add(reg, "p_SaveDB", "id,Date_Time,W_Name_C,W_Name_R,Personnel_Name,U_Name,bz,Chain_ID", p_SaveDB);
    addReading(reg, "p_Getdqje", "Settlement,je", p_Getdqje, 1);
    // Matches p_SaveCK only up to th_id (24). After that come bcjf, FK_JF, XF_JF and Temp_id, so
    // index 25 is points here but YFK_JE there.
    add(reg, "p_SavePOSCK",
        "id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,"
        "FK_xj,FK_czk,FK_xyk,FK_djq,U_Name,XS_CB,Chain_ID,th_id,bcjf,FK_JF,XF_JF,Temp_id",
        p_SavePOSCK);
    addReading(reg, "p_GetBcjf", "id,tssp_je,tssp_jf,ysje,tjje,tj_ts_je,jfje,jf_out", p_GetBcjf, 7);
}

/*
 * Lends goods to customers and later takes them back or turns them into a sale, recording the
 * steps as StockChange rows. A loan row has kind 15 and holds its open quantity twice, positive in
 * T_SL and negative in Sl; returns and sales bring both towards zero, which closes the row.
 * Posting checks once before the unit of work opens, then takes the rows it depends on and repeats
 * the checks before writing. Loans pass through prepare and postLoanLine, while returns and sales
 * share postLent and supply their own line step. The list queries read the same rows.
 */
#include "Lending.h"

#include "session/Rights.h"
#include "db/DocumentNumbers.h"
#include "db/ProcSupport.h"
#include "db/PostingUnit.h"
#include "db/ProcedureCalls.h"
#include "db/StockBatches.h"
#include "inventory/StockCheck.h"
#include "kit/SheetLines.h"

#include <QHash>
#include <algorithm>
#include <QTime>
#include <map>

namespace Lending {

namespace {

struct Goods {
    bool exists = false;
    QString name, unit, auxUnit;
    Money connec;
};

Goods goodsOf(DbConnection& db, const QString& id)
{
    const ResultSet rs =
        db.select(QStringLiteral("select P_Name, P_Unit, coalesce(P_A_Unit,''), Unit_Connec from PartBasic where P_ID = :v0"), {id});
    if (rs.isEmpty()) return {};
    return {true, rs.at(0, 0).toString(), rs.at(0, 1).toString(), rs.at(0, 2).toString(), rs.at(0, 3).toMoney()};
}

using Posting::StockRow;
using Posting::stockRow;

// `q` is signed: a loan passes a negative quantity, a return a positive one. `row` must be the
// state read before the change, because it decides between adding a stock row, which starts at
// cost zero, and moving the quantity of the existing one.
void addToStock(DbConnection& db, const QString& goods, const QString& ware, const StockRow& row, Money q)
{
    if (!row.exists)
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {ware, goods, q, Money()});
    else
        db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"), {q, goods, ware});
}

// Callers work this out once per document, so that its rows share one moment even when the clock
// moves on during posting.
QString movementTime(const QDate& date, const QString& time)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + (time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : time);
}

Money baseQuantity(const LoanLine& l, const Goods& g)
{
    // A serial stands for a single piece, so its unit and typed quantity don't count.
    if (SheetLines::isSerialLine(l.serial)) return Money(1);
    return SheetLines::baseQuantity(l.quantity, l.unit, g.auxUnit, g.connec);
}

// The values of one StockChange row, gathered by name so that a posting sets just what it knows;
// what it leaves alone goes out as an empty text or a zero amount.
struct Movement {
    QString id;
    int zt = 0;
    QString ztsm, goods;
    Money dj, sl, cb;
    QString dateTime, user, ware, dwName, note, settlement, dwId, handler;
    Money kcSl;
    QString invoice;
    Money tsl, unitSl;
    QString chain;
    Money tdj;
    QString serial, colour, config;
};

// The keys must match the procedure's parameter names. Values that loans and returns have no use
// for are fixed here, `dzl` at 1 and `tcje` at zero.
NamedParams named(const Movement& m)
{
    return {
        {QStringLiteral("id"), m.id},
        {QStringLiteral("Zt"), m.zt},
        {QStringLiteral("Ztsm"), m.ztsm},
        {QStringLiteral("P_ID"), m.goods},
        {QStringLiteral("Dj"), m.dj},
        {QStringLiteral("Sl"), m.sl},
        {QStringLiteral("Cb"), m.cb},
        {QStringLiteral("Date_Time"), m.dateTime},
        {QStringLiteral("U_Name"), m.user},
        {QStringLiteral("W_Name"), m.ware},
        {QStringLiteral("DW_Name"), m.dwName},
        {QStringLiteral("bz"), m.note},
        {QStringLiteral("Settlement"), m.settlement},
        {QStringLiteral("DW_ID"), m.dwId},
        {QStringLiteral("Personnel_Name"), m.handler},
        {QStringLiteral("KC_sl"), m.kcSl},
        {QStringLiteral("InvoiceNO"), m.invoice},
        {QStringLiteral("T_P_Unit"), QString()},
        {QStringLiteral("T_P_Tm"), QString()},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), m.tsl},
        {QStringLiteral("Unit_SL"), m.unitSl},
        {QStringLiteral("Chain_ID"), m.chain},
        {QStringLiteral("T_DJ"), m.tdj},
        {QStringLiteral("tcje"), Money()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("ch"), m.serial},
        {QStringLiteral("ys"), m.colour},
        {QStringLiteral("pz"), m.config},
    };
}

// The first fault found is the one shown, with the lines looked at before the header fields. Only
// the warehouse wording differs between documents, so the caller passes it.
QString headerRefusal(const QString& customerId, const QString& warehouse, const QString& handler, bool noLines,
                      const QString& warehouseText)
{
    if (noLines) return QStringLiteral("请选择商品信息！");
    if (customerId.trimmed().isEmpty()) return QStringLiteral("请选择客户！");
    if (warehouse.trimmed().isEmpty()) return warehouseText;
    if (handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    return {};
}

// ---- loan

Preparation prepare(DbConnection& db, const Loan& loan, const LoanSettings& settings, std::vector<Goods>& goods)
{
    // Serves both the first check and the recheck inside the unit of work, so it writes nothing.
    // `goods` is filled in line order, and postLoan relies on goods[i] belonging to lines[i];
    // after a refusal it may be shorter.
    Preparation p;
    p.refusal = headerRefusal(loan.customerId, loan.warehouse, loan.handler, loan.lines.empty(), QStringLiteral("请选择借货仓库！"));
    if (!p.ok()) return p;
    // Quantities are added up per product, so that two lines of 6 against a stock of 10 are judged
    // as 12. `taken` counts each line and `plain` leaves out those with a serial: a plain line of
    // 3 plus one serial of the same product gives 4 and 3.
    std::map<QString, Money> taken, plain;
    QHash<QString, int> serials;
    goods.clear();
    for (int i = 0; i < int(loan.lines.size()); ++i) {
        const LoanLine& l = loan.lines[size_t(i)];
        const auto refuse = [&](const QString& t) {
            p.refusal = t;
            p.refusalLine = i;
            return p;
        };
        const Goods g = goodsOf(db, l.goods);
        if (!g.exists) return refuse(QStringLiteral("商品[%1]不存在！").arg(l.goods));
        goods.push_back(g);
        if (l.quantity <= Money()) return refuse(QStringLiteral("[%1]的借出数量必须大于0！").arg(g.name));
        const QString ch = l.serial.trimmed();
        if (!ch.isEmpty()) {
            if (l.quantity != Money(1)) return refuse(QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(g.name, ch));
            // Serials are compared across the whole document, because nothing is taken from stock
            // until posting and the stock test below would accept the same serial twice.
            if (serials.contains(ch)) return refuse(QStringLiteral("下列商品串号出现重复，请重新输入。\r") + ch + QStringLiteral("\r"));
            serials.insert(ch, i);
            if (!StockBatches::serialInStock(db, ch, l.goods, loan.warehouse))
                return refuse(QStringLiteral("串号[%1]不在仓库[%2]的库存中！").arg(ch, loan.warehouse));
        }
        taken[l.goods] += baseQuantity(l, g);
        if (ch.isEmpty()) plain[l.goods] += baseQuantity(l, g);
    }
    p.refusal = StockCheck::serialRefusal(db, plain, loan.warehouse);
    if (!p.ok()) return p;
    const StockCheck::Outcome o =
        StockCheck::check(db, taken, loan.warehouse, settings.Fkc, settings.CK_TS, QStringLiteral("借出"));
    p.refusal = o.refusal;
    // A question doesn't refuse the loan by itself: it goes back to the operator, and the answers
    // come in with postLoan.
    if (!o.question.isEmpty()) p.questions << o.question;
    return p;
}

void postLoanLine(DbConnection& db, const Loan& loan, const LoanLine& l, const Goods& g, const QString& dateTime)
{
    const Money q = baseQuantity(l, g);
    // Read before the stock is changed, since m.kcSl below works out the remaining stock from it:
    // 10 in stock less 3 lent records 7.
    const StockRow row = stockRow(db, l.goods, loan.warehouse);
    Money cost = row.cb;
    const QString ch = l.serial.trimmed();
    if (!ch.isEmpty()) {
        // A serial is valued at the price of its own batch instead of the stock row's cost. One
        // that is no longer in stock stops the whole document, not just its line.
        const auto batch = StockBatches::serialInStock(db, ch, l.goods, loan.warehouse);
        if (!batch) throw Posting::Refused(QStringLiteral("串号[%1]不在仓库[%2]的库存中！").arg(ch, loan.warehouse));
        cost = batch->dj;
    }
    addToStock(db, l.goods, loan.warehouse, row, -q);
    Movement m;
    m.id = loan.id;
    m.zt = 15;
    m.ztsm = QStringLiteral("借货出库");
    m.goods = l.goods;
    m.dj = m.cb = m.tdj = cost;
    // Lending 3 gives Sl -3, T_SL 3 and Unit_SL -3. The signs of Sl and T_SL are what later marks
    // the row as open.
    m.sl = -q;
    m.dateTime = dateTime;
    m.user = loan.operatorName;
    m.ware = loan.warehouse;
    m.dwName = loan.customerName;
    m.note = l.note;
    m.dwId = loan.customerId;
    m.handler = loan.handler;
    m.kcSl = row.sl - q;
    m.invoice = loan.remark;
    m.tsl = q;
    m.unitSl = -q;
    m.chain = loan.chainId;
    m.serial = ch;
    m.colour = l.colour;
    m.config = l.config;
    // The movement procedure takes the serial out of its batch, or the
    // quantity out of the batches oldest first.
    db.run(ProcedureCalls::insertStockSP(), {}, named(m));
}

// ---- return and sale

struct LoanRow {
    bool open = false;
    QString goods, name, ware, customer, serial, colour, config;
    Money tsl, sl, cb;
};

// Inside the unit of work the loan row is taken (on the server, the row of
// StockChange only).
QString lockedRow(const DbConnection& db)
{
    const QString lock = db.lockRows();
    return lock.isEmpty() ? lock : lock + QStringLiteral(" of s");
}

// Restricted to kind 15, so the id of another movement comes back like an unknown one, with `open`
// false, and lentLineRefusal then treats it as already returned or sold.
LoanRow loanRow(DbConnection& db, int64_t autoId)
{
    const ResultSet rs = db.select(
        QStringLiteral("select s.P_ID, b.P_Name, s.W_Name, coalesce(s.DW_ID,''), coalesce(s.ch,''), coalesce(s.ys,''), coalesce(s.pz,''),"
                       " s.T_SL, s.Sl, s.Cb from StockChange s join PartBasic b on b.P_ID = s.P_ID where s.Auto_ID = :v0 and s.Zt = 15")
            + lockedRow(db),
        {autoId});
    if (rs.isEmpty()) return {};
    LoanRow r;
    r.goods = rs.at(0, 0).toString();
    r.name = rs.at(0, 1).toString();
    r.ware = rs.at(0, 2).toString();
    r.customer = rs.at(0, 3).toString();
    r.serial = rs.at(0, 4).toString().trimmed();
    r.colour = rs.at(0, 5).toString();
    r.config = rs.at(0, 6).toString();
    r.tsl = rs.at(0, 7).toMoney();
    r.sl = rs.at(0, 8).toMoney();
    r.cb = rs.at(0, 9).toMoney();
    r.open = r.tsl > Money() && r.sl < Money();
    return r;
}

// The quantity rule of a lent line against its loan row: above 0, at most
// what is still open (the dialog's lines of one row counted together), 1
// for a serial; the row must be an open loan line of the customer.
QString lentLineRefusal(const LoanRow& row, const LentLine& l, const QString& customerId, Money already)
{
    if (!row.open || row.customer != customerId) return QStringLiteral("该借货记录已经还货或销售，请重新查询！");
    if (l.quantity <= Money()) return QStringLiteral("[%1]的数量必须大于0！").arg(row.name);
    if (!row.serial.isEmpty() && l.quantity != Money(1)) return QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(row.name, row.serial);
    // `already` is what earlier lines of the document claimed from the same row. With 5 open and 3
    // claimed, another 3 makes 6 and is refused, and the message names the 2 that remain.
    if (already + l.quantity > row.tsl)
        return QStringLiteral("[%1]的数量不能大于借出数量%2！").arg(row.name, (row.tsl - already).toString());
    return {};
}

// Checks every line; returns the refusal and its line.
QString lentRefusal(DbConnection& db, const LentDocument& doc, int& line)
{
    // Keyed by loan row rather than product, since a product may be lent in several rows with open
    // quantities of their own. A row not yet counted starts at zero.
    QHash<int64_t, Money> counted;
    for (int i = 0; i < int(doc.lines.size()); ++i) {
        const LentLine& l = doc.lines[size_t(i)];
        const QString t = lentLineRefusal(loanRow(db, l.loanRow), l, doc.customerId, counted.value(l.loanRow));
        if (!t.isEmpty()) {
            line = i;
            return t;
        }
        counted[l.loanRow] += l.quantity;
    }
    return {};
}

// The frame that returns and sales share: rights and refusals first, then one unit of work in
// which `body` runs once per line and `after` once at the end. An exception from either undoes
// what the document has written so far.
template <typename Body, typename After>
PostResult postLent(DbConnection& db, const LentDocument& doc, const QString& warehouseText, const QString& extraRefusal, Body body,
                    After after)
{
    PostResult result;
    std::vector<Posting::StockKey> keys;
    std::vector<int64_t> rows;
    try {
        if (!Rights::postingAllowed(db, doc.operatorName, Rights::Sale, 33, result)) return result;
        result.refusal = headerRefusal(doc.customerId, doc.warehouse, doc.handler, doc.lines.empty(), warehouseText);
        if (result.refusal.isEmpty()) result.refusal = extraRefusal;
        if (result.refusal.isEmpty()) result.refusal = lentRefusal(db, doc, result.refusalLine);
        if (!result.refusal.isEmpty()) return result;
        for (const LentLine& l : doc.lines) {
            // The stock to hold is that of the document's warehouse, which may be another than the
            // one the goods were lent from.
            keys.push_back({loanRow(db, l.loanRow).goods, doc.warehouse});
            rows.push_back(l.loanRow);
        }
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    // Two documents that share loan rows then take them in the same order, so that neither holds a
    // row the other needs while waiting for one the other holds.
    std::sort(rows.begin(), rows.end());
    const QString dateTime = movementTime(doc.date, doc.time);
    const bool done = Posting::run(db, result, [&] {
        DocumentNumbers::checkFree(db, doc.id);
        Posting::lockStock(db, keys);
        // Run for the lock alone; the values are read again below.
        for (int64_t id : rows) loanRow(db, id);  // the loan rows, in their order
        // Again on the rows themselves: another counter may have returned
        // or sold them since the dialog opened.
        int line = -1;
        const QString again = lentRefusal(db, doc, line);
        if (!again.isEmpty()) throw Posting::Refused(again, line);
        // The row is read afresh for each line, because an earlier line of the same row may have
        // just lowered its quantities.
        for (const LentLine& l : doc.lines) body(loanRow(db, l.loanRow), l, dateTime);
        after(dateTime);
    });
    if (!done) return result;
    result.posted = true;
    result.number = doc.id;
    return result;
}

}  // namespace

Preparation prepareLoan(DbConnection& db, const Loan& loan, const LoanSettings& settings)
{
    std::vector<Goods> goods;
    return prepare(db, loan, settings, goods);
}

PostResult postLoan(DbConnection& db, const Loan& loan, const LoanSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<Goods> goods;
    try {
        if (!Rights::postingAllowed(db, loan.operatorName, Rights::Sale, 33, result)) return result;
        // Refusals and open questions are settled before the unit of work starts, so that stock
        // isn't held while the operator decides.
        const Preparation p = prepare(db, loan, settings, goods);
        if (!result.accept(p, answers)) return result;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    const QString dateTime = movementTime(loan.date, loan.time);
    const bool done = Posting::run(db, result, [&] {
        DocumentNumbers::checkFree(db, loan.id);
        std::vector<Posting::StockKey> keys;
        for (const LoanLine& l : loan.lines) keys.push_back({l.goods, loan.warehouse});
        Posting::lockStock(db, keys);
        // Stock may have changed between the first check and the lock, so the check is repeated on
        // the held rows. It also refills `goods`, which the loop below reads by line index.
        Posting::recheck(prepare(db, loan, settings, goods), answers);
        for (size_t i = 0; i < loan.lines.size(); ++i) postLoanLine(db, loan, loan.lines[i], goods[i], dateTime);
    });
    if (!done) return result;
    result.posted = true;
    result.number = loan.id;
    return result;
}

Money openQuantity(DbConnection& db, int64_t loanRowId)
{
    const LoanRow r = loanRow(db, loanRowId);
    // A row that is unknown, returned or sold gives zero, so callers need no separate test.
    return r.open ? r.tsl : Money();
}

PostResult postReturn(DbConnection& db, const LentDocument& doc)
{
    return postLent(db, doc, QStringLiteral("请选择还货仓库！"), QString(), [&](const LoanRow& row, const LentLine& l, const QString& dateTime) {
        const Money q = row.serial.isEmpty() ? l.quantity : Money(1);
        const StockRow stock = stockRow(db, row.goods, doc.warehouse);
        addToStock(db, row.goods, doc.warehouse, stock, q);
        // Moves both quantities towards zero by the same amount: a row of T_SL 5 and Sl -5 stands
        // at 3 and -3 after 2 come back. Once at zero it drops out of the open lists.
        db.execute(QStringLiteral("update StockChange set T_SL = T_SL - :v0, Sl = Sl + :v0 where Auto_ID = :v1"), {l.quantity, l.loanRow});
        Movement m;
        m.id = doc.id;
        m.zt = 16;
        m.ztsm = QStringLiteral("还货入库");
        m.goods = row.goods;
        // The goods come in at the cost of the warehouse that receives them, not at the cost noted
        // on the loan row.
        m.dj = m.cb = m.tdj = stock.cb;
        m.sl = q;
        m.dateTime = dateTime;
        m.user = doc.operatorName;
        m.ware = doc.warehouse;
        m.dwName = doc.customerName;
        m.note = l.note;
        m.dwId = doc.customerId;
        m.handler = doc.handler;
        m.kcSl = stock.sl + q;
        m.invoice = doc.remark;
        m.tsl = m.unitSl = q;
        m.chain = doc.chainId;
        m.serial = row.serial;
        m.colour = row.colour;
        m.config = row.config;
        db.run(ProcedureCalls::insertStockSP(), {}, named(m));
    }, [](const QString&) {});
}

// The amount before discount: 2 at 30 and 1 at 40 come to 100. The discount and the money received
// go into the header as amounts of their own.
Money saleTotal(const LentDocument& doc)
{
    Money t;
    for (const LentLine& l : doc.lines) t += l.price * l.quantity;
    return t;
}

PostResult postSale(DbConnection& db, const LentDocument& doc)
{
    const Money due = saleTotal(doc);
    // Handed to postLent as its extra refusal instead of being returned at once, so that missing
    // rights, lines or header fields are reported first.
    const QString noAccount = doc.settlement.trimmed().isEmpty() ? QStringLiteral("请选择付款方式！") : QString();
    const PostResult r = postLent(db, doc, QStringLiteral("请选择销售仓库！"), noAccount, [&](const LoanRow& row, const LentLine& l, const QString& dateTime) {
        const Money q = l.quantity;
        // Stock and cost are read just to be noted on the sale line. Without a stock row in that
        // warehouse, the line notes a stock of zero and takes its cost from the loan row.
        const ResultSet st = db.select(QStringLiteral("exec p_S_Stock :P_ID,:W_Name"), {row.goods, doc.warehouse});
        const Money stock = st.isEmpty() ? Money() : st.at(0, QStringLiteral("Part_SL")).toMoney();
        const Money cost = st.isEmpty() ? row.cb : st.at(0, QStringLiteral("Part_CB")).toMoney();
        // Selling 2 from a loan of 5 takes T_SL from 5 to 3 and both Sl and Unit_SL from -5 to -3;
        // the rest can still be returned or sold.
        db.execute(QStringLiteral("update StockChange set T_SL = T_SL - :v0, Sl = Sl + :v0, Unit_SL = Unit_SL + :v0 where Auto_ID = :v1"),
                   {q, l.loanRow});
        // The goods left the warehouse with the loan: the sale line is
        // written as it stands, without taking anything from the batches.
        db.execute(QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,"
                                  "Personnel_Name,KC_sl,InvoiceNO,T_P_Unit,T_P_Tm,Useful_Life,T_SL,Unit_SL,Chain_ID,tcje,dzl,ch,ys,pz)"
                                  " values(:v0,4,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,'','','','',:v15,:v16,"
                                  ":v17,:v18,:v19,:v20,:v21,:v22)"),
                   {doc.id, QStringLiteral("商品销售"), row.goods, l.price, q, cost, dateTime, doc.operatorName, doc.warehouse,
                    doc.customerName, l.note, doc.settlement, doc.customerId, doc.handler, stock, q, q, doc.chainId, Money(), Money(1),
                    row.serial, row.colour, row.config});
        // Keeps one price per customer and product: a later sale overwrites the former, and so
        // does a second line of the same product in this document. The conflict clause needs a
        // unique key on C_id and P_id.
        db.execute(QStringLiteral("insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,:v3)"
                                  " on conflict(C_id,P_id) do update set je = excluded.je, dzl = excluded.dzl"),
                   {doc.customerId, row.goods, l.price, Money(1)});
    }, [&](const QString& dateTime) {
            // Written once, after the lines. As a balance is YS_je - SS_je - YH_je, a sale of 100
            // with 80 received and 5 off leaves 15 owed. The money received is booked whole under
            // FK_xj, with the other FK amounts at zero.
            const NamedParams header{
                {QStringLiteral("id"), doc.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("C_id"), doc.customerId},
                {QStringLiteral("C_Name"), doc.customerName},
                {QStringLiteral("W_Name"), doc.warehouse},
                {QStringLiteral("InvoiceNO"), QString()},
                {QStringLiteral("YS_je"), due},
                {QStringLiteral("SS_je"), doc.received},
                {QStringLiteral("YH_je"), doc.discount},
                {QStringLiteral("Personnel_Name"), doc.handler},
                {QStringLiteral("bz"), QStringLiteral("借转销售;") + doc.remark},
                {QStringLiteral("dj_zt"), 1},
                {QStringLiteral("Settlement"), doc.settlement},
                {QStringLiteral("SS"), doc.received},
                {QStringLiteral("sm"), QStringLiteral("销售:[") + doc.settlement + QStringLiteral("]收款于[") + doc.customerName
                                           + QStringLiteral("]") + doc.received.format(2) + QStringLiteral("元")},
                {QStringLiteral("HK_Date_Time"), QString()},
                {QStringLiteral("YH"), doc.discount},
                {QStringLiteral("FK_xj"), doc.received},
                {QStringLiteral("FK_czk"), Money()},
                {QStringLiteral("FK_xyk"), Money()},
                {QStringLiteral("FK_djq"), Money()},
                {QStringLiteral("U_Name"), doc.operatorName},
                {QStringLiteral("XS_CB"), Money()},
                {QStringLiteral("Chain_ID"), doc.chainId},
                {QStringLiteral("th_id"), QString()},
                {QStringLiteral("YFK_JE"), Money()},
                {QStringLiteral("Temp_ID"), QString()},
                {QStringLiteral("XSDD_ID"), QString()},
            };
            db.run(ProcedureCalls::saveCK(), {}, header);
    });
    return r;
}

namespace {

// Ends inside its where clause, so callers can append conditions and number their placeholders
// from :v0. Sl is negative on an open loan row, hence the abs. The customer is joined from the
// left, so a loan whose customer record is gone still shows.
QString openLineSelect()
{
    return QStringLiteral(
        "select s.Auto_ID, s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, mvalue(abs(s.Sl)) as sl,"
        " mmul(s.Dj, abs(s.Sl)) as zje, s.U_Name, s.Personnel_Name, s.Settlement, s.ch as CH, s.ys as YS, s.pz as Pz, s.bz,"
        " s.InvoiceNO, c.C_Linkman, c.C_Tel, c.C_Address, b.P_RetailPrice, b.p_gn as gn"
        " from StockChange s join PartBasic b on b.P_ID = s.P_ID left join CustomerBasic c on c.C_ID = s.DW_ID"
        " where s.Zt = 15 and s.Sl <> 0 and s.T_SL <> 0");
}

// The end date counts in full: the upper bound is the day after it, excluded, so that a movement
// late on the last day still matches. Each of the two date placeholders is numbered before its
// value is pushed. The query must use the aliases s and c.
void addListFilter(QString& sql, Params& p, const ListFilter& f)
{
    sql += QStringLiteral(" and s.Date_Time >= :v%1").arg(p.size());
    p.push_back(f.from.toString(QStringLiteral("yyyy-MM-dd")));
    sql += QStringLiteral(" and s.Date_Time < :v%1").arg(p.size());
    p.push_back(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    if (f.typeList != QLatin1String("'00000001'")) proc::addCodeList(sql, p, QStringLiteral("c.C_Type"), f.typeList);
    proc::addContains(sql, p, {QStringLiteral("s.DW_ID"), QStringLiteral("s.DW_Name"), QStringLiteral("c.C_Tel"),
                               QStringLiteral("c.C_NameShort"), QStringLiteral("s.ch")},
                      f.text.trimmed());
}

}  // namespace

ResultSet openLoans(DbConnection& db, const ListFilter& f)
{
    QString sql = openLineSelect();
    Params p;
    addListFilter(sql, p, f);
    return db.select(sql + QStringLiteral(" order by s.Auto_ID desc"), p);
}

ResultSet loanReturns(DbConnection& db, const ListFilter& f)
{
    // Returns have rows of their own under kind 16, so nothing here depends on whether the loan
    // row is still open.
    QString sql = QStringLiteral(
        "select s.Auto_ID, s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, s.Sl as sl, s.U_Name,"
        " s.Personnel_Name, s.ch as CH, s.ys as YS, s.pz as Pz, s.bz, s.InvoiceNO, c.C_Linkman, c.C_Tel, c.C_Address"
        " from StockChange s join PartBasic b on b.P_ID = s.P_ID left join CustomerBasic c on c.C_ID = s.DW_ID"
        " where s.Zt = 16 and s.Sl <> 0");
    Params p;
    addListFilter(sql, p, f);
    return db.select(sql + QStringLiteral(" order by s.Auto_ID desc"), p);
}

// Starts from one loan row and widens by mode: 0 gives that row, 1 its loan document, another
// value the customer's loans. Each result stays within the row's warehouse.
ResultSet openLinesFor(DbConnection& db, int mode, int64_t loanRow)
{
    const ResultSet row = db.select(QStringLiteral("select id, DW_ID, W_Name from StockChange where Auto_ID = :v0 and Zt = 15"), {loanRow});
    // The impossible condition yields an empty result with the usual columns, so the caller can
    // treat it like any other.
    if (row.isEmpty()) return db.select(openLineSelect() + QStringLiteral(" and 1 = 0"));
    QString sql = openLineSelect() + QStringLiteral(" and s.W_Name = :v0");
    Params p{row.at(0, 2)};
    if (mode == 0) {
        sql += QStringLiteral(" and s.Auto_ID = :v1");
        p.push_back(loanRow);
    } else if (mode == 1) {
        sql += QStringLiteral(" and s.id = :v1");
        p.push_back(row.at(0, 0));
    } else {
        sql += QStringLiteral(" and s.DW_ID = :v1");
        p.push_back(row.at(0, 1));
    }
    return db.select(sql + QStringLiteral(" order by s.Auto_ID"), p);
}

ResultSet lentSerials(DbConnection& db, const QString& customerId, const QString& warehouse)
{
    return db.select(openLineSelect() + QStringLiteral(" and coalesce(s.ch,'') <> '' and s.DW_ID = :v0 and s.W_Name = :v1 order by s.Auto_ID"),
                     {customerId, warehouse});
}

// Shows what is still open of one loan: T_SL reaches zero when a line is fully returned or sold,
// and the line then leaves the view.
ResultSet loanView(DbConnection& db, const QString& loanId)
{
    return db.select(QStringLiteral("select s.P_ID as p_id, b.P_Name as p_name, b.P_Unit, s.id, mvalue(abs(s.Sl)) as sl, s.ch, s.ys, s.pz, s.bz"
                                    " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                                    " where s.Zt = 15 and s.T_SL <> 0 and s.id = :v0 order by s.Auto_ID"),
                     {loanId});
}

ResultSet serialsToLend(DbConnection& db, const QString& warehouse, const QString& typed)
{
    // The doubled backslash is a single one in the SQL. It must be the escape character that
    // containsPattern puts before wildcards in the typed text, or a typed % would match anything.
    return db.select(QStringLiteral("select s.P_ID, b.P_Name, b.P_Unit as T_P_Unit, s.bz, s.ch, s.ys, s.pz, b.p_gn as gn"
                                    " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                                    " where s.ch like :v0 escape '\\' and s.W_Name = :v1 and ")
                         + StockBatches::inStockSql(QStringLiteral("s")) + QStringLiteral(" order by s.Auto_ID"),
                     {proc::containsPattern(typed.trimmed()), warehouse});
}

}  // namespace Lending

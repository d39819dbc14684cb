/*
 * Posts sale and sales return sheets, holds and reopens unfinished ones, and sends the customer a
 * message about a sale. A sheet's lines are staged in the database under its id. The prepare
 * functions read them and report a refusal, questions or costs to ask for; the operator's answers
 * then go to the post functions. Those read the lines again, repeat the checks under lock inside
 * one unit, write a stock change and a movement for each line, then the header and the log, and
 * drop the staged lines last.
 */
#include "SalePosting.h"
#include "session/Rights.h"
#include "inventory/StockCheck.h"
#include "PostingShared.h"

#include "db/DocumentNumbers.h"
#include "db/ProcedureCalls.h"
#include "db/StockBatches.h"
#include "devices/SmsSend.h"
#include "goods/OpenSheet.h"

#include <QDateTime>
#include <QTime>
#include <optional>
#include <QDebug>

namespace Sales {

// What the other directions of the service share (PostingShared.h).
namespace shared {

const QString kCr = QStringLiteral("\r");
// Compared with the costing text of the goods as it comes from the database, so both constants
// must match the stored words exactly.
const QString kFifo = QStringLiteral("先进先出法");
const QString kManual = QStringLiteral("手工指定法");


// The movements' date and time: the sheet's date with its time, or now.
QString movementTime(const SaleSheet& sheet)
{
    return sheet.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
}


// The operation-log line of a posting: its kind, the lines, their quantity
// and the amounts under the words of its direction.
struct LogWords {
    // The words are plain literals that postingLog decodes with fromUtf8, so they have to reach it
    // as UTF-8.
    const char* kind;
    const char* quantity;
    const char* due;
    const char* received;
};

QString postingLog(const SaleSheet& sheet, const std::vector<SaleLine>& lines, const LogWords& w)
{
    Money quantities;
    // Sums the quantities as entered, each in its line's own unit: 2 boxes and 3 pieces are logged
    // as 5. The goods count beside it is the number of lines, so goods entered on two lines count
    // twice.
    for (const SaleLine& l : lines) quantities += l.sl;
    return QStringLiteral("操作员:") + sheet.operatorName + QLatin1Char(';') + QString::fromUtf8(w.kind)
           + QStringLiteral(";单据号:") + sheet.id + QStringLiteral(";商品数:") + QString::number(lines.size())
           + QString::fromUtf8(w.quantity) + QLatin1Char(':') + quantities.toString() + QString::fromUtf8(w.due)
           + QLatin1Char(':') + sheet.due.format(2) + QString::fromUtf8(w.received) + QLatin1Char(':')
           + sheet.received.format(2) + QStringLiteral("优惠金额:") + sheet.discount.format(2);
}

std::vector<SaleLine> readLines(DbConnection& db, const QString& id)
{
    // The order of the rows matters beyond display: refusalLine in a Preparation is an index into
    // this vector, and the posting writes its movements in the same order.
    const ResultSet rs = db.select(QStringLiteral("exec p_OpenSpxx :id"), {id});
    std::vector<SaleLine> lines;
    lines.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        SaleLine l;
        SheetLines::readPostingLine(rs, r, l);
        lines.push_back(std::move(l));
    }
    return lines;
}



// Commission of a line by the goods' code: none, per piece, percent of the
// sale, percent of the profit.
Money commission(const SaleLine& l, Money cost)
{
    // The cost is that of one unit as sold, not of one base unit, because it is multiplied by
    // l.sl. With a total of 200, quantity 2, cost 80 and rate 10, case 3 gives (200 - 160) * 10 /
    // 100 = 4; case 2 gives 20, and case 1 gives 2 * 10 = 20. A line sold below cost gets a
    // negative commission in case 3.
    static const Money hundred(100);
    switch (l.tc) {
    case 1: return l.tcMoney * l.sl;
    case 2: return l.zje * l.tcMoney / hundred;
    case 3: return (l.zje - l.sl * cost) * l.tcMoney / hundred;
    default: return Money();
    }
}

// Serials entered twice: the refusal and the first line of the first one.
bool refuseDuplicates(const std::vector<SaleLine>& lines, Preparation& p)
{
    QStringList dup;
    QHash<QString, int> seen;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& ch = lines[size_t(i)].serial;
        // Lines without a serial may repeat freely. The goods are not compared, so one serial on
        // two different goods is a duplicate as well.
        if (ch.isEmpty()) continue;
        const int n = ++seen[ch];
        // Acting on the second sighting alone lists a serial once however often it recurs. For A,
        // B, A, A, B the list is A, B and refusalLine is 0, the first A; the later find of B does
        // not move it.
        if (n == 2) {
            dup << ch;
            if (p.refusalLine < 0) {
                for (int j = 0; j < i; ++j)
                    if (lines[size_t(j)].serial == ch) { p.refusalLine = j; break; }
            }
        }
    }
    if (dup.isEmpty()) return false;
    p.refusal = QStringLiteral("下列商品串号出现重复，请重新输入。") + kCr + dup.join(kCr) + kCr;
    return true;
}

// Runs twice for a sale: through prepareSale before the operator answers, and again inside
// postSale's unit once the stock is locked. A refusal ends it at once, while questions and costs
// are gathered so that the operator gets them together.
Preparation prepare(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const std::vector<SaleLine>& lines)
{
    Preparation p;
    if (refuseDuplicates(lines, p)) return p;
    // Goods kept in stock whose stock row holds less than the sheet takes
    // (in base units, a serial line counting 1).
    {
        // Summed by goods first, since lines checked one by one could each pass and still take too
        // much together: two lines of 3 against a stock of 5. The second map leaves out serial
        // lines, so it holds just what is sold without naming a serial.
        std::map<QString, Money> taken, plain;
        for (const SaleLine& l : lines)
            if (l.keepsStock) {
                taken[l.goods] += l.baseQuantity();
                if (!l.isSerial()) plain[l.goods] += l.baseQuantity();
            }
        p.refusal = StockCheck::serialRefusal(db, plain, sheet.warehouse);
        if (!p.ok()) return p;
        const StockCheck::Outcome o = StockCheck::check(db, taken, sheet.warehouse, settings.Fkc, settings.CK_TS, QStringLiteral("销售"));
        if (!o.refusal.isEmpty()) {
            p.refusal = o.refusal;
            return p;
        }
        // A question does not end the checks; it waits in the list for the operator's answer, and
        // the later checks still run.
        if (!o.question.isEmpty()) p.questions << o.question;
    }
    if (settings.P_MinimumPrice_TS) {
        // Works from the sheet's id and not from the lines passed in. No rows returned means no
        // question.
        const ResultSet rs = db.select(QStringLiteral("exec p_S_MinimumPrice :id"), {sheet.id});
        QString list;
        for (int r = 0; r < rs.rowCount(); ++r)
            list += QStringLiteral("商品名称：") + rs.at(r, QStringLiteral("P_Name")).toString() + QStringLiteral("  最低售价：")
                    + rs.at(r, QStringLiteral("P_MinimumPrice")).toMoney().toString() + QStringLiteral("元  本次售价：")
                    + rs.at(r, QStringLiteral("dj")).toMoney().toString() + QStringLiteral("元") + kCr;
        if (!list.isEmpty()) p.questions << QStringLiteral("下列商品销售价低于最低售价，请确认是否继续过帐？") + kCr + list;
    }
    // Goods costed by hand that have no stock row yet.
    QStringList asked;
    // One cost per goods is enough: the first such line posted creates the stock row with it, and
    // later lines of the same goods find that row and use its cost.
    for (const SaleLine& l : lines) {
        if (!l.keepsStock || l.costing != kManual || asked.contains(l.goods)) continue;
        if (stockRow(db, l.goods, sheet.warehouse).exists) continue;
        asked << l.goods;
        p.costs.push_back({l.goods, l.name, l.unit, l.brand + QLatin1Char(' ') + l.type, l.net()});
    }
    return p;
}

// Changes the stock row first, then settles the cost, then writes the movement line that records
// both. A refusal can come after the stock row or earlier lines were already written, so call it
// inside Posting::run.
void postLine(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const Answers& answers,
              const SaleLine& l, const QString& dateTime, const QString& ztsm)
{
    // A serial names a single piece. The check stands before the first write of this line.
    if (l.isSerial() && l.sl != Money(1))
        throw DbError(QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(l.name, l.serial));
    const Money q = l.baseQuantity();
    const Money n = l.net();
    Money c;
    Money s;
    if (l.keepsStock) {
        // Read afresh for each line, so that a second line of the same goods starts from the stock
        // the first one left. s is the stock before this line, and the movement records s - q as
        // the stock after it.
        const StockRow row = stockRow(db, l.goods, sheet.warehouse);
        s = row.sl;
        if (!settings.Fkc && q > s) throw Posting::Refused(QStringLiteral("[%1]库存数量小于销售数量。").arg(l.name));
        // Applies even when settings.Fkc lets other goods go below zero.
        if (l.costing == kFifo && q > s)
            throw Posting::Refused(QStringLiteral("[%1]使用的是先进先出法，库存数量小于销售数量不能继续操作。").arg(l.name));
        // The stock row keeps the cost of one base unit.
        Money baseCost;
        if (!row.exists) {
            // With no stock row there is no known cost, so the net price stands in for it, brought
            // down to one base unit: a box of 12 sold at 120 gives 10. The line then shows no
            // profit.
            baseCost = n / l.factor();
            if (l.costing == kManual) {
                // prepare asks for this cost under the same conditions, so a missing answer is
                // treated as the operator having cancelled.
                if (!answers.costs.contains(l.goods)) throw DbError(QStringLiteral("用户取消操作！"));
                // The answer is taken as the cost of one base unit and is not divided by the
                // factor.
                baseCost = answers.costs.value(l.goods);
            }
            db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -q, baseCost});
        } else {
            // The cost is passed back unchanged: a sale alters the quantity of the row, not its
            // cost.
            baseCost = row.cb;
            db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -q, baseCost});
        }
        // Back to the unit of the line, since Dj, Sl and Cb of the movement all refer to that
        // unit: 10 a piece becomes 120 for a box of 12.
        c = baseCost * l.factor();
        if (l.isSerial()) {
            // Only this goods' serial in this warehouse leaves stock (the
            // movement line below takes it out).
            const auto batch = StockBatches::serialInStock(db, l.serial, l.goods, sheet.warehouse);
            if (!batch)
                throw Posting::Refused(QStringLiteral("[%1]串号[%2]已不在仓库[%3]的库存中，不能销售。").arg(l.name, l.serial, sheet.warehouse));
            // A serial carries the cost of its own batch in place of the row's cost, both in the
            // movement line and in a commission on profit.
            c = batch->saleCost();
        }
    }
    // Sl is in the line's unit, T_SL and Unit_SL in base units. T_SL also tells later whether a
    // sold serial is still out: soldSerialCost looks for rows above 0, and postReturnLine sets
    // them to 0.
    const NamedParams named{
        {QStringLiteral("id"), sheet.id},
        {QStringLiteral("Zt"), 4},
        {QStringLiteral("Ztsm"), ztsm},
        {QStringLiteral("P_ID"), l.goods},
        {QStringLiteral("Dj"), l.dj},
        {QStringLiteral("Sl"), l.sl},
        {QStringLiteral("Cb"), c},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), sheet.operatorName},
        {QStringLiteral("W_Name"), sheet.warehouse},
        {QStringLiteral("DW_Name"), sheet.customerName},
        {QStringLiteral("bz"), l.note},
        {QStringLiteral("Settlement"), sheet.settlement},
        {QStringLiteral("DW_ID"), sheet.customerId},
        {QStringLiteral("Personnel_Name"), sheet.handler},
        {QStringLiteral("KC_sl"), s - q},
        {QStringLiteral("InvoiceNO"), sheet.invoice},
        {QStringLiteral("T_P_Unit"), l.lineUnit},
        {QStringLiteral("T_P_Tm"), l.barcode},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), q},
        {QStringLiteral("Unit_SL"), q},
        {QStringLiteral("Chain_ID"), sheet.chainId},
        {QStringLiteral("T_DJ"), n},
        {QStringLiteral("tcje"), commission(l, c)},
        {QStringLiteral("dzl"), l.dzl},
        {QStringLiteral("ch"), l.serial},
        {QStringLiteral("ys"), l.colour},
        {QStringLiteral("pz"), l.config},
    };
    db.run(ProcedureCalls::insertStockSP(), {}, named);
}


// The sale line a returned serial comes back from: the oldest line of the
// goods' sales carrying the serial and not yet returned.
std::optional<Money> soldSerialCost(DbConnection& db, const QString& goods, const QString& serial)
{
    // The warehouse is not a condition, so a serial may come back into a different warehouse from
    // the one it was sold out of. Goods and serial must both match, as the same serial text may
    // exist on other goods.
    const ResultSet rs = db.select(QStringLiteral("select Cb from StockChange where Zt = 4 and P_ID = :v0 and ch = :v1 and T_SL > 0"
                                                  " order by Auto_ID LIMIT 1"),
                                   {goods, serial});
    if (rs.isEmpty()) return std::nullopt;
    return rs.at(0, 0).toMoney();
}

QString notSold(const QString& serial)
{
    return QStringLiteral("串号[%1]没有销售过，不能退货！").arg(serial);
}

// The counterpart of prepare for returns. It does not compare quantities with the stock, since a
// return adds to it. postReturn runs it again inside its unit.
Preparation prepareReturnLines(DbConnection& db, const SaleSheet& sheet, const std::vector<SaleLine>& lines)
{
    Preparation p;
    if (refuseDuplicates(lines, p)) return p;
    // The sheet's amounts are still positive here; postReturn negates them when it writes the
    // header. Due 100, received 90 and discount 20 leave -10 and are refused.
    if (sheet.due - sheet.received - sheet.discount < Money()) {
        p.refusal = QStringLiteral("欠款金额不能为负数，请调整后再保存！");
        return p;
    }
    // Stops at the first serial without an open sale and reports its index, so that the sheet can
    // point at that line.
    for (int i = 0; i < int(lines.size()); ++i) {
        const SaleLine& l = lines[size_t(i)];
        if (l.isSerial() && !soldSerialCost(db, l.goods, l.serial)) {
            p.refusal = notSold(l.serial);
            p.refusalLine = i;
            return p;
        }
    }
    QStringList asked;
    for (const SaleLine& l : lines) {
        // Serials are left out because their cost comes from their sale. The condition has to
        // agree with the one in postReturnLine, or that method would look for an answer nobody was
        // asked for.
        if (!l.keepsStock || l.isSerial() || l.costing != kManual || asked.contains(l.goods)) continue;
        if (stockRow(db, l.goods, sheet.warehouse).exists) continue;
        asked << l.goods;
        p.costs.push_back({l.goods, l.name, l.unit, l.brand + QLatin1Char(' ') + l.type, l.net()});
    }
    return p;
}

// Mirrors postLine with the quantity added instead of taken. Here too a refusal can follow a stock
// change, so it belongs inside Posting::run.
void postReturnLine(DbConnection& db, const SaleSheet& sheet, const Answers& answers, const SaleLine& l, const QString& dateTime,
                    const QString& ztsm)
{
    if (l.isSerial() && l.sl != Money(1))
        throw DbError(QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(l.name, l.serial));
    const Money q = l.baseQuantity();
    const Money n = l.net();
    Money c;
    Money s;
    if (l.keepsStock) {
        const StockRow row = stockRow(db, l.goods, sheet.warehouse);
        s = row.sl;
        Money baseCost;
        if (!row.exists) {
            // Without a stock row the net price of the return, per base unit, becomes the cost of
            // the new row. Serials keep this value in the row even for goods costed by hand, but
            // their movement line gets the cost of the sale below.
            baseCost = n / l.factor();
            if (l.costing == kManual && !l.isSerial()) {
                if (!answers.costs.contains(l.goods)) throw DbError(QStringLiteral("用户取消操作！"));
                baseCost = answers.costs.value(l.goods);
            }
            db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, q, baseCost});
        } else {
            baseCost = row.cb;
            db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, q, baseCost});
        }
        c = baseCost * l.factor();
    }
    if (l.isSerial()) {
        // The serial comes back at what it was sold for; its sales of these
        // goods count as returned.
        const auto sold = soldSerialCost(db, l.goods, l.serial);
        if (!sold) throw Posting::Refused(notSold(l.serial));
        c = *sold;
        // Has to follow the lookup above, which would find nothing once T_SL is 0. It closes every
        // sale line of these goods with this serial, not just the oldest, so a second return is
        // refused until the serial is sold again.
        db.execute(QStringLiteral("update StockChange set T_SL = :v0 where Zt = 4 and P_ID = :v1 and ch = :v2"),
                   {Money(), l.goods, l.serial});
    }
    // Sl, Unit_SL and the commission are negated so that they offset the sale in sums, while T_SL
    // stays positive as the quantity of the new batch. Two boxes of 12 coming back give Sl -2,
    // Unit_SL -24, T_SL 24.
    const NamedParams named{
        {QStringLiteral("id"), sheet.id},
        {QStringLiteral("Zt"), 5},
        {QStringLiteral("Ztsm"), ztsm},
        {QStringLiteral("P_ID"), l.goods},
        {QStringLiteral("Dj"), l.dj},
        {QStringLiteral("Sl"), -l.sl},
        {QStringLiteral("Cb"), c},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), sheet.operatorName},
        {QStringLiteral("W_Name"), sheet.warehouse},
        {QStringLiteral("DW_Name"), sheet.customerName},
        {QStringLiteral("bz"), l.note},
        {QStringLiteral("Settlement"), sheet.settlement},
        {QStringLiteral("DW_ID"), sheet.customerId},
        {QStringLiteral("Personnel_Name"), sheet.handler},
        {QStringLiteral("KC_sl"), s + q},
        {QStringLiteral("InvoiceNO"), sheet.invoice},
        {QStringLiteral("T_P_Unit"), l.lineUnit},
        {QStringLiteral("T_P_Tm"), l.barcode},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), q},
        {QStringLiteral("Unit_SL"), -q},
        {QStringLiteral("Chain_ID"), sheet.chainId},
        {QStringLiteral("T_DJ"), n},
        {QStringLiteral("tcje"), -commission(l, c)},
        {QStringLiteral("dzl"), l.dzl},
        {QStringLiteral("ch"), l.serial},
        {QStringLiteral("ys"), l.colour},
        {QStringLiteral("pz"), l.config},
    };
    db.run(ProcedureCalls::insertStockSP(), {}, named);
}

}  // namespace shared

using namespace shared;

// The lines read here are not kept for the posting; postSale reads them again, so an edit made in
// between is posted as it then stands.
Preparation prepareSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings)
{
    return prepare(db, sheet, settings, readLines(db, sheet.id));
}

PostResult postSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<SaleLine> lines;
    // A failure before the unit starts is turned into result.error, so the caller gets a result
    // instead of an exception.
    try {
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Sale, 1, result)) return result;
        lines = readLines(db, sheet.id);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    // Without this check an empty sheet would be posted as a header with no movement lines.
    if (lines.empty()) {
        result.refusal = QStringLiteral("请选择商品信息！");
        return result;
    }

    // Taken once, before the unit: the header and all movement lines carry the same time even when
    // the sheet has none of its own.
    const QString dateTime = movementTime(sheet);
    const QString log = postingLog(sheet, lines, {"商品销售", "销售数量", "应收金额", "实收金额"});
    const bool done = Posting::run(db, result, [&] {
            // Stands before any write, so that a number already in use stops the posting with
            // nothing to undo.
            DocumentNumbers::checkFree(db, sheet.id);
            // The lock has to come before the checks and the line writes; otherwise another
            // posting could change the stock between the two.
            Posting::lockStock(db, Posting::sheetStock(db, sheet.id, sheet.warehouse));
            // The answers were given for an earlier look at the stock. Preparing again under the
            // lock weighs them against what holds now.
            Posting::checkInUnit(prepare(db, sheet, settings, lines), answers, result);
            for (const SaleLine& l : lines) postLine(db, sheet, settings, answers, l, dateTime, QStringLiteral("商品销售"));
            // A repayment date makes sense just when something is still owed; with nothing owed,
            // or the box unticked, an empty text is written.
            const bool repay = sheet.repaymentDateTicked && !sheet.owed.isZero();
            // What was received and the prepayment used are separate amounts: due 100, discount
            // 10, received 60 and 30 in YFK_JE leave nothing owed. dj_zt 1 marks a sale and 2 a
            // return; the corrections read it back to tell them apart.
            const NamedParams named{
                {QStringLiteral("id"), sheet.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("C_id"), sheet.customerId},
                {QStringLiteral("C_Name"), sheet.customerName},
                {QStringLiteral("W_Name"), sheet.warehouse},
                {QStringLiteral("InvoiceNO"), sheet.invoice},
                {QStringLiteral("YS_je"), sheet.due},
                {QStringLiteral("SS_je"), sheet.received},
                {QStringLiteral("YH_je"), sheet.discount},
                {QStringLiteral("Personnel_Name"), sheet.handler},
                {QStringLiteral("bz"), sheet.remark},
                {QStringLiteral("dj_zt"), 1},
                {QStringLiteral("Settlement"), sheet.settlement},
                {QStringLiteral("SS"), sheet.received},
                {QStringLiteral("sm"), QStringLiteral("销售:[") + sheet.settlement + QStringLiteral("]收款于[") + sheet.customerName
                                           + QStringLiteral("]") + sheet.received.format(2) + QStringLiteral("元")},
                {QStringLiteral("HK_Date_Time"), repay ? sheet.repaymentDate.toString(QStringLiteral("yyyy-MM-dd")) : QString()},
                {QStringLiteral("YH"), sheet.discount},
                {QStringLiteral("FK_xj"), sheet.received},
                {QStringLiteral("FK_czk"), Money()},
                {QStringLiteral("FK_xyk"), Money()},
                {QStringLiteral("FK_djq"), Money()},
                {QStringLiteral("U_Name"), sheet.operatorName},
                {QStringLiteral("XS_CB"), Money()},
                {QStringLiteral("Chain_ID"), sheet.chainId},
                {QStringLiteral("th_id"), QString()},
                {QStringLiteral("YFK_JE"), sheet.prepaymentUsed},
                {QStringLiteral("Temp_ID"), sheet.heldId},
                {QStringLiteral("XSDD_ID"), sheet.orderId},
            };
            db.run(ProcedureCalls::saveCK(), {}, named);
            // Written inside the unit, so the log line stands or falls with the sale. Its time is
            // the clock's, whereas the document may carry an earlier date from the sheet.
            db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                       {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), sheet.operatorName, log});
            // Dropped last and within the unit, so that a posting that fails leaves the sheet's
            // lines in place for another try.
            SheetLines::dropStaged(db, sheet.id);
        });
    // The result already went into Posting::run and the checks, which report through it, so it is
    // returned as it is.
    if (!done) return result;
    result.posted = true;
    result.useLog = log;
    result.number = sheet.id;
    return result;
}

Preparation prepareReturn(DbConnection& db, const SaleSheet& sheet)
{
    return prepareReturnLines(db, sheet, readLines(db, sheet.id));
}

// Takes the same path as postSale under a different right, with the return's own checks and lines.
// It needs no PostingSettings, as a return makes no shortage or lowest price check.
PostResult postReturn(DbConnection& db, const SaleSheet& sheet, const Answers& answers)
{
    PostResult result;
    std::vector<SaleLine> lines;
    try {
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Sale, 3, result)) return result;
        lines = readLines(db, sheet.id);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    if (lines.empty()) {
        result.refusal = QStringLiteral("请选择商品信息！");
        return result;
    }
    const QString dateTime = movementTime(sheet);
    const QString log = postingLog(sheet, lines, {"销售退货", "退货数量", "应付金额", "实付金额"});
    const bool done = Posting::run(db, result, [&] {
            DocumentNumbers::checkFree(db, sheet.id);
            Posting::lockStock(db, Posting::sheetStock(db, sheet.id, sheet.warehouse));
            Posting::checkInUnit(prepareReturnLines(db, sheet, lines), answers, result);
            for (const SaleLine& l : lines) postReturnLine(db, sheet, answers, l, dateTime, QStringLiteral("销售退货"));
            // The amounts are negated so that the return reduces the customer's totals, while the
            // text in sm keeps the positive sum paid out. th_id names the document being returned,
            // and no prepayment or repayment date is carried.
            const NamedParams named{
                {QStringLiteral("id"), sheet.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("C_id"), sheet.customerId},
                {QStringLiteral("C_Name"), sheet.customerName},
                {QStringLiteral("W_Name"), sheet.warehouse},
                {QStringLiteral("InvoiceNO"), sheet.invoice},
                {QStringLiteral("YS_je"), -sheet.due},
                {QStringLiteral("SS_je"), -sheet.received},
                {QStringLiteral("YH_je"), -sheet.discount},
                {QStringLiteral("Personnel_Name"), sheet.handler},
                {QStringLiteral("bz"), sheet.remark},
                {QStringLiteral("dj_zt"), 2},
                {QStringLiteral("Settlement"), sheet.settlement},
                {QStringLiteral("SS"), -sheet.received},
                {QStringLiteral("sm"), QStringLiteral("退货:[") + sheet.settlement + QStringLiteral("]付款给[") + sheet.customerName
                                           + QStringLiteral("]") + sheet.received.format(2) + QStringLiteral("元")},
                {QStringLiteral("HK_Date_Time"), QString()},
                {QStringLiteral("YH"), -sheet.discount},
                {QStringLiteral("FK_xj"), -sheet.received},
                {QStringLiteral("FK_czk"), Money()},
                {QStringLiteral("FK_xyk"), Money()},
                {QStringLiteral("FK_djq"), Money()},
                {QStringLiteral("U_Name"), sheet.operatorName},
                {QStringLiteral("XS_CB"), Money()},
                {QStringLiteral("Chain_ID"), sheet.chainId},
                {QStringLiteral("th_id"), sheet.returnOf},
                {QStringLiteral("YFK_JE"), Money()},
                {QStringLiteral("Temp_ID"), sheet.heldId},
                {QStringLiteral("XSDD_ID"), QString()},
            };
            db.run(ProcedureCalls::saveCK(), {}, named);
            db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                       {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), sheet.operatorName, log});
            SheetLines::dropStaged(db, sheet.id);
        });
    if (!done) return result;
    result.posted = true;
    result.useLog = log;
    result.number = sheet.id;
    return result;
}

// Moves the staged lines into a held sheet in one unit, so that they are not lost or left in both
// places if a step fails. No stock is touched.
void holdSale(DbConnection& db, const SaleSheet& sheet, const QDateTime& stamp)
{
    asUnit(db, [&] {
        // A sheet that was opened from a held one goes back under the same number; otherwise each
        // hold would create a further copy.
        const QString tempId = !sheet.heldId.isEmpty() ? sheet.heldId
                                                       : DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::HeldSheet, stamp);
        db.run(QStringLiteral("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,"
                              ":Settlement,:Temp_id,:bz"),
               {sheet.id, sheet.warehouse, sheet.customerId, sheet.customerName, sheet.date.toString(QStringLiteral("yyyy-MM-dd")),
                sheet.invoice, sheet.handler, 4, sheet.chainId, QString(), Money(), sheet.settlement, tempId, sheet.remark});
        // p_SaveTemp has no parameter for the order, so the order's number is added afterwards to
        // the rows it saved under tempId.
        if (!sheet.orderId.isEmpty())
            db.execute(QStringLiteral("update TempSheet set XSDD_ID = :v0 where id = :v1"), {sheet.orderId, tempId});
        // Must follow p_SaveTemp, which is given the sheet's id and not its lines.
        SheetLines::dropStaged(db, sheet.id);
    });
}

ResultSet heldHead(DbConnection& db, const QString& heldId)
{
    // TempSheet holds a sheet as its lines, with the head repeated on them, so one row is enough.
    // An unknown id gives an empty result.
    return db.select(QStringLiteral("select Provide_id, W_Name, Personnel_Name, InvoiceNO, dj_bz, Settlement, YFJE, XSDD_ID from TempSheet"
                                    " where id = :v0 LIMIT 1"),
                     {heldId});
}

void openIntoSheet(DbConnection& db, const QString& sheetId, const QString& chosen, bool fromHeld, const QString& userName)
{
    asUnit(db, [&] {
        // Clears the sheet first, so that the chosen lines replace what it held instead of adding
        // to it. Within the unit, a failed copy brings the old lines back.
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheetId});
        if (fromHeld)
            db.run(QStringLiteral("exec p_S_OpenTemp :U_Name,:id,:s_id"), {userName, sheetId, chosen});
        else
            OpenSheet::copyChosen(db, userName, sheetId, chosen);
    });
}

QString saleMessage(const QString& pattern, const SaleSheet& sheet, const QString& date, const QString& time)
{
    // Works on a copy, and placeholders that the pattern lacks are simply passed over. The spent
    // and the receivable amounts are both filled from the due amount, and the points with a fixed
    // 0.
    QString t = pattern;
    t.replace(QStringLiteral("<客户名称>"), sheet.customerName.trimmed());
    t.replace(QStringLiteral("<消费金额>"), sheet.due.format(2));
    t.replace(QStringLiteral("<应收金额>"), sheet.due.format(2));
    t.replace(QStringLiteral("<实收金额>"), sheet.received.format(2));
    t.replace(QStringLiteral("<优惠金额>"), sheet.discount.format(2));
    t.replace(QStringLiteral("<欠款金额>"), sheet.owed.format(2));
    t.replace(QStringLiteral("<本次积分>"), QStringLiteral("0"));
    t.replace(QStringLiteral("<当前日期>"), date);
    t.replace(QStringLiteral("<当前时间>"), time);
    return t;
}

// Runs apart from the posting's unit and gives true just when SMS_Send reports success. With the
// message switched off, or without a phone number or account data, it returns false and records
// nothing.
bool sendSaleMessage(DbConnection& db, const SaleSheet& sheet, const MessageSettings& settings,
                     const std::function<bool(QString& text)>& dialog)
{
    const QString phone = sheet.phone.trimmed();
    if (!settings.khxf || phone.isEmpty() || settings.SMS_Name.isEmpty() || settings.SMS_Pass.isEmpty()) return false;
    const QDateTime now = QDateTime::currentDateTime();
    QString text = saleMessage(settings.khxf_nr, sheet, now.toString(QStringLiteral("yyyy-MM-dd")),
                               now.toString(QStringLiteral("hh:mm:ss")));
    if (settings.SMS_TX && dialog) {
        // The dialog gets the text by reference and may edit it. When it returns false the message
        // is dropped without a record.
        if (!dialog(text)) return false;
    }
    // Trimmed before the check, the sending and the record, so that all three see the same text.
    text = text.trimmed();
    auto record = [&](const QString& outcome) {
        try {
            db.execute(QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz)"
                                      " values(:v0,:v1,:v2,NULL,:v3,:v4,1,:v5)"),
                       {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), phone, text, outcome, sheet.operatorName,
                        QStringLiteral("客户消费")});
        } catch (const std::exception& e) {
            // The sale stands and the message went (or not) as the
            // gateway said; only its record is missing.
            qWarning() << "sale message: the SMS_Record row was not written:" << e.what();
        }
    };
    // The gateway's content check also when no dialog showed the text.
    const QString refused = Get_Str(text);
    if (!refused.isEmpty()) {
        // A refused text is still recorded, with the reason as its outcome, but not sent.
        record(refused);
        return false;
    }
    QString outcome;
    const bool sent = SMS_Send(phone, text, outcome);
    // Recorded after the attempt whether it succeeded or not, since the outcome text is known just
    // then. A database error here does not change the value returned.
    record(outcome);
    return sent;
}

}  // namespace Sales

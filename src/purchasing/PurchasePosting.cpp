/*
 * Posts purchase receipts and returns from the lines staged in T_Table under the sheet's id, and
 * holds or reopens unposted sheets. A prepare function reports the refusal, the questions and the
 * costs to ask for; the caller passes the answers to the matching post function. That reads the
 * lines afresh and, in one unit of work, checks the number, locks the stock, repeats the
 * preparation, books line by line, saves the header and the log and clears the staged lines. Both
 * directions share the line checks and the movement parameters; a return books its quantities and
 * amounts negative.
 */
#include "PurchasePosting.h"

#include "db/DocumentNumbers.h"
#include "session/Rights.h"
#include "inventory/StockCheck.h"
#include "Suppliers.h"
#include "db/PostingUnit.h"
#include "db/ProcedureCalls.h"
#include "goods/OpenSheet.h"
#include "kit/SheetLines.h"

#include <QTime>

namespace Purchasing {

namespace {

const QString kCr = QStringLiteral("\r");
// Compared with the costing text of the lines, so the spelling must match the stored one. A
// receipt into an existing stock row averages under the first, keeps the row's cost under the
// third, and takes the line's own base price for anything else.
const QString kWeighted = QStringLiteral("加权平均法");
const QString kFifo = QStringLiteral("先进先出法");
const QString kManual = QStringLiteral("手工指定法");

// Joins the sheet's date with its time, or with the clock when it has none: 2024-03-05 posted at
// 14:07:09 gives 2024-03-05 14:07:09. The post functions call it once, so the movements and the
// header carry the same stamp.
QString postingTime(const PurchaseSheet& sheet)
{
    return sheet.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
}

struct Line : SheetLines::PostingLine {
    // Base units the line moves (a serial line one).
    Money base() const { return baseQuantity(); }
    // The price dj is for one line unit, and factor() is the number of base units in it. With dj
    // 60, sl 2 and factor 12 the amount is 120 and the base price 5.
    Money amount() const { return dj * sl; }
    Money basePrice() const { return dj / factor(); }
};

std::vector<Line> readLines(DbConnection& db, const QString& id)
{
    const ResultSet rs = db.select(QStringLiteral("exec p_OpenSpxx :id"), {id});
    std::vector<Line> lines;
    lines.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        Line l;
        SheetLines::readPostingLine(rs, r, l);
        lines.push_back(std::move(l));
    }
    return lines;
}

using Posting::StockRow;
using Posting::stockRow;


int firstLineOf(const std::vector<Line>& lines, const QString& serial)
{
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[size_t(i)].serial == serial) return i;
    return -1;
}

// Lines checked before anything else: none, serials twice, a serial line
// of more than one piece.
bool refuseLines(const std::vector<Line>& lines, Preparation& p)
{
    if (lines.empty()) {
        p.refusal = QStringLiteral("请选择商品信息！");
        return true;
    }
    QStringList dup;
    QHash<QString, int> seen;
    for (const Line& l : lines) {
        if (l.serial.isEmpty()) continue;
        // Counting to exactly 2 lists a serial once however often it repeats, in the order the
        // repeats turn up. A, B, B, A gives B then A, and the refusal points at index 1, the first
        // B.
        if (++seen[l.serial] == 2) dup << l.serial;
    }
    if (!dup.isEmpty()) {
        p.refusal = QStringLiteral("下列商品串号出现重复，请重新输入。") + kCr + dup.join(kCr) + kCr;
        p.refusalLine = firstLineOf(lines, dup.first());
        return true;
    }
    for (int i = 0; i < int(lines.size()); ++i) {
        const Line& l = lines[size_t(i)];
        // base() counts a serial line as one piece while amount() multiplies by sl, so another
        // quantity would book money and stock that do not match.
        if (l.isSerial() && l.sl != Money(1)) {
            p.refusal = QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(l.name, l.serial);
            p.refusalLine = i;
            return true;
        }
    }
    return false;
}

// Manual-cost goods without a stock row in the warehouse, once each.
void askCosts(DbConnection& db, const PurchaseSheet& sheet, const std::vector<Line>& lines, Preparation& p)
{
    // Such goods have no earlier cost to carry on, so the user must give one. The first line of
    // the goods supplies the suggestion, its base price, and the answer is kept per goods code and
    // serves all its lines.
    QStringList asked;
    for (const Line& l : lines) {
        if (l.costing != kManual || asked.contains(l.goods)) continue;
        if (stockRow(db, l.goods, sheet.warehouse).exists) continue;
        asked << l.goods;
        p.costs.push_back({l.goods, l.name, l.unit, l.brand + QLatin1Char(' ') + l.type, l.basePrice()});
    }
}

Preparation prepareReceiptLines(DbConnection& db, const PurchaseSheet& sheet, const ReceiptSettings& settings,
                                const std::vector<Line>& lines)
{
    Preparation p;
    if (refuseLines(lines, p)) return p;
    const ResultSet inStock = db.select(QStringLiteral("exec p_Select_Table_CH :id"), {sheet.id});
    if (!inStock.isEmpty()) {
        QString list;
        for (int r = 0; r < inStock.rowCount(); ++r) list += inStock.at(r, 0).toString() + kCr;
        p.refusal = QStringLiteral("下列串号已经存在，请重新输入：") + kCr + list;
        p.refusalLine = firstLineOf(lines, inStock.at(0, 0).toString().trimmed());
        return p;
    }
    // A threshold of 0 switches the price comparison off. Its finding is a question, which the
    // user may confirm, and not a refusal.
    if (!settings.PurchasePrice_TS.isZero()) {
        const ResultSet rs = db.select(QStringLiteral("exec p_PurchasePrice :id,:PurchasePrice_TS"), {sheet.id, settings.PurchasePrice_TS});
        QString list;
        for (int r = 0; r < rs.rowCount(); ++r)
            list += QStringLiteral("商品名称：") + rs.at(r, QStringLiteral("P_Name")).toString() + QStringLiteral("  最近进价：")
                    + rs.at(r, QStringLiteral("Lately_PurchasePrice")).toMoney().toString() + QStringLiteral("元  本次进价：")
                    + rs.at(r, QStringLiteral("dj")).toMoney().toString() + QStringLiteral("元") + kCr;
        if (!list.isEmpty()) p.questions << QStringLiteral("下列商品进货价出现异常，请确认是否继续过帐？") + kCr + list;
    }
    askCosts(db, sheet, lines, p);
    return p;
}

Preparation prepareReturnLines(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings,
                               const std::vector<Line>& lines)
{
    Preparation p;
    if (refuseLines(lines, p)) return p;
    {
        // Goods kept in stock whose stock row holds less than the sheet
        // returns, in base units.
        std::map<QString, Money> taken, plain;
        // Summed per goods, because lines that fit one by one may not fit together: two lines of 3
        // against a stock of 5 need 6. taken counts both sorts of line, plain just those without
        // serial; one serial and 3 plain pieces give 4 and 3.
        for (const Line& l : lines)
            if (l.keepsStock) {
                taken[l.goods] += l.base();
                if (l.serial.isEmpty()) plain[l.goods] += l.base();
            }
        p.refusal = StockCheck::serialRefusal(db, plain, sheet.warehouse);
        if (!p.ok()) return p;
        const StockCheck::Outcome o = StockCheck::check(db, taken, sheet.warehouse, settings.Fkc, settings.CK_TS, QStringLiteral("退货"));
        if (!o.refusal.isEmpty()) {
            p.refusal = o.refusal;
            return p;
        }
        if (!o.question.isEmpty()) p.questions << o.question;
    }
    // The sheet's amounts are still positive here; postReturn turns the signs. 100 payable, 80
    // paid and 30 discount leave -10 and are refused, while 100, 70 and 30 leave 0 and pass.
    if (sheet.payable - sheet.paid - sheet.discount < Money()) {
        p.refusal = QStringLiteral("欠款金额不能为负数，请调整后再保存！");
        return p;
    }
    askCosts(db, sheet, lines, p);
    return p;
}

// Callers give sl and cb in terms of the line unit, and kc, tsl and unitSl in base units. kc is
// the stock after the line, and tsl stays positive where sl and unitSl turn negative on a return.
// Returning 2 boxes with a base() of 24 from a stock of 30 gives sl -2, kc 6, tsl 24 and unitSl
// -24.
NamedParams movement(const PurchaseSheet& sheet, const Line& l, int zt, const QString& ztsm, Money sl, Money cb, Money kc,
                     Money tsl, Money unitSl, const QString& life, const QString& dateTime)
{
    return {
        {QStringLiteral("id"), sheet.id},
        {QStringLiteral("Zt"), zt},
        {QStringLiteral("Ztsm"), ztsm},
        {QStringLiteral("P_ID"), l.goods},
        {QStringLiteral("Dj"), l.dj},
        {QStringLiteral("Sl"), sl},
        {QStringLiteral("Cb"), cb},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), sheet.operatorName},
        {QStringLiteral("W_Name"), sheet.warehouse},
        {QStringLiteral("DW_Name"), sheet.supplierName},
        {QStringLiteral("bz"), l.note},
        {QStringLiteral("Settlement"), sheet.settlement},
        {QStringLiteral("DW_ID"), sheet.supplierId},
        {QStringLiteral("Personnel_Name"), sheet.handler},
        {QStringLiteral("KC_sl"), kc},
        {QStringLiteral("InvoiceNO"), sheet.invoice},
        {QStringLiteral("T_P_Unit"), l.lineUnit},
        {QStringLiteral("T_P_Tm"), l.barcode},
        {QStringLiteral("Useful_Life"), life},
        {QStringLiteral("T_SL"), tsl},
        {QStringLiteral("Unit_SL"), unitSl},
        {QStringLiteral("Chain_ID"), sheet.chainId},
        {QStringLiteral("T_DJ"), l.dj},
        {QStringLiteral("tcje"), Money()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("ch"), l.serial},
        {QStringLiteral("ys"), l.colour},
        {QStringLiteral("pz"), l.config},
    };
}

Money answeredCost(const Answers& answers, const QString& goods)
{
    // The key is tested, not the amount, so an answered cost of 0 is accepted. Throwing ends the
    // unit of work, and lines booked before it are undone.
    if (!answers.costs.contains(goods)) throw DbError(QStringLiteral("用户取消操作！"));
    return answers.costs.value(goods);
}

void receiveLine(DbConnection& db, const PurchaseSheet& sheet, const Answers& answers, const Line& l, const QString& dateTime)
{
    // Read again for each line: a second line of the same goods must see the quantity and cost the
    // first one left, or the average and the stock after the line would be wrong.
    const StockRow row = stockRow(db, l.goods, sheet.warehouse);
    const Money q = l.base();
    // Manual costing keeps the cost on the stock row, and the answer below replaces it when there
    // is no row yet. Other goods start from the line's base price.
    Money c = l.costing == kManual ? row.cb : l.basePrice();
    if (!row.exists) {
        if (l.costing == kManual) c = answeredCost(answers, l.goods);
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, q, c});
    } else {
        if (l.costing == kWeighted) {
            // A negative stock counts as if it were positive.
            const Money units = abs(row.sl) + abs(q);
            // Old value plus line value over all units: 10 on hand at 5 and a line of 10 units for
            // 60 give (50 + 60) / 20 = 5.5. The test avoids a division by zero when both
            // quantities are 0.
            c = units.isZero() ? Money() : (abs(row.sl) * row.cb + abs(l.amount())) / units;
        }
        db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, q, c});
    }
    // The row was read before the update, so q is added here to get the stock after the line. The
    // cost goes from the base unit back to the line unit: 5.5 with factor 12 becomes 66.
    db.run(ProcedureCalls::insertStockSP(), {},
           movement(sheet, l, 2, QStringLiteral("商品进货"), l.sl, c * l.factor(), row.sl + q, q, q, l.life, dateTime));
}

void returnLine(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings, const Answers& answers,
                const Line& l, const QString& dateTime)
{
    const StockRow row = stockRow(db, l.goods, sheet.warehouse);
    const Money q = l.base();
    // Tested against the row as the earlier lines of this sheet left it. Throwing Refused leaves
    // the unit of work, so nothing of the return stays booked.
    if (!settings.Fkc && q > row.sl) throw Posting::Refused(QStringLiteral("[%1]库存数量小于退货数量。").arg(l.name));
    // First-in first-out goods are refused even when Fkc lets other goods go below zero, since
    // their return has to be covered by existing batches.
    if (l.costing == kFifo && q > row.sl)
        throw Posting::Refused(QStringLiteral("[%1]使用的是先进先出法，库存数量小于退货数量不能继续操作。").arg(l.name));
    // A return leaves the cost of an existing row as it is, whatever price the line carries. A new
    // row starts at -q, with the answered cost for manual costing or else the line's base price.
    Money c = row.cb;
    if (!row.exists) {
        c = l.costing == kManual ? answeredCost(answers, l.goods) : l.basePrice();
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -q, c});
    } else {
        db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -q, c});
    }
    // The movement takes its batches: a serial its own batch, other goods
    // the oldest batches first.
    db.run(ProcedureCalls::insertStockSP(), {},
           movement(sheet, l, 3, QStringLiteral("商品退货"), -l.sl, c * l.factor(), row.sl - q, q, -q, QString(), dateTime));
}

QString postingLog(const PurchaseSheet& sheet, const std::vector<Line>& lines, bool receipt)
{
    // Adds the quantities in line units, so 2 boxes and 3 pieces log as 5.
    Money quantities;
    for (const Line& l : lines) quantities += l.sl;
    return QStringLiteral("操作员:") + sheet.operatorName + (receipt ? QStringLiteral(";商品入库") : QStringLiteral(";商品退货"))
           + QStringLiteral(";单据号:") + sheet.id + QStringLiteral(";商品数:") + QString::number(lines.size())
           + (receipt ? QStringLiteral("入库数量:") : QStringLiteral("退货数量:")) + quantities.toString()
           + (receipt ? QStringLiteral("应付金额:") : QStringLiteral("应收金额:")) + sheet.payable.format(2)
           + (receipt ? QStringLiteral("实付金额:") : QStringLiteral("实收金额:")) + sheet.paid.format(2)
           + QStringLiteral("优惠金额:") + sheet.discount.format(2);
}

void writeLog(DbConnection& db, const PurchaseSheet& sheet, const QString& log)
{
    // Stamped with the clock, not the sheet's date. The post functions call this inside their unit
    // of work, so a posting that fails leaves no log entry.
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), sheet.operatorName, log});
}

// The operator's right and the sheet's lines, before the unit of work.
bool readSheet(DbConnection& db, const PurchaseSheet& sheet, int right, std::vector<Line>& lines, PostResult& result)
{
    // These reads run outside the unit of work, so their exceptions are turned into result.error
    // here and do not reach the caller.
    try {
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Purchase, right, result)) return false;
        lines = readLines(db, sheet.id);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// The checks, once, inside the unit of work; then whether the answers
// cover the costs asked for.
void check(const Preparation& p, const Answers& answers, PostResult& result)
{
    Posting::checkInUnit(p, answers, result);
    for (const CostRequest& c : p.costs)
        if (!answers.costs.contains(c.goods)) throw DbError(QStringLiteral("用户取消操作！"));
}

}  // namespace

Preparation prepareReceipt(DbConnection& db, const PurchaseSheet& sheet, const ReceiptSettings& settings)
{
    return prepareReceiptLines(db, sheet, settings, readLines(db, sheet.id));
}

PostResult postReceipt(DbConnection& db, const PurchaseSheet& sheet, const ReceiptSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<Line> lines;
    if (!readSheet(db, sheet, 1, lines, result)) return result;
    const QString dateTime = postingTime(sheet);
    const QString log = postingLog(sheet, lines, true);
    const bool done = Posting::run(db, result, [&] {
            // The order counts: a taken number stops the posting before anything is written, and
            // the stock rows are locked before the checks read them, so the figures checked still
            // hold when the lines are booked.
            DocumentNumbers::checkFree(db, sheet.id);
            Posting::lockStock(db, Posting::sheetStock(db, sheet.id, sheet.warehouse));
            check(prepareReceiptLines(db, sheet, settings, lines), answers, result);
            for (const Line& l : lines) receiveLine(db, sheet, answers, l, dateTime);
            // The supplier's balance changes by YF_je - SF - YH: 100 payable, 60 paid and 10
            // discount add 30. heldId and orderId tie the receipt to the held sheet and the order
            // it was taken from; either may be empty.
            const NamedParams named{
                {QStringLiteral("id"), sheet.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("Provide_id"), sheet.supplierId},
                {QStringLiteral("Provide_Name"), sheet.supplierName},
                {QStringLiteral("W_Name"), sheet.warehouse},
                {QStringLiteral("InvoiceNO"), sheet.invoice},
                {QStringLiteral("YF_je"), sheet.payable},
                {QStringLiteral("SF_je"), sheet.paid},
                {QStringLiteral("YH_je"), sheet.discount},
                {QStringLiteral("Personnel_Name"), sheet.handler},
                {QStringLiteral("bz"), sheet.remark},
                {QStringLiteral("dj_zt"), 1},
                {QStringLiteral("Settlement"), sheet.settlement},
                {QStringLiteral("SF"), sheet.paid},
                {QStringLiteral("Sm"), QStringLiteral("进货:[") + sheet.settlement + QStringLiteral("]付款给[") + sheet.supplierName
                                           + QStringLiteral("]") + sheet.paid.format(2) + QStringLiteral("元")},
                {QStringLiteral("YH"), sheet.discount},
                {QStringLiteral("U_Name"), sheet.operatorName},
                {QStringLiteral("Chain_ID"), sheet.chainId},
                {QStringLiteral("TH_id"), QString()},
                {QStringLiteral("YFK_JE"), sheet.deduction},
                {QStringLiteral("Temp_ID"), sheet.heldId},
                {QStringLiteral("CGDD_ID"), sheet.orderId},
            };
            db.run(ProcedureCalls::saveRK(), {}, named);
            writeLog(db, sheet, log);
            // Inside the unit, so a posting that fails keeps the sheet's lines for another try.
            SheetLines::dropStaged(db, sheet.id);
        });
    if (!done) return result;
    result.posted = true;
    result.useLog = log;
    result.number = sheet.id;
    return result;
}

Preparation prepareReturn(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings)
{
    return prepareReturnLines(db, sheet, settings, readLines(db, sheet.id));
}

PostResult postReturn(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<Line> lines;
    if (!readSheet(db, sheet, 3, lines, result)) return result;
    const QString dateTime = postingTime(sheet);
    const QString log = postingLog(sheet, lines, false);
    const bool done = Posting::run(db, result, [&] {
            DocumentNumbers::checkFree(db, sheet.id);
            Posting::lockStock(db, Posting::sheetStock(db, sheet.id, sheet.warehouse));
            check(prepareReturnLines(db, sheet, settings, lines), answers, result);
            for (const Line& l : lines) returnLine(db, sheet, settings, answers, l, dateTime);
            // The same fields as a receipt with the amounts negated, so the balance falls: -100 +
            // 60 + 10 gives -30. The text in Sm keeps the paid amount positive, and no prepayment
            // or order takes part.
            const NamedParams named{
                {QStringLiteral("id"), sheet.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("Provide_id"), sheet.supplierId},
                {QStringLiteral("Provide_Name"), sheet.supplierName},
                {QStringLiteral("W_Name"), sheet.warehouse},
                {QStringLiteral("InvoiceNO"), sheet.invoice},
                {QStringLiteral("YF_je"), -sheet.payable},
                {QStringLiteral("SF_je"), -sheet.paid},
                {QStringLiteral("YH_je"), -sheet.discount},
                {QStringLiteral("Personnel_Name"), sheet.handler},
                {QStringLiteral("bz"), sheet.remark},
                {QStringLiteral("dj_zt"), 2},
                {QStringLiteral("Settlement"), sheet.settlement},
                {QStringLiteral("SF"), -sheet.paid},
                {QStringLiteral("Sm"), QStringLiteral("退货:[") + sheet.settlement + QStringLiteral("]收款于[") + sheet.supplierName
                                           + QStringLiteral("]") + sheet.paid.format(2) + QStringLiteral("元")},
                {QStringLiteral("YH"), -sheet.discount},
                {QStringLiteral("U_Name"), sheet.operatorName},
                {QStringLiteral("Chain_ID"), sheet.chainId},
                {QStringLiteral("TH_id"), sheet.receiptOf},
                {QStringLiteral("YFK_JE"), Money()},
                {QStringLiteral("Temp_ID"), sheet.heldId},
                {QStringLiteral("CGDD_ID"), QString()},
            };
            db.run(ProcedureCalls::saveRK(), {}, named);
            writeLog(db, sheet, log);
            SheetLines::dropStaged(db, sheet.id);
        });
    if (!done) return result;
    result.posted = true;
    result.useLog = log;
    result.number = sheet.id;
    return result;
}

QString holdSheet(DbConnection& db, const PurchaseSheet& sheet, int kind, const QDateTime& stamp)
{
    QString tempId;
    asUnit(db, [&] {
        // Closing the order and holding the receipt share one unit, so the order stays open if the
        // hold fails.
        if (kind == 2 && !sheet.orderId.isEmpty())
            db.execute(QStringLiteral("update TempSheet set Savezt = 1 where id = :v0 and Zt = 22"), {sheet.orderId});
        tempId = !sheet.heldId.isEmpty() ? sheet.heldId
                                         : DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::HeldSheet, stamp);
        // The lines are staged under sheet.id and held under tempId. A held sheet has no delivery
        // date or deposit, so these go empty and zero.
        db.run(QStringLiteral("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,"
                              ":Settlement,:Temp_id,:bz"),
               {sheet.id, sheet.warehouse, sheet.supplierId, sheet.supplierName, sheet.date.toString(QStringLiteral("yyyy-MM-dd")),
                sheet.invoice, sheet.handler, kind, sheet.chainId, QString(), Money(), sheet.settlement, tempId, sheet.remark});
        SheetLines::dropStaged(db, sheet.id);
    });
    return tempId;
}

void openHeld(DbConnection& db, const QString& sheetId, const QString& heldId, const QString& userName)
{
    asUnit(db, [&] {
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheetId});
        db.run(QStringLiteral("exec p_S_OpenTemp :U_Name,:id,:s_id"), {userName, sheetId, heldId});
        // Lines here carry no discount: movement() books dzl as 1 and amount() is dj * sl, so a
        // dzl taken over from the held sheet is reset.
        db.execute(QStringLiteral("update T_Table set dzl = :v0 where id = :v1"), {Money(1), sheetId});
    });
}

void openChosen(DbConnection& db, const QString& sheetId, const QString& chosenId, const QString& userName, const QString& remarkSuffix)
{
    asUnit(db, [&] {
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheetId});
        OpenSheet::copyChosen(db, userName, sheetId, chosenId);
        db.execute(QStringLiteral("update T_Table set dzl = :v0 where id = :v1"), {Money(1), sheetId});
        // coalesce is needed because null || text is null in SQL, which would lose the suffix on
        // lines without a remark.
        if (!remarkSuffix.isEmpty())
            db.execute(QStringLiteral("update T_Table set bz = coalesce(bz,'') || :v0 where id = :v1"), {remarkSuffix, sheetId});
    });
}

ResultSet heldHead(DbConnection& db, const QString& heldId)
{
    return db.select(QStringLiteral("select Provide_id, W_Name, Personnel_Name, InvoiceNO, dj_bz, Settlement, YFJE from TempSheet"
                                    " where id = :v0 LIMIT 1"),
                     {heldId});
}

QString receiptBalanceText(Money balanceBefore, Money owed, Money deduction)
{
    // A deduction counts like an amount owed: 200 before, 30 owed and 20 deducted show 250.
    return balanceText(balanceBefore + owed + deduction);
}

QString returnBalanceText(Money balanceBefore, Money owed) { return balanceText(balanceBefore - owed); }

// The result is false both for a text not found in the warehouse and for a serial already on the
// sheet. Of several matches the first is taken. The quantity is fixed at 1, which refuseLines
// demands of serial lines.
bool addReturnSerial(DbConnection& db, const QString& sheetId, const QString& typed, const QString& warehouse,
                     const QString& userName)
{
    const ResultSet rs = db.select(QStringLiteral("exec p_S_SpTm :P_Tm,:W_Name"), {typed, warehouse});
    if (rs.isEmpty() || SheetLines::serialOnSheet(db, sheetId, rs.at(0, QStringLiteral("ch")).toString())) return false;
    const NamedParams named{
        {QStringLiteral("id"), sheetId},
        {QStringLiteral("P_ID"), rs.at(0, QStringLiteral("P_ID"))},
        {QStringLiteral("SL"), Money(1)},
        {QStringLiteral("DJ"), rs.at(0, QStringLiteral("dj")).toMoney()},
        {QStringLiteral("U_Name"), userName},
        {QStringLiteral("bz"), QString()},
        {QStringLiteral("T_P_Unit"), rs.at(0, QStringLiteral("P_Unit"))},
        {QStringLiteral("T_P_Tm"), rs.at(0, QStringLiteral("P_Tm"))},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("CH"), rs.at(0, QStringLiteral("ch"))},
        {QStringLiteral("YS"), rs.at(0, QStringLiteral("ys"))},
        {QStringLiteral("PZ"), rs.at(0, QStringLiteral("pz"))},
        {QStringLiteral("sptj"), false},
    };
    db.run(ProcedureCalls::insertTable(), {}, named);
    return true;
}

void setLineSerial(DbConnection& db, int64_t autoId, const QString& serial)
{
    // Trimmed because refuseLines compares serials exactly, and a trailing blank would hide a
    // duplicate. Duplicates are not looked for here but when the sheet is posted.
    db.execute(QStringLiteral("update T_Table set CH = :v0 where Auto_ID = :v1"), {serial.trimmed(), autoId});
}

void setGoodsPrice(DbConnection& db, const QString& sheetId, const QString& goods, Money price)
{
    db.execute(QStringLiteral("update T_Table set DJ = :v0 where id = :v1 and P_ID = :v2"), {price, sheetId, goods});
}

void moveSheet(DbConnection& db, const QString& from, const QString& to, const QDate& date)
{
    // Staged and stored rows change number together, or the sheet would be split between two
    // numbers. A sheet that was never stored has no TempSheet rows, and the update then does
    // nothing.
    asUnit(db, [&] {
        SheetLines::renumber(db, from, to);
        db.execute(QStringLiteral("update TempSheet set id = :v0, Date_Time = :v1 where id = :v2"),
                   {to, date.toString(QStringLiteral("yyyy-MM-dd")), from});
    });
}

}  // namespace Purchasing

/*
 * Posts an exchange whose returned and given-out goods share one set of staged lines, told apart
 * by the sign of the quantity. readSides splits them, and prepareSides checks both sides and
 * gathers the questions and manual costs to put to the user. postExchange does this once before
 * writing and again under the stock locks, then books the returns, the given-out goods and one
 * customer header in the same unit of work. The staged lines are dropped last, so an exchange that
 * is not posted keeps them.
 */
#include "ExchangePosting.h"

#include "session/Rights.h"
#include "inventory/StockCheck.h"
#include "PostingShared.h"
#include "db/DocumentNumbers.h"
#include "db/ProcedureCalls.h"
#include "kit/SheetLines.h"

#include <QTime>

namespace Sales {

namespace {

using shared::SaleLine;

const QString kCr = QStringLiteral("\r");
// Costing methods as the lines spell them; they are compared as exact text.
const QString kManual = QStringLiteral("手工指定法");
const QString kFifo = QStringLiteral("先进先出法");

// A cost dialog left with Cancel.
struct Cancelled {};

// Keeping both sides positive lets the checks and totals treat them alike; the vector a line is in
// tells its direction.
struct Sides {
    std::vector<SaleLine> back, out;  // back: quantities made positive
};

Sides readSides(DbConnection& db, const QString& id)
{
    Sides s;
    for (SaleLine& l : shared::readLines(db, id)) {
        // A quantity of 0 goes to the given-out side, as in exchangeLines. A line of -3 pieces at
        // -30.00 becomes 3 pieces at 30.00 in back.
        if (l.sl < Money()) {
            l.sl = -l.sl;
            l.zje = -l.zje;
            s.back.push_back(std::move(l));
        } else {
            s.out.push_back(std::move(l));
        }
    }
    return s;
}

// Each line is rounded before it is added, so the sum agrees with the amounts in the grid: two
// lines of 1.006 give 2.02, not 2.01.
ExchangeTotals totalsOf(const Sides& s)
{
    ExchangeTotals t;
    for (const SaleLine& l : s.back) t.back += l.zje.rounded(2);
    for (const SaleLine& l : s.out) t.out += l.zje.rounded(2);
    return t;
}

// The sheet that the shared line posting expects, for one side. The two sides differ only in the
// warehouse; no amounts are filled in, as the header takes them from the exchange sheet.
SaleSheet sideSheet(const ExchangeSheet& x, const QString& warehouse)
{
    SaleSheet s;
    s.id = x.id;
    s.date = x.date;
    s.customerId = x.customerId;
    s.customerName = x.customerName;
    s.warehouse = warehouse;
    s.handler = x.handler;
    s.settlement = x.settlement;
    s.operatorName = x.operatorName;
    s.chainId = x.chainId;
    return s;
}

// The first refusal returns at once, while questions and costs add up for the user to answer
// together. It only reads, so postExchange can run it a second time.
Preparation prepareSides(DbConnection& db, const ExchangeSheet& sheet, const PostingSettings& settings, const Sides& sides)
{
    Preparation p;
    // One list for both sides, so a serial that appears once on each is seen as a duplicate too.
    std::vector<SaleLine> all = sides.back;
    all.insert(all.end(), sides.out.begin(), sides.out.end());
    if (shared::refuseDuplicates(all, p)) return p;
    // A sheet that only takes goods back needs no given-out warehouse.
    if (!sides.out.empty() && sheet.outWarehouse.trimmed().isEmpty()) {
        p.refusal = QStringLiteral("请选择换出仓库！");
        return p;
    }
    for (const SaleLine& l : all) {
        if (l.isSerial() && l.sl != Money(1)) {
            p.refusal = QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(l.name, l.serial);
            return p;
        }
    }
    for (const SaleLine& l : sides.back) {
        // A returned serial comes back at the cost of its sale, so without such a sale there is no
        // cost to book it at.
        if (l.isSerial() && !shared::soldSerialCost(db, l.goods, l.serial)) {
            p.refusal = shared::notSold(l.serial);
            return p;
        }
    }
    // What the given-out warehouse lacks for the goods given out, a line
    // taken back into that same warehouse counting against it.
    {
        // Quantities per goods in base units: taken holds all given-out goods that keep stock,
        // plain only their lines without a serial. Giving out 5 and taking back 2 in the same
        // warehouse leaves 3 to find there.
        std::map<QString, Money> taken, plain;
        for (const SaleLine& l : sides.out)
            if (l.keepsStock) {
                taken[l.goods] += l.baseQuantity();
                if (!l.isSerial()) plain[l.goods] += l.baseQuantity();
            }
        if (sheet.returnWarehouse == sheet.outWarehouse)
            for (const SaleLine& l : sides.back) {
                // find instead of [] keeps goods that are only taken back from entering the map
                // with a negative need.
                if (auto it = taken.find(l.goods); it != taken.end()) it->second -= l.baseQuantity();
                if (auto it = plain.find(l.goods); it != plain.end() && !l.isSerial()) it->second -= l.baseQuantity();
            }
        p.refusal = StockCheck::serialRefusal(db, plain, sheet.outWarehouse);
        if (!p.ok()) return p;
        const StockCheck::Outcome o =
            StockCheck::check(db, taken, sheet.outWarehouse, settings.Fkc, settings.CK_TS, QStringLiteral("销售"));
        if (!o.refusal.isEmpty()) {
            p.refusal = o.refusal;
            return p;
        }
        // A question does not stop the checks; the ones below may add more.
        if (!o.question.isEmpty()) p.questions << o.question;
    }
    if (settings.P_MinimumPrice_TS) {
        const ResultSet rs = db.select(QStringLiteral("exec p_S_MinimumPrice :id"), {sheet.id});
        QString list;
        for (int r = 0; r < rs.rowCount(); ++r)
            list += QStringLiteral("商品名称：") + rs.at(r, QStringLiteral("P_Name")).toString() + QStringLiteral("  最低售价：")
                    + rs.at(r, QStringLiteral("P_MinimumPrice")).toMoney().toString() + QStringLiteral("元  本次售价：")
                    + rs.at(r, QStringLiteral("dj")).toMoney().toString() + QStringLiteral("元") + kCr;
        // The prices become one question for the whole sheet, and only when the procedure returned
        // rows.
        if (!list.isEmpty()) p.questions << QStringLiteral("下列商品销售价低于最低售价，请确认是否继续过帐？") + kCr + list;
    }
    // Goods costed by hand without a stock row where their line goes (a
    // serial taken back comes at its sale's cost and asks nothing).
    QStringList asked;
    // Asks once per goods, since answers.costs is keyed by goods alone. Goods on both sides are
    // asked for on the returned side first, and that one answer serves both. Goods with a stock
    // row in the line's warehouse are not asked for.
    auto ask = [&](const SaleLine& l, const QString& ware) {
        if (!l.keepsStock || l.costing != kManual || asked.contains(l.goods)) return;
        if (shared::stockRow(db, l.goods, ware).exists) return;
        asked << l.goods;
        p.costs.push_back({l.goods, l.name, l.unit, l.brand + QLatin1Char(' ') + l.type, l.net()});
    };
    for (const SaleLine& l : sides.back)
        if (!l.isSerial()) ask(l, sheet.returnWarehouse);
    for (const SaleLine& l : sides.out) ask(l, sheet.outWarehouse);
    return p;
}

}  // namespace

ExchangeTotals exchangeTotals(DbConnection& db, const QString& id)
{
    return totalsOf(readSides(db, id));
}

ResultSet exchangeLines(DbConnection& db, const QString& id, bool returned)
{
    // Used for both the quantity and the amount, so a returned line shows both positive: price 10,
    // SL -2 and dzl 1 give sl 2 and zje 20.
    const QString sl = returned ? QStringLiteral("mvalue(abs(t.SL))") : QStringLiteral("t.SL");
    return db.select(
        QStringLiteral("select t.Auto_ID, t.P_ID, b.P_Name, t.T_P_Unit, t.T_P_Tm, b.P_Type, b.P_Unit, b.P_Tm, b.P_Tm1, b.Tc,"
                       " b.Tc_Money, b.P_RetailPrice, mmul(t.DJ, t.dzl) as zhj, t.Part_SL, b.P_Specifications, b.P_Brand,"
                       " b.P_Address, t.DJ as dj, ")
            + sl + QStringLiteral(" as sl, t.dzl, mmul(mmul(t.DJ, ") + sl
            + QStringLiteral("), t.dzl) as zje, t.bz, b.Lately_PurchasePrice, b.P_TradePrice1, b.P_TradePrice2,"
                             " b.P_TradePrice3, b.Unit_Connec, b.P_A_Unit, b.Unit_Connec_BZ, b.P_PurchasePrice1, b.P_PurchasePrice2,"
                             " b.P_PurchasePrice3, b.P_Costing, b.P_Useful_Life, t.Useful_Life, t.CH, t.YS, t.PZ, b.p_gn as P_GN"
                             " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and ")
            + (returned ? QStringLiteral("t.SL < 0") : QStringLiteral("t.SL >= 0")) + QStringLiteral(" order by t.Auto_ID"),
        {id});
}

Preparation prepareExchange(DbConnection& db, const ExchangeSheet& sheet, const PostingSettings& settings)
{
    return prepareSides(db, sheet, settings, readSides(db, sheet.id));
}

// Exactly one way out is success, with posted and number set; the others leave a refusal, an
// error, open questions or cancelled in the result.
PostResult postExchange(DbConnection& db, const ExchangeSheet& sheet, const PostingSettings& settings, const Answers& answers)
{
    PostResult result;
    Sides sides;
    try {
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Sale, 13, result)) return result;
        sides = readSides(db, sheet.id);
        // Checked before the unit of work, so that refusals and questions reach the user without
        // any lock being held.
        const Preparation p = prepareSides(db, sheet, settings, sides);
        if (!result.accept(p, answers)) return result;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    // An empty sheet passes prepareSides, which has no line to object to, so it is refused here.
    if (sides.back.empty() && sides.out.empty()) {
        result.refusal = QStringLiteral("请选择商品信息！");
        return result;
    }
    const bool refund = totalsOf(sides).refund();
    // One moment for the movements of both sides and the header.
    const QString dateTime = sheet.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                             + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
    const SaleSheet back = sideSheet(sheet, sheet.returnWarehouse);
    const SaleSheet out = sideSheet(sheet, sheet.outWarehouse);
    bool done = false;
    try {
        done = Posting::run(db, result, [&] {
            DocumentNumbers::checkFree(db, sheet.id);
            // Both sides are locked in one call and before the recheck, so the recheck judges the
            // stock that the loops below then book on.
            std::vector<Posting::StockKey> keys;
            for (const SaleLine& l : sides.back) keys.push_back({l.goods, sheet.returnWarehouse});
            for (const SaleLine& l : sides.out) keys.push_back({l.goods, sheet.outWarehouse});
            Posting::lockStock(db, keys);
            // Stock may have moved while the user was answering.
            Posting::recheck(prepareSides(db, sheet, settings, sides), answers);
            // Returns go first: with 3 in stock, 2 taken back and 5 given out of the same
            // warehouse, the given-out line finds 5. This matches the netting in prepareSides.
            for (const SaleLine& l : sides.back) {
                // A manual cost is needed but was not given. Serials are exempt, as they come back
                // at their sale's cost.
                if (l.keepsStock && !l.isSerial() && l.costing == kManual && !answers.costs.contains(l.goods)
                    && !shared::stockRow(db, l.goods, sheet.returnWarehouse).exists)
                    throw Cancelled{};
                shared::postReturnLine(db, back, answers, l, dateTime, QStringLiteral("销售换货退回"));
            }
            for (const SaleLine& l : sides.out) {
                if (l.keepsStock) {
                    // Read anew for each line, because earlier lines of the same goods have
                    // already changed it: with 5 in stock, two lines of 3 leave the second with 2.
                    const shared::StockRow row = shared::stockRow(db, l.goods, sheet.outWarehouse);
                    const Money q = l.baseQuantity();
                    // With Fkc off, any shortage is refused. With it on, stock may go below zero,
                    // except for first-in-first-out goods, which the next check still refuses.
                    if (!settings.Fkc && q > row.sl) throw Posting::Refused(QStringLiteral("[%1]库存数量小于销售数量。").arg(l.name));
                    if (l.costing == kFifo && q > row.sl)
                        throw Posting::Refused(QStringLiteral("[%1]使用的是先进先出法，库存数量小于销售数量不能继续操作。").arg(l.name));
                    if (!row.exists && l.costing == kManual && !answers.costs.contains(l.goods)) throw Cancelled{};
                }
                shared::postLine(db, out, settings, answers, l, dateTime, QStringLiteral("销售换货换出"));
            }
            // The sheet's amounts are absolute. Goods worth 100 taken back against 80 given out
            // make due 20, posted as -20.
            const Money sign = refund ? Money(-1) : Money(1);
            // A repayment date is stored only when it is ticked and something is still owed;
            // otherwise it stays empty.
            const bool repay = sheet.repaymentDateTicked && !sheet.owed.isZero();
            // The signed received amount goes in three times, as SS_je, SS and FK_xj, with the
            // other FK_ amounts at zero; the sm text shows it without sign. A negative prepayment
            // counts as 0.
            const NamedParams named{
                {QStringLiteral("id"), sheet.id},
                {QStringLiteral("Date_Time"), dateTime},
                {QStringLiteral("C_id"), sheet.customerId},
                {QStringLiteral("C_Name"), sheet.customerName},
                {QStringLiteral("W_Name"), sheet.outWarehouse},
                {QStringLiteral("InvoiceNO"), QString()},
                {QStringLiteral("YS_je"), sheet.due * sign},
                {QStringLiteral("SS_je"), sheet.received * sign},
                {QStringLiteral("YH_je"), sheet.discount * sign},
                {QStringLiteral("Personnel_Name"), sheet.handler},
                {QStringLiteral("bz"), sheet.remark},
                {QStringLiteral("dj_zt"), 1},
                {QStringLiteral("Settlement"), sheet.settlement},
                {QStringLiteral("SS"), sheet.received * sign},
                {QStringLiteral("sm"), QStringLiteral("销售换货:[") + sheet.settlement + QStringLiteral("]收款于[") + sheet.customerName
                                           + QStringLiteral("]") + sheet.received.format(2) + QStringLiteral("元")},
                {QStringLiteral("HK_Date_Time"), repay ? sheet.repaymentDate.toString(QStringLiteral("yyyy-MM-dd")) : QString()},
                {QStringLiteral("YH"), sheet.discount * sign},
                {QStringLiteral("FK_xj"), sheet.received * sign},
                {QStringLiteral("FK_czk"), Money()},
                {QStringLiteral("FK_xyk"), Money()},
                {QStringLiteral("FK_djq"), Money()},
                {QStringLiteral("U_Name"), sheet.operatorName},
                {QStringLiteral("XS_CB"), Money()},
                {QStringLiteral("Chain_ID"), sheet.chainId},
                {QStringLiteral("th_id"), QString()},
                // A refund uses no prepayment.
                {QStringLiteral("YFK_JE"), refund ? Money() : std::max(Money(), sheet.prepaymentUsed)},
                {QStringLiteral("Temp_ID"), QString()},
                {QStringLiteral("XSDD_ID"), QString()},
            };
            db.run(ProcedureCalls::saveCK(), {}, named);
            // Inside the unit of work, so a rollback leaves the lines for another try.
            SheetLines::dropStaged(db, sheet.id);
        });
    } catch (const Cancelled&) {
        // Cancelled is no std::exception, so handlers for those do not take it for an error; the
        // caller sees only the flag, without a message.
        result.cancelled = true;
        return result;
    }
    if (!done) return result;
    result.posted = true;
    result.number = sheet.id;
    return result;
}

}  // namespace Sales

/*
 * Posts stock documents that split one goods into parts or bundle parts into one goods, moving
 * stock between two warehouses. prepare() runs the checks and lists the costs still to be asked
 * for; post() repeats them, takes the operator's answers, and writes stock quantities and
 * movements in one unit of work. In a split d.goods leaves and the lines enter; in a bundle it is
 * the other way round. The quantity of a line is its coefficient times the document quantity. A
 * recipe of lines and coefficients can be stored per goods and read back by recipe().
 */
#include "SplitBundle.h"

#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "db/ProcedureCalls.h"
#include "db/StockBatches.h"
#include "session/Rights.h"

#include <QTime>
#include <map>

namespace SplitBundle {

namespace {

const QString kCr = QStringLiteral("\r");

struct Goods {
    QString name, unit, brand, type;
};

// An unknown code gives four empty strings, so callers get an empty name or unit and no error.
Goods goodsOf(DbConnection& db, const QString& id)
{
    const ResultSet rs = db.select(QStringLiteral("select P_Name, P_Unit, P_Brand, P_Type from PartBasic where P_ID = :v0"), {id});
    if (rs.isEmpty()) return {};
    return {rs.at(0, 0).toString(), rs.at(0, 1).toString(), rs.at(0, 2).toString(), rs.at(0, 3).toString()};
}

bool isSplit(const Document& d) { return d.kind == Kind::Split; }

// What leaves the `from` warehouse, per goods (folded code -> code, quantity).
std::map<QString, std::pair<QString, Money>> leaving(const Document& d)
{
    // Keyed by folded code so that spellings differing in case add up. A bundle of 5 with lines A
    // at 2 and a at 1 gives one entry of 10 + 5 = 15, carrying the last spelling.
    std::map<QString, std::pair<QString, Money>> out;
    if (isSplit(d)) {
        out[d.goods.toCaseFolded()] = {d.goods, d.quantity};
    } else {
        for (const Line& l : d.lines) {
            auto& e = out[l.goods.toCaseFolded()];
            e.first = l.goods;
            e.second += l.coefficient * d.quantity;
        }
    }
    return out;
}

// The goods entering the `to` warehouse without a stock row there, once each.
std::vector<QString> newToWarehouse(DbConnection& db, const Document& d)
{
    std::vector<QString> out;
    std::vector<QString> entering;
    if (isSplit(d))
        for (const Line& l : d.lines) entering.push_back(l.goods);
    else
        entering.push_back(d.goods);
    for (const QString& g : entering) {
        // Compared without case, so a goods on several lines is asked for its cost once. What
        // counts is whether the row exists: a row with quantity 0 is not new, because it already
        // carries a cost.
        bool seen = false;
        for (const QString& o : out) seen = seen || o.compare(g, Qt::CaseInsensitive) == 0;
        if (!seen && !Posting::stockRow(db, g, d.toWarehouse).exists) out.push_back(g);
    }
    return out;
}

// Puts its findings in p, stopping at the first refusal. The false at the end means that nothing
// was refused, and both callers ignore the return value and go on with p. It only reads, so post()
// can run it a second time inside its unit of work.
bool check(DbConnection& db, const Document& d, const Settings& s, Posting::Preparation& p)
{
    const bool split = isSplit(d);
    if (d.fromWarehouse.trimmed().isEmpty())
        return p.refuse(split ? QStringLiteral("请选择拆分仓库！") : QStringLiteral("请选择捆绑仓库！"), Posting::Focus::Warehouse);
    if (d.toWarehouse.trimmed().isEmpty()) return p.refuse(QStringLiteral("请选择存放仓库！"), Posting::Focus::ToWarehouse);
    if (d.goods.trimmed().isEmpty())
        return p.refuse(split ? QStringLiteral("请选择要拆分的商品！") : QStringLiteral("请选择捆绑成的商品！"), Posting::Focus::Partner);
    if (d.lines.empty()) return p.refuse(split ? QStringLiteral("请选择拆分成的商品！") : QStringLiteral("请选择要捆绑的商品！"), Posting::Focus::Grid);
    if (d.quantity <= Money())
        return p.refuse(split ? QStringLiteral("拆分数量必须大于0！") : QStringLiteral("捆绑数量必须大于0！"), Posting::Focus::Amount);
    for (int i = 0; i < int(d.lines.size()); ++i) {
        const Line& l = d.lines[size_t(i)];
        if (l.coefficient <= Money())
            return p.refuse(split ? QStringLiteral("拆分系数不能为0！") : QStringLiteral("捆绑系数不能为0！"), Posting::Focus::Grid, i);
        // Otherwise one document would take out and bring in the same goods.
        if (l.goods.compare(d.goods, Qt::CaseInsensitive) == 0)
            return p.refuse(split ? QStringLiteral("拆分商品与被拆商品不能相同！") : QStringLiteral("要捆绑的商品与捆绑成的商品不能相同！"),
                            Posting::Focus::Grid, i);
    }
    const auto out = leaving(d);
    // With Fkc set, the quantity checks are skipped and leave() may bring stock below zero. The
    // serial check further down still runs.
    if (!s.Fkc) {
        if (split) {
            const Posting::StockRow row = Posting::stockRow(db, d.goods, d.fromWarehouse);
            if (row.sl <= Money()) return p.refuse(QStringLiteral("要拆分商品的库存数量为0或小于0，不能拆分！"), Posting::Focus::Partner);
            if (row.sl < d.quantity)
                return p.refuse(QStringLiteral("该商品的库存数量为：") + row.sl.toString() + QStringLiteral("，拆分数量大于库存数量不能拆分！"),
                                Posting::Focus::Amount);
        } else {
            // Each line's coefficient against the component's stock, then the
            // components summed against it (no stock row counts 0).
            for (int i = 0; i < int(d.lines.size()); ++i) {
                const Line& l = d.lines[size_t(i)];
                const Money stock = Posting::stockRow(db, l.goods, d.fromWarehouse).sl;
                if (l.coefficient > stock)
                    return p.refuse(QStringLiteral("该商品的库存数量为：") + stock.toString() + QStringLiteral("，捆绑系数大于库存数量不能捆绑！"),
                                    Posting::Focus::Grid, i);
            }
            // Shortages are collected so that the operator sees them in one message. A coefficient
            // of 2 passes the line check against a stock of 5, but a bundle quantity of 3 needs 6
            // and ends up in this list.
            QString list;
            for (const auto& [key, e] : out) {
                const Money stock = Posting::stockRow(db, e.first, d.fromWarehouse).sl;
                if (stock < e.second)
                    list += QStringLiteral("商品编码：") + e.first + QStringLiteral("  库存数量：") + stock.toString() + QStringLiteral("  所需数量：")
                            + e.second.toString() + kCr;
            }
            if (!list.isEmpty()) return p.refuse(QStringLiteral("下列商品库存数量小于所需数量。") + kCr + list, Posting::Focus::Grid);
        }
    }
    // What leaves without serial takes only batches without one: the stock
    // left must still cover the serials in stock.
    QString serials;
    for (const auto& [key, e] : out) {
        const Money inStock = db.scalar(QStringLiteral("select mvalue(coalesce(sum(T_SL),0)) from StockChange where P_ID = :v0 and W_Name = :v1"
                                                       " and coalesce(ch,'') <> '' and ")
                                            + StockBatches::inStockSql(),
                                        {e.first, d.fromWarehouse})
                                  .toMoney();
        // Without serials in stock there is nothing to protect, even if the goods goes below zero.
        if (inStock.isZero()) continue;
        const Money left = Posting::stockRow(db, e.first, d.fromWarehouse).sl - e.second;
        // With 10 in stock, 4 of them with serials, taking 6 leaves 4 and passes; taking 7 leaves
        // 3, which no longer covers the 4 serials, and is refused.
        if (inStock > left)
            serials += QStringLiteral("商品编码：") + e.first + QStringLiteral("  在库串号：") + inStock.toString() + QStringLiteral("  剩余数量：")
                       + left.toString() + kCr;
    }
    if (!serials.isEmpty()) return p.refuse(QStringLiteral("下列商品有串号库存，请先报损缺少的串号：") + kCr + serials, Posting::Focus::Grid);
    // A goods without a row in the target warehouse has no cost to continue with, so it is put to
    // the operator. The zero is the starting value of the request.
    for (const QString& g : newToWarehouse(db, d)) {
        const Goods info = goodsOf(db, g);
        p.costs.push_back({g, info.name, info.unit, info.brand + QLatin1Char(' ') + info.type, Money()});
    }
    return false;
}

// Builds the parameters of one stock movement. zt must be 11 to 14, since zt - 11 indexes both
// text tables without a range check: 13 gives index 2, the goods bundled into. sl is passed
// positive for both directions, so the direction lies in zt alone. cost fills Dj and Cb, tdj fills
// T_DJ, and kcSl is the stock after the movement.
NamedParams movement(const Document& d, int zt, const QString& goods, Money cost, Money tdj, Money sl, const QString& ware, Money kcSl,
                     const QString& unit, const QString& dateTime)
{
    static const QString texts[] = {QStringLiteral("拆分减少"), QStringLiteral("拆分增加"), QStringLiteral("捆绑增加"), QStringLiteral("捆绑减少")};
    static const QString notes[] = {QStringLiteral("被拆分的商品"), QStringLiteral("拆分成的商品"), QStringLiteral("捆绑成的商品"),
                                    QStringLiteral("要捆绑的商品")};
    return {
        {QStringLiteral("id"), d.id},
        {QStringLiteral("Zt"), zt},
        {QStringLiteral("Ztsm"), texts[zt - 11]},
        {QStringLiteral("P_ID"), goods},
        {QStringLiteral("Dj"), cost},
        {QStringLiteral("Sl"), sl},
        {QStringLiteral("Cb"), cost},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), d.operatorName},
        {QStringLiteral("W_Name"), ware},
        {QStringLiteral("DW_Name"), QString()},
        {QStringLiteral("bz"), notes[zt - 11]},
        {QStringLiteral("Settlement"), QString()},
        {QStringLiteral("DW_ID"), QString()},
        {QStringLiteral("Personnel_Name"), QString()},
        {QStringLiteral("KC_sl"), kcSl},
        {QStringLiteral("InvoiceNO"), QString()},
        {QStringLiteral("T_P_Unit"), unit},
        {QStringLiteral("T_P_Tm"), QString()},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), sl},
        {QStringLiteral("Unit_SL"), sl},
        {QStringLiteral("Chain_ID"), d.chainId},
        {QStringLiteral("T_DJ"), tdj},
        {QStringLiteral("tcje"), Money()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("ch"), QString()},
        {QStringLiteral("ys"), QString()},
        {QStringLiteral("pz"), QString()},
    };
}

// Adds `q` to the goods' stock in the warehouse; a new row takes `newCost`.
// Gives the quantity before and the cost the movement carries.
std::pair<Money, Money> enter(DbConnection& db, const QString& goods, const QString& ware, Money q, Money newCost)
{
    // An existing row keeps its own cost and newCost is ignored; the quantity is all that changes.
    const Posting::StockRow row = Posting::stockRow(db, goods, ware);
    if (!row.exists) {
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {ware, goods, q, newCost});
        return {Money(), newCost};
    }
    // The coalesce matters: without it a null quantity would stay null after the addition.
    db.execute(QStringLiteral("update Stock set Part_SL = coalesce(Part_SL,0) + :v0 where P_ID = :v1 and W_Name = :v2"), {q, goods, ware});
    return {row.sl, row.cb};
}

// Takes `q` out; a missing row (stock may go out at zero) becomes -q at cost 0.
std::pair<Money, Money> leave(DbConnection& db, const QString& goods, const QString& ware, Money q)
{
    // Does not test whether the stock suffices; that is left to check(), which must have run
    // before.
    const Posting::StockRow row = Posting::stockRow(db, goods, ware);
    if (!row.exists) {
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {ware, goods, -q, Money()});
        return {Money(), Money()};
    }
    db.execute(QStringLiteral("update Stock set Part_SL = coalesce(Part_SL,0) - :v0 where P_ID = :v1 and W_Name = :v2"), {q, goods, ware});
    return {row.sl, row.cb};
}

}  // namespace

QString nextNumber(DbConnection& db, Kind kind, const QDate& date, const QString& operatorCode, const QString& operatorName)
{
    return DocumentNumbers::nextDaily(db, kind == Kind::Split ? DocumentNumbers::Sequence::Split : DocumentNumbers::Sequence::Bundle, date,
                                      operatorCode, operatorName);
}

ResultSet searchGoods(DbConnection& db, const QString& warehouse, const QString& text)
{
    return db.select(QStringLiteral("exec p_SelectCFsp :W_Name,:P_ID"), {warehouse, text.trimmed()});
}

std::vector<Line> recipe(DbConnection& db, Kind kind, const QString& goods)
{
    // ZT is 1 for a split and 2 for a bundle, the same codes post() writes. The lines come back
    // with a zero price, as the query reads none.
    const ResultSet rs = db.select(QStringLiteral("select P_ID_2, sl from CfKb where P_ID_1 = :v0 and ZT = :v1 order by id"),
                                   {goods, kind == Kind::Split ? 1 : 2});
    std::vector<Line> out;
    for (int r = 0; r < rs.rowCount(); ++r) out.push_back({rs.at(r, 0).toString(), rs.at(r, 1).toMoney(), Money()});
    return out;
}

// Nothing is locked here, so stock may change before posting; post() therefore checks again.
Posting::Preparation prepare(DbConnection& db, const Document& d, const Settings& s)
{
    Posting::Preparation p;
    check(db, d, s, p);
    return p;
}

// Works in three stages. Rights, checks and cost answers come first and can end the posting before
// anything is written. Then the stock and its movements are written together in Posting::run().
// Last comes the optional recipe, in a unit of its own. result.posted turns true only after the
// second stage.
Posting::PostResult post(DbConnection& db, const Document& d, const Settings& s, const Posting::Answers& answers)
{
    Posting::PostResult result;
    Posting::Preparation p;
    try {
        if (!Rights::postingAllowed(db, d.operatorName, Rights::Kc, isSplit(d) ? 9 : 10, result)) return result;
        p = prepare(db, d, s);
        if (!result.accept(p, answers)) return result;
        // Each goods new to its warehouse needs an answered cost, or enter() would create its row
        // with a cost of zero.
        for (const Posting::CostRequest& c : p.costs)
            if (!answers.costs.contains(c.goods)) {
                result.cancelled = true;  // the cost dialog was cancelled: nothing is posted
                return result;
            }
    } catch (const std::exception& e) {
        Posting::failed(result, e);
        return result;
    }
    // Fixed once, so the movements of a document share one time even when the current time stands
    // in for an empty d.time.
    const QString dateTime = d.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                             + (d.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : d.time);
    const bool done = Posting::run(db, result, [&] {
        DocumentNumbers::checkFree(db, d.id);
        // Names the rows that enter() and leave() touch below: the main goods in one warehouse,
        // the lines in the other. A change to which warehouse a goods moves through has to be made
        // here as well.
        std::vector<Posting::StockKey> keys{{d.goods, isSplit(d) ? d.fromWarehouse : d.toWarehouse}};
        for (const Line& l : d.lines) keys.push_back({l.goods, isSplit(d) ? d.toWarehouse : d.fromWarehouse});
        Posting::lockStock(db, keys);
        Posting::Preparation again;
        // Stock may have moved between the first check and the lock, so the checks run again on
        // the locked rows and recheck() gets the new findings with the operator's answers.
        check(db, d, s, again);
        Posting::recheck(again, answers);
        // A goods that already has a stock row was not asked about and gets a default Money here,
        // which enter() then ignores.
        const auto costOf = [&](const QString& g) { return answers.costs.value(g); };
        if (isSplit(d)) {
            // The movement procedure takes the whole item out of its batches without serial, oldest first.
            const auto [before, cost] = leave(db, d.goods, d.fromWarehouse, d.quantity);
            // before is the quantity ahead of the update, so the movement carries the stock that
            // remains: 10 in stock less 3 gives 7.
            db.run(ProcedureCalls::insertStockSP(), {},
                   movement(d, 11, d.goods, cost, cost, d.quantity, d.fromWarehouse, before - d.quantity, goodsOf(db, d.goods).unit, dateTime));
            for (const Line& l : d.lines) {
                const Money q = l.coefficient * d.quantity;
                // Each line reads the row anew, so repeated goods build on one another: from 0,
                // lines of 4 and 6 record 4 and then 10. The cost is that of the row or the
                // operator's answer; it is not worked out from the split goods.
                const auto [had, c] = enter(db, l.goods, d.toWarehouse, q, costOf(l.goods));
                db.run(ProcedureCalls::insertStockSP(), {},
                       movement(d, 12, l.goods, c, c, q, d.toWarehouse, had + q, goodsOf(db, l.goods).unit, dateTime));
            }
        } else {
            // The bundled goods likewise takes its row's cost or the answered one, not a sum over
            // its components.
            const auto [had, c] = enter(db, d.goods, d.toWarehouse, d.quantity, costOf(d.goods));
            db.run(ProcedureCalls::insertStockSP(), {},
                   movement(d, 13, d.goods, c, c, d.quantity, d.toWarehouse, had + d.quantity, goodsOf(db, d.goods).unit, dateTime));
            for (const Line& l : d.lines) {
                const Money q = l.coefficient * d.quantity;
                const auto [before, cost] = leave(db, l.goods, d.fromWarehouse, q);
                // T_DJ takes the line's price here, while the other three movements repeat the
                // cost in it.
                db.run(ProcedureCalls::insertStockSP(), {},
                       movement(d, 14, l.goods, cost, l.price, q, d.fromWarehouse, before - q, goodsOf(db, l.goods).unit, dateTime));
            }
        }
    });
    if (!done) return result;
    result.posted = true;
    result.number = d.id;
    if (d.saveRecipe) {
        // Replaced after the commit; a failure here leaves the posting as it is.
        try {
            // Deleting and inserting form one unit, so a failed insert brings the former recipe
            // back. The coefficients are stored as entered, not multiplied by the document
            // quantity, so that the recipe fits a later document of another size.
            asUnit(db, [&] {
                const int zt = isSplit(d) ? 1 : 2;
                db.execute(QStringLiteral("delete from CfKb where P_ID_1 = :v0 and ZT = :v1"), {d.goods, zt});
                for (const Line& l : d.lines)
                    db.execute(QStringLiteral("insert into CfKb(P_ID_1,P_ID_2,sl,ZT) values(:v0,:v1,:v2,:v3)"), {d.goods, l.goods, l.coefficient, zt});
            });
        } catch (const std::exception& e) {
            // posted stays true; the caller learns of the failed recipe through detail alone.
            result.detail = QString::fromUtf8(e.what());
        }
    }
    return result;
}

}  // namespace SplitBundle

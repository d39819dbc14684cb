/*
 * Lists goods with their stock in one warehouse and records the starting quantity and cost of one
 * goods there. Saving first settles which lines count and what they add up to, then works in one
 * unit: it tests for other movements, sets the Stock row, clears the pair's opening movements
 * (StockChange, Zt 1), tests the serials and writes new movements through p_Insert_StockSP. The
 * serial test has to follow the clearing, or repeating an entry would be refused because of its
 * own serials. A refusal comes back as text, while database errors pass through.
 */
#include "OpeningStock.h"

#include "db/ProcSupport.h"
#include "db/StockBatches.h"

#include <QDateTime>
#include <QSet>

namespace OpeningStock {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Unwinds the unit of work of a refused entry.
struct Refused {};

}  // namespace

ResultSet list(DbConnection& db, const QString& warehouse, const QString& search)
{
    Params p{warehouse};
    // The warehouse condition sits in the join; in the where clause it would drop the goods that
    // have no Stock row in this warehouse yet.
    QString sql = S("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, b.P_Specifications, s.Part_SL, s.Part_CB,"
                    " c.NoteName as cx, mmul(s.Part_SL, s.Part_CB) as Part_ZJE, b.P_Tm, b.P_Useful_Life, b.p_pz, b.p_gn"
                    " from PartBasic b left join Stock s on s.P_ID = b.P_ID and s.W_Name = :v0"
                    " left join Part_Class c on c.Child_Num = b.P_Specifications"
                    " where coalesce(b.P_StopUse,0) = 0 and coalesce(b.Kc_SP,0) = 0");
    const QString typed = search.trimmed();
    if (!typed.isEmpty())
        proc::addContains(sql, p, {S("b.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_Tm"), S("b.P_Tm1")}, search);
    sql += S(" order by b.P_ID");
    return db.select(sql, p);
}

bool hasBusiness(DbConnection& db, const QString& goods, const QString& warehouse)
{
    // A movement with a null Zt reads as 0 and so counts as business.
    return !db.scalar(S("select 1 from StockChange where P_ID = :v0 and W_Name = :v1 and coalesce(Zt,0) <> 1 limit 1"),
                      {goods, warehouse})
                .isNull();
}

std::vector<SerialLine> entryLines(DbConnection& db, const QString& goods, const QString& warehouse)
{
    const ResultSet rs = db.select(S("select ch, ys, pz, Dj from StockChange where P_ID = :v0 and W_Name = :v1 and Zt = 1"
                                     " order by Auto_ID"),
                                   {goods, warehouse});
    std::vector<SerialLine> out;
    // The select gives the cost last but SerialLine holds it second, hence the column order 0, 3,
    // 1, 2.
    for (int r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.at(r, 0).toString(), rs.at(r, 3).toMoney().format(2), rs.at(r, 1).toString(), rs.at(r, 2).toString()});
    return out;
}

Count recount(const std::vector<SerialLine>& lines)
{
    int n = 0;
    Money sum;
    for (const SerialLine& l : lines) {
        if (l.serial.trimmed().isEmpty()) continue;
        ++n;
        Money c;
        // A cost that does not parse adds nothing although its line was counted: costs 100, x and
        // 200 give quantity 3 and unit cost 300 / 3 = 100.
        if (Money::tryParse(l.cost.trimmed(), c, true)) sum += c;
    }
    // Leaves before the division when no line carries a serial; quantity and cost are then both
    // zero.
    if (n == 0) return {};
    return {Money(n), sum / Money(n)};
}

QString save(DbConnection& db, const Entry& e)
{
    // The lines that are written: those whose serial is not blank.
    std::vector<SerialLine> lines;
    Money quantity = e.quantity, cost = e.cost;
    if (e.serials) {
        QSet<QString> seen;
        for (const SerialLine& l : e.lines) {
            const QString serial = l.serial.trimmed();
            if (serial.isEmpty()) continue;
            // Serials are compared after trimming, so "A1 " repeats "A1". This refusal comes
            // before the database is touched.
            if (seen.contains(serial)) return S("该串号已经录入过了，请重新输入！");
            seen.insert(serial);
            lines.push_back({serial, l.cost.trimmed(), l.colour.trimmed(), l.configuration.trimmed()});
        }
        const Count c = recount(lines);
        quantity = c.quantity;
        cost = c.cost;
    }
    const QString id = e.at.toString(S("yyyyMMddhhmmss"));
    const QString dateTime = e.at.toString(S("yyyy-MM-dd hh:mm:ss"));
    const Value unit = db.scalar(S("select P_Unit from PartBasic where P_ID = :v0"), {e.goods});
    const Value barcode = db.scalar(S("select P_Tm from PartBasic where P_ID = :v0"), {e.goods});
    QString refusal;
    auto body = [&] {
        // Nothing has been written at this point, so a plain return is enough; the serial refusal
        // further down has to throw.
        if (hasBusiness(db, e.goods, e.warehouse)) {
            refusal = S("该商品已经发生过业务，不能期初建帐！");
            return;
        }
        if (!db.scalar(S("select 1 from Stock where P_ID = :v0 and W_Name = :v1"), {e.goods, e.warehouse}).isNull()) {
            db.execute(S("update Stock set Part_SL = :v0, Part_CB = :v1, Begin_SL = :v2 where P_ID = :v3 and W_Name = :v4"),
                       {quantity, cost, quantity, e.goods, e.warehouse});
            db.execute(S("delete from StockChange where P_ID = :v0 and W_Name = :v1 and Zt = 1"), {e.goods, e.warehouse});
        } else {
            db.execute(S("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values(:v0,:v1,:v2,:v3,:v4,0)"),
                       {e.warehouse, e.goods, quantity, cost, quantity});
        }
        // A serial of these goods that is still in stock anywhere, now that
        // the previous entry of this pair is gone, is refused.
        for (const SerialLine& l : lines) {
            const ResultSet wares =
                db.select(S("select distinct W_Name from StockChange where ch = :v0 and P_ID = :v1"), {l.serial, e.goods});
            for (int r = 0; r < wares.rowCount(); ++r) {
                if (StockBatches::serialInStock(db, l.serial, e.goods, wares.at(r, 0).toString())) {
                    refusal = S("串号[") + l.serial + S("]已经在库存中，请重新输入！");
                    // The Stock row is already set and may have replaced an earlier entry, so the
                    // exception must leave the body for asUnit to undo that; it is caught just
                    // outside, with the message kept in refusal.
                    throw Refused();
                }
            }
        }
        const QString call = S("exec p_Insert_StockSP :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,"
                               ":v15,:v16,:v17,:v18,:v19,:v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27,:v28");
        // The 29 values are bound by position: the price fills :v4, :v6 and :v23, the quantity
        // :v5, :v15, :v20 and :v21. A value added or dropped in the middle shifts those after it.
        auto movement = [&](Money price, Money qty, const QString& serial, const QString& colour, const QString& config) {
            db.execute(call, {id,        1,        S("期初建帐"), e.goods,   price,    qty,       price,     dateTime,
                              e.useName, e.warehouse, QString(), QString(), QString(), QString(), QString(), qty,
                              QString(), unit,     barcode,   QString(), qty,       qty,       e.chainId, price,
                              Money(),   Money(1), serial,    colour,    config});
        };
        for (const SerialLine& l : lines) {
            Money c;
            // The same rule as in recount, so the movements agree with the Stock row: serials at
            // 100 and 200 give two movements at these prices against quantity 2 at cost 150.
            if (!Money::tryParse(l.cost, c, true)) c = Money();
            movement(c, Money(1), l.serial, l.colour, l.configuration);
        }
        if (lines.empty()) movement(cost, quantity, QString(), QString(), QString());
    };
    try {
        asUnit(db, body);
    } catch (const Refused&) {
    }
    return refusal;
}

}  // namespace OpeningStock

/*
 * Adds up what a sheet takes per goods in base units, compares it with the stock rows of one
 * warehouse and turns the shortfalls into a refusal or a question. The amounts come from T_Table
 * through sheetTaken() or straight from a caller's map; both routes meet in the map form of
 * shortages(), whose list outcome() puts into words. serialRefusal() is a separate test on the
 * lines without serial and does not look at Fkc. The code here reads the database and keeps no
 * state between calls.
 */
#include "StockCheck.h"

#include "db/StockBatches.h"
#include "kit/SheetLines.h"

#include <map>

namespace StockCheck {

namespace {

// What the sheet's lines take per goods kept in stock, in base units; with
// `plainOnly` the lines without serial only.
std::map<QString, Money> sheetTaken(DbConnection& db, const QString& sheetId, bool plainOnly)
{
    // A null Kc_SP counts as 0, so such goods stay in the sum; goods with another value drop out
    // here and are not checked at all.
    const ResultSet rs = db.select(
        QStringLiteral("select t.P_ID, t.SL, coalesce(t.CH,''), coalesce(t.T_P_Unit,''), coalesce(b.P_A_Unit,''), b.Unit_Connec"
                       " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and coalesce(b.Kc_SP,0) = 0"
                       " order by t.Auto_ID"),
        {sheetId});
    std::map<QString, Money> taken;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const bool serial = SheetLines::isSerialLine(rs.at(r, 2).toString());
        if (serial && plainOnly) continue;
        const Money q = serial ? Money(1)
                               : SheetLines::baseQuantity(rs.at(r, 1).toMoney(), rs.at(r, 3).toString(), rs.at(r, 4).toString(),
                                                          rs.at(r, 5).toMoney());
        // Lines of the same goods are added before any comparison: two lines of 3 and 4 against a
        // stock of 5 count as 7 and are short, although each alone would fit.
        taken[rs.at(r, 0).toString()] += q;
    }
    return taken;
}

}  // namespace

std::vector<Shortage> shortages(DbConnection& db, const QString& sheetId, const QString& warehouse)
{
    return shortages(db, sheetTaken(db, sheetId, false), warehouse);
}

std::map<QString, Money> plainTaken(DbConnection& db, const QString& sheetId) { return sheetTaken(db, sheetId, true); }

// With 10 in stock and 7 of them held by serials, 3 are free: plain lines taking 3 pass, 4 are
// refused. The function knows nothing of Fkc, so the refusal also stands where stock may go below
// zero.
QString serialRefusal(DbConnection& db, const std::map<QString, Money>& plain, const QString& warehouse)
{
    const QString cr = QStringLiteral("\r");
    QString rows;
    for (const auto& [goods, q] : plain) {
        if (q <= Money()) continue;
        const ResultSet rs = db.select(
            QStringLiteral("select b.P_Name, mvalue(coalesce((select s.Part_SL from Stock s where s.P_ID = :v0 and s.W_Name = :v1),0)),"
                           " mvalue(coalesce((select sum(c.T_SL) from StockChange c where c.P_ID = :v0 and c.W_Name = :v1"
                           " and coalesce(c.ch,'') <> '' and ")
                + StockBatches::inStockSql(QStringLiteral("c")) + QStringLiteral("),0)) from PartBasic b where b.P_ID = :v0"),
            {goods, warehouse});
        if (rs.isEmpty()) continue;
        const Money serials = rs.at(0, 2).toMoney();
        // Without serials in stock there is nothing to protect, so a plain shortage is left to the
        // check that follows Fkc and CK_TS.
        if (serials <= Money()) continue;
        const Money free = rs.at(0, 1).toMoney() - serials;
        if (q <= free) continue;
        rows += QStringLiteral("商品名称：") + rs.at(0, 0).toString() + QStringLiteral("  库存数量：") + rs.at(0, 1).toMoney().toString()
                + QStringLiteral("  在库串号：") + serials.toString() + QStringLiteral("  不带串号数量：") + q.toString() + cr;
    }
    if (rows.isEmpty()) return {};
    return QStringLiteral("下列商品不带串号出库的数量大于没有串号的库存数量，请输入串号出库。") + cr + rows;
}

std::vector<Shortage> shortages(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse)
{
    std::vector<Shortage> out;
    for (const auto& [goods, q] : taken) {
        const ResultSet s = db.select(QStringLiteral("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1"), {goods, warehouse});
        if (s.isEmpty()) continue;
        const Money stock = s.at(0, 0).toMoney();
        // Taking exactly what is there is no shortage: stock 5 and taken 5 leaves 0 and passes.
        if (stock < q) out.push_back({goods, stock, q});
    }
    return out;
}

namespace {

Outcome outcome(const std::vector<Shortage>& list, bool Fkc, const QString& word, const QString& goodsWord = QStringLiteral("商品"))
{
    Outcome o;
    const QString cr = QStringLiteral("\r");
    QString rows;
    for (const Shortage& s : list)
        rows += goodsWord + QStringLiteral("编码：") + s.goods + QStringLiteral("  库存数量：") + s.stock.toString() + QStringLiteral("  ")
                + word + QStringLiteral("数量：") + s.taken.toString() + cr;
    if (rows.isEmpty()) return o;
    if (!Fkc)
        o.refusal = QStringLiteral("下列") + goodsWord + QStringLiteral("库存数量小于") + word + QStringLiteral("数量。") + cr + rows;
    else
        o.question = QStringLiteral("下列") + goodsWord + QStringLiteral("库存数量小于") + word + QStringLiteral("数量，请确认是否继续过帐？") + cr + rows;
    return o;
}

}  // namespace

Outcome check(DbConnection& db, const QString& sheetId, const QString& warehouse, bool Fkc, bool CK_TS, const QString& word)
{
    // Past this line Fkc on implies CK_TS on, which is why outcome() can choose between refusal
    // and question by Fkc alone.
    if (Fkc && !CK_TS) return {};
    return outcome(shortages(db, sheetId, warehouse), Fkc, word);
}

Outcome check(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse, bool Fkc, bool CK_TS,
              const QString& word, const QString& goodsWord)
{
    if (Fkc && !CK_TS) return {};
    return outcome(shortages(db, taken, warehouse), Fkc, word, goodsWord);
}

}  // namespace StockCheck

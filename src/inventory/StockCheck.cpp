#include "StockCheck.h"

#include "kit/SheetLines.h"

#include <map>

namespace StockCheck {

std::vector<Shortage> shortages(DbConnection& db, const QString& sheetId, const QString& warehouse)
{
    const ResultSet rs = db.select(
        QStringLiteral("select t.P_ID, t.SL, coalesce(t.CH,''), coalesce(t.T_P_Unit,''), coalesce(b.P_A_Unit,''), b.Unit_Connec"
                       " from T_Table t join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and coalesce(b.Kc_SP,0) = 0"
                       " order by t.Auto_ID"),
        {sheetId});
    std::map<QString, Money> taken;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString serial = rs.at(r, 2).toString();
        const Money q = SheetLines::isSerialLine(serial)
                            ? Money(1)
                            : SheetLines::baseQuantity(rs.at(r, 1).toMoney(), rs.at(r, 3).toString(), rs.at(r, 4).toString(),
                                                       rs.at(r, 5).toMoney());
        taken[rs.at(r, 0).toString()] += q;
    }
    return shortagesOf(db, taken, warehouse);
}

std::vector<Shortage> shortagesOf(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse)
{
    std::vector<Shortage> out;
    for (const auto& [goods, q] : taken) {
        const ResultSet s = db.select(QStringLiteral("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1"), {goods, warehouse});
        if (s.isEmpty()) continue;
        if (!db.select(QStringLiteral("select 1 from PartBasic where P_ID = :v0 and coalesce(Kc_SP,0) <> 0"), {goods}).isEmpty())
            continue;
        const Money stock = s.at(0, 0).toMoney();
        if (stock < q) out.push_back({goods, stock, q});
    }
    return out;
}

namespace {

Outcome outcomeOf(const std::vector<Shortage>& found, bool Fkc, const QString& word)
{
    Outcome o;
    const QString cr = QStringLiteral("\r");
    QString rows;
    for (const Shortage& s : found)
        rows += QStringLiteral("商品编码：") + s.goods + QStringLiteral("  库存数量：") + s.stock.toString() + QStringLiteral("  ")
                + word + QStringLiteral("数量：") + s.taken.toString() + cr;
    if (rows.isEmpty()) return o;
    if (!Fkc)
        o.refusal = QStringLiteral("下列商品库存数量小于") + word + QStringLiteral("数量。") + cr + rows;
    else
        o.question = QStringLiteral("下列商品库存数量小于") + word + QStringLiteral("数量，请确认是否继续过帐？") + cr + rows;
    return o;
}

}  // namespace

Outcome check(DbConnection& db, const QString& sheetId, const QString& warehouse, bool Fkc, bool CK_TS, const QString& word)
{
    if (Fkc && !CK_TS) return {};
    return outcomeOf(shortages(db, sheetId, warehouse), Fkc, word);
}

Outcome checkTaken(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse, bool Fkc, bool CK_TS,
                   const QString& word)
{
    if (Fkc && !CK_TS) return {};
    return outcomeOf(shortagesOf(db, taken, warehouse), Fkc, word);
}

}  // namespace StockCheck

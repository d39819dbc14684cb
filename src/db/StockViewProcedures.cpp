// The reading procedures of the stock query: stock per goods (p_S_Stock1)
// and one goods' movements (p_S_KcMx). Every value is bound.

#include "ProcSupport.h"

#include <QHash>

using namespace proc;

namespace {

// The first nine result columns of p_S_Stock1, in the order of its select: values are copied by
// position, so both lists must change together.
const QString kGoodsColumns[] = {QStringLiteral("P_ID"),   QStringLiteral("P_Name"),         QStringLiteral("P_Unit"),
                                 QStringLiteral("NoteName"), QStringLiteral("P_Type"),       QStringLiteral("P_Brand"),
                                 QStringLiteral("P_A_Unit"), QStringLiteral("Unit_Connec_BZ"), QStringLiteral("P_RetailPrice")};

// The quantity in the goods' units: "12个", or with a box of U pieces
// "(S − I mod U) / U 盒" then "I mod U 个", I the sum of the whole parts of
// the stock rows' quantities.
QString stockUnitText(Money quantity, Money wholeParts, Money unitConnec, const QString& unit, const QString& auxUnit)
{
    // Example: 30 pieces with 12 to the box leave rest 6 and (30 − 6) / 12 = 2 boxes. A factor of
    // 0 or 1 shows the plain quantity, and so does a fraction small enough to round to 0, which
    // would make the % below divide by zero.
    const int64_t u = unitConnec.roundToUnits();
    const auto whole = [](Money m) { return QString::number(m.roundToUnits()); };
    if (unitConnec.isZero() || unitConnec == Money(1) || u == 0) return whole(quantity) + unit;
    const int64_t i = wholeParts.roundToUnits();
    const int64_t rest = i % u;
    const Money boxes = (quantity - Money::fromUnits(rest)) / Money::fromUnits(u);
    return whole(boxes) + auxUnit + QString::number(rest) + unit;
}

// Part_SL, W_Name, P_ID, SelectID, Chain_ID (accepted, not used).
DbOutcome p_S_Stock1(DbConnection& db, const Params& a)
{
    const bool hideZero = integer(a, 0) != 0;
    // Read by position below: 0 to 8 are the goods columns, 9 the pieces per box, 10 the quantity,
    // 11 the cost. The inner joins drop stock rows whose goods or class is missing.
    QString sql = QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_Brand, b.P_A_Unit, b.Unit_Connec_BZ, b.P_RetailPrice,"
        " b.Unit_Connec, s.Part_SL, s.Part_CB"
        " from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications where 1=1");
    Params p;
    // Tested on each stock row before the grouping: goods with rows of 5 and -5 still appear, with
    // a total of 0.
    if (hideZero) sql += QStringLiteral(" and s.Part_SL <> 0");
    if (!text(a, 1).isEmpty()) {
        // The placeholder is numbered by the size of p before the push, so these two lines must
        // keep their order.
        sql += QStringLiteral(" and s.W_Name = :v%1").arg(p.size());
        p.push_back(a.at(1));
    }
    addCodeList(sql, p, QStringLiteral("b.P_Specifications"), text(a, 3));
    addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Type"),
                         QStringLiteral("b.p_tm")},
                text(a, 2));
    const ResultSet rs = db.select(sql, p);

    std::vector<Column> cols;
    for (const QString& c : kGoodsColumns) {
        Column col;
        col.name = c;
        col.declType = c == QLatin1String("P_RetailPrice") ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
        cols.push_back(col);
    }
    for (const char* c : {"zsl", "zje", "cb", "xsze"}) cols.push_back(Column::of(c, true));
    cols.push_back(Column::of("Unit_SL"));
    ResultSet out(std::move(cols));
    struct Sum {
        int row;
        Money sl, je, xs, whole, connec;
        QString unit, aux;
    };
    std::vector<Sum> sums;
    QHash<QString, int> at;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString key = rs.at(r, 0).toString().toCaseFolded();
        int i = at.value(key, -1);
        if (i < 0) {
            i = int(sums.size());
            at.insert(key, i);
            std::vector<Value> row;
            for (int c = 0; c < 9; ++c) row.push_back(rs.at(r, c));
            for (int c = 0; c < 4; ++c) row.push_back(Money());
            row.push_back(QString());
            out.addRow(std::move(row));
            sums.push_back({out.rowCount() - 1, {}, {}, {}, {}, rs.at(r, 9).toMoney(), rs.at(r, 2).toString(), rs.at(r, 6).toString()});
        }
        // Taken only after the push_back above, which may move the vector's elements.
        Sum& s = sums[size_t(i)];
        const Money sl = rs.at(r, 10).toMoney(), cb = rs.at(r, 11).toMoney(), price = rs.at(r, 8).toMoney();
        s.sl += sl;
        s.je += sl * cb;
        s.xs += price * sl;
        // Integer division cuts each row's fraction towards zero before adding: two rows of 1.5
        // give s.sl 3 but s.whole 2.
        s.whole += Money::fromUnits(sl.raw() / Money::Scale);
    }
    for (const Sum& s : sums) {
        auto& row = out.row(s.row);
        row[9] = s.sl;
        row[10] = s.je;
        // Average cost weighted by quantity: 10 at 2 and 30 at 4 give 140 / 40 = 3.5. A total of
        // zero has no average and shows 0.
        row[11] = s.sl.isZero() ? Money() : s.je / s.sl;
        row[12] = s.xs;
        row[13] = stockUnitText(s.sl, s.whole, s.connec, s.unit, s.aux);
    }
    return rowsOutcome(std::move(out));
}

// W_Name, P_ID, rq1, rq2, zt (the kind box's index), Chain_ID (accepted, not used).
DbOutcome p_S_KcMx(DbConnection& db, const Params& a)
{
    // Indexed by zt: entry 6, for example, selects the Zt codes 7 and 8. Entry 0 is empty because
    // 0 means no restriction.
    static const std::vector<std::vector<int>> kinds{{},      {1},      {2},  {3},  {4},  {5},  {7, 8},
                                                     {9},     {10},     {11, 12}, {13, 14}, {15}, {16}};
    // Zt decides whether a movement's quantity goes into rsl or csl, the other being 0. Code 4
    // keeps the sign of Sl, and code 15 takes Unit_SL instead.
    QString sql = QStringLiteral(
        "select s.id, s.Zt as zt, s.Ztsm as ztsm, s.P_ID, b.P_Name as p_name, b.P_Unit, s.Date_Time, s.W_Name, s.U_Name,"
        " s.Personnel_Name, s.Settlement, s.bz, s.ch, s.KC_sl, s.Cb,"
        " mvalue(mmul(s.Dj, coalesce(s.dzl,0))) as sj, mvalue(mmul(mmul(s.Dj, abs(s.Sl)), coalesce(s.dzl,0))) as zje,"
        " mvalue(case when s.Zt in (1,2,5,8,10,12,13,16) then abs(s.Sl) else 0 end) as rsl,"
        " mvalue(case when s.Zt in (3,6,7,9,11,14) then abs(s.Sl) when s.Zt = 4 then s.Sl when s.Zt = 15 then abs(s.Unit_SL)"
        " else 0 end) as csl"
        " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
        " where s.P_ID = :v0 and s.Date_Time >= :v1 and s.Date_Time < :v2");
    // A half-open range: the end is the day after rq2, so a movement at 18:00 on rq2 still counts.
    Params p{a.at(1), text(a, 2).left(10), dayAfter(text(a, 3))};
    if (!text(a, 0).isEmpty()) {
        sql += QStringLiteral(" and s.W_Name = :v%1").arg(p.size());
        p.push_back(a.at(0));
    }
    const int64_t zt = integer(a, 4);
    // 0 and numbers outside the table filter nothing. The codes joined in are the constants above,
    // not the caller's text.
    if (zt > 0 && zt < int64_t(kinds.size())) {
        QStringList in;
        for (int k : kinds[size_t(zt)]) in << QString::number(k);
        sql += QStringLiteral(" and s.Zt in (") + in.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Auto_ID settles the order of movements with the same time.
    sql += QStringLiteral(" order by s.Date_Time, s.Auto_ID");
    return rowsOutcome(db.select(sql, p));
}

}  // namespace

void registerStockViewProcedures(ProcedureRegistry& reg)
{
    // The name list must keep the order in which the procedure reads its arguments by index.
    addReading(reg, "p_S_Stock1", "Part_SL,W_Name,P_ID,SelectID,Chain_ID", p_S_Stock1);
    addReading(reg, "p_S_KcMx", "W_Name,P_ID,rq1,rq2,zt,Chain_ID", p_S_KcMx);
}

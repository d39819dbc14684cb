#include "PurchaseQuery.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace PurchaseQuery {

namespace {

const QString kAbsSl = QStringLiteral("abs(c.Sl)");

// What the three line views share over StockChange c joined with PartBasic
// p: the period, the branch, warehouse and handler, the whole supplier name,
// the categories and the text over the view's own columns.
void lineFilters(BoundQuery& q, const Filter& f, const QStringList& searched)
{
    q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    q.equalsIfSet(QStringLiteral("c.Chain_ID"), f.chainId);
    q.equalsIfSet(QStringLiteral("c.W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("c.Personnel_Name"), f.handler);
    q.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier.trimmed());
    if (!f.categories.isEmpty())
        q.sql(QStringLiteral(" and p.P_Specifications in (") + q.bindList(f.categories) + QLatin1Char(')'));
    q.contains(searched, f.text);
}

const QString kLines = QStringLiteral(" from StockChange c join PartBasic p on p.P_ID = c.P_ID");
const QString kKinds = QStringLiteral(" where c.Zt in (2, 3)");

}  // namespace

BoundQuery documentsQuery(const Filter& f)
{
    BoundQuery q(QStringLiteral(
        "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, U_Name as u_name, YF_je, SF_je, YH_je,"
        " mvalue(coalesce(YFK_JE, 0)) as yfk_je,"
        " mvalue(coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0)) as qk,"
        " Personnel_Name, Settlement, bz, dj_zt as Dj_zt from PJ_RK where dj_zt in (1, 2)"));
    q.period(QStringLiteral("Date_Time"), f.from, f.to);
    q.equalsIfSet(QStringLiteral("Chain_ID"), f.chainId);
    q.equalsIfSet(QStringLiteral("W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("Personnel_Name"), f.handler);
    q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier.trimmed());
    q.contains({QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.text);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q;
}

ResultSet documents(DbConnection& db, const Filter& f) { return documentsQuery(f).select(db); }

ResultSet documentLines(DbConnection& db, const QString& id)
{
    return db.select(QStringLiteral("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, p.P_Unit, c.Dj, mvalue(%1) as sl,"
                                    " mmul(c.Dj, %1) as zje, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.Compare_ZW,"
                                    " c.ch, c.ys, c.pz, c.bz")
                         .arg(kAbsSl)
                         + kLines + QStringLiteral(" where c.id = :v0 order by c.Auto_ID"),
                     {id});
}

namespace {

// The goods' texts the line views show, from one read of the goods table:
// joining each of a year's lines and grouping by its texts costs more than
// the lines themselves.
struct GoodsText {
    QString name, type, category;
};
QHash<QString, GoodsText> goodsTexts(DbConnection& db, bool namesOnly = false)
{
    const ResultSet rs = db.select(namesOnly ? QStringLiteral("select P_ID, P_Name from PartBasic")
                                             : QStringLiteral("select p.P_ID, p.P_Name, p.P_Type, k.NoteName from PartBasic p"
                                                              " left join Part_Class k on k.Child_Num = p.P_Specifications"));
    QHash<QString, GoodsText> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        out.insert(rs.at(r, 0).toString(), namesOnly ? GoodsText{rs.at(r, 1).toString(), {}, {}}
                                                     : GoodsText{rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toString()});
    return out;
}

// The goods table joins the lines only when a filter reads it.
bool byGoods(const Filter& f) { return !f.text.trimmed().isEmpty() || !f.categories.isEmpty(); }

}  // namespace

ResultSet summary(DbConnection& db, const Filter& f)
{
    // Sums per goods key and unit; the texts are joined afterwards.
    BoundQuery q(QStringLiteral("select c.P_ID, c.T_P_Unit, mvalue(sum(c.Sl)) as rksl, mvalue(sum(%1)) as n,"
                                " mvalue(sum(mmul(c.Dj, %1))) as amount, mvalue(sum(mmul(c.Dj, c.Sl))) as zje")
                     .arg(kAbsSl)
                 + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c")) + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("p.P_Tm")});
    q.sql(QStringLiteral(" group by c.P_ID, c.T_P_Unit order by c.P_ID, c.T_P_Unit"));
    const ResultSet sums = q.select(db);
    const QHash<QString, GoodsText> goods = sums.isEmpty() ? QHash<QString, GoodsText>() : goodsTexts(db);
    ResultSet out({Column::of("P_ID"), Column::of("P_Name"), Column::of("T_P_Unit"), Column::of("P_Type"), Column::of("NoteName"),
                   Column::of("rksl", true), Column::of("rkje", true), Column::of("zje", true)});
    out.reserve(size_t(sums.rowCount()));
    for (int r = 0; r < sums.rowCount(); ++r) {
        const auto g = goods.constFind(sums.at(r, 0).toString());
        if (g == goods.cend()) continue;  // lines of goods that no longer exist
        const Money n = sums.at(r, 3).toMoney();
        const Money average = n == Money() ? Money() : sums.at(r, 4).toMoney() / n;
        out.addRow({sums.at(r, 0), Value(g->name), sums.at(r, 1), Value(g->type), Value(g->category), sums.at(r, 2).toMoney(), average,
                    sums.at(r, 5).toMoney()});
    }
    return out;
}

ResultSet flow(DbConnection& db, const Filter& f)
{
    const bool joined = byGoods(f);
    // zje is read as the price and worked out below.
    BoundQuery q(QStringLiteral("select c.id, c.Zt, c.Ztsm, c.P_ID, ") + (joined ? QStringLiteral("p.P_Name") : QStringLiteral("'' as P_Name"))
                 + QStringLiteral(", c.T_P_Unit, c.Dj, c.Sl as sl, c.Dj as zje, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name,"
                                  " c.ch, c.ys, c.pz, c.Auto_ID")
                 + (joined ? kLines : QStringLiteral(" from StockChange c")) + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("c.ch"), QStringLiteral("p.P_Tm")});
    ResultSet rs = q.select(db);
    // Newest line first, sorted here: the server's sort of a year's wide
    // rows costs more than the read.
    {
        const int n = rs.rowCount();
        std::vector<std::pair<int64_t, int>> order(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) order[size_t(r)] = {-rs.at(r, 17).toInt(), r};
        std::sort(order.begin(), order.end());
        std::vector<std::vector<Value>> rows(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) rows[size_t(r)] = std::move(rs.row(order[size_t(r)].second));
        for (int r = 0; r < n; ++r) rs.row(r) = std::move(rows[size_t(r)]);
    }
    // The line total and the goods' name are filled in here, the total
    // rounded as in SQL: a year's lines run to six figures.
    const QHash<QString, GoodsText> goods = joined || rs.isEmpty() ? QHash<QString, GoodsText>() : goodsTexts(db, true);
    std::vector<int> gone;  // lines of goods that no longer exist
    for (int r = 0; r < rs.rowCount(); ++r) {
        std::vector<Value>& row = rs.row(r);
        if (!joined) {
            const auto g = goods.constFind(row[3].toString());
            if (g == goods.cend()) {
                gone.push_back(r);
                continue;
            }
            row[4] = Value(g->name);
        }
        row[8] = Value(row[6].toMoney() * row[7].toMoney());
    }
    for (auto r = gone.rbegin(); r != gone.rend(); ++r) rs.removeRow(*r);
    return rs;
}

ResultSet byCategory(DbConnection& db, const Filter& f)
{
    // Sums per goods and kind; the goods' categories are joined afterwards.
    BoundQuery q(QStringLiteral("select c.P_ID, c.Zt, mvalue(sum(%1)) as sl, mvalue(sum(mmul(mmul(%1, c.dzl), c.Dj))) as je")
                     .arg(kAbsSl)
                 + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c")) + kKinds);
    lineFilters(q, f, {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")});
    q.sql(QStringLiteral(" group by c.P_ID, c.Zt"));
    const ResultSet sums = q.select(db);
    const QHash<QString, GoodsText> goods = sums.isEmpty() ? QHash<QString, GoodsText>() : goodsTexts(db);
    // Per category name (it holds 50 characters) and kind, in name order.
    struct Totals {
        Money sl, je;
    };
    std::map<std::pair<QString, int>, Totals> groups;
    for (int r = 0; r < sums.rowCount(); ++r) {
        const auto g = goods.constFind(sums.at(r, 0).toString());
        if (g == goods.cend()) continue;
        Totals& t = groups[{g->category.left(50), int(sums.at(r, 1).toInt())}];
        t.sl += sums.at(r, 2).toMoney();
        t.je += sums.at(r, 3).toMoney();
    }

    // The table keeps its rows in the order their categories first arrive.
    ResultSet out({Column::of("splx"), Column::of("jhsl", true), Column::of("jhje", true), Column::of("thsl", true),
                   Column::of("thje", true), Column::of("zsl", true), Column::of("zje", true)});
    QHash<QString, int> at;
    for (const auto& [key, t] : groups) {
        const QString& splx = key.first;
        int r = at.value(splx, -1);
        if (r < 0) {
            r = out.rowCount();
            at.insert(splx, r);
            out.addRow({Value(splx), Money(), Money(), Money(), Money(), Money(), Money()});
        }
        std::vector<Value>& row = out.row(r);
        const bool received = key.second == 2;
        const size_t qty = received ? 1 : 3, amount = received ? 2 : 4;
        row[qty] = row[qty].toMoney() + t.sl;
        row[amount] = row[amount].toMoney() + t.je;
        row[5] = received ? row[5].toMoney() + t.sl : row[5].toMoney() - t.sl;
        row[6] = received ? row[6].toMoney() + t.je : row[6].toMoney() - t.je;
    }
    return out;
}

}  // namespace PurchaseQuery

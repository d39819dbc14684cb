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

// The goods table joins the lines only when a filter reads it.
bool byGoods(const Filter& f) { return !f.text.trimmed().isEmpty() || !f.categories.isEmpty(); }

// The goods with their type and category name, codes compared as the
// database compares them.
PurchaseAnalyses::GoodsTable goodsWithCategories(DbConnection& db)
{
    return PurchaseAnalyses::GoodsTable(db.select(QStringLiteral(
        "select p.P_ID, p.P_Name, p.P_Type, k.NoteName from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications")));
}

}  // namespace

ResultSet summary(DbConnection& db, const Filter& f)
{
    // Sums per goods and unit, added up here as the lines are read (a
    // grouped read sorts a year's lines on their texts); the texts are
    // joined afterwards.
    BoundQuery q(QStringLiteral("select c.P_ID, c.T_P_Unit, c.Sl, c.Dj") + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c"))
                 + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("p.P_Tm")});
    struct Group {
        uint32_t goods, unit;
        Money rksl, n, amount, zje;
    };
    LineKeys codes, units;
    std::vector<Group> groups;
    QHash<uint64_t, uint32_t> at;
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        const uint32_t g = codes.keyOf(c, 0), u = units.keyOf(c, 1);
        const uint64_t key = (uint64_t(g) << 32) | u;
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, uint32_t(groups.size()));
            groups.push_back(Group{g, u, {}, {}, {}, {}});
        }
        // A null reads as zero and adds nothing, as sum() leaves it out.
        Group& s = groups[*it];
        const Money sl = c.money(2), abs = sl < Money() ? -sl : sl;
        s.rksl += sl;
        s.n += abs;
        const Money dj = c.money(3);
        s.amount += dj * abs;
        s.zje += dj * sl;
    });
    const std::vector<uint32_t> codeRank = codes.ranks(), unitRank = units.ranks();
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        return std::pair(codeRank[a.goods], unitRank[a.unit]) < std::pair(codeRank[b.goods], unitRank[b.unit]);
    });
    const PurchaseAnalyses::GoodsTable goods = groups.empty() ? PurchaseAnalyses::GoodsTable(ResultSet()) : goodsWithCategories(db);
    ResultSet out({Column::of("P_ID"), Column::of("P_Name"), Column::of("T_P_Unit"), Column::of("P_Type"), Column::of("NoteName"),
                   Column::of("rksl", true), Column::of("rkje", true), Column::of("zje", true)});
    out.reserve(groups.size());
    for (const Group& s : groups) {
        const int g = goods.find(codes.text(s.goods));
        if (g < 0) continue;  // lines of goods that no longer exist
        const Money average = s.n == Money() ? Money() : s.amount / s.n;
        const std::vector<Value>& t = goods.rows.row(g);
        out.addRow({codes.text(s.goods), Value(t[1].toString()), units.text(s.unit), Value(t[2].toString()), Value(t[3].toString()), s.rksl,
                    average, s.zje});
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
    const PurchaseAnalyses::GoodsTable goods(joined || rs.isEmpty() ? ResultSet() : db.select(QStringLiteral("select P_ID, P_Name from PartBasic")));
    std::vector<int> gone;  // lines of goods that no longer exist
    for (int r = 0; r < rs.rowCount(); ++r) {
        std::vector<Value>& row = rs.row(r);
        if (!joined) {
            const int g = goods.find(row[3]);
            if (g < 0) {
                gone.push_back(r);
                continue;
            }
            row[4] = Value(goods.rows.at(g, 1).toString());
        }
        row[8] = Value(row[6].toMoney() * row[7].toMoney());
    }
    for (auto r = gone.rbegin(); r != gone.rend(); ++r) rs.removeRow(*r);
    return rs;
}

ResultSet byCategory(DbConnection& db, const Filter& f)
{
    // Sums per goods and kind, added up as the lines are read; the goods'
    // categories are joined afterwards.
    BoundQuery q(QStringLiteral("select c.P_ID, c.Zt, c.Sl, c.Dj, c.dzl") + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c"))
                 + kKinds);
    lineFilters(q, f, {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")});
    const PurchaseAnalyses::KindSums sums(db, q, 1);
    const PurchaseAnalyses::GoodsTable goods = sums.groups.empty() ? PurchaseAnalyses::GoodsTable(ResultSet()) : goodsWithCategories(db);
    // Per category name (it holds 50 characters) and kind, in name order.
    struct Totals {
        Money sl, je;
    };
    std::map<std::pair<QString, int>, Totals> groups;
    for (const PurchaseAnalyses::KindSums::Group& s : sums.groups) {
        const int g = goods.find(sums.texts[0].text(s.key[0]));
        if (g < 0) continue;
        Totals& t = groups[{goods.rows.at(g, 3).toString().left(50), int(s.kind)}];
        t.sl += s.sl;
        t.je += s.je;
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

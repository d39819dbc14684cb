#include "PurchaseAnalyses.h"

#include "CodeSpellings.h"
#include "LineKeys.h"

#include "db/BoundQuery.h"
#include "db/CategoryRows.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>
#include <map>
#include <tuple>

namespace PurchaseAnalyses {

namespace {

// The filters of the movement rows themselves (StockChange c).
void rowFilters(BoundQuery& q, const Filter& f)
{
    q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    if (f.kind == 2 || f.kind == 3)
        q.sql(QStringLiteral(" and c.Zt = ") + q.bind(Value(f.kind)));
    else
        q.sql(QStringLiteral(" and c.Zt in (2, 3)"));
    q.equalsIfSet(QStringLiteral("c.W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("c.Personnel_Name"), f.handler);
    if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier);
}

// The filters of the goods (PartBasic p; `goods` its code as the query has it).
void goodsFilters(BoundQuery& q, const Filter& f, const QString& goods, bool withText, bool withCategories)
{
    if (withCategories && !f.categories.isEmpty())
        q.sql(QStringLiteral(" and p.P_Specifications in (") + q.bindList(f.categories) + QLatin1Char(')'));
    if (withText) q.contains({goods, QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")}, f.text);
}

// The filters every summary applies to StockChange c joined with PartBasic p.
void lineFilters(BoundQuery& q, const Filter& f, bool withText, bool withCategories)
{
    rowFilters(q, f);
    goodsFilters(q, f, QStringLiteral("c.P_ID"), withText, withCategories);
}

void sortByAmount(ResultSet& rs, int zje)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < rs.rowCount(); ++i) rows.push_back(rs.row(i));
    std::stable_sort(rows.begin(), rows.end(), [zje](const auto& a, const auto& b) {
        return a[size_t(zje)].toMoney() > b[size_t(zje)].toMoney();
    });
    ResultSet out(rs.columns());
    for (auto& r : rows) out.addRow(std::move(r));
    rs = std::move(out);
}

// Category and supplier summaries: groups (name, Zt, key, sl, je) merged by key.
ResultSet mergeTotals(const ResultSet& groups, const char* nameCol, const char* keyCol)
{
    ResultSet out({Column::of(nameCol), Column::of("jhsl", true), Column::of("jhje", true), Column::of("thsl", true),
                   Column::of("thje", true), Column::of("zsl", true), Column::of("zje", true), Column::of(keyCol)});
    QHash<QString, int> at;
    for (int i = 0; i < groups.rowCount(); ++i) {
        const QString key = groups.at(i, 2).toString();
        int r = at.value(key, -1);
        if (r < 0) {
            r = out.rowCount();
            at.insert(key, r);
            out.addRow({groups.at(i, 0), Money(), Money(), Money(), Money(), Money(), Money(), Value(key)});
        }
        auto& row = out.row(r);
        const Money sl = groups.at(i, 3).toMoney(), je = groups.at(i, 4).toMoney();
        if (groups.at(i, 1).toInt() == 2) {
            row[1] = row[1].toMoney() + sl;
            row[2] = row[2].toMoney() + je;
            row[5] = row[5].toMoney() + sl;
            row[6] = row[6].toMoney() + je;
        } else {
            row[3] = row[3].toMoney() + sl;
            row[4] = row[4].toMoney() + je;
            row[5] = row[5].toMoney() - sl;
            row[6] = row[6].toMoney() - je;
        }
    }
    sortByAmount(out, 6);
    return out;
}

// The category and supplier summaries' groups: a name, a kind and a key
// (category or supplier), merged by key in key order.
struct NamedGroup {
    uint32_t name, id;
    int64_t kind;
    Money sl, je;
};
ResultSet mergeGroups(std::vector<NamedGroup>& groups, const LineKeys& names, const LineKeys& ids, const char* nameCol, const char* keyCol)
{
    const std::vector<uint32_t> nameRank = names.ranks(), idRank = ids.ranks();
    std::sort(groups.begin(), groups.end(), [&](const NamedGroup& a, const NamedGroup& b) {
        return std::tuple(idRank[a.id], a.kind, nameRank[a.name]) < std::tuple(idRank[b.id], b.kind, nameRank[b.name]);
    });
    ResultSet rows({Column::of("name"), Column::of("Zt"), Column::of("key"), Column::of("sl", true), Column::of("je", true)});
    for (const NamedGroup& g : groups) rows.addRow({names.text(g.name), Value(g.kind), ids.text(g.id), g.sl, g.je});
    return mergeTotals(rows, nameCol, keyCol);
}

const QString kAbsSl = QStringLiteral("(case when c.Sl < 0 then -c.Sl else c.Sl end)");

// The date of a "yyyy-mm-dd ..." text (invalid for any other), read
// without a format parse: the serial lists read one a row.
QDate dateOf(const QString& t)
{
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return {};
    bool y = false, m = false, d = false;
    const QDate date(QStringView(t).mid(0, 4).toInt(&y), QStringView(t).mid(5, 2).toInt(&m), QStringView(t).mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}


// The serial lists' supplier filter, a whole name compared as the column
// compares it. It is applied to the rows read: in the statement, the
// supplier's index would be read once for every serial.
class SameText {
public:
    explicit SameText(const QString& wanted) : folded_(KeyRows::folded(wanted)), all_(wanted.isEmpty()) {}
    bool operator()(const Value& v) const { return all_ || KeyRows::folded(v.toString()) == folded_; }

private:
    QString folded_;
    bool all_;
};

// The amounts a line adds: its quantity and its quantity x price x discount.
// A null reads as zero and so adds nothing, as sum() leaves nulls out (every
// sum here is shown as an amount, zero where the database gives null).
struct LineSums {
    Money sl, je;
    // The quantity, price and discount in columns at, at + 1, at + 2.
    void add(const RowCursor& c, int at)
    {
        const Money q = c.money(at);
        sl += q;
        je += q * c.money(at + 1) * c.money(at + 2);
    }
};

// The goods of the codes read, found by each goods' code in one read of the
// goods in place (`q`, the code its first column): the cells of the other
// columns, by code key. A code of goods not on file (or that `q` leaves
// out) has none, as a join leaves its lines out.
class SeenGoods {
public:
    SeenGoods(DbConnection& db, const BoundQuery& q, const LineKeys& codes) : rowOf_(codes.size(), -1)
    {
        std::optional<TextCells> texts;
        db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
            const uint32_t k = codes.find(c.utf8(0));
            if (k == LineKeys::kNone || rowOf_[k] >= 0) return;
            if (!texts) {
                texts.emplace(c.columnCount());
                cells_.reserve(codes.size() * size_t(c.columnCount() - 1));
            }
            rowOf_[k] = int(goods_++);
            for (int i = 1; i < c.columnCount(); ++i) cells_.push_back(cell(c, i, *texts));
            width_ = size_t(c.columnCount() - 1);
        });
    }
    // The same for every goods with a category, joined here: the cells of
    // `goodsColumns` (after P_ID and P_Specifications in `select P_ID,
    // P_Specifications, <goodsColumns> from PartBasic`), then the category's
    // name and, with `categoryCode`, its code.
    SeenGoods(DbConnection& db, const QString& goodsColumns, bool categoryCode, const LineKeys& codes) : rowOf_(codes.size(), -1)
    {
        const CategoryRows categories(db);
        std::optional<TextCells> texts;
        db.eachRow(QStringLiteral("select P_ID, P_Specifications") + goodsColumns + QStringLiteral(" from PartBasic"), {},
                   [&](const RowCursor& c) {
                       const uint32_t k = codes.find(c.utf8(0));
                       if (k == LineKeys::kNone || rowOf_[k] >= 0) return;
                       const int category = categories.find(c.utf8(1), c.isNull(1));
                       if (category < 0) return;  // as the join leaves it out
                       if (!texts) {
                           texts.emplace(c.columnCount());
                           cells_.reserve(codes.size() * size_t(c.columnCount() - 1 + (categoryCode ? 1 : 0)));
                       }
                       rowOf_[k] = int(goods_++);
                       for (int i = 2; i < c.columnCount(); ++i) cells_.push_back(cell(c, i, *texts));
                       cells_.push_back(categories.name(category));
                       if (categoryCode) cells_.push_back(categories.code(category));
                       width_ = size_t(c.columnCount() - 1 + (categoryCode ? 1 : 0));
                   });
    }
    // The goods' cells, or null when it has none.
    const Value* of(uint32_t code) const
    {
        return code < rowOf_.size() && rowOf_[code] >= 0 ? &cells_[size_t(rowOf_[code]) * width_] : nullptr;
    }
    // The cells a goods has.
    size_t width() const { return width_; }

    // For a row made some rows later, a goods' cells and its code's text
    // fetched into the cache; a few rows before that row, fetchTextsOf()
    // fetches the strings they hold (a cell copied into a row raises its
    // string's count).
    void fetchCellsOf(uint32_t code, const LineKeys& codes) const
    {
        if (const Value* c = of(code)) {
            __builtin_prefetch(c);
            __builtin_prefetch(c + width_ - 1);
        }
        __builtin_prefetch(&codes.text(code));
    }
    void fetchTextsOf(uint32_t code, const LineKeys& codes) const
    {
        if (const Value* c = of(code))
            for (size_t k = 0; k < width_; ++k) fetchTextAhead(c[k]);
        fetchTextAhead(codes.text(code));
    }

private:
    // Equal texts of a column (units, kinds) share one string, so that the
    // rows made from the goods touch few strings.
    static Value cell(const RowCursor& c, int i, TextCells& texts)
    {
        if (!c.isText(i)) return c.value(i);
        const QByteArrayView t = c.utf8(i);
        return Value(texts.text(i, t.data(), t.size()));
    }
    std::vector<int> rowOf_;
    std::vector<Value> cells_;  // a goods' cells side by side, goods after goods
    size_t goods_ = 0, width_ = 0;
};

// Whether a goods filter is set.
bool filtersGoods(const Filter& f) { return !f.categories.isEmpty() || !f.text.trimmed().isEmpty(); }

// The filtered goods with their category: P_ID, then `columns` of PartBasic
// p joined with Part_Class k.
BoundQuery goodsQuery(const Filter& f, const QString& columns)
{
    BoundQuery q(QStringLiteral("select p.P_ID, ") + columns
                 + QStringLiteral(" from PartBasic p join Part_Class k on k.Child_Num = p.P_Specifications where 1=1"));
    goodsFilters(q, f, QStringLiteral("p.P_ID"), true, true);
    return q;
}

// A line in the order of its places (three ranks, the first foremost)
// and then of the lines.
struct Placed {
    uint32_t rank[3];
    uint32_t line;
};
// Sorts `items` (in line order) by their ranks, each below its count in
// `counts`: one stable counting pass per rank, the last rank first, where a
// comparison sort of a year's lines costs several times as much.
void sortPlaced(std::vector<Placed>& items, const std::array<size_t, 3>& counts)
{
    std::vector<Placed> sorted(items.size());
    std::vector<uint32_t> at;
    for (int r = 2; r >= 0; --r) {
        at.assign(counts[size_t(r)] + 1, 0);
        for (const Placed& p : items) ++at[p.rank[r] + 1];
        for (size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
        for (const Placed& p : items) sorted[at[p.rank[r]]++] = p;
        items.swap(sorted);
    }
}

}  // namespace

GoodsTable::GoodsTable(DbConnection& db) : GoodsTable(db.select(QStringLiteral("select P_ID, P_Name from PartBasic"))) {}

GoodsTable::GoodsTable(ResultSet goods) : rows(std::move(goods))
{
    index.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) index.add(rows.at(i, 0).toString(), size_t(i));
}

int GoodsTable::find(const Value& code) const { return int(index.find(code.toString(), size_t(-1))); }

void GoodsTable::fillNames(ResultSet& rs, int codeColumn, int nameColumn) const
{
    bool missing = false;
    for (int i = 0; i < rs.rowCount(); ++i) {
        auto& row = rs.row(i);
        const int g = find(row[size_t(codeColumn)]);
        if (g < 0) missing = true;
        else row[size_t(nameColumn)] = rows.at(g, 1);
    }
    if (!missing) return;
    ResultSet kept(rs.columns());
    kept.reserve(size_t(rs.rowCount()));
    for (int i = 0; i < rs.rowCount(); ++i)
        if (find(rs.at(i, codeColumn)) >= 0) kept.addRow(std::move(rs.row(i)));
    rs = std::move(kept);
}

ResultSet summaryByGoods(DbConnection& db, const Filter& f)
{
    // The period's lines are added up here per goods, kind and unit as they
    // are read (a grouped read sorts a year's lines on their texts); the
    // goods with their category, filtered, come from one read of the goods.
    BoundQuery q(QStringLiteral("select c.P_ID, c.T_P_Unit, c.Zt, c.Sl, c.Dj from StockChange c where 1=1"));
    rowFilters(q, f);
    // A goods' groups (a unit and kind each; most goods have one or two)
    // are chained from the goods.
    struct Group {
        uint32_t unit;
        bool returned;
        Money rksl, thsl, amount;
    };
    // The lines' codes are given their keys after the read (see
    // LineKeys::keys()), the lines' own cells kept meanwhile.
    struct Line {
        uint32_t unit;
        bool returned;
        Money sl, dj;
    };
    LineKeys codes, units;
    LineTexts lineCodes;
    std::vector<Line> lines;
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        lineCodes.addOf(c, 0);
        lines.push_back(Line{units.keyOf(c, 1), c.integer(2) == 3, c.money(3), c.money(4)});
    });
    const std::vector<uint32_t> lineCode = codes.keys(lineCodes);
    std::vector<Group> groups;
    KeyChains chains;  // by code key
    for (size_t l = 0; l < lines.size(); ++l) {
        // A goods' first group, met at random, is fetched a few lines before.
        if (l + 8 < lines.size())
            if (const uint32_t ahead = chains.first(lineCode[l + 8]); ahead != KeyChains::kNone) __builtin_prefetch(&groups[ahead]);
        const Line& line = lines[l];
        const uint32_t i = chains.find(
            lineCode[l], [&](uint32_t at) { return groups[at].unit == line.unit && groups[at].returned == line.returned; },
            [&] { groups.push_back(Group{line.unit, line.returned, {}, {}, {}}); });
        // Nulls read as zero add nothing (see LineSums).
        Group& s = groups[i];
        const Money abs = line.sl < Money() ? -line.sl : line.sl;
        s.rksl += line.sl;
        s.thsl += abs;
        s.amount += line.dj * abs;
    }
    const SeenGoods goods = filtersGoods(f) ? SeenGoods(db, goodsQuery(f, QStringLiteral("p.P_Name, p.P_Type, k.NoteName")), codes)
                                            : SeenGoods(db, QStringLiteral(", P_Name, P_Type"), false, codes);
    // Per goods shown: purchases before returns, units in order, the first
    // group gives the goods' unit and its average price.
    const std::vector<uint32_t> codeRank = codes.ranks(), unitRank = units.ranks();
    const auto before = [&](const Group& a, const Group& b) {
        return std::pair(a.returned, unitRank[a.unit]) < std::pair(b.returned, unitRank[b.unit]);
    };
    struct Row {
        uint32_t code, unit;
        Money jhsl, thsl, zsl, dj, zje;
    };
    std::vector<Row> rows;
    for (uint32_t g = 0; g < chains.keys(); ++g) {
        if (chains.first(g) == KeyChains::kNone || !goods.of(g)) continue;
        uint32_t first = chains.first(g);
        for (uint32_t i = chains.next(first); i != KeyChains::kNone; i = chains.next(i))
            if (before(groups[i], groups[first])) first = i;
        const Group& head = groups[first];
        Row r{g, head.unit, {}, {}, {}, head.thsl == Money() ? Money() : head.amount / head.thsl, {}};
        for (uint32_t i = chains.first(g); i != KeyChains::kNone; i = chains.next(i)) {
            const Group& s = groups[i];
            if (!s.returned) {
                r.jhsl += s.rksl;
                r.zsl += s.rksl;
            } else {
                r.thsl += s.thsl;
                r.zsl -= s.thsl;
            }
        }
        r.zje = r.dj * r.zsl;
        rows.push_back(r);
    }
    // Largest amount first, goods in code order among equal amounts.
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return a.zje != b.zje ? a.zje > b.zje : codeRank[a.code] < codeRank[b.code];
    });
    ResultSet out({Column::of("spid"), Column::of("spmc"), Column::of("dw"), Column::of("gg"), Column::of("splx"), Column::of("jhsl", true),
                   Column::of("thsl", true), Column::of("zsl", true), Column::of("dj", true), Column::of("zje", true)});
    out.reserve(rows.size());
    // In amount order the rows meet their goods at random: a goods' cells,
    // then the strings they share, are fetched some rows ahead.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i + 2 * kAhead < rows.size()) goods.fetchCellsOf(rows[i + 2 * kAhead].code, codes);
        if (i + kAhead < rows.size()) goods.fetchTextsOf(rows[i + kAhead].code, codes);
        const Row& r = rows[i];
        const Value* g = goods.of(r.code);
        auto& row = out.newRow();
        for (const Value* v : {&codes.text(r.code), &g[0], &units.text(r.unit), &g[1], &g[2]}) row.push_back(*v);
        for (const Money m : {r.jhsl, r.thsl, r.zsl, r.dj, r.zje}) row.emplace_back(m);
    }
    return out;
}

KindSums::KindSums(DbConnection& db, const BoundQuery& q, int keys)
{
    for (int i = 0; i < keys; ++i) texts[i].withoutTexts();
    // The groups of a first key are chained from it: a first key has few.
    KeyChains chains;
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        Group key{{0, 0, 0}, c.integer(keys), {}, {}};
        for (int i = 0; i < keys; ++i) key.key[i] = texts[i].keyOf(c, i);
        const uint32_t at = chains.find(
            key.key[0],
            [&](uint32_t g) { return groups[g].key[1] == key.key[1] && groups[g].key[2] == key.key[2] && groups[g].kind == key.kind; },
            [&] { groups.push_back(key); });
        // Nulls read as zero add nothing (see LineSums).
        Group& g = groups[at];
        const Money sl = c.money(keys + 1), abs = sl < Money() ? -sl : sl;
        g.sl += abs;
        g.je += abs * c.money(keys + 3) * c.money(keys + 2);
    });
}

ResultSet summaryByCategory(DbConnection& db, const Filter& f)
{
    // The lines added up per goods and kind as they are read; the goods,
    // filtered, with their categories from one read of the goods.
    BoundQuery q(QStringLiteral("select c.P_ID, c.Zt, c.Sl, c.Dj, c.dzl from StockChange c where 1=1"));
    rowFilters(q, f);
    const KindSums sums(db, q, 1);
    const SeenGoods goods = filtersGoods(f) ? SeenGoods(db, goodsQuery(f, QStringLiteral("k.NoteName, k.Child_Num")), sums.texts[0])
                                            : SeenGoods(db, QString(), true, sums.texts[0]);
    // Per category name, kind and category, in category order.
    LineKeys names, ids;
    std::vector<std::pair<uint32_t, uint32_t>> categoryOf(sums.texts[0].size(), {LineKeys::kNone, LineKeys::kNone});
    std::vector<NamedGroup> groups;
    std::map<std::tuple<uint32_t, int64_t, uint32_t>, size_t> at;
    for (const KindSums::Group& s : sums.groups) {
        const Value* g = goods.of(s.key[0]);
        if (!g) continue;
        auto& [n, i] = categoryOf[s.key[0]];
        if (n == LineKeys::kNone) {
            const Value& name = g[0];
            const Value& id = g[1];
            n = names.key(name.toString().toUtf8(), name.isNull());
            i = ids.key(id.toString().toUtf8(), id.isNull());
        }
        const auto key = std::tuple(n, s.kind, i);
        const auto [it, added] = at.emplace(key, groups.size());
        if (added) groups.push_back(NamedGroup{n, i, s.kind, {}, {}});
        groups[it->second].sl += s.sl;
        groups[it->second].je += s.je;
    }
    return mergeGroups(groups, names, ids, "splx", "lxid");
}

ResultSet summaryBySupplier(DbConnection& db, const Filter& f)
{
    // The lines added up per supplier name, kind and supplier as they are
    // read; lines of goods not on file (or filtered out) are left out.
    BoundQuery gq(QStringLiteral("select p.P_ID from PartBasic p where 1=1"));
    goodsFilters(gq, f, QStringLiteral("p.P_ID"), true, true);
    // The goods' codes as the database compares them.
    ByteKeys shown;
    std::string folded;
    const auto fold = [&](QByteArrayView code) -> const std::string& {
        folded.clear();
        appendNocase(folded, code);
        return folded;
    };
    db.eachRow(gq.text(), gq.params(), [&](const RowCursor& c) { shown.insert(fold(c.utf8(0))); });
    BoundQuery q(QStringLiteral("select c.DW_Name, c.DW_ID, c.P_ID, c.Zt, c.Sl, c.Dj, c.dzl from StockChange c where 1=1"));
    rowFilters(q, f);
    LineKeys names, ids;
    std::vector<NamedGroup> groups;
    // Whether the line's goods is on file, kept while the code repeats.
    std::string lastCode;
    bool lastRead = false, lastOnFile = false;
    // A supplier's groups are chained from its id; a line of the group of
    // the line before it finds it at once.
    KeyChains chains;
    uint32_t last = LineKeys::kNone;
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        // A null code reads as the empty text, as before.
        const QByteArrayView code = c.utf8(2);
        if (!lastRead || QByteArrayView(lastCode) != code) {
            lastCode.assign(code.data(), size_t(code.size()));
            lastOnFile = shown.find(fold(code)) >= 0;
            lastRead = true;
        }
        if (!lastOnFile) return;
        const uint32_t name = names.keyOf(c, 0), id = ids.keyOf(c, 1);
        const int64_t kind = c.integer(3);
        const auto same = [&](uint32_t at) { return groups[at].name == name && groups[at].id == id && groups[at].kind == kind; };
        if (last == LineKeys::kNone || !same(last))
            last = chains.find(id, same, [&] { groups.push_back(NamedGroup{name, id, kind, {}, {}}); });
        // Nulls read as zero add nothing (see LineSums).
        NamedGroup& g = groups[last];
        const Money sl = c.money(4), abs = sl < Money() ? -sl : sl;
        g.sl += abs;
        g.je += abs * c.money(6) * c.money(5);
    });
    return mergeGroups(groups, names, ids, "ghsmc", "ghsid");
}

ResultSet summaryLines(DbConnection& db, const Filter& f, int by, const QString& key)
{
    BoundQuery q(QStringLiteral("select c.id, c.Date_Time, c.DW_Name, c.W_Name, c.P_ID, p.P_Name, p.P_Unit, c.ch, c.ys, c.Dj as dj,"
                                " c.Sl as sl, mmul(c.Dj, c.Sl) as zje from StockChange c join PartBasic p on p.P_ID = c.P_ID where 1=1"));
    Filter g = f;
    g.categories.clear();
    g.text.clear();
    if (by == 2) g.supplier.clear();
    lineFilters(q, g, false, false);
    const QString k = q.bind(Value(key));
    q.sql(by == 0 ? QStringLiteral(" and c.P_ID = ") + k
                  : by == 1 ? QStringLiteral(" and p.P_Specifications = ") + k : QStringLiteral(" and c.DW_ID = ") + k);
    q.sql(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

ResultSet priceLines(DbConnection& db, const Filter& f)
{
    const bool goodsFilter = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    // Unfiltered, the goods names come from one read of the goods instead of
    // a look-up for every one of the period's lines.
    BoundQuery q(QStringLiteral("select c.id, c.Date_Time, c.DW_Name, c.W_Name, c.P_ID, %1 as P_Name, c.T_P_Unit, c.Dj as dj, c.Sl as sl,"
                                " mmul(c.Dj, c.Sl) as zje from StockChange c%2 where c.Zt = 2")
                     .arg(goodsFilter ? QStringLiteral("p.P_Name") : QStringLiteral("''"),
                          goodsFilter ? QStringLiteral(" join PartBasic p on p.P_ID = c.P_ID") : QString()));
    q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    if (goodsFilter) {
        q.contains({QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                    QStringLiteral("p.P_Tm")},
                   f.text);
        if (!f.categories.isEmpty()) q.sql(QStringLiteral(" and p.P_Specifications in (") + q.bindList(f.categories) + QLatin1Char(')'));
    }
    q.sql(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
    ResultSet rs = q.select(db);
    if (goodsFilter) return rs;
    GoodsTable(db).fillNames(rs, 4, 5);
    return rs;
}

std::vector<Point> trend(const ResultSet& rows, const QString& goods)
{
    std::vector<Point> out;
    const int id = rows.indexOf(QStringLiteral("P_ID")), dt = rows.indexOf(QStringLiteral("Date_Time")),
              zje = rows.indexOf(QStringLiteral("zje"));
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.at(i, id).toString() == goods) out.push_back({rows.at(i, dt).toString().left(10), rows.at(i, zje).toMoney()});
    return out;
}

QString monthCaption(int month)
{
    static const char* const names[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

ResultSet monthly(DbConnection& db, const Filter& f, int year)
{
    // The goods' own columns come from one read of the goods, the goods
    // filters as a semi-join.
    BoundQuery q(QStringLiteral("select c.P_ID, c.Date_Time, c.Sl, c.Dj, c.dzl from StockChange c where c.Zt in (1, 2, 3)"));
    q.period(QStringLiteral("c.Date_Time"), QDate(year, 1, 1), QDate(year, 12, 31));
    q.equalsIfSet(QStringLiteral("c.W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier);
    if (!f.categories.isEmpty() || !f.text.trimmed().isEmpty()) {
        q.sql(QStringLiteral(" and c.P_ID in (select p.P_ID from PartBasic p where 1=1"));
        if (!f.categories.isEmpty()) q.sql(QStringLiteral(" and p.P_Specifications in (") + q.bindList(f.categories) + QLatin1Char(')'));
        q.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")}, f.text);
        q.sql(QStringLiteral(")"));
    }
    // Added up per spelling of the goods code and per month (the number in
    // the date's sixth and seventh characters) as the lines are read; the
    // spellings are put into the goods they stand for afterwards (the sums
    // are whole numbers, so adding them up in two steps gives the same
    // totals). The lines come month by month, so a line's month is mostly
    // the line before's: the sums are kept month by month, and the month
    // being read stays in the cache.
    struct Month {
        Money sl, je;
    };
    using Months = std::array<Month, 12>;
    CodeSpellings spellings(8192);
    std::array<std::vector<Month>, 12> sums;  // by month, then spelling
    std::string lastPrefix;
    int month = 0;
    bool first = true;
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        const uint32_t code = spellings.of(c, 0);
        const QByteArrayView date = c.utf8(1), prefix = date.first(std::min<qsizetype>(7, date.size()));
        if (first || QByteArrayView(lastPrefix) != prefix) {
            first = false;
            lastPrefix.assign(prefix.data(), size_t(prefix.size()));
            month = QString::fromUtf8(prefix).mid(5, 2).toInt();
        }
        if (month < 1 || month > 12) return;  // the goods is still shown
        // Nulls read as zero add nothing (see LineSums).
        std::vector<Month>& of = sums[size_t(month - 1)];
        if (code >= of.size()) of.resize(spellings.size());
        Month& s = of[code];
        const Money sl = c.money(2);
        s.sl += sl;
        s.je += sl * c.money(3) * c.money(4);
    });
    LineKeys codes;
    const std::vector<uint32_t> keyOf = spellings.keysIn(codes);
    // A code's spellings, chained in the order they were read.
    std::vector<uint32_t> firstOf(codes.size(), UINT32_MAX), next(spellings.size(), UINT32_MAX), lastOf(codes.size(), UINT32_MAX);
    for (uint32_t n = 0; n < spellings.size(); ++n) {
        const uint32_t k = keyOf[n];
        (lastOf[k] == UINT32_MAX ? firstOf[k] : next[lastOf[k]]) = n;
        lastOf[k] = n;
    }
    const std::vector<uint32_t> rank = codes.ranks();
    std::vector<uint32_t> order(codes.size());
    for (uint32_t k = 0; k < codes.size(); ++k) order[rank[k]] = k;
    const SeenGoods goods(db, BoundQuery(QStringLiteral("select P_ID, P_Name, P_Unit, P_Type from PartBasic")), codes);
    std::vector<Column> cols{Column::of("spid"), Column::of("spmc"), Column::of("dw"),
                             Column::of("gg"), Column::of("zsl", true), Column::of("zje", true)};
    for (int mth = 1; mth <= 12; ++mth) {
        const QByteArray sl = "sl" + QByteArray::number(mth), je = "je" + QByteArray::number(mth);
        cols.push_back(Column::of(sl.constData(), true));
        cols.push_back(Column::of(je.constData(), true));
    }
    ResultSet out(cols);
    // Each goods on file a row, its months side by side. The rows go in
    // code order, which meets the goods' cells, texts and sums far from
    // the last row's: those of the rows a few ahead are fetched into the
    // cache while this one is made (the cells and sums, then the strings
    // the cells hold).
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 2 * kAhead < order.size()) {
            const uint32_t a = order[i + 2 * kAhead];
            goods.fetchCellsOf(a, codes);
            const uint32_t n = firstOf[a];
            for (const std::vector<Month>& m : sums)
                if (n < m.size()) __builtin_prefetch(&m[n]);
        }
        if (i + kAhead < order.size()) goods.fetchTextsOf(order[i + kAhead], codes);
        const uint32_t g = order[i];
        const Value* cells = goods.of(g);
        if (!cells) continue;  // goods no longer on file
        auto& row = out.newRow();
        row.push_back(Value(codes.text(g).toString()));
        row.insert(row.end(), cells, cells + goods.width());
        Months total{};
        for (uint32_t n = firstOf[g]; n != UINT32_MAX; n = next[n])
            for (size_t mth = 0; mth < 12; ++mth)
                if (n < sums[mth].size()) {
                    total[mth].sl += sums[mth][n].sl;
                    total[mth].je += sums[mth][n].je;
                }
        Money zsl, zje;
        for (const Month& m : total) {
            zsl += m.sl;
            zje += m.je;
        }
        row.emplace_back(zsl);
        row.emplace_back(zje);
        for (const Month& m : total) {
            row.emplace_back(m.sl);
            row.emplace_back(m.je);
        }
    }
    return out;
}

std::vector<Point> monthPoints(const ResultSet& rows, int row, bool quantities)
{
    std::vector<Point> out;
    for (int mth = 1; mth <= 12; ++mth) out.push_back({monthCaption(mth), rows.at(row, 4 + 2 * mth + (quantities ? 0 : 1)).toMoney()});
    return out;
}

ResultSet serialStock(DbConnection& db, const QString& supplier, const QString& text, const QDate& today)
{
    // From the rows that hold a serial now (far fewer than the purchases of
    // serials) to the serial's purchase rows: the cross join keeps that order
    // and "+b.Zt" makes the purchase rows come by their serial. Without a
    // text filter the goods names come from one read of the goods.
    const bool withText = !text.trimmed().isEmpty();
    BoundQuery q(QStringLiteral(
                     "select b.Date_Time, b.DW_Name as dw_Name, b.DW_ID as dw_id, h.P_ID, %1 as P_Name, b.ch, b.ys, b.Dj as dj"
                     " from StockChange h cross join StockChange b%2"
                     " where h.T_SL > 0 and (h.Zt = 1 or h.Zt = 2 or h.Zt = 5 or h.Zt = 8 or h.Zt = 10 or h.Zt = 12 or h.Zt = 16)"
                     " and h.ch <> '' and b.ch = h.ch and +b.Zt = 2 and b.ch <> ''")
                     .arg(withText ? QStringLiteral("p.P_Name") : QStringLiteral("''"),
                          withText ? QStringLiteral(" join PartBasic p on p.P_ID = h.P_ID") : QString()));
    if (withText)
        q.contains({QStringLiteral("b.ch"), QStringLiteral("h.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    q.sql(QStringLiteral(" order by b.Date_Time, b.Auto_ID"));
    const ResultSet r = q.select(db);
    std::optional<GoodsTable> goods;
    if (!withText) goods.emplace(db);
    std::vector<Column> cols{Column::of("Date_Time"), Column::of("zl"), Column::of("dw_Name"), Column::of("dw_id"),   Column::of("P_ID"),
                             Column::of("P_Name"),    Column::of("ch"), Column::of("ys"),      Column::of("dj", true)};
    cols[1].declType = QStringLiteral("INTEGER");
    ResultSet out(cols);
    out.reserve(size_t(r.rowCount()));
    const SameText ofSupplier(supplier);
    for (int i = 0; i < r.rowCount(); ++i) {
        if (!ofSupplier(r.at(i, 1))) continue;
        Value name = r.at(i, 4);
        if (goods) {
            const int k = goods->find(r.at(i, 3));
            if (k < 0) continue;  // goods no longer on file, as a join leaves them out
            name = goods->rows.at(k, 1);
        }
        const QDate bought = dateOf(r.at(i, 0).toString());
        out.addRow({r.at(i, 0), Value(int64_t(bought.isValid() ? bought.daysTo(today) + 1 : 0)), r.at(i, 1), r.at(i, 2), r.at(i, 3),
                    name, r.at(i, 5), r.at(i, 6), r.at(i, 7)});
    }
    return out;
}

ResultSet serialSales(DbConnection& db, const Filter& f)
{
    BoundQuery q(QStringLiteral(
        "select s.id, b.DW_Name as dw_name, b.DW_ID as dw_id, b.Date_Time as jhrq, s.Date_Time as xsrq, s.W_Name as w_name, s.P_ID,"
        " p.P_Name, b.ch, b.ys, b.Dj as jhdj, s.Dj as xsdj"
        " from StockChange b join StockChange s on s.ch = b.ch and s.Zt = 4 and s.ch <> '' join PartBasic p on p.P_ID = s.P_ID"
        " where b.Zt = 2 and b.ch <> '' and b.T_SL = 0"));
    q.period(QStringLiteral("s.Date_Time"), f.from, f.to);
    q.contains({QStringLiteral("b.ch"), QStringLiteral("s.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, f.text);
    q.sql(QStringLiteral(" order by s.Date_Time, s.Auto_ID, b.Auto_ID"));
    ResultSet rs = q.select(db);
    if (f.supplier.isEmpty()) return rs;
    const SameText ofSupplier(f.supplier);
    ResultSet kept(rs.columns());
    for (int i = 0; i < rs.rowCount(); ++i)
        if (ofSupplier(rs.at(i, 1))) kept.addRow(std::move(rs.row(i)));
    return kept;
}

ResultSet goodsSales(DbConnection& db, const Filter& f)
{
    // The period's purchase and return lines added up here as they are
    // read: a year's lines form nearly as many supplier-and-goods groups as
    // there are lines, and the database's sort of them on three texts costs
    // more than reading them. The goods text filter is a semi-join.
    BoundQuery pq(QStringLiteral("select c.DW_ID, c.DW_Name, c.P_ID, c.Sl, c.Dj, c.dzl from StockChange c where c.Zt in (2, 3)"));
    pq.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    if (!f.supplier.isEmpty()) pq.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier);
    if (!f.text.trimmed().isEmpty()) {
        pq.sql(QStringLiteral(" and c.P_ID in (select p.P_ID from PartBasic p where 1=1"));
        pq.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")}, f.text);
        pq.sql(QStringLiteral(")"));
    }
    // Each line's group as three numbers (supplier id, goods code, supplier
    // name); a group shows the texts as they were first read. Codes equal
    // without case are one goods, as the goods' codes are unique so.
    struct Group {
        uint32_t id, code, name;
        LineSums sums;
    };
    LineKeys ids, names, codes;
    std::vector<Group> groups;  // a line each, until they are merged below
    // The codes are given their keys after the read (see LineKeys::keys()).
    LineTexts lineCodes;
    db.eachRow(pq.text(), pq.params(), [&](const RowCursor& c) {
        Group& line = groups.emplace_back(Group{ids.keyOf(c, 0), LineKeys::kNone, names.keyOf(c, 1), {}});
        lineCodes.addOf(c, 2);
        line.sums.add(c, 3);
    });
    {
        const std::vector<uint32_t> keys = codes.keys(lineCodes);
        for (size_t i = 0; i < groups.size(); ++i) groups[i].code = keys[i];
    }
    const uint32_t bought = uint32_t(codes.size());  // the codes below were bought

    // Sales and stock belong to the goods, added up for the goods bought.
    // The sale lines through their covering index (its condition word for word).
    // A goods' sums side by side: a line meets them in one place.
    struct Sums {
        LineSums sold;
        Money cost, inStock, stockValue;
    };
    std::vector<Sums> of(bought);
    BoundQuery sq(QStringLiteral("select c.P_ID, c.Sl, c.Dj, c.dzl, c.Cb from StockChange c where (c.Zt = 4 or c.Zt = 5)"));
    sq.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    // A line's amounts are kept until its goods is found (after the read,
    // see LineKeys::found()).
    struct Sale {
        LineSums sold;
        Money cost;
    };
    std::vector<Sale> sales;
    LineTexts saleCodes;
    db.eachRow(sq.text(), sq.params(), [&](const RowCursor& c) {
        saleCodes.addOf(c, 0);
        Sale& s = sales.emplace_back();
        s.sold.add(c, 1);
        s.cost = c.money(1) * c.money(4);
    });
    {
        // Goods not bought get no key; a null code meets no goods.
        const std::vector<uint32_t> keys = codes.found(saleCodes);
        for (size_t i = 0; i < sales.size(); ++i) {
            if (i + 8 < sales.size() && keys[i + 8] < bought) __builtin_prefetch(&of[keys[i + 8]]);
            if (keys[i] >= bought) continue;
            Sums& s = of[keys[i]];
            s.sold.sl += sales[i].sold.sl;
            s.sold.je += sales[i].sold.je;
            s.cost += sales[i].cost;
        }
    }
    // The stock rows' quantities and values (each row's product rounded as
    // the database's mmul rounds it; a null adds nothing), a goods' rows
    // side by side in the code order of the stock list's covering index:
    // each run of one code is added up as it is read, and its goods found
    // after the read.
    struct Held {
        Money inStock, stockValue;
    };
    std::vector<Held> runs;
    LineTexts runCodes;
    db.eachRow(QStringLiteral("select s.P_ID, s.Part_SL, s.Part_CB from Stock s order by s.P_ID"), {}, [&](const RowCursor& c) {
        // A null code is looked up as the empty text, as before.
        const QByteArrayView code = c.utf8(0);
        if (runs.empty() || !ByteKeys::same(runCodes[runCodes.size() - 1], code)) {
            runCodes.add(code, false);
            runs.emplace_back();
        }
        const Money sl = c.money(1);
        runs.back().inStock += sl;
        runs.back().stockValue += sl * c.money(2);
    });
    {
        const std::vector<uint32_t> keys = codes.found(runCodes);
        for (size_t r = 0; r < runs.size(); ++r) {
            if (keys[r] >= bought) continue;
            of[keys[r]].inStock += runs[r].inStock;
            of[keys[r]].stockValue += runs[r].stockValue;
        }
    }
    // Goods no longer on file are left out, as a join leaves them out.
    const SeenGoods goods(db, BoundQuery(QStringLiteral("select P_ID, P_Name, P_Unit, P_Type from PartBasic")), codes);

    // Into the list's order: supplier id, goods, supplier name; each
    // group's lines side by side, merged into its first.
    const std::vector<uint32_t> idRank = ids.ranks(), nameRank = names.ranks(), codeRank = codes.ranks();
    std::vector<Placed> order;
    order.reserve(groups.size());
    for (uint32_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (goods.of(g.code)) order.push_back(Placed{{idRank[g.id], codeRank[g.code], nameRank[g.name]}, i});
    }
    sortPlaced(order, {ids.size(), codes.size(), names.size()});

    ResultSet out({Column::of("ghsid"), Column::of("ghsmc"), Column::of("spid"), Column::of("spmc"), Column::of("dw"), Column::of("gg"),
                   Column::of("jhsl", true), Column::of("jhzje", true), Column::of("xssl", true), Column::of("xszje", true),
                   Column::of("xscb", true), Column::of("xslr", true), Column::of("kcsl", true), Column::of("kczje", true)});
    out.reserve(order.size());
    // The rows take the goods' texts in code order within a supplier, so
    // nearly every row meets texts (and sums) far from the last row's: the
    // lines a few rows ahead are fetched into the cache while this one is
    // made, in three steps (the line, then the goods' cells and sums, then
    // the strings the cells share).
    constexpr size_t kAhead = 8;
    const auto lineAhead = [&](size_t at) -> const Group* { return at < order.size() ? &groups[order[at].line] : nullptr; };
    for (size_t i = 0; i < order.size();) {
        if (const Group* a = lineAhead(i + 3 * kAhead)) __builtin_prefetch(a);
        if (const Group* a = lineAhead(i + 2 * kAhead)) {
            goods.fetchCellsOf(a->code, codes);
            __builtin_prefetch(&of[a->code]);
        }
        if (const Group* a = lineAhead(i + kAhead)) goods.fetchTextsOf(a->code, codes);
        const Group& first = groups[order[i].line];
        LineSums sums = first.sums;
        for (++i; i < order.size(); ++i) {
            const Group& g = groups[order[i].line];
            if (g.id != first.id || g.code != first.code || g.name != first.name) break;
            sums.sl += g.sums.sl;
            sums.je += g.sums.je;
        }
        const uint32_t k = first.code;
        const Value* g = goods.of(k);
        const Sums& s = of[k];
        const Money xszje = s.sold.je, xscb = s.cost;
        auto& r = out.newRow();
        r.push_back(ids.text(first.id));
        r.push_back(names.text(first.name));
        r.push_back(codes.text(k));
        r.insert(r.end(), g, g + goods.width());
        for (const Money m : {sums.sl, sums.je, s.sold.sl, xszje, xscb, xszje - xscb, s.inStock, s.stockValue}) r.emplace_back(m);
    }
    return out;
}

ResultSet goodsMoves(DbConnection& db, const Filter& f, const QString& goods, int kind)
{
    BoundQuery q(QStringLiteral("select c.id, c.Date_Time, c.W_Name, c.P_ID, p.P_Name, p.P_Unit, c.ch, c.ys, c.Dj as dj, c.Sl as sl, c.dzl,"
                                " mmul(mmul(c.Dj, c.Sl), c.dzl) as zje from StockChange c join PartBasic p on p.P_ID = c.P_ID where 1=1"));
    q.sql(QStringLiteral(" and c.P_ID = ") + q.bind(Value(goods)));
    q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    q.sql(kind == 1 ? QStringLiteral(" and c.Zt in (2, 3)") : kind == 2 ? QStringLiteral(" and c.Zt in (4, 5)")
                                                                        : QStringLiteral(" and c.Zt in (2, 3, 4, 5)"));
    q.sql(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

ResultSet events(DbConnection& db, const Filter& f, int kind)
{
    BoundQuery q(QStringLiteral(
        "select id, case when dj_zt = 1 then '采购进货' when dj_zt = 2 then '采购退货' when dj_zt = 3 then '我方付款' else '' end as sjlx,"
        " Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, Personnel_Name, YF_je, SF_je, YH_je, YFK_JE,"
        " mvalue(coalesce(YF_je,0)-coalesce(SF_je,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0)) as qk, Settlement, bz, dj_zt as Dj_zt, Sm as sm"
        " from PJ_RK where 1=1"));
    q.period(QStringLiteral("Date_Time"), f.from, f.to);
    if (kind >= 1 && kind <= 3) q.sql(QStringLiteral(" and dj_zt = ") + q.bind(Value(kind)));
    if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q.select(db);
}

}  // namespace PurchaseAnalyses

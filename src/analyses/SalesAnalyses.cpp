#include "db/KeyRows.h"
#include "SalesAnalyses.h"

#include "core/ByteKeys.h"
#include "core/SortRuns.h"

#include "db/BoundQuery.h"

#include <QHash>

#include <array>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace SalesAnalyses {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The sale and return lines (c), written as the partial covering index
// ix_StockChange_sale_lines is, so that the period's lines are read from
// the index alone.
const QString kSaleLines = S("(c.Zt = 4 or c.Zt = 5)");

// The sums of SaleReturnMerge over movement lines c.
const QString kAmount = S("mmul(mmul(c.Sl, c.dzl), c.Dj)");
const QString kCost = S("mmul(c.Cb, c.Sl)");
// (The profit lr = je - cb is left to the merge: one product less a line.)
QString mergeSums()
{
    return S("mvalue(sum(c.Sl)) as sl, mvalue(sum(%1)) as je, mvalue(sum(%2)) as cb").arg(kAmount, kCost);
}
// A line's amount in the drill-downs: price × quantity × discount.
const QString kLineAmount = S("mmul(mmul(c.Dj, c.Sl), c.dzl) as zje");



// Sale and return lines added up per key, kept here rather than in the
// statement: an engine groups by sorting the period's lines on their text
// keys, which costs several times the read itself, where a year holds a
// hundred thousand lines and some ten thousand keys. The sums are those
// of mergeSums (null counting as 0); the groups come in the order of their
// keys as a grouping statement sorts them: null first, then numbers, then
// texts, latin letters without regard to case.
class LineGroups {
public:
    // `keepKeys` false: the groups keep only their keys' bytes, for a view
    // that shows none of the keys' values.
    explicit LineGroups(QStringList keys, bool keepKeys = true) : keys_(std::move(keys)), keep_(keepKeys) {}

    // A group as the visits give it: its keys' values (null when they are
    // not kept), the first key as the groups compare it (its UTF-8, latin
    // capitals made small; `firstIsText` false when it is null), the last
    // key's number as of() reads it, and the sums.
    struct Sums {
        uint32_t index;  // the group's number, in the order first reached
        const Value* key;
        std::string_view first;
        bool firstIsText;
        int64_t last;
        Money sl, je, cb;
    };

    void add(const std::vector<Value>& key, Money sl, Money je, Money cb)
    {
        k_.clear();
        for (const Value& v : key) append(v);
        Group& g = group(0, [&](std::vector<Value>& out) { out.insert(out.end(), key.begin(), key.end()); });
        g.sl += sl.raw();
        g.je += je.raw();
        g.cb += cb.raw();
    }
    // The rows of `q`, selecting the keys' texts and zt (the last key),
    // then sl dzl dj cb, added up as they are read, the groups named
    // `keys`.
    static LineGroups of(DbConnection& db, const BoundQuery& q, QStringList keys, bool keepKeys = true)
    {
        LineGroups g(std::move(keys), keepKeys);
        const int n = int(g.keys_.size());
        // The keys before zt are texts (or null): equal ones, as a unit or
        // a goods number of a sale and of a return, share one string.
        TextCells texts(n);
        db.eachRow(q.text(), q.params(), [&](const RowCursor& r) {
            g.k_.clear();
            for (int c = 0; c + 1 < n; ++c) {
                if (r.isNull(c))
                    g.k_ += '\1';
                else
                    g.appendText(r.utf8(c));
            }
            const int64_t zt = r.integer(n - 1);
            g.appendLast(zt);
            const int64_t sl = r.money(n).raw();
            Group& x = g.group(zt, [&](std::vector<Value>& out) {
                for (int c = 0; c + 1 < n; ++c) {
                    if (r.isNull(c)) {
                        out.emplace_back();
                    } else {
                        const QByteArrayView t = r.utf8(c);
                        out.emplace_back(texts.text(c, t.data(), t.size()));
                    }
                }
                out.push_back(r.value(n - 1));
            });
            x.sl += sl;
            x.je += Money::mulRaw(Money::mulRaw(sl, r.money(n + 1).raw()), r.money(n + 2).raw());
            x.cb += Money::mulRaw(r.money(n + 3).raw(), sl);
        });
        return g;
    }
    // Visits the groups in their keys' order: f(Sums).
    template <typename F>
    void inOrder(F&& f) const
    {
        // Ordered by the keys' first sixteen bytes as two numbers (a goods
        // number with its unit and kind mostly fits), the rest of the bytes
        // only where those are equal: as the bytes compare.
        struct At {
            uint64_t prefix[2];
            uint32_t group;
        };
        std::vector<At> order;
        order.reserve(groups_.size());
        for (size_t i = 0; i < groups_.size(); ++i) order.push_back({{groups_[i].prefix[0], groups_[i].prefix[1]}, uint32_t(i)});
        std::sort(order.begin(), order.end(), [this](const At& a, const At& b) {
            if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
            if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
            return bytesOf(groups_[a.group]) < bytesOf(groups_[b.group]);
        });
        for (const At& a : order) f(sums(a.group));
    }
    // Visits the groups in the order they were first reached: f(Sums).
    template <typename F>
    void each(F&& f) const
    {
        for (size_t i = 0; i < groups_.size(); ++i) f(sums(i));
    }
    size_t size() const { return groups_.size(); }
    // Latin capitals made small in `t`, as the groups compare keys.
    static void fold(std::string& out, QByteArrayView t)
    {
        out.clear();
        appendNocase(out, t);
    }
    // The keys' columns, then sl je cb, in the keys' order.
    ResultSet rows() const
    {
        std::vector<Column> cols;
        for (const QString& k : keys_) cols.push_back(Column::of(k.toLatin1().constData()));
        for (const char* c : {"sl", "je", "cb"}) cols.push_back(Column::of(c, true));
        ResultSet out(std::move(cols));
        out.reserve(groups_.size());
        const size_t n = size_t(keys_.size());
        inOrder([&out, n](const Sums& g) {
            auto& row = out.newRow();
            row.insert(row.end(), g.key, g.key + n);
            row.push_back(g.sl);
            row.push_back(g.je);
            row.push_back(g.cb);
        });
        return out;
    }

private:
    // A group's key bytes lie in bytes_ (at, size); its keys' values, when
    // kept, in values_ (one per key, in the groups' order).
    struct Group {
        uint64_t prefix[2];  // the first sixteen bytes, highest first, 0 past the end
        uint32_t at, size;
        int64_t last;
        int64_t sl = 0, je = 0, cb = 0;
    };
    std::string_view bytesOf(const Group& g) const { return std::string_view(bytes_).substr(g.at, g.size); }
    std::string_view first(const Group& g) const
    {
        const std::string_view k = bytesOf(g);
        if (k.empty() || k[0] != '\3') return {};
        return k.substr(1, k.find('\0', 1) - 1);
    }
    Sums sums(size_t i) const
    {
        const Group& g = groups_[i];
        return {uint32_t(i), keep_ ? &values_[i * size_t(keys_.size())] : nullptr, first(g), bytes_[g.at] == '\3', g.last,
                Money::fromRaw(g.sl), Money::fromRaw(g.je), Money::fromRaw(g.cb)};
    }
    // The key's part of the group's bytes, which also order the groups:
    // 1 null, 2 and a number's eight bytes, highest first, the sign bit
    // flipped, 3 and the text's UTF-8, latin capitals made small, ended by 0.
    void appendNumber(int64_t v)
    {
        const uint64_t n = uint64_t(v) ^ (uint64_t(1) << 63);
        k_ += '\2';
        for (int shift = 56; shift >= 0; shift -= 8) k_ += char((n >> shift) & 0xFF);
    }
    // The last key's number in fewer bytes, in the same order: a kind
    // (0 to 253) in one byte, numbers below in nine bytes starting 0,
    // numbers above in nine starting 255. Every group of() makes ends so,
    // so that a short key fits a slot of the byte-key table.
    void appendLast(int64_t v)
    {
        k_ += '\2';
        if (v >= 0 && v < 254) {
            k_ += char(v + 1);
            return;
        }
        k_ += char(v < 0 ? 0 : 255);
        const uint64_t n = uint64_t(v) ^ (uint64_t(1) << 63);
        for (int shift = 56; shift >= 0; shift -= 8) k_ += char((n >> shift) & 0xFF);
    }
    void appendText(QByteArrayView t)
    {
        k_ += '\3';
        appendNocase(k_, t);
        k_ += '\0';
    }
    void append(const Value& v)
    {
        switch (v.type()) {
        case Value::Type::Null: k_ += '\1'; break;
        case Value::Type::Int:
        case Value::Type::Money:
        case Value::Type::Real: appendNumber(v.toInt()); break;
        default: appendText(v.toString().toUtf8()); break;
        }
    }
    // The group of the key in k_, made with its keys' values by `makeKey`
    // (appending them) when it is new.
    template <typename MakeKey>
    Group& group(int64_t last, MakeKey&& makeKey)
    {
        bool added = false;
        const size_t n = size_t(at_.insert(k_, &added));
        if (!added) return groups_[n];
        uint64_t prefix[2] = {0, 0};
        for (size_t i = 0; i < 16; ++i) prefix[i / 8] = (prefix[i / 8] << 8) | (i < k_.size() ? uint8_t(k_[i]) : 0);
        groups_.push_back({{prefix[0], prefix[1]}, uint32_t(bytes_.size()), uint32_t(k_.size()), last});
        bytes_ += k_;
        if (keep_) makeKey(values_);
        return groups_.back();
    }
    QStringList keys_;
    bool keep_;
    std::string k_;
    ByteKeys at_;
    std::vector<Group> groups_;
    std::string bytes_;
    std::vector<Value> values_;
};

// The sale and return lines (c) and `joins`, for the line lists: amount
// and profit, both units, the serial and colour. The goods' names and the
// two products are left empty here and filled by lineList.
QString saleLines(const QString& joins)
{
    return S("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, null as P_Name, null as P_Unit, c.T_P_Unit, c.dzl, c.Dj as dj, c.Sl as sl,"
             " null as zje, c.Cb as lr, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.bz, c.ys, c.ch from StockChange c")
           + joins;
}

// The lines of a goods category list (c): the goods of the categories.
void lineCategories(BoundQuery& q, const QStringList& ids)
{
    if (ids.isEmpty()) return;
    q.sql(S(" and c.P_ID in (select P_ID from PartBasic where P_Specifications in (") + q.bindList(ids) + S("))"));
}

// The rows of saleLines (`q`, with no order) with their goods' name and
// unit, zje = dj × sl × dzl and lr = (dj × dzl − cb) × sl, newest first
// (by Date_Time, then Auto_ID, both descending); lines whose goods do not
// exist are left out. A year holds a hundred thousand lines and more: they
// are read one at a time and each row is made once, in its final form; the
// goods are read once and shared, where a look-up of the goods for every
// line would cost more than the lines themselves; and the rows are put in
// order here, where they mostly come in a few runs of date order (one per
// movement kind), rather than sorted by the engine as wide rows.
ResultSet lineList(DbConnection& db, const BoundQuery& q)
{
    enum { Id = 4, Name = 5, Unit = 6, Dzl = 8, Dj = 9, Sl = 10, Zje = 11, Lr = 12, When = 13, Count = 21 };
    // The text columns of saleLines, made as a select makes them.
    static constexpr bool kText[Count] = {false, true, false, true, true, false, false, true, false, false, false,
                                          false, false, true, true, true, true, true, true, true, true};
    // The columns as the statement gives them (no rows: they stand so).
    ResultSet shape = db.select(q.text() + S(" limit 0"), q.params());
    // The lines' goods by their folded number (unique without regard to
    // case, so that it finds them as the tables compare keys): each row
    // keeps its goods' number, and only these goods are made values, once
    // the lines are read.
    ByteKeys goodsIds;
    std::vector<int> goodsOfRow;
    std::string folded;
    // A line's texts: the same as the line before's (the lines of one
    // document) or else made as a select makes them.
    TextCells texts(Count);
    struct Last {
        std::string bytes;
        QString text;
    };
    std::vector<Last> last(Count);
    auto text = [&](int c, QByteArrayView t) -> QString {
        Last& l = last[size_t(c)];
        if (QByteArrayView(l.bytes) != t) {
            l.bytes.assign(t.data(), size_t(t.size()));
            l.text = texts.text(c, t.data(), t.size());
        }
        return l.text;
    };
    std::optional<ResultSet> out;
    // The order's keys of the rows: the date's bytes in `dates`, Auto_ID.
    struct Key {
        size_t at, size;
        int64_t id;
        bool null;
    };
    std::vector<Key> keys;
    std::string dates;
    auto money = [](const RowCursor& r, int c) { return r.isNull(c) ? std::optional<int64_t>() : std::optional<int64_t>(r.money(c).raw()); };
    db.eachRow(q.text(), q.params(), [&](const RowCursor& r) {
        if (!out) {
            std::vector<Column> cols = shape.columns();
            const ResultSet goods = db.select(S("select P_Name, P_Unit from PartBasic limit 0"));
            cols[Name] = goods.column(0);
            cols[Unit] = goods.column(1);
            cols[Zje] = Column::of("zje", true);
            out.emplace(std::move(cols));
        }
        if (r.isNull(Id)) return;
        LineGroups::fold(folded, r.utf8(Id));
        goodsOfRow.push_back(goodsIds.insert(folded));
        const QByteArrayView when = r.utf8(When);
        keys.push_back({dates.size(), size_t(when.size()), r.integer(0), r.isNull(When)});
        dates.append(when.data(), size_t(when.size()));
        auto& row = out->newRow();
        for (int c = 0; c < Count; ++c) {
            if (c == Name || c == Unit || c == Zje || c == Lr) {
                row.emplace_back();  // filled below and once the goods are read
            } else if (kText[c]) {
                if (r.isNull(c))
                    row.emplace_back();
                else
                    row.emplace_back(text(c, r.utf8(c)));
            } else {
                row.push_back(r.value(c));
            }
        }
        const auto dj = money(r, Dj), sl = money(r, Sl), dzl = money(r, Dzl), cost = money(r, Lr);
        if (dj && sl && dzl) row[Zje] = Money::fromRaw(Money::mulRaw(Money::mulRaw(*dj, *sl), *dzl));
        if (dj && dzl && cost && sl) row[Lr] = Money::fromRaw(Money::mulRaw(Money::mulRaw(*dj, *dzl) - *cost, *sl));
        else row[Lr] = Value();
    });
    if (!out) return shape;
    // The goods' name and unit, as a select gives them, the first goods
    // of a folded number standing for it; -1 when there is none.
    struct Named {
        Value name, unit;
    };
    std::vector<Named> named;
    std::vector<int> namedOf(goodsIds.size(), -1);
    db.eachRow(S("select P_ID, P_Name, P_Unit from PartBasic"), {}, [&](const RowCursor& r) {
        if (r.isNull(0)) return;
        LineGroups::fold(folded, r.utf8(0));
        const int n = goodsIds.find(folded);
        if (n < 0 || namedOf[size_t(n)] >= 0) return;
        namedOf[size_t(n)] = int(named.size());
        named.push_back({r.value(1), r.value(2)});
    });
    // Newest first as the engine orders text: null last, then by bytes.
    const std::string_view all(dates);
    auto before = [&](size_t a, size_t b) {
        const Key &x = keys[a], &y = keys[b];
        if (x.null != y.null) return y.null;
        if (const int c = all.substr(x.at, x.size).compare(all.substr(y.at, y.size)); c != 0) return c > 0;
        return x.id > y.id;
    };
    // Read oldest first in runs: taken backwards they are runs of the order.
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
    sortRuns(order.begin(), order.end(), before);
    ResultSet sorted(out->columns());
    sorted.reserve(order.size());
    for (size_t i : order) {
        // Lines whose goods do not exist are left out.
        const int g = namedOf[size_t(goodsOfRow[i])];
        if (g < 0) continue;
        auto& row = out->row(int(i));
        row[Name] = named[size_t(g)].name;
        row[Unit] = named[size_t(g)].unit;
        sorted.addRow(std::move(row));
    }
    return sorted;
}

// The columns a line adds to its group, after its keys.
const QString kLineSums = S("c.Zt, c.Sl, c.dzl, c.Dj, c.Cb");

void kinds(BoundQuery& q, int kind)
{
    q.sql(S(" and ") + kSaleLines);
    if (kind == MoveSale || kind == MoveSaleReturn) q.sql(S(" and c.Zt = ") + q.bind(Value(kind)));
}

// The customer condition: the name as typed, set when it is not blank.
void partner(BoundQuery& q, const QString& column, const QString& name)
{
    if (!name.trimmed().isEmpty()) q.sql(S(" and %1 = %2").arg(column, q.bind(Value(name))));
}

void categories(BoundQuery& q, const QString& column, const QStringList& ids)
{
    if (!ids.isEmpty()) q.sql(S(" and %1 in (").arg(column) + q.bindList(ids) + QLatin1Char(')'));
}

// An empty text in `column` of every row shown as `shown`.
void nameEmpty(ResultSet& rs, const QString& column, const QString& shown)
{
    const int c = rs.indexOf(column);
    for (int i = 0; i < rs.rowCount(); ++i)
        if (rs.at(i, c).toString().isEmpty()) rs.row(i)[size_t(c)] = Value(shown);
}

ResultSet merged(const ResultSet& groups, const QString& key, const QStringList& copied)
{
    ResultSet out = saleReturnMerge(groups, key, copied);
    defaultOrder(out);
    return out;
}

}  // namespace

namespace {

// A hash of a number's bytes with latin capitals made small, in
// kNamedBits: equal under NOCASE gives equal hashes.
constexpr uint32_t kNamedBits = 1u << 16;
uint32_t namedHash(QByteArrayView t)
{
    uint32_t h = 2166136261u;
    for (const char c : t) h = (h ^ uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) * 16777619u;
    return (h ^ (h >> 16)) & (kNamedBits - 1);
}

}  // namespace

ResultSet summary(DbConnection& db, const ReportFilter& f, SummaryBy view)
{
    // The period's lines are read through their covering index alone and
    // added up per the view's key here; the goods and categories are then
    // joined once per key, where a look-up for every line costs most.
    const bool goodsFiltered = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    BoundQuery q;
    switch (view) {
    case ByGoods: q.sql(S("select c.P_ID, c.T_P_Unit, ")); break;
    case ByCategory: q.sql(S("select c.P_ID, ")); break;
    case ByCustomer: q.sql(S("select c.DW_ID, c.DW_Name, ")); break;
    case ByEmployee: q.sql(S("select c.Personnel_Name, ")); break;
    }
    q.sql(kLineSums + S(" from StockChange c where 1=1"));
    q.period(S("c.Date_Time"), f.from, f.to);
    kinds(q, f.kind);
    q.equalsIfSet(S("c.W_Name"), f.warehouse);
    q.equalsIfSet(S("c.Personnel_Name"), f.handler);
    partner(q, S("c.DW_Name"), f.partner);
    if ((view == ByCustomer || view == ByEmployee) && goodsFiltered) {
        // The goods conditions, as a join with the goods would set them.
        q.sql(S(" and c.P_ID in (select p.P_ID from PartBasic p where 1=1"));
        q.contains({S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
        categories(q, S("p.P_Specifications"), f.categories);
        q.sql(S(")"));
    }
    if (view == ByCustomer || view == ByEmployee) {
        const LineGroups g =
            LineGroups::of(db, q, view == ByCustomer ? QStringList{S("khid"), S("khmc"), S("zt")} : QStringList{S("ygmc"), S("zt")});
        ResultSet rows = g.rows();
        if (view == ByEmployee) {
            nameEmpty(rows, S("ygmc"), S("无经办人"));
            return merged(rows, S("ygmc"), {});
        }
        ResultSet out = merged(rows, S("khid"), {S("khmc")});
        nameEmpty(out, S("khmc"), S("无卡会员"));
        return out;
    }

    // By goods and by category: the lines per goods (and unit) first.
    // (The category view shows none of the lines' keys.)
    const LineGroups perGoods = LineGroups::of(
        db, q, view == ByGoods ? QStringList{S("P_ID"), S("T_P_Unit"), S("zt")} : QStringList{S("P_ID"), S("zt")}, view == ByGoods);
    // The goods that the goods conditions keep, and their categories: of
    // the goods read, only those of the period's lines are made values.
    // A goods number is unique without regard to case, so that the folded
    // number finds the goods as the tables compare keys.
    // (The category view shows no goods' texts.)
    BoundQuery gq(view == ByGoods ? S("select p.P_ID, p.P_Name, p.P_Type, p.P_Specifications from PartBasic p where 1=1")
                                  : S("select p.P_ID, null, null, p.P_Specifications from PartBasic p where 1=1"));
    gq.contains({S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
    categories(gq, S("p.P_Specifications"), f.categories);
    struct Goods {
        Value name, type;
        int category = -1;  // in categoryRows
    };
    ByteKeys categoryIds;                     // the goods' category numbers as read
    std::vector<std::vector<int>> categoryRows;  // the rows of each, in their order
    std::vector<Goods> goods;
    ByteKeys ids;                // the folded numbers of the lines' goods
    std::vector<int> goodsOfId;    // their goods, -1 none
    // Each group's number in ids (-1 for a null goods number), and a bit
    // for each folded number's hash, so that the goods pass skips most of
    // the goods the lines do not name before folding their numbers.
    std::vector<int> idOfGroup(perGoods.size(), -1);
    std::vector<uint64_t> named(kNamedBits / 64, 0);
    ids.reserve(perGoods.size());
    perGoods.each([&](const LineGroups::Sums& g) {
        if (!g.firstIsText) return;
        bool added = false;
        idOfGroup[g.index] = ids.insert(g.first, &added);
        if (added) {
            const uint32_t h = namedHash(g.first);
            named[h / 64] |= uint64_t(1) << (h % 64);
        }
    });
    goodsOfId.assign(ids.size(), -1);
    const ResultSet classes = ids.size() == 0 ? ResultSet() : db.select(S("select Child_Num, NoteName from Part_Class order by ID"));
    // A category number may stand on several rows: each makes its own row.
    QMultiHash<QString, int> classesAt;
    for (int i = classes.rowCount() - 1; i >= 0; --i)
        if (!classes.at(i, 0).isNull()) classesAt.insert(KeyRows::folded(classes.at(i, 0).toString()), i);
    if (ids.size() > 0) {
        std::string id;
        TextCells types(1);  // a few hundred types among the goods
        db.eachRow(gq.text(), gq.params(), [&](const RowCursor& r) {
            if (r.isNull(0)) return;
            const QByteArrayView raw = r.utf8(0);
            if (const uint32_t h = namedHash(raw); !(named[h / 64] & (uint64_t(1) << (h % 64)))) return;
            LineGroups::fold(id, raw);
            const int n = ids.find(id);
            if (n < 0 || goodsOfId[size_t(n)] >= 0) return;
            goodsOfId[size_t(n)] = int(goods.size());
            Goods& g = goods.emplace_back();
            if (view == ByGoods) {
                g.name = r.value(1);
                if (!r.isNull(2)) {
                    const QByteArrayView t = r.utf8(2);
                    g.type = Value(types.text(0, t.data(), t.size()));
                }
            }
            if (r.isNull(3)) return;
            const QByteArrayView spec = r.utf8(3);
            g.category = categoryIds.insert(std::string_view(spec.data(), size_t(spec.size())));
            if (size_t(g.category) < categoryRows.size()) return;
            std::vector<int>& rows = categoryRows.emplace_back();
            const QString k = KeyRows::folded(QString::fromUtf8(spec));
            for (auto c = classesAt.constFind(k); c != classesAt.constEnd() && c.key() == k; ++c) rows.push_back(c.value());
        });
    }
    // The number of a group's goods in ids, -1 when the goods is not kept.
    auto goodsOf = [&](const LineGroups::Sums& g) -> int {
        const int n = idOfGroup[g.index];
        return n < 0 || goodsOfId[size_t(n)] < 0 ? -1 : n;
    };
    static const std::vector<int> kNoRows;
    auto categoryOf = [&](const Goods& g) -> const std::vector<int>& { return g.category < 0 ? kNoRows : categoryRows[size_t(g.category)]; };
    if (view == ByCategory) {
        // The goods' sums per category (as read) and kind first: a
        // category then adds up its rows. The cells' order changes nothing,
        // as every category of one folded number adds up the same rows in
        // the same order, so the goods are taken as they were first read.
        struct Cell {
            int64_t zt;
            int category;
            int64_t sl = 0, je = 0, cb = 0;
        };
        std::vector<Cell> cells;
        std::unordered_map<int64_t, size_t> cellAt;
        perGoods.each([&](const LineGroups::Sums& g) {
            const int n = goodsOf(g);
            if (n < 0) return;
            const Goods& p = goods[size_t(goodsOfId[size_t(n)])];
            if (p.category < 0) return;
            const int64_t k = (int64_t(p.category) << 32) ^ uint32_t(g.last);
            auto [at, added] = cellAt.try_emplace(k, cells.size());
            if (added) cells.push_back({g.last, p.category});
            Cell& c = cells[at->second];
            c.sl += g.sl.raw();
            c.je += g.je.raw();
            c.cb += g.cb.raw();
        });
        LineGroups perCategory({S("splx"), S("zt"), S("lxid")});
        for (const Cell& c : cells)
            for (int k : categoryRows[size_t(c.category)])
                perCategory.add({classes.at(k, 1), Value(c.zt), classes.at(k, 0)}, Money::fromRaw(c.sl), Money::fromRaw(c.je),
                                Money::fromRaw(c.cb));
        return merged(perCategory.rows(), S("lxid"), {S("splx")});
    }
    // Merged as saleReturnMerge merges them (by the goods number as the
    // first line wrote it, the texts of the first row), then the average
    // price, in the summary order: the sums stay numbers until the end.
    struct Row {
        Value spmc, dw, gg, splx;
        QString spid;
        MergedSums sums;
    };
    std::vector<Row> merged;
    merged.reserve(perGoods.size());
    // The row of a folded number's first spelling; other spellings (rare)
    // are found by their text.
    std::vector<int> mergedOfId(ids.size(), -1);
    QHash<QString, int> otherSpellings;
    perGoods.inOrder([&](const LineGroups::Sums& g) {
        const int n = goodsOf(g);
        if (n < 0) return;
        Goods& p = goods[size_t(goodsOfId[size_t(n)])];
        const std::vector<int>& rows = categoryOf(p);
        if (rows.empty()) return;
        const QString spid = g.key[0].toString();
        for (int k : rows) {
            int& first = mergedOfId[size_t(n)];
            int at = first;
            if (at < 0) {
                // The goods' texts go to its first row; a second spelling
                // takes them from that row.
                at = first = int(merged.size());
                merged.push_back({std::move(p.name), g.key[1], std::move(p.type), classes.at(k, 1), spid, {}});
            } else if (merged[size_t(at)].spid != spid) {
                auto other = otherSpellings.constFind(spid);
                if (other == otherSpellings.constEnd()) {
                    other = otherSpellings.insert(spid, int(merged.size()));
                    Value name = merged[size_t(first)].spmc, type = merged[size_t(first)].gg;
                    merged.push_back({std::move(name), g.key[1], std::move(type), classes.at(k, 1), spid, {}});
                }
                at = other.value();
            }
            addToMerged(merged[size_t(at)].sums, g.last == MoveSale, g.sl, g.je, g.cb, g.je - g.cb);
        }
    });
    // Largest net amount first, equal amounts in the order they came.
    std::vector<std::pair<int64_t, size_t>> order(merged.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = {merged[i].sums[5].raw(), i};
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first != b.first ? b.first < a.first : a.second < b.second; });
    std::vector<Column> cols;
    for (const char* c : {"spmc", "dw", "gg", "splx", "spid"}) cols.push_back(Column::of(c));
    for (const char* c : {"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr", "dj"}) cols.push_back(Column::of(c, true));
    ResultSet out(std::move(cols));
    out.reserve(order.size());
    for (const auto& [zje, i] : order) {
        Row& m = merged[i];
        auto& row = out.newRow();
        row.push_back(std::move(m.spmc));
        row.push_back(std::move(m.dw));
        row.push_back(std::move(m.gg));
        row.push_back(std::move(m.splx));
        row.emplace_back(std::move(m.spid));
        for (const Money& v : m.sums) row.emplace_back(v);
        row.emplace_back(m.sums[4] == Money() ? Money() : m.sums[5] / m.sums[4]);
    }
    return out;
}

ResultSet summaryLines(DbConnection& db, const ReportFilter& f, SummaryBy view, const QString& key)
{
    BoundQuery q(S("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, p.P_Unit, c.Dj as dj, c.Sl as sl, ") + kLineAmount
                 + S(", c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.ch, c.ys"
                     " from StockChange c join PartBasic p on p.P_ID = c.P_ID where 1=1"));
    q.period(S("c.Date_Time"), f.from, f.to);
    kinds(q, f.kind);
    switch (view) {
    case ByGoods:
        q.sql(S(" and c.P_ID = ") + q.bind(Value(key)));
        break;
    case ByCategory:
        q.sql(S(" and p.P_Specifications = ") + q.bind(Value(key)));
        break;
    case ByCustomer:
        q.sql(S(" and c.DW_ID = ") + q.bind(Value(key)));
        break;
    case ByEmployee:
        if (key == S("无经办人"))
            q.sql(S(" and coalesce(c.Personnel_Name, '') = ''"));
        else
            q.sql(S(" and c.Personnel_Name = ") + q.bind(Value(key)));
        break;
    }
    if (view == ByGoods || view == ByCategory) partner(q, S("c.DW_Name"), f.partner);
    q.equalsIfSet(S("c.W_Name"), f.warehouse);
    if (view != ByEmployee) q.equalsIfSet(S("c.Personnel_Name"), f.handler);
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

ResultSet partnersMatching(DbConnection& db, const QString& text, bool members)
{
    ResultSet out({Column::of("id"), Column::of("mc"), Column::of("lx"), Column::of("dh"), Column::of("dz")});
    BoundQuery c(S("select C_id, C_Name, C_Tel, C_Address from CustomerBasic where coalesce(C_Stop, 0) = 0"));
    c.contains({S("C_id"), S("C_Name"), S("C_NameShort"), S("C_Tel")}, text);
    c.sql(S(" order by C_id"));
    const ResultSet cs = c.select(db);
    for (int i = 0; i < cs.rowCount(); ++i) out.addRow({cs.at(i, 0), cs.at(i, 1), Value(S("客户")), cs.at(i, 2), cs.at(i, 3)});
    if (!members) return out;
    BoundQuery m(S("select M_ID, M_Name, M_Tel, M_Address from Member where coalesce(M_State, 0) = 0"));
    m.contains({S("M_ID"), S("M_Name"), S("M_NameShort"), S("M_Tel")}, text);
    m.sql(S(" order by M_ID"));
    const ResultSet ms = m.select(db);
    for (int i = 0; i < ms.rowCount(); ++i) out.addRow({ms.at(i, 0), ms.at(i, 1), Value(S("会员")), ms.at(i, 2), ms.at(i, 3)});
    return out;
}

// ---------------------------------------------------------------------------

namespace {

// Lines of back-office documents (c) in the period.
void rankingLineFilters(BoundQuery& q, const ReportFilter& f)
{
    q.sql(S(" where ") + kSaleLines + S(" and c.id not like 'LS%'"));
    q.period(S("c.Date_Time"), f.from, f.to);
    partner(q, S("c.DW_Name"), f.partner);
}

// Those lines added up per customer id and `keys` (selected as `named`) and
// matched with the existing customers (b) of the chosen types: a period
// holds many more lines than customers.
void rankingGroups(BoundQuery& q, const ReportFilter& f, const QString& named, const QString& keys)
{
    q.sql(S(" from (select c.DW_ID as khid, ") + named + S(", ") + mergeSums() + S(" from StockChange c"));
    rankingLineFilters(q, f);
    q.sql(S(" group by c.DW_ID, ") + keys + S(") g join CustomerBasic b on b.C_id = g.khid"));
}

}  // namespace

ResultSet rankingByCustomer(DbConnection& db, const ReportFilter& f)
{
    // Added up per customer here (see LineGroups), then kept for the
    // existing customers of the chosen types.
    BoundQuery q(S("select c.DW_ID, c.DW_Name, ") + kLineSums + S(" from StockChange c"));
    rankingLineFilters(q, f);
    const ResultSet groups = LineGroups::of(db, q, {S("khid"), S("khmc"), S("zt")}).rows();
    BoundQuery b(S("select C_id from CustomerBasic where 1=1"));
    categories(b, S("C_Type"), f.categories);
    const ResultSet customers = groups.isEmpty() ? ResultSet() : b.select(db);
    QHash<QString, int> times;
    for (int i = 0; i < customers.rowCount(); ++i) ++times[KeyRows::folded(customers.at(i, 0).toString())];
    ResultSet kept(groups.columns());
    for (int i = 0; i < groups.rowCount(); ++i)
        for (int n = groups.at(i, 0).isNull() ? 0 : times.value(KeyRows::folded(groups.at(i, 0).toString())); n > 0; --n) kept.addRow(groups.row(i));
    return merged(kept, S("khid"), {S("khmc")});
}

ResultSet rankingByType(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(S("select t.NoteName as khlx, g.zt, mvalue(sum(g.sl)) as sl, mvalue(sum(g.je)) as je, mvalue(sum(g.cb)) as cb"));
    rankingGroups(q, f, S("c.Zt as zt"), S("c.Zt"));
    q.sql(S(" join Customer_Type t on t.Child_Num = b.C_Type where 1=1"));
    categories(q, S("b.C_Type"), f.categories);
    q.sql(S(" group by t.NoteName, g.zt"));
    return merged(q.select(db), S("khlx"), {});
}

ResultSet rankingLines(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(saleLines(S(" join CustomerBasic b on b.C_id = c.DW_ID")));
    rankingLineFilters(q, f);
    categories(q, S("b.C_Type"), f.categories);
    return lineList(db, q);
}

// ---------------------------------------------------------------------------

ResultSet trackingList(DbConnection& db)
{
    const ResultSet customers = db.select(S("select b.C_id, b.C_Name, t.NoteName, b.C_Linkman, b.C_Tel, b.C_Personnel_Name, b.C_Address"
                                            " from CustomerBasic b left join Customer_Type t on t.Child_Num = b.C_Type order by b.C_id"));
    // The last purchase: sale lines of "CK" documents.
    const ResultSet last =
        db.select(S("select DW_ID, max(Date_Time) from StockChange where Zt = 4 and id like 'CK%' group by DW_ID"));
    // Spending and debt over every document kind but the POS front end's.
    const ResultSet money = db.select(
        S("select C_id, mvalue(sum(coalesce(YS_je, 0))) as xsje,"
          " mvalue(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0))) as qkje"
          " from PJ_CK where coalesce(bz, '') <> 'POS销售' group by C_id"));
    QHash<QString, QString> lastAt;
    for (int i = 0; i < last.rowCount(); ++i) lastAt.insert(last.at(i, 0).toString().toCaseFolded(), last.at(i, 1).toString());
    QHash<QString, int> moneyAt;
    for (int i = 0; i < money.rowCount(); ++i) moneyAt.insert(money.at(i, 0).toString().toCaseFolded(), i);
    ResultSet out({Column::of("c_id"), Column::of("c_name"), Column::of("khlx"), Column::of("lxr"), Column::of("lxdh"), Column::of("ywy"),
                   Column::of("lxdz"), Column::of("xsrq"), Column::of("xsje", true), Column::of("qkje", true)});
    out.reserve(size_t(customers.rowCount()));
    for (int i = 0; i < customers.rowCount(); ++i) {
        const QString id = customers.at(i, 0).toString(), k = id.toCaseFolded();
        const int m = moneyAt.value(k, -1);
        out.addRow({Value(id), customers.at(i, 1), customers.at(i, 2), customers.at(i, 3), customers.at(i, 4), customers.at(i, 5),
                    customers.at(i, 6), Value(lastAt.value(k)), m < 0 ? Money() : money.at(m, 1).toMoney(),
                    m < 0 ? Money() : money.at(m, 2).toMoney()});
    }
    return out;
}

namespace {

bool compares(Money v, const QString& op, Money amount)
{
    if (op == QLatin1String(">")) return v > amount;
    if (op == QLatin1String("<")) return v < amount;
    if (op == QLatin1String("<>")) return v != amount;
    return v == amount;
}

}  // namespace

ResultSet trackingFilter(const ResultSet& list, const Tracking& t, const QDate& today)
{
    ResultSet out(list.columns());
    const int xsrq = list.indexOf(S("xsrq")), xsje = list.indexOf(S("xsje")), qkje = list.indexOf(S("qkje"));
    const QString cutoff = today.addDays(-t.days).toString(S("yyyy-MM-dd"));
    for (int i = 0; i < list.rowCount(); ++i) {
        const QString last = list.at(i, xsrq).toString();
        bool keep = false;
        switch (t.kind) {
        case Tracking::LastPurchase:
            keep = last.isEmpty() || (!t.second && last <= cutoff);
            break;
        case Tracking::Spending:
            keep = compares(list.at(i, xsje).toMoney(), t.compare, t.amount);
            break;
        case Tracking::Debt:
            keep = t.second ? list.at(i, qkje).toMoney() <= Money() : compares(list.at(i, qkje).toMoney(), t.compare, t.amount);
            break;
        }
        if (keep) out.addRow(list.row(i));
    }
    return out;
}

// ---------------------------------------------------------------------------

QString eventText(int djZt)
{
    switch (djZt) {
    case 1:
        return S("销售出库");
    case 2:
        return S("销售退货");
    case 3:
        return S("客户付款");
    default:
        return {};
    }
}

ResultSet events(DbConnection& db, const ReportFilter& f, int kind)
{
    BoundQuery q(S("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je as Ys_je, SS_je as Ss_je, YH_je, YFK_JE,"
                   " mvalue(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0)) as qk,"
                   " Personnel_Name, Settlement, bz, dj_zt as Dj_zt, sm from PJ_CK where 1=1"));
    q.period(S("Date_Time"), f.from, f.to);
    if (kind >= 1 && kind <= 3) q.sql(S(" and dj_zt = ") + q.bind(Value(kind)));
    partner(q, S("C_Name"), f.partner);
    q.sql(S(" order by Date_Time desc, id desc"));
    const ResultSet rs = q.select(db);
    std::vector<Column> cols = rs.columns();
    cols.push_back(Column::of("sjlx"));
    ResultSet out(cols);
    out.reserve(size_t(rs.rowCount()));
    const int zt = rs.indexOf(S("Dj_zt"));
    for (int i = 0; i < rs.rowCount(); ++i) {
        std::vector<Value> row = rs.row(i);
        row.push_back(Value(eventText(int(rs.at(i, zt).toInt()))));
        out.addRow(std::move(row));
    }
    return out;
}

// ---------------------------------------------------------------------------

ResultSet salesReport(DbConnection& db, const QDate& from, const QDate& to, bool monthly, const QString& operatorName)
{
    // The whole months of the range on the monthly report.
    const QDate a = monthly ? QDate(from.year(), from.month(), 1) : from;
    const QDate b = monthly ? QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1) : to;
    const QString key = monthly ? S("substr(%1, 1, 7)") : S("substr(%1, 1, 10)");
    // The lines are added up per day (month) as they are read: sl, the
    // amount and the cost as mergeSums gives them.
    BoundQuery lines(S("select c.Date_Time, c.Sl, c.dzl, c.Dj, c.Cb from StockChange c where ") + kSaleLines);
    lines.period(S("c.Date_Time"), a, b);
    lines.equalsIfSet(S("c.U_Name"), operatorName);
    struct Sold {
        int64_t sl = 0, je = 0, cb = 0;
    };
    std::unordered_map<std::string, Sold> soldAt;
    const qsizetype keyLength = monthly ? 7 : 10;
    std::string day;
    Sold* at = nullptr;
    db.eachRow(lines.text(), lines.params(), [&](const RowCursor& r) {
        if (r.isNull(0)) return;
        const QByteArrayView when = r.utf8(0);
        const QByteArrayView k = when.first(std::min(when.size(), keyLength));
        if (!at || QByteArrayView(day) != k) {
            day.assign(k.data(), size_t(k.size()));
            at = &soldAt[day];
        }
        const int64_t sl = r.money(1).raw();
        at->sl += sl;
        at->je += Money::mulRaw(Money::mulRaw(sl, r.money(2).raw()), r.money(3).raw());
        at->cb += Money::mulRaw(r.money(4).raw(), sl);
    });
    BoundQuery docs(S("select %1 as rq, mvalue(sum(YS_je)) as ysje, mvalue(sum(SS_je)) as ssje, mvalue(sum(YH_je)) as yhje,"
                      " mvalue(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0))) as qkje,"
                      " mvalue(sum(YFK_JE)) as yfkje, mvalue(sum(FK_xj)) as xj, mvalue(sum(FK_czk)) as czk, mvalue(sum(FK_xyk)) as xyk,"
                      " mvalue(sum(FK_djq)) as djq, mvalue(sum(FK_JF)) as jf from PJ_CK where dj_zt in (1, 2)")
                        .arg(key.arg(S("Date_Time"))));
    docs.period(S("Date_Time"), a, b);
    docs.equalsIfSet(S("U_Name"), operatorName);
    docs.sql(S(" group by ") + key.arg(S("Date_Time")));
    const ResultSet paid = docs.select(db);
    QHash<QString, int> paidAt;
    for (int i = 0; i < paid.rowCount(); ++i) paidAt.insert(paid.at(i, 0).toString(), i);

    std::vector<Column> cols{Column::of("rq"), Column::of("xssl", true)};
    for (const char* c : {"xsje", "xscb", "xslr", "ysje", "ssje", "yhje", "qkje", "yfkje", "xj", "czk", "xyk", "djq", "jf"})
        cols.push_back(Column::of(c, true));
    ResultSet out(cols);
    // One pass over the calendar from the end back to the start: the end
    // period first.
    const QString format = monthly ? S("yyyy-MM") : S("yyyy-MM-dd");
    for (QDate d = monthly ? QDate(to.year(), to.month(), 1) : to; d >= a; d = monthly ? d.addMonths(-1) : d.addDays(-1)) {
        const QString k = d.toString(format);
        std::vector<Value> row(15, Value(Money()));
        row[0] = Value(k);
        if (const auto s = soldAt.find(k.toStdString()); s != soldAt.end()) {
            row[1] = Money::fromRaw(s->second.sl);
            row[2] = Money::fromRaw(s->second.je);
            row[3] = Money::fromRaw(s->second.cb);
            row[4] = Money::fromRaw(s->second.je - s->second.cb);
        }
        if (const int p = paidAt.value(k, -1); p >= 0)
            for (int c = 1; c <= 10; ++c) row[size_t(4 + c)] = paid.at(p, c).toMoney();
        out.addRow(std::move(row));
    }
    return out;
}

ResultSet salesReportLines(DbConnection& db, const QString& key)
{
    const QDate day = QDate::fromString(key.left(10), S("yyyy-MM-dd"));
    const QDate month = QDate::fromString(key.left(7) + S("-01"), S("yyyy-MM-dd"));
    const QDate a = key.size() > 7 ? day : month, b = key.size() > 7 ? day : month.addMonths(1).addDays(-1);
    BoundQuery q(S("select c.id, c.Date_Time, c.DW_Name, c.W_Name, c.P_ID, p.P_Name, c.T_P_Unit, c.Dj as dj, c.dzl, c.Sl as sl, ")
                 + kLineAmount + S(", c.bz from StockChange c join PartBasic p on p.P_ID = c.P_ID where ") + kSaleLines);
    q.period(S("c.Date_Time"), a, b);
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return a.isValid() ? q.select(db) : ResultSet();
}

// ---------------------------------------------------------------------------

namespace {

void staffFilters(BoundQuery& q, const ReportFilter& f)
{
    q.sql(S(" where ") + kSaleLines);
    q.period(S("c.Date_Time"), f.from, f.to);
    lineCategories(q, f.categories);
    q.equalsIfSet(S("c.Personnel_Name"), f.handler);
}

}  // namespace

ResultSet staffSummary(DbConnection& db, const ReportFilter& f)
{
    ReportFilter g;
    g.from = f.from;
    g.to = f.to;
    g.categories = f.categories;
    g.handler = f.handler;
    return summary(db, g, ByEmployee);
}

ResultSet staffLines(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(saleLines(QString()));
    staffFilters(q, f);
    return lineList(db, q);
}

ResultSet commissionLines(DbConnection& db, const QDate& from, const QDate& to, const QString& employee)
{
    BoundQuery q(S("select c.P_ID, p.P_Name, p.P_Unit, c.Dj as dj, c.Sl as sl, ") + kLineAmount
                 + S(", c.tcje from StockChange c join PartBasic p on p.P_ID = c.P_ID where ") + kSaleLines);
    q.period(S("c.Date_Time"), from, to);
    q.sql(S(" and c.Personnel_Name = ") + q.bind(Value(employee)));
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

}  // namespace SalesAnalyses

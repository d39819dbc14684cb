#include "PurchaseQuery.h"

#include "CodeSpellings.h"

#include "core/ByteKeys.h"
#include "core/SortRuns.h"
#include "db/CategoryRows.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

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

// The code spellings a period's lines are first looked up among: a
// month's purchases name a few thousand goods, a year's most of them.
constexpr size_t kSpellingsAhead = 8192;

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

// A line left out of the flow.
constexpr int64_t kGone = INT64_MIN;

// The places of `ids` (line numbers, unique) from the largest down. The
// period's lines come oldest first in one run per kind, so taken backwards
// they are runs of the order.
std::vector<size_t> newestFirst(const std::vector<int64_t>& ids)
{
    const size_t n = ids.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = n - 1 - i;
    sortRuns(order.begin(), order.end(), [&](size_t a, size_t b) { return ids[a] > ids[b]; }, 8);
    return order;
}

// The goods that `codes` name, as the tables compare codes (codes are
// unique so compared): for each key of `codes`, its row, or -1 when no
// goods has it. A row holds the goods' name and type (with `nameAndType`)
// as text, and its category, met as a left join of the categories meets it
// (none for a null or unknown code). The goods and the categories are read
// apart and joined here; only the goods named get a row.
class NamedGoods {
public:
    NamedGoods(DbConnection& db, const LineKeys& codes, bool nameAndType) : rowOf_(codes.size(), -1)
    {
        if (codes.size() == 0) return;
        categories_.emplace(db);
        // A null code reads as the empty text, so its lines meet the goods
        // of an empty code.
        const uint32_t nullKey = codes.nullKeyRead();
        TextCells shared(4);
        db.eachRow(nameAndType ? QStringLiteral("select P_ID, P_Specifications, P_Name, P_Type from PartBasic")
                               : QStringLiteral("select P_ID, P_Specifications from PartBasic"),
                   {}, [&](const RowCursor& g) {
                       const QByteArrayView code = g.utf8(0);
                       const uint32_t k = codes.find(code), n = code.isEmpty() ? nullKey : LineKeys::kNone;
                       const bool forK = k != LineKeys::kNone && rowOf_[k] < 0, forN = n != LineKeys::kNone && rowOf_[n] < 0;
                       if (!forK && !forN) return;  // not named, or the first goods of a code stands for it
                       const int row = int(category_.size());
                       if (forK) rowOf_[k] = row;
                       if (forN) rowOf_[n] = row;
                       category_.push_back(categories_->find(g.utf8(1), g.isNull(1)));
                       if (!nameAndType) return;
                       texts_.emplace_back(g.text(2));
                       // Goods share few types: one string each.
                       if (g.isText(3)) {
                           const QByteArrayView type = g.utf8(3);
                           texts_.emplace_back(shared.text(3, type.data(), type.size()));
                       } else {
                           texts_.emplace_back(g.text(3));
                       }
                   });
    }
    int rowOf(uint32_t code) const { return rowOf_[code]; }
    // A row's name and type.
    const Value* texts(int row) const { return &texts_[size_t(row) * 2]; }
    // A row's category (a row of categories()), or -1 for none.
    int category(int row) const { return category_[size_t(row)]; }
    const CategoryRows& categories() const { return *categories_; }
    // The name the views show for a category, or the empty text for none.
    Value categoryName(int category) const
    {
        return Value(category < 0 ? QString() : categories_->name(category).toString());
    }

private:
    std::optional<CategoryRows> categories_;
    std::vector<int> rowOf_;      // by code key
    std::vector<int> category_;   // by row
    std::vector<Value> texts_;    // by row, two each
};

}  // namespace

ResultSet summary(DbConnection& db, const Filter& f)
{
    // Sums per goods and unit, added up here as the lines are read (a
    // grouped read sorts a year's lines on their texts): per spelling of
    // the code and unit, put into the groups they stand for afterwards (the
    // sums are whole numbers, so adding them up in two steps gives the same
    // totals); the texts are joined then.
    BoundQuery q(QStringLiteral("select c.P_ID, c.T_P_Unit, c.Sl, c.Dj") + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c"))
                 + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("p.P_Tm")});
    struct Sums {
        Money rksl, n, amount, zje;
    };
    // A code spelling's sums in its first unit sit at the spelling's own
    // place; its other units (a goods is seldom bought in two) are chained
    // from there.
    struct Spelt {
        uint32_t unit, next;  // next: 1 + the place in `more`, 0 for none
        Sums sums;
    };
    CodeSpellings codeSpellings(kSpellingsAhead), unitSpellings;
    std::vector<Spelt> first, more;
    const auto sumsOf = [&](uint32_t code, uint32_t unit) -> Sums& {
        if (code == first.size()) return first.emplace_back(Spelt{unit, 0, {}}).sums;
        if (first[code].unit == unit) return first[code].sums;
        uint32_t at = first[code].next, prev = 0;
        for (; at; prev = at, at = more[at - 1].next)
            if (more[at - 1].unit == unit) return more[at - 1].sums;
        more.push_back(Spelt{unit, 0, {}});
        (prev ? more[prev - 1].next : first[code].next) = uint32_t(more.size());
        return more.back().sums;
    };
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        const uint32_t code = codeSpellings.of(c, 0);
        Sums& s = sumsOf(code, unitSpellings.of(c, 1));
        // A null reads as zero and adds nothing, as sum() leaves it out.
        const Money sl = c.money(2), abs = sl < Money() ? -sl : sl;
        s.rksl += sl;
        s.n += abs;
        const Money dj = c.money(3);
        s.amount += dj * abs;
        s.zje += dj * sl;
    });
    struct Group {
        uint32_t goods, unit;
        Sums sums;
    };
    LineKeys codes, units;
    const std::vector<uint32_t> codeOf = codeSpellings.keysIn(codes), unitOf = unitSpellings.keysIn(units);
    std::vector<Group> groups;
    KeyChains unitsOf;  // a goods' groups, chained from its code key
    const auto add = [&](uint32_t code, const Spelt& spelt) {
        const uint32_t g = codeOf[code], u = unitOf[spelt.unit];
        Sums& to = groups[unitsOf.find(
                              g, [&](uint32_t at) { return groups[at].unit == u; }, [&] { groups.push_back(Group{g, u, {}}); })]
                       .sums;
        to.rksl += spelt.sums.rksl;
        to.n += spelt.sums.n;
        to.amount += spelt.sums.amount;
        to.zje += spelt.sums.zje;
    };
    for (uint32_t code = 0; code < first.size(); ++code)
        for (uint32_t at = (add(code, first[code]), first[code].next); at; at = more[at - 1].next) add(code, more[at - 1]);
    const std::vector<uint32_t> codeRank = codes.ranks(), unitRank = units.ranks();
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        return std::pair(codeRank[a.goods], unitRank[a.unit]) < std::pair(codeRank[b.goods], unitRank[b.unit]);
    });
    const NamedGoods goods(db, codes, true);
    std::vector<Value> categoryNames;  // by category + 1
    if (codes.size())
        for (int k = -1; k < goods.categories().size(); ++k) categoryNames.push_back(goods.categoryName(k));
    ResultSet out({Column::of("P_ID"), Column::of("P_Name"), Column::of("T_P_Unit"), Column::of("P_Type"), Column::of("NoteName"),
                   Column::of("rksl", true), Column::of("rkje", true), Column::of("zje", true)});
    out.reserve(groups.size());
    // The groups go in code order, which meets the goods' texts far from
    // the last row's: those of the rows a few ahead are fetched into the
    // cache while this one is made (the cells, then their strings).
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i + 2 * kAhead < groups.size()) {
            const uint32_t a = groups[i + 2 * kAhead].goods;
            if (const int g = goods.rowOf(a); g >= 0) __builtin_prefetch(goods.texts(g));
            __builtin_prefetch(&codes.text(a));
        }
        if (i + kAhead < groups.size()) {
            const uint32_t a = groups[i + kAhead].goods;
            if (const int g = goods.rowOf(a); g >= 0) {
                fetchTextAhead(goods.texts(g)[0]);
                fetchTextAhead(goods.texts(g)[1]);
            }
            fetchTextAhead(codes.text(a));
        }
        const Group& group = groups[i];
        const int g = goods.rowOf(group.goods);
        if (g < 0) continue;  // lines of goods that no longer exist
        const Sums& s = group.sums;
        const Money average = s.n == Money() ? Money() : s.amount / s.n;
        const Value* t = goods.texts(g);
        auto& row = out.newRow();
        const Value& category = categoryNames[size_t(goods.category(g) + 1)];
        for (const Value* v : {&codes.text(group.goods), &t[0], &units.text(group.unit), &t[1], &category}) row.push_back(*v);
        for (const Money m : {s.rksl, average, s.zje}) row.emplace_back(m);
    }
    return out;
}

ResultSet flow(DbConnection& db, const Filter& f)
{
    enum { Code = 3, Name = 4, Dj = 6, Sl = 7, Zje = 8, AutoId = 17 };
    const bool joined = byGoods(f);
    // zje is read as the price and worked out below.
    BoundQuery q(QStringLiteral("select c.id, c.Zt, c.Ztsm, c.P_ID, ") + (joined ? QStringLiteral("p.P_Name") : QStringLiteral("'' as P_Name"))
                 + QStringLiteral(", c.T_P_Unit, c.Dj, c.Sl as sl, c.Dj as zje, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name,"
                                  " c.ch, c.ys, c.pz, c.Auto_ID")
                 + (joined ? kLines : QStringLiteral(" from StockChange c")) + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("c.ch"), QStringLiteral("p.P_Tm")});
    // The columns as the statement names and types them (no rows: they
    // stand so).
    ResultSet out(db.select(q.text() + QStringLiteral(" limit 0"), q.params()).columns());
    const int ncol = out.columnCount();
    // The columns that hold only texts (or nulls): those of text affinity,
    // and the name, a text whichever way it is read.
    std::vector<char> textColumn(size_t(ncol), 0);
    for (int c = 0; c < ncol; ++c) {
        const QString& type = out.column(c).declType;
        textColumn[size_t(c)] = c == Name || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                                || type.contains(QLatin1String("TEXT"));
    }
    // Each row made once as it is read, in place, its texts shared within
    // a column; the rows are put newest first afterwards. Without a goods
    // filter the names come from one read of the goods afterwards: each
    // line keeps its code's spelling.
    // A document's lines follow one another and repeat its texts, so a
    // text the same as the line before's is that line's string.
    TextCells texts(ncol);
    struct Last {
        std::string bytes;
        QString text;
    };
    std::vector<Last> last(static_cast<size_t>(ncol));
    std::vector<int64_t> ids;
    CodeSpellings spellings(joined ? 0 : kSpellingsAhead);
    std::vector<uint32_t> spellingOf;  // by line
    db.eachRow(q.text(), q.params(), [&](const RowCursor& line) {
        auto& row = out.newRow();
        for (int c = 0; c < ncol; ++c) {
            if (c == Zje) {
                // The total rounded as in SQL; a null reads as zero.
                row.emplace_back(line.money(Dj) * line.money(Sl));
                continue;
            }
            const QByteArrayView t = textColumn[size_t(c)] ? line.utf8(c) : QByteArrayView();
            if (!t.isEmpty() || (textColumn[size_t(c)] && !line.isNull(c))) {
                Last& l = last[size_t(c)];
                if (QByteArrayView(l.bytes) != t || l.bytes.empty()) {
                    l.bytes.assign(t.data(), size_t(t.size()));
                    l.text = texts.text(c, t.data(), t.size());
                }
                row.emplace_back(l.text);
            } else {
                row.push_back(line.value(c));
            }
        }
        ids.push_back(line.integer(AutoId));
        if (!joined) spellingOf.push_back(spellings.of(line, Code));
    });
    // The goods' names by code as the tables compare codes (codes are
    // unique so compared); lines of goods no longer on file are left out.
    LineKeys codes;
    codes.withoutTexts();
    const std::vector<uint32_t> keyOf = spellings.keysIn(codes);
    std::vector<Value> names;
    std::vector<char> found;
    if (!joined && !ids.empty()) {
        names.resize(codes.size());
        found.resize(codes.size(), 0);
        // A null code reads as the empty text, so its lines meet the goods
        // of an empty code.
        const uint32_t nullKey = codes.nullKeyRead();
        db.eachRow(QStringLiteral("select P_ID, P_Name from PartBasic"), {}, [&](const RowCursor& g) {
            const QByteArrayView code = g.utf8(0);
            const uint32_t k = codes.find(code), n = code.isEmpty() ? nullKey : LineKeys::kNone;
            const bool forK = k != LineKeys::kNone && !found[k], forN = n != LineKeys::kNone && !found[n];
            if (!forK && !forN) return;  // not named, or the first goods of a code stands for it
            const Value name(g.text(1));
            for (const uint32_t at : {forK ? k : LineKeys::kNone, forN ? n : LineKeys::kNone})
                if (at != LineKeys::kNone) {
                    found[at] = 1;
                    names[at] = name;
                }
        });
        for (size_t r = 0; r < ids.size(); ++r)
            if (!found[keyOf[spellingOf[r]]]) ids[r] = kGone;
    }
    std::vector<size_t> order = newestFirst(ids);
    order.erase(std::remove_if(order.begin(), order.end(), [&](size_t r) { return ids[r] == kGone; }), order.end());
    out.keepRows(order);
    if (!joined)
        for (size_t i = 0; i < order.size(); ++i) out.row(int(i))[Name] = names[keyOf[spellingOf[order[i]]]];
    return out;
}

ResultSet byCategory(DbConnection& db, const Filter& f)
{
    // Sums per spelling of the goods code and kind, added up as the lines
    // are read; the goods' categories are joined afterwards.
    BoundQuery q(QStringLiteral("select c.P_ID, c.Zt, c.Sl, c.Dj, c.dzl") + (byGoods(f) ? kLines : QStringLiteral(" from StockChange c"))
                 + kKinds);
    lineFilters(q, f, {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")});
    // The quantity without sign, and that quantity x discount x price (nulls
    // read as zero and add nothing, as sum() leaves them out), of the
    // receipts and of the returns.
    struct Totals {
        Money sl, je;
    };
    using Kinds = std::array<Totals, 2>;
    CodeSpellings spellings(kSpellingsAhead);
    std::vector<Kinds> sums;  // by spelling
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        const uint32_t code = spellings.of(c, 0);
        if (code == sums.size()) sums.emplace_back();
        Totals& t = sums[code][c.integer(1) == 2 ? 0 : 1];
        const Money sl = c.money(2), abs = sl < Money() ? -sl : sl;
        t.sl += abs;
        t.je += abs * c.money(4) * c.money(3);
    });
    LineKeys codes;
    codes.withoutTexts();
    const std::vector<uint32_t> keyOf = spellings.keysIn(codes);
    const NamedGoods goods(db, codes, false);
    // Per category (+ 1, none first), then per category name (it holds 50
    // characters), in name order.
    std::vector<Kinds> byCategory;
    std::vector<char> read;
    if (codes.size()) {
        byCategory.resize(size_t(goods.categories().size() + 1));
        read.resize(byCategory.size());
    }
    for (size_t n = 0; n < sums.size(); ++n) {
        const int g = goods.rowOf(keyOf[n]);
        if (g < 0) continue;
        const size_t k = size_t(goods.category(g) + 1);
        read[k] = 1;
        for (size_t kind = 0; kind < 2; ++kind) {
            byCategory[k][kind].sl += sums[n][kind].sl;
            byCategory[k][kind].je += sums[n][kind].je;
        }
    }
    std::map<QString, Kinds> groups;
    for (size_t k = 0; k < byCategory.size(); ++k) {
        if (!read[k]) continue;
        Kinds& to = groups[goods.categoryName(int(k) - 1).toString().left(50)];
        for (size_t kind = 0; kind < 2; ++kind) {
            to[kind].sl += byCategory[k][kind].sl;
            to[kind].je += byCategory[k][kind].je;
        }
    }
    ResultSet out({Column::of("splx"), Column::of("jhsl", true), Column::of("jhje", true), Column::of("thsl", true),
                   Column::of("thje", true), Column::of("zsl", true), Column::of("zje", true)});
    for (const auto& [splx, t] : groups)
        out.addRow({Value(splx), t[0].sl, t[0].je, t[1].sl, t[1].je, t[0].sl - t[1].sl, t[0].je - t[1].je});
    return out;
}

}  // namespace PurchaseQuery

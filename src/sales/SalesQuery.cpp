#include "SalesQuery.h"

#include "core/ByteKeys.h"
#include "core/SortRuns.h"
#include "db/CategoryRows.h"
#include "db/ProcSupport.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Sales {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

// The period as a range: from the first day to before the day after the last.
void addPeriod(QString& sql, Params& p, const QString& column, const SalesFilter& f)
{
    sql += QStringLiteral(" and %1 >= :v%2 and %1 < :v%3").arg(column).arg(p.size()).arg(p.size() + 1);
    p.push_back(f.from.toString(kDay));
    p.push_back(f.to.addDays(1).toString(kDay));
}

void addEqual(QString& sql, Params& p, const QString& column, const QString& value)
{
    if (value.isEmpty()) return;
    sql += QStringLiteral(" and %1 = :v%2").arg(column).arg(p.size());
    p.push_back(value);
}

void addCategories(QString& sql, Params& p, const SalesFilter& f)
{
    if (f.categories.isEmpty()) return;
    sql += QStringLiteral(" and b.P_Specifications in (");
    for (int i = 0; i < f.categories.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral(":v%1").arg(p.size());
        p.push_back(f.categories[i]);
    }
    sql += QLatin1Char(')');
}

// The conditions the three movement views share.
void addLineFilters(QString& sql, Params& p, const SalesFilter& f, const QStringList& searched)
{
    addPeriod(sql, p, QStringLiteral("s.Date_Time"), f);
    addEqual(sql, p, QStringLiteral("s.DW_Name"), f.partner.trimmed());
    proc::addContains(sql, p, searched, f.text.trimmed());
    addCategories(sql, p, f);
    addEqual(sql, p, QStringLiteral("s.Chain_ID"), f.chainId);
    addEqual(sql, p, QStringLiteral("s.W_Name"), f.warehouse);
    addEqual(sql, p, QStringLiteral("s.Personnel_Name"), f.handler);
}

const QString kLineFrom = QStringLiteral(" from StockChange s join PartBasic b on b.P_ID = s.P_ID");
const QString kKinds = QStringLiteral(" where (s.Zt = 4 or s.Zt = 5)");

// A text cell's bytes in `t`; false for a null. The bytes are read first:
// only an empty text may be a null.
bool textAt(const RowCursor& row, int c, QByteArrayView& t)
{
    t = row.utf8(c);
    return !(t.isEmpty() && row.isNull(c));
}

// The goods with their category rows, as "PartBasic b left join
// Part_Class c on c.Child_Num = b.P_Specifications" gives them, found by
// code as the tables compare codes. The categories are few: read once
// and joined here, where seeking them for each of the goods cost more
// than reading the goods. A goods' name and type stay bytes until shown.
// Only the goods of `wanted` (folded codes, the lines' goods) are kept, by
// their number there.
class GoodsTexts {
public:
    GoodsTexts(DbConnection& db, bool withNames, const QStringList& codes, const ByteKeys& wanted)
        : of_(wanted.size(), -1)
    {
        // `codes`: the codes to look up when they are few, else empty.
        if (wanted.size() == 0) return;  // nothing to look up ("in ()" is no SQL on the server)
        std::string key;
        // In the order the join meets them: a goods' categories by id.
        categories_.emplace(db);
        Params p;
        QString sql = withNames ? QStringLiteral("select P_ID, P_Specifications, P_Name, P_Type from PartBasic")
                                : QStringLiteral("select P_ID, P_Specifications from PartBasic");
        if (!codes.isEmpty()) {
            sql += QStringLiteral(" where P_ID in (");
            for (int i = 0; i < codes.size(); ++i) {
                sql += (i ? QStringLiteral(",:v%1") : QStringLiteral(":v%1")).arg(i);
                p.push_back(codes[i]);
            }
            sql += QLatin1Char(')');
        }
        db.eachRow(sql, p, [&](const RowCursor& row) {
            QByteArrayView t;
            if (!textAt(row, 0, t)) return;
            key.clear();
            appendNocase(key, t);
            const int n = wanted.find(key);
            if (n < 0 || of_[size_t(n)] >= 0) return;  // no line's, or the first goods of a code stands
            of_[size_t(n)] = int(all_.size());
            Goods g{textAt(row, 1, t) ? categories_->codeOf(t, false) : -1, {}};
            if (withNames)
                for (int c = 0; c < 2; ++c) {
                    if (!textAt(row, 2 + c, t)) continue;
                    g.text[c] = {uint32_t(bytes_.size()), uint32_t(t.size())};
                    bytes_.append(t.data(), size_t(t.size()));
                }
            all_.push_back(g);
        });
    }
    // The goods of the code numbered `n` in `wanted`, or -1.
    int goodsOf(int n) const { return of_[size_t(n)]; }
    // The category rows of goods `g`: the names of Part_Class's rows that
    // join it; none when none does (the join's row then has no name).
    const std::vector<int>& categoriesOf(int g) const
    {
        const int k = all_[size_t(g)].child;
        return k < 0 ? none_ : categories_->rowsOf(k);
    }
    const Value& categoryName(int row) const { return categories_->name(row); }
    // How many category rows there are (numbered from 0).
    int categoryRows() const { return categories_ ? categories_->size() : 0; }
    // Goods g's name (0) or type (1).
    Value text(int g, int which, TextCells& cells) const
    {
        const Span s = all_[size_t(g)].text[which];
        if (s.size == uint32_t(-1)) return Value();
        return Value(cells.text(which, bytes_.data() + s.at, qsizetype(s.size)));
    }

    // Up to this many codes are looked up by key; more, and the goods
    // table is read through.
    static constexpr int kFew = 200;

private:
    struct Span {
        uint32_t at = 0, size = uint32_t(-1);  // -1: null
    };
    struct Goods {
        int child;  // the number of its category's code, or -1
        Span text[2];
    };
    std::vector<int> of_;  // by wanted number
    std::optional<CategoryRows> categories_;  // read when any goods is wanted
    std::vector<Goods> all_;
    std::string bytes_;
    const std::vector<int> none_;
};

// The goods' names of the codes the lines spell, found as the tables' key
// lookups find a code (as stored first, then latin letters without regard
// to case; the first goods of a spelling stands). The spellings are noted
// as the lines are read; one read of the goods then keeps only the goods
// they name, each name decoded once: a month's lines name a fraction of
// the goods.
class GoodsNames {
public:
    // The number of a line's spelling of a code.
    int note(QByteArrayView code)
    {
        key_.clear();
        appendNocase(key_, code);
        bool added = false;
        const int f = folded_.insert(key_, &added);
        if (added) firstOfFold_.push_back(-1);
        for (int w = firstOfFold_[size_t(f)]; w >= 0; w = spelling_[size_t(w)].next)
            if (bytesOf(spelling_[size_t(w)]) == code) return w;
        const int n = int(spelling_.size());
        spelling_.push_back({uint32_t(bytes_.size()), uint32_t(code.size()), firstOfFold_[size_t(f)], -1, false});
        firstOfFold_[size_t(f)] = n;
        bytes_.append(code.data(), size_t(code.size()));
        return n;
    }
    // Finds the noted spellings' goods.
    void read(DbConnection& db)
    {
        if (spelling_.empty()) return;
        db.eachRow(QStringLiteral("select P_ID, P_Name from PartBasic"), {}, [&](const RowCursor& row) {
            QByteArrayView code, t;
            if (!textAt(row, 0, code)) code = QByteArrayView();
            key_.clear();
            appendNocase(key_, code);
            const int f = folded_.find(key_);
            if (f < 0) return;
            int name = -1;  // this goods' name, once made
            for (int w = firstOfFold_[size_t(f)]; w >= 0;) {
                Spelling& s = spelling_[size_t(w)];
                w = s.next;
                if (s.exact) continue;
                const bool same = bytesOf(s) == code;
                if (!same && s.name >= 0) continue;  // an earlier goods of the same letters stands
                if (name < 0) {
                    name = int(names_.size());
                    names_.push_back(textAt(row, 1, t) ? Value(QString::fromUtf8(t)) : Value());
                }
                s.name = name;
                s.exact = same;
            }
        });
    }
    // The name of spelling `n`'s goods (a null when it has none), or
    // `missing` when no goods has that code.
    const Value& name(int n, const Value& missing) const
    {
        const int k = spelling_[size_t(n)].name;
        return k < 0 ? missing : names_[size_t(k)];
    }

private:
    struct Spelling {
        uint32_t at, size;  // in bytes_
        int next;           // the next spelling of the same letters, or -1
        int name;           // in names_, or -1
        bool exact;         // found as spelt
    };
    QByteArrayView bytesOf(const Spelling& s) const { return QByteArrayView(bytes_.data() + s.at, qsizetype(s.size)); }
    ByteKeys folded_;                 // the spellings' letters folded
    std::vector<Spelling> spelling_;  // by spelling number
    std::vector<int> firstOfFold_;    // by folded number
    std::vector<Value> names_;
    std::string bytes_, key_;
};

// A text as NOCASE keys and orders it: latin capitals made small in its
// UTF-8 bytes; a null stands before every text.
// Keys made of such texts one after another order as the texts do, one by
// one: each ends in a byte below every byte of a text.
template <typename Bytes>
void appendKey(Bytes& key, bool null, QByteArrayView utf8)
{
    key += null ? '\0' : '\1';
    appendNocase(key, utf8);
    key += '\0';
}

// A money cell of a line: null, or its raw value.
struct Cell {
    bool null;
    int64_t raw;
};
Cell cellAt(const RowCursor& row, int c)
{
    // A null reads as zero: only a zero is asked whether it is one.
    const int64_t raw = row.money(c).raw();
    return {raw == 0 && row.isNull(c), raw};
}
Cell operator*(Cell a, Cell b)
{
    if (a.null || b.null) return {true, 0};
    return {false, Money::mulRaw(a.raw, b.raw)};
}
Cell operator-(Cell a, Cell b)
{
    if (a.null || b.null) return {true, 0};
    return {false, a.raw - b.raw};
}

// A sum that stays null until a term is not null, as SQL's sum().
struct MoneySum {
    int64_t raw = 0;
    bool any = false;
    void add(Cell m)
    {
        if (m.null) return;
        raw += m.raw;
        any = true;
    }
    Value value() const { return any ? Value(Money::fromRaw(raw)) : Value(); }
};

}  // namespace

ResultSet salesDocuments(DbConnection& db, const SalesFilter& f)
{
    Params p;
    QString sql = QStringLiteral(
        "select id, Date_Time, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, mvalue(coalesce(YFK_JE,0)) as yfk_je,"
        " mvalue(YS_je - SS_je - YH_je - coalesce(YFK_JE,0)) as qk, FK_xj, FK_czk, FK_xyk, FK_djq,"
        " mvalue(YS_je - coalesce(XS_CB,0) - YH_je) as lr, Settlement, InvoiceNO, U_Name, bz, C_id, Dj_zt"
        " from PJ_CK where (Dj_zt = 1 or Dj_zt = 2)");
    addPeriod(sql, p, QStringLiteral("Date_Time"), f);
    addEqual(sql, p, QStringLiteral("C_Name"), f.partner.trimmed());
    proc::addContains(sql, p, {QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.text.trimmed());
    addEqual(sql, p, QStringLiteral("Chain_ID"), f.chainId);
    addEqual(sql, p, QStringLiteral("W_Name"), f.warehouse);
    addEqual(sql, p, QStringLiteral("Personnel_Name"), f.handler);
    sql += QStringLiteral(" order by Date_Time desc, id desc");
    return db.select(sql, p);
}

ResultSet salesDocumentLines(DbConnection& db, const QString& id)
{
    return db.select(QStringLiteral("select s.id, s.Date_Time, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, s.Dj, s.dzl,"
                                    " mvalue(case when s.Zt = 5 then -s.Sl else s.Sl end) as sl,"
                                    " mvalue(case when s.Zt = 5 then -mmul(mmul(s.Dj, s.Sl), s.dzl) else mmul(mmul(s.Dj, s.Sl), s.dzl) end)"
                                    " as zje, s.ch, s.ys, s.pz, s.bz")
                         + kLineFrom + QStringLiteral(" where s.id = :v0 order by s.Auto_ID"),
                     {id});
}

ResultSet salesSummary(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // The lines are added up here per goods and unit, as the tables compare
    // codes and units, and the goods' texts joined to the sums: in SQL each
    // of a year's lines cost five money products through the SQL functions.
    // The goods table joins the lines only when a filter reads it.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select s.P_ID, s.T_P_Unit, s.Sl, s.Dj, s.dzl, s.Cb")
                  + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("s.id"),
                    QStringLiteral("b.P_Tm")});
    // A line with no code names no goods and shows nowhere. The lines of a
    // code are added up per unit: most goods have one or two.
    struct Group {
        int next;                   // the next unit of its code, or -1
        uint32_t unitAt, unitSize;  // the unit's key, in keyBytes
        Value code, unit;           // as the group's first line spells them
        MoneySum sl, cb, je, lr;
    };
    struct Code {
        uint32_t at, size;  // folded, in keyBytes
        int first;          // its first group
    };
    std::vector<Group> groups;
    std::vector<Code> codeOf;  // by number in codeKeys
    ByteKeys codeKeys;         // the codes folded
    std::string key, keyBytes;
    const auto bytesAt = [&](uint32_t at, uint32_t size) { return std::string_view(keyBytes.data() + at, size); };
    // The units are few: each spelling made a text once.
    ByteKeys unitSpellings;
    std::vector<Value> units;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        QByteArrayView code, unit;
        if (!textAt(line, 0, code)) return;
        key.clear();
        appendNocase(key, code);
        bool added = false;
        const int c = codeKeys.insert(key, &added);
        if (added) {
            codeOf.push_back({uint32_t(keyBytes.size()), uint32_t(key.size()), -1});
            keyBytes += key;
        }
        key.clear();
        appendKey(key, !textAt(line, 1, unit), unit);
        int at = codeOf[size_t(c)].first;
        while (at >= 0 && bytesAt(groups[size_t(at)].unitAt, groups[size_t(at)].unitSize) != key) at = groups[size_t(at)].next;
        if (at < 0) {
            Value unitValue;
            if (line.isText(1)) {
                const int u = unitSpellings.insert(unit, &added);
                if (added) units.push_back(line.value(1));
                unitValue = units[size_t(u)];
            } else {
                unitValue = line.value(1);
            }
            at = int(groups.size());
            groups.push_back({codeOf[size_t(c)].first, uint32_t(keyBytes.size()), uint32_t(key.size()), line.value(0),
                              std::move(unitValue), {}, {}, {}, {}});
            codeOf[size_t(c)].first = at;
            keyBytes += key;
        }
        Group& g = groups[size_t(at)];
        const Cell sl = cellAt(line, 2), dj = cellAt(line, 3), dzl = cellAt(line, 4), cb = cellAt(line, 5);
        g.sl.add(sl);
        g.cb.add(sl * cb);
        g.je.add(dj * sl * dzl);
        g.lr.add((dj * dzl - cb) * sl);
    });
    // In code order, then unit order, as the tables order them: the codes on
    // their first eight bytes, the rest only on a tie.
    std::vector<std::pair<uint64_t, uint32_t>> codeOrder;
    codeOrder.reserve(codeOf.size());
    for (size_t i = 0; i < codeOf.size(); ++i) {
        const std::string_view k = bytesAt(codeOf[i].at, codeOf[i].size);
        uint64_t head = 0;
        for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < k.size() ? uint8_t(k[b]) : 0);
        codeOrder.emplace_back(head, uint32_t(i));
    }
    std::sort(codeOrder.begin(), codeOrder.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return bytesAt(codeOf[a.second].at, codeOf[a.second].size) < bytesAt(codeOf[b.second].at, codeOf[b.second].size);
    });
    std::vector<std::pair<int, uint32_t>> order;  // (code number, group)
    order.reserve(groups.size());
    for (const auto& [head, c] : codeOrder) {
        const size_t from = order.size();
        for (int g = codeOf[c].first; g >= 0; g = groups[size_t(g)].next) order.emplace_back(int(c), uint32_t(g));
        if (order.size() - from > 1)
            std::sort(order.begin() + qsizetype(from), order.end(), [&](const auto& a, const auto& b) {
                const Group &x = groups[a.second], &y = groups[b.second];
                return bytesAt(x.unitAt, x.unitSize) < bytesAt(y.unitAt, y.unitSize);
            });
    }
    QStringList codes;
    if (codeKeys.size() <= size_t(GoodsTexts::kFew))
        for (size_t i = 0; i < order.size(); ++i)
            if (i == 0 || order[i].first != order[i - 1].first) codes << groups[order[i].second].code.toString();
    const GoodsTexts goods(db, true, codes, codeKeys);
    std::vector<Column> cols;
    for (const auto& [name, type] : {std::pair{"P_ID", "VARCHAR(50)"}, {"P_Name", "VARCHAR(200)"}, {"T_P_Unit", "VARCHAR(50)"},
                                     {"P_Type", "VARCHAR(50)"}, {"NoteName", "VARCHAR(50)"}, {"xssl", "MONEY"}, {"xscb", "MONEY"},
                                     {"xsje", "MONEY"}, {"lr", "MONEY"}}) {
        cols.push_back(Column::of(name));
        cols.back().declType = QString::fromLatin1(type);
    }
    ResultSet out(std::move(cols));
    out.reserve(groups.size());
    TextCells cells(2);
    int shown = -1;  // the goods whose name and type these are
    Value name, type;
    const Value noCategory;
    for (const auto& [code, i] : order) {
        Group& g = groups[i];
        const int n = goods.goodsOf(code);
        if (n < 0) continue;
        if (n != shown) {
            shown = n;
            name = goods.text(n, 0, cells);
            type = goods.text(n, 1, cells);
        }
        const std::vector<int>& categories = goods.categoriesOf(n);
        const size_t rows = std::max<size_t>(categories.size(), 1);
        for (size_t c = 0; c < rows; ++c) {
            auto& row = out.newRow();
            // The last row of a group takes its code and unit.
            row.push_back(c + 1 == rows ? std::move(g.code) : g.code);
            row.push_back(name);
            row.push_back(c + 1 == rows ? std::move(g.unit) : g.unit);
            row.push_back(type);
            row.push_back(categories.empty() ? noCategory : goods.categoryName(categories[c]));
            row.push_back(g.sl.value());
            row.push_back(g.cb.value());
            row.push_back(g.je.value());
            row.push_back(g.lr.value());
        }
    }
    return out;
}

ResultSet salesFlow(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // Without a goods condition the goods' names come from one read of
    // the goods table: joining each of a year's lines costs more than the
    // lines themselves.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select s.Auto_ID, s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, ")
                  + (byGoods ? QStringLiteral("b.P_Name") : QStringLiteral("'' as P_Name"))
                  + QStringLiteral(", s.T_P_Unit, s.Dj, s.dzl, s.Sl, s.Cb, s.ch, s.ys, s.pz, s.bz, s.U_Name, s.Zt, s.Ztsm")
                  + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("s.id"),
                    QStringLiteral("b.P_Tm"), QStringLiteral("s.ch")});
    // The columns as the select names and types them, and the line's total
    // and profit, worked out here with the same rounding as in SQL.
    std::vector<Column> cols = db.select(sql + QStringLiteral(" limit 0"), p).columns();
    for (const char* name : {"zje", "lr"}) cols.push_back(Column::of(name, true));
    const int ncol = int(cols.size()) - 2;
    std::vector<bool> textColumn(static_cast<size_t>(ncol), false);
    for (int c = 0; c < ncol; ++c) textColumn[size_t(c)] = !cols[size_t(c)].isMoney() && cols[size_t(c)].declType != QLatin1String("INTEGER");
    ResultSet out(std::move(cols));
    // Each line's goods name by its code, as the tables compare codes.
    GoodsNames names;
    const Value noName{QString()};
    TextCells texts(ncol);
    // Each text column's cell of the line before: the lines of a document
    // repeat its number, time, customer and warehouse, and then cost a
    // comparison of bytes.
    struct Last {
        std::string bytes;
        Value text;
        bool set = false;
    };
    std::vector<Last> last(static_cast<size_t>(ncol));
    int spelling = -1;  // the code's spelling of the last line, -1 for none
    // Read in the period's index order and put newest first here: ordering
    // the keys alone costs less than sorting the lines in SQL.
    std::vector<std::vector<Value>> rows;
    struct Line {
        int64_t id;
        uint32_t row;
        int spelling;  // of its code; -1: no code
    };
    std::vector<Line> order;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        auto& row = rows.emplace_back();
        row.reserve(size_t(ncol) + 2);
        for (int c = 0; c < ncol; ++c) {
            if (c == 6 && !byGoods) {
                row.emplace_back();  // the name, once the goods are read
                continue;
            }
            QByteArrayView t;
            if (!textColumn[size_t(c)] || !textAt(line, c, t)) {
                row.push_back(line.value(c));
                if (c == 5) {
                    last[5].set = false;
                    spelling = -1;
                }
                continue;
            }
            Last& l = last[size_t(c)];
            if (!l.set || QByteArrayView(l.bytes) != t) {
                l.bytes.assign(t.data(), size_t(t.size()));
                l.set = true;
                l.text = Value(texts.text(c, t.data(), t.size()));
                if (c == 5 && !byGoods) spelling = names.note(t);
            }
            row.push_back(l.text);
        }
        const Money dj = row[8].toMoney(), dzl = row[9].toMoney(), sl = row[10].toMoney(), cb = row[11].toMoney();
        row.push_back(Value(dj * sl * dzl));
        row.push_back(Value((dj * dzl - cb) * sl));
        order.push_back({line.integer(0), uint32_t(rows.size() - 1), spelling});
    });
    if (!byGoods) names.read(db);
    // The index gives each kind's lines in time order, which is most often
    // their number order too: newest first is then the kinds' runs turned
    // round and merged.
    std::reverse(order.begin(), order.end());
    sortRuns(order.begin(), order.end(), [](const Line& a, const Line& b) { return a.id > b.id; });
    out.reserve(rows.size());
    for (const Line& l : order) {
        auto& row = rows[l.row];
        if (!byGoods) row[6] = l.spelling < 0 ? noName : names.name(l.spelling, noName);
        out.addRow(std::move(row));
    }
    return out;
}

std::vector<CategoryRow> salesByCategory(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // Per goods (as the tables compare codes) and kind first, here; then per
    // category and kind, the categories in the tables' order.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select s.P_ID, s.Zt, s.Sl, s.dzl, s.Dj") + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")});
    struct Sums {
        int64_t sl = 0, je = 0;  // raw money
        void add(const Sums& o)
        {
            sl += o.sl;
            je += o.je;
        }
    };
    struct Goods {
        uint32_t keyAt, keySize;    // the code folded, in bytes
        uint32_t codeAt, codeSize;  // as its first line spells it, in bytes
        Sums sale, back;            // kind 4, kind 5
    };
    std::vector<Goods> goods;
    ByteKeys at;
    std::string key, bytes;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        QByteArrayView code;
        if (!textAt(line, 0, code)) return;  // no goods has it
        key.clear();
        appendNocase(key, code);
        bool added = false;
        const int slot = at.insert(key, &added);
        if (added) {
            goods.push_back({uint32_t(bytes.size()), uint32_t(key.size()), uint32_t(bytes.size() + key.size()), uint32_t(code.size()), {}, {}});
            bytes += key;
            bytes.append(code.data(), size_t(code.size()));
        }
        Goods& g = goods[size_t(slot)];
        Sums& s = line.integer(1) == 4 ? g.sale : g.back;
        const Cell sl = cellAt(line, 2);
        const Cell je = sl * cellAt(line, 3) * cellAt(line, 4);
        if (!sl.null) s.sl += sl.raw;
        if (!je.null) s.je += je.raw;
    });
    QStringList codes;
    if (goods.size() <= size_t(GoodsTexts::kFew))
        for (const Goods& g : goods) codes << QString::fromUtf8(bytes.data() + g.codeAt, qsizetype(g.codeSize));
    const GoodsTexts texts(db, false, codes, at);
    // The goods' sums per category row of Part_Class (the last slot for
    // goods that join none), each row with the first of its goods in code
    // order: a category's name is spelt as its first goods' row spells it.
    struct Slot {
        Sums sale, back;
        int first = -1;  // the goods
    };
    std::vector<Slot> perRow(texts.categoryRows() + 1);
    const auto keyOf = [&](int g) { return std::string_view(bytes.data() + goods[size_t(g)].keyAt, goods[size_t(g)].keySize); };
    for (size_t i = 0; i < goods.size(); ++i) {
        const int n = texts.goodsOf(int(i));
        if (n < 0) continue;
        const Goods& g = goods[i];
        const std::vector<int>& of = texts.categoriesOf(n);
        for (size_t c = 0; c < std::max<size_t>(of.size(), 1); ++c) {
            Slot& s = perRow[of.empty() ? perRow.size() - 1 : size_t(of[c])];
            s.sale.add(g.sale);
            s.back.add(g.back);
            if (s.first < 0 || keyOf(int(i)) < keyOf(s.first)) s.first = int(i);
        }
    }
    struct Category {
        QByteArray key;
        Value name;  // as the first goods in code order names it
        int first;   // that goods
        size_t row;  // and its row's place among the goods' rows
        Sums sale, back;
    };
    std::vector<Category> categories;
    QByteArray k;
    const Value noCategory;
    for (size_t r = 0; r < perRow.size(); ++r) {
        const Slot& s = perRow[r];
        if (s.first < 0) continue;
        const Value& name = r + 1 == perRow.size() ? noCategory : texts.categoryName(int(r));
        k.truncate(0);
        appendKey(k, name.isNull(), name.toString().toUtf8());
        auto c = std::find_if(categories.begin(), categories.end(), [&](const Category& o) { return o.key == k; });
        if (c == categories.end()) {
            categories.push_back({k, name, s.first, r, {}, {}});
            c = categories.end() - 1;
        } else if (const std::string_view mine = keyOf(s.first), theirs = keyOf(c->first);
                   mine < theirs || (mine == theirs && r < c->row)) {
            // Of one goods' rows, the first in Part_Class's order names it.
            c->name = name;
            c->first = s.first;
            c->row = r;
        }
        c->sale.add(s.sale);
        c->back.add(s.back);
    }
    std::sort(categories.begin(), categories.end(), [](const Category& a, const Category& b) { return a.key < b.key; });
    std::vector<CategoryRow> rows;
    QHash<QString, size_t> rowAt;
    for (const Category& c : categories) {
        const QString name = c.name.toString().left(50);
        auto it = rowAt.find(name);
        if (it == rowAt.end()) {
            it = rowAt.insert(name, rows.size());
            rows.push_back({});
            rows.back().splx = name;
        }
        CategoryRow& row = rows[*it];
        const Money sl = Money::fromRaw(c.sale.sl), je = Money::fromRaw(c.sale.je);
        row.xssl += sl;
        row.xsje += je;
        row.zsl += sl;
        row.zje += je;
        const Money asl = abs(Money::fromRaw(c.back.sl)), aje = abs(Money::fromRaw(c.back.je));
        row.thsl += asl;
        row.thje += aje;
        row.zsl -= asl;
        row.zje -= aje;
    }
    return rows;
}

}  // namespace Sales

namespace Sales {

ResultSet activeBranches(DbConnection& db)
{
    return db.select(QStringLiteral("select Chain_id, Chain_Name from Chain where coalesce(Chain_Stop,0) = 0 order by Chain_id"));
}

ResultSet partnersAndMembers(DbConnection& db, const QString& text)
{
    Params p;
    QString customers = QStringLiteral("select C_ID as bh, C_Name as mc, '客户' as lx, C_Tel as dh, C_Address as dz from CustomerBasic"
                                       " where coalesce(C_Stop,0) = 0");
    proc::addContains(customers, p,
                      {QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")},
                      text.trimmed());
    QString members = QStringLiteral(" union all select M_ID, M_Name, '会员', M_Tel, M_Address from Member where coalesce(M_State,0) = 0");
    proc::addContains(members, p,
                      {QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")},
                      text.trimmed());
    return db.select(customers + members + QStringLiteral(" order by 3, 1"), p);
}

}  // namespace Sales

#include "SalesQuery.h"

#include "core/ByteKeys.h"
#include "core/SortRuns.h"
#include "db/ProcSupport.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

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

// A code as NOCASE compares it: its latin capitals made small.
std::string foldedCode(QByteArrayView utf8)
{
    std::string k;
    appendNocase(k, utf8);
    return k;
}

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
        if (codes.isEmpty()) return;  // nothing to look up ("in ()" is no SQL on the server)
        std::string key;
        // In the order the join meets them: a goods' categories by id.
        db.eachRow(QStringLiteral("select Child_Num, NoteName from Part_Class order by ID"), {}, [&](const RowCursor& row) {
            QByteArrayView t;
            if (!textAt(row, 0, t)) return;  // joins no goods
            key.clear();
            appendNocase(key, t);
            bool added = false;
            const int k = children_.insert(key, &added);
            if (added) rowsOfChild_.emplace_back();
            rowsOfChild_[size_t(k)].push_back(int(names_.size()));
            names_.push_back(row.value(1));
        });
        Params p;
        QString sql = withNames ? QStringLiteral("select P_ID, P_Specifications, P_Name, P_Type from PartBasic")
                                : QStringLiteral("select P_ID, P_Specifications from PartBasic");
        if (codes.size() <= kFew) {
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
            int child = -1;
            if (textAt(row, 1, t)) {
                key.clear();
                appendNocase(key, t);
                child = children_.find(key);
            }
            Goods g{child, {}};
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
        return k < 0 ? none_ : rowsOfChild_[size_t(k)];
    }
    const Value& categoryName(int row) const { return names_[size_t(row)]; }
    // Goods g's name (0) or type (1).
    Value text(int g, int which, TextCells& cells) const
    {
        const Span s = all_[size_t(g)].text[which];
        if (s.size == uint32_t(-1)) return Value();
        return Value(cells.text(which, bytes_.data() + s.at, qsizetype(s.size)));
    }

private:
    static constexpr int kFew = 200;
    struct Span {
        uint32_t at = 0, size = uint32_t(-1);  // -1: null
    };
    struct Goods {
        int child;  // the number of its category's code, or -1
        Span text[2];
    };
    std::vector<int> of_;  // by wanted number
    ByteKeys children_;    // folded codes
    std::vector<Goods> all_;
    std::string bytes_;
    std::vector<std::vector<int>> rowsOfChild_;
    std::vector<Value> names_;
    const std::vector<int> none_;
};

// The goods' names by code, found as the tables' key lookups find a code
// (as stored first, then latin letters without regard to case; the first goods of a
// spelling stands), kept as bytes and each decoded the first time a line
// shows it: a month's lines show a fraction of the goods.
class GoodsNames {
public:
    explicit GoodsNames(DbConnection& db)
    {
        db.eachRow(QStringLiteral("select P_ID, P_Name from PartBasic"), {}, [&](const RowCursor& row) {
            QByteArrayView code, t;
            if (!textAt(row, 0, code)) code = QByteArrayView();
            bool added = false;
            exact_.insert(code, &added);
            if (!added) return;
            Name n;
            n.code = {uint32_t(bytes_.size()), uint32_t(code.size())};
            bytes_.append(code.data(), size_t(code.size()));
            if (textAt(row, 1, t)) {
                n.name = {uint32_t(bytes_.size()), uint32_t(t.size())};
                bytes_.append(t.data(), size_t(t.size()));
            }
            names_.push_back(n);
        });
    }
    struct Found {
        const Value* code;  // the goods' own spelling, when the line's is the same; else null
        const Value* name;  // a null when the goods has none
    };
    // The goods of `code`; `missing` as its name when no goods has it.
    // Each goods' code and name are decoded once, for every line of it.
    Found find(QByteArrayView code, const Value& missing)
    {
        int g = exact_.find(code);
        const bool exact = g >= 0;
        if (!exact) {
            if (!foldedMade_) {
                // Made the first time a line spells a code otherwise.
                for (size_t i = 0; i < names_.size(); ++i) {
                    key_.clear();
                    appendNocase(key_, bytesOf(names_[i].code));
                    bool added = false;
                    folded_.insert(key_, &added);
                    if (added) foldedName_.push_back(int(i));
                }
                foldedMade_ = true;
            }
            key_.clear();
            appendNocase(key_, code);
            const int f = folded_.find(key_);
            if (f < 0) return {nullptr, &missing};
            g = foldedName_[size_t(f)];
        }
        Name& n = names_[size_t(g)];
        if (!n.decoded) {
            n.codeValue = Value(QString::fromUtf8(bytesOf(n.code)));
            if (n.name.size != uint32_t(-1)) n.value = Value(QString::fromUtf8(bytesOf(n.name)));
            n.decoded = true;
        }
        return {exact ? &n.codeValue : nullptr, &n.value};
    }

private:
    struct Span {
        uint32_t at = 0, size = uint32_t(-1);  // -1: null
    };
    struct Name {
        Span code, name;
        bool decoded = false;
        Value codeValue, value;
    };
    QByteArrayView bytesOf(Span s) const { return QByteArrayView(bytes_.data() + s.at, qsizetype(s.size)); }
    ByteKeys exact_, folded_;  // the codes as stored; folded
    std::vector<Name> names_;  // by exact number
    std::vector<int> foldedName_;
    bool foldedMade_ = false;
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

// The cells of a line's key read last: a run of lines with the same key
// (the lines of one document, most often) finds its group once.
class LastKey {
public:
    explicit LastKey(int cells) : bytes_(size_t(cells)), null_(size_t(cells)) {}
    // Whether the line's cells 0 .. cells-1 are those of the last line;
    // they become the last line's when not.
    bool same(const RowCursor& line)
    {
        bool same = valid_;
        for (size_t c = 0; c < bytes_.size(); ++c) {
            QByteArrayView t;
            const bool null = !textAt(line, int(c), t);
            if (null) t = QByteArrayView();
            if (same && null == bool(null_[c]) && QByteArrayView(bytes_[c]) == t) continue;
            same = false;
            null_[c] = null;
            bytes_[c].assign(t.data() ? t.data() : "", size_t(t.size()));
        }
        valid_ = true;
        return same;
    }
    QByteArrayView cell(int c) const { return QByteArrayView(bytes_[size_t(c)]); }
    bool isNull(int c) const { return null_[size_t(c)]; }

private:
    std::vector<std::string> bytes_;
    std::vector<char> null_;
    bool valid_ = false;
};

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
    struct Group {
        std::string key;    // of the code, then of the unit
        size_t codeEnd;     // where the unit's key starts
        Value code, unit;   // as the group's first line spells them
        int codeNumber;     // in codes, -1 for no code
        MoneySum sl, cb, je, lr;
    };
    std::vector<Group> groups;
    ByteKeys at, codeKeys;  // the groups' keys; their codes folded
    std::string key;
    LastKey last(2);
    int slot = -1;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        if (!last.same(line)) {
            key.clear();
            appendKey(key, last.isNull(0), last.cell(0));
            const size_t codeEnd = key.size();
            appendKey(key, last.isNull(1), last.cell(1));
            bool added = false;
            slot = at.insert(key, &added);
            if (added) {
                const int code = last.isNull(0) ? -1 : codeKeys.insert(QByteArrayView(key.data() + 1, qsizetype(codeEnd) - 2));
                groups.push_back({key, codeEnd, line.value(0), line.value(1), code, {}, {}, {}, {}});
            }
        }
        Group& g = groups[size_t(slot)];
        const Cell sl = cellAt(line, 2), dj = cellAt(line, 3), dzl = cellAt(line, 4), cb = cellAt(line, 5);
        g.sl.add(sl);
        g.cb.add(sl * cb);
        g.je.add(dj * sl * dzl);
        g.lr.add((dj * dzl - cb) * sl);
    });
    // In code order, then unit order, as the tables order them.
    std::vector<const Group*> order;
    order.reserve(groups.size());
    for (const Group& g : groups) order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
    // A code's key without its null mark and end: the code folded.
    const auto foldedOf = [](const Group* g) { return QByteArrayView(g->key.data() + 1, qsizetype(g->codeEnd) - 2); };
    QStringList codes;
    for (size_t i = 0; i < order.size(); ++i)
        if (!order[i]->code.isNull() && (i == 0 || foldedOf(order[i]) != foldedOf(order[i - 1]))) codes << order[i]->code.toString();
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
    for (const Group* o : order) {
        const Group& g = *o;
        if (g.code.isNull()) continue;
        const int n = goods.goodsOf(g.codeNumber);
        if (n < 0) continue;
        if (n != shown) {
            shown = n;
            name = goods.text(n, 0, cells);
            type = goods.text(n, 1, cells);
        }
        const std::vector<int>& categories = goods.categoriesOf(n);
        for (size_t i = 0; i < std::max<size_t>(categories.size(), 1); ++i) {
            auto& row = out.newRow();
            row.push_back(g.code);
            row.push_back(name);
            row.push_back(g.unit);
            row.push_back(type);
            row.push_back(categories.empty() ? noCategory : goods.categoryName(categories[i]));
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
    std::optional<GoodsNames> names;
    if (!byGoods) names.emplace(db);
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
    Value name;  // the goods name of the last line's code
    // Read in the period's index order and put newest first here: ordering
    // the keys alone costs less than sorting the lines in SQL.
    std::vector<std::vector<Value>> rows;
    std::vector<std::pair<int64_t, size_t>> order;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        order.emplace_back(line.integer(0), rows.size());
        std::vector<Value>& row = rows.emplace_back();
        row.reserve(size_t(ncol) + 2);
        for (int c = 0; c < ncol; ++c) {
            if (c == 6 && !byGoods) {
                row.push_back(name);
                continue;
            }
            QByteArrayView t;
            if (!textColumn[size_t(c)] || !textAt(line, c, t)) {
                row.push_back(line.value(c));
                if (c == 5) {
                    last[5].set = false;
                    name = noName;
                }
                continue;
            }
            Last& l = last[size_t(c)];
            if (!l.set || QByteArrayView(l.bytes) != t) {
                l.bytes.assign(t.data(), size_t(t.size()));
                l.set = true;
                if (c == 5 && !byGoods) {
                    // The code as the goods spell it shares their text.
                    const GoodsNames::Found g = names->find(t, noName);
                    l.text = g.code ? *g.code : Value(texts.text(c, t.data(), t.size()));
                    name = *g.name;
                } else {
                    l.text = Value(texts.text(c, t.data(), t.size()));
                }
            }
            row.push_back(l.text);
        }
        const Money dj = row[8].toMoney(), dzl = row[9].toMoney(), sl = row[10].toMoney(), cb = row[11].toMoney();
        row.push_back(Value(dj * sl * dzl));
        row.push_back(Value((dj * dzl - cb) * sl));
    });
    // The index gives each kind's lines in time order, which is most often
    // their number order too: newest first is then the kinds' runs turned
    // round and merged.
    std::reverse(order.begin(), order.end());
    sortRuns(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.reserve(rows.size());
    for (const auto& [id, r] : order) out.addRow(std::move(rows[r]));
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
    };
    struct Goods {
        std::string key;  // the code folded
        int number;       // in at
        QString code;     // as its first line spells it
        Sums sale, back;  // kind 4, kind 5
    };
    std::vector<Goods> goods;
    ByteKeys at;
    LastKey last(1);
    int slot = -1;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        if (!last.same(line)) {
            slot = -1;
            if (last.isNull(0)) return;  // no goods has it
            const std::string key = foldedCode(last.cell(0));
            bool added = false;
            slot = at.insert(key, &added);
            if (added) goods.push_back({key, slot, line.text(0), {}, {}});
        }
        if (slot < 0) return;
        Sums& s = line.integer(1) == 4 ? goods[size_t(slot)].sale : goods[size_t(slot)].back;
        const Cell sl = cellAt(line, 2);
        const Cell je = sl * cellAt(line, 3) * cellAt(line, 4);
        if (!sl.null) s.sl += sl.raw;
        if (!je.null) s.je += je.raw;
    });
    QStringList codes;
    codes.reserve(qsizetype(goods.size()));
    for (const Goods& g : goods) codes << g.code;
    const GoodsTexts texts(db, false, codes, at);
    struct Category {
        QByteArray key;
        Value name;  // as the first goods in code order names it
        Sums sale, back;
    };
    std::vector<Category> categories;
    QHash<QByteArray, size_t> categoryAt;
    QByteArray key;
    const Value noCategory;
    std::sort(goods.begin(), goods.end(), [](const Goods& a, const Goods& b) { return a.key < b.key; });
    for (const Goods& g : goods) {
        const int n = texts.goodsOf(g.number);
        if (n < 0) continue;
        const std::vector<int>& of = texts.categoriesOf(n);
        for (size_t i = 0; i < std::max<size_t>(of.size(), 1); ++i) {
            const Value& name = of.empty() ? noCategory : texts.categoryName(of[i]);
            key.truncate(0);
            appendKey(key, name.isNull(), name.toString().toUtf8());
            auto it = categoryAt.constFind(key);
            if (it == categoryAt.constEnd()) {
                it = categoryAt.insert(key, categories.size());
                categories.push_back({key, name, {}, {}});
            }
            Category& c = categories[*it];
            c.sale.sl += g.sale.sl;
            c.sale.je += g.sale.je;
            c.back.sl += g.back.sl;
            c.back.je += g.back.je;
        }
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

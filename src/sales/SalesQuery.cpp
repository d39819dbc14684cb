#include "SalesQuery.h"

#include "core/ByteKeys.h"
#include "db/KeyRows.h"
#include "db/ProcSupport.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

// The goods' texts, found by code as the tables compare codes: one read of
// every goods (or, for a few codes, of those), in code order so that the
// rows of one goods (one per category row of its code) stand together.
class GoodsTexts {
public:
    GoodsTexts(DbConnection& db, const QString& columns, const QStringList& codes)
    {
        if (codes.isEmpty()) return;  // nothing to look up ("in ()" is no SQL on the server)
        Params p;
        QString sql = QStringLiteral("select b.P_ID, ") + columns
                      + QStringLiteral(" from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications");
        if (codes.size() <= kFew) {
            sql += QStringLiteral(" where b.P_ID in (");
            for (int i = 0; i < codes.size(); ++i) {
                sql += (i ? QStringLiteral(",:v%1") : QStringLiteral(":v%1")).arg(i);
                p.push_back(codes[i]);
            }
            sql += QLatin1Char(')');
        }
        rows_ = db.select(sql + QStringLiteral(" order by b.P_ID"), p);
        keys_.reserve(rows_.rowCount());
        for (int r = 0; r < rows_.rowCount(); ++r) keys_.add(rows_.at(r, 0).toString(), size_t(r));
    }
    // The rows of the goods of `code` (none when there is no such goods).
    std::pair<int, int> rowsOf(const QString& code) const
    {
        const size_t first = keys_.find(code, size_t(-1));
        if (first == size_t(-1)) return {0, 0};
        int end = int(first) + 1;
        const QString& key = rows_.at(int(first), 0).toString();
        while (end < rows_.rowCount() && rows_.at(end, 0).toString() == key) ++end;
        return {int(first), end};
    }
    const Value& at(int row, int column) const { return rows_.at(row, column + 1); }

private:
    static constexpr int kFew = 200;
    ResultSet rows_;
    KeyRows keys_;
};

// A text as NOCASE keys and orders it: latin capitals made small in its
// UTF-8 bytes; a null stands before every text.
// Keys made of such texts one after another order as the texts do, one by
// one: each ends in a byte below every byte of a text.
void appendKey(QByteArray& key, bool null, QByteArrayView utf8)
{
    key += null ? '\0' : '\1';
    appendNocase(key, utf8);
    key += '\0';
}

// Row numbers by key, looked up without making a key of each line's bytes.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
};
using KeyIndex = std::unordered_map<std::string, size_t, ViewHash, std::equal_to<>>;

size_t slotOf(KeyIndex& index, const QByteArray& key, size_t next, bool& added)
{
    const std::string_view v(key.constData(), size_t(key.size()));
    auto it = index.find(v);
    added = it == index.end();
    if (added) it = index.emplace(std::string(v), next).first;
    return it->second;
}

// A sum that stays null until a term is not null, as SQL's sum().
struct MoneySum {
    Money v;
    bool any = false;
    void add(const std::optional<Money>& m)
    {
        if (!m) return;
        v += *m;
        any = true;
    }
    Value value() const { return any ? Value(v) : Value(); }
};

std::optional<Money> moneyAt(const RowCursor& row, int c)
{
    if (row.isNull(c)) return std::nullopt;
    return row.money(c);
}

std::optional<Money> times(const std::optional<Money>& a, const std::optional<Money>& b)
{
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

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
        QByteArray key;    // of the code, then of the unit
        qsizetype codeEnd;  // where the unit's key starts
        Value code, unit;  // as the group's first line spells them
        MoneySum sl, cb, je, lr;
    };
    std::vector<Group> groups;
    KeyIndex at;
    QByteArray key;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        key.truncate(0);
        appendKey(key, line.isNull(0), line.utf8(0));
        const qsizetype codeEnd = key.size();
        appendKey(key, line.isNull(1), line.utf8(1));
        bool added = false;
        const size_t slot = slotOf(at, key, groups.size(), added);
        if (added) groups.push_back({key, codeEnd, line.value(0), line.value(1), {}, {}, {}, {}});
        Group& g = groups[slot];
        const std::optional<Money> sl = moneyAt(line, 2), dj = moneyAt(line, 3), dzl = moneyAt(line, 4), cb = moneyAt(line, 5);
        g.sl.add(sl);
        g.cb.add(times(sl, cb));
        g.je.add(times(times(dj, sl), dzl));
        const std::optional<Money> price = times(dj, dzl);
        g.lr.add(price && cb ? times(*price - *cb, sl) : std::nullopt);
    });
    // In code order, then unit order, as the tables order them.
    std::vector<const Group*> order;
    order.reserve(groups.size());
    for (const Group& g : groups) order.push_back(&g);
    std::sort(order.begin(), order.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
    QStringList codes;
    const auto codeOf = [](const Group* g) { return QByteArrayView(g->key.constData(), g->codeEnd); };
    for (size_t i = 0; i < order.size(); ++i)
        if (!order[i]->code.isNull() && (i == 0 || codeOf(order[i]) != codeOf(order[i - 1]))) codes << order[i]->code.toString();
    const GoodsTexts goods(db, QStringLiteral("b.P_Name, b.P_Type, c.NoteName"), codes);
    std::vector<Column> cols;
    for (const auto& [name, type] : {std::pair{"P_ID", "VARCHAR(50)"}, {"P_Name", "VARCHAR(200)"}, {"T_P_Unit", "VARCHAR(50)"},
                                     {"P_Type", "VARCHAR(50)"}, {"NoteName", "VARCHAR(50)"}, {"xssl", "MONEY"}, {"xscb", "MONEY"},
                                     {"xsje", "MONEY"}, {"lr", "MONEY"}}) {
        cols.push_back(Column::of(name));
        cols.back().declType = QString::fromLatin1(type);
    }
    ResultSet out(std::move(cols));
    out.reserve(groups.size());
    for (const Group* o : order) {
        const Group& g = *o;
        if (g.code.isNull()) continue;
        const auto [first, end] = goods.rowsOf(g.code.toString());
        for (int r = first; r < end; ++r) {
            std::vector<Value>& row = out.newRow();
            row.push_back(g.code);
            row.push_back(goods.at(r, 0));
            row.push_back(g.unit);
            row.push_back(goods.at(r, 1));
            row.push_back(goods.at(r, 2));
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
    ResultSet goods;
    KeyRows names;
    if (!byGoods) {
        goods = db.select(QStringLiteral("select P_ID, P_Name from PartBasic"));
        names.reserve(goods.rowCount());
        for (int r = 0; r < goods.rowCount(); ++r) names.add(goods.at(r, 0).toString(), size_t(r));
    }
    const Value noName{QString()};
    TextCells texts(ncol);
    // Read in the period's index order and put newest first here: sorting
    // the keys alone costs less than sorting the lines in SQL.
    std::vector<std::vector<Value>> rows;
    std::vector<std::pair<int64_t, size_t>> order;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        order.emplace_back(line.integer(0), rows.size());
        std::vector<Value>& row = rows.emplace_back();
        row.reserve(size_t(ncol) + 2);
        for (int c = 0; c < ncol; ++c) {
            const QByteArrayView t = textColumn[size_t(c)] && !line.isNull(c) ? line.utf8(c) : QByteArrayView();
            row.push_back(t.data() ? Value(texts.text(c, t.data(), t.size())) : line.value(c));
        }
        if (!byGoods) {
            const size_t g = names.find(row[5].toString(), size_t(-1));
            row[6] = g == size_t(-1) ? noName : goods.at(int(g), 1);
        }
        const Money dj = row[8].toMoney(), dzl = row[9].toMoney(), sl = row[10].toMoney(), cb = row[11].toMoney();
        row.push_back(Value(dj * sl * dzl));
        row.push_back(Value((dj * dzl - cb) * sl));
    });
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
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
        Money sl, je;
    };
    struct Goods {
        QByteArray key;
        QString code;     // as its first line spells it
        Sums sale, back;  // kind 4, kind 5
    };
    std::vector<Goods> goods;
    KeyIndex at;
    QByteArray key;
    db.eachRow(sql, p, [&](const RowCursor& line) {
        if (line.isNull(0)) return;  // no goods has it
        key.truncate(0);
        appendKey(key, false, line.utf8(0));
        bool added = false;
        const size_t slot = slotOf(at, key, goods.size(), added);
        if (added) goods.push_back({key, line.text(0), {}, {}});
        Sums& s = line.integer(1) == 4 ? goods[slot].sale : goods[slot].back;
        const std::optional<Money> sl = moneyAt(line, 2);
        s.sl += sl.value_or(Money());
        s.je += times(times(sl, moneyAt(line, 3)), moneyAt(line, 4)).value_or(Money());
    });
    QStringList codes;
    codes.reserve(qsizetype(goods.size()));
    for (const Goods& g : goods) codes << g.code;
    const GoodsTexts texts(db, QStringLiteral("c.NoteName"), codes);
    struct Category {
        QByteArray key;
        Value name;  // as the first goods in code order names it
        Sums sale, back;
    };
    std::vector<Category> categories;
    QHash<QByteArray, size_t> categoryAt;
    std::sort(goods.begin(), goods.end(), [](const Goods& a, const Goods& b) { return a.key < b.key; });
    for (const Goods& g : goods) {
        const auto [first, end] = texts.rowsOf(g.code);
        for (int r = first; r < end; ++r) {
            const Value& name = texts.at(r, 0);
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
        row.xssl += c.sale.sl;
        row.xsje += c.sale.je;
        row.zsl += c.sale.sl;
        row.zje += c.sale.je;
        const Money asl = c.back.sl < Money() ? -c.back.sl : c.back.sl;
        const Money aje = c.back.je < Money() ? -c.back.je : c.back.je;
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

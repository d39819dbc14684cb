#include "SalesRanking.h"

#include "core/ByteKeys.h"
#include "db/ProcSupport.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace SalesRanking {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

const QString kSums = S("mvalue(sum(s.Sl)) as xssl, mvalue(sum(mmul(mmul(s.Sl, s.Dj), s.dzl))) as xsje,"
                        " mvalue(sum(mmul(s.Cb, s.Sl))) as xscb, mvalue(sum(mmul(mmul(s.Dj, s.dzl) - s.Cb, s.Sl))) as lr");

// Conditions and their values, numbered as they are added.
struct Where {
    QStringList parts;
    Params values;
    QString mark(const Value& v)
    {
        values.push_back(v);
        return S(":v%1").arg(values.size() - 1);
    }
    void add(const QString& cond) { parts << cond; }
    QString in(const QString& column, const QStringList& list)
    {
        QStringList marks;
        for (const QString& v : list) marks << mark(v);
        return column + S(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString text() const { return parts.isEmpty() ? QString() : S(" where ") + parts.join(S(" and ")); }
};

void period(Where& w, const QDate& from, const QDate& to)
{
    const QString last = to.toString(S("yyyy-MM-dd"));
    w.add(S("s.Date_Time >= ") + w.mark(from.toString(S("yyyy-MM-dd"))));
    w.add(S("s.Date_Time < ") + w.mark(proc::dayAfter(last)));
}

// The goods pages' conditions on the lines (s) alone.
Where goodsLineWhere(const GoodsFilter& f)
{
    Where w;
    period(w, f.from, f.to);
    switch (f.kind) {
    case Kind::All: w.add(S("(s.Zt = 4 or s.Zt = 5)")); break;
    case Kind::Sales: w.add(S("s.Zt = 4")); break;
    case Kind::Returns: w.add(S("s.Zt = 5")); break;
    }
    if (!f.partner.isEmpty()) w.add(S("s.DW_Name = ") + w.mark(f.partner));
    if (!f.warehouse.isEmpty()) w.add(S("s.W_Name = ") + w.mark(f.warehouse));
    if (!f.handler.isEmpty()) w.add(S("s.Personnel_Name = ") + w.mark(f.handler));
    return w;
}

// Their conditions on the goods (b). The line's code matches a pattern as
// its goods' code does: both compare latin letters without regard to case.
Where goodsWhere(const GoodsFilter& f)
{
    Where w;
    if (!f.goods.isEmpty()) {
        const QString m = w.mark(S("%") + f.goods + S("%"));
        w.add(S("(b.P_ID like ") + m + S(" or b.P_Name like ") + m + S(" or b.P_NameShort like ") + m + S(" or b.P_Tm like ") + m
              + QLatin1Char(')'));
    }
    if (!f.categories.isEmpty()) w.add(w.in(S("b.P_Specifications"), f.categories));
    return w;
}

// The customer pages' conditions on the lines; the text is matched with
// the line's customer id and name and its customer's phone and short name.
Where customerLineWhere(const CustomerFilter& f, bool withText)
{
    Where w;
    period(w, f.from, f.to);
    w.add(S("(s.Zt = 4 or s.Zt = 5)"));
    if (withText && !f.text.isEmpty()) {
        const QString m = w.mark(S("%") + f.text + S("%"));
        w.add(S("(s.DW_ID like ") + m + S(" or s.DW_Name like ") + m
              + S(" or s.DW_ID in (select C_id from CustomerBasic where C_Tel like ") + m + S(" or C_NameShort like ") + m + S("))"));
    }
    return w;
}

// The customers of the chosen types (with their sub-types, as the screen
// lists them), or all.
Where typesWhere(const CustomerFilter& f)
{
    Where w;
    if (!f.types.isEmpty()) w.add(w.in(S("C_Type"), f.types));
    return w;
}

// A page's columns as its grouping statement gives them on this engine
// (names and types), from the statement run over no lines.
ResultSet shape(DbConnection& db, const QString& select, const QString& from, const QString& groupBy, const Params& params = {})
{
    return db.select(select + from + S(" where 1 = 0 group by ") + groupBy, params);
}

const QString kGoodsFrom = S(" from StockChange s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications");
const QString kCustomerFrom = S(" from StockChange s join CustomerBasic k on k.C_id = s.DW_ID");

// A page's four totals in raw money units, as mvalue(sum(...)) of kSums
// makes them: a line with a null factor adds nothing to that total, and a
// total no line added to is null.
struct Sums {
    int64_t v[4] = {0, 0, 0, 0};  // xssl, xsje, xscb, lr
    bool any[4] = {false, false, false, false};

    // The line's Sl, Dj, dzl and Cb in columns c .. c + 3.
    void addLine(const RowCursor& r, int c)
    {
        int64_t x[4];
        bool null[4];
        for (int i = 0; i < 4; ++i) {
            x[i] = r.money(c + i).raw();
            null[i] = x[i] == 0 && r.isNull(c + i);
        }
        const int64_t sl = x[0], dj = x[1], dzl = x[2], cb = x[3];
        if (null[0]) return;
        add(0, sl);
        if (!null[1] && !null[2]) add(1, Money::mulRaw(Money::mulRaw(sl, dj), dzl));
        if (!null[3]) add(2, Money::mulRaw(cb, sl));
        if (!null[1] && !null[2] && !null[3]) add(3, Money::mulRaw(Money::mulRaw(dj, dzl) - cb, sl));
    }
    // `o` added `times` times (a group joined with as many rows).
    void add(const Sums& o, int times)
    {
        for (int i = 0; i < 4; ++i) {
            v[i] += o.v[i] * times;
            any[i] = any[i] || o.any[i];
        }
    }
    void append(std::vector<Value>& row) const
    {
        for (int i = 0; i < 4; ++i) row.push_back(any[i] ? Value(Money::fromRaw(v[i])) : Value());
    }

private:
    void add(int i, int64_t x)
    {
        v[i] += x;
        any[i] = true;
    }
};

// A key text as bytes that order and compare as the tables' texts do: 1
// for null, else 2, the text's UTF-8 and 0. Folded with appendNocase, two
// keys are equal as the columns compare them (latin letters without regard
// to case), and keys of several parts put one after the other sort as a
// grouping statement sorts them: null first, then by the texts' bytes.
void appendKey(std::string& out, const RowCursor& r, int c)
{
    const QByteArrayView t = r.utf8(c);
    if (t.isEmpty() && r.isNull(c)) {
        out += '\1';
        return;
    }
    out += '\2';
    out.append(t.data(), size_t(t.size()));
    out += '\0';
}
void appendFoldedKey(std::string& out, const Value& v)
{
    if (v.isNull()) {
        out += '\1';
        return;
    }
    out += '\2';
    appendNocase(out, v.toString().toUtf8());
    out += '\0';
}

// The period's lines added up per group of their first `n` columns, the
// groups numbered in the order of their first lines. With `shown`, a group
// keeps the keys of its first line as values, as a grouping statement
// shows them.
struct LineGroups {
    struct Group {
        std::string folded;
        std::vector<Value> keys;
        Sums sums;
    };
    std::vector<Group> groups;

    LineGroups(DbConnection& db, const QString& keys, int n, const Where& w, bool shown)
    {
        ByteKeys spellings, folded;
        std::vector<int> groupOf;  // by spelling
        std::string k, f;
        db.eachRow(S("select ") + keys + S(", s.Sl, s.Dj, s.dzl, s.Cb from StockChange s") + w.text(), w.values, [&](const RowCursor& r) {
            k.clear();
            for (int c = 0; c < n; ++c) appendKey(k, r, c);
            bool added = false;
            const int s = spellings.insert(k, &added);
            if (added) {
                f.clear();
                appendNocase(f, k);
                const int g = folded.insert(f, &added);
                if (added) {
                    Group group{f, {}, {}};
                    if (shown)
                        for (int c = 0; c < n; ++c) group.keys.push_back(r.value(c));
                    groups.push_back(std::move(group));
                }
                groupOf.push_back(g);
            }
            groups[size_t(groupOf[size_t(s)])].sums.addLine(r, n);
        });
    }
};

// The first part of a folded key.
std::string_view firstPart(std::string_view k) { return k.substr(0, k[0] == '\1' ? 1 : k.find('\0') + 1); }

// The rows of `sql` whose folded key (column 0) `keys` holds, by its
// number there, each as the values of its other columns, in the order read.
// A null key matches nothing, as in a join.
using Records = std::vector<std::vector<std::vector<Value>>>;
Records byKey(DbConnection& db, const QString& sql, const Params& params, const ByteKeys& keys)
{
    Records out(keys.size());
    std::string k, f;
    db.eachRow(sql, params, [&](const RowCursor& r) {
        k.clear();
        appendKey(k, r, 0);
        if (k[0] == '\1') return;
        f.clear();
        appendNocase(f, k);
        const int n = keys.find(f);
        if (n < 0) return;
        std::vector<Value>& row = out[size_t(n)].emplace_back();
        for (int c = 1; c < r.columnCount(); ++c) row.push_back(r.value(c));
    });
    return out;
}

// Each group's record: the rows of `sql` with `w` whose key is the
// group's first key; `recordOf` the number of each group's in the result.
Records recordsOf(DbConnection& db, const LineGroups& lines, const QString& sql, const Where& w, std::vector<int>& recordOf)
{
    ByteKeys keys;
    recordOf.clear();
    recordOf.reserve(lines.groups.size());
    for (const LineGroups::Group& g : lines.groups) recordOf.push_back(keys.insert(firstPart(g.folded)));
    return byKey(db, sql + w.text(), w.values, keys);
}

// A page's rows put in the order of their folded keys.
struct Sorted {
    std::vector<std::pair<std::string, std::vector<Value>>> rows;
    ResultSet into(ResultSet out)
    {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out.reserve(rows.size());
        for (auto& r : rows) out.addRow(std::move(r.second));
        return out;
    }
};

// The nodes of a tree table (goods categories, customer types) by their
// folded code, in table order: for each code its node names told apart as
// the column compares them, each shown as its first node and counted as
// often as it stands (a line joined with each). A null code joins nothing.
struct Node {
    Value name;
    std::string folded;
    int times = 0;
};
std::vector<std::vector<Node>> nodesByCode(DbConnection& db, const QString& table, const QString& order, ByteKeys& codes)
{
    std::vector<std::vector<Node>> out;
    std::string k, f;
    db.eachRow(S("select Child_Num, NoteName from ") + table + S(" order by ") + order, {}, [&](const RowCursor& r) {
        k.clear();
        appendKey(k, r, 0);
        if (k[0] == '\1') return;
        f.clear();
        appendNocase(f, k);
        const size_t n = size_t(codes.insert(f));
        if (n >= out.size()) out.resize(n + 1);
        k.clear();
        appendKey(k, r, 1);
        f.clear();
        appendNocase(f, k);
        for (Node& node : out[n])
            if (node.folded == f) {
                ++node.times;
                return;
            }
        out[n].push_back({r.value(1), f, 1});
    });
    return out;
}

// The groups of one key (a goods or customer code) added up per tree
// node: each group's record (its row of `records`, key and node code; the
// group is dropped when there is none) is joined with the nodes of that
// code in `table` (dropped when there are none), and the rows grouped by
// code and node name show the code of their first line.
ResultSet byNode(DbConnection& db, ResultSet page, const LineGroups& lines, const QString& records, const Where& w, const QString& table,
                 const QString& order)
{
    std::vector<int> recordOf;
    const Records found = recordsOf(db, lines, records, w, recordOf);
    ByteKeys codes;
    const auto nodes = nodesByCode(db, table, order, codes);
    ByteKeys seen;
    std::vector<std::pair<std::vector<Value>, Sums>> rows;
    std::vector<std::string> sortKeys;
    std::string code, key;
    for (size_t g = 0; g < lines.groups.size(); ++g) {
        const std::vector<std::vector<Value>>& record = found[size_t(recordOf[g])];
        if (record.empty()) continue;
        const Value& c = record[0][0];
        code.clear();
        appendFoldedKey(code, c);
        const int n = codes.find(code);
        if (n < 0) continue;
        for (const Node& node : nodes[size_t(n)]) {
            key = code;
            key += node.folded;
            bool added = false;
            const int at = seen.insert(key, &added);
            if (added) {
                rows.push_back({{c, node.name}, {}});
                sortKeys.push_back(key);
            }
            rows[size_t(at)].second.add(lines.groups[g].sums, node.times);
        }
    }
    Sorted sorted;
    sorted.rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<Value> row = std::move(rows[i].first);
        rows[i].second.append(row);
        sorted.rows.push_back({std::move(sortKeys[i]), std::move(row)});
    }
    return sorted.into(std::move(page));
}

}  // namespace

// Each page adds its period's lines up per key as it reads them (a year
// holds a hundred thousand lines and more, the goods and customers some
// thousands), then joins the goods or customers and the tree's nodes to
// the groups, as the grouping statement joined them to every line.

ResultSet goods(DbConnection& db, const GoodsFilter& f)
{
    Params hundred{Money(100)};
    ResultSet page = db.select(S("select q.P_ID, q.P_Name, q.T_P_Unit, q.P_Type, q.NoteName, mvalue(q.xssl) as xssl, mvalue(q.xsje) as xsje,"
                                 " mvalue(q.xscb) as xscb, mvalue(q.lr) as lr,"
                                 " mvalue(case when q.xsje = 0 then 0 else mdiv(mmul(q.lr, :v0), q.xsje) end) as ll"
                                 " from (select s.P_ID, b.P_Name, s.T_P_Unit, b.P_Type, c.NoteName, ")
                                   + kSums + kGoodsFrom + S(" where 1 = 0 group by s.P_ID, b.P_Name, b.P_Type, c.NoteName, s.T_P_Unit) q"),
                               hundred);
    const LineGroups lines(db, S("s.P_ID, s.T_P_Unit"), 2, goodsLineWhere(f), true);
    if (lines.groups.empty()) return page;
    // Each group's goods (unique by its folded code).
    std::vector<int> goodsOf;
    const Records goods = recordsOf(db, lines, S("select b.P_ID, b.P_Name, b.P_Type, b.P_Specifications from PartBasic b"), goodsWhere(f), goodsOf);
    ByteKeys classCodes;
    const auto classes = nodesByCode(db, S("Part_Class"), S("ID"), classCodes);
    Sorted sorted;
    std::string code;
    for (size_t g = 0; g < lines.groups.size(); ++g) {
        const LineGroups::Group& line = lines.groups[g];
        const std::vector<std::vector<Value>>& b = goods[size_t(goodsOf[g])];
        if (b.empty()) continue;
        code.clear();
        appendFoldedKey(code, b[0][2]);
        const int n = classCodes.find(code);
        if (n < 0) continue;
        // One row per category name of the goods' category code.
        const std::string_view id = firstPart(line.folded), unit = std::string_view(line.folded).substr(id.size());
        for (const Node& node : classes[size_t(n)]) {
            Sums sums;
            sums.add(line.sums, node.times);
            std::vector<Value> row{line.keys[0], b[0][0], line.keys[1], b[0][1], node.name};
            sums.append(row);
            // The margin: lr × 100 / xsje, 0 when xsje is 0.
            Value ll;
            if (sums.any[1] && sums.v[1] == 0)
                ll = Money();
            else if (sums.any[1] && sums.any[3])
                ll = Money::fromRaw(Money::divRaw(Money::mulRaw(sums.v[3], Money(100).raw()), sums.v[1]));
            row.push_back(ll);
            std::string key(id);
            key += node.folded;
            key += unit;
            sorted.rows.push_back({std::move(key), std::move(row)});
        }
    }
    return sorted.into(std::move(page));
}

ResultSet goodsCategories(DbConnection& db, const GoodsFilter& f)
{
    ResultSet page = shape(db, S("select b.P_Specifications, c.NoteName, ") + kSums, kGoodsFrom, S("b.P_Specifications, c.NoteName"));
    const LineGroups lines(db, S("s.P_ID"), 1, goodsLineWhere(f), false);
    if (lines.groups.empty()) return page;
    return byNode(db, std::move(page), lines, S("select b.P_ID, b.P_Specifications from PartBasic b"), goodsWhere(f), S("Part_Class"),
                  S("ID"));
}

ResultSet customers(DbConnection& db, const CustomerFilter& f)
{
    ResultSet page = shape(db, S("select s.DW_ID, s.DW_Name, ") + kSums, kCustomerFrom, S("s.DW_ID, s.DW_Name"));
    const LineGroups lines(db, S("s.DW_ID, s.DW_Name"), 2, customerLineWhere(f, true), true);
    if (lines.groups.empty()) return page;
    // The lines of existing customers (of the chosen types) count.
    std::vector<int> customerOf;
    const Records known = recordsOf(db, lines, S("select C_id from CustomerBasic"), typesWhere(f), customerOf);
    Sorted sorted;
    for (size_t g = 0; g < lines.groups.size(); ++g) {
        if (known[size_t(customerOf[g])].empty()) continue;
        const LineGroups::Group& line = lines.groups[g];
        std::vector<Value> row{line.keys[0], line.keys[1]};
        line.sums.append(row);
        sorted.rows.push_back({line.folded, std::move(row)});
    }
    return sorted.into(std::move(page));
}

ResultSet customerTypes(DbConnection& db, const CustomerFilter& f)
{
    ResultSet page = shape(db, S("select k.C_Type, t.NoteName, ") + kSums,
                           kCustomerFrom + S(" join Customer_Type t on t.Child_Num = k.C_Type"), S("k.C_Type, t.NoteName"));
    const LineGroups lines(db, S("s.DW_ID"), 1, customerLineWhere(f, false), false);
    if (lines.groups.empty()) return page;
    return byNode(db, std::move(page), lines, S("select C_id, C_Type from CustomerBasic"), typesWhere(f), S("Customer_Type"), S("id"));
}

ResultSet employees(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    Where w;
    period(w, from, to);
    w.add(S("(s.Zt = 4 or s.Zt = 5)"));
    w.add(S("substr(s.id, 1, 2) <> 'LS'"));
    if (!text.isEmpty()) {
        const QString m = w.mark(S("%") + text + S("%"));
        w.add(S("s.Personnel_Name in (select Personnel_Name from PersonnelBasic where Personnel_id like ") + m
              + S(" or Personnel_Name like ") + m + S(" or Personnel_NameShort like ") + m + QLatin1Char(')'));
    }
    return db.select(S("select s.Personnel_Name, ") + kSums + S(" from StockChange s") + w.text()
                         + S(" group by s.Personnel_Name order by xssl desc"),
                     w.values);
}

ResultSet treeNodes(DbConnection& db, bool customerTypes)
{
    return db.select(customerTypes ? S("select Child_Num, NoteName, Father_Num from Customer_Type order by id")
                                   : S("select Child_Num, NoteName, Father_Num from Part_Class order by ID"));
}

QStringList withDescendants(const ResultSet& nodes, const QString& code)
{
    QStringList out{code};
    for (int i = 0; i < out.size(); ++i)
        for (int r = 0; r < nodes.rowCount(); ++r)
            if (nodes.at(r, 2).toString() == out[i] && !out.contains(nodes.at(r, 0).toString())) out << nodes.at(r, 0).toString();
    return out;
}

}  // namespace SalesRanking

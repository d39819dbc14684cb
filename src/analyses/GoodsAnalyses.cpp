#include "GoodsAnalyses.h"

#include "db/BoundQuery.h"
#include "db/ByteKeyRows.h"
#include "db/StockSummary.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace GoodsAnalyses {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

void warehouse(BoundQuery& q, const QString& column, const QString& name)
{
    if (!name.isEmpty()) q.sql(S(" and %1 = %2").arg(column, q.bind(Value(name))));
}

}  // namespace

ResultSet monthlySales(DbConnection& db, const ReportFilter& f, int year)
{
    // The goods the filter keeps, in code order, as the rows show them.
    BoundQuery goods(S("select p.P_ID, p.P_Name, p.P_Unit, p.P_Type from PartBasic p where 1=1"));
    if (!f.categories.isEmpty()) goods.sql(S(" and p.P_Specifications in (") + goods.bindList(f.categories) + QLatin1Char(')'));
    goods.contains({S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
    goods.sql(S(" order by p.P_ID"));
    std::vector<std::array<Value, 4>> cells;
    KeyRows index;
    db.eachRow(goods.text(), goods.params(), [&](const RowCursor& c) {
        std::array<Value, 4>& g = cells.emplace_back();
        for (int k = 0; k < 4; ++k) g[k] = c.value(k);
        index.add(g[0].toString(), cells.size() - 1);
    });
    ByteKeyRows keys(index, cells.size());
    // Per goods, a month's quantity beside its amount: a line adds to one
    // place (over a year of lines that is most of the cost).
    struct Month { Money sl, je; };
    std::vector<std::array<Month, 12>> sums(cells.size());
    std::vector<bool> sold(cells.size());  // a line of the year, even when they net to nothing

    // The year's sale and return lines, a month at a time in the order of
    // the index, summed here (grouping them in SQL sorts every one first).
    // A null price or rate makes no amount, as a zero one.
    for (int m = 0; m < 12; ++m) {
        const QDate first(year, m + 1, 1);
        BoundQuery q(S("select P_ID, Sl, Dj, dzl from StockChange where Zt in (4, 5)"));
        q.period(S("Date_Time"), first, first.addMonths(1).addDays(-1));
        warehouse(q, S("W_Name"), f.warehouse);
        if (!f.partner.trimmed().isEmpty()) q.sql(S(" and DW_Name = ") + q.bind(Value(f.partner)));
        db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
            const size_t g = keys.find(c.utf8(0));
            if (g >= sums.size()) return;
            sold[g] = true;
            Month& s = sums[g][size_t(m)];
            const Money sl = c.money(1);
            s.sl += sl;
            s.je += sl * c.money(2) * c.money(3);
        });
    }

    std::vector<Column> cols{Column::of("spid"), Column::of("spmc"), Column::of("dw"), Column::of("gg"), Column::of("zsl", true),
                             Column::of("zje", true)};
    QList<QByteArray> fields;
    for (int m = 1; m <= 12; ++m) fields << QByteArray("sl") + QByteArray::number(m) << QByteArray("je") + QByteArray::number(m);
    for (const QByteArray& n : fields) cols.push_back(Column::of(n.constData(), true));
    ResultSet out(std::move(cols));
    for (size_t g = 0; g < sums.size(); ++g) {
        if (!sold[g]) continue;
        std::vector<Value>& row = out.newRow();
        for (Value& v : cells[g]) row.push_back(std::move(v));
        Money sl, je;
        for (const Month& m : sums[g]) {
            sl += m.sl;
            je += m.je;
        }
        row.emplace_back(sl);
        row.emplace_back(je);
        for (const Month& m : sums[g]) {
            row.emplace_back(m.sl);
            row.emplace_back(m.je);
        }
    }
    return out;
}

std::vector<ChartPoint> monthPoints(const std::function<Money(const QString& field)>& value, bool quantities)
{
    static const char* const months[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    std::vector<ChartPoint> points;
    for (int m = 1; m <= 12; ++m) points.push_back({S(months[m - 1]), value((quantities ? S("sl") : S("je")) + QString::number(m))});
    return points;
}

ResultSet slowMovers(DbConnection& db, const QString& ware, const QString& text)
{
    // Every goods the text keeps, with its stock (in the warehouse).
    BoundQuery q(S("select b.P_ID as p_id, b.P_Name as p_name, b.P_Unit, mvalue(coalesce(s.sl, 0)) as kcsl, s.P_ID as held"
                   " from PartBasic b left join (select P_ID, sum(Part_SL) as sl from Stock where 1=1"));
    warehouse(q, S("W_Name"), ware);
    q.sql(S(" group by P_ID) s on s.P_ID = b.P_ID where 1=1"));
    q.contains({S("b.P_ID"), S("b.P_Name"), S("b.P_Tm"), S("b.P_NameShort")}, text);
    q.sql(S(" order by b.P_ID"));
    const ResultSet goods = q.select(db);
    KeyRows index;
    for (int r = 0; r < goods.rowCount(); ++r) index.add(goods.at(r, 0).toString(), size_t(r));

    // Their intake and sales from one pass over the movements in the order
    // they are stored (a plain kind "+Zt" keeps the kind index out: through
    // it, every line would be a look-up of its own), summed here rather
    // than by a sorting group by.
    BoundQuery moves(S("select P_ID, Zt, Sl from StockChange where +Zt >= 1 and +Zt <= 5"));
    warehouse(moves, S("W_Name"), ware);
    const ResultSet lines = moves.select(db);
    struct Sums {
        bool moved = false;
        Money in, out;
    };
    std::vector<Sums> sums(size_t(goods.rowCount()));
    for (int i = 0; i < lines.rowCount(); ++i) {
        const size_t g = index.find(lines.at(i, 0).toString(), sums.size());
        if (g >= sums.size()) continue;
        Sums& s = sums[g];
        s.moved = true;
        (lines.at(i, 1).toInt() <= 3 ? s.in : s.out) += lines.at(i, 2).toMoney();
    }

    // Every goods that moved or has a stock row (in the warehouse).
    ResultSet rs({goods.column(0), goods.column(1), goods.column(2), Column::of("jhsl", true), Column::of("xssl", true), goods.column(3),
                  Column::of("bl")});
    for (int r = 0; r < goods.rowCount(); ++r) {
        const Sums& s = sums[size_t(r)];
        if (!s.moved && goods.at(r, 4).isNull()) continue;
        const double ratio = s.in == Money() ? 0.0 : s.out.toDouble() / s.in.toDouble() * 100.0;
        rs.addRow({goods.at(r, 0), goods.at(r, 1), goods.at(r, 2), s.in, s.out, goods.at(r, 3),
                   Value(QString::number(ratio, 'f', 2) + QLatin1Char('%'))});
    }
    return rs;
}

namespace {

// The order of SQLite's NOCASE over UTF-8 texts: ASCII letters folded, other
// characters by code point.
int nocaseCompare(const QString& a, const QString& b)
{
    const auto unit = [](QChar c) {
        ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z') u += 'a' - 'A';
        // UTF-16 order to code-point order: surrogates above the rest of the plane.
        if (u >= 0xE000) u -= 0x800;
        else if (u >= 0xD800) u += 0x2000;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const ushort x = unit(a[i]), y = unit(b[i]); x != y) return x < y ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
// A day and a second of the day.
struct Moment {
    QDate day;
    int second = 0;
};
// Whether `later` is after `from` plus `days` days.
bool afterDays(const Moment& later, const Moment& from, int days)
{
    const qint64 gap = from.day.daysTo(later.day);
    return gap > days || (gap == days && later.second > from.second);
}

// A stored date-time as a number in the same order as its text: its first
// fourteen digits (padded), then its length, so that a day alone comes
// before the times of that day.
qint64 timeKey(const QString& t)
{
    qint64 k = 0;
    int digits = 0;
    for (QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9') continue;
        k = k * 10 + (c.unicode() - '0');
        if (++digits == 14) break;
    }
    for (; digits < 14; ++digits) k *= 10;
    return k * 32 + std::min<qsizetype>(t.size(), 31);
}
Moment moment(qint64 key)
{
    qint64 k = key / 32;
    const int second = int(k % 100), minute = int(k / 100 % 100), hour = int(k / 10000 % 100);
    k /= 1000000;
    return {QDate(int(k / 10000), int(k / 100 % 100), int(k % 100)), hour * 3600 + minute * 60 + second};
}

}  // namespace

ResultSet unsoldAfterPurchase(DbConnection& db, Unsold mode, int days)
{
    // The goods held, in code order; only their lines are kept.
    const ResultSet stock = db.select(
        S("select s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ, mvalue(s.sl) as sl from (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) s"
          " join PartBasic b on b.P_ID = s.P_ID order by s.P_ID"));
    KeyRows held;
    for (int r = 0; r < stock.rowCount(); ++r) held.add(stock.at(r, 0).toString(), size_t(r));

    // One pass over the purchase and sale lines in the order they are
    // stored; per goods its sale times (as numbers) and its last sale, and
    // per supplier its last purchase, each by its line.
    struct Bought {
        int supplier;  // in `suppliers`
        qint64 key;
        int line;
    };
    struct Goods {
        std::vector<qint64> sales;
        qint64 lastKey = -1;
        int lastLine = -1;
        std::vector<Bought> bought;  // one a supplier
    };
    QHash<QString, int> supplierOf;  // NOCASE key: index
    QStringList suppliers;
    std::vector<Goods> goods(size_t(stock.rowCount()));
    const ResultSet lines =
        db.select(S("select P_ID, Zt, case when Zt = 2 then DW_Name end as dw, Date_Time from StockChange where +Zt = 2 or +Zt = 4"));
    {
        QString lastName;
        int supplier = -1;
        for (int i = 0; i < lines.rowCount(); ++i) {
            const std::vector<Value>& line = lines.row(i);
            const size_t at = held.find(line[0].toString(), goods.size());
            if (at >= goods.size()) continue;
            Goods& g = goods[at];
            const qint64 key = timeKey(line[3].toString());
            if (line[1].toInt() == 4) {
                g.sales.push_back(key);
                if (key > g.lastKey) {
                    g.lastKey = key;
                    g.lastLine = i;
                }
                continue;
            }
            // The lines of one receipt follow each other, with one supplier.
            const QString name = line[2].toString();
            if (name != lastName || supplier < 0) {
                const QString folded = KeyRows::folded(name);
                auto known = supplierOf.constFind(folded);
                if (known == supplierOf.constEnd()) {
                    known = supplierOf.insert(folded, int(suppliers.size()));
                    suppliers << folded;
                }
                supplier = *known;
                lastName = name;
            }
            auto b = std::find_if(g.bought.begin(), g.bought.end(), [&](const Bought& x) { return x.supplier == supplier; });
            if (b == g.bought.end()) g.bought.push_back({supplier, key, i});
            else if (b->key < key) {
                b->key = key;
                b->line = i;
            }
        }
    }
    // The suppliers' places in NOCASE order.
    std::vector<int> order(size_t(suppliers.size())), rank(size_t(suppliers.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return nocaseCompare(suppliers[a], suppliers[b]) < 0; });
    for (size_t i = 0; i < order.size(); ++i) rank[size_t(order[i])] = int(i);

    ResultSet out({Column::of("p_id"), Column::of("p_name"), Column::of("dw"), Column::of("gg"), Column::of("kcsl", true), Column::of("jhrq"),
                   Column::of("xsrq"), Column::of("dwname"), Column::of("bz")});
    const Value never{QString()};
    for (int r = 0; r < stock.rowCount(); ++r) {
        Goods& g = goods[size_t(r)];
        if (g.bought.empty()) continue;
        std::sort(g.sales.begin(), g.sales.end());
        std::sort(g.bought.begin(), g.bought.end(), [&](const Bought& a, const Bought& b) { return rank[size_t(a.supplier)] < rank[size_t(b.supplier)]; });
        const Value& lastSale = g.lastLine < 0 ? never : lines.at(g.lastLine, 3);
        for (const Bought& b : g.bought) {
            // The first sale from the purchase on.
            const auto next = std::lower_bound(g.sales.begin(), g.sales.end(), b.key);
            bool listed = next == g.sales.end();
            if (!listed && mode == Unsold::WithinDays) listed = afterDays(moment(*next), moment(b.key), days);
            if (!listed) continue;
            out.addRow({stock.at(r, 0), stock.at(r, 1), stock.at(r, 3), stock.at(r, 2), stock.at(r, 5), lines.at(b.line, 3), lastSale,
                        lines.at(b.line, 2), stock.at(r, 4)});
        }
    }
    return out;
}

}  // namespace GoodsAnalyses

#include "GoodsAnalyses.h"

#include "db/BoundQuery.h"
#include "db/StockSummary.h"

#include <QHash>

namespace GoodsAnalyses {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

void warehouse(BoundQuery& q, const QString& column, const QString& name)
{
    if (!name.isEmpty()) q.sql(S(" and %1 = %2").arg(column, q.bind(Value(name))));
}

// A stored "yyyy-mm-dd hh:mm:ss" as its day and its second of the day (read
// by hand: the lists hold hundreds of thousands of them).
struct Moment {
    QDate day;
    int second = 0;
};
Moment when(const QString& t)
{
    const QStringView v(t);
    Moment m;
    m.day = QDate(v.mid(0, 4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
    if (v.size() >= 19) m.second = v.mid(11, 2).toInt() * 3600 + v.mid(14, 2).toInt() * 60 + v.mid(17, 2).toInt();
    return m;
}
// Whether `later` is after `from` plus `days` days.
bool afterDays(const QString& later, const QString& from, int days)
{
    const Moment a = when(from), b = when(later);
    const qint64 gap = a.day.daysTo(b.day);
    return gap > days || (gap == days && b.second > a.second);
}

}  // namespace

ResultSet monthlySales(DbConnection& db, const ReportFilter& f, int year)
{
    // The goods the filter keeps, in code order; their lines are summed here
    // a month at a time in the order of the date index (grouping the year's
    // lines in SQL sorts every one of them first).
    BoundQuery goods(S("select p.P_ID, p.P_Name, p.P_Unit, p.P_Type from PartBasic p where 1=1"));
    if (!f.categories.isEmpty()) goods.sql(S(" and p.P_Specifications in (") + goods.bindList(f.categories) + QLatin1Char(')'));
    goods.contains({S("p.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
    goods.sql(S(" order by p.P_ID"));
    const ResultSet names = goods.select(db);
    GoodsRows index;
    for (int r = 0; r < names.rowCount(); ++r) index.add(names.at(r, 0).toString(), size_t(r));

    struct Months {
        bool sold = false;  // a line of the year, even when they net to nothing
        Money sl[12], je[12];
    };
    std::vector<Months> sums(size_t(names.rowCount()));
    for (int m = 0; m < 12; ++m) {
        const QDate first(year, m + 1, 1);
        BoundQuery q(S("select P_ID, Sl, mmul(mmul(Sl, Dj), dzl) from StockChange where Zt in (4, 5)"));
        q.period(S("Date_Time"), first, first.addMonths(1).addDays(-1));
        warehouse(q, S("W_Name"), f.warehouse);
        if (!f.partner.trimmed().isEmpty()) q.sql(S(" and DW_Name = ") + q.bind(Value(f.partner)));
        const ResultSet lines = q.select(db);
        for (int i = 0; i < lines.rowCount(); ++i) {
            const size_t g = index.find(lines.at(i, 0).toString(), sums.size());
            if (g >= sums.size()) continue;
            Months& s = sums[g];
            s.sold = true;
            s.sl[m] += lines.at(i, 1).toMoney();
            s.je[m] += lines.at(i, 2).toMoney();
        }
    }

    std::vector<Column> cols{Column::of("spid"), Column::of("spmc"), Column::of("dw"), Column::of("gg"), Column::of("zsl", true),
                             Column::of("zje", true)};
    QList<QByteArray> fields;
    for (int m = 1; m <= 12; ++m) fields << QByteArray("sl") + QByteArray::number(m) << QByteArray("je") + QByteArray::number(m);
    for (const QByteArray& n : fields) cols.push_back(Column::of(n.constData(), true));
    ResultSet out(std::move(cols));
    for (size_t g = 0; g < sums.size(); ++g) {
        const Months& s = sums[g];
        if (!s.sold) continue;
        const int r = int(g);
        std::vector<Value> row{names.at(r, 0), names.at(r, 1), names.at(r, 2), names.at(r, 3), Money(), Money()};
        row.reserve(6 + 24);
        Money sl, je;
        for (int m = 0; m < 12; ++m) {
            row.emplace_back(s.sl[m]);
            row.emplace_back(s.je[m]);
            sl += s.sl[m];
            je += s.je[m];
        }
        row[4] = sl;
        row[5] = je;
        out.addRow(std::move(row));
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
    BoundQuery q(S("select t.p_id, b.P_Name as p_name, b.P_Unit, mvalue(sum(t.jhsl)) as jhsl, mvalue(sum(t.xssl)) as xssl,"
                   " mvalue(sum(t.kcsl)) as kcsl, '' as bl from ("
                   "select P_ID as p_id, sum(Sl) as jhsl, 0 as xssl, 0 as kcsl from StockChange where Zt in (1, 2, 3)"));
    warehouse(q, S("W_Name"), ware);
    q.sql(S(" group by P_ID union all select P_ID, 0, sum(Sl), 0 from StockChange where Zt in (4, 5)"));
    warehouse(q, S("W_Name"), ware);
    q.sql(S(" group by P_ID union all select P_ID, 0, 0, sum(Part_SL) from Stock where 1=1"));
    warehouse(q, S("W_Name"), ware);
    q.sql(S(" group by P_ID) t join PartBasic b on b.P_ID = t.p_id where 1=1"));
    q.contains({S("t.p_id"), S("b.P_Name"), S("b.P_Tm"), S("b.P_NameShort")}, text);
    q.sql(S(" group by t.p_id, b.P_Name, b.P_Unit order by t.p_id"));
    ResultSet rs = q.select(db);
    const int in = rs.indexOf(S("jhsl")), out = rs.indexOf(S("xssl")), bl = rs.indexOf(S("bl"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const Money taken = rs.at(r, in).toMoney();
        const double ratio = taken == Money() ? 0.0 : rs.at(r, out).toMoney().toDouble() / taken.toDouble() * 100.0;
        rs.row(r)[size_t(bl)] = Value(QString::number(ratio, 'f', 2) + QLatin1Char('%'));
    }
    return rs;
}

ResultSet unsoldAfterPurchase(DbConnection& db, Unsold mode, int days)
{
    // Per goods and supplier the last purchase; the sale times of every goods
    // in order, so that the first sale from a purchase on is a search.
    const ResultSet bought = db.select(
        S("select P_ID, DW_Name, max(Date_Time) as rq from StockChange where Zt = 2 group by P_ID, DW_Name order by P_ID, DW_Name"));
    const ResultSet sales = db.select(S("select P_ID, Date_Time from StockChange where Zt = 4 order by P_ID, Date_Time"));
    QHash<QString, std::pair<int, int>> salesOf;  // goods: [first, end) in `sales`
    for (int i = 0; i < sales.rowCount();) {
        const QString id = sales.at(i, 0).toString();
        int j = i + 1;
        while (j < sales.rowCount() && sales.at(j, 0).toString() == id) ++j;
        salesOf.insert(id, {i, j});
        i = j;
    }
    const ResultSet stock = db.select(
        S("select s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ, mvalue(sum(s.Part_SL)) as sl from Stock s join PartBasic b on b.P_ID = s.P_ID"
          " group by s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ"));
    QHash<QString, int> stockRow;
    for (int i = 0; i < stock.rowCount(); ++i) stockRow.insert(stock.at(i, 0).toString(), i);

    ResultSet out({Column::of("p_id"), Column::of("p_name"), Column::of("dw"), Column::of("gg"), Column::of("kcsl", true), Column::of("jhrq"),
                   Column::of("xsrq"), Column::of("dwname"), Column::of("bz")});
    for (int i = 0; i < bought.rowCount(); ++i) {
        const QString id = bought.at(i, 0).toString();
        const auto st = stockRow.constFind(id);
        if (st == stockRow.constEnd()) continue;
        const QString boughtAt = bought.at(i, 2).toString();
        QString next, last;  // the first sale from the purchase on, the last sale
        if (const auto range = salesOf.constFind(id); range != salesOf.constEnd()) {
            last = sales.at(range->second - 1, 1).toString();
            int lo = range->first, hi = range->second;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (sales.at(mid, 1).toString() < boughtAt) lo = mid + 1;
                else hi = mid;
            }
            if (lo < range->second) next = sales.at(lo, 1).toString();
        }
        bool listed = next.isEmpty();
        if (!listed && mode == Unsold::WithinDays) listed = afterDays(next, boughtAt, days);
        if (!listed) continue;
        out.addRow({id, stock.at(*st, 1), stock.at(*st, 3), stock.at(*st, 2), stock.at(*st, 5), bought.at(i, 2), last,
                    bought.at(i, 1), stock.at(*st, 4)});
    }
    return out;
}

}  // namespace GoodsAnalyses

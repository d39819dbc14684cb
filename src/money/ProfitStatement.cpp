/*
 * Builds the profit statement from a fixed table of SQL sources, each of which supplies both the
 * total of a line and the rows behind it. The lines are known only by their index, so the
 * captions, the source table and the arithmetic in amounts must keep the same order. Leaf lines
 * are summed in the database and subtotals are added here from the leaves, while lineDetail joins
 * the sources of a line into one result. The export only lays out amounts the caller has already
 * computed.
 */
#include "ProfitStatement.h"

#include "kit/Biff8Writer.h"

#include <QDate>

namespace ProfitStatement {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// One source of rows: the sum of a line and the rows of its detail. Sales
// income counts repair orders (dj_zt 4) as well, whose cost the cost of
// sales counts.
struct Source {
    // Must contain " from " exactly once, because sumOf cuts the text there. It must also end
    // inside a where clause, since the month is appended with "and".
    const char* sum;     // "sum(...) from ... where ..."
    // Uses the same table, condition and expression as `sum`, so that the listed rows add up to
    // the line. Each source returns the same six columns in the same order, which the union in
    // lineDetail relies on.
    const char* detail;  // "select ... from ... where ..." (grouped after the month condition when `group` is set)
    const char* date;
    const char* group;
};

const Source kA{"sum(coalesce(YS_je,0) - coalesce(YH_je,0)) from PJ_CK where dj_zt in (1,2,4)",
                "select id, Date_Time, '销售收入' as sm, Personnel_Name, coalesce(YS_je,0) - coalesce(YH_je,0) as je, bz"
                " from PJ_CK where dj_zt in (1,2,4)",
                "Date_Time", nullptr};
// Grouping turns the movement lines that share id, time and employee into one detail row.
const Source kB{"sum(mmul(Dj, Sl)) from StockChange where Zt = 10",
                "select id, Date_Time, '报溢收入' as sm, Personnel_Name, sum(mmul(Dj, Sl)) as je, '' as bz from StockChange where Zt = 10",
                "Date_Time", " group by id, Date_Time, Personnel_Name"};
// A row with Y_CB above H_CB counts here and one below it counts in kH, each with a positive
// difference; equal values count in neither. Y_CB 8 and H_CB 5 give a difference of 3 here.
const Source kC{"sum(mmul(Y_CB - H_CB, SL)) from CB_Change where Y_CB > H_CB",
                "select '' as id, Date_Time, '成本调价收入' as sm, '' as Personnel_Name, mmul(Y_CB - H_CB, SL) as je, '' as bz from CB_Change where Y_CB > H_CB",
                "Date_Time", nullptr};
const Source kD{"sum(mmul(Dj - Cb, abs(Sl))) from StockChange where Zt = 3",
                "select id, Date_Time, '进货退货差价' as sm, Personnel_Name, sum(mmul(Dj - Cb, abs(Sl))) as je, '' as bz from StockChange where Zt = 3",
                "Date_Time", " group by id, Date_Time, Personnel_Name"};
const Source kE{"sum(je) from Fy_Sr_jl where zt = 1",
                "select '' as id, rq as Date_Time, '其它收入' as sm, Personnel_Name, je, bz from Fy_Sr_jl where zt = 1", "rq", nullptr};
const Source kF{"sum(XS_CB) from PJ_CK where dj_zt <> 3",
                "select id, Date_Time, '销售成本' as sm, Personnel_Name, XS_CB as je, bz from PJ_CK where dj_zt <> 3", "Date_Time", nullptr};
const Source kG{"sum(mmul(Dj, abs(Sl))) from StockChange where Zt = 9",
                "select id, Date_Time, '报损支出' as sm, Personnel_Name, sum(mmul(Dj, abs(Sl))) as je, '' as bz from StockChange where Zt = 9",
                "Date_Time", " group by id, Date_Time, Personnel_Name"};
const Source kH{"sum(mmul(H_CB - Y_CB, SL)) from CB_Change where Y_CB < H_CB",
                "select '' as id, Date_Time, '成本调价支出' as sm, '' as Personnel_Name, mmul(H_CB - Y_CB, SL) as je, '' as bz from CB_Change where Y_CB < H_CB",
                "Date_Time", nullptr};
const Source kI{"sum(je) from Fy_Sr_jl where zt = 0",
                "select '' as id, rq as Date_Time, '费用支出' as sm, Personnel_Name, je, bz from Fy_Sr_jl where zt = 0", "rq", nullptr};

// The sources of each line's detail, in the order of its union.
const std::vector<const Source*>& sourcesOf(int line)
{
    // Indexed by line number without a range check. A leaf has one source, a subtotal repeats the
    // sources of its leaves, and an empty entry marks a line without detail.
    static const std::vector<const Source*> table[kLines] = {
        {&kA, &kB, &kC, &kD, &kE}, {&kA}, {&kB, &kC, &kD}, {&kB}, {&kC}, {&kD}, {&kE},
        {&kF, &kG, &kH, &kI},      {&kF}, {&kG, &kH},      {&kG}, {&kH}, {},    {&kI}, {},
    };
    return table[line];
}

// The month condition on the source's date column: first day <= date <
// the first day of the next month.
QString monthCondition(const Source& s) { return QStringLiteral(" and %1 >= :v0 and %1 < :v1").arg(QLatin1String(s.date)); }

Params monthParams(const QString& month)
{
    // The bounds are "yyyy-MM" texts compared with the date column: "2024-12" gives "2024-12" and
    // "2025-01", so "2024-12-31 18:00:00" still falls inside.
    const QDate first = QDate::fromString(month + S("-01"), S("yyyy-MM-dd"));
    return {month, first.addMonths(1).toString(S("yyyy-MM"))};
}

Money sumOf(DbConnection& db, const Source& s, const QString& month)
{
    // Rebuilds "sum(X) from T where C" as "select mvalue(coalesce(sum(X), 0)) from T where C". The
    // coalesce turns the null sum of an empty selection into zero.
    QString sql = S("select mvalue(coalesce(") + QString::fromUtf8(s.sum).section(S(" from "), 0, 0) + S(", 0)) from ")
                  + QString::fromUtf8(s.sum).section(S(" from "), 1);
    if (month.isEmpty()) return db.scalar(sql).toMoney();
    return db.scalar(sql + monthCondition(s), monthParams(month)).toMoney();
}

}  // namespace

const std::array<LineDef, kLines>& lines()
{
    // `parent` is an index into this same array, so inserting a line shifts the parents, the
    // source table and the indices in amounts together.
    static const std::array<LineDef, kLines> l{{
        {"收入类", -1},
        {"销售收入", 0},
        {"商品类收入", 0},
        {"报溢收入", 2},
        {"成本调价收入", 2},
        {"进货退货差价", 2},
        {"其它收入", 0},
        {"支出类", -1},
        {"销售成本", 7},
        {"商品类支出", 7},
        {"商品报损支出", 9},
        {"成本调价支出", 9},
        {"销售退货差价", 9},
        {"费用支出", 7},
        {"利润", -1},
    }};
    return l;
}

Amounts amounts(DbConnection& db, const QString& month)
{
    Amounts a{};
    // Only leaves may appear here, because front() reads a single source and would drop the others
    // of a subtotal.
    for (int i : {1, 3, 4, 5, 6, 8, 10, 11, 13}) a[i] = sumOf(db, *sourcesOf(i).front(), month);
    a[12] = Money();
    // Inner subtotals come before the lines that use them. With a[1] 100, a[2] 20 and a[6] 5, a[0]
    // is 125; if a[7] is 90, the profit in a[14] is 35.
    a[2] = a[3] + a[4] + a[5];
    a[0] = a[1] + a[2] + a[6];
    a[9] = a[10] + a[11] + a[12];
    a[7] = a[8] + a[9] + a[13];
    a[14] = a[0] - a[7];
    return a;
}

QString cell(Money m) { return S("￥") + m.format(2); }

ResultSet lineDetail(DbConnection& db, int line, const QString& month)
{
    if (line < 0 || line >= kLines || sourcesOf(line).empty()) return {};
    QStringList parts;
    // The group clause has to follow the month condition, as SQL wants where before group by.
    for (const Source* s : sourcesOf(line))
        parts << QString::fromUtf8(s->detail) + monthCondition(*s) + (s->group ? QString::fromUtf8(s->group) : QString());
    // "union all" keeps identical rows, such as two equal cost adjustments with a blank id. Every
    // branch shares the one pair of bounds through :v0 and :v1.
    return db.select(S("select id, Date_Time, sm, Personnel_Name, mvalue(je) as je, bz from (") + parts.join(S(" union all ")) + S(") x"),
                     monthParams(month));
}

void exportXls(const Amounts& total, const Amounts& month, const QString& path)
{
    Biff8Writer w;
    w.setText(0, 0, S("科目名称"));
    w.setText(0, 1, S("累计发生金额"));
    w.setText(0, 2, S("当月发生金额"));
    for (int i = 0; i < kLines; ++i) {
        w.setText(i + 1, 0, S(lines()[i].caption));
        w.setText(i + 1, 1, cell(total[i]));
        w.setText(i + 1, 2, cell(month[i]));
    }
    w.save(path);
}

}  // namespace ProfitStatement

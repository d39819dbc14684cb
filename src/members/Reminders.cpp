/*
 * Builds the reminder lists for unpaid sales, inactive customers, stock outside its limits and
 * birthdays. Each list is one query assembled piece by piece in a BoundQuery, with the filters
 * appended according to the caller's choice and their values bound as parameters. The day comes in
 * as `today` and is not read from the clock, so a result depends only on the arguments and the
 * database. phones() then takes the numbers out of a finished list.
 */
#include "Reminders.h"

#include "core/Lunar.h"
#include "db/BoundQuery.h"

#include <utility>
#include <vector>

namespace Reminders {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

using Ranges = std::vector<std::pair<QString, QString>>;

// "mm-dd" from `lo` to `hi`, going on from the year's start when `hi` comes
// first.
void addWindow(Ranges& out, const QString& lo, const QString& hi)
{
    if (lo <= hi) {
        out.push_back({lo, hi});
    } else {
        out.push_back({lo, S("99-99")});
        out.push_back({S("00-00"), hi});
    }
}

// " and (col between a and b or ...)" over the ranges, every bound a parameter.
void whereInRanges(BoundQuery& q, const QString& column, const Ranges& ranges)
{
    QStringList parts;
    for (const auto& r : ranges) {
        // Bound in separate statements because C++ leaves the order of evaluating arguments open,
        // and the placeholders should be numbered in the order in which the SQL names them.
        const QString a = q.bind(Value(r.first));
        const QString b = q.bind(Value(r.second));
        parts << S("(%1 >= %2 and %1 <= %3)").arg(column, a, b);
    }
    q.sql(S(" and (") + parts.join(S(" or ")) + QLatin1Char(')'));
}

}  // namespace

ResultSet repayments(DbConnection& db, Repayment which, int days, const QDate& today)
{
    // What is still owed is the amount due less the three deductions, with nulls as 0: 500 - 300 -
    // 20 - 0 leaves 180. The same expression stands in the where clause, so both must be changed
    // together.
    BoundQuery q(S("select p.id, p.Date_Time, p.C_id, c.C_Name, c.C_Tel, c.C_Linkman, c.C_Address, p.Personnel_Name,"
                   " mvalue(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0)) as qk,"
                   " p.HK_Date_Time, p.bz as BZ, p.dj_zt"
                   " from PJ_CK p join CustomerBasic c on c.C_id = p.C_id"
                   " where (p.dj_zt = 1 or p.dj_zt = 4)"
                   " and coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0) > 0"));
    // Cuts the time off so that whole days are compared. A missing date becomes '', which sorts
    // before any date: it matches Overdue and All, but not Today or Within.
    const QString due = S("substr(coalesce(p.HK_Date_Time,''),1,10)");
    switch (which) {
    case Repayment::Today: q.sql(S(" and %1 = %2").arg(due, q.bind(Value(today)))); break;
    case Repayment::Overdue: q.sql(S(" and %1 < %2").arg(due, q.bind(Value(today)))); break;
    case Repayment::All: break;
    // Today itself is left out, as it has its own choice: with 7 days on 05-10 this lists 05-11 to
    // 05-17.
    case Repayment::Within: {
        const QString a = q.bind(Value(today));
        const QString b = q.bind(Value(today.addDays(days)));
        q.sql(S(" and %1 > %2 and %1 <= %3").arg(due, a, b));
        break;
    }
    }
    return q.select(db);
}

ResultSet inactiveCustomers(DbConnection& db, const Inactive& f, const QDate& today)
{
    // Sales are summed for each customer before the join, and the left join keeps customers who
    // never bought. They have no last date and a total of 0.
    BoundQuery q(S("select c.C_ID, c.C_Name, a.rq, mvalue(coalesce(a.zje,0)) as zje, c.C_Linkman, c.C_Tel, c.C_Address, c.C_BZ"
                   " from CustomerBasic c left join (select C_id, max(Date_Time) as rq,"
                   " mvalue(sum(coalesce(YS_je,0) - coalesce(YH_je,0))) as zje from PJ_CK group by C_id) a on a.C_id = c.C_id"
                   " where coalesce(c.C_Stop,0) = 0"));
    // With 30 days on 05-31 the limit is 05-01: a last sale on 04-30 is listed, one on 05-01 is
    // not. When both filters are on, a customer must meet both.
    if (f.byDays) q.sql(S(" and (a.rq is null or substr(a.rq,1,10) < %1)").arg(q.bind(Value(today.addDays(-f.days)))));
    if (f.byAmount) q.sql(S(" and coalesce(a.zje,0) < %1").arg(q.bind(Value(f.amount))));
    return q.select(db);
}

ResultSet stockAlarms(DbConnection& db, Alarm which, const QString& text)
{
    // The stock per goods is summed once for both sets.
    BoundQuery q(S("with s as (select P_ID, mvalue(sum(Part_SL)) as sl from Stock group by P_ID) "));
    // Appends one complete select, so it can run once or twice on the same query; both selects
    // must keep the same columns for the union.
    auto arm = [&](bool upper) {
        q.sql(S("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, mvalue(s.sl) as sl, mvalue(b.P_StockUp) as P_StockUp,"
                " mvalue(b.P_StockDown) as P_StockDown, '%1' as lx, mvalue(b.Lately_PurchasePrice) as Lately_PurchasePrice, b.P_Tm"
                " from s join PartBasic b on b.P_ID = s.P_ID")
                  .arg(upper ? S("超出上限") : S("超出下限")));
        // A limit of 0 means that none is set. Goods without a Stock row are in neither set,
        // because the select starts from the stock sums.
        q.sql(upper ? S(" where s.sl > b.P_StockUp and b.P_StockUp <> 0") : S(" where s.sl < b.P_StockDown and b.P_StockDown <> 0"));
        q.contains({S("b.P_ID"), S("b.P_Name"), S("b.P_NameShort")}, text);
    };
    if (which != Alarm::Lower) arm(true);
    if (which == Alarm::All) q.sql(S(" union all "));
    if (which != Alarm::Upper) arm(false);
    return q.select(db);
}

ResultSet birthdays(DbConnection& db, int days, const QDate& today)
{
    // A negative number of days counts as 0, which leaves today alone.
    const int n = qMax(0, days);
    const QDate last = today.addDays(n);
    Ranges solar, lunar;
    if (n >= 366) {
        solar.push_back({S("00-00"), S("99-99")});
        lunar.push_back({S("00-00"), S("99-99")});
    } else {
        addWindow(solar, today.toString(S("MM-dd")), last.toString(S("MM-dd")));
        // The lunar window is worked out from its own two ends, since the lunar year turns on a
        // different day and may wrap when the solar window does not.
        addWindow(lunar, LunarDateFormat(1, today), LunarDateFormat(1, last));
        // In a common year 02-29 never comes, so those members are reminded with 02-28. From
        // 2025-02-25 with 3 days the window ends at 02-28, and this adds 02-29 to it.
        for (QDate d = today; d <= last; d = d.addDays(1))
            if (d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year())) solar.push_back({S("02-29"), S("02-29")});
    }
    BoundQuery q(S("select M_ID, M_Name, '生日提醒' as lx, '公历'||M_Birthday as Remind_bz, M_Tel, M_Address, M_Bz,"
                   " mvalue(M_Money) as M_Money, mvalue(M_Consume) as M_Consume, mvalue(M_Integral) as M_Integral from Member where BirState = 0 and M_Birthday <> ''"));
    whereInRanges(q, S("M_Birthday"), solar);
    q.sql(S(" union all select M_ID, M_Name, '生日提醒' as lx, '农历'||M_Birthday as Remind_bz, M_Tel, M_Address, M_Bz,"
            " mvalue(M_Money) as M_Money, mvalue(M_Consume) as M_Consume, mvalue(M_Integral) as M_Integral from Member where BirState = 1"));
    whereInRanges(q, S("M_Birthday"), lunar);
    return q.select(db);
}

// An unknown column gives an empty list. Blank numbers are skipped, while repeated ones stay in,
// in row order.
QStringList phones(const ResultSet& rows, const QString& column)
{
    QStringList out;
    const int c = rows.indexOf(column);
    if (c < 0) return out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString t = rows.at(r, c).toString();
        if (!t.trimmed().isEmpty()) out << t;
    }
    return out;
}

}  // namespace Reminders

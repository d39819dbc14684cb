// The sales, customer and staff analyses and the commissions over the
// generated history (1,000,000 movements), over a month and over a year,
// each beside the least work the database does for the same rows (the raw
// API reading the period's sale and return lines or sale documents). The
// ratio is our best run over the baseline's best, three runs each; the
// mean of ours is kept beside it (ratio_mean).

#include "DecodedReads.h"
#include "PeriodBench.h"
#include "RawBaseline.h"
#include "ShopHistory.h"
#include "analyses/SalesAnalyses.h"
#include "core/ByteKeys.h"
#include "money/Commission.h"

namespace {

using namespace DecodedReads;

// The history's working copy, with five employees, one a commission mode
// (the generated history has none).
DbConnection& history()
{
    DbConnection& db = ShopHistory::workingCopy(QStringLiteral("analyses"));
    static const bool staffed = [&db] {
        for (int mode = 0; mode < 5; ++mode)
            db.execute(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Tc,Personnel_Tc_Je)"
                                      " select :v0,:v1,0,:v2,:v3 where not exists(select 1 from PersonnelBasic where Personnel_id = :v0)"),
                       {QStringLiteral("B%1").arg(mode), QStringLiteral("员工%1").arg(mode), mode, Money(5)});
        db.execute(QStringLiteral("insert into Personnel_Tc(Personnel_id,Personnel_Name,Tc_SX,Tc_XX,Tc_zt,Tc_JE,Tc_bz)"
                                  " values('B2','员工2',:v0,:v1,0,:v2,'')"),
                   {Money(), Money(1000000), Money(2)});
        return true;
    }();
    (void)staffed;
    return db;
}

ReportFilter periodOf(int64_t days)
{
    ReportFilter f;
    f.to = QDate(2021, 12, 31);
    f.from = days > 5000 ? QDate(2000, 1, 1) : f.to.addDays(1 - int(days));
    return f;
}

void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const ReportFilter&)>& view,
         const Reads& baseline)
{
    DbConnection& db = history();
    const auto f = periodOf(state.range(0));
    // Our best run beside the baseline's best (the mean stays as ours_ms).
    double best = 1e18;
    periodBench(state, db, QString::fromUtf8(label), f.from, f.to, [&] {
        QElapsedTimer t;
        t.start();
        const int rows = view(db, f);
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        return rows;
    }, baseline.front().sql);
    // The view's reads one after another, numbers read as numbers and no
    // text decoded, the best of three.
    const QByteArray a = f.from.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray b = f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    double plain = 1e18;
    for (int r = 0; r < 3; ++r) plain = std::min(plain, decodedReads(db.handle(), baseline, a, b, false));
    // With texts decoded: the reads one after another (a later one may
    // decode by the keys an earlier one noted), the best of three.
    double base = plain;
    if (std::any_of(baseline.begin(), baseline.end(), [](const Read& r) { return r.decodes(); })) {
        base = 1e18;
        for (int r = 0; r < 3; ++r) base = std::min(base, decodedReads(db.handle(), baseline, a, b));
    }
    state.counters["baseline_ms"] = base;
    state.counters["ours_best_ms"] = best;
    state.counters["ratio_mean"] = state.counters["ours_ms"] / base;
    state.counters["ratio"] = best / base;
    if (plain != base) {
        // The same reads with no text decoded, as the figure stood before.
        state.counters["undecoded_baseline_ms"] = plain;
        state.counters["ratio_undecoded"] = best / plain;
    }
}

// The period's sale and return lines through their covering index (its
// condition word for word), with the columns a view groups, adds up or
// lists.
#define SALE_LINES(columns, order) \
    "select " columns " from StockChange where (Zt = 4 or Zt = 5) and Date_Time >= ?1 and Date_Time < ?2" order
#define LINE_SUMS "Zt, Sl, Dj, dzl, Cb"
// The goods' names and categories: one pass over the goods costs less than
// a look-up of each goods a period holds. The goods view shows the name
// and type of the goods the lines name, with the unit of each goods' first
// line; every view of categories shows the categories' names.
const char* const kGoodsNames = "select P_ID, P_Name, P_Type, P_Specifications from PartBasic where ?1 <= ?2";
const Read kCategoryNames{"select Child_Num, NoteName from Part_Class where ?1 <= ?2", true};
const Reads kByGoods{{SALE_LINES("P_ID, T_P_Unit, " LINE_SUMS, ""), 0, {1}}, {kGoodsNames, 0, {1, 2}}, kCategoryNames};
const Reads kByCategory{SALE_LINES("P_ID, " LINE_SUMS, ""), "select P_ID, P_Specifications from PartBasic where ?1 <= ?2",
                        kCategoryNames};
// A customer's and an employee's name as the group's first line wrote it.
const Reads kByCustomer{{SALE_LINES("DW_ID, DW_Name, " LINE_SUMS, ""), 0, {1}}};
const Reads kByEmployee{{SALE_LINES("Personnel_Name, " LINE_SUMS, ""), 0, {0}}};
const Reads kRanking{{SALE_LINES("DW_ID, DW_Name, id, " LINE_SUMS, ""), 0, {1}}, "select C_id, C_Type from CustomerBasic where ?1 <= ?2"};
// The reports add up the lines and the documents of each day.
const Reads kReport{SALE_LINES("Date_Time, Sl, Dj, dzl, Cb", ""),
                    "select Date_Time, YS_je, SS_je, YH_je, YFK_JE, FK_xj, FK_czk, FK_xyk, FK_djq, FK_JF from PJ_CK"
                    " where dj_zt in (1, 2) and Date_Time >= ?1 and Date_Time < ?2"};
// The employee lines: 21 columns, newest first, with the goods' names;
// each line's texts are shown (the goods' names are counted undecoded, as
// the goods are read once, not once a line).
const Reads kStaffLines{{SALE_LINES("Auto_ID, id, Zt, Ztsm, P_ID, T_P_Unit, dzl, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name,"
                                    " Personnel_Name, bz, ys, ch",
                                    " order by Date_Time desc, Auto_ID desc"),
                          true},
                        {"select P_ID, P_Name, P_Unit from PartBasic where ?1 <= ?2"}};
// The commissions: the documents, the lines' per-goods commissions, the
// employees and their tiers.
const Reads kCommissions{
    "select Personnel_Name, YS_je, YH_je, XS_CB from PJ_CK where dj_zt in (1, 2) and Date_Time >= ?1 and Date_Time < ?2",
    SALE_LINES("Personnel_Name, tcje", ""),
    "select Personnel_id, Personnel_Name, Personnel_Tc, Personnel_Tc_Je, Personnel_Stop from PersonnelBasic where ?1 <= ?2",
    "select Personnel_Name, Tc_SX, Tc_XX, Tc_JE, Tc_bz from Personnel_Tc where ?1 <= ?2"};
// The tracking list: the customers, their "CK" sale lines and their documents.
const Reads kTracking{"select C_id, C_Name, C_Type, C_Linkman, C_Tel, C_Personnel_Name, C_Address from CustomerBasic where ?1 <= ?2",
                      "select DW_ID, Date_Time, id from StockChange where Zt = 4 and ?1 <= ?2",
                      "select C_id, YS_je, SS_je, YH_je, YFK_JE from PJ_CK where coalesce(bz, '') <> 'POS销售' and ?1 <= ?2"};

using namespace SalesAnalyses;

void BM_SalesSummaryByGoods(benchmark::State& s)
{
    run(s, "销售汇总 按商品", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByGoods).rowCount(); }, kByGoods);
}
void BM_SalesSummaryByCategory(benchmark::State& s)
{
    run(s, "销售汇总 按商品类型", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByCategory).rowCount(); }, kByCategory);
}
void BM_SalesSummaryByCustomer(benchmark::State& s)
{
    run(s, "销售汇总 按客户", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByCustomer).rowCount(); }, kByCustomer);
}
void BM_SalesSummaryByEmployee(benchmark::State& s)
{
    run(s, "销售汇总 按员工", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByEmployee).rowCount(); }, kByEmployee);
}
void BM_CustomerRanking(benchmark::State& s)
{
    run(s, "客户消费能力排行", [](DbConnection& db, const ReportFilter& f) { return rankingByCustomer(db, f).rowCount(); }, kRanking);
}
void BM_DailySales(benchmark::State& s)
{
    run(s, "销售日报", [](DbConnection& db, const ReportFilter& f) { return salesReport(db, f.from, f.to, false, {}).rowCount(); }, kReport);
}
void BM_MonthlySales(benchmark::State& s)
{
    run(s, "销售月报", [](DbConnection& db, const ReportFilter& f) { return salesReport(db, f.from, f.to, true, {}).rowCount(); }, kReport);
}
void BM_StaffSummary(benchmark::State& s)
{
    run(s, "员工销售汇总", [](DbConnection& db, const ReportFilter& f) { return staffSummary(db, f).rowCount(); }, kByEmployee);
}
void BM_StaffLines(benchmark::State& s)
{
    run(s, "员工销售明细", [](DbConnection& db, const ReportFilter& f) { return staffLines(db, f).rowCount(); }, kStaffLines);
}
void BM_Commissions(benchmark::State& s)
{
    run(s, "员工提成统计",
        [](DbConnection& db, const ReportFilter& f) { return int(Commission::earnings(db, f.from, f.to, {}, true).size()); }, kCommissions);
}
void BM_CustomerTrackingLoad(benchmark::State& s)
{
    run(s, "客户销售跟踪分析 载入", [](DbConnection& db, const ReportFilter&) { return trackingList(db).rowCount(); }, kTracking);
}

}  // namespace

BENCHMARK(BM_SalesSummaryByGoods)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesSummaryByCategory)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesSummaryByCustomer)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesSummaryByEmployee)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CustomerRanking)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DailySales)->Arg(30)->Arg(365)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthlySales)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StaffSummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StaffLines)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Commissions)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CustomerTrackingLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);


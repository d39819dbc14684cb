// The sales, customer and staff analyses and the commissions over the
// generated history (1,000,000 movements), over a month and over a year,
// each beside the least work the database does for the same rows (the raw
// API reading the period's sale and return lines or sale documents).

#include "PeriodBench.h"
#include "ShopHistory.h"
#include "analyses/SalesAnalyses.h"
#include "money/Commission.h"

namespace {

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
         const char* baseline)
{
    DbConnection& db = history();
    const auto f = periodOf(state.range(0));
    periodBench(state, db, QString::fromUtf8(label), f.from, f.to, [&] { return view(db, f); }, baseline);
}

const char* const kLines =
    "select P_ID, Zt, Sl, Dj, dzl, Cb, DW_ID, Personnel_Name from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (4, 5)";
const char* const kHeads = "select id, C_id, Personnel_Name, YS_je, SS_je, YH_je, XS_CB from PJ_CK where Date_Time >= ?1 and Date_Time < ?2";
const char* const kEverything = "select DW_ID, Date_Time, Zt from StockChange where Zt = 4 and ?1 <= ?2";

using namespace SalesAnalyses;

void BM_SalesSummaryByGoods(benchmark::State& s)
{
    run(s, "销售汇总 按商品", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByGoods).rowCount(); }, kLines);
}
void BM_SalesSummaryByCategory(benchmark::State& s)
{
    run(s, "销售汇总 按商品类型", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByCategory).rowCount(); }, kLines);
}
void BM_SalesSummaryByCustomer(benchmark::State& s)
{
    run(s, "销售汇总 按客户", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByCustomer).rowCount(); }, kLines);
}
void BM_SalesSummaryByEmployee(benchmark::State& s)
{
    run(s, "销售汇总 按员工", [](DbConnection& db, const ReportFilter& f) { return summary(db, f, ByEmployee).rowCount(); }, kLines);
}
void BM_CustomerRanking(benchmark::State& s)
{
    run(s, "客户消费能力排行", [](DbConnection& db, const ReportFilter& f) { return rankingByCustomer(db, f).rowCount(); }, kLines);
}
void BM_DailySales(benchmark::State& s)
{
    run(s, "销售日报", [](DbConnection& db, const ReportFilter& f) { return salesReport(db, f.from, f.to, false, {}).rowCount(); }, kLines);
}
void BM_MonthlySales(benchmark::State& s)
{
    run(s, "销售月报", [](DbConnection& db, const ReportFilter& f) { return salesReport(db, f.from, f.to, true, {}).rowCount(); }, kLines);
}
void BM_StaffSummary(benchmark::State& s)
{
    run(s, "员工销售汇总", [](DbConnection& db, const ReportFilter& f) { return staffSummary(db, f).rowCount(); }, kLines);
}
void BM_StaffLines(benchmark::State& s)
{
    run(s, "员工销售明细", [](DbConnection& db, const ReportFilter& f) { return staffLines(db, f).rowCount(); }, kLines);
}
void BM_Commissions(benchmark::State& s)
{
    run(s, "员工提成统计",
        [](DbConnection& db, const ReportFilter& f) { return int(Commission::earnings(db, f.from, f.to, {}, true).size()); }, kHeads);
}
void BM_CustomerTrackingLoad(benchmark::State& s)
{
    run(s, "客户销售跟踪分析 载入", [](DbConnection& db, const ReportFilter&) { return trackingList(db).rowCount(); }, kEverything);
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

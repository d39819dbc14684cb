// The stock and goods analyses and the POS query over the generated history
// (1,000,000 movements, 20,000 goods), each beside the least work the
// database does for the same rows (the raw API reading the movement lines,
// the stock rows or the POS documents they rest on).

#include "PeriodBench.h"
#include "ShopHistory.h"
#include "analyses/GoodsAnalyses.h"
#include "analyses/PosSales.h"
#include "db/StockSummary.h"
#include "inventory/StockViews.h"

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("analyses")); }

void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const QDate&, const QDate&)>& view,
         const char* baseline)
{
    DbConnection& db = history();
    const QDate to(2021, 12, 31);
    const QDate from = state.range(0) > 5000 ? QDate(2000, 1, 1) : to.addDays(1 - int(state.range(0)));
    periodBench(state, db, QString::fromUtf8(label), from, to, [&] { return view(db, from, to); }, baseline);
}

const char* const kMovements = "select P_ID, Zt, Sl, Dj, dzl, W_Name from StockChange where Date_Time >= ?1 and Date_Time < ?2";
const char* const kSaleLines =
    "select P_ID, Zt, Sl, Dj, dzl from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (4, 5)";
const char* const kAllMovements = "select P_ID, Zt, Sl, Date_Time from StockChange where ?1 <= ?2";
const char* const kStock = "select P_ID, W_Name, Part_SL, Part_CB from Stock where ?1 <= ?2";
const char* const kSerials = "select P_ID, ch, T_SL, Zt, W_Name from StockChange where ch <> '' and T_SL > 0 and ?1 <= ?2";
const char* const kPos = "select id, U_Name, YS_je, SS_je from PJ_CK where Date_Time >= ?1 and Date_Time < ?2";

void BM_MovementReport(benchmark::State& s)
{
    run(s, "进销存变动情况",
        [](DbConnection& db, const QDate& from, const QDate& to) {
            const TStockBD rq{from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")), QString(), QString()};
            return int(StockMovementSummary(db, rq, QDate(2021, 12, 31)).size());
        },
        kMovements);
}
void BM_MonthlyGoodsSales(benchmark::State& s)
{
    run(s, "商品销售月分析",
        [](DbConnection& db, const QDate&, const QDate& to) { return GoodsAnalyses::monthlySales(db, ReportFilter(), to.year()).rowCount(); },
        kSaleLines);
}
void BM_SlowMovers(benchmark::State& s)
{
    run(s, "滞销商品查询", [](DbConnection& db, const QDate&, const QDate&) { return GoodsAnalyses::slowMovers(db, QString(), QString()).rowCount(); },
        kAllMovements);
}
void BM_UnsoldAfterPurchase(benchmark::State& s)
{
    run(s, "商品销售分析",
        [](DbConnection& db, const QDate&, const QDate&) {
            return GoodsAnalyses::unsoldAfterPurchase(db, GoodsAnalyses::Unsold::WithinDays, 30).rowCount();
        },
        kAllMovements);
}
void BM_DistributionPivot(benchmark::State& s)
{
    run(s, "库存分布明细",
        [](DbConnection& db, const QDate&, const QDate&) {
            return StockViews::buildDistribution(db, QStringLiteral("01"), {QStringLiteral("仓库1"), QStringLiteral("仓库2"), QStringLiteral("仓库3"),
                                                                            QStringLiteral("仓库4")},
                                                 QString())
                .rowCount();
        },
        kStock);
}
void BM_SerialsInStock(benchmark::State& s)
{
    run(s, "串号库存情况",
        [](DbConnection& db, const QDate&, const QDate& to) { return StockViews::serialsInStock(db, QString(), QString(), QString(), to).rowCount(); },
        kSerials);
}
void BM_PosDocuments(benchmark::State& s)
{
    run(s, "前台POS销售查询",
        [](DbConnection& db, const QDate& from, const QDate& to) {
            PosSales::PosFilter f;
            f.from = from;
            f.to = to;
            return PosSales::documents(db, f).rowCount() + PosSales::cashierTotals(db, f).rowCount();
        },
        kPos);
}

}  // namespace

BENCHMARK(BM_MovementReport)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthlyGoodsSales)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SlowMovers)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnsoldAfterPurchase)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DistributionPivot)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SerialsInStock)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PosDocuments)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

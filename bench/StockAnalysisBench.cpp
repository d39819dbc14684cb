// The stock and goods analyses and the POS query over the generated history
// (1,000,000 movements, 20,000 goods), each beside the least work the
// database does for the same rows (the raw API reading the movement lines,
// the stock rows or the POS documents they rest on).

#include "PeriodBench.h"
#include "RawBaseline.h"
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

// The views over the whole history, beside the raw API reading what each
// needs (best of three).
void whole(benchmark::State& state, const char* label, const std::function<int(DbConnection&)>& view,
           const std::vector<RawBaseline::Select>& baseline)
{
    DbConnection& db = history();
    state.SetLabel(label);
    int rows = 0;
    const double ours = RawBaseline::timedMean(state, [&] { rows = view(db); });
    state.counters["rows"] = rows;
    RawBaseline::report(state, ours, RawBaseline::selects(db.handle(), baseline));
}

const char* const kMovements = "select P_ID, Zt, Sl, Dj, dzl, W_Name from StockChange where Date_Time >= ?1 and Date_Time < ?2";
const char* const kSaleLines =
    "select P_ID, Zt, Sl, Dj, dzl from StockChange where Date_Time >= ?1 and Date_Time < ?2 and Zt in (4, 5)";
// Every intake and sale line (one pass in stored order) and the goods with
// their stock.
const std::vector<RawBaseline::Select> kSlowMoverReads{
    {"select P_ID, Zt, Sl from StockChange where +Zt >= 1 and +Zt <= 5", {}},
    {"select b.P_ID, b.P_Name, b.P_Unit, s.sl from PartBasic b left join (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) s"
     " on s.P_ID = b.P_ID order by b.P_ID",
     {}}};
// Every purchase line with its supplier and every sale line's time, and the
// goods held with their stock.
const std::vector<RawBaseline::Select> kPurchaseAndSaleReads{
    {"select P_ID, Zt, DW_Name, Date_Time from StockChange where +Zt = 2 or +Zt = 4", {}},
    {"select s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ, sum(s.Part_SL) from Stock s join PartBasic b on b.P_ID = s.P_ID group by s.P_ID", {}}};
const char* const kStock = "select P_ID, W_Name, Part_SL, Part_CB from Stock where ?1 <= ?2";
// Every column the list shows of the serial lines in stock, through the
// partial in-stock index.
const std::vector<RawBaseline::Select> kSerialReads{
    {"select s.id, s.Ztsm, s.P_ID, b.P_Name, s.Dj * s.dzl, s.Date_Time, b.P_Unit, s.Dj, s.U_Name, s.W_Name, s.Personnel_Name, s.Settlement,"
     " s.bz, s.Dj * s.Sl * s.dzl, b.p_gn, s.Sl, s.ys, s.pz, s.ch, s.Auto_ID from StockChange s indexed by ix_StockChange_instock"
     " join PartBasic b on b.P_ID = s.P_ID where s.ch <> '' and s.T_SL > 0"
     " and (s.Zt = 1 or s.Zt = 2 or s.Zt = 5 or s.Zt = 8 or s.Zt = 10 or s.Zt = 12 or s.Zt = 16)",
     {}}};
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
    whole(s, "滞销商品查询", [](DbConnection& db) { return GoodsAnalyses::slowMovers(db, QString(), QString()).rowCount(); }, kSlowMoverReads);
}
void BM_UnsoldAfterPurchase(benchmark::State& s)
{
    whole(s, "商品销售分析",
          [](DbConnection& db) { return GoodsAnalyses::unsoldAfterPurchase(db, GoodsAnalyses::Unsold::WithinDays, 30).rowCount(); },
          kPurchaseAndSaleReads);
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
    whole(s, "串号库存情况",
          [](DbConnection& db) { return StockViews::serialsInStock(db, QString(), QString(), QString(), QDate(2021, 12, 31)).rowCount(); },
          kSerialReads);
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
BENCHMARK(BM_SlowMovers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnsoldAfterPurchase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DistributionPivot)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SerialsInStock)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PosDocuments)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

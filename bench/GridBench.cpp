// The list grid's model on 100,000 rows: load, sort (by amount and by a
// Chinese name) and the footer sums.

#include "kit/GridModel.h"

#include <benchmark/benchmark.h>

namespace {

// This count sizes both the reserve and the fill loop. At 100,000 rows the int product i * 7919
// peaks near 792 million, which still fits 32 bits.
constexpr int kGridRows = 100000;

// Built once, on the first call, then shared: callers copy the set before handing it to a model.
const ResultSet& gridRows()
{
    static const ResultSet rs = [] {
        ResultSet r({{"Auto_ID", "INTEGER"}, {"sp_name", "TEXT"}, {"ch", "TEXT"}, {"sl", "MONEY"}, {"je", "MONEY"}});
        r.reserve(kGridRows);
        // 7919 has no common factor with 5000, so the names run through all 5,000 values in
        // scattered order and each occurs 20 times; row 1 gets number 2919. Amounts stay distinct,
        // and their product passes 32 bits, hence the int64_t.
        for (int i = 0; i < kGridRows; ++i)
            r.addRow({Value(int64_t(i + 1)), Value(QStringLiteral("华为手机%1").arg((i * 7919) % 5000)),
                      Value(QStringLiteral("86%1").arg(1234567890000LL + i)), Value(Money((i % 9) + 1)),
                      Value(Money::fromRaw((int64_t(i) * 104729) % 100000000))});
        return r;
    }();
    return rs;
}

std::vector<GridColumn> gridColumns()
{
    GridColumn id{"Auto_ID", "序号"};
    id.footer = GridColumn::Footer::Count;
    GridColumn name{"sp_name", "商品名称"};
    GridColumn ch{"ch", "串号"};
    GridColumn sl{"sl", "数量"};
    sl.format = "0.00";
    sl.footer = GridColumn::Footer::Sum;
    GridColumn je{"je", "金额"};
    je.format = "0.00";
    je.footer = GridColumn::Footer::Sum;
    // The order matters, because the benchmarks name columns by position: 0 Auto_ID, 1 name, 3
    // quantity, 4 amount.
    return {id, name, ch, sl, je};
}

void BM_GridLoad(benchmark::State& state)
{
    GridModel m;
    m.setColumns(gridColumns());
    for (auto _ : state) {
        m.setResultSet(std::make_shared<ResultSet>(gridRows()));  // a fresh copy, as from a query
        benchmark::DoNotOptimize(m.footerText(4));
    }
}
BENCHMARK(BM_GridLoad)->Unit(benchmark::kMillisecond);

void BM_GridSortMoney(benchmark::State& state)
{
    GridModel m;
    m.setColumns(gridColumns());
    m.setResultSet(std::make_shared<ResultSet>(gridRows()));
    bool down = false;
    for (auto _ : state) {
        // The direction flips each round, so the model is never given the keys it already has.
        m.setSortKeys({{4, down ? Qt::DescendingOrder : Qt::AscendingOrder}});
        down = !down;
    }
}
BENCHMARK(BM_GridSortMoney)->Unit(benchmark::kMillisecond);

void BM_GridSortChineseName(benchmark::State& state)
{
    GridModel m;
    m.setColumns(gridColumns());
    m.setResultSet(std::make_shared<ResultSet>(gridRows()));
    bool down = false;
    for (auto _ : state) {
        // Twenty rows share each name, so Auto_ID, ascending both ways, settles their order.
        m.setSortKeys({{1, down ? Qt::DescendingOrder : Qt::AscendingOrder}, {0, Qt::AscendingOrder}});
        down = !down;
    }
}
BENCHMARK(BM_GridSortChineseName)->Unit(benchmark::kMillisecond);

void BM_GridFooterSums(benchmark::State& state)
{
    GridModel m;
    m.setColumns(gridColumns());
    m.setResultSet(std::make_shared<ResultSet>(gridRows()));
    for (auto _ : state) {
        // Columns 3 and 4 are the summed ones, column 0 the counted one.
        benchmark::DoNotOptimize(m.footerSum(3));
        benchmark::DoNotOptimize(m.footerSum(4));
        benchmark::DoNotOptimize(m.footerText(0));
    }
}
BENCHMARK(BM_GridFooterSums)->Unit(benchmark::kMillisecond);

}  // namespace

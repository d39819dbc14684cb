// The purchase document query's four views over the generated history
// (1,000,000 movements), over a month and over a year, each beside the
// least work the database does for the same rows (the raw API reading the
// period's purchase headers or movement lines).

#include "ShopHistory.h"
#include "purchasing/PurchaseQuery.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("purchasequery")); }

int64_t rawRead(sqlite3* db, const char* sql, const QByteArray& from, const QByteArray& to)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) n += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    return n;
}

void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const PurchaseQuery::Filter&)>& view,
         const char* baseline)
{
    DbConnection& db = history();
    PurchaseQuery::Filter f;
    f.from = QDate(2021, 6, 1);
    f.to = f.from.addDays(int(state.range(0)) - 1);
    state.SetLabel(QStringLiteral("%1, %2 days").arg(QString::fromUtf8(label)).arg(state.range(0)).toStdString());
    int rows = 0;
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        rows = view(db, f);
        ns += t.nsecsElapsed();
        ++n;
    }
    const QByteArray from = f.from.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray to = f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    double base = 1e18;
    for (int i = 0; i < 3; ++i) {
        t.start();
        benchmark::DoNotOptimize(rawRead(db.handle(), baseline, from, to));
        base = std::min(base, double(t.nsecsElapsed()) / 1e6);
    }
    const double ours = double(ns) / 1e6 / double(std::max<int64_t>(1, n));
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = ours;
    state.counters["baseline_ms"] = base;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
}

const char* const kHeads =
    "select id, Date_Time, Provide_Name, W_Name, YF_je, SF_je, YH_je, YFK_JE from PJ_RK"
    " where Date_Time >= ?1 and Date_Time < ?2 and dj_zt in (1, 2)";
const char* const kLines =
    "select id, P_ID, T_P_Unit, Zt, Sl, Dj, dzl, Date_Time, DW_Name, W_Name from StockChange"
    " where Date_Time >= ?1 and Date_Time < ?2 and Zt in (2, 3)";

void BM_PurchaseQueryDocuments(benchmark::State& s)
{
    run(s, "进退货单查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::documents(db, f).rowCount(); }, kHeads);
}
void BM_PurchaseQuerySummary(benchmark::State& s)
{
    run(s, "进退货汇总查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::summary(db, f).rowCount(); }, kLines);
}
void BM_PurchaseQueryFlow(benchmark::State& s)
{
    run(s, "进退货流水查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::flow(db, f).rowCount(); }, kLines);
}
void BM_PurchaseQueryByCategory(benchmark::State& s)
{
    run(s, "进货分类查询", [](DbConnection& db, const auto& f) { return PurchaseQuery::byCategory(db, f).rowCount(); }, kLines);
}

}  // namespace

BENCHMARK(BM_PurchaseQueryDocuments)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQuerySummary)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQueryFlow)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseQueryByCategory)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cost of the query layer against the raw SQLite API in the same run.

#include "db/MyADOQuery.h"
#include "db/Procedures.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

void BM_RawSqliteInserts(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        DbConnection db(dir.filePath("raw.db"));
        db.execute("create table t(id integer, name text, je MONEY)");
        sqlite3* h = db.handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "insert into t(id,name,je) values(?1,?2,?3)", -1, &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const QByteArray name = QStringLiteral("商品%1").arg(i).toUtf8();
            sqlite3_bind_int64(st, 1, i);
            sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, int64_t(i) * 10000);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryInserts(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        DbConnection db(dir.filePath("q.db"));
        db.execute("create table t(id integer, name text, je MONEY)");
        TMyADOQuery q(&db);
        db.begin();
        for (int i = 0; i < kRows; ++i) {
            q.ResetQuery();
            q.SQL.clear();
            q.SQL << QStringLiteral("insert into t(id,name,je) values(:v0,:v1,:v2)");
            q.setParam(0, i);
            q.setParam(1, QStringLiteral("商品%1").arg(i));
            q.setParam(2, Money(i));
            q.ExecQuery();
        }
        db.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// A procedure call (a small lookup) between the statements of a screen
// that stay hot: the unit of work as it is now beside the way it was before
// (a savepoint named from an ever-growing counter, two new cached statements
// a call, the cache emptied when full), measured in the same run.
void BM_ProcedureCall(benchmark::State& state)
{
    constexpr int kCalls = 2000, kHot = 100;
    QTemporaryDir dir;
    DbConnection db(dir.filePath("p.db"));
    db.execute("create table t(id integer primary key, name text, je MONEY)");
    for (int i = 0; i < 100; ++i) db.execute("insert into t(id,name,je) values(:v0,:v1,:v2)", {i, QStringLiteral("商品%1").arg(i), Money(i)});
    ProcedureRegistry::instance().add({"p_BenchLookup", {"id"}, -1, [](DbConnection& c, const Params& a) {
        return rowsOutcome(c.select("select name, je from t where id = :v0", {a.at(0)}));
    }});
    const Procedure* proc = ProcedureRegistry::instance().find("p_BenchLookup");
    auto hot = [&](int i) { db.select(QStringLiteral("select name from t where id = :v0 and %1 = %1").arg(i % kHot), {i % 100}); };
    int64_t seq = 0;
    auto oldCall = [&](int i) {
        const QString sp = QStringLiteral("sp%1").arg(++seq);
        db.run(QStringLiteral("SAVEPOINT ") + sp);
        proc->fn(db, {Value(i % 100)});
        db.run(QStringLiteral("RELEASE ") + sp);
    };
    auto newCall = [&](int i) { db.select("exec p_BenchLookup :id", {i % 100}); };
    double oldSec = 0, newSec = 0;
    int64_t oldFlushes = 0, newFlushes = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const int64_t f0 = db.cacheFlushes();
        auto t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i) { oldCall(i); hot(i); }
        auto t1 = Clock::now();
        const int64_t f1 = db.cacheFlushes();
        for (int i = 0; i < kCalls; ++i) { newCall(i); hot(i); }
        auto t2 = Clock::now();
        oldFlushes += f1 - f0;
        newFlushes += db.cacheFlushes() - f1;
        oldSec += std::chrono::duration<double>(t1 - t0).count();
        newSec += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double calls = double(state.iterations()) * kCalls;
    state.counters["old_us_call"] = oldSec / calls * 1e6;
    state.counters["new_us_call"] = newSec / calls * 1e6;
    state.counters["new/old"] = oldSec > 0 ? newSec / oldSec : 0;
    state.counters["old_flushes"] = double(oldFlushes);
    state.counters["new_flushes"] = double(newFlushes);
}

}  // namespace

BENCHMARK(BM_ProcedureCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSqliteInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

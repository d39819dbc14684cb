// Cost of the query layer against the raw SQLite API in the same run.

#include "db/MyADOQuery.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

}  // namespace

BENCHMARK(BM_RawSqliteInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

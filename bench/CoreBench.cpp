// Cost of the query layer against the raw SQLite API in the same run.

#include "db/MyADOQuery.h"
#include "db/Procedures.h"
#include "support/RawBaseline.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

// Both insert benchmarks write this many rows and report it through SetItemsProcessed, so their
// items-per-second figures can be compared directly.
constexpr int kRows = 100000;

// Prepares one insert and rebinds it for each row inside a single transaction. The temporary
// directory, the connection and the table are made inside the timed loop, as in BM_QueryInserts,
// so that cost weighs on both.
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
            // SQLITE_TRANSIENT makes SQLite copy the text, because name is destroyed at the end of
            // this pass while the binding stays in the statement.
            sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            // Amounts are bound as integers in ten-thousandths, so row 3 stores 30000.
            sqlite3_bind_int64(st, 3, int64_t(i) * 10000);
            sqlite3_step(st);
            // A stepped statement must be reset before it takes new bindings; otherwise the binds
            // of the next row would fail.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Writes the same rows through TMyADOQuery, setting the SQL text and the parameters anew for each
// row, so the figure includes the cost of handling an unchanged text again and again.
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
            // The text is appended, so without the clear above the second row would add its insert
            // to the first one's.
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
    // Ids 0 to 99 exist, so each lookup by i % 100 below finds its row.
    for (int i = 0; i < 100; ++i) db.execute("insert into t(id,name,je) values(:v0,:v1,:v2)", {i, QStringLiteral("商品%1").arg(i), Money(i)});
    // The body captures nothing, so the registry can keep it after this function has returned.
    ProcedureRegistry::instance().add({"p_BenchLookup", {"id"}, -1, [](DbConnection& c, const Params& a) {
        return rowsOutcome(c.select("select name, je from t where id = :v0", {a.at(0)}));
    }});
    const Procedure* proc = ProcedureRegistry::instance().find("p_BenchLookup");
    // The number is written into the text as well as bound: i = 107 gives "7 = 7" with id 7. That
    // makes 100 different statement texts, which come round again and so show whether the calls
    // between them push them out of the cache.
    auto hot = [&](int i) { db.select(QStringLiteral("select name from t where id = :v0 and %1 = %1").arg(i % kHot), {i % 100}); };
    int64_t seq = 0;
    auto oldCall = [&](int i) {
        // seq runs on across iterations, so each call brings two texts not seen before, such as
        // SAVEPOINT sp1 and RELEASE sp1.
        const QString sp = QStringLiteral("sp%1").arg(++seq);
        db.run(QStringLiteral("SAVEPOINT ") + sp);
        proc->fn(db, {Value(i % 100)});
        db.run(QStringLiteral("RELEASE ") + sp);
    };
    // The text stays the same for each call and only the bound id changes.
    auto newCall = [&](int i) { db.select("exec p_BenchLookup :id", {i % 100}); };
    double oldSec = 0, newSec = 0;
    int64_t oldFlushes = 0, newFlushes = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        // The flush counter is read before, between and after the two halves, so each half is
        // charged only with its own flushes.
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
        // Only the new way counts as the benchmark's time; the old way shows up in the counters
        // alone.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    // Calls per half: 5 iterations of 2000 make 10000, so 0.5 s in total is 50 us a call, the hot
    // select after each call included.
    const double calls = double(state.iterations()) * kCalls;
    state.counters["old_us_call"] = oldSec / calls * 1e6;
    state.counters["new_us_call"] = newSec / calls * 1e6;
    state.counters["new/old"] = oldSec > 0 ? newSec / oldSec : 0;
    state.counters["old_flushes"] = double(oldFlushes);
    state.counters["new_flushes"] = double(newFlushes);
}


// Reading a long select whose rows are added up and not kept: the raw API
// (one column call per cell), rows read in place
// (eachRow) and rows stored as a result set (select), in the same run.
void BM_ReadRowsInPlace(benchmark::State& state)
{
    constexpr int kLines = 300000;
    QTemporaryDir dir;
    DbConnection db(dir.filePath("r.db"));
    db.execute("create table t(code text, tm text, sl integer, je MONEY)");
    db.begin();
    // Row 13 gets code P00013, time 2026-02-14 10:00:00, sl 6 and raw amount 1625. Days stop at
    // 28, so each month gets valid dates.
    for (int i = 0; i < kLines; ++i)
        db.execute("insert into t(code,tm,sl,je) values(:v0,:v1,:v2,:v3)",
                   {QStringLiteral("P%1").arg(i % 20000, 5, 10, QLatin1Char('0')),
                    QStringLiteral("2026-%1-%2 10:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                    i % 7, Money::fromRaw(int64_t(i) * 125)});
    db.commit();
    const char* sql = "select code, tm, sl, je from t";
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    // Start values far above a real time, so the first round replaces them and the minimum of all
    // rounds remains.
    double raw = 1e300, inPlace = 1e300, stored = 1e300;
    int64_t check = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr);
        int64_t a = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 2; ++c) {
                sqlite3_value* v = sqlite3_column_value(st, c);
                if (sqlite3_value_type(v) == SQLITE_TEXT) {
                    const unsigned char* t = sqlite3_value_text(v);
                    // Adds length and first byte, the same sum as the eachRow pass. The codes and
                    // times are ASCII, so this unsigned byte equals the char added there; a text
                    // with a first byte above 127 could differ where char is signed.
                    a += sqlite3_value_bytes(v) + *t;
                }
            }
            a += sqlite3_column_int64(st, 2) + sqlite3_column_int64(st, 3);
        }
        sqlite3_finalize(st);
        auto t1 = Clock::now();
        int64_t b = 0;
        db.eachRow(QString::fromLatin1(sql), {}, [&](const RowCursor& row) {
            for (int c = 0; c < 2; ++c) {
                const QByteArrayView v = row.utf8(c);
                b += v.size() + (v.isEmpty() ? 0 : v[0]);
            }
            b += row.integer(2) + row.money(3).raw();
        });
        auto t2 = Clock::now();
        int64_t d = 0;
        // Building the result set is part of the timed span. The sum d covers other columns than a
        // and b, so it takes no part in the check.
        const ResultSet rs = db.select(QString::fromLatin1(sql));
        for (int r = 0; r < rs.rowCount(); ++r) d += rs.at(r, 2).toInt() + rs.at(r, 0).toString().size();
        auto t3 = Clock::now();
        raw = std::min(raw, ms(t0, t1));
        inPlace = std::min(inPlace, ms(t1, t2));
        stored = std::min(stored, ms(t2, t3));
        // Counts the rounds where the two reads disagree; a single one turns the benchmark into an
        // error after the loop.
        check += (a == b) ? 0 : 1;
        benchmark::DoNotOptimize(d);
    }
    RawBaseline::report(state, inPlace, raw);
    state.counters["select_ms"] = stored;
    state.counters["select_ratio"] = raw > 0 ? stored / raw : 0;
    if (check) state.SkipWithError("rows read in place differ from the raw read");
}

}  // namespace

BENCHMARK(BM_ReadRowsInPlace)->Unit(benchmark::kMillisecond)->Iterations(5);
// UseManualTime is what makes the SetIterationTime value count instead of the whole loop body.
BENCHMARK(BM_ProcedureCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawSqliteInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

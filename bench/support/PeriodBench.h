#pragma once
// The period benchmarks of the analyses: our figure beside the least work
// the database does for the same rows (the raw API reading the period's
// rows), and their ratio. Both sides are the best of as many runs (the
// benchmark's iterations, three); the mean of ours is printed beside.

#include "db/DbConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sqlite3.h>

// Reads every column of every row of `sql` with the period bound as ?1, ?2;
// with `decode`, each text cell is also made a QString, as a list that
// shows the texts has to.
inline int64_t rawPeriodRead(sqlite3* db, const QByteArray& sql, const QByteArray& from, const QByteArray& to, bool decode = false)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (decode && sqlite3_column_type(st, c) == SQLITE_TEXT)
                n += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)).size();
            else
                n += sqlite3_column_bytes(st, c);
        }
    sqlite3_finalize(st);
    return n;
}

// The raw side of a period figure: reads the rows with the period's first
// day and the day after its last bound as ?1, ?2, giving a sum of what it read.
using RawPeriodRead = std::function<int64_t(sqlite3*, const QByteArray& from, const QByteArray& to)>;

// Runs `view` (giving the rows it made) and the baseline over from .. to.
inline void periodBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                        const std::function<int()>& view, const RawPeriodRead& baseline)
{
    state.SetLabel(QStringLiteral("%1, %2 days").arg(label).arg(from.daysTo(to) + 1).toStdString());
    int rows = 0;
    QElapsedTimer t;
    int64_t ns = 0, n = 0, best = INT64_MAX;
    for (auto _ : state) {
        t.start();
        rows = view();
        const int64_t took = t.nsecsElapsed();
        ns += took;
        best = std::min(best, took);
        ++n;
    }
    const QByteArray a = from.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    double base = 1e18;
    for (int64_t i = 0; i < std::max<int64_t>(1, n); ++i) {
        t.start();
        benchmark::DoNotOptimize(baseline(db.handle(), a, b));
        base = std::min(base, double(t.nsecsElapsed()) / 1e6);
    }
    const double ours = n ? double(best) / 1e6 : 0;
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = ours;
    state.counters["ours_mean_ms"] = double(ns) / 1e6 / double(std::max<int64_t>(1, n));
    state.counters["baseline_ms"] = base;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
}

// The same with the baseline one select read by rawPeriodRead.
inline void periodBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                        const std::function<int()>& view, const char* baseline, bool decode = false)
{
    const QByteArray sql(baseline);
    periodBench(state, db, label, from, to, view,
                [&](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawPeriodRead(h, sql, a, b, decode); });
}

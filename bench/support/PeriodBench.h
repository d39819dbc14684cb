#pragma once
// The period benchmarks of the analyses: our figure beside the least work
// the database does for the same rows (the raw API reading the period's
// rows), and their ratio. The two sides run in turns: each round runs the
// view once and then each raw form once (the order swapped every other
// round, so that neither side always comes to pages the other has just
// read), and each side is its best over the rounds. A figure swings with
// the load of the machine from one run to the next, a short one (a month's
// few milliseconds to tens of milliseconds) the most, so every figure gets
// at least five rounds and a short one fifteen or more (until the view has
// run for 300 ms, at most forty), the same on both sides; the mean of ours
// is printed beside.

#include "db/DbConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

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

// A raw side of a figure, named for its counter (baseline_<name>_ms).
struct RawSide {
    std::string name;
    RawPeriodRead read;
};

// The figure of `view` against the cheapest of `sides` (each printed when
// there are several); with `old`, the baseline as it stood before it was
// corrected is printed beside (baseline_old_ms, ratio_old). The rounds are
// the benchmark's iterations and as many more as the figure needs (above).
inline void interleavedBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                             const std::function<int()>& view, const std::vector<RawSide>& sides, const RawPeriodRead& old = {})
{
    state.SetLabel(QStringLiteral("%1, %2 days").arg(label).arg(from.daysTo(to) + 1).toStdString());
    const QByteArray a = from.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    std::vector<RawSide> all = sides;
    if (old) all.push_back({"old", old});
    std::vector<double> base(all.size(), 1e18);
    double ours = 1e18, oursSum = 0;
    int rows = 0, rounds = 0;
    QElapsedTimer t;
    const auto round = [&] {
        const auto runOurs = [&] {
            t.start();
            rows = view();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            ours = std::min(ours, ms);
            oursSum += ms;
        };
        if (rounds % 2 == 0) runOurs();
        for (size_t i = 0; i < all.size(); ++i) {
            t.start();
            benchmark::DoNotOptimize(all[i].read(db.handle(), a, b));
            base[i] = std::min(base[i], double(t.nsecsElapsed()) / 1e6);
        }
        if (rounds % 2 == 1) runOurs();
        ++rounds;
    };
    for (auto _ : state) round();
    const auto more = [&] {
        if (rounds < 5) return true;
        if (ours >= 100) return false;
        return rounds < 15 || (oursSum < 300 && rounds < 40);
    };
    while (more()) round();

    double best = 1e18;
    for (size_t i = 0; i < sides.size(); ++i) {
        if (sides.size() > 1) state.counters["baseline_" + sides[i].name + "_ms"] = base[i];
        best = std::min(best, base[i]);
    }
    state.counters["rows"] = rows;
    state.counters["rounds"] = rounds;
    state.counters["ours_ms"] = ours;
    state.counters["ours_mean_ms"] = rounds ? oursSum / rounds : 0;
    state.counters["baseline_ms"] = best;
    state.counters["ratio"] = best > 0 ? ours / best : 0;
    if (old) {
        state.counters["baseline_old_ms"] = base.back();
        state.counters["ratio_old"] = base.back() > 0 ? ours / base.back() : 0;
    }
}

// Runs `view` (giving the rows it made) and the baseline over from .. to.
inline void periodBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                        const std::function<int()>& view, const RawPeriodRead& baseline)
{
    interleavedBench(state, db, label, from, to, view, {{"", baseline}});
}

// The same with the baseline one select read by rawPeriodRead.
inline void periodBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                        const std::function<int()>& view, const char* baseline, bool decode = false)
{
    const QByteArray sql(baseline);
    periodBench(state, db, label, from, to, view,
                [&](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawPeriodRead(h, sql, a, b, decode); });
}

#pragma once
// A period figure measured in turns with its baselines: each round runs the
// view once and then each raw form once (the order swapped every other
// round, so that neither side always comes to pages the other has just
// read), and each side is its best over the rounds. A figure swings with
// the load of the machine from one run to the next, a short one (a month's
// few milliseconds to tens of milliseconds) the most, so every figure gets
// at least five rounds and a short one fifteen or more (until the view has
// run for 300 ms, at most forty), the same on both sides.

#include "PeriodReads.h"

#include <string>
#include <utility>
#include <vector>

// A raw side of a figure, named for its counter (baseline_<name>_ms).
struct RawSide {
    std::string name;
    RawPeriodRead read;
};

// The forms of `reads` as raw sides.
inline std::vector<RawSide> sidesOf(const std::vector<RawForm>& forms)
{
    std::vector<RawSide> out;
    for (const RawForm& f : forms) {
        const Reads reads = f.reads;
        out.push_back({f.name, [reads](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawReads(h, reads, a, b); }});
    }
    return out;
}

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

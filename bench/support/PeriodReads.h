#pragma once
// Baselines made of several raw selects read in turn, each with the columns
// whose texts a view shows decoded, and figures whose baseline is the
// cheapest of several raw forms of the same reads.

#include "PeriodBench.h"
#include "RawBaseline.h"

#include <initializer_list>
#include <string>
#include <utility>

// A select of a baseline: the columns whose texts are decoded (the view
// shows that text for every row it reads); the other texts are read as
// bytes, numbers as numbers.
struct Read {
    const char* sql;
    uint64_t decoded = 0;  // bit c: column c
};
using Reads = std::vector<Read>;
constexpr uint64_t kEveryText = ~uint64_t(0);
constexpr uint64_t columns(std::initializer_list<int> cs)
{
    uint64_t m = 0;
    for (const int c : cs) m |= uint64_t(1) << c;
    return m;
}

// The selects of `reads` in turn, with the period bound as ?1, ?2 where a
// select has them.
inline int64_t rawReads(sqlite3* h, const Reads& reads, const QByteArray& from, const QByteArray& to)
{
    int64_t sink = 0;
    for (const Read& r : reads) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, r.sql, -1, &st, nullptr);
        if (sqlite3_bind_parameter_count(st) >= 2) {
            sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_STATIC);
        }
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c) sink += RawBaseline::readCell(st, c, r.decoded >> c & 1);
        sqlite3_finalize(st);
    }
    return sink;
}

// A raw form of a baseline, named for its counter (baseline_<name>_ms).
struct RawForm {
    std::string name;
    Reads reads;
};

// The figure of `view` against the cheapest of `forms` (each printed);
// with `old`, the baseline as it stood before it was corrected is printed
// beside (baseline_old_ms, ratio_old). Each form is the best of three runs.
inline void cheapestFormBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                              const std::function<int()>& view, const std::vector<RawForm>& forms, const RawPeriodRead& old = {})
{
    periodBench(state, db, label, from, to, view,
                [&](sqlite3* h, const QByteArray& a, const QByteArray& b) { return rawReads(h, forms.front().reads, a, b); });
    const QByteArray a = from.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const auto bestOf = [&](const RawPeriodRead& read) {
        double best = 1e18;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(read(db.handle(), a, b));
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        return best;
    };
    const double ours = state.counters["ours_ms"];
    double base = state.counters["baseline_ms"];
    if (forms.size() > 1) state.counters["baseline_" + forms.front().name + "_ms"] = base;
    for (size_t i = 1; i < forms.size(); ++i) {
        const double ms = bestOf([&](sqlite3* h, const QByteArray& x, const QByteArray& y) { return rawReads(h, forms[i].reads, x, y); });
        state.counters["baseline_" + forms[i].name + "_ms"] = ms;
        base = std::min(base, ms);
    }
    state.counters["baseline_ms"] = base;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
    if (old) {
        const double ms = bestOf(old);
        state.counters["baseline_old_ms"] = ms;
        state.counters["ratio_old"] = ms > 0 ? ours / ms : 0;
    }
}

#pragma once

// The raw-API side of a benchmark: the same reads made through sqlite3
// directly, and the three counters every figure prints beside it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace RawBaseline {

inline void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

using Select = std::pair<const char*, QStringList>;

// Steps every row of each select with its texts bound as ?1, ?2 ...,
// adding `cell(st, c)` of every column to the sum it returns.
template <typename Cell>
int64_t eachCell(sqlite3* h, const std::vector<Select>& all, Cell&& cell)
{
    int64_t sink = 0;
    for (const auto& [sql, params] : all) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        std::vector<QByteArray> keep;
        keep.reserve(size_t(params.size()));
        for (int i = 0; i < params.size(); ++i) {
            keep.push_back(params[i].toUtf8());
            sqlite3_bind_text(st, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        }
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c) sink += cell(st, c);
        sqlite3_finalize(st);
    }
    return sink;
}

inline int64_t decodedText(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)).size();
}

// A cell read as the raw API gives it: a number as the integer or real it
// is, a text as its bytes or, with `decode`, made a QString as a view that
// shows it must, a blob as its bytes.
inline int64_t readCell(sqlite3_stmt* st, int c, bool decode)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(st, c);
    case SQLITE_FLOAT: return int64_t(sqlite3_column_double(st, c));
    case SQLITE_NULL: return 0;
    case SQLITE_TEXT:
        if (decode) return decodedText(st, c);
        [[fallthrough]];
    default: return sqlite3_column_bytes(st, c);
    }
}

// One cell read as a list that shows it needs.
inline int64_t shownCell(sqlite3_stmt* st, int c) { return readCell(st, c, true); }

// Steps every row of each select once, reading each column, in ms. With
// `decode`, each text cell is also made a QString, the least a list that
// shows it needs.
inline double selectsOnce(sqlite3* h, const std::vector<Select>& all, bool decode = false)
{
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(eachCell(h, all, [&](sqlite3_stmt* st, int c) -> int64_t {
        if (decode && sqlite3_column_type(st, c) == SQLITE_TEXT) return decodedText(st, c);
        return sqlite3_column_bytes(st, c);
    }));
    return double(t.nsecsElapsed()) / 1e6;
}

// The best of three of selectsOnce().
inline double selects(sqlite3* h, const std::vector<Select>& all, bool decode = false)
{
    double best = 1e18;
    for (int round = 0; round < 3; ++round) best = std::min(best, selectsOnce(h, all, decode));
    return best;
}

// The least reads of a list that shows its cells, once: each select
// stepped, every cell read by shownCell().
inline int64_t shownOnce(sqlite3* h, const std::vector<Select>& all) { return eachCell(h, all, shownCell); }

// The best of three of shownOnce(), in ms.
inline double shown(sqlite3* h, const std::vector<Select>& all)
{
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(shownOnce(h, all));
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The mean of the benchmark's own iterations of `f`, in ms.
template <typename F>
double timedMean(benchmark::State& state, F&& f)
{
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        f();
        ns += t.nsecsElapsed();
        ++n;
    }
    return n ? double(ns) / 1e6 / double(n) : 0;
}

// The best of the benchmark's own iterations of `f`, in ms, to stand
// against a baseline's best; their mean goes beside as ours_mean_ms.
template <typename F>
double timedBest(benchmark::State& state, F&& f)
{
    QElapsedTimer t;
    int64_t ns = 0, n = 0, best = INT64_MAX;
    for (auto _ : state) {
        t.start();
        f();
        const int64_t one = t.nsecsElapsed();
        ns += one;
        best = std::min(best, one);
        ++n;
    }
    state.counters["ours_mean_ms"] = n ? double(ns) / 1e6 / double(n) : 0;
    return n ? double(best) / 1e6 : 0;
}

}  // namespace RawBaseline

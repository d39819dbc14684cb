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

// The figure of `view` against the cheapest of `forms` (each printed when
// there are several); with `old`, the baseline as it stood before it was
// corrected is printed beside (baseline_old_ms, ratio_old).
inline void cheapestFormBench(benchmark::State& state, DbConnection& db, const QString& label, const QDate& from, const QDate& to,
                              const std::function<int()>& view, const std::vector<RawForm>& forms, const RawPeriodRead& old = {})
{
    interleavedBench(state, db, label, from, to, view, sidesOf(forms), old);
}

#pragma once

// The raw-API reads of a baseline that decode the texts its view shows,
// and only those: numbers read as numbers, a text as its bytes unless shown.

#include "RawBaseline.h"
#include "core/ByteKeys.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace DecodedReads {

// A figure's baseline: the statements that read what the view shows, each
// stepped through with every column read, the period bound as ?1, ?2. A
// line list shows each row it reads: a `decoded` read also makes its texts
// QStrings, as the list needs them. A summary shows one row per group: a
// read with a `key` column decodes its `texts` only where they are shown,
// the first read once for each key it notes (the texts of a group's first
// line), a later read only in the rows of the keys the first noted (the
// names of the goods the lines name). A `decoded` read with a `key` column
// decodes every row and notes its keys for the reads after it.
struct Read {
    Read(const char* text, bool shown = false) : sql(text), decoded(shown) {}
    Read(const char* text, int keyColumn, std::vector<int> shownTexts) : sql(text), key(keyColumn), texts(std::move(shownTexts)) {}
    // Every text decoded, and the keys of column `keyColumn` noted for the
    // reads after it (a constructor of its own form would be ambiguous
    // with the one above for a braced list of one column).
    static Read shownWithKey(const char* text, int keyColumn)
    {
        Read r(text, true);
        r.key = keyColumn;
        return r;
    }
    const char* sql;
    bool decoded = false;
    int key = -1;
    std::vector<int> texts;
    bool decodes() const { return decoded || key >= 0; }
};
using Reads = std::vector<Read>;

// One run of `reads`, in ms; with `decoding`, their texts decoded as the
// view shows them.
inline double decodedReads(sqlite3* h, const Reads& reads, const QByteArray& from, const QByteArray& to, bool decoding = true)
{
    QElapsedTimer t;
    t.start();
    ByteKeys noted;
    std::vector<char> shown;
    int64_t sink = 0;
    bool first = true;
    for (const Read& read : reads) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, read.sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
        const int cols = sqlite3_column_count(st);
        shown.assign(size_t(cols), 0);
        for (int c : read.texts) shown[size_t(c)] = 1;
        const bool notes = read.key >= 0 && first;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bool decode = decoding && read.decoded;
            if (decoding && read.key >= 0) {
                const QByteArrayView k(reinterpret_cast<const char*>(sqlite3_column_text(st, read.key)), sqlite3_column_bytes(st, read.key));
                bool added = false;
                if (notes)
                    noted.insert(k, &added);
                else
                    added = noted.find(k) >= 0;
                decode = read.decoded || added;
            }
            for (int c = 0; c < cols; ++c)
                sink += RawBaseline::readCell(st, c, decode && (read.decoded || shown[size_t(c)]));
        }
        sqlite3_finalize(st);
        if (read.key >= 0) first = false;
    }
    benchmark::DoNotOptimize(sink);
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace DecodedReads

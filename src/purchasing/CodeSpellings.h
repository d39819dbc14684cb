#pragma once
// The spellings of one text column of a period's lines (goods codes, units)
// exactly as read, numbered 0, 1, 2 ... in the order they are first read,
// a null a spelling of its own. A line costs one look-up of its bytes (none
// when it spells the text as the line before did), and the lines' sums are
// kept by spelling; the few thousand spellings are then given their keys as
// the database compares the texts (LineKeys) in the order they were read,
// which gives every key the number, and the first spelling, that keying
// each line would.

#include "LineKeys.h"

#include "core/ByteKeys.h"
#include "core/Value.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstring>
#include <vector>

class CodeSpellings {
public:
    explicit CodeSpellings(size_t expected = 0)
    {
        if (expected) keys_.reserve(expected);
    }

    // The spelling of column `column` of a row read in place.
    template <typename Cursor>
    uint32_t of(const Cursor& row, int column)
    {
        const QByteArrayView bytes = row.utf8(column);
        if (bytes.isEmpty() && row.isNull(column)) return nullSpelling();
        if (last_ != kNone && !null_[last_] && ByteKeys::same(spelt_[last_], bytes)) return last_;
        bool added = false;
        // The null's number sits among the texts' numbers.
        const uint32_t k = uint32_t(keys_.insert(bytes, &added)), n = nullAt_ != kNone && k >= nullAt_ ? k + 1 : k;
        if (added) {
            spelt_.add(bytes);
            null_.push_back(0);
        }
        return last_ = n;
    }

    size_t size() const { return null_.size(); }
    QByteArrayView bytes(uint32_t n) const { return spelt_[n]; }
    bool isNull(uint32_t n) const { return null_[n]; }

    // The key in `keys` of each spelling, by spelling.
    std::vector<uint32_t> keysIn(LineKeys& keys) const
    {
        std::vector<uint32_t> out(size());
        for (uint32_t n = 0; n < out.size(); ++n) out[n] = keys.key(spelt_[n], bool(null_[n]));
        return out;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t nullSpelling()
    {
        if (nullAt_ == kNone) {
            nullAt_ = uint32_t(size());
            spelt_.add({});
            null_.push_back(1);
        }
        return nullAt_;
    }

    ByteKeys keys_;
    ByteList spelt_;          // by spelling
    std::vector<char> null_;  // by spelling
    uint32_t last_ = kNone, nullAt_ = kNone;
};

// Fetches the string a text cell holds into the cache, for a row made a
// few rows later (a cell copied into a row raises its string's count, so it
// is fetched to be written).
inline void fetchTextAhead(const Value& v)
{
    if (const QString* t = std::get_if<QString>(&v.raw())) __builtin_prefetch(const_cast<QString*>(t)->data_ptr().d_ptr(), 1);
}

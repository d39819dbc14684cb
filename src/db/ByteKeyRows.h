#pragma once
// Rows of a KeyRows found by a key's UTF-8 bytes, as a row cursor gives
// them in place: each spelling is decoded and looked up once, then found
// again by its bytes alone. Over hundreds of thousands of lines the look-up
// is most of the work, so short keys (codes) sit in the slots of one flat
// table, one probe reading one slot; longer ones go to a hash of their own.

#include "KeyRows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <cstdint>
#include <cstring>
#include <vector>

class ByteKeyRows {
public:
    ByteKeyRows(const KeyRows& rows, size_t missing) : rows_(rows), missing_(missing) { slots_.resize(1024); }

    // `missing` (as given) when no row has the key.
    size_t find(QByteArrayView key)
    {
        if (key.size() > kShort) {
            const auto it = long_.constFind(QByteArray::fromRawData(key.data(), key.size()));
            if (it != long_.constEnd()) return it.value();
            const size_t row = rows_.find(QString::fromUtf8(key), missing_);
            long_.insert(key.toByteArray(), row);
            return row;
        }
        const uint32_t h = uint32_t(qHashBits(key.data(), size_t(key.size())));
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.len == kEmpty) break;
            if (s.hash == h && s.len == key.size() && std::memcmp(s.bytes, key.data(), size_t(key.size())) == 0) return s.row;
        }
        const size_t row = rows_.find(QString::fromUtf8(key), missing_);
        if (2 * (used_ + 1) > slots_.size()) grow();
        place(h, key, row);
        return row;
    }

private:
    static constexpr qsizetype kShort = 19;
    static constexpr uint8_t kEmpty = 0xFF;
    struct Slot {
        size_t row = 0;
        uint32_t hash = 0;
        uint8_t len = kEmpty;
        char bytes[kShort];
    };

    void place(uint32_t h, QByteArrayView key, size_t row)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i].len != kEmpty) i = (i + 1) & mask;
        Slot& s = slots_[i];
        s.row = row;
        s.hash = h;
        s.len = uint8_t(key.size());
        std::memcpy(s.bytes, key.data(), size_t(key.size()));
        ++used_;
    }
    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const Slot& s : old)
            if (s.len != kEmpty) place(s.hash, QByteArrayView(s.bytes, s.len), s.row);
    }

    const KeyRows& rows_;
    size_t missing_;
    std::vector<Slot> slots_;  // a power of two, at most half used
    size_t used_ = 0;
    QHash<QByteArray, size_t> long_;
};

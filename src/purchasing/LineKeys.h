#pragma once
// The texts of one grouping column of a period's lines (goods codes, units,
// supplier ids and names) as small numbers, read from the UTF-8 bytes of
// each row in place: texts equal as the database compares the columns
// (latin letters without regard to case) get one number, and the numbers
// can be put in the order the database sorts the texts. A period's lines
// repeat few texts, so a line costs one look-up of its own bytes.

#include "core/ByteKeys.h"
#include "core/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Byte strings, each with a number of the caller's, looked up once a line:
// open addressing in one table of 16-byte slots (part of the hash with the
// key's size, the number and a key of up to eight bytes in place) at most
// three quarters full. A year's 20,000 goods codes take 512 KB and stay in
// the second-level cache, where ByteKeys' 32-byte slots, half used, take
// 2 MB; a look-up of a short key reads one slot.
class CompactKeys {
public:
    size_t size() const { return count_; }

    // The number given with `key`, or null when it was never put in.
    const uint32_t* find(QByteArrayView key) const
    {
        if (slots_.empty()) return nullptr;
        const uint32_t m = metaOf(key);
        for (size_t i = m >> 8 & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.meta == 0) return nullptr;
            if (s.meta == m && same(s, key)) return &s.value;
        }
    }

    // The number given with `key`; a new key is put in with 0 and `added`
    // set to true, and its number is then the caller's to set.
    uint32_t& insert(QByteArrayView key, bool* added)
    {
        if ((count_ + 1) * 4 > slots_.size() * 3) grow();
        const uint32_t m = metaOf(key);
        size_t i = m >> 8 & mask_;
        for (;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.meta == 0) break;
            if (s.meta == m && same(s, key)) {
                *added = false;
                return s.value;
            }
        }
        Slot& s = slots_[i];
        s.meta = m;
        s.value = 0;
        const uint32_t size = uint32_t(key.size());
        if (size <= kInline) {
            if (size > 0) std::memcpy(s.bytes, key.data(), size);
        } else {
            const uint32_t place[2] = {uint32_t(long_.size()), size};
            std::memcpy(s.bytes, place, sizeof place);
            long_.append(key.data(), size_t(size));
        }
        ++count_;
        *added = true;
        return s.value;
    }

private:
    static constexpr uint32_t kInline = 8;
    struct Slot {
        uint32_t meta = 0;  // 0: empty; else the hash's upper 24 bits, and 1 + the size in place or kLong
        uint32_t value = 0;
        char bytes[kInline] = {};  // the key, or where it starts in long_ and its size
    };
    static constexpr uint32_t kLong = kInline + 2;
    static uint32_t metaOf(QByteArrayView k)
    {
        const uint32_t h = uint32_t(qHashBits(k.data(), size_t(k.size())));
        return (h & 0xFFFFFF00u) | (size_t(k.size()) <= kInline ? uint32_t(k.size()) + 1 : kLong);
    }
    bool same(const Slot& s, QByteArrayView key) const
    {
        if ((s.meta & 0xFF) != kLong) return key.isEmpty() || std::memcmp(s.bytes, key.data(), size_t(key.size())) == 0;
        uint32_t place[2];
        std::memcpy(place, s.bytes, sizeof place);
        return place[1] == uint32_t(key.size()) && std::memcmp(long_.data() + place[0], key.data(), size_t(key.size())) == 0;
    }
    void grow()
    {
        const size_t size = std::max<size_t>(64, slots_.size() * 2);
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot());
        mask_ = size - 1;
        for (const Slot& s : old)
            if (s.meta != 0) {
                size_t i = s.meta >> 8 & mask_;
                while (slots_[i].meta != 0) i = (i + 1) & mask_;
                slots_[i] = s;
            }
    }

    std::vector<Slot> slots_;  // a power of two
    size_t mask_ = 0, count_ = 0;
    std::string long_;  // the keys longer than a slot holds
};

class LineKeys {
public:
    // A null gets a key of its own, sorted first; `null` is asked only of
    // an empty text.
    template <typename IsNull>
    uint32_t key(QByteArrayView bytes, IsNull&& isNull)
    {
        if (bytes.isEmpty() && isNull()) return nullKey();
        return textKey(bytes);
    }
    uint32_t key(QByteArrayView bytes, bool null) { return null ? nullKey() : textKey(bytes); }
    // The key of column `column` of a row read in place.
    template <typename Cursor>
    uint32_t keyOf(const Cursor& row, int column)
    {
        return key(row.utf8(column), [&] { return row.isNull(column); });
    }

    static constexpr uint32_t kNone = UINT32_MAX;
    // The key of a text read before (not null), or kNone.
    uint32_t find(QByteArrayView bytes) const
    {
        // One probe of the folded texts (a spelling's key is its folded
        // text's), where most texts looked up were never read.
        scratch_.clear();
        appendNocase(scratch_, bytes);
        const uint32_t* k = folded_.find(scratch_);
        return k ? *k : kNone;
    }

    // Keys only compared, never shown: their texts are not made (text()
    // gives null). Set before the first key.
    void withoutTexts() { makeTexts_ = false; }

    // The key of the null text, or kNone when none was read.
    uint32_t nullKeyRead() const { return nullKey_ < 0 ? kNone : uint32_t(nullKey_); }

    size_t size() const { return texts_.size(); }
    // The first spelling read of a key (null for the null key).
    const Value& text(uint32_t k) const { return texts_[k]; }
    // The place of each key in the texts' sorted order. Keys are compared
    // on their first eight folded bytes as one number, and on all their
    // bytes only when those are the same.
    std::vector<uint32_t> ranks() const
    {
        struct Head {
            uint64_t prefix;
            uint32_t key;
        };
        std::vector<Head> order(texts_.size());
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string_view t = foldedText(uint32_t(i));
            uint64_t p = 0;
            for (size_t b = 0; b < 8; ++b) p = p << 8 | (b < t.size() ? uint8_t(t[b]) : 0);
            order[i] = Head{p, uint32_t(i)};
        }
        std::sort(order.begin(), order.end(), [&](const Head& a, const Head& b) {
            const bool an = int64_t(a.key) == nullKey_, bn = int64_t(b.key) == nullKey_;
            if (an != bn) return an;
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            return foldedText(a.key) < foldedText(b.key);
        });
        std::vector<uint32_t> rank(texts_.size());
        for (size_t i = 0; i < order.size(); ++i) rank[order[i].key] = uint32_t(i);
        return rank;
    }

private:
    uint32_t nullKey()
    {
        if (nullKey_ < 0) {
            nullKey_ = int64_t(texts_.size());
            foldedAt_.push_back(uint32_t(foldedBytes_.size()));
            texts_.emplace_back();
        }
        return uint32_t(nullKey_);
    }

    uint32_t textKey(QByteArrayView bytes)
    {
        // Lines often come grouped: the previous line's text costs no look-up.
        if (lastKey_ != kNone && size_t(bytes.size()) == last_.size()
            && (last_.empty() || std::memcmp(bytes.data(), last_.data(), last_.size()) == 0))
            return lastKey_;
        if (bytes.isEmpty()) last_.clear();
        else last_.assign(bytes.data(), size_t(bytes.size()));
        return lastKey_ = spellingKey(bytes);
    }

    uint32_t spellingKey(QByteArrayView bytes)
    {
        bool added = false;
        uint32_t& key = spellings_.insert(bytes, &added);
        if (!added) return key;
        // A spelling not read before: its key is that of the texts equal
        // to it without regard to case.
        scratch_.clear();
        appendNocase(scratch_, bytes);
        bool newText = false;
        uint32_t& folded = folded_.insert(scratch_, &newText);
        if (newText) {
            folded = uint32_t(texts_.size());
            foldedAt_.push_back(uint32_t(foldedBytes_.size()));
            foldedBytes_ += scratch_;
            if (makeTexts_) texts_.emplace_back(QString::fromUtf8(bytes.data(), bytes.size()));
            else texts_.emplace_back();
        }
        return key = folded;
    }

    CompactKeys spellings_;  // each spelling read, with its key
    CompactKeys folded_;     // each text as the database compares it, with its key
    mutable std::string scratch_;
    // A key's folded text (empty for the null key), its bytes in one string.
    std::string_view foldedText(uint32_t k) const
    {
        const size_t at = foldedAt_[k], end = k + 1 < foldedAt_.size() ? foldedAt_[k + 1] : foldedBytes_.size();
        return std::string_view(foldedBytes_).substr(at, end - at);
    }
    std::string foldedBytes_;
    std::vector<uint32_t> foldedAt_;  // by key
    std::vector<Value> texts_;             // by key
    int64_t nullKey_ = -1;
    bool makeTexts_ = true;
    std::string last_;  // the text last looked up, and its key
    uint32_t lastKey_ = kNone;
};

// Groups of lines numbered 0, 1, 2 ... as they are made, chained from a
// key (a goods, a supplier): a key has few groups, so a line finds its own
// by walking its key's chain.
class KeyChains {
public:
    static constexpr uint32_t kNone = LineKeys::kNone;
    // The group of `key` for which `same(group)` holds; when none does,
    // `make()` appends a new group (numbered as the groups made so far).
    template <typename Same, typename Make>
    uint32_t find(uint32_t key, Same&& same, Make&& make)
    {
        if (key >= first_.size()) first_.resize(size_t(key) + 1, kNone);
        uint32_t at = first_[key], prev = kNone;
        while (at != kNone && !same(at)) at = next_[prev = at];
        if (at != kNone) return at;
        at = uint32_t(next_.size());
        make();
        next_.push_back(kNone);
        (prev == kNone ? first_[key] : next_[prev]) = at;
        return at;
    }
    // The groups of `key` in the order they were made, kNone after the last.
    uint32_t first(uint32_t key) const { return key < first_.size() ? first_[key] : kNone; }
    uint32_t next(uint32_t group) const { return next_[group]; }
    size_t keys() const { return first_.size(); }

private:
    std::vector<uint32_t> first_, next_;
};

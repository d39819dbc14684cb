#pragma once
// Byte strings numbered 0, 1, 2 ... in the order they were first inserted:
// the texts of a column read in place (codes, units, names), looked up once
// a line over hundreds of thousands of lines. Open addressing in one flat
// table, where a node per key would cost an allocation and a cache miss at
// every look-up; a short key sits in its slot, so one probe reads one slot.

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// `t` appended to `out` (a std::string or a QByteArray) with its latin
// capitals made small, as SQLite's NOCASE compares texts; other bytes as
// they are.
template <typename Bytes>
void appendNocase(Bytes& out, QByteArrayView t)
{
    const size_t from = size_t(out.size());
    out.append(t.data(), decltype(out.size())(t.size()));
    for (size_t i = from; i < size_t(out.size()); ++i)
        if (const char c = out[i]; c >= 'A' && c <= 'Z') out[i] = char(c + ('a' - 'A'));
}

// Two codes as SQLite's NOCASE orders them: latin capitals as small
// letters, the other bytes as they are, a prefix first.
inline int compareNocase(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned x = uchar(a[i]), y = uchar(b[i]);
        if (x == y) continue;
        if (x - 'A' < 26u) x += 'a' - 'A';
        if (y - 'A' < 26u) y += 'a' - 'A';
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Whether two texts are equal as NOCASE compares them.
inline bool sameNocase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (std::memcmp(a.data(), b.data(), size_t(a.size())) == 0 || compareNocase(a, b) == 0);
}

// Byte strings kept one after another in one string, numbered in the order
// they were added (codes read in place, kept without a string each).
class ByteList {
public:
    size_t size() const { return ends_.size(); }
    void add(QByteArrayView bytes)
    {
        bytes_.append(bytes.data(), size_t(bytes.size()));
        ends_.push_back(uint32_t(bytes_.size()));
    }
    QByteArrayView operator[](size_t i) const
    {
        const uint32_t from = i ? ends_[i - 1] : 0;
        return QByteArrayView(bytes_.data() + from, qsizetype(ends_[i] - from));
    }

private:
    std::string bytes_;
    std::vector<uint32_t> ends_;  // where each one ends
};

class ByteKeys {
public:
    size_t size() const { return count_; }
    // Room for `n` keys in all, so that inserting them moves none.
    void reserve(size_t n)
    {
        size_t want = 64;
        while (want < n * 2) want *= 2;
        if (want > slots_.size()) rehash(want);
    }

    // Whether two byte strings are the same: short ones (codes, ids) in a few
    // word compares, without a library call.
    static bool same(QByteArrayView a, QByteArrayView b)
    {
        const size_t n = size_t(a.size());
        if (n != size_t(b.size())) return false;
        const char *x = a.data(), *y = b.data();
        if (n > 16) return std::memcmp(x, y, n) == 0;
        // Two words that overlap in the middle cover the whole.
        const auto words = [&](auto word) {
            decltype(word) x0, y0, x1, y1;
            std::memcpy(&x0, x, sizeof word);
            std::memcpy(&y0, y, sizeof word);
            std::memcpy(&x1, x + n - sizeof word, sizeof word);
            std::memcpy(&y1, y + n - sizeof word, sizeof word);
            return ((x0 ^ y0) | (x1 ^ y1)) == 0;
        };
        if (n >= 8) return words(uint64_t());
        if (n >= 4) return words(uint32_t());
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }

    // The hash a key is kept under: given to find() and insert() by a
    // caller that looks up many keys, so that it can fetch each key's slot
    // into the cache (prefetch) a few keys before it looks it up.
    static uint32_t hashOf(QByteArrayView k) { return uint32_t(qHashBits(k.data(), size_t(k.size()))); }
    void prefetch(uint32_t h) const
    {
        if (!slots_.empty()) __builtin_prefetch(&slots_[h & mask_]);
    }

    // The number of `key`, or -1.
    int find(QByteArrayView key) const { return find(key, hashOf(key)); }
    int find(QByteArrayView key, uint32_t h) const
    {
        if (slots_.empty()) return -1;
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.number < 0) return -1;
            if (s.hash == h && equals(s, key)) return s.number;
        }
    }

    // The number of `key`, given the next one when it is new (`added` then
    // set to true).
    int insert(QByteArrayView key, bool* added = nullptr) { return insert(key, hashOf(key), added); }
    int insert(QByteArrayView key, uint32_t h, bool* added)
    {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.number < 0) break;
            if (s.hash == h && equals(s, key)) {
                if (added) *added = false;
                return s.number;
            }
        }
        Slot& s = slots_[i];
        s.hash = h;
        s.number = int32_t(count_);
        s.size = uint32_t(key.size());
        if (key.size() <= qsizetype(kInline)) {
            if (!key.isEmpty()) std::memcpy(s.bytes, key.data(), size_t(key.size()));
        } else {
            const uint32_t at = uint32_t(long_.size());
            std::memcpy(s.bytes, &at, sizeof at);
            long_.append(key.data(), size_t(key.size()));
        }
        if (added) *added = true;
        return int(count_++);
    }

private:
    static constexpr size_t kInline = 20;
    // A slot never straddles two cache lines: one probe is one line.
    struct alignas(32) Slot {
        uint32_t hash = 0;
        int32_t number = -1;  // -1: empty
        uint32_t size = 0;
        char bytes[kInline];  // the key, or where it starts in long_
    };

    bool equals(const Slot& s, QByteArrayView key) const
    {
        if (s.size != uint32_t(key.size())) return false;
        const char* p = s.bytes;
        if (s.size > kInline) {
            uint32_t at = 0;
            std::memcpy(&at, s.bytes, sizeof at);
            p = long_.data() + at;
        }
        return same(QByteArrayView(p, key.size()), key);
    }
    void grow() { rehash(std::max<size_t>(64, slots_.size() * 2)); }
    void rehash(size_t size)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot());
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.number >= 0) {
                size_t i = s.hash & mask_;
                while (slots_[i].number >= 0) i = (i + 1) & mask_;
                slots_[i] = s;
            }
    }

    std::vector<Slot> slots_;  // a power of two, at most half used
    size_t mask_ = 0, count_ = 0;
    std::string long_;         // the keys longer than a slot holds
};

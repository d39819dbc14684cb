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

// The texts of one column of many lines, collected as the lines are read
// (one after another in one string, nulls apart), to be given their keys
// afterwards in one go: see LineKeys::keys() and found().
class LineTexts {
public:
    size_t size() const { return texts_.size(); }
    void add(QByteArrayView bytes, bool null)
    {
        if (null) nulls_.push_back(texts_.size());
        texts_.add(bytes);
    }
    // Column `column` of a row read in place.
    template <typename Cursor>
    void addOf(const Cursor& row, int column)
    {
        const QByteArrayView bytes = row.utf8(column);
        add(bytes, bytes.isEmpty() && row.isNull(column));
    }
    QByteArrayView operator[](size_t i) const { return texts_[i]; }
    // The lines whose text is null, in order.
    const std::vector<size_t>& nulls() const { return nulls_; }

private:
    ByteList texts_;
    std::vector<size_t> nulls_;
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

    // The keys of `texts` in their order, as key() gives them one by one.
    // A look-up of a text read at random misses the cache: each text's
    // slot is fetched some texts before it is looked up.
    std::vector<uint32_t> keys(const LineTexts& texts)
    {
        std::vector<uint32_t> out(texts.size());
        const std::vector<uint32_t> hashes = hashesOf(texts);
        // Room made at once for as many texts as there are (up to a
        // year's codes), where a table that grows is built anew each time
        // it doubles.
        const size_t room = std::min(texts.size(), kRoomAtOnce);
        spellings_.reserve(room);
        folded_.reserve(room);
        auto null = texts.nulls().begin();
        bool afterText = false;  // the text before was no null
        for (size_t i = 0; i < out.size(); ++i) {
            if (i + kAhead < out.size()) spellings_.prefetch(hashes[i + kAhead]);
            if (null != texts.nulls().end() && *null == i) {
                ++null;
                out[i] = nullKey();
                afterText = false;
                continue;
            }
            // Lines often come grouped: the text before costs no look-up.
            const QByteArrayView t = texts[i];
            out[i] = afterText && ByteKeys::same(t, texts[i - 1]) ? out[i - 1] : spellingKey(t, hashes[i]);
            afterText = true;
        }
        lastKey_ = kNone;  // the text last looked up one by one is not kept
        return out;
    }
    // The keys of texts read before, as find() gives them one by one
    // (kNone for a text not read, and for a null).
    std::vector<uint32_t> found(const LineTexts& texts) const
    {
        // Each text as the database compares it, one probe of the folded
        // texts (see find()).
        LineTexts folded;
        std::string scratch;
        for (size_t i = 0; i < texts.size(); ++i) {
            scratch.clear();
            appendNocase(scratch, texts[i]);
            folded.add(scratch, false);
        }
        std::vector<uint32_t> out(texts.size(), kNone);
        const std::vector<uint32_t> hashes = hashesOf(folded);
        auto null = texts.nulls().begin();
        for (size_t i = 0; i < out.size(); ++i) {
            if (i + kAhead < out.size()) folded_.prefetch(hashes[i + kAhead]);
            if (null != texts.nulls().end() && *null == i) {
                ++null;
                continue;
            }
            const int k = folded_.find(folded[i], hashes[i]);
            if (k >= 0) out[i] = keyOfFolded_[size_t(k)];
        }
        return out;
    }

    static constexpr uint32_t kNone = UINT32_MAX;
    // The key of a text read before (not null), or kNone.
    uint32_t find(QByteArrayView bytes) const
    {
        // One probe of the folded texts (a spelling's key is its folded
        // text's), where most texts looked up were never read.
        scratch_.clear();
        appendNocase(scratch_, bytes);
        const int k = folded_.find(scratch_);
        return k < 0 ? kNone : keyOfFolded_[size_t(k)];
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

    static constexpr size_t kAhead = 16;  // how many texts ahead a slot is fetched
    static constexpr size_t kRoomAtOnce = 32768;  // texts, a table of 2 MB
    static std::vector<uint32_t> hashesOf(const LineTexts& texts)
    {
        std::vector<uint32_t> out(texts.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = ByteKeys::hashOf(texts[i]);
        return out;
    }

    uint32_t textKey(QByteArrayView bytes)
    {
        // Lines often come grouped: the previous line's text costs no look-up.
        if (lastKey_ != kNone && ByteKeys::same(bytes, QByteArrayView(last_.data(), qsizetype(last_.size())))) return lastKey_;
        if (bytes.isEmpty()) last_.clear();
        else last_.assign(bytes.data(), size_t(bytes.size()));
        return lastKey_ = spellingKey(bytes, ByteKeys::hashOf(bytes));
    }

    uint32_t spellingKey(QByteArrayView bytes, uint32_t hash)
    {
        bool added = false;
        const int n = spellings_.insert(bytes, hash, &added);
        if (!added) return keyOf_[size_t(n)];
        // A spelling not read before: its key is that of the texts equal
        // to it without regard to case.
        scratch_.clear();
        appendNocase(scratch_, bytes);
        bool newText = false;
        const int t = folded_.insert(scratch_, &newText);
        if (newText) {
            keyOfFolded_.push_back(uint32_t(texts_.size()));
            foldedAt_.push_back(uint32_t(foldedBytes_.size()));
            foldedBytes_ += scratch_;
            if (makeTexts_) texts_.emplace_back(QString::fromUtf8(bytes.data(), bytes.size()));
            else texts_.emplace_back();
        }
        const uint32_t k = keyOfFolded_[size_t(t)];
        keyOf_.push_back(k);
        return k;
    }

    ByteKeys spellings_;            // each spelling read
    std::vector<uint32_t> keyOf_;   // by spelling
    ByteKeys folded_;                     // each text as the database compares it
    std::vector<uint32_t> keyOfFolded_;   // by folded text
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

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
#include <vector>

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
        const int n = spellings_.find(bytes);
        if (n >= 0) return keyOf_[size_t(n)];
        scratch_.clear();
        appendNocase(scratch_, bytes);
        const int k = folded_.find(scratch_);
        return k < 0 ? kNone : keyOfFolded_[size_t(k)];
    }

    size_t size() const { return texts_.size(); }
    // The first spelling read of a key (null for the null key).
    const Value& text(uint32_t k) const { return texts_[k]; }
    // The place of each key in the texts' sorted order.
    std::vector<uint32_t> ranks() const
    {
        std::vector<uint32_t> order(texts_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const bool an = int64_t(a) == nullKey_, bn = int64_t(b) == nullKey_;
            return an != bn ? an : foldedTexts_[a] < foldedTexts_[b];
        });
        std::vector<uint32_t> rank(texts_.size());
        for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = uint32_t(i);
        return rank;
    }

private:
    uint32_t nullKey()
    {
        if (nullKey_ < 0) {
            nullKey_ = int64_t(texts_.size());
            foldedTexts_.emplace_back();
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
        const int n = spellings_.insert(bytes, &added);
        if (!added) return keyOf_[size_t(n)];
        // A spelling not read before: its key is that of the texts equal
        // to it without regard to case.
        QByteArray f;
        appendNocase(f, bytes);
        bool newText = false;
        const int t = folded_.insert(f, &newText);
        if (newText) {
            keyOfFolded_.push_back(uint32_t(texts_.size()));
            foldedTexts_.push_back(f);
            texts_.emplace_back(QString::fromUtf8(bytes.data(), bytes.size()));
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
    std::vector<QByteArray> foldedTexts_;  // by key
    std::vector<Value> texts_;             // by key
    int64_t nullKey_ = -1;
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

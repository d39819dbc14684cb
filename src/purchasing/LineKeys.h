#pragma once
// The texts of one grouping column of a period's lines (goods codes, units,
// supplier ids and names) as small numbers, read from the UTF-8 bytes of
// each row in place: texts equal as the database compares the columns
// (latin letters without regard to case) get one number, and the numbers
// can be put in the order the database sorts the texts. A period's lines
// repeat few texts, so a line costs one hash look-up of its own bytes.

#include "core/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class LineKeys {
public:
    // A null gets a key of its own, sorted first.
    uint32_t key(QByteArrayView bytes, bool null)
    {
        if (null) {
            if (nullKey_ < 0) {
                nullKey_ = int64_t(texts_.size());
                foldedTexts_.emplace_back();
                texts_.emplace_back();
            }
            return uint32_t(nullKey_);
        }
        const QByteArray probe = QByteArray::fromRawData(bytes.data(), bytes.size());
        const auto it = exact_.constFind(probe);
        if (it != exact_.constEnd()) return *it;
        const QByteArray own(bytes.data(), bytes.size());
        QByteArray f = own;
        for (char& c : f)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        uint32_t k = folded_.value(f, uint32_t(texts_.size()));
        if (k == texts_.size()) {
            folded_.insert(f, k);
            foldedTexts_.push_back(f);
            texts_.emplace_back(QString::fromUtf8(own));
        }
        exact_.insert(own, k);
        return k;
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
    QHash<QByteArray, uint32_t> exact_, folded_;
    std::vector<QByteArray> foldedTexts_;  // by key
    std::vector<Value> texts_;             // by key
    int64_t nullKey_ = -1;
};

#pragma once
// Rows of a KeyRows found by a key's UTF-8 bytes, as a row cursor gives
// them in place: each spelling is decoded and looked up once, as KeyRows
// finds keys, and then found again by its bytes alone.

#include "KeyRows.h"
#include "core/ByteKeys.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

class ByteKeyRows {
public:
    ByteKeyRows(const KeyRows& rows, size_t missing) : rows_(rows), missing_(missing) {}

    // `missing` (as given) when no row has the key.
    size_t find(QByteArrayView key)
    {
        bool added = false;
        const int n = spellings_.insert(key, &added);
        if (added) rowOf_.push_back(rows_.find(QString::fromUtf8(key), missing_));
        return rowOf_[size_t(n)];
    }

private:
    const KeyRows& rows_;
    size_t missing_;
    ByteKeys spellings_;
    std::vector<size_t> rowOf_;  // by spelling
};

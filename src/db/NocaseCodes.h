#pragma once
// Codes read in place numbered as the tables compare them: latin letters
// without regard to case, the other bytes as they are (each goods' code
// is one key however a row spells it).

#include "core/ByteKeys.h"

#include <QByteArray>
#include <QByteArrayView>

class NocaseCodes {
public:
    size_t size() const { return keys_.size(); }
    // The number of `code`, the next one when it is new (`added` then true).
    int insert(QByteArrayView code, bool* added = nullptr) { return keys_.insert(folded(code), added); }
    // The number of `code`, or -1.
    int find(QByteArrayView code) { return keys_.find(folded(code)); }

private:
    QByteArrayView folded(QByteArrayView code)
    {
        folded_.clear();
        appendNocase(folded_, code);
        return folded_;
    }
    ByteKeys keys_;
    QByteArray folded_;
};

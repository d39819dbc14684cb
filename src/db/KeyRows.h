#pragma once
// Rows found by a text key the way the tables compare keys: the text as
// stored first; when it is not there, latin letters without regard to case
// (as NOCASE compares them). The first row added under a key wins.

#include <QHash>
#include <QString>
#include <cstddef>
#include <vector>

class KeyRows {
public:
    // The key as NOCASE compares it: latin capitals made small (the text
    // itself, unchanged, when it has none).
    static QString folded(const QString& s);

    void reserve(qsizetype n) { exact_.reserve(n); }
    void add(const QString& key, size_t row);
    // `missing` when no row has the key.
    size_t find(const QString& key, size_t missing) const;

private:
    QHash<QString, size_t> exact_;
    std::vector<std::pair<QString, size_t>> added_;  // in the order added
    bool smallLatin_ = false;  // a key with a small latin letter was added
    mutable QHash<QString, size_t> folded_;
};

#include "KeyRows.h"

namespace {

bool isCapital(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
bool isSmall(QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z'; }

}  // namespace

QString KeyRows::folded(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && !isCapital(s[i])) ++i;
    if (i == s.size()) return s;
    QString out = s;
    for (QChar& c : out)
        if (isCapital(c)) c = QChar(c.unicode() + 32);
    return out;
}

void KeyRows::add(const QString& key, size_t row)
{
    if (exact_.contains(key)) return;
    exact_.insert(key, row);
    added_.emplace_back(key, row);
    if (!smallLatin_)
        for (QChar c : key)
            if (isSmall(c)) {
                smallLatin_ = true;
                break;
            }
    folded_.clear();
}

size_t KeyRows::find(const QString& key, size_t missing) const
{
    const auto it = exact_.constFind(key);
    if (it != exact_.constEnd()) return it.value();
    // Keys with no small latin letter (the usual codes) can only be meant by
    // the spelling in capitals, so a key of no row (a repair item's code) is
    // found missing without folding every key.
    if (!smallLatin_) {
        QString upper = key;
        for (QChar& c : upper)
            if (isSmall(c)) c = QChar(c.unicode() - 32);
        return upper == key ? missing : exact_.value(upper, missing);
    }
    if (folded_.isEmpty())
        for (const auto& [k, row] : added_) {
            const QString f = folded(k);
            if (!folded_.contains(f)) folded_.insert(f, row);
        }
    return folded_.value(folded(key), missing);
}

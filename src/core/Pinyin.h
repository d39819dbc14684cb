#pragma once
// The short code ("简拼") stored beside a name: the first letter of each
// Chinese character's pinyin reading, letters and digits kept.

#include <QByteArray>
#include <QString>

namespace PinyinFlag {
constexpr int WholeSyllable = 1;  // the whole syllable instead of its first letter
constexpr int MarkUnknown = 2;    // "?" for a two-byte character without reading
constexpr int KeepAll = 4;        // keep every single-byte and full-width ASCII character
}  // namespace PinyinFlag

// Over GBK bytes; the result is cut to maxLength characters.
QByteArray PinyinInitialsGbk(const QByteArray& gbk, int flags, int maxLength);
// The text is converted to GBK first (characters outside GBK give nothing).
QString PinyinInitials(const QString& text, int flags = 0, int maxLength = 50);

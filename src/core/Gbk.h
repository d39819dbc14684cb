#pragma once
// GBK bytes where text crosses to the outside (brand file, remote protocol,
// receipt printer, pinyin table, SMS length rules) and for ordering Chinese
// names the way the shop's lists always ordered them.

#include <QByteArray>
#include <QString>

namespace Gbk {

// UTF-8 text to GBK bytes; a character outside GBK is dropped (or replaced
// by `replacement` when that is not 0).
QByteArray fromUtf8(const char* data, int len, char replacement = 0);
inline QByteArray encode(const QString& s, char replacement = 0)
{
    const QByteArray u = s.toUtf8();
    return fromUtf8(u.constData(), int(u.size()), replacement);
}
// GBK bytes to text; invalid bytes become U+FFFD.
QString decode(const QByteArray& gbk);

// Byte order of the GBK forms, the order of the "GBK" collation.
int compareUtf8(const char* a, int alen, const char* b, int blen);

}  // namespace Gbk

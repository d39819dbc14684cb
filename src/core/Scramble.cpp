/*
 * Scrambles text into a hex chain and back. Each output byte depends on the one before it, so
 * decoding must run from the start with the same key word.
 */
#include "Scramble.h"

#include <QRandomGenerator>

namespace Scramble {

namespace {
QByteArray keyOf(const QString& keyWord) { return (keyWord.isEmpty() ? defaultKeyWord() : keyWord).toLatin1(); }
QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }
}  // namespace

QString defaultKeyWord() { return QStringLiteral("qutovu"); }

QString ScrambleText(const QString& text, const QString& keyWord)
{
    const QByteArray key = keyOf(keyWord);
    int v = int(QRandomGenerator::global()->bounded(256));
    QString out = hex2(v);
    const QByteArray bytes = text.toLatin1();
    for (int i = 0; i < bytes.size(); ++i) {
        // With 16 before it and the key letter "K" (0x4B), "A" (65) gives 81, or 0x51, and after
        // the XOR 0x1A.
        v = ((v + quint8(bytes[i])) % 255) ^ quint8(key[i % key.size()]);
        out += hex2(v);
    }
    return out;
}

bool UnscrambleText(const QString& hex, const QString& keyWord, QString& out)
{
    out.clear();
    if (hex.isEmpty()) return true;
    const QByteArray key = keyOf(keyWord);
    bool ok = false;
    int p = hex.left(2).toInt(&ok, 16);
    if (!ok) return false;
    QByteArray bytes;
    for (int i = 2, k = 0; i + 1 < hex.size(); i += 2, ++k) {
        const int pair = hex.mid(i, 2).toInt(&ok, 16);
        if (!ok) return false;
        const int c = pair ^ quint8(key[k % key.size()]);
        // Adding 255 undoes the wrap: 250 + 65 was stored as 60, and 60 - 250 + 255 is 65 again.
        bytes.append(char(p < c ? c - p : c - p + 255));
        p = pair;
    }
    out = QString::fromLatin1(bytes);
    return true;
}

}  // namespace Scramble

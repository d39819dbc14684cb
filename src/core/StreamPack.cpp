/*
 * Packs and unpacks byte streams in place, and holds small helpers for paths, time texts,
 * splitting and aborting. PackStream and UnpackStream mirror each other around the 8-byte size
 * header. Both assign the result to the caller's stream as their last step, so a thrown PackError
 * leaves it unchanged.
 */
#include "StreamPack.h"

#include "AppPaths.h"
#include "Messages.h"

#include <QDateTime>
#include <zlib.h>

#include <cstring>

void PackStream(QByteArray& stream)
{
    if (stream.isEmpty()) return;
    const quint64 size = quint64(stream.size());
    // The worst-case size goes in as the room available; compress2 replaces it with the length
    // really written.
    uLongf destLen = compressBound(uLong(size));
    QByteArray out(qsizetype(8 + destLen), Qt::Uninitialized);
    // A size of 1000 (0x3E8) is stored as E8 03 followed by six zero bytes.
    for (int i = 0; i < 8; ++i) out[i] = char((size >> (8 * i)) & 0xFF);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 8), &destLen,
                             reinterpret_cast<const Bytef*>(stream.constData()), uLong(size), 9);
    if (rc != Z_OK) throw PackError("压缩数据失败");
    out.resize(qsizetype(8 + destLen));
    stream = out;
}

void UnpackStream(QByteArray& stream)
{
    if (stream.isEmpty()) return;
    if (stream.size() < 8) throw PackError("压缩数据不完整");
    quint64 size = 0;
    // Without the quint8 cast a byte above 0x7F could be sign-extended and spoil the higher bits.
    for (int i = 0; i < 8; ++i) size |= quint64(quint8(stream[i])) << (8 * i);
    // 100 packed bytes may declare at most 100 * 1040 + 64 = 104,064 bytes.
    const quint64 packed = quint64(stream.size() - 8);
    // Deflate never shrinks data by more than about 1032:1.
    if (size > quint64(kMaxUnpackedSize) || size > packed * 1040 + 64)
        throw PackError("压缩数据声明的长度不合理");

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) throw PackError("解压数据失败");
    QByteArray out;
    out.resize(qsizetype(size));
    zs.next_in = reinterpret_cast<Bytef*>(stream.data() + 8);
    zs.avail_in = uInt(packed);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(size);
    int rc = Z_OK;
    if (size > 0) {
        rc = inflate(&zs, Z_FINISH);
    } else {
        // Nothing to produce: the stream must still be a complete zlib stream.
        char probe;
        zs.next_out = reinterpret_cast<Bytef*>(&probe);
        // If the stream does yield a byte, the count of 1 differs from the declared 0 and is
        // refused below.
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
    }
    const uLong produced = zs.total_out;
    // Released before the check, so the throw leaks nothing.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != uLong(size)) throw PackError("压缩数据已损坏或不完整");
    stream = out;
}

QString GetProgramPath()
{
    QString p = AppPaths::home();
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString GetTimeText() { return QTime::currentTime().toString(QStringLiteral("hhmmss")); }
QString GetDateText() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

void SplitText(const QString& text, QStringList& list, QChar separator)
{
    list.clear();
    QString rest = text;
    qsizetype p;
    // "a,,b" gives "a", "" and "b"; "a,b," gives only "a" and "b".
    while ((p = rest.indexOf(separator)) >= 0) {
        list << rest.left(p);
        rest = rest.mid(p + 1);
    }
    if (!rest.trimmed().isEmpty()) list << rest;
}

void ShowInfoAndAbort(const QString& text)
{
    messages().info(text);
    throw SilentAbort();
}

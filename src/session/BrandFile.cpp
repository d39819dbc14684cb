/*
 * Reads numbered texts out of a file of fixed-size records and undoes their scrambling. The brand
 * name is handed out only when text 4 matches the expected code; all failures along the way end in
 * an empty string.
 */
#include "BrandFile.h"

#include "core/AppPaths.h"
#include "core/Gbk.h"

#include <QFile>
#include <QFileInfo>

QString UnscrambleBrandText(const QByteArray& scrambled)
{
    // The cut comes before the exclusive-or, and the trailing spaces can only be recognised after
    // it.
    QByteArray plain = scrambled.left(Brand::kMaxChars);
    for (char& c : plain) c = char(static_cast<unsigned char>(c) ^ Brand::kBrandKey);
    while (!plain.isEmpty() && plain.endsWith(' ')) plain.chop(1);
    return Gbk::decode(plain);
}

QString ReadBrandRecord(const QString& path, int n)
{
    if (n < 1) return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // For n = 4 this is (3 * 200 + 100) * 20 = byte 14000; 64-bit arithmetic keeps a large n from
    // overflowing.
    const qint64 start = (qint64(n - 1) * 200 + 100) * Brand::kRecordSize;
    if (!f.seek(start)) return QString();
    const QByteArray first = f.read(Brand::kRecordSize);
    if (first.size() != Brand::kRecordSize) return QString();
    const auto* b = reinterpret_cast<const unsigned char*>(first.constData());
    const int32_t len = int32_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24);
    // A length with its top bit set turns negative and ends here too.
    if (len <= 0) return QString();
    // A longer length than a text may hold is taken as the most it may hold.
    const int count = std::min<int>(len, Brand::kMaxChars);
    // Reading the length moved past the first record, which also holds character 0.
    if (!f.seek(start)) return QString();
    const QByteArray records = f.read(qint64(count) * Brand::kRecordSize);
    if (records.size() != qint64(count) * Brand::kRecordSize) return QString();
    QByteArray scrambled(count, ' ');
    for (int k = 0; k < count; ++k) scrambled[k] = records[qsizetype(k) * Brand::kRecordSize];
    return UnscrambleBrandText(scrambled);
}

QString ReadBrandNameFrom(const QString& path)
{
    if (!QFileInfo::exists(path)) return QString();
    if (ReadBrandRecord(path, 4) != QLatin1String(Brand::kBrandCode)) return QString();
    return ReadBrandRecord(path, 1);
}

QString ReadBrandName() { return ReadBrandNameFrom(AppPaths::file(Brand::fileName())); }

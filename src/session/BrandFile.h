#pragma once
// The reseller's brand data file API_USB.DLL in the program folder (only
// data, never loaded as a library): 20-byte records; text n begins at record
// (n - 1) * 200 + 100, whose bytes 4..7 hold the length (32-bit little
// endian); character k is byte 0 of the k-th record from there. Characters
// are GBK bytes combined by exclusive-or with kBrandKey. Text 1 is the brand,
// text 4 must equal kBrandCode for the file to count.

#include <QByteArray>
#include <QString>

namespace Brand {

constexpr int kRecordSize = 20;
constexpr int kMaxChars = 70;
constexpr unsigned char kBrandKey = 0x5A;
constexpr char kBrandCode[] = "QTV6-OEM-7C31A9E";  // 16 characters

inline QString fileName() { return QStringLiteral("API_USB.DLL"); }

}  // namespace Brand

// The brand text, or empty (no file, wrong validation code, short file).
QString ReadBrandName();
QString ReadBrandNameFrom(const QString& path);
// One numbered text, unscrambled; empty when the file cannot be read so far.
QString ReadBrandRecord(const QString& path, int n);
// Scrambled bytes to text (trailing spaces removed).
QString UnscrambleBrandText(const QByteArray& scrambled);

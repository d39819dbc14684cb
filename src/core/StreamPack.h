#pragma once
// Packing of in-memory streams for transfer, and small shared functions.
//
// Packed form: bytes 0..7 the unpacked size (64-bit little endian), then one
// zlib stream (level 9) of the unpacked bytes. An empty stream stays empty.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most an unpacked stream may claim (record sets and blobs of one
// transfer); a larger declared size is refused before anything is allocated.
constexpr qint64 kMaxUnpackedSize = qint64(512) * 1024 * 1024;

void PackStream(QByteArray& stream);
// Throws PackError on a truncated or damaged stream or an implausible size.
void UnpackStream(QByteArray& stream);

// The program folder, ending with '/'.
QString GetProgramPath();
QString GetTimeText();  // "hhmmss"
QString GetDateText();  // "yyyymmdd"
inline int IfThenInt(bool flag, int a, int b) { return flag ? a : b; }

// Pieces of the text between separators (empty pieces kept); a last piece
// that is blank after trimming spaces is dropped.
void SplitText(const QString& text, QStringList& list, QChar separator);

// Abandons the running operation silently after the message was shown.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};
[[noreturn]] void ShowInfoAndAbort(const QString& text);

/*
 * Keeps text and number cells in a map ordered by row and column and turns them into a complete
 * .xls file on request. setValue chooses between setText and setNumber by the field's type, and
 * those two also track the used extent and the list of number formats. workbook() writes the
 * workbook-wide records, then the sheet's records, and links them by string index, format index
 * and byte offset, so their order matters. compoundFile() wraps the joined stream in sectors, and
 * save() puts the result on disk.
 */
#include "Biff8Writer.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Little-endian byte builder.
struct Bytes {
    QByteArray d;
    void u8(uint8_t v) { d.append(char(v)); }
    void u16(uint16_t v) { u8(v & 0xff); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xffff); u16(v >> 16); }
    void f64(double v)
    {
        uint64_t bits;
        // Copies the bit pattern of the double, so that the low half can go out first whatever the
        // byte order of the machine.
        std::memcpy(&bits, &v, 8);
        u32(uint32_t(bits)); u32(uint32_t(bits >> 32));
    }
    void utf16(const QString& s)
    {
        for (QChar c : s) u16(c.unicode());
    }
    void raw(const QByteArray& b) { d.append(b); }
};

// The most data one BIFF8 record may carry, not counting its four header bytes. Only writeSst
// splits its data; other callers of record() must stay below this.
constexpr int MaxRecordData = 8224;

void record(QByteArray& out, uint16_t type, const QByteArray& data)
{
    Bytes b;
    b.u16(type);
    b.u16(uint16_t(data.size()));
    out.append(b.d);
    out.append(data);
}

// Unicode string with an 8-bit length (sheet and font names).
QByteArray shortString(const QString& s)
{
    Bytes b;
    // The length counts UTF-16 units and has one byte, so names must stay within 255. The option
    // byte 1 after it says that each character takes two bytes.
    b.u8(uint8_t(s.size()));
    b.u8(0x01);
    b.utf16(s);
    return b.d;
}

// The shared string table: an SST record followed by CONTINUE records as
// the strings need. A string's header never splits; its characters may, the
// continued part starting with its own option byte.
void writeSst(QByteArray& out, const std::vector<QString>& strings, uint32_t totalRefs)
{
    Bytes cur;
    cur.u32(totalRefs);
    cur.u32(uint32_t(strings.size()));
    uint16_t type = 0x00FC;
    // Closes the current record. The first one goes out as SST and each later one as CONTINUE,
    // because the type changes after the first flush.
    auto flush = [&] {
        record(out, type, cur.d);
        cur.d.clear();
        type = 0x003C;  // CONTINUE
    };
    for (const QString& s : strings) {
        // Three header bytes and at least one character must fit, or the string starts in a new
        // record.
        if (MaxRecordData - cur.d.size() < 3 + 2) flush();
        cur.u16(uint16_t(s.size()));
        cur.u8(0x01);
        int i = 0;
        while (i < s.size()) {
            // Counts whole characters, so one odd byte may stay unused. If the first string has
            // 5000 characters, 11 bytes are taken before its text, 4106 characters fit, and the
            // other 894 follow in a CONTINUE record after a new option byte.
            int room = int((MaxRecordData - cur.d.size()) / 2);
            if (room == 0) {
                flush();
                cur.u8(0x01);
                room = (MaxRecordData - 1) / 2;
            }
            const int n = std::min(room, int(s.size()) - i);
            cur.utf16(s.mid(i, n));
            i += n;
        }
    }
    // Runs for an empty table too, which gives an SST record holding just the two zero counts.
    flush();
}

}  // namespace

Biff8Writer::Biff8Writer(const QString& sheetName) : sheetName_(Biff8Writer::sheetName(sheetName)) {}

QString Biff8Writer::sheetName(const QString& wanted)
{
    QString s = wanted;
    for (QChar& c : s)
        if (QStringLiteral("/\\[]:*?").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // The cut comes before the apostrophes are stripped, since it can leave one at the new end.
    s = s.left(31);
    while (s.startsWith(QLatin1Char('\''))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\''))) s.chop(1);
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

bool Biff8Writer::dateSerial(const QString& text, double& serial, bool& hasTime)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Serial 61 is 1900-03-01; earlier days are not written as dates.
    if (!d.isValid() || d < QDate(1900, 3, 1)) return false;
    // A text without a time leaves the optional groups uncaptured, so the last captured index is
    // then 3.
    hasTime = m.lastCapturedIndex() >= 4 && !m.captured(4).isEmpty();
    int secs = 0;
    if (hasTime) {
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid()) return false;
        secs = t.msecsSinceStartOfDay() / 1000;
    }
    // Counting from 1899-12-30 makes up for the 29 February 1900 that the serial system wrongly
    // includes: 1900-03-01 gives 61. The time is a fraction of a day, so 12:00:00 adds 0.5.
    serial = double(QDate(1899, 12, 30).daysTo(d)) + secs / 86400.0;
    return true;
}

void Biff8Writer::setText(int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= MaxRows || col >= MaxColumns) return;
    // A BIFF8 string holds at most 32,767 characters.
    cells_[{row, col}] = text.left(32767);
    // The extent is one past the largest index used, as the DIMENSIONS record wants it.
    rows_ = std::max(rows_, row + 1);
    cols_ = std::max(cols_, col + 1);
}

void Biff8Writer::setNumber(int row, int col, double value, const QString& format)
{
    if (row < 0 || col < 0 || row >= MaxRows || col >= MaxColumns) return;
    int f = -1;
    if (!format.isEmpty()) {
        const auto at = std::find(formats_.begin(), formats_.end(), format);
        // For a new format the distance equals the present size, which is the index push_back then
        // gives it. It is taken first because push_back may invalidate the iterator.
        f = int(at - formats_.begin());
        if (at == formats_.end()) formats_.push_back(format);
    }
    cells_[{row, col}] = Number{value, f};
    rows_ = std::max(rows_, row + 1);
    cols_ = std::max(cols_, col + 1);
}

namespace {
// Two decimals give "0.00"; zero or fewer give "0".
QString decimalsFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}
}  // namespace

void Biff8Writer::setValue(int row, int col, const Value& v, int decimals)
{
    switch (v.type()) {
    // Writes nothing, so a cell set earlier at this position stays.
    case Value::Type::Null: return;
    case Value::Type::Int: {
        const int64_t n = v.toInt();
        // Beyond 15 digits a spreadsheet would change the last ones.
        if (std::fabs(double(n)) < MaxExactWhole) setNumber(row, col, double(n), decimalsFormat(std::max(0, decimals)));
        else setText(row, col, QString::number(n));
        return;
    }
    case Value::Type::Money: {
        const Money m = v.toMoney();
        // Without a chosen number of decimals, a raw value ending in two zeros, such as 12500,
        // shows two decimals, and one such as 12345 shows four.
        setNumber(row, col, m.toDouble(), decimalsFormat(decimals >= 0 ? decimals : m.raw() % 100 == 0 ? 2 : 4));
        return;
    }
    case Value::Type::Real: setNumber(row, col, v.toDouble(), decimals >= 0 ? decimalsFormat(decimals) : QString()); return;
    case Value::Type::Text: {
        // A text in date form that is no real day, such as "2023-02-30", fails dateSerial and is
        // stored as text. The same holds for days before 1900-03-01.
        double serial = 0;
        bool hasTime = false;
        const QString t = v.toString();
        if (dateSerial(t, serial, hasTime))
            setNumber(row, col, serial, hasTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd"));
        else
            setText(row, col, t);
        return;
    }
    case Value::Type::Blob: setText(row, col, v.toString()); return;
    }
}

QByteArray Biff8Writer::workbook() const
{
    // Shared strings first: the cells refer to them by index.
    std::vector<QString> strings;
    // Gives each distinct text its place in `strings`, while `refs` counts every text cell. Cells
    // "a", "b", "a" make two strings and three references, and the SST record needs both counts.
    QHash<QString, uint32_t> index;
    uint32_t refs = 0;
    for (const auto& [pos, cell] : cells_) {
        if (const QString* s = std::get_if<QString>(&cell)) {
            ++refs;
            if (!index.contains(*s)) {
                index.insert(*s, uint32_t(strings.size()));
                strings.push_back(*s);
            }
        }
    }

    // Opens a substream: 0x0600 is the BIFF8 version, and the kind is 0x0005 for the workbook
    // globals or 0x0010 for a worksheet.
    auto bof = [](uint16_t kind) {
        Bytes b;
        b.u16(0x0600); b.u16(kind); b.u16(0x0DBB); b.u16(0x07CC); b.u32(0); b.u32(0x06);
        return b.d;
    };

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    { Bytes b; b.u16(1200); record(globals, 0x0042, b.d); }  // CODEPAGE: UTF-16
    {
        Bytes b;  // WINDOW1
        b.u16(0); b.u16(0); b.u16(0x4000); b.u16(0x2000); b.u16(0x0038);
        b.u16(0); b.u16(0); b.u16(1); b.u16(0x0258);
        record(globals, 0x003D, b.d);
    }
    for (int i = 0; i < 5; ++i) {  // FONT 0-3 and 5 (4 is never used)
        Bytes b;
        // The height is in twentieths of a point, so 220 is 11 points. Weight 700 makes the second
        // font bold.
        b.u16(220); b.u16(0); b.u16(0x7FFF); b.u16(i == 1 ? 700 : 400);
        b.u16(0); b.u8(0); b.u8(0); b.u8(0x86); b.u8(0);
        b.raw(shortString(QStringLiteral("宋体")));
        record(globals, 0x0031, b.d);
    }
    // FORMAT: the number formats of the cells, from the first index free
    // for a workbook's own formats.
    constexpr int FirstFormat = 164;
    for (size_t i = 0; i < formats_.size(); ++i) {
        Bytes b;
        b.u16(uint16_t(FirstFormat + i));
        b.u16(uint16_t(formats_[i].size()));
        b.u8(0x01);
        b.utf16(formats_[i]);
        record(globals, 0x041E, b.d);
    }
    // XF: 15 style records, then the cell format 15 (General), then one cell
    // format a number format (16 onward).
    for (int i = 0; i < 16 + int(formats_.size()); ++i) {
        Bytes b;
        const bool style = i < 15;
        b.u16(0); b.u16(i < 16 ? 0 : uint16_t(FirstFormat + i - 16));
        b.u16(style ? 0xFFF5 : 0x0001);
        b.u8(0x20); b.u8(0); b.u8(0); b.u8(style ? 0xF4 : i < 16 ? 0x00 : 0x04);
        b.u32(0); b.u32(0); b.u16(0x20C0);
        record(globals, 0x00E0, b.d);
    }
    { Bytes b; b.u16(0x8000); b.u8(0); b.u8(0xFF); record(globals, 0x0293, b.d); }  // STYLE Normal
    // Remembers where the BOUNDSHEET record starts, since the sheet's offset is known only when
    // all the globals are written.
    const int boundSheetAt = int(globals.size());
    {
        Bytes b;
        b.u32(0);  // patched below with the sheet's offset
        b.u16(0);
        b.raw(shortString(sheetName_.isEmpty() ? QStringLiteral("Sheet1") : sheetName_));
        record(globals, 0x0085, b.d);
    }
    writeSst(globals, strings, refs);
    record(globals, 0x000A, {});

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        Bytes b;  // DIMENSIONS
        b.u32(0); b.u32(uint32_t(rows_)); b.u16(0); b.u16(uint16_t(cols_)); b.u16(0);
        record(sheet, 0x0200, b.d);
    }
    {
        Bytes b;  // WINDOW2
        b.u16(0x06B6); b.u16(0); b.u16(0); b.u16(0x40); b.u16(0); b.u16(0); b.u16(0); b.u32(0);
        record(sheet, 0x023E, b.d);
    }
    // The map yields the cells by row and then by column. Each text was indexed in the first pass
    // over the same cells, so its lookup finds an entry.
    for (const auto& [pos, cell] : cells_) {
        Bytes b;
        b.u16(uint16_t(pos.first)); b.u16(uint16_t(pos.second));
        if (const QString* s = std::get_if<QString>(&cell)) {
            b.u16(15);
            b.u32(index.value(*s));
            record(sheet, 0x00FD, b.d);  // LABELSST
        } else {
            const Number& n = std::get<Number>(cell);
            b.u16(uint16_t(n.format < 0 ? 15 : 16 + n.format));
            b.f64(n.value);
            record(sheet, 0x0203, b.d);  // NUMBER
        }
    }
    record(sheet, 0x000A, {});

    // The sheet follows the globals directly, so their final size is its offset in the stream;
    // nothing may be added to them after this. The patch skips the record's four header bytes and
    // writes the low byte first.
    const uint32_t sheetOffset = uint32_t(globals.size());
    for (int i = 0; i < 4; ++i) globals[boundSheetAt + 4 + i] = char((sheetOffset >> (8 * i)) & 0xff);
    return compoundFile(QStringLiteral("Workbook"), globals + sheet);
}

QByteArray Biff8Writer::compoundFile(const QString& streamName, QByteArray stream)
{
    constexpr uint32_t SectorSize = 512;
    constexpr uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    constexpr uint32_t PerSector = SectorSize / 4;

    // Streams under 4,096 bytes would live in the mini stream: pad instead,
    // so that the one stream always sits in regular sectors.
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    // The size is taken after padding to 4,096 but before filling the last sector. A stream of
    // 5000 bytes is declared as 5000 and takes 10 sectors, 5120 bytes.
    const uint32_t streamSize = uint32_t(stream.size());
    const uint32_t nStream = (streamSize + SectorSize - 1) / SectorSize;
    stream.append(QByteArray(int(nStream * SectorSize - streamSize), '\0'));

    // Sectors: the stream, one directory sector, the FAT, the DIFAT (when
    // the header's 109 FAT slots do not suffice).
    uint32_t nFat = 1, nDifat = 0;
    // The FAT has an entry for each of its own sectors too, so the counts are repeated until they
    // agree. With 127 stream sectors the first guess gives 129 sectors in all, which need two FAT
    // sectors; the next round counts 130 and settles on two.
    for (;;) {
        const uint32_t total = nStream + 1 + nFat + nDifat;
        const uint32_t needFat = (total + PerSector - 1) / PerSector;
        // A DIFAT sector lists 127 FAT sectors and keeps its last slot for the link to the next
        // one. 110 to 236 FAT sectors need one, and 237 need two.
        const uint32_t needDifat = needFat > 109 ? (needFat - 109 + PerSector - 2) / (PerSector - 1) : 0;
        if (needFat == nFat && needDifat == nDifat) break;
        nFat = needFat;
        nDifat = needDifat;
    }
    // Sector numbers start after the header, and they must match the order in which the parts are
    // appended at the end.
    const uint32_t dirSector = nStream;
    const uint32_t firstFat = nStream + 1;
    const uint32_t firstDifat = firstFat + nFat;

    std::vector<uint32_t> fat(size_t(nFat) * PerSector, FreeSect);
    // Each entry names the next sector of the stream, so three sectors give 1, 2 and the end mark.
    for (uint32_t i = 0; i < nStream; ++i) fat[i] = (i + 1 < nStream) ? i + 1 : EndOfChain;
    fat[dirSector] = EndOfChain;
    for (uint32_t i = 0; i < nFat; ++i) fat[firstFat + i] = FatSect;
    for (uint32_t i = 0; i < nDifat; ++i) fat[firstDifat + i] = DifSect;

    Bytes h;
    h.u32(0xE011CFD0); h.u32(0xE11AB1A1);
    for (int i = 0; i < 4; ++i) h.u32(0);  // CLSID
    // Among these are major version 3, the byte order mark, and the sector sizes as powers of two:
    // 9 for 512 bytes and 6 for 64.
    h.u16(0x003E); h.u16(0x0003); h.u16(0xFFFE); h.u16(9); h.u16(6);
    h.u16(0); h.u32(0);                    // reserved
    h.u32(0);                              // directory sectors (0 in version 3)
    h.u32(nFat);
    h.u32(dirSector);
    h.u32(0);                              // transaction signature
    h.u32(4096);                           // mini stream cutoff
    h.u32(EndOfChain); h.u32(0);           // no mini FAT
    h.u32(nDifat ? firstDifat : EndOfChain); h.u32(nDifat);
    for (uint32_t i = 0; i < 109; ++i) h.u32(i < nFat ? firstFat + i : FreeSect);

    // Directory: the root storage and the stream, then two empty entries.
    auto entry = [](Bytes& b, const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        QByteArray n(64, '\0');
        const int len = std::min(int(name.size()), 31);
        for (int i = 0; i < len; ++i) {
            n[2 * i] = char(name[i].unicode() & 0xff);
            n[2 * i + 1] = char(name[i].unicode() >> 8);
        }
        b.raw(n);
        b.u16(uint16_t(name.isEmpty() ? 0 : (len + 1) * 2));
        b.u8(type);
        b.u8(1);  // black
        b.u32(0xFFFFFFFF); b.u32(0xFFFFFFFF); b.u32(child);
        for (int i = 0; i < 4; ++i) b.u32(0);  // CLSID
        b.u32(0);                              // state bits
        b.u32(0); b.u32(0); b.u32(0); b.u32(0);  // times
        b.u32(start);
        b.u32(size); b.u32(0);
    };
    Bytes dir;
    // The root's child is entry 1, the stream, which starts at sector 0. The root has no start
    // sector because there is no mini stream.
    entry(dir, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(dir, streamName, 2, 0xFFFFFFFF, 0, streamSize);
    entry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);
    entry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);

    Bytes fatBytes;
    for (uint32_t v : fat) fatBytes.u32(v);

    Bytes difat;
    for (uint32_t d = 0; d < nDifat; ++d) {
        for (uint32_t i = 0; i < PerSector - 1; ++i) {
            // Continues the list of FAT sectors where the header's 109 slots end.
            const uint32_t k = 109 + d * (PerSector - 1) + i;
            difat.u32(k < nFat ? firstFat + k : FreeSect);
        }
        difat.u32(d + 1 < nDifat ? firstDifat + d + 1 : EndOfChain);
    }

    QByteArray out;
    out.reserve(int(SectorSize * (1 + nStream + 1 + nFat + nDifat)));
    out.append(h.d);
    out.append(stream);
    out.append(dir.d);
    out.append(fatBytes.d);
    out.append(difat.d);
    return out;
}

void Biff8Writer::save(const QString& path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(workbook()) < 0 || !f.commit())
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
}

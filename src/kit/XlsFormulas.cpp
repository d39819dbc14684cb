/*
 * Digs the stored results of formulas out of the bytes of an .xls workbook. read() gets the
 * workbook stream from compoundStream, walks its global records for the date system, the formats
 * and the place of the first worksheet, then walks that worksheet and keeps one result per formula
 * cell. The globals must come first, because a formula's date kind is looked up in the formats
 * they list. Input of another layout gives an empty result rather than an exception.
 */
#include "XlsFormulas.h"

#include <QHash>
#include <cstring>

namespace XlsFormulas {

namespace {

uint32_t u16(const QByteArray& b, qsizetype at)
{
    // Reading outside the data gives 0, so callers can follow offsets taken from the file without
    // checking each one.
    if (at < 0 || at + 2 > b.size()) return 0;
    // Low byte first: the bytes 34 12 give 0x1234.
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t u32(const QByteArray& b, qsizetype at) { return u16(b, at) | u16(b, at + 2) << 16; }
uint8_t u8(const QByteArray& b, qsizetype at) { return at >= 0 && at < b.size() ? uint8_t(b[at]) : 0; }

constexpr uint32_t EndOfChain = 0xFFFFFFFE;

// Follows a sector chain through `fat`, at most as many sectors as there are.
std::vector<uint32_t> chain(const std::vector<uint32_t>& fat, uint32_t start)
{
    std::vector<uint32_t> out;
    // The end marker is larger than any table index, so the range test ends the chain there as
    // well; the size test ends one that loops back on itself.
    for (uint32_t s = start; s < fat.size() && out.size() <= fat.size(); s = fat[s]) out.push_back(s);
    return out;
}

}  // namespace

QByteArray compoundStream(const QByteArray& file, const QString& name)
{
    // The eight signature bytes, read as two little-endian numbers.
    if (file.size() < 512 || u32(file, 0) != 0xE011CFD0 || u32(file, 4) != 0xE11AB1A1) return {};
    const uint32_t shift = u16(file, 0x1E), miniShift = u16(file, 0x20);
    // Bounds the shifts below: sectors are 512 to 4096 bytes, and a mini sector is not larger than
    // a sector.
    if (shift < 9 || shift > 12 || miniShift > shift) return {};
    const qsizetype sectorSize = qsizetype(1) << shift;
    const uint32_t perSector = uint32_t(sectorSize / 4);
    // Rounded up so that a cut-off last sector still counts: 1100 bytes less the 512 of the header
    // are 588, which makes 2 sectors of 512.
    const qsizetype nSectors = (file.size() - 512 + sectorSize - 1) / sectorSize;
    auto sectorAt = [&](uint32_t s) { return 512 + qsizetype(s) * sectorSize; };
    auto readSectors = [&](const std::vector<uint32_t>& ids) {
        QByteArray out;
        for (uint32_t s : ids) out.append(file.mid(sectorAt(s), sectorSize));
        return out;
    };

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    const uint32_t nFat = u32(file, 0x2C);
    for (uint32_t i = 0; i < 109 && fatSectors.size() < nFat; ++i) fatSectors.push_back(u32(file, 0x4C + 4 * i));
    // Each DIFAT sector lists FAT sectors in all entries but the last, which names the next DIFAT
    // sector; with 512 bytes that is 127 and 1. The count n stops a chain that runs in a circle.
    for (uint32_t d = u32(file, 0x44), n = 0; d < uint32_t(nSectors) && fatSectors.size() < nFat && n < nFat; ++n) {
        const qsizetype at = sectorAt(d);
        for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < nFat; ++i) fatSectors.push_back(u32(file, at + 4 * i));
        d = u32(file, at + 4 * (perSector - 1));
    }
    std::vector<uint32_t> fat;
    fat.reserve(fatSectors.size() * perSector);
    for (uint32_t s : fatSectors) {
        // A table sector cannot be left out, since that would shift the entries after it, so the
        // whole file is given up.
        if (s >= uint32_t(nSectors)) return {};
        for (uint32_t i = 0; i < perSector; ++i) fat.push_back(u32(file, sectorAt(s) + 4 * i));
    }

    const QByteArray dir = readSectors(chain(fat, u32(file, 0x30)));
    uint32_t rootStart = EndOfChain, start = EndOfChain;
    qsizetype size = -1;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int type = uint8_t(dir[at + 66]);
        // The stored length is in bytes and includes the closing zero: "Workbook" has 18, and 18 /
        // 2 - 1 = 8 characters. A length of 0 gives -1 and an empty name.
        const int len = std::min<int>(int(u16(dir, at + 64)), 64) / 2 - 1;
        QString entryName;
        for (int i = 0; i < len; ++i) entryName += QChar(char16_t(u16(dir, at + 2 * i)));
        // The root entry's chain holds the mini stream needed further down.
        if (type == 5) rootStart = u32(dir, at + 116);
        if (type == 2 && size < 0 && entryName.compare(name, Qt::CaseInsensitive) == 0) {
            start = u32(dir, at + 116);
            size = qsizetype(u32(dir, at + 120));
        }
    }
    if (size < 0) return {};
    // Streams from the header's cutoff size up lie in ordinary sectors. left() removes the padding
    // of the last one.
    if (size >= qsizetype(u32(file, 0x38))) return readSectors(chain(fat, start)).left(size);

    // A small stream lives in the mini stream, in sectors of its own FAT.
    const QByteArray miniFatBytes = readSectors(chain(fat, u32(file, 0x3C)));
    std::vector<uint32_t> miniFat;
    for (qsizetype at = 0; at + 4 <= miniFatBytes.size(); at += 4) miniFat.push_back(u32(miniFatBytes, at));
    const QByteArray mini = readSectors(chain(fat, rootStart));
    const qsizetype miniSize = qsizetype(1) << miniShift;
    QByteArray out;
    // Mini sectors are counted within the mini stream, not the file: with 64-byte ones, number 3
    // starts at byte 192.
    for (uint32_t s : chain(miniFat, start)) out.append(mini.mid(qsizetype(s) * miniSize, miniSize));
    return out.left(size);
}

namespace {

struct Record {
    uint32_t type = 0;
    QByteArray data;
};

// Steps through records of a 2-byte type, a 2-byte length and the data. It keeps a reference to
// the bytes, which must outlive it. A length running past the end gives shortened data, and the
// following call returns false.
class Records {
public:
    explicit Records(const QByteArray& s, qsizetype at = 0) : s_(s), at_(at) {}
    bool next(Record& r)
    {
        if (at_ + 4 > s_.size()) return false;
        r.type = u16(s_, at_);
        const qsizetype len = u16(s_, at_ + 2);
        r.data = s_.mid(at_ + 4, len);
        at_ += 4 + len;
        return true;
    }
    // The type of the record that comes next (0 at the end).
    uint32_t peek() const { return at_ + 4 <= s_.size() ? u16(s_, at_) : 0; }

private:
    const QByteArray& s_;
    qsizetype at_;
};

// An unformatted Unicode string: `cch` characters from `at`, compressed
// (8-bit) or not by the option byte; the characters may run on into
// CONTINUE records, each starting with a new option byte.
QString unicodeString(Records& recs, const QByteArray& first, qsizetype at, int cch)
{
    QString out;
    QByteArray data = first;
    uint8_t flags = u8(data, at);
    ++at;
    if (flags & 0x08) at += 2;  // rich text runs count
    if (flags & 0x04) at += 4;  // phonetic size
    while (out.size() < cch) {
        // Taken anew for each piece, as a text may start with 8-bit characters and go on with
        // 16-bit ones in the next record.
        const bool wide = flags & 0x01;
        while (out.size() < cch && at + (wide ? 2 : 1) <= data.size()) {
            out += wide ? QChar(char16_t(u16(data, at))) : QChar(char16_t(uint8_t(data[at])));
            at += wide ? 2 : 1;
        }
        if (out.size() >= cch || recs.peek() != 0x003C) break;
        Record c;
        recs.next(c);
        data = c.data;
        flags = u8(data, 0);
        at = 1;
    }
    return out;
}

}  // namespace

Sheet read(const QByteArray& file)
{
    Sheet sheet;
    QByteArray stream = compoundStream(file, QStringLiteral("Workbook"));
    if (stream.isEmpty()) stream = compoundStream(file, QStringLiteral("Book"));
    if (stream.isEmpty()) return sheet;

    // Globals: date system, number formats, cell formats, the first worksheet.
    QHash<int, QString> formats;
    std::vector<int> xfFormat;
    qsizetype sheetAt = -1;
    Records globals(stream);
    Record r;
    // Just streams whose opening record states version 0x0600 are read; the record layouts used
    // below belong to it.
    if (!globals.next(r) || r.type != 0x0809 || u16(r.data, 0) != 0x0600) return sheet;
    while (globals.next(r) && r.type != 0x000A) {
        switch (r.type) {
        case 0x0022: sheet.date1904 = u16(r.data, 0) == 1; break;
        // A long format code may take CONTINUE records from globals, so the loop resumes after
        // them.
        case 0x041E: formats.insert(int(u16(r.data, 0)), unicodeString(globals, r.data, 4, int(u16(r.data, 2)))); break;
        case 0x00E0: xfFormat.push_back(int(u16(r.data, 2))); break;
        case 0x0085:
            // Byte 5 is the kind of sheet, 0 for a worksheet, so a chart sheet in front is passed
            // over and the first worksheet wins.
            if (sheetAt < 0 && u8(r.data, 5) == 0) sheetAt = qsizetype(u32(r.data, 0));
            break;
        default: break;
        }
    }
    if (sheetAt < 0 || sheetAt >= stream.size()) return sheet;

    auto dateOf = [&](int xf) {
        if (xf < 0 || xf >= int(xfFormat.size())) return CellFormats::DateKind::None;
        const int id = xfFormat[size_t(xf)];
        return CellFormats::dateKind(id, formats.value(id));
    };
    Records recs(stream, sheetAt);
    if (!recs.next(r) || r.type != 0x0809) return sheet;
    while (recs.next(r) && r.type != 0x000A) {
        // The length test covers the direct reads of the result bytes below, which have no bounds
        // check of their own.
        if (r.type != 0x0006 || r.data.size() < 20) continue;
        Result res;
        res.row = int(u16(r.data, 0));
        res.col = int(u16(r.data, 2));
        const int xf = int(u16(r.data, 4));
        // The result takes eight bytes from offset 6. With 0xFFFF in the last two it is no number,
        // and the byte at 6 tells its kind; otherwise all eight are a double.
        if (u16(r.data, 12) != 0xFFFF) {
            res.kind = Result::Kind::Number;
            std::memcpy(&res.number, r.data.constData() + 6, 8);
            res.date = dateOf(xf);
        } else {
            switch (uint8_t(r.data[6])) {
            case 0: {
                // The text follows in a STRING record (after a shared or
                // array formula's own record).
                res.kind = Result::Kind::Text;
                Record s;
                while (recs.peek() == 0x04BC || recs.peek() == 0x0221 || recs.peek() == 0x0236) recs.next(s);
                // The type is peeked at first, so that a record other than STRING is left for the
                // main loop; it could be the next formula.
                if (recs.peek() == 0x0207 && recs.next(s)) res.text = unicodeString(recs, s.data, 2, int(u16(s.data, 0)));
                else res.kind = Result::Kind::Error;
                break;
            }
            case 1:
                res.kind = Result::Kind::Boolean;
                res.number = uint8_t(r.data[8]) ? 1 : 0;
                break;
            case 3: res.kind = Result::Kind::Text; break;  // an empty text
            default: res.kind = Result::Kind::Error; break;
            }
        }
        sheet.results.push_back(res);
    }
    return sheet;
}

}  // namespace XlsFormulas

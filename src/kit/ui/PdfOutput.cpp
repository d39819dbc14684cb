/*
 * Names the PDFs and corrects their text layer after painting. A table built from the font pairs
 * each radical with the ideograph sharing its glyph; the mend then walks the character maps in the
 * PDF bytes and overwrites matching codes in place. The maps have to stand in the file as plain
 * text, since they are searched for by keyword without unpacking streams. With no usable font the
 * table is empty and the bytes come back unchanged.
 */
#include "PdfOutput.h"

#include "kit/ui/PrintJob.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPdfWriter>
#include <QRawFont>
#include <QVector>

namespace PdfOutput {

void describe(QPdfWriter& writer, const QString& title)
{
    writer.setTitle(title);
    writer.setCreator(creator());
}

void describe(QPagedPaintDevice& printer, const QString& title) { PrintJobs::describe(printer, title, creator()); }

namespace {

// Radical code point -> the ideograph drawn with the same glyph, as the
// program's font has them.
const QHash<uint, uint>& ideographOfRadical()
{
    // Built on the first call and kept for the life of the program.
    static const QHash<uint, uint> map = [] {
        QHash<uint, uint> m;
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        if (!font.isValid()) return m;
        // The glyphs of a block of the Basic Multilingual Plane.
        auto glyphs = [&](uint from, uint to) {
            QString chars;
            // These blocks need one UTF-16 unit per character, so the glyph at index i belongs to
            // the code at index i.
            for (uint c = from; c <= to; ++c) chars += QChar(char16_t(c));
            QList<uint> codes;
            for (uint c = from; c <= to; ++c) codes.push_back(c);
            QVector<quint32> ids(chars.size());
            int n = int(ids.size());
            font.glyphIndexesForChars(chars.constData(), int(chars.size()), ids.data(), &n);
            return std::make_pair(codes, ids);
        };
        QHash<quint32, uint> byGlyph;  // the first ideograph of each glyph
        // The main ideograph block goes first, so it wins when an ideograph of the second block
        // has the same glyph.
        for (auto [from, to] : {std::pair<uint, uint>{0x4E00, 0x9FFF}, std::pair<uint, uint>{0x3400, 0x4DBF}}) {
            const auto [chars, ids] = glyphs(from, to);
            // Glyph 0 means the font lacks the character. Without this test all missing characters
            // would count as drawn alike.
            for (qsizetype i = 0; i < chars.size(); ++i)
                if (ids[i] && !byGlyph.contains(ids[i])) byGlyph.insert(ids[i], chars[i]);
        }
        for (auto [from, to] : {std::pair<uint, uint>{0x2E80, 0x2FDF}, std::pair<uint, uint>{0x31C0, 0x31EF}}) {
            const auto [chars, ids] = glyphs(from, to);
            for (qsizetype i = 0; i < chars.size(); ++i)
                if (ids[i] && byGlyph.contains(ids[i])) m.insert(chars[i], byGlyph.value(ids[i]));
        }
        return m;
    }();
    return map;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of "<XXXX>" at `at` (the '<'), -1 when it is not four hex digits.
int code4(const QByteArray& b, qsizetype at)
{
    // The bounds test comes first, so callers may pass a position near or past the end of the data
    // and get -1.
    if (at + 5 >= b.size() || b[at] != '<' || b[at + 5] != '>') return -1;
    int v = 0;
    for (int i = 1; i <= 4; ++i) {
        const int h = hexValue(b[at + i]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

void putCode4(QByteArray& b, qsizetype at, uint v)
{
    const char* hex = "0123456789ABCDEF";
    // Digits are written from the right: 0x91D1 puts '1', 'D', '1', '9' at offsets 4 to 1. The
    // brackets at 0 and 5 stay, and the length does not change.
    for (int i = 4; i >= 1; --i, v >>= 4) b[at + i] = hex[v & 0xF];
}

}  // namespace

QByteArray mendTextLayer(QByteArray pdf)
{
    const QHash<uint, uint>& map = ideographOfRadical();
    if (map.isEmpty()) return pdf;
    for (qsizetype at = pdf.indexOf("beginbfrange"); at >= 0; at = pdf.indexOf("beginbfrange", at)) {
        const qsizetype end = pdf.indexOf("endbfrange", at);
        if (end < 0) break;
        // Lines "<first> <last> <code>" or "<first> <last> [<code> ...]".
        qsizetype line = pdf.indexOf('\n', at) + 1;
        while (line > 0 && line < end) {
            const qsizetype next = pdf.indexOf('\n', line);
            const qsizetype stop = next < 0 || next > end ? end : next;
            // In "<0001> <0001> <2FA6>" each code takes six characters and a space, so the three
            // start at offsets 0, 7 and 14.
            const int first = code4(pdf, line), last = code4(pdf, line + 7);
            const qsizetype codes = line + 14;
            if (first >= 0 && last >= 0 && codes < stop) {
                if (pdf[codes] == '[') {
                    // In a list each glyph has its own code, so every entry can be changed
                    // separately. Stepping by 6 passes the code just handled.
                    for (qsizetype p = pdf.indexOf('<', codes); p >= 0 && p < stop; p = pdf.indexOf('<', p + 6)) {
                        const int v = code4(pdf, p);
                        if (v >= 0 && map.contains(uint(v))) putCode4(pdf, p, map.value(uint(v)));
                    }
                } else if (first == last) {
                    // One glyph; a run of glyphs on consecutive codes keeps its start.
                    const int v = code4(pdf, codes);
                    if (v >= 0 && map.contains(uint(v))) putCode4(pdf, codes, map.value(uint(v)));
                }
            }
            line = next < 0 ? -1 : next + 1;
        }
        // Goes on from the end keyword, so the search always moves forward.
        at = end;
    }
    // The same in single mappings ("<glyph> <code>"), should a writer use them.
    for (qsizetype at = pdf.indexOf("beginbfchar"); at >= 0; at = pdf.indexOf("beginbfchar", at)) {
        const qsizetype end = pdf.indexOf("endbfchar", at);
        if (end < 0) break;
        qsizetype line = pdf.indexOf('\n', at) + 1;
        while (line > 0 && line < end) {
            // Here the glyph is at offset 0 and its character code at offset 7.
            const int v = code4(pdf, line + 7);
            if (code4(pdf, line) >= 0 && v >= 0 && map.contains(uint(v))) putCode4(pdf, line + 7, map.value(uint(v)));
            const qsizetype next = pdf.indexOf('\n', line);
            line = next < 0 ? -1 : next + 1;
        }
        at = end;
    }
    return pdf;
}

bool mendTextLayer(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    const QByteArray before = f.readAll();
    const QByteArray after = mendTextLayer(before);
    // Nothing to mend counts as success, and the file is not written.
    if (after == before) return true;
    // The length is the same: write over the file.
    return f.seek(0) && f.write(after) == after.size() && f.flush();
}

void finished(QPagedPaintDevice& device, const QString& pdfPath)
{
    QString path = pdfPath;
    // A file name known to the print job takes precedence over the one passed in.
    if (const QString printed = PrintJobs::pdfFile(device); !printed.isEmpty()) path = printed;
    if (!path.isEmpty()) mendTextLayer(path);
}

}  // namespace PdfOutput

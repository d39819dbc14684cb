/*
 * Builds the short code by walking GBK bytes from left to right, one or two at a time. The lead
 * byte picks the route: numbered forms, full-width ASCII and Greek letters are worked out here,
 * and other pairs go through the reading table. The QString version converts to GBK, runs the same
 * walk and converts back, so both give the same code.
 */
#include "Pinyin.h"

#include "Gbk.h"
#include "PinyinTable.h"

namespace {

// GBK row A2, trail bytes A1..FE: the numbered forms.
QByteArray numberedForm(unsigned char trail)
{
    struct Run {
        unsigned char first;
        int count;
    };
    // ⅰ-ⅹ, ⒈-⒛, ⑴-⒇, ①-⑩, ㈠-㈩, Ⅰ-Ⅻ; the gaps between them are unassigned.
    static const Run runs[] = {{0xA1, 10}, {0xB1, 20}, {0xC5, 20}, {0xD9, 10}, {0xE5, 10}, {0xF1, 12}};
    for (const Run& r : runs) {
        // Trail 0xBC lies in the run starting at 0xB1, so it gives 0xBC - 0xB1 + 1 = "12".
        if (trail >= r.first && trail < r.first + r.count) return QByteArray::number(trail - r.first + 1);
    }
    // A gap gives nothing, and the caller adds no "?" for it either.
    return QByteArray();
}

// GBK row A6: Greek capitals (A1..B8) and small letters (C1..D8).
const char* greek(unsigned char trail)
{
    static const char* const names[24] = {"A", "B", "G", "D", "E", "Z", "E",  "TH", "I",  "K",  "L",  "M",
                                          "N", "X", "O", "P", "R", "S", "T", "U",  "PH", "KH", "PS", "O"};
    // Capitals and small letters share the names: 0xA8 and 0xC8 both give "TH".
    if (trail >= 0xA1 && trail <= 0xB8) return names[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return names[trail - 0xC1];
    return nullptr;
}

bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c); }

}  // namespace

QByteArray PinyinInitialsGbk(const QByteArray& gbk, int flags, int maxLength)
{
    QByteArray out;
    if (flags < 0) return out;
    const bool whole = flags & PinyinFlag::WholeSyllable;
    const bool mark = flags & PinyinFlag::MarkUnknown;
    const bool keepAll = flags & PinyinFlag::KeepAll;
    const int n = int(gbk.size());
    int i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        // A lead byte at the very end gets 0 as its partner, so it is handled as a single byte and
        // nothing is read past the end.
        const int next = i + 1 < n ? static_cast<unsigned char>(gbk[i + 1]) : 0;
        // Only one byte is consumed here, so the byte after an invalid lead is looked at afresh.
        if (b < 0x81 || next < 0x40) {
            if (keepAll || isAsciiAlnum(b)) out += upper(b);
            ++i;
            continue;
        }
        const auto t = static_cast<unsigned char>(next);
        i += 2;
        if (b == 0xA2) {
            if (t >= 0xA1) out += numberedForm(t);
            else if (mark) out += '?';
        } else if (b == 0xA3) {
            // Full-width forms lie 0x80 above ASCII: trail 0xB1 gives 0x31, the digit "1".
            const auto c = static_cast<unsigned char>(t - 0x80);
            if (keepAll || isAsciiAlnum(c)) out += char(c);
        } else if (b == 0xA6) {
            if (const char* g = greek(t)) out += g;
            else if (mark) out += '?';
        } else {
            const int s = PinyinTable::syllableOf(b, t);
            if (s == 0) {
                if (mark) out += '?';
            } else {
                // Syllables are numbered from 1, so the index needs no shift.
                const char* syl = PinyinTable::kSyllables[s];
                if (whole) {
                    for (const char* p = syl; *p; ++p) out += upper(static_cast<unsigned char>(*p));
                } else {
                    out += upper(static_cast<unsigned char>(syl[0]));
                }
            }
        }
    }
    // A negative maxLength means no limit; with whole syllables the cut may fall inside one.
    if (maxLength >= 0 && out.size() > maxLength) out.truncate(maxLength);
    return out;
}

QString PinyinInitials(const QString& text, int flags, int maxLength)
{
    return Gbk::decode(PinyinInitialsGbk(Gbk::encode(text), flags, maxLength));
}

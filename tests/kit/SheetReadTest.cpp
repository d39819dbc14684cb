// The spreadsheet reader on workbooks a spreadsheet program made (the same
// sheet saved as .xls and as .xlsx by LibreOffice, see data/README.md):
// formula results, date cells, long numbers, the title row under a merged
// heading and a blank row inside the data; the number formats' date kinds.

#include "kit/Biff8Writer.h"
#include "kit/CellFormats.h"
#include "kit/SheetImport.h"
#include "kit/Spreadsheet.h"
#include "kit/XlsFormulas.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The parameter is the file extension. Each test runs once on the .xls and once on the .xlsx, and
// one set of expectations must hold for both readers.
class SheetFromSpreadsheetProgram : public testing::TestWithParam<const char*> {
protected:
    QString path() const { return QStringLiteral(QUTOVU_SHEETS_DIR "/goods.") + QString::fromLatin1(GetParam()); }
};

TEST_P(SheetFromSpreadsheetProgram, CellsReadAsTheSpreadsheetShowsThem)
{
    const Spreadsheet::Sheet s = Spreadsheet::readFirstSheet(path());
    struct Cell {
        int row, col;
        const char* text;
    };
    // Rows and columns count from 0, so row 2 here is row 3 in the spreadsheet, and C3:C4 in the
    // formula below are the cells at rows 2 and 3 of column 2.
    for (const Cell& c : {Cell{0, 0, "商品资料（2024年3月）"}, Cell{1, 2, "零售价格"},
                          Cell{2, 2, "6999"},                 // =6000+999
                          Cell{2, 3, "2024-03-05"},           // a date cell
                          Cell{2, 4, "0.3"},                  // =0.1+0.2
                          Cell{3, 2, "1999.5"}, Cell{3, 3, "2024-03-05 09:30:00"},
                          Cell{3, 4, "8998.5"},               // =SUM(C3:C4)
                          Cell{5, 3, "TRUE"},                 // =1>0
                          Cell{8, 0, "861234567890123"}, Cell{8, 2, "1234.6"}}) {
        EXPECT_EQ(s.cell(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
        // A cell that was read must carry no problem. Callers can tell an empty cell from an
        // unreadable one only by this text.
        EXPECT_EQ(s.problem(c.row, c.col), QString()) << c.row << "," << c.col;
    }
    EXPECT_TRUE(s.rowIsBlank(4));
    // An 18-digit number and an error result carry their reasons.
    EXPECT_EQ(s.cell(6, 0), QString());
    EXPECT_EQ(s.problem(6, 0), Spreadsheet::numberTooLong());
    EXPECT_EQ(s.cell(7, 2), QString());
    EXPECT_EQ(s.problem(7, 2), Spreadsheet::unreadableCell());
    EXPECT_FALSE(s.rowIsBlank(7));
}

TEST_P(SheetFromSpreadsheetProgram, TitlesUnderAMergedHeadingAndABlankRowInside)
{
    SheetImport::Workbook book = SheetImport::open(path(), {QStringLiteral("商品名称"), QStringLiteral("商品编码")});
    // The merged heading in row 0 holds neither of the wanted captions, so the search goes on to
    // row 1.
    EXPECT_EQ(book.titleRow, 1);
    EXPECT_EQ(book.titles, (QStringList{"商品编码", "商品名称", "零售价格", "备注", "会员售价"}));
    const SheetImport::Rows rows = SheetImport::dataRows(book);
    // The blank row 4 is left out and counted, and reading goes on after it. Rows 6 and 7 stay in
    // the list despite their bad cells, which rowProblem reports later.
    EXPECT_EQ(rows.rows, (std::vector<int>{2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(rows.blank, 1);
    // The mapping lists column numbers counted from 1, with 0 for a field that has no column. The
    // message counts from 1 too, so the bad cell at row 6, column 0 is reported as row 7, column
    // 1.
    EXPECT_EQ(SheetImport::rowProblem(book, 6, {1, 2, 3}),
              QStringLiteral("第7行第1列（商品编码）：") + Spreadsheet::numberTooLong());
    EXPECT_EQ(SheetImport::rowProblem(book, 7, {1, 2, 0, 3}), QStringLiteral("第8行第3列（零售价格）：") + Spreadsheet::unreadableCell());
    EXPECT_EQ(SheetImport::rowProblem(book, 7, {1, 2}), QString());  // the bad cell is not mapped
    // Without a known caption the first row of two or more cells is taken;
    // the operator may take any other.
    EXPECT_EQ(SheetImport::findTitleRow(book.sheet, {}), 1);
    SheetImport::setTitleRow(book, 0);
    EXPECT_EQ(book.titles, (QStringList{"商品资料（2024年3月）"}));
    // Data starts right below the chosen title row, so the former title row 1 now counts as data.
    EXPECT_EQ(SheetImport::dataRows(book).rows.front(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetFromSpreadsheetProgram, testing::Values("xls", "xlsx"));

// BIFF8 records as the format describes them, little-endian.
struct Biff {
    QByteArray d;
    // Each writer returns the object itself, so the fields of a record can be chained in file
    // order.
    Biff& u8(int v) { d.append(char(v)); return *this; }
    // The low byte goes first: 0x041E is written as 1E 04.
    Biff& u16(int v) { return u8(v & 0xff).u8((v >> 8) & 0xff); }
    Biff& u32(uint32_t v) { return u16(int(v & 0xffff)).u16(int(v >> 16)); }
    Biff& bytes(const QByteArray& b) { d.append(b); return *this; }
    // A record is its type, the length of its data and the data. Nothing is split here, so the
    // data must fit the 16-bit length.
    static QByteArray record(int type, const QByteArray& data) { return Biff().u16(type).u16(int(data.size())).bytes(data).d; }
};

// Builds a FORMULA record in row 0: the column, the cell format's index, the 8-byte cached result,
// the options, four unused bytes and a formula length of 0. The reader needs only the cached
// result, so no formula tokens follow.
QByteArray formula(int col, int xf, const QByteArray& result)
{
    return Biff::record(0x0006, Biff().u16(0).u16(col).u16(xf).bytes(result).u16(0).u32(0).u16(0).d);
}

// The results other writers put into FORMULA records: a text in a STRING
// record running on into a CONTINUE record (8-bit characters, then UTF-16),
// a boolean, an error, an empty text, and a number whose cell format shows
// a date.
TEST(XlsFormulas, CachedResultsOfEveryKind)
{
    const QByteArray bof = Biff().u16(0x0600).u16(0x0005).u16(0).u16(0).u32(0).u32(0).d;
    QByteArray globals = Biff::record(0x0809, bof);
    // Declares number format 164 with its 10 characters in 8-bit form, for the last of the cell
    // formats below.
    globals += Biff::record(0x041E, Biff().u16(164).u16(10).u8(0).bytes("yyyy-mm-dd").d);
    // Cells refer to these records by position. Number 16 is the only one with date format 164;
    // number 15, used by the first four cells, has format 0 and shows no date.
    for (int i = 0; i < 17; ++i) globals += Biff::record(0x00E0, Biff().u16(0).u16(i == 16 ? 164 : 0).bytes(QByteArray(16, '\0')).d);
    // The sheet's offset is the first field of the next record, behind its 4-byte header. It
    // depends on the length of all the globals, so a zero is written now and replaced once that
    // length is known.
    const int boundAt = int(globals.size()) + 4;
    globals += Biff::record(0x0085, Biff().u32(0).u8(0).u8(0).u8(2).u8(0).bytes("S1").d);
    globals += Biff::record(0x000A, {});
    QByteArray sheet = Biff::record(0x0809, Biff().u16(0x0600).u16(0x0010).u16(0).u16(0).u32(0).u32(0).d);
    // FFFF in the last two bytes says that the result is not a number, and the first byte then
    // tells the kind. Kind 0 is a text, which follows in a STRING record.
    sheet += formula(0, 15, QByteArray::fromHex("000000000000FFFF"));
    // The record announces 5 characters but holds only 2, in 8-bit form. The other 3 come from the
    // CONTINUE record, whose first byte switches to UTF-16.
    sheet += Biff::record(0x0207, Biff().u16(5).u8(0).bytes("ab").d);
    sheet += Biff::record(0x003C, Biff().u8(1).u16(0x4E2D).u16(0x6587).u16('!').d);
    // Kind 1 is a boolean, with its value in the third byte. The next two cells are kind 2, an
    // error, and kind 3, an empty text that has no STRING record after it.
    sheet += formula(1, 15, QByteArray::fromHex("010001000000FFFF"));
    sheet += formula(2, 15, QByteArray::fromHex("020007000000FFFF"));
    sheet += formula(3, 15, QByteArray::fromHex("030000000000FFFF"));
    double serial = 45356;
    QByteArray number(8, '\0');
    // A numeric result is the plain 8-byte double, copied as it lies in memory, so the host must
    // be little-endian like the file.
    std::memcpy(number.data(), &serial, 8);
    sheet += formula(4, 16, number);
    sheet += Biff::record(0x000A, {});
    const uint32_t at = uint32_t(globals.size());
    // The sheet's records follow the globals directly, so the globals' length is the sheet's
    // offset in the stream. It is written over the four zero bytes, low byte first.
    for (int i = 0; i < 4; ++i) globals[boundAt + i] = char((at >> (8 * i)) & 0xff);

    const XlsFormulas::Sheet s = XlsFormulas::read(Biff8Writer::compoundFile(QStringLiteral("Workbook"), globals + sheet));
    using K = XlsFormulas::Result::Kind;
    // Stops the test when the count is wrong, as the lines below index all five results.
    ASSERT_EQ(s.results.size(), 5u);
    EXPECT_EQ(s.results[0].kind, K::Text);
    EXPECT_EQ(s.results[0].text, QStringLiteral("ab中文!"));
    EXPECT_EQ(s.results[1].kind, K::Boolean);
    EXPECT_EQ(s.results[1].number, 1);
    EXPECT_EQ(s.results[2].kind, K::Error);
    EXPECT_EQ(s.results[3].kind, K::Text);
    EXPECT_EQ(s.results[3].text, QString());
    EXPECT_EQ(s.results[4].kind, K::Number);
    EXPECT_EQ(s.results[4].col, 4);
    EXPECT_EQ(s.results[4].date, CellFormats::DateKind::Date);
    EXPECT_EQ(CellFormats::serialText(s.results[4].number, s.results[4].date, s.date1904), "2024-03-05");
    // Bytes that are no compound file give nothing (libfreexl reports them).
    EXPECT_TRUE(XlsFormulas::read("not a workbook").results.empty());
}

// Numbers are rounded to 15 significant digits and written without an exponent: 0.1 + 0.2 becomes
// 0.3, and 123456789.123456789 keeps six decimals. From 1e15 upward, in either sign, the text is
// empty because the digits can no longer be relied on.
TEST(SpreadsheetNumbers, ShortestTextOfFifteenDigits)
{
    struct Case {
        double v;
        const char* text;
    };
    for (const Case& c : {Case{861234567890123.0, "861234567890123"}, Case{999999999999999.0, "999999999999999"}, Case{12.5, "12.5"},
                          Case{0.1 + 0.2, "0.3"}, Case{-3, "-3"}, Case{1e-5, "0.00001"}, Case{1999.99, "1999.99"}, Case{0, "0"},
                          Case{123456789.123456789, "123456789.123457"}, Case{1e15, ""}, Case{440301199001011328.0, ""},
                          Case{-1e16, ""}})
        EXPECT_EQ(Spreadsheet::numberText(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(CellFormats, WhatAFormatShows)
{
    using K = CellFormats::DateKind;
    struct Case {
        int id;
        const char* code;
        K kind;
    };
    // Built-in formats are recognised by their id alone, while ids from 164 are judged by their
    // code. Letters inside quotes or a colour name do not count, so "d" and [Red] make no date.
    // The bracketed [h] does count, as elapsed hours.
    for (const Case& c : {Case{0, "", K::None}, Case{2, "", K::None}, Case{14, "", K::Date}, Case{22, "", K::DateTime},
                          Case{21, "", K::Time}, Case{31, "", K::Date}, Case{164, "General", K::None},
                          Case{164, "0.00_);[Red](0.00)", K::None}, Case{165, "yyyy\\-mm\\-dd", K::Date},
                          Case{166, "yyyy\\-mm\\-dd\\ hh:mm:ss", K::DateTime}, Case{167, "yyyy\"年\"m\"月\"d\"日\"", K::Date},
                          Case{168, "[$-804]aaaa", K::None}, Case{169, "h:mm", K::Time}, Case{170, "[h]:mm:ss", K::Time},
                          Case{171, "\"d\"0.00", K::None}, Case{172, "#,##0.00 \"元\"", K::None}})
        EXPECT_EQ(CellFormats::dateKind(c.id, QString::fromUtf8(c.code)), c.kind) << c.code << " " << c.id;
    EXPECT_EQ(CellFormats::serialText(45356, K::Date), "2024-03-05");
    // The fraction times 86400 is just under 34200 seconds, so the time must be rounded; cutting
    // it off would show 09:29:59.
    EXPECT_EQ(CellFormats::serialText(45356.3958333333, K::DateTime), "2024-03-05 09:30:00");
    EXPECT_EQ(CellFormats::serialText(0.5, K::Time), "12:00:00");
    // The 1900 date system counts a 29 February 1900 that never existed as serial 60. Serials 59
    // and 61 are therefore neighbouring days, and the two sides need different offsets.
    EXPECT_EQ(CellFormats::serialText(59, K::Date), "1900-02-28");
    EXPECT_EQ(CellFormats::serialText(61, K::Date), "1900-03-01");
    // The 1904 date system starts 1462 days later, so 45356 - 1462 = 43894 is the same day.
    EXPECT_EQ(CellFormats::serialText(43894, K::Date, true), "2024-03-05");
}

}  // namespace

// The spreadsheet reader refuses what no workbook is: a member that would
// unpack to more than some tens of MB, or at a compression ratio no
// workbook has, before it is unpacked; and it counts the rows past the
// last one it reads.

#include "TestHome.h"
#include "XlsxWriter.h"
#include "kit/SheetImport.h"
#include "kit/Spreadsheet.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

namespace {

// A zip archive of deflated members, each given as a head, a filler byte
// repeated `count` times and a tail, packed a piece at a time.
struct Member {
    QByteArray name, head;
    char filler = ' ';
    // A count in place of the bytes themselves lets a member of 100 MB be described without
    // holding it in memory.
    qint64 count = 0;
    QByteArray tail;
};

void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// Writes each member as a local header, its name and its packed data, and gathers the matching
// central directory entries to go behind them all. The end record comes last and says where the
// directory starts.
void writeZip(const QString& path, const std::vector<Member>& members)
{
    QByteArray out, central;
    for (const Member& m : members) {
        z_stream z{};
        // The negative window size makes zlib write bare deflate data without its own header and
        // checksum, which is the form a zip member needs.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray packed;
        uLong crc = crc32(0, nullptr, 0);
        qint64 size = 0;
        // One piece of 1 MB is fed again and again. Building the whole filler would raise the
        // process's memory peak before the read is measured, and the peak check in the test could
        // then no longer notice a full unpacking.
        const QByteArray chunk(1 << 20, m.filler);
        std::vector<QByteArray> pieces{m.head};
        const auto feed = [&](const QByteArray& in, int flush) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(in.constData()), uInt(in.size()));
            size += in.size();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            z.avail_in = uInt(in.size());
            char buf[65536];
            // A full output buffer means that deflate may have more to give, so it is called again
            // until some room is left over.
            do {
                z.next_out = reinterpret_cast<Bytef*>(buf);
                z.avail_out = sizeof buf;
                deflate(&z, flush);
                packed.append(buf, int(sizeof buf - z.avail_out));
            } while (z.avail_out == 0);
        };
        feed(m.head, Z_NO_FLUSH);
        // The last piece is cut to what remains, and a count of 0 feeds nothing between head and
        // tail.
        for (qint64 left = m.count; left > 0; left -= chunk.size()) feed(left >= chunk.size() ? chunk : chunk.left(int(left)), Z_NO_FLUSH);
        feed(m.tail, Z_FINISH);
        deflateEnd(&z);
        // Taken before the member is appended, because the central directory must point to the
        // start of its local header.
        const quint32 offset = quint32(out.size());
        // What the local header and the central directory both tell: the
        // method (deflate), no time, the checksum, the sizes, the name's length.
        const auto facts = [&](QByteArray& b) {
            put16(b, 8);
            put32(b, 0);
            put32(b, quint32(crc));
            put32(b, quint32(packed.size()));
            put32(b, quint32(size));
            put16(b, quint16(m.name.size()));
        };
        QByteArray head;
        put32(head, 0x04034b50);
        put32(head, 20);  // version needed, no flags
        facts(head);
        put16(head, 0);
        out += head + m.name + packed;
        QByteArray c;
        put32(c, 0x02014b50);
        put32(c, 20 | (20 << 16));  // made by, needed
        put16(c, 0);
        facts(c);
        for (int i = 0; i < 3; ++i) put32(c, 0);  // extra and comment, disk and attributes, external attributes
        put32(c, offset);
        central += c + m.name;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put32(end, 0);
    // The member count is written twice, once for this disk and once for the whole archive; there
    // is only one disk.
    put16(end, quint16(members.size()));
    put16(end, quint16(members.size()));
    put32(end, quint32(central.size()));
    put32(end, quint32(out.size()));
    put16(end, 0);
    QFile f(path);
    // A failed ASSERT leaves only this function, and the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out + central + end);
}

const QByteArray kBook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<sheets><sheet name=\"s\" sheetId=\"1\"/></sheets></workbook>";
// Cell A1 points to entry 0 of the shared strings, which gives the sheet a use for that table. The
// filler goes between the row and the closing tags, where spaces keep the XML well formed.
const QByteArray kSheetHead = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// The system reports the highest memory use since the process started, in KB on Linux. The figure
// never falls, so the difference of two calls shows only growth beyond the earlier peak.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// Each case reaches a different check. The first worksheet is over the size limit; the second, at
// 10 MB, is well under it and fails on its ratio alone; in the third the worksheet is tiny and
// only the shared strings are too large.
TEST(SpreadsheetCaps, BombsAndHugeSharedStringsAreRefusedAtOnce)
{
    TestHome home;
    struct Case {
        const char* what;
        std::vector<Member> members;
        const char* reason;
    } cases[] = {
        {"a worksheet unpacking to 100 MB",
         {{"xl/workbook.xml", kBook}, {"xl/worksheets/sheet1.xml", kSheetHead, ' ', 100ll << 20, kSheetTail}},
         "解压后超过 64 MB"},
        {"a worksheet of 10 MB packed a thousandfold",
         {{"xl/workbook.xml", kBook}, {"xl/worksheets/sheet1.xml", kSheetHead, ' ', 10ll << 20, kSheetTail}},
         "压缩比异常"},
        {"a shared-strings table of 100 MB",
         {{"xl/workbook.xml", kBook},
          {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst><si><t>", 'x', 100ll << 20, "</t></si></sst>"},
          {"xl/worksheets/sheet1.xml", kSheetHead, ' ', 0, kSheetTail}},
         "xl/sharedStrings.xml 解压后超过 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = home.file("bomb.xlsx");
        writeZip(path, c.members);
        // Measured after the archive is written, so that the memory used for packing is already
        // part of the starting peak.
        const long before = peakKb();
        QElapsedTimer t;
        t.start();
        try {
            Spreadsheet::readFirstSheet(path);
            ADD_FAILURE() << "read";
        } catch (const Spreadsheet::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.reason))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("不能读取")) << e.what();
        }
        EXPECT_LT(t.elapsed(), 1000);
        // The smallest oversized member unpacks to 10 MB, so a limit of 8 MB on the growth can
        // reveal a member that was unpacked before being refused.
        EXPECT_LT(peakKb() - before, 8 * 1024);
    }
}

TEST(SpreadsheetCaps, RowsPastTheLastOneReadAreCounted)
{
    TestHome home;
    XlsxWriter w;
    w.inlineText(0, 0, "商品编码");
    // With the title row this makes 70001 rows, more than the reader keeps.
    for (int r = 1; r <= 70000; ++r) w.number(r, 0, QString::number(r));
    const QString path = home.file("big.xlsx");
    w.save(path);
    const SheetImport::Workbook book = SheetImport::open(path, {"商品编码"});
    EXPECT_EQ(book.sheet.rowCount(), SheetImport::kLastRow);
    const SheetImport::Rows data = SheetImport::dataRows(book);
    const int rows = int(data.rows.size());
    EXPECT_EQ(rows, SheetImport::kLastRow - 1);
    // kLastRow is 65535, so 70001 - 65535 = 4466 rows lie beyond it, and the title row leaves
    // 65534 rows of data.
    EXPECT_EQ(SheetImport::rowsBeyond(book.sheet, data.rows.back()), 70001 - SheetImport::kLastRow);
    EXPECT_EQ(SheetImport::countsLine(rows, rows - 1, 1, SheetImport::rowsBeyond(book.sheet, data.rows.back())),
              "共读取65534行，导入成功65533个，导入失败1个；第65535行以后还有4466行，超出表格可读的行数，没有导入");
    // With no rows beyond the limit, the sentence about them is left out.
    EXPECT_EQ(SheetImport::countsLine(3, 2, 1, 0), "共读取3行，导入成功2个，导入失败1个");
}

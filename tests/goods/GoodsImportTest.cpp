// Goods import from generated .xlsx and .xls workbooks, on both engines.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"
#include "XlsxWriter.h"

#include "goods/GoodsImport.h"
#include "kit/Biff8Writer.h"
#include "kit/Spreadsheet.h"

namespace {

using GoodsImport::ColMap;

// The sheet of every fixture: titles equal to the field captions except the
// last one; rows 2 to 4 import (row 4 a duplicate), row 5 has no code and
// fails with its row, row 6 still imports.
struct Row {
    // An empty string leaves the cell out of the sheet, except for the name, which is written in
    // any case. numericCode stores the code as a number cell instead of text.
    const char *code, *name, *unit, *category, *retail, *quantity, *cost;
    bool numericCode = false;
};
// Index i lands in sheet row i + 2, below the titles; messages about a row use that number.
const Row kRows[] = {
    {"G1", "名称一", "个", "类别1", "100", "5", "20"},
    {"861234567890123", "手机", "台", "没有的类别", "abc", "", "", true},
    {"G1", "名称一", "个", "类别1", "100", "", ""},
    {"", "空", "", "", "", "", ""},
    {"G9", "末行", "个", "", "1", "", ""},
};
const char* const kTitles[] = {"商品编码", "商品名称", "单位", "商品类型", "零售价格", "库存数量", "成本均价", "其它"};

// Both writers put the same rows into their own file format, so a single set of expectations
// serves .xlsx and .xls on each engine.
class GoodsImportTest : public ProcOnEngines {
protected:
    QString writeXlsx()
    {
        XlsxWriter w;
        for (int c = 0; c < 8; ++c) w.text(0, c, QString::fromUtf8(kTitles[c]));
        // Writer rows count from 0 and row 0 holds the titles, so r = 1 is row 2 of the sheet.
        int r = 1;
        for (const Row& row : kRows) {
            // Written with an exponent, yet the import has to store the plain digits
            // 861234567890123.
            if (row.numericCode) w.number(r, 0, "8.61234567890123E+14");
            else if (*row.code) w.text(r, 0, QString::fromUtf8(row.code));
            // Names go through inlineText and the other texts through text, so the reader meets
            // both kinds of cell.
            w.inlineText(r, 1, QString::fromUtf8(row.name));
            if (*row.unit) w.text(r, 2, QString::fromUtf8(row.unit));
            if (*row.category) w.text(r, 3, QString::fromUtf8(row.category));
            if (r == 1) w.formula(r, 4, "50*2", "100");  // the cached value is read
            else if (*row.retail) w.text(r, 4, QString::fromUtf8(row.retail));
            if (*row.quantity) w.number(r, 5, row.quantity);
            if (*row.cost) w.number(r, 6, row.cost);
            ++r;
        }
        const QString path = home.file("goods.xlsx");
        w.save(path);
        return path;
    }
    QString writeXls()
    {
        Biff8Writer w;
        for (int c = 0; c < 8; ++c) w.setText(0, c, QString::fromUtf8(kTitles[c]));
        int r = 1;
        for (const Row& row : kRows) {
            // The code is below 2^53, so a double holds it exactly.
            if (row.numericCode) w.setNumber(r, 0, 861234567890123.0);
            else if (*row.code) w.setText(r, 0, QString::fromUtf8(row.code));
            w.setText(r, 1, QString::fromUtf8(row.name));
            if (*row.unit) w.setText(r, 2, QString::fromUtf8(row.unit));
            if (*row.category) w.setText(r, 3, QString::fromUtf8(row.category));
            if (*row.retail) {
                if (QByteArray(row.retail) == "abc") w.setText(r, 4, "abc");
                else w.setNumber(r, 4, QByteArray(row.retail).toDouble());
            }
            if (*row.quantity) w.setNumber(r, 5, QByteArray(row.quantity).toDouble());
            if (*row.cost) w.setNumber(r, 6, QByteArray(row.cost).toDouble());
            ++r;
        }
        const QString path = home.file("goods.xls");
        w.save(path);
        return path;
    }

    // Runs the whole path on one file: open, map the titles, check the mapping, import, then look
    // at the report, the tables and the log. Expected values follow from kRows.
    void importAndCheck(const QString& path)
    {
        const GoodsImport::Workbook book = GoodsImport::open(path);
        ASSERT_EQ(book.titles.size(), 8);
        const ColMap map = GoodsImport::autoMap(book.titles);
        // Mapped columns count from 1, and 0 means that no title fits the field.
        EXPECT_EQ(map[GoodsImport::Code], 1);
        EXPECT_EQ(map[GoodsImport::Cost], 7);
        EXPECT_EQ(map[GoodsImport::Trade1], 0);
        // The quantity column is mapped but no warehouse is given, which is refused. An empty
        // answer would mean that the mapping can be used.
        EXPECT_EQ(GoodsImport::check(map, ""), "导入的商品有库存数量，请选择存放仓库！");
        // The row without a code counts as data, so its failure is reported rather than passed
        // over.
        EXPECT_EQ(GoodsImport::dataRows(book).rows.size(), 5u);

        // The database already holds goods, so the check below compares with this count: three of
        // the five rows are added.
        const int before = db->scalar("select count(*) from PartBasic").toInt();
        std::vector<int> progress;
        const auto out = GoodsImport::run(*db, book, map, {"仓库1", "admin", ""},
                                          [&](int done, int) { progress.push_back(done); });
        // Progress is reported once per row, failed rows included.
        EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
        ASSERT_EQ(out.lines.size(), 6);
        EXPECT_EQ(out.lines[0], "开始导入数据");
        EXPECT_EQ(out.lines[1], "导入商品：名称一成功");
        EXPECT_EQ(out.lines[2], "导入商品：手机成功");
        // The wording of the reason is left open here; the next line requires that there is one.
        EXPECT_TRUE(out.lines[3].startsWith("导入商品：名称一失败，失败原因：")) << out.lines[3].toStdString();
        EXPECT_GT(out.lines[3].size(), QString("导入商品：名称一失败，失败原因：").size());
        // The fourth entry of kRows stands in sheet row 5, and that is the number shown.
        EXPECT_EQ(out.lines[4], "导入商品：空失败，失败原因：第5行的商品编码为空");
        EXPECT_EQ(out.lines[5], "导入商品：末行成功");
        EXPECT_EQ(db->scalar("select count(*) from PartBasic").toInt(), before + 3);

        const ResultSet g1 = db->select("select P_Specifications, P_RetailPrice, P_NameShort, Unit_Connec, P_StopUse, P_Costing"
                                        " from PartBasic where P_ID='G1'");
        ASSERT_EQ(g1.rowCount(), 1);
        // The sheet names the category by its title; the record stores its code.
        EXPECT_EQ(g1.at(0, "P_Specifications").toString(), "00000002");
        EXPECT_EQ(g1.at(0, "P_RetailPrice").toMoney(), Money(100));
        // The short name is built from the pinyin initials of the name, as the sheet has no column
        // for it.
        EXPECT_EQ(g1.at(0, "P_NameShort").toString(), "MCY");
        EXPECT_EQ(g1.at(0, "Unit_Connec").toMoney(), Money(1));
        EXPECT_EQ(g1.at(0, "P_Costing").toString(), "加权平均法");
        EXPECT_EQ(stockOf("G1"), Money(5));
        // An opening quantity leaves a single stock movement, with the sheet's cost of 20 and the
        // running total of 5. The refused duplicate adds none.
        const ResultSet mv = db->select("select Zt, Ztsm, sl, cb, T_SL from StockChange where P_ID='G1'");
        ASSERT_EQ(mv.rowCount(), 1);
        EXPECT_EQ(mv.at(0, "Ztsm").toString(), "期初建帐");
        EXPECT_EQ(mv.at(0, "cb").toMoney(), Money(20));
        EXPECT_EQ(mv.at(0, "T_SL").toMoney(), Money(5));

        // The 15-digit code survives; unknown category and a text price.
        const ResultSet phone = db->select("select P_Specifications, P_RetailPrice from PartBasic where P_ID='861234567890123'");
        ASSERT_EQ(phone.rowCount(), 1);
        // An unknown category falls back to 00000001 and a price that is no number to 0; neither
        // fails the row.
        EXPECT_EQ(phone.at(0, "P_Specifications").toString(), "00000001");
        EXPECT_EQ(phone.at(0, "P_RetailPrice").toMoney(), Money(0));
        // Without a quantity no stock row is created at all.
        EXPECT_EQ(db->scalar("select count(*) from Stock where P_ID='861234567890123'").toInt(), 0);
        EXPECT_EQ(db->scalar("select count(*) from PartBasic where P_ID='G9'").toInt(), 1);

        // One log entry covers the whole run, with the same totals as the report: 3 + 2 = 5 rows.
        const ResultSet log = db->select("select Content from UseLog where Content like '导入商品%'");
        ASSERT_EQ(log.rowCount(), 1);
        EXPECT_EQ(log.at(0, 0).toString(), "导入商品；导入成功3个，导入失败2个");
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, GoodsImportTest, QUTOVU_ENGINES);

TEST_P(GoodsImportTest, AnXlsxWorkbookImportsRowByRow) { importAndCheck(writeXlsx()); }

TEST_P(GoodsImportTest, AnXlsWorkbookImportsRowByRow) { importAndCheck(writeXls()); }

// A workbook saved by LibreOffice as .xls and as .xlsx (see
// tests/kit/data/README.md) imports alike: formula results as their values,
// dates as dates, an 18-digit code typed as a number and an error result
// refused with their row and column, a blank row skipped and counted, the
// merged heading above the titles passed over.
TEST_P(GoodsImportTest, WorkbooksOfASpreadsheetProgramImportTheirShownValues)
{
    for (const char* kind : {"xls", "xlsx"}) {
        SCOPED_TRACE(kind);
        // Both files are imported into the same database and hold the same codes, so the goods of
        // the first round must go or the second would fail on duplicates.
        db->execute("delete from PartBasic where P_ID in ('G1','G2','G3','861234567890123')");
        const GoodsImport::Workbook book = GoodsImport::open(QStringLiteral(QUTOVU_SHEETS_DIR "/goods.") + kind);
        const ColMap map = GoodsImport::autoMap(book.titles);
        // Passes without a warehouse, unlike the generated sheet, whose quantity column demands
        // one.
        ASSERT_EQ(GoodsImport::check(map, ""), "");
        EXPECT_EQ(map[GoodsImport::Retail], 3);
        const auto out = GoodsImport::run(*db, book, map, {"", "admin", ""});
        // Failures give the sheet's own row and column, so the heading and the blank row are
        // counted in the numbers. The blank row itself appears only in the closing line.
        EXPECT_EQ(out.lines, (QStringList{"开始导入数据", "导入商品：手机甲成功", "导入商品：手机乙成功", "导入商品：手机丙成功",
                                          "导入商品：身份证号当数字失败，失败原因：第7行第1列（商品编码）：数字超过15位，请把该列设为文本格式后重新输入",
                                          "导入商品：算错的价格失败，失败原因：第8行第3列（零售价格）：无法读取单元格的值",
                                          "导入商品：手机丁成功", "跳过空行1行"}));
        EXPECT_EQ(out.imported, 4);
        EXPECT_EQ(out.failed, 2);
        EXPECT_EQ(out.blank, 1);
        // Digits sort before letters, so row 0 is the phone code and rows 1 to 3 are G1 to G3.
        const ResultSet g = db->select("select P_ID, P_RetailPrice, P_Member_Price, P_BZ from PartBasic"
                                       " where P_ID in ('G1','G2','G3','861234567890123') order by P_ID");
        ASSERT_EQ(g.rowCount(), 4);
        EXPECT_EQ(g.at(0, "P_ID").toString(), "861234567890123");
        EXPECT_EQ(g.at(0, "P_RetailPrice").toMoney(), Money::parse("1234.6"));
        EXPECT_EQ(g.at(1, "P_RetailPrice").toMoney(), Money(6999));  // =6000+999
        EXPECT_EQ(g.at(1, "P_Member_Price").toMoney(), Money::parse("0.3"));
        // A date without a time is stored as the bare date; the one in G2 keeps its time.
        EXPECT_EQ(g.at(1, "P_BZ").toString(), "2024-03-05");
        EXPECT_EQ(g.at(2, "P_Member_Price").toMoney(), Money::parse("8998.5"));
        EXPECT_EQ(g.at(2, "P_BZ").toString(), "2024-03-05 09:30:00");
        EXPECT_EQ(g.at(3, "P_BZ").toString(), "TRUE");
        // The 18-digit code is looked up as typed and with its last three digits as zeros, the
        // form it takes once cut to 15 digits. Neither may be stored.
        EXPECT_EQ(db->scalar("select count(*) from PartBasic where P_ID in ('G5','440301199001011328','440301199001011000')").toInt(), 0);
    }
}

TEST_P(GoodsImportTest, TheCodeMustBeMapped)
{
    // The braces set all entries to 0, so no field is mapped.
    ColMap map{};
    EXPECT_EQ(GoodsImport::check(map, "仓库1"), "请选商品编码对应字段！");
    map[GoodsImport::Code] = 1;
    // With no quantity column mapped, the warehouse may stay empty.
    EXPECT_EQ(GoodsImport::check(map, ""), "");
}

TEST(SpreadsheetTest, NumbersReadAsPlainText)
{
    struct Case {
        double v;
        const char* text;
    };
    // The samples cover what default formatting could spoil: long integers, and 1e-5 turning into
    // exponent form.
    for (const Case& c : {Case{861234567890123.0, "861234567890123"}, Case{12.5, "12.5"}, Case{0.1, "0.1"}, Case{-3, "-3"},
                          Case{1e-5, "0.00001"}, Case{1999.99, "1999.99"}, Case{0, "0"}})
        EXPECT_EQ(Spreadsheet::numberText(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(SpreadsheetTest, AFileThatIsNoWorkbookIsRefused)
{
    TestHome home;
    QFile f(home.file("bad.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closing writes the buffered text to disk before the reader opens the file.
    f.close();
    EXPECT_THROW(Spreadsheet::readFirstSheet(home.file("bad.xls")), Spreadsheet::Error);
    // A missing file is reported by the same exception type, so callers need one handler.
    EXPECT_THROW(Spreadsheet::readFirstSheet(home.file("missing.xlsx")), Spreadsheet::Error);
}

// Customer import from generated .xlsx and .xls workbooks, on both engines:
// types by name with the root for unknown ones, an opening that is no
// number gives no header, a given 0 gives one, a repeated code fails alone,
// and the operation log counts both.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"
#include "XlsxWriter.h"

#include "customers/CustomerImport.h"
#include "customers/Customers.h"
#include "kit/Biff8Writer.h"

namespace {

using CustomerImport::ColMap;

// Titles: the field captions but 联系地址 and 备注, plus one of no field.
// Rows 2 to 6 import (row 6 repeats K1), row 7 has no code and fails with
// its row, row 8 still imports.
const char* const kTitles[] = {"客户编号", "客户名称", "客户类型", "联系人", "联系电话", "期初金额", "业务员", "其它"};
// One data row as text. An empty code, type, tel or opening leaves its cell unwritten; the name is
// written in each row. numericOpening chooses between a number cell and a text cell for the
// opening, so both kinds of input are read.
struct Row {
    const char *code, *name, *type, *tel, *opening;
    bool numericOpening;
};
const Row kRows[] = {
    {"K1", "客户一", "批发客户", "13800138000", "120.5", true},
    {"K2", "客户二", "没有的类型", "", "abc", false},
    {"K3", "客户三", "", "", "0", false},
    {"K4", "客户四", " 批发客户 ", "", "-30", true},
    {"K1", "客户一重复", "", "", "", false},
    {"", "空", "", "", "1", true},
    {"K9", "末行", "", "", "", false},
};

// Builds the same sheet in two formats and runs one set of checks on both, so a difference between
// the readers shows up as a failure of one test.
class CustomerImportTest : public ProcOnEngines {
protected:
    // A fixed time, the same for each row, makes the headers' numbers compete within one second.
    const QDateTime now{QDate(2024, 5, 6), QTime(9, 30, 0)};

    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // The one named type besides the root. K1 and K4 must end up under 00000077, K4 although
        // its type is typed with blanks around it.
        db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000077','批发客户',0,0)");
    }
    QString writeXlsx()
    {
        XlsxWriter w;
        for (int c = 0; c < 8; ++c) w.text(0, c, QString::fromUtf8(kTitles[c]));
        // Row 0 holds the titles, so kRows[0] goes to index 1, which the messages call row 2.
        int r = 1;
        for (const Row& row : kRows) {
            if (*row.code) w.text(r, 0, QString::fromUtf8(row.code));
            w.inlineText(r, 1, QString::fromUtf8(row.name));
            if (*row.type) w.text(r, 2, QString::fromUtf8(row.type));
            // The tel text just says whether the cell is there; the number written is fixed. In
            // exponent form it must come back as 13800138000, not as 1.3800138E+10.
            if (*row.tel) w.number(r, 4, "1.3800138E+10");  // a phone number typed as a number
            if (*row.opening) {
                if (row.numericOpening) w.number(r, 5, QString::fromLatin1(row.opening));
                else w.text(r, 5, QString::fromUtf8(row.opening));
            }
            ++r;
        }
        const QString path = home.file("customers.xlsx");
        w.save(path);
        return path;
    }
    QString writeXls()
    {
        Biff8Writer w;
        for (int c = 0; c < 8; ++c) w.setText(0, c, QString::fromUtf8(kTitles[c]));
        int r = 1;
        for (const Row& row : kRows) {
            if (*row.code) w.setText(r, 0, QString::fromUtf8(row.code));
            w.setText(r, 1, QString::fromUtf8(row.name));
            if (*row.type) w.setText(r, 2, QString::fromUtf8(row.type));
            // The same phone number as a double, which holds its 11 digits exactly.
            if (*row.tel) w.setNumber(r, 4, 13800138000.0);
            if (*row.opening) {
                if (row.numericOpening) w.setNumber(r, 5, QByteArray(row.opening).toDouble());
                else w.setText(r, 5, QString::fromUtf8(row.opening));
            }
            ++r;
        }
        const QString path = home.file("customers.xls");
        w.save(path);
        return path;
    }
    Money money(const char* sql, const Params& p = {}) { return db->scalar(QString::fromUtf8(sql), p).toMoney(); }

    // Runs the import and follows each row from its log line to its customer, its opening header
    // and the balance. Customers and headers are counted before the run, so the rows the fixture
    // brings along don't matter.
    void importAndCheck(const QString& path)
    {
        const SheetImport::Workbook book = CustomerImport::open(path);
        ASSERT_EQ(book.titles.size(), 8);
        const ColMap map = CustomerImport::autoMap(book.titles);
        // The map is indexed by field and holds column numbers counted from 1, with 0 for a field
        // without a column. The two zeros are the captions left out of the titles; column 8, the
        // title of no field, appears nowhere.
        EXPECT_EQ(map, (ColMap{1, 2, 3, 4, 5, 0, 0, 6, 7}));
        EXPECT_EQ(CustomerImport::dataRows(book).rows.size(), 7u);

        const int customers = db->scalar("select count(*) from CustomerBasic").toInt();
        const int headers = db->scalar("select count(*) from PJ_CK").toInt();
        const auto out = CustomerImport::run(*db, book, map, "admin", now);
        // One opening line, seven rows and one closing line.
        ASSERT_EQ(out.lines.size(), 9);
        EXPECT_EQ(out.lines[0], "开始导入数据");
        EXPECT_EQ(out.lines[1], "导入客户：客户一成功");
        EXPECT_EQ(out.lines[4], "导入客户：客户四成功");
        EXPECT_EQ(out.lines[5], "导入客户：客户一重复失败，失败原因：该客户编号已经存在，请重新输入！");
        EXPECT_EQ(out.lines[6], "导入客户：空失败，失败原因：第7行的客户编号为空");
        EXPECT_EQ(out.lines[7], "导入客户：末行成功");
        EXPECT_EQ(out.lines[8], "导入客户完成；导入成功5个，导入失败2个");
        // K1 to K4 and K9 are added. The repeated K1 must not overwrite the first, so the name is
        // looked at as well.
        EXPECT_EQ(db->scalar("select count(*) from CustomerBasic").toInt(), customers + 5);
        EXPECT_EQ(db->scalar("select C_Name from CustomerBasic where C_id='K1'").toString(), "客户一");
        EXPECT_EQ(db->scalar("select count(*) from CustomerBasic where C_id='K9'").toInt(), 1);

        struct Expect {
            const char *id, *type, *balance;
            bool header;
            const char *ys, *ss;
        };
        // A positive opening goes to YS_je and a negative one to SS_je without its sign: -30 gives
        // 0 and 30. K2's "abc" counts as no opening, so its balance is 0 and it has no header,
        // while K3's typed 0 makes a header of zeros. The types of K2 and K3, unknown and missing,
        // both fall to the root.
        for (const Expect& e : {Expect{"K1", "00000077", "120.5", true, "120.5", "0"}, Expect{"K2", "00000001", "0", false, "", ""},
                                Expect{"K3", "00000001", "0", true, "0", "0"}, Expect{"K4", "00000077", "-30", true, "0", "30"}}) {
            SCOPED_TRACE(e.id);
            const ResultSet c = db->select("select C_Type, C_Money, Customer_Qcje, xszk, C_Stop, C_NameShort from CustomerBasic where C_id=:v0",
                                           {QString::fromLatin1(e.id)});
            ASSERT_EQ(c.rowCount(), 1);
            EXPECT_EQ(c.at(0, "C_Type").toString(), e.type);
            EXPECT_EQ(c.at(0, "C_Money").toMoney(), Money::parse(e.balance));
            EXPECT_EQ(c.at(0, "Customer_Qcje").toMoney(), Money::parse(e.balance));
            EXPECT_EQ(c.at(0, "xszk").toMoney(), Money(1));
            EXPECT_FALSE(c.at(0, "C_Stop").toBool());
            const ResultSet h = db->select("select YS_je, SS_je, YH_je, bz, sm, dj_zt, U_Name, C_Name from PJ_CK where C_id=:v0",
                                           {QString::fromLatin1(e.id)});
            ASSERT_EQ(h.rowCount(), e.header ? 1 : 0);
            if (e.header) {
                EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money::parse(e.ys));
                EXPECT_EQ(h.at(0, "SS_je").toMoney(), Money::parse(e.ss));
                EXPECT_EQ(h.at(0, "bz").toString(), "期初建账(导入)");
                EXPECT_EQ(h.at(0, "sm").toString(), "期初建账");
                EXPECT_EQ(h.at(0, "dj_zt").toInt(), 3);
                EXPECT_EQ(h.at(0, "U_Name").toString(), "admin");
            }
            // The stored balance must equal what the headers add up to, also for K2, which has
            // none.
            EXPECT_EQ(c.at(0, "C_Money").toMoney(), Customers::headerBalance(*db, QString::fromLatin1(e.id)));
        }
        EXPECT_EQ(db->scalar("select C_NameShort from CustomerBasic where C_id='K1'").toString(), "KHY");
        // The phone number arrives whole.
        EXPECT_EQ(db->scalar("select C_Tel from CustomerBasic where C_id='K1'").toString(), "13800138000");
        // Three headers stamped in one second still have distinct numbers.
        EXPECT_EQ(db->scalar("select count(*) from PJ_CK").toInt(), headers + 3);
        // K1, K3 and K4 have one each; K9 was given no opening and adds none.
        EXPECT_EQ(db->scalar("select count(distinct id) from PJ_CK where C_id in ('K1','K3','K4')").toInt(), 3);

        const ResultSet log = db->select("select Content, U_Name from UseLog where Content like '导入客户%'");
        ASSERT_EQ(log.rowCount(), 1);
        EXPECT_EQ(log.at(0, 0).toString(), "导入客户；导入成功5个，导入失败2个");
        EXPECT_EQ(out.useLog, log.at(0, 0).toString());
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, CustomerImportTest, QUTOVU_ENGINES);

TEST_P(CustomerImportTest, AnXlsxWorkbookImportsRowByRow) { importAndCheck(writeXlsx()); }

TEST_P(CustomerImportTest, AnXlsWorkbookImportsRowByRow) { importAndCheck(writeXls()); }

TEST_P(CustomerImportTest, WithoutCodesNothingIsImported)
{
    // All zeros, so the code field has no column and the check refuses the map.
    ColMap map{};
    EXPECT_EQ(CustomerImport::check(map), "请选客户编号对应字段！");
    map[CustomerImport::Code] = 1;
    map[CustomerImport::Name] = 2;
    EXPECT_EQ(CustomerImport::check(map), "");

    // Rows 2 and 4 have no code, row 3 is blank: nothing is written but the
    // log row of 0 and 2.
    XlsxWriter w;
    w.text(0, 0, "客户编号");
    w.text(0, 1, "客户名称");
    // Writer rows count from 0: index 1 is sheet row 2 and index 3 is row 4. Index 2 is left
    // unwritten and becomes the blank row 3, which is counted apart from the failures.
    w.text(1, 1, "无编号");
    w.text(3, 1, "也无编号");
    const QString path = home.file("empty.xlsx");
    w.save(path);
    const QString before = dump();
    const auto out = CustomerImport::run(*db, CustomerImport::open(path), map, "admin", now);
    EXPECT_EQ(out.lines, (QStringList{"开始导入数据", "导入客户：无编号失败，失败原因：第2行的客户编号为空",
                                      "导入客户：也无编号失败，失败原因：第4行的客户编号为空", "跳过空行1行",
                                      "导入客户完成；导入成功0个，导入失败2个"}));
    EXPECT_EQ(out.blank, 1);
    // The log row is the one change expected, so it is taken out before the two dumps are
    // compared.
    db->execute("delete from UseLog where Content = '导入客户；导入成功0个，导入失败2个'");
    EXPECT_EQ(dump(), before);
}

// Makes the import fail at its first statement, then its second, and so on until a run gets
// through. After each failure the row must be rolled back whole, while the run still ends normally
// and logs the failure.
TEST_P(CustomerImportTest, ARowFailedAtEachStatementLeavesNothingButItsFailureLine)
{
    XlsxWriter w;
    const char* titles[] = {"客户编号", "客户名称", "客户类型", "期初金额"};
    for (int c = 0; c < 4; ++c) w.text(0, c, QString::fromUtf8(titles[c]));
    w.text(1, 0, "K7");
    w.text(1, 1, "客户七");
    w.text(1, 2, "批发客户");
    w.number(1, 3, "75");
    const QString path = home.file("one.xlsx");
    w.save(path);
    const SheetImport::Workbook book = CustomerImport::open(path);
    const ColMap map = CustomerImport::autoMap(book.titles);
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto out = CustomerImport::run(*db, book, map, "admin", now);
        // Switched off before the test's own delete and dump, which use the same connection and
        // could otherwise be hit.
        db->failAtStatement(0);
        // A success means n has passed the last statement whose failure stops the row, so the loop
        // ends here and leaves K7 imported for the checks below.
        if (out.imported == 1) break;
        ++failed;
        ASSERT_EQ(out.failed, 1) << n;
        ASSERT_TRUE(out.lines[1].startsWith("导入客户：客户七失败，失败原因：")) << out.lines[1].toStdString();
        // The failed run still writes its log row. It must go before each comparison, and also so
        // that such rows don't pile up over the rounds.
        db->execute("delete from UseLog where Content = '导入客户；导入成功0个，导入失败1个'");
        ASSERT_EQ(dump(), before) << "statement " << n;
        // Stops the loop if the import can't succeed at all.
        ASSERT_LT(n, 50);
    }
    // Guards against a loop that ends at once because no failure was injected.
    EXPECT_GE(failed, 3);
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_id='K7'"), Money(75));
    EXPECT_EQ(Customers::headerBalance(*db, "K7"), Money(75));
}

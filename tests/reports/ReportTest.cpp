/*
 * Tests the way from a stored document to its printed text. ReportRoutines::gather() turns a
 * routine and a number into a job of variables and datasets, ReportTokens::expand() fills a
 * template's text from such data, and ReportStore supplies the templates. The routine tests read
 * the documents of ReportFixture, while the token and template tests build their own data. Most
 * checks are tables of cases, and a new case is usually just a new row.
 */
#include "ReportFixture.h"

#include "core/AppPaths.h"
#include "reports/ReportRoutines.h"
#include "reports/ReportStore.h"

#include <QDir>
#include <QFile>

using ReportRoutines::Routine;

namespace {

// Tells a variable that was never handed over, "<unset>", from one that is present but empty. The
// tables rely on that difference.
QString var(const ReportJob& j, const char* name)
{
    const QString* v = j.data.variable(QString::fromUtf8(name));
    return v ? *v : QStringLiteral("<unset>");
}

QString cell(const ReportJob& j, const char* dataset, int row, const char* column)
{
    const ResultSet* rs = j.data.dataset(QString::fromLatin1(dataset));
    // The dataset is tested before it is used, and the row and column before at() is called with
    // them.
    if (!rs || row >= rs->rowCount() || rs->indexOf(QString::fromLatin1(column)) < 0) return QStringLiteral("<none>");
    return ReportTokens::valueText(rs->at(row, QString::fromLatin1(column)));
}

// Expands with a fixed page, page count and time, so the expected texts don't depend on when the
// test runs. A row of -1 means that no line is being printed.
QString expand(const QString& text, const ReportData& d, const QString& dataset = QString(), int row = -1,
               const std::vector<ReportVariableDecl>* defaults = nullptr)
{
    TokenContext c;
    c.defaults = defaults;
    c.data = &d;
    c.dataset = dataset;
    c.row = row;
    c.page = 2;
    c.pages = 3;
    c.now = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    return ReportTokens::expand(text, c);
}

}  // namespace

using ReportRoutinesTest = ReportFixture;

// Variables of the routines, as a table of (routine, number, variable, value).
TEST_F(ReportRoutinesTest, Variables)
{
    struct Case {
        Routine r;
        const char* id;
        const char* var;
        const char* value;
    };
    // Sums can be checked against the fixture: RK0001 leaves 200 - 100 - 20 = 80.00, XT0001 leaves
    // 180 - 100 = 80.00. The sign of a balance chooses its wording: -150 becomes "我方预付：150.00".
    // Stored negatives of returns appear positive, as with the 30.00 of CT0001. "<unset>" marks
    // variables a routine doesn't hand over at all.
    const Case cases[] = {
        {Routine::RK, "RK0001", "供货商欠款", "我方预付：150.00"},
        {Routine::RK, "RK0001", "预付款扣除", "预付款扣除：20.00"},
        {Routine::RK, "RK0001", "欠款金额", "80.00"},
        {Routine::RK, "RK0001", "应付金额", "200.00"},
        {Routine::RK, "RK0001", "收货仓库", "仓库1"},
        {Routine::RK, "RK0001", "单位名称", "通达手机店"},
        {Routine::TH, "CT0001", "供货商欠款", "我方欠款：0.00"},
        {Routine::TH, "CT0001", "应收金额", "30.00"},
        {Routine::TH, "CT0001", "实收金额", "30.00"},
        {Routine::TH, "CT0001", "出货仓库", "仓库1"},
        {Routine::TH, "CT0001", "预付款扣除", "<unset>"},
        {Routine::XS, "CK0001", "预付款扣除", ""},
        {Routine::XS, "CK0001", "客户", "a'[单号]"},
        {Routine::XS, "CK0001", "客户欠款", "客户欠款：50.00"},
        {Routine::XS, "CK0001", "联系地址", "广州"},
        {Routine::XSTH, "XT0001", "应付金额", "180.00"},
        {Routine::XSTH, "XT0001", "欠款金额", "80.00"},
        {Routine::XSTH, "XT0001", "联系地址", "<unset>"},
        {Routine::XS_HC, "CK0009", "客户欠款", ""},
        // The customer is gone: the sale keeps its own columns, the return none.
        {Routine::XS, "CK0002", "客户", "散客"},
        {Routine::XS, "CK0002", "单号", "CK0002"},
        {Routine::XS, "CK0002", "客户欠款", "客户欠款：0.00"},
        {Routine::XSTH, "XT0002", "单号", ""},
        {Routine::XS_HC, "CK0009", "客户", "老客户"},
        {Routine::XS_HC, "CK0009", "应收金额", "90.00"},
        {Routine::XS_HC, "CK0009", "发票号", "<unset>"},
        {Routine::DBD, "DB0001", "收货仓库", "仓库2"},
        {Routine::DBD, "DB0001", "发货仓库", "仓库1"},
        {Routine::DBD, "DB0001", "备注", ""},
        {Routine::BSD, "BS0001", "报损仓库", "仓库1"},
        {Routine::BYD, "BY0001", "报溢仓库", "仓库2"},
        {Routine::WXD, "WX0001", "其它费用", "12.50"},
        {Routine::WXD, "WX0001", "费用小写", "112.50"},
        {Routine::WXD, "WX0001", "欠款金额", "12.50"},
        {Routine::WXD, "WX0001", "实收大写", "壹佰元整"},
        {Routine::GJD, "GJ0001", "其它费用", "12.5"},
        {Routine::GJD, "GJ0001", "费用小写", "72.5"},
        {Routine::GJD, "GJ0001", "故障问题", "不开机"},
        {Routine::SKD, "SK0001", "金额小写", "￥88.00"},
        {Routine::SKD, "SK0001", "收款单位", "通达手机店"},
        {Routine::SKD, "SK0001", "付款单位", "老李"},
        {Routine::SKD, "SK0001", "单位名称", "<unset>"},
        {Routine::FKD, "FK0001", "金额小写", "￥66.00"},
        {Routine::FKD, "FK0001", "收款单位", "华强通讯"},
        {Routine::FKD, "FK0001", "付款单位", "通达手机店"},
    };
    for (const Case& c : cases) {
        // Each case gathers its job anew, so no case depends on another or on its place in the
        // table.
        const ReportJob j = ReportRoutines::gather(c.r, *db, QString::fromLatin1(c.id));
        EXPECT_EQ(var(j, c.var), QString::fromUtf8(c.value)) << c.id << " " << c.var;
    }
}

TEST_F(ReportRoutinesTest, LineColumns)
{
    struct Case {
        Routine r;
        const char* id;
        const char* dataset;
        int row;
        const char* column;
        const char* value;
    };
    // zje is calculated with the discount: CK0001 gives 100 x 2 x 0.9 = 180, although the line
    // stores 200. Quantities of returns, damage and transfers lose their sign. Row 1 of DB0001 and
    // of WX0001 must be absent: a transfer prints one line for its two rows, and the repair item
    // goes to RMDBDataSet2 instead of following the part.
    const Case cases[] = {
        {Routine::RK, "RK0001", "RMDBDataSet1", 0, "zje", "200"},
        {Routine::RK, "RK0001", "RMDBDataSet1", 0, "P_tm", "690001"},
        {Routine::TH, "CT0001", "RMDBDataSet1", 0, "sl", "3"},
        {Routine::TH, "CT0001", "RMDBDataSet1", 0, "zje", "30"},
        {Routine::XS, "CK0001", "RMDBDataSet1", 0, "sl", "2"},
        {Routine::XS, "CK0001", "RMDBDataSet1", 0, "zje", "180"},
        {Routine::XS, "CK0001", "RMDBDataSet1", 0, "dzl", "0.9"},
        {Routine::XSTH, "XT0001", "RMDBDataSet1", 0, "sl", "2"},
        {Routine::XSTH, "XT0001", "RMDBDataSet1", 0, "zje", "180"},
        {Routine::BSD, "BS0001", "RMDBDataSet1", 0, "sl", "2"},
        {Routine::BSD, "BS0001", "RMDBDataSet1", 0, "zje", "10"},
        {Routine::BSD, "BS0001", "RMDBDataSet1", 0, "ztsm", "商品报损"},
        {Routine::BYD, "BY0001", "RMDBDataSet1", 0, "sl", "2"},
        {Routine::DBD, "DB0001", "RMDBDataSet1", 0, "sl", "4"},
        {Routine::DBD, "DB0001", "RMDBDataSet1", 1, "sl", "<none>"},
        {Routine::WXD, "WX0001", "RMDBDataSet1", 0, "P_Name", "电池"},
        {Routine::WXD, "WX0001", "RMDBDataSet1", 1, "P_Name", "<none>"},
        {Routine::WXD, "WX0001", "RMDBDataSet2", 0, "R_Name", "更换屏幕"},
        {Routine::WXD, "WX0001", "RMDBDataSet2", 0, "Personnel_Name", "李师傅"},
        {Routine::GJD, "GJ0001", "RMDBDataSet2", 0, "R_Name", "更换屏幕"},
        {Routine::GJD, "GJ0001", "RMDBDataSet1", 0, "zje", "30"},
        {Routine::XS_HC, "CK0009", "RMDBDataSet1", 0, "zje", "90"},
        {Routine::XS_HC, "CK0009", "RMDBDataSet1", 0, "bz", "<none>"},
    };
    for (const Case& c : cases) {
        const ReportJob j = ReportRoutines::gather(c.r, *db, QString::fromLatin1(c.id));
        EXPECT_EQ(cell(j, c.dataset, c.row, c.column), QString::fromUtf8(c.value)) << c.id << " " << c.column;
    }
}

// A number that does not exist: empty texts, "0.00", no lines, no error.
TEST_F(ReportRoutinesTest, UnknownNumberPrintsEmpty)
{
    // Covers the routines for reversed documents (_HC) as well, which read other tables and must
    // be just as quiet about an unknown number.
    for (Routine r : {Routine::RK, Routine::TH, Routine::XS, Routine::XSTH, Routine::DBD, Routine::BSD, Routine::BYD,
                      Routine::WXD, Routine::GJD, Routine::SKD, Routine::FKD, Routine::RK_HC, Routine::TH_HC,
                      Routine::XS_HC, Routine::XSTH_HC, Routine::DBD_HC, Routine::BSD_HC, Routine::BYD_HC,
                      Routine::WXD_HC}) {
        // Declared outside the macro, because the job is still needed after it.
        ReportJob j;
        ASSERT_NO_THROW(j = ReportRoutines::gather(r, *db, "NOPE"));
        EXPECT_EQ(j.data.rowCount("RMDBDataSet1"), 0);
        EXPECT_EQ(j.data.rowCount("RMDBDataSet2"), 0);
        EXPECT_EQ(var(j, "单号"), "");
        // Several routines share a kind, so the common texts are checked by kind.
        if (j.kind == "rkd" || j.kind == "xsd") EXPECT_EQ(var(j, "欠款金额"), "0.00");
        // Narrowed to XS because a reversed sale hands over an empty text here, as the table of
        // variables expects for CK0009.
        if (j.kind == "xsd" && r == Routine::XS) EXPECT_EQ(var(j, "客户欠款"), "客户欠款：0.00");
        if (j.kind == "rkd" && r == Routine::RK) EXPECT_EQ(var(j, "供货商欠款"), "我方欠款：0.00");
        if (j.kind == "rkd" || j.kind == "xsd") EXPECT_EQ(var(j, "预付款扣除"), "");
        if (j.kind == "skd") EXPECT_EQ(var(j, "金额小写"), "￥0.00");
    }
}

TEST(ReportTokens, Forms)
{
    // The value contains the name of another variable that is also set. A second pass over the
    // result would replace it, and the first case would fail.
    ReportData d;
    d.setVariable("客户", "a'[单号]");
    d.setVariable("单号", "CK0001");
    // The two amounts make 192.345, which rounds to 192.35 with the format 0.00 and stays exact
    // without one. The text in the second row looks like a token, to test values from a dataset as
    // well.
    ResultSet rs({Column{"zje", "MONEY"}, Column{"P_Name", "TEXT"}});
    rs.addRow({Money::parse("180"), QString("诺基亚")});
    rs.addRow({Money::parse("12.345"), QString("[客户]")});
    d.bind("RMDBDataSet1", rs);
    struct Case {
        const char* text;
        int row;
        const char* out;
    };
    // Names are matched without regard to case, and an unknown one gives an empty text. "[["
    // prints one bracket, and a bracket that is never closed stays as typed. [#] counts from 1, so
    // row 1 prints 2; the page numbers 2 and 3 come from expand().
    const Case cases[] = {
        {"客户：[客户]", -1, "客户：a'[单号]"},  // a value is not scanned again
        {"[不存在]|", -1, "|"},
        {"[[单号]", -1, "[单号]"},
        {"[RMDBDataSet1.ZJE|0.00]", 1, "12.35"},
        {"[RMDBDataSet1.zje]", 0, "180"},
        {"[rmdbdataset1.p_name]", 1, "[客户]"},
        {"[RMDBDataSet1.nope]", 0, ""},
        {"[SUM(RMDBDataSet1.zje)|0.00]", -1, "192.35"},
        {"[SUM(RMDBDataSet1.zje)]", -1, "192.345"},
        {"[#]/[PAGE]/[PAGES]", 1, "2/2/3"},
        {"[DATE] [TIME]", -1, "2024-05-06 07:08:09"},
        {"不闭合[单号", -1, "不闭合[单号"},
        {"[发票号]", -1, "FP-default"},  // not set: the template's default text
    };
    // A default applies only where the data has no such variable. 单号 is set above, so "never used"
    // must not show up in any result.
    const std::vector<ReportVariableDecl> defaults = {{"发票号", "FP-default"}, {"单号", "never used"}};
    for (const Case& c : cases)
        EXPECT_EQ(expand(QString::fromUtf8(c.text), d, c.row >= 0 ? "RMDBDataSet1" : "", c.row, &defaults), QString::fromUtf8(c.out))
            << c.text;
    // Rows are a snapshot: the source changing afterwards does not matter.
    rs.removeRow(0);
    EXPECT_EQ(d.rowCount("RMDBDataSet1"), 2);
}

TEST(ReportTemplates, DefaultsParseAndRoundTrip)
{
    // The install test below counts on this number too.
    ASSERT_EQ(ReportKinds::all().size(), 15);
    for (const QString& kind : ReportKinds::all()) {
        const ReportTemplate t = ReportStore::defaultTemplate(kind);
        EXPECT_EQ(t.kind, kind);
        EXPECT_TRUE(t.band(ReportBand::Type::Title)) << kind.toStdString();
        // Gathered over all objects of all bands: the document number may stand anywhere, but it
        // must be printed somewhere.
        bool hasNumber = false;
        for (const ReportBand& b : t.bands)
            for (const ReportObject& o : b.objects) hasNumber |= o.text.contains(QStringLiteral("[单号]"));
        EXPECT_TRUE(hasNumber) << kind.toStdString();
        // Every variable a default prints is one its kind hands over.
        const QStringList known = ReportKinds::variables(kind);
        for (const ReportVariableDecl& v : t.variables) EXPECT_TRUE(known.contains(v.name)) << kind.toStdString() << v.name.toStdString();
        // Compared as JSON, which covers whatever toJson() writes. The parse is asserted first
        // because the result is dereferenced next.
        const auto again = ReportTemplate::fromJson(t.toJson());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->toJson(), t.toJson());
    }
    // In turn: no text, no format, an array instead of an object, version 9, an unknown band type
    // and a negative page width. Each must give an empty result and not a half-filled template.
    for (const char* bad : {"", "{}", "[1]", R"({"format":"QuTovu report","version":9,"bands":[]})",
                            R"({"format":"QuTovu report","version":1,"bands":[{"type":"nope"}]})",
                            R"({"format":"QuTovu report","version":1,"page":{"width":-3},"bands":[]})"})
        EXPECT_FALSE(ReportTemplate::fromJson(bad)) << bad;
}

TEST(ReportTemplates, InstallNeverOverwritesAndBrokenFilesFallBack)
{
    TestHome home;
    // Done after the home is created and again at the end, so that paths worked out for one home
    // aren't carried over to another.
    AppPaths::reset();
    QDir().mkpath(home.file("report"));
    {
        // The inner block closes the file before the store looks at it, so the text is on disk by
        // then.
        QFile own(home.file("report/xsd.rmf"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("shop's own, broken");
    }
    // Of the 15 kinds, xsd already has a file, so 14 are written. The second run finds a file for
    // every kind and writes none.
    EXPECT_EQ(ReportStore::installDefaults(), 14);
    EXPECT_EQ(ReportStore::installDefaults(), 0);
    QFile own(home.file("report/xsd.rmf"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "shop's own, broken");

    QStringList logged;
    ReportStore::setLogSink([&](const QString& l) { logged << l; });
    // The file can't be parsed, so the built-in template is returned and one line is logged. The
    // file itself was read back unchanged after the installs above.
    const ReportTemplate t = ReportStore::load("xsd");
    EXPECT_EQ(t.kind, "xsd");
    EXPECT_TRUE(t.band(ReportBand::Type::MasterData));
    EXPECT_EQ(logged.size(), 1);
    // A missing file is treated like a broken one: the default is returned and logged, which
    // brings the count to 2. The intact rkd then loads without adding a line.
    QFile::remove(home.file("report/thd.rmf"));
    EXPECT_EQ(ReportStore::load("thd").kind, "thd");
    EXPECT_EQ(logged.size(), 2);
    EXPECT_EQ(ReportStore::load("rkd").kind, "rkd");
    EXPECT_EQ(logged.size(), 2);
    // The sink holds a reference to the local list, so it is removed before that list goes out of
    // scope.
    ReportStore::setLogSink({});
    QFile log(home.file("DebugLog/report.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log file gets the same two lines as the sink; setting a sink doesn't replace the file.
    EXPECT_EQ(log.readAll().count('\n'), 2);
    AppPaths::reset();
}

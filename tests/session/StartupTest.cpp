/*
 * Tests the start of the program on SQLite files, from an empty home to an opened account set, and
 * what happens when a step fails. start() opens the registry, makes the demonstration set if there
 * is none, picks the default set or asks the chooser, and fills the session; an end of the program
 * is caught by endCode() as its exit code. Session and home outlive a single start, so a test that
 * starts twice first releases the data module and usually resets the session. The remaining tests
 * cover the settings, the use log, the instance lock and the brand file.
 */
#include "StartupFixture.h"

#include "core/AppPaths.h"
#include "session/BrandFile.h"
#include "core/Gbk.h"
#include "core/IniFile.h"
#include "session/SingleInstance.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <jpeglib.h>

namespace {

// Encodes a red picture of 4 by 3 pixels in memory. The input format must be set before
// jpeg_set_defaults, which derives its settings from in_color_space, and a destination must exist
// before the compression starts.
QByteArray smallJpeg()
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // With buf null the library allocates the buffer itself and the caller has to free it.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = 4;
    c.image_height = 3;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // One row of 4 pixels at 3 bytes each; the same row is written for all three lines.
    unsigned char row[12] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    // buf and size are final only after this call, so the bytes are copied out afterwards and the
    // buffer is freed last.
    jpeg_finish_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

int count(DbConnection& db, const QString& sql) { return int(db.scalar(sql).toInt()); }

}  // namespace

class StartupTest : public StartupFixture {};

TEST_F(StartupTest, FirstStartCreatesRegistryAndDemoSetAndSecondStartOpensItAgain)
{
    {
        auto dm = start();
        EXPECT_EQ(chooser.calls, 0);
        EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/Tovu_DBSetStandard.db")));
        EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/QuTovu.db")));
        const auto rows = AccountSets::list(dm->ADObasicDB());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].DB_Name, "演示数据库");
        EXPECT_EQ(rows[0].S_Name, "QuTovu");
        EXPECT_EQ(rows[0].DB_ZT, 1);
        EXPECT_EQ(rows[0].rq, QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(session().DataBaseName, "QuTovu");
        EXPECT_EQ(session().AccountName, "演示数据库");

        DbConnection& db = dm->ADOConnection1();
        EXPECT_EQ(db.path(), home.file("SQLData/QuTovu.db"));
        // The number of rows equals the newest version and the smallest is 1, as when each version
        // from 1 on leaves a row of its own.
        EXPECT_EQ(count(db, "select count(*) from Data_ver"), Schema::kDataVersion);
        EXPECT_EQ(count(db, "select min(D_VER) from Data_ver"), 1);
        EXPECT_EQ(Schema::dataVersion(db), Schema::kDataVersion);
        EXPECT_EQ(count(db, "select count(*) from Sys_Setup"), 1);
        // Every table the schema code makes is there.
        DbConnection reference(home.file("reference.db"));
        Schema::createAccountSet(reference);
        // The inner select sorts the names before they are joined, so two databases with the same
        // tables give the same text whatever order the tables were made in.
        const QString tables = "select group_concat(name) from (select name from sqlite_master where type='table' order by name)";
        EXPECT_EQ(db.scalar(tables).toString(), reference.scalar(tables).toString());

        ASSERT_NE(RmoHelper(), nullptr);
        // Both globals point at the connection that the data module owns. They must be null again
        // once it is destroyed, or later code would use a closed connection.
        EXPECT_EQ(RmoHelper()->Connection, &db);
        EXPECT_EQ(defaultConnection(), &db);
    }
    EXPECT_EQ(RmoHelper(), nullptr);
    EXPECT_EQ(defaultConnection(), nullptr);

    resetSession();
    auto dm = start();
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_EQ(session().DataBaseName, "QuTovu");
    EXPECT_EQ(AccountSets::list(dm->ADObasicDB()).size(), 1u);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(StartupTest, AFailedFirstStartWritesNoRowAndTheNextStartMakesTheDemoSet)
{
    // A template that is no database: the demonstration set cannot be made.
    {
        QFile f(home.file("Tovu_DB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    chooser.pick = [](const auto&) { return -1; };
    // Code 0 is the end by cancelling, unlike the 1 of a failure. The registry has no row to
    // offer, so the chooser sees an empty list.
    EXPECT_EQ(endCode([&] { start(); }), 0);  // the chooser had nothing to offer
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_TRUE(chooser.lastRows.empty());
    {
        DbConnection reg(AccountSets::registryFile(), DbConnection::Mode::OpenExisting);
        EXPECT_EQ(count(reg, "select count(*) from DBSet"), 0);
    }
    // No file may stay behind from the failed attempt, or the next start could meet a set that was
    // never finished.
    EXPECT_FALSE(QFileInfo::exists(home.file("SQLData/QuTovu.db")));

    // Without the template the set is built by the schema code, so the same home recovers. The
    // chooser count stays at 1 because it isn't asked again.
    QFile::remove(home.file("Tovu_DB"));
    resetSession();
    auto dm = start();
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(session().DataBaseName, "QuTovu");
    ASSERT_EQ(AccountSets::list(dm->ADObasicDB()).size(), 1u);
    EXPECT_EQ(AccountSets::list(dm->ADObasicDB())[0].DB_ZT, 1);
    EXPECT_EQ(Schema::dataVersion(dm->ADOConnection1()), Schema::kDataVersion);
}

TEST_F(StartupTest, TheDemoSetHoldsWhatAFirstDocumentNeedsAndNothingMore)
{
    // Both ways of making the set must give the same contents; a row added to just one of them
    // fails here.
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(fromTemplate ? "from the template" : "built by the schema code");
        // Each round gets an empty home that takes the place of the fixture's. dm is declared
        // later and so closes its files before this home goes.
        TestHome own;
        resetSession();
        if (fromTemplate) Schema::writeTemplate(own.file("Tovu_DB"));
        auto dm = start();
        DbConnection& db = dm->ADOConnection1();
        // The cash account that Sys_Setup names.
        EXPECT_EQ(db.scalar("select xjyh from Sys_Setup").toString(), "现金");
        const ResultSet acc = db.select("select * from Settlement");
        ASSERT_EQ(acc.rowCount(), 1);
        EXPECT_EQ(acc.at(0, "Settlement").toString(), "现金");
        EXPECT_EQ(acc.at(0, "S_Money").toMoney(), Money());
        // One warehouse, granted to admin.
        const ResultSet ware = db.select("select * from WareBasic");
        ASSERT_EQ(ware.rowCount(), 1);
        EXPECT_EQ(ware.at(0, "W_Name").toString(), "总仓");
        // The length is checked and not the value, which differs from run to run.
        EXPECT_EQ(ware.at(0, "id").toString().size(), 14);
        EXPECT_EQ(db.scalar("select group_concat(U_Name || '/' || w_name) from U_Ware").toString(), "admin/总仓");
        // One default customer of the root type.
        const ResultSet cust = db.select("select * from CustomerBasic");
        ASSERT_EQ(cust.rowCount(), 1);
        EXPECT_EQ(cust.at(0, "C_id").toString(), "00001");
        EXPECT_EQ(cust.at(0, "C_Name").toString(), "零售客户");
        // The first letters of the pinyin of the name, ling shou ke hu.
        EXPECT_EQ(cust.at(0, "C_NameShort").toString(), "LSKH");
        EXPECT_EQ(cust.at(0, "C_Type").toString(), "00000001");
        EXPECT_EQ(cust.at(0, "mr").toInt(), 1);
        EXPECT_EQ(cust.at(0, "C_Money").toMoney(), Money());
        EXPECT_EQ(cust.at(0, "xszk").toMoney(), Money::fromUnits(1));
        // Nothing else: no goods, suppliers, members or documents.
        for (const char* t : {"PartBasic", "ProvideBasic", "Member", "PJ_CK", "PJ_RK", "StockChange"})
            EXPECT_EQ(count(db, QString("select count(*) from %1").arg(t)), 0) << t;
    }
}

TEST_F(StartupTest, NewSetsAreRestoredFromTheTemplateWhenItExists)
{
    {
        DbConnection t(home.file("Tovu_DB"));
        Schema::createAccountSet(t);
        // This table is not part of the schema, so finding it in the new set proves that the set
        // came from the template. The block closes the template before start() reads it.
        t.execute("create table TemplateMark(x integer)");
    }
    auto dm = start();
    EXPECT_EQ(count(dm->ADOConnection1(), "select count(*) from sqlite_master where name='TemplateMark'"), 1);
    EXPECT_EQ(Schema::dataVersion(dm->ADOConnection1()), Schema::kDataVersion);
}

TEST_F(StartupTest, WithoutADefaultSetTheChooserDecidesAndItsCancelEndsTheProgram)
{
    start().reset();
    {
        DbConnection reg(AccountSets::registryFile());
        NewAccountSetParams p;
        p.DB_Name = "第二套";
        p.S_Name = "Shop2";
        AccountSets::create(reg, p);
        // Takes the default mark from both rows, which leaves the choice to the chooser.
        reg.execute("update DBSet set DB_ZT=0");
    }
    resetSession();
    // Picks by index into the list it is shown: with two rows it returns 1, the set added last. A
    // result of -1 means cancel.
    chooser.pick = [](const auto& rows) { return int(rows.size()) - 1; };
    auto dm = start();
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.lastTag, 0);
    ASSERT_EQ(chooser.lastRows.size(), 2u);
    EXPECT_EQ(session().DataBaseName, "Shop2");
    EXPECT_EQ(session().AccountName, "第二套");
    EXPECT_EQ(dm->ADOConnection1().path(), home.file("SQLData/Shop2.db"));
    dm.reset();

    chooser.pick = [](const auto&) { return -1; };
    EXPECT_EQ(endCode([&] { start(); }), 0);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(StartupTest, FailuresOnTheRoadShowTheirMessageAndEndTheProgram)
{
    // A registry that is not a database.
    QDir().mkpath(home.file("SQLData"));
    {
        QFile f(home.file("SQLData/Tovu_DBSetStandard.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists but its content is no SQLite database, so the registry is not made anew
        // over it and the start fails.
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(endCode([&] { start(); }), 1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.last().startsWith("连接数据库错误：")) << msgs.last().toStdString();
    EXPECT_EQ(msgs.shown[0].caption, "系统信息");
    EXPECT_EQ(msgs.shown[0].icon, MessageService::Icon::Information);

    // The default set's file is gone.
    QFile::remove(home.file("SQLData/Tovu_DBSetStandard.db"));
    // With the damaged file removed, this start makes registry and set again and closes them,
    // which the next two failures build on.
    start().reset();
    // The -wal and -shm files belong to the database and go with it. The registry still names the
    // set, so the start must report the loss and not create an empty file in its place.
    for (const char* f : {"SQLData/QuTovu.db", "SQLData/QuTovu.db-wal", "SQLData/QuTovu.db-shm"}) QFile::remove(home.file(f));
    msgs.shown.clear();
    EXPECT_EQ(endCode([&] { start(); }), 1);
    EXPECT_TRUE(msgs.last().startsWith("连接数据库失败：")) << msgs.last().toStdString();

    // A registry row whose database name is not a file name.
    {
        DbConnection reg(AccountSets::registryFile());
        // Joined to the data folder, SQLData/../x.db would land in the home itself. The last check
        // makes sure that no file appeared there.
        reg.execute("update DBSet set S_Name='../x'");
    }
    msgs.shown.clear();
    EXPECT_EQ(endCode([&] { start(); }), 1);
    EXPECT_TRUE(msgs.last().startsWith("连接数据库失败：")) << msgs.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file("x.db")));
}

TEST_F(StartupTest, SettingsAndCompanyGoIntoTheSession)
{
    auto dm = start();
    DbConnection& db = dm->ADOConnection1();
    db.execute("update Sys_Setup set SPid=1, Fkc=1, CK_TS=0, MemberID=1, PurchasePrice_TS=:v0, IC=1, IC_LX=1, IC_DK=3, IC_MM='k9#x'",
               {Money::parse("12.5")});
    db.execute("update Company set C_Name='岚拓通讯', C_Tel='0571-1', C_Net='www.x.cn', C_Image=:v0", {smallJpeg()});
    dm->LoadSettings();
    const auto& p = session().SysParameter;
    // A stored 1 becomes 5 in the session, while a stored 0 stays 0, as the second load below
    // shows.
    EXPECT_EQ(p.SPid, 5);
    EXPECT_TRUE(p.Fkc);
    EXPECT_FALSE(p.CK_TS);
    EXPECT_TRUE(p.MemberID);
    EXPECT_TRUE(p.SMS_TX);
    EXPECT_EQ(p.PurchasePrice_TS, Money::parse("12.5"));
    // The card reader's settings are copied from the table to the ini file, so they are read from
    // there and not from the session.
    IniFile ini = IniFile::sys_Setup();
    EXPECT_TRUE(ini.ReadBool("IC", "ICzt"));
    EXPECT_EQ(ini.ReadInteger("IC", "IClx"), 1);
    EXPECT_EQ(ini.ReadInteger("IC", "ICdk"), 3);
    EXPECT_EQ(ini.ReadString("IC", "ICPWD"), "k9#x");
    EXPECT_EQ(session().CompanyInfo.C_Name, "岚拓通讯");
    EXPECT_EQ(session().CompanyInfo.C_Tel, "0571-1");
    EXPECT_EQ(session().CompanyInfo.C_Net, "www.x.cn");
    EXPECT_EQ(session().CompanyLogo.width, 4);
    EXPECT_EQ(session().CompanyLogo.height, 3);
    // 4 x 3 pixels at 3 bytes make 36, so the rows follow each other without padding.
    EXPECT_EQ(session().CompanyLogo.rgb.size(), 36);

    // SPid off, the card reader off, a damaged picture: no logo, no message.
    db.execute("update Sys_Setup set SPid=0, IC=0");
    // Starts with the marker bytes of a JPEG, so the damage shows only when it is decoded. The
    // length 12 is 4 marker bytes, 7 letters and the closing zero.
    db.execute("update Company set C_Image=:v0", {QByteArray("\xFF\xD8\xFF\xE0garbage", 12)});
    dm->LoadSettings();
    EXPECT_EQ(session().SysParameter.SPid, 0);
    // The default passed is true, so a false can come only from a stored value and not from a
    // missing key.
    EXPECT_FALSE(IniFile::sys_Setup().ReadBool("IC", "ICzt", true));
    EXPECT_TRUE(session().CompanyLogo.isNull());
    // The raw bytes are kept even though they gave no picture.
    EXPECT_FALSE(session().CompanyLogoStream.isEmpty());
    // No picture, no Company row.
    db.execute("delete from Company");
    // Loading without a row must clear what the earlier load left, or the old company name would
    // stay in the session.
    dm->LoadSettings();
    EXPECT_TRUE(session().CompanyLogo.isNull());
    EXPECT_EQ(session().CompanyInfo.C_Name, "");
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(StartupTest, BrokenSysSetupEndsTheProgram)
{
    auto dm = start();
    dm->ADOConnection1().execute("drop table Sys_Setup");
    // Unlike a missing picture or company row, missing settings are fatal: one error message, then
    // the end with code 1.
    EXPECT_EQ(endCode([&] { dm->LoadSettings(); }), 1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.last(), "程序在运行中出现异常，将退出系统！");
    EXPECT_EQ(msgs.shown[0].caption, "系统信息");
    EXPECT_EQ(msgs.shown[0].icon, MessageService::Icon::Error);
}

TEST_F(StartupTest, WriteUseLogWritesOneRowAndNeverRaises)
{
    auto dm = start();
    DbConnection& db = dm->ADOConnection1();
    db.execute("drop table if exists UseLog");
    // Without its table the log entry is lost quietly, since a failed log must not stop the work
    // that wanted to write it.
    EXPECT_NO_THROW(dm->WriteUseLog("退出程序"));
    db.execute("create table UseLog(Date_Time varchar(50), U_Name varchar(50), Content varchar(250))");
    session().UseName = "admin";
    dm->WriteUseLog("退出程序");
    const ResultSet rs = db.select("select * from UseLog");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "U_Name").toString(), "admin");
    EXPECT_EQ(rs.at(0, "Content").toString(), "退出程序");
    // Parsing the text back checks its format without depending on the clock; hh without AM/PM
    // counts 24 hours.
    EXPECT_TRUE(QDateTime::fromString(rs.at(0, "Date_Time").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
}

TEST(SingleInstanceTest, TheSecondLockIsRefusedUntilTheFirstIsReleased)
{
    TestHome home;
    // Both objects live in one process, so the lock has to belong to the object and not merely to
    // the process.
    SingleInstance a, b;
    EXPECT_TRUE(a.tryLock());
    EXPECT_FALSE(b.tryLock());
    a.unlock();
    EXPECT_TRUE(b.tryLock());
}

// Brand files built the way the reseller's tool writes them.
namespace {

// Writes text n with one character per record, in the record's first byte and combined with the
// key by XOR. Text 1 starts at record (1-1)*200+100 = 100, text 4 at record 700. The file grows
// with zeros where needed, so texts can be written in any order.
void putText(QByteArray& file, int n, const QByteArray& gbk, int declaredLength = -1)
{
    const qsizetype start = (qsizetype(n - 1) * 200 + 100) * Brand::kRecordSize;
    // At least one record, so the length field has room even for an empty text.
    const qsizetype end = start + std::max<qsizetype>(gbk.size(), 1) * Brand::kRecordSize;
    if (file.size() < end) file.resize(end, '\0');
    const uint32_t len = uint32_t(declaredLength < 0 ? gbk.size() : declaredLength);
    // The length goes into bytes 4 to 7 of the first record, lowest byte first and without the
    // key: 80 is stored as 50 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) file[start + 4 + i] = char((len >> (8 * i)) & 0xFF);
    for (qsizetype k = 0; k < gbk.size(); ++k)
        file[start + k * Brand::kRecordSize] = char(static_cast<unsigned char>(gbk[k]) ^ Brand::kBrandKey);
}

QByteArray brandFile(const QString& brand, const QString& code = QString::fromLatin1(Brand::kBrandCode))
{
    QByteArray f;
    putText(f, 1, Gbk::encode(brand));
    putText(f, 4, code.toLatin1());
    return f;
}

}  // namespace

TEST(BrandFileTest, BrandTextOnlyFromAValidFile)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool present;
        QString expected;
    };
    QByteArray valid = brandFile("X");
    QByteArray longLength;
    // 80 letters with a matching length of 80, so the cut to 70 is made by the reader and not by
    // the data.
    putText(longLength, 1, Gbk::encode(QString(80, QChar('A'))));
    putText(longLength, 4, QByteArray(Brand::kBrandCode));
    // An empty result covers both a missing file and one that fails validation. The cut at 2010
    // bytes removes the validation code, so the brand must not be shown even where its own bytes
    // can still be read.
    const Case cases[] = {
        {"valid", valid, true, "X"},
        {"chinese with trailing blanks", brandFile("金牌通讯  "), true, "金牌通讯"},
        {"wrong validation code", brandFile("X", "0000000000000000"), true, ""},
        {"short file", valid.left(14000 + 5 * Brand::kRecordSize), true, ""},
        {"cut inside the brand", valid.left(2010), true, ""},
        {"missing file", {}, false, ""},
        {"length above 70 is cut to 70", longLength, true, QString(70, QChar('A'))},
    };
    for (const Case& c : cases) {
        // A new home for each case, so the missing file is not replaced by the one from the case
        // before.
        TestHome home;
        if (c.present) {
            // f is closed at the end of this block, which writes its buffered bytes out before
            // ReadBrandName() opens the file.
            QFile f(home.file("API_USB.DLL"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        EXPECT_EQ(ReadBrandName(), c.expected) << c.name;
    }
}

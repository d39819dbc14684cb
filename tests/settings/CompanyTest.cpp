// The shop's own data: the row replaced as typed, the logo NULL when empty,
// the next print's company block following, a failed save changing nothing.

#include "ProcTables.h"
#include "TestHome.h"
#include "Engines.h"

#include "session/Session.h"
#include "settings/Company.h"
#include "reports/ReportData.h"
#include "reports/ReportRoutines.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>

namespace {

// A 4 x 3 red JPEG.
QByteArray tinyJpeg()
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler must be in place before jpeg_create_compress, which already reports its
    // errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer and may replace it as the image grows, so buf and size are
    // final only after jpeg_finish_compress, and the caller has to free the memory.
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = 4;
    c.image_height = 3;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // Four pixels of three bytes each make 12; the same row is written for all three lines.
    unsigned char row[12] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // QByteArray copies the bytes here, before the buffer is freed.
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buf);
    return out;
}

// Runs each test once per engine on a new database with the program's tables. The session is
// shared by the whole process, so it is reset before and after; the connection closes before its
// database goes away.
class CompanyTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        resetSession();
        base = std::make_unique<TestDatabase>(GetParam(), home, "set.db");
        db = std::make_unique<DbConnection>(base->path());
        ProcTables::create(*db);
    }
    void TearDown() override
    {
        resetSession();
        db.reset();
        base.reset();
    }
    // Joins all rows into one string, each value followed by a bar. The last column tells only
    // whether the logo is NULL, so 0 means a picture is stored.
    QString rows()
    {
        const ResultSet rs = db->select("select C_Name, C_Address, C_PostalCode, C_Tel, C_Fax, C_Net, C_Image is null from Company");
        QString out;
        for (int r = 0; r < rs.rowCount(); ++r)
            for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + '|';
        return out;
    }
    TestHome home;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<DbConnection> db;
};

INSTANTIATE_TEST_SUITE_P(Engines, CompanyTest, QUTOVU_ENGINES);

TEST_P(CompanyTest, SaveReplacesTheRowAndTheNextPrintFollows)
{
    // Two old rows make sure that save clears the whole table and does not merely update one of
    // them.
    db->execute("insert into Company(C_Name) values('旧一'), ('旧二')");
    Company::Record r;
    r.C_Name = QString::fromUtf8("  新华手机店");
    r.C_Address = QString::fromUtf8("人民路1号");
    r.C_PostalCode = "100000";
    r.C_Tel = "010-1234";
    r.C_Fax = "010-5678";
    r.C_Net = "www.example.cn";
    r.C_Image = tinyJpeg();
    Company::save(*db, r);
    EXPECT_EQ(rows(), QString::fromUtf8("  新华手机店|人民路1号|100000|010-1234|010-5678|www.example.cn|0|"));
    const Company::Record back = Company::load(*db);
    EXPECT_EQ(back.C_Image, tinyJpeg());
    EXPECT_TRUE(Company::isJpeg(back.C_Image));

    ReportData data;
    ReportRoutines::LoadReport(data);
    ASSERT_TRUE(data.variable(QString::fromUtf8("单位名称")));
    EXPECT_EQ(*data.variable(QString::fromUtf8("单位名称")), QString::fromUtf8("  新华手机店"));
    EXPECT_EQ(*data.variable(QString::fromUtf8("传真号码")), "010-5678");
    ASSERT_TRUE(data.picture("Picture1"));
    EXPECT_EQ(data.picture("Picture1")->encoded, tinyJpeg());
    // The width is that of the tiny JPEG, so the session holds a decoded logo and not just its
    // bytes.
    EXPECT_EQ(session().CompanyLogo.width, 4);

    // No picture: NULL, and the next print has none.
    r.C_Image.clear();
    Company::save(*db, r);
    EXPECT_EQ(db->scalar("select count(*) from Company where C_Image is null").toInt(), 1);
    ReportData after;
    ReportRoutines::LoadReport(after);
    // The picture entry itself remains in the report data; only its content is empty.
    EXPECT_TRUE(after.picture("Picture1")->encoded.isEmpty());
    EXPECT_TRUE(session().CompanyLogo.isNull());
}

TEST_P(CompanyTest, FailedSaveKeepsRowAndSessionCopies)
{
    Company::Record r;
    r.C_Name = QString::fromUtf8("老店");
    r.C_Image = tinyJpeg();
    Company::save(*db, r);
    const QString before = rows();
    // Fails the first statement of the save, then the second, so an error after part of the work
    // must also bring the old row back.
    for (int n = 1; n <= 2; ++n) {
        Company::Record other;
        other.C_Name = QString::fromUtf8("新店");
        db->failAtStatement(n);
        EXPECT_ANY_THROW(Company::save(*db, other)) << n;
        // Switched off before rows() runs, so that its select cannot be the statement that fails.
        db->failAtStatement(0);
        EXPECT_EQ(rows(), before) << n;
        // The session copies may change only once the save has succeeded; otherwise prints would
        // show a name the database does not hold.
        EXPECT_EQ(session().CompanyInfo.C_Name, QString::fromUtf8("老店"));
        EXPECT_EQ(session().CompanyLogoStream, tinyJpeg());
    }
}

}  // namespace

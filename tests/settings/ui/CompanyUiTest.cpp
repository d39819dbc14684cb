// The company dialog: a bitmap logo stored as JPEG and shown again, another
// picture format refused with the old logo kept, an emptied picture stored
// as NULL, texts with leading blanks, its place behind the menu, and a
// screenshot with a logo.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"
#include "settings/ui/CompanyScreen.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

// Drives the company dialog over a started program and follows a logo from picture file to dialog,
// database column and session, then back into a second dialog. Opening or clearing a picture
// changes only the dialog; the save writes the row and refreshes the session's company data. The
// second dialog depends on what the first one stored, so the two blocks must stay in this order.
class CompanyUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is filled from index 1: all[0] goes to Popedom[1] and all[6] to Popedom[7]. The
        // rights list must hold at least seven entries.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
    }
    QString picture(const char* name, const char* format)
    {
        QImage img(120, 60, QImage::Format_RGB32);
        img.fill(QColor(20, 90, 200));
        QPainter p(&img);
        p.fillRect(10, 10, 40, 40, QColor(250, 200, 0));
        // The painter must let go of the image before it is saved.
        p.end();
        const QString path = home.file(QString::fromLatin1(name));
        // Qt may have no writer for the format, in which case a short raw file takes its place.
        // The explicit length 10 is needed because the data starts with a zero byte and would
        // otherwise be read as an empty string.
        if (!img.save(path, format)) writeFile(path, QByteArray("\0\0\1\0\1\0\20\20\0\0", 10));
        return path;
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(CompanyUiTest, LogoAndTexts)
{
    {
        TF_Company dlg(db());
        dlg.show();
        typeText(dlg.AdvEdit1, "  小王手机店");
        typeText(dlg.AdvEdit6, "www.xw.cn");
        ASSERT_TRUE(dlg.openPicture(picture("logo.bmp", "BMP")));
        const QByteArray shown = dlg.picture();
        // FF D8 opens a JPEG stream, so the bitmap was converted on opening, before any save.
        EXPECT_EQ(shown.left(2), QByteArray("\xFF\xD8"));
        // An icon leaves the picture as it was.
        EXPECT_FALSE(dlg.openPicture(picture("logo.ico", "ICO")));
        EXPECT_FALSE(msgs.last().isEmpty());
        EXPECT_EQ(dlg.picture(), shown);
        EXPECT_TRUE(saveScreenshot(&dlg, QStringLiteral("TF_Company.png")));
        // The key press is meant for the active window, so the dialog is activated first.
        QApplication::setActiveWindow(&dlg);
        QTest::keyClick(&dlg, Qt::Key_F5);
        EXPECT_EQ(msgs.last(), "保存成功！");
        EXPECT_FALSE(dlg.isVisible());
    }
    const QByteArray stored = db().scalar("select C_Image from Company").toBlob();
    EXPECT_EQ(stored.left(2), QByteArray("\xFF\xD8"));
    EXPECT_EQ(db().scalar("select C_Name from Company").toString(), "  小王手机店");
    EXPECT_EQ(session().CompanyInfo.C_Net, "www.xw.cn");
    EXPECT_EQ(session().CompanyLogo.width, 120);
    {
        TF_Company again(db());
        // Equal bytes show that loading does not compress the logo again, which would lose quality
        // with each save.
        EXPECT_EQ(again.picture(), stored);
        EXPECT_EQ(again.AdvEdit1->text(), "  小王手机店");
        QImage back;
        ASSERT_TRUE(back.loadFromData(again.picture(), "JPG"));
        EXPECT_EQ(back.size(), QSize(120, 60));
        again.N2->trigger();
        EXPECT_TRUE(again.picture().isEmpty());
        again.Button1->click();
    }
    // The cleared picture reaches the column as NULL, not as an empty blob.
    EXPECT_TRUE(db().scalar("select C_Image from Company").isNull());
    EXPECT_TRUE(session().CompanyLogo.isNull());
}

TEST_F(CompanyUiTest, OpensBehindTheMenu)
{
    registerMainCommands();
    TForm1 w(&chooser);
    bool opened = false;
    // The handler is set before the command runs, because the modal dialog holds up run() until
    // the handler rejects it.
    whenModal("F_Company", [&](QWidget* d) {
        opened = true;
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(screens().run("menu.Company"));
    EXPECT_TRUE(opened);
}

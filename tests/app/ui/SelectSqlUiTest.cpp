// The server password dialog offscreen. The test server of the run trusts
// its local connections (any password is taken), so the refusal is shown
// with a port where no server listens: the connection fails the same way
// and the dialog must report it and write nothing.
#include "Engines.h"
#include "StartupUiSupport.h"

#include "app/ui/SelectSqlDialog.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "session/ServerSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

namespace {

QString testServer() { return testServerConninfo(); }

QString part(const QString& conninfo, const char* key)
{
    return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(QLatin1String(key))).match(conninfo).captured(1);
}

// A local port on which nothing listens.
int closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free one.
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which the probe has no port to tell.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SelectSqlUiTest : public StartupFixture {};

TEST_F(SelectSqlUiTest, RefusedConnectionShowsItsTextAndWritesNothingThenTheRightOneIsSavedProtected)
{
    const QString ci = testServer();
    ASSERT_FALSE(ci.isEmpty()) << "no PostgreSQL test server: run the tests through ctest or scripts/test.sh";
    // The test types no user name into the dialog, so it is stored beforehand. The copy of the
    // file is taken after this, so the later comparison shows only what the dialog wrote.
    IniFile(home.file("SysSetup.ini")).WriteString("Server", "S_User", part(ci, "user"));
    const QByteArray before = fileText(home.file("SysSetup.ini"));

    TF_SelectSQL dlg;
    dlg.show();
    EXPECT_EQ(dlg.Edit2->text(), "5432");
    EXPECT_EQ(dlg.Edit1->echoMode(), QLineEdit::Password);
    dlg.ComboBox1->setEditText("127.0.0.1");
    dlg.Edit2->setText(QString::number(closedPort()));
    QTest::keyClicks(dlg.Edit1, "Pw-secret9");
    EXPECT_TRUE(saveScreenshot(&dlg, "F_SelectSQL.png"));

    QTest::keyClick(dlg.Edit1, Qt::Key_Return);
    // Stops the test here if no message came, since the next lines read the first one.
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].caption, "连接失败");
    EXPECT_FALSE(msgs.shown[0].text.isEmpty());
    EXPECT_FALSE(msgs.shown[0].text.contains("Pw-secret9"));
    EXPECT_TRUE(dlg.isVisible());
    // Still 0, the value of a dialog that has not been accepted.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(fileText(home.file("SysSetup.ini")), before);

    // Only host and port are corrected. The password typed earlier stays in its box and is the one
    // that gets saved.
    dlg.ComboBox1->setEditText(part(ci, "host"));
    dlg.Edit2->setText(part(ci, "port"));
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    // Still the one message of the refusal: success adds none.
    EXPECT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));

    const QByteArray written = fileText(home.file("SysSetup.ini"));
    EXPECT_FALSE(written.contains("Pw-secret9"));
    EXPECT_TRUE(written.contains("Engine=postgresql"));
    EXPECT_TRUE(written.contains("S_Pass=enc1:"));
    // Reading the settings back shows that the protected text in the file turns into the typed
    // password again.
    const ServerSettings s = ServerSettings::read();
    EXPECT_TRUE(s.server);
    EXPECT_EQ(s.host, part(ci, "host"));
    EXPECT_EQ(s.port, part(ci, "port").toInt());
    EXPECT_EQ(s.password, "Pw-secret9");
}

TEST_F(SelectSqlUiTest, EscAndQuitEndTheProgram)
{
    // The first pass leaves by Esc and the second by the button, each on a fresh dialog; both must
    // end the program with code 0.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        TF_SelectSQL dlg;
        dlg.show();
        EXPECT_EQ(endCode([&] {
                      if (way == 0) QTest::keyClick(&dlg, Qt::Key_Escape);
                      else QTest::mouseClick(dlg.Button2, Qt::LeftButton);
                  }),
                  0);
    }
    // Checked after both ways, so neither may have created the file.
    EXPECT_FALSE(QFile::exists(home.file("SysSetup.ini")));
}

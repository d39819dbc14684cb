// The data maintenance windows: the backup window (manual backup, its
// settings, the test send to a loopback mail server), the exit backup on
// the main window's close, the restore and the initialisation, with their
// screenshots.

#include "StartupUiSupport.h"
#include "SmtpTestServer.h"

#include "app/ui/AccountDialogs.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "session/Rights.h"
#include "settings/Backup.h"
#include "settings/Initialization.h"
#include "settings/Restore.h"
#include "settings/ui/MaintenanceScreens.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <thread>

namespace {

// Works the backup, exit backup, restore and initialisation windows by their own widgets, then
// looks for the outcome in SysSetup.ini, in the files on disk and in the account set's tables. The
// messages of a window land in msgs, where a queued answer decides a question in advance. A modal
// window blocks the call that opens it, so its whenModal handler has to be set before the click or
// close that brings it up. A test that builds a main window lets go of the fixture's data module
// first, since the main window brings its own.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Opens an account set for each test and signs in an operator with all rights, so a refusal in a
// test comes from what that test itself took away.
class MaintenanceUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The rights list counts from 0 and the session's groups from 1: all[0] goes to
        // Popedom[1], all[6] to Popedom[7].
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    QStringList files(const QString& dir, const QString& pattern = "*")
    {
        return QDir(dir).entryList({pattern}, QDir::Files);
    }
    // Owned here and reached through db(). After dm.reset() db() has nothing to dereference, so
    // such a test must go through the main window's own dm().
    std::unique_ptr<TDM> dm;
};

TEST_F(MaintenanceUiTest, BackupWindow)
{
    IniFile ini = IniFile::sysSetup();
    // Both values have to be stored before the window is built, because the checks after show()
    // expect to find them loaded.
    ini.WriteString("F_Bf", "AdvEdit8", "old@example.com");
    ini.WriteBool("F_Bf", "CheckBox3", false);
    TF_Bf dlg(db().path());
    dlg.show();
    EXPECT_TRUE(dlg.Edit1->text().isEmpty());
    EXPECT_EQ(dlg.AdvEdit8->text(), "old@example.com");
    // No port is written by this test, so 25 is what the window offers by itself.
    EXPECT_EQ(dlg.AdvEdit5->text(), "25");

    // An empty folder is refused; nothing is written anywhere.
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), "请选择备份的路径！");
    EXPECT_TRUE(dlg.isVisible());

    // Settings: CheckBox2 at once, the rest on 保存; the recipients only
    // while CheckBox3 is ticked; the password protected.
    dlg.CheckBox2->click();
    EXPECT_TRUE(IniFile::sysSetup().ReadBool("F_Bf", "CheckBox2", false));
    dlg.CheckBox1->setChecked(true);
    dlg.AdvEdit2->setText(home.path());
    dlg.AdvEdit3->setText("4");
    dlg.AdvEdit8->setText("new@example.com");
    typeText(dlg.AdvEdit4, "127.0.0.1");
    typeText(dlg.AdvEdit6, "shop@example.com");
    typeText(dlg.AdvEdit7, "mail-secret");
    // CheckBox1 is already ticked on screen, yet the file still says no: the tick must wait for
    // Button2.
    EXPECT_FALSE(IniFile::sysSetup().ReadBool("F_Bf", "CheckBox1", false));
    dlg.Button2->click();
    EXPECT_EQ(msgs.last(), "保存成功！");
    ini = IniFile::sysSetup();
    EXPECT_TRUE(ini.ReadBool("F_Bf", "CheckBox1", false));
    EXPECT_EQ(ini.ReadInteger("F_Bf", "AdvEdit3", 0), 4);
    EXPECT_EQ(ini.ReadString("F_Bf", "AdvEdit8"), "old@example.com");
    EXPECT_EQ(ini.ReadString("F_Bf", "SmtpHost"), "127.0.0.1");
    // Two halves of one rule: the raw bytes of the file must not show the password, while
    // backupMailSettings() must still get it back from the same file for sending.
    EXPECT_FALSE(fileBytes(home.file("SysSetup.ini")).contains("mail-secret"));
    EXPECT_EQ(backupMailSettings(ini).password, "mail-secret");
    EXPECT_TRUE(dlg.AdvEdit7->text().isEmpty());  // never shown again
    // A bad recipient is refused while CheckBox3 is ticked.
    dlg.CheckBox3->setChecked(true);
    dlg.AdvEdit8->setText("boss");
    dlg.Button2->click();
    EXPECT_TRUE(msgs.last().startsWith("接收邮箱地址不正确")) << msgs.last().toStdString();
    // The refusal has to come before the write: the stored recipient is the one from before "boss"
    // was typed.
    EXPECT_EQ(IniFile::sysSetup().ReadString("F_Bf", "AdvEdit8"), "old@example.com");
    dlg.CheckBox3->setChecked(false);
    dlg.AdvEdit8->setText("boss@example.com");

    EXPECT_TRUE(saveScreenshot(&dlg, "TF_Bf.png"));

    // The manual backup into a folder.
    QDir().mkpath(home.file("manual"));
    dlg.Edit1->setText(home.file("manual"));
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), "备份完成！");
    EXPECT_FALSE(dlg.isVisible());
    const QStringList made = files(home.file("manual"), "*.Dat");
    ASSERT_EQ(made.size(), 1);
    // Only the first eight characters of the name are compared, so the rest of the stamp may have
    // moved on between the backup and this line.
    EXPECT_TRUE(made[0].startsWith(backupNameStamp(QDateTime::currentDateTime()).left(8)));
}

// Button1's click returns only when the backup is over, so the progress dialog can be seen solely
// from inside that call. A timer does the looking and collects the values for the checks
// afterwards.
TEST_F(MaintenanceUiTest, BackupShowsItsProgressAndAFailureItsMessage)
{
    // Pages enough for several steps of the copy.
    db().executeScript("create table Filler(b text);");
    db().begin();
    // 12000 rows of 1000 characters make about 12 million characters of data, and the single
    // transaction around them keeps the filling quick.
    for (int i = 0; i < 12000; ++i) db().execute("insert into Filler(b) values(:v0)", {QString(1000, QChar('a' + i % 26))});
    db().commit();
    TF_Bf dlg(db().path());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Events keep coming while the backup runs: a timer looks at the dialog.
    std::vector<int> values;
    bool shot = false;
    QTimer look;
    // Interval 0 fires on each pass of the event loop. If the backup stopped handling events,
    // nothing would be collected and the check for an empty list would fail.
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* p = dlg.findChild<QProgressDialog*>("BackupProgress");
        // The timer also fires before the dialog exists and after it has gone; those rounds add
        // nothing.
        if (!p || !p->isVisible()) return;
        values.push_back(p->value());
        // Waits for a value above 0 so that the picture shows a bar under way, and tries again on
        // the next round if saving failed.
        if (!shot && p->value() > 0) shot = saveScreenshot(p, "TF_Bf_progress.png");
    });
    look.start();
    QDir().mkpath(home.file("manual"));
    dlg.Edit1->setText(home.file("manual"));
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), "备份完成！");
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(shot);
    // Equal neighbours are fine, since the timer may look twice within one step; a value that
    // falls back is not.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.back(), 0);
    // The dialog must be destroyed, not just hidden, by the time the click returns: a hidden one
    // would still be found by its name.
    EXPECT_EQ(dlg.findChild<QProgressDialog*>("BackupProgress"), nullptr);

    // A folder that cannot be written: the dialog goes, the failure shows
    // and the window stays.
    TF_Bf again(db().path());
    again.show();
    again.Edit1->setText(home.file("no/such/folder"));
    values.clear();
    again.Button1->click();
    // The last message so far was the success of the first backup, so a different one also proves
    // that the failed run reported something. Its exact wording is left open.
    EXPECT_NE(msgs.last(), "备份完成！");
    EXPECT_FALSE(msgs.last().isEmpty());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.findChild<QProgressDialog*>("BackupProgress"), nullptr);
    look.stop();
}

// The step function is called from a foreign thread, while widgets may only be touched in the
// thread of the user interface. The test therefore checks that the reports cross over and that the
// last one takes the dialog away.
TEST_F(MaintenanceUiTest, PackingProgressClosesWhenThePackingEnds)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const BackupSteps steps = packingProgress(&window);
    // Told from the mail thread.
    std::thread([steps] { steps(250, 1000); }).join();
    // join() only says that the report was made. The dialog appears once this thread handles its
    // events, which QTRY_VERIFY does while it waits.
    QTRY_VERIFY(window.findChild<QProgressDialog*>("PackingProgress") != nullptr);
    auto* p = window.findChild<QProgressDialog*>("PackingProgress");
    EXPECT_EQ(p->value(), 250);
    EXPECT_TRUE(saveScreenshot(p, "TEmail_packing.png"));
    // 1000 of 1000 ends the packing; the 1 of 1 that follows is a second finished report, and it
    // must not leave a dialog standing either.
    std::thread([steps] {
        steps(1000, 1000);
        steps(1, 1);
    }).join();
    QTRY_VERIFY(window.findChild<QProgressDialog*>("PackingProgress") == nullptr);
}

TEST_F(MaintenanceUiTest, TestSendReachesALoopbackServerAlsoUntickedAndTwice)
{
    const QString cert = home.file("cert.pem"), key = home.file("key.pem");
    ASSERT_TRUE(SmtpServer::makeCertificate(cert, key));
    // The 2 matches the two sends below, whose sessions waitAll() hands back together.
    SmtpServer server(true, cert, key, 2);
    IniFile ini = IniFile::sysSetup();
    // The certificate was made a moment ago and no system store knows it, so the client is told to
    // accept it as its authority. It has to be in the file before the sending starts.
    ini.WriteString("F_Bf", "SmtpCaFile", cert);
    QDir().mkpath(home.file("timed"));
    TF_Bf dlg(db().path());
    dlg.show();
    dlg.AdvEdit2->setText(home.file("timed"));
    dlg.AdvEdit4->setText("127.0.0.1");
    dlg.AdvEdit5->setText(QString::number(server.port()));
    dlg.AdvEdit6->setText("shop@example.com");
    dlg.AdvEdit7->setText("mail-secret");
    dlg.AdvEdit8->setText("boss@example.com");
    // The test send takes the recipient from the box even though CheckBox3, which governs the
    // saving of recipients, is off.
    ASSERT_FALSE(dlg.CheckBox3->isChecked());
    dlg.Button3->click();
    EXPECT_EQ(msgs.last(), "邮件已经发送，请稍后查看邮箱！");
    // A second send of the same minute's backup overlaps the first.
    dlg.Button3->click();
    EXPECT_EQ(msgs.last(), "邮件已经发送，请稍后查看邮箱！");
    EXPECT_TRUE(dlg.isVisible());
    // Collected after both clicks, so the sessions are complete before their contents are
    // compared.
    const auto seen = server.waitAll();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) {
        // The password may only travel once the connection is encrypted.
        EXPECT_TRUE(s.tlsAtAuth);
        EXPECT_EQ(s.password, "mail-secret");
        EXPECT_EQ(s.recipients, QStringList{"<boss@example.com>"});
        // The closing quote in the searched text pins the end of the attachment's name: it must
        // end in .Dat.zipx, not merely contain it.
        EXPECT_TRUE(s.data.contains(".Dat.zipx\"")) << s.data.left(400).toStdString();
    }
    // Two sends but one .Dat, because both backups go by the same name.
    EXPECT_EQ(files(home.file("timed"), "*.Dat").size(), 1);

    // Without a folder the test fails with its message.
    dlg.AdvEdit2->clear();
    dlg.Button3->click();
    // The message speaks of the backup and not of the mail: without a folder the run ends before
    // there is anything to send.
    EXPECT_EQ(msgs.last(), "备份数据库失败！");
}

// Closing the main window runs the offer inside close(), so everything the exit dialog should do
// is laid down beforehand in the whenModal handler.
TEST_F(MaintenanceUiTest, ExitBackupOnTheMainWindowsClose)
{
    // The fixture's hold on the account set ends before the main window opens its own.
    dm.reset();
    IniFile::sysSetup().WriteBool("F_Bf", "CheckBox2", true);
    auto w = std::make_unique<TForm1>(&chooser);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Building the main window is what registers these screens; close() later depends on F_AutoBf
    // being among them.
    for (const char* f : {"F_Bf", "F_AutoBf", "F_Restore", "F_Set_Initialization"}) EXPECT_TRUE(screens().hasScreen(f)) << f;
    bool opened = false;
    whenModal("F_AutoBf", [&](QWidget* m) {
        opened = true;
        auto* dlg = static_cast<TF_AutoBf*>(m);
        EXPECT_TRUE(dlg->CheckBox1->isChecked());
        EXPECT_TRUE(saveScreenshot(dlg, "TF_AutoBf.png"));
        // A typed a.Dat becomes a.Dat.Dat; a cancelled dialog does nothing.
        dlg->chooseFile = [](const QString&) { return QString(); };
        dlg->Button1->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->chooseFile = [this](const QString& proposed) {
            // The proposal is the bare stamp without an ending. The ending is added to whatever
            // comes back, which is why the file is looked for as a.Dat.Dat.
            EXPECT_EQ(proposed, backupNameStamp(QDateTime::currentDateTime()));
            return home.file("a.Dat");
        };
        dlg->Button1->click();
    });
    // One yes, queued for the question asked on the way out.
    msgs.answers = {true};
    w->close();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(msgs.last(), "备份完成！");
    EXPECT_TRUE(QFile::exists(home.file("a.Dat.Dat")));
    w.reset();

    // Unticking the box in the window ends the offer; Esc closes it and the
    // program still closes.
    auto again = std::make_unique<TForm1>(&chooser);
    again->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
    // CheckBox2 is still on from the first round, so the offer comes up again and can be switched
    // off here.
    whenModal("F_AutoBf", [](QWidget* m) {
        static_cast<TF_AutoBf*>(m)->CheckBox1->click();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    msgs.answers = {true};
    again->close();
    EXPECT_FALSE(again->isVisible());
    // The default passed is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(IniFile::sysSetup().ReadBool("F_Bf", "CheckBox2", true));
}

// The backup is made and packed first and the log row added afterwards. The row can thus only
// vanish if the restore really put the older state back.
TEST_F(MaintenanceUiTest, RestoreWindow)
{
    const QString bak = home.file("x.Dat");
    backupSetFile(db().path(), bak);
    QString zipx;
    PackFileZipx(bak, zipx);
    db().execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-05 10:00:00','admin','备份后的改动')");
    {
        // The log writer is handed in by the caller. Its entry must be written after the restore,
        // or it would be lost with the replaced data; the query for the newest row below checks
        // this.
        TF_Restore dlg(db(), [this](const QString& t) { dm->WriteUseLog(t); });
        dlg.show();
        dlg.chooseFile = [&] { return zipx; };
        dlg.SpeedButton1->click();
        EXPECT_EQ(dlg.Edit1->text(), zipx);
        EXPECT_TRUE(saveScreenshot(&dlg, "TF_Restore.png"));
        dlg.Button1->click();
        EXPECT_EQ(msgs.last(), Restore::doneText());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(db().scalar("select count(*) from UseLog where Content='备份后的改动'").toInt(), 0);
    EXPECT_EQ(db().scalar("select Content from UseLog order by rowid desc limit 1").toString(), "恢复数据库。" + zipx);
    {
        TF_Restore dlg(db(), {});
        dlg.show();
        writeFile(home.file("notes.txt"), "不是备份");
        dlg.Edit1->setText(home.file("notes.txt"));
        dlg.Button1->click();
        EXPECT_EQ(msgs.last(), Restore::failurePrefix() + Restore::notOursText());
        // last() gives only the text of a message; the caption is read from the full record.
        EXPECT_EQ(msgs.shown.back().caption, "系统信息");
        EXPECT_FALSE(dlg.isVisible());  // closes after every attempt
    }
}

TEST_F(MaintenanceUiTest, InitialisationWindow)
{
    db().execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-05 10:00:00','admin','旧日志')");
    TF_Set_Initialization dlg(db(), "admin");
    dlg.show();
    EXPECT_TRUE(dlg.RadioButton1->isChecked());
    EXPECT_EQ(dlg.DateTimePicker1->date(), QDate::currentDate());
    // The date boxes follow the mode: they are locked under RadioButton1, and RadioButton4 frees
    // DateTimePicker2.
    EXPECT_FALSE(dlg.DateTimePicker1->isEnabled());
    dlg.RadioButton4->click();
    EXPECT_TRUE(dlg.DateTimePicker2->isEnabled());
    EXPECT_TRUE(saveScreenshot(&dlg, "TF_Set_Initialization.png"));
    dlg.RadioButton1->click();
    EXPECT_FALSE(dlg.DateTimePicker2->isEnabled());
    // Without the right nothing changes and the window stays.
    QString rights = Rights::allRights()[0];
    // kRight counts the rights from 1 and the string from 0, hence the minus 1.
    rights[Initialization::kRight - 1] = '0';
    session().Popedom[Rights::Setup] = rights;
    dlg.Button1->click();
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(db().scalar("select count(*) from UseLog where Content='旧日志'").toInt(), 1);
    session().Popedom[Rights::Setup] = Rights::allRights()[0];
    dlg.Button1->click();  // mode 1 without a question
    EXPECT_EQ(msgs.last(), Initialization::doneText());
    EXPECT_FALSE(dlg.isVisible());
    // The old row is gone, and the one left is the entry about the clearing itself, so it has to
    // be written after the log was emptied.
    EXPECT_EQ(db().scalar("select count(*) from UseLog").toInt(), 1);
    EXPECT_EQ(db().scalar("select Content from UseLog").toString(), "清除所有信息，只保留基本信息");
}

// Uses the real chooser dialog in place of the fixture's, because the Esc key has to reach an
// actual window.
TEST_F(MaintenanceUiTest, EscInTheSwitchChooserOnlyClosesIt)
{
    dm.reset();
    AccountChooserDialog real;
    TForm1 w(&real);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The address is kept to show that the cancelled switch did not exchange the connection; the
    // closing query then shows that it still answers.
    DbConnection* before = &w.dm()->ADOConnection1();
    const QString pane = w.RzStatusPane2->text();
    bool shown = false;
    whenModal("F_Account", [&](QWidget* m) {
        shown = true;
        QTest::keyClick(m, Qt::Key_Escape);
    });
    w.Label1Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(&w.dm()->ADOConnection1(), before);
    EXPECT_EQ(w.RzStatusPane2->text(), pane);
    EXPECT_EQ(w.dm()->ADOConnection1().scalar("select count(*) from Sys_Setup").toInt(), 1);
}

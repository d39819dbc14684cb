/*
 * Checks the timed backup and the birthday messages of the main window. Settings come from the ini
 * file for the backup and from the account set's SMS_SYS table for birthdays, and they decide
 * which timers run. The first test calls the timer handlers directly, so nothing waits for an hour
 * to pass. The second switches sets and looks at the timers after each switch.
 */
#include "StartupUiSupport.h"

#include "core/IniFile.h"
#include "devices/SmsGateway.h"
#include "app/ui/MainWindow.h"
#include "session/AccountSets.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

class TimedJobsTest : public StartupFixture {};

TEST_F(TimedJobsTest, BackupTimerWritesTheDatFileAndBirthdayTimerSendsOnce)
{
    // The backup settings are written before the window exists because its constructor arms Timer1
    // from them. AdvEdit3 counts hours: 1 gives an interval of 3600000 ms.
    IniFile ini = IniFile::sysSetup();
    QDir().mkpath(home.file("bak"));
    ini.WriteBool("F_Bf", "CheckBox1", true);
    ini.WriteInteger("F_Bf", "AdvEdit3", 1);
    ini.WriteString("F_Bf", "AdvEdit2", home.file("bak"));
    auto gw = std::make_shared<LocalSmsGateway>();
    gw->createAccount("shop", "pw", 1000);
    ASSERT_EQ(gw->SkInit("127.0.0.1:9", "shop", "pw"), SmsCode::Ok);
    // The gateway is shared by the whole program, so the test sets it back to null at the end.
    setSmsGateway(gw);

    TForm1 w(&chooser);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 3600000);
    w.Timer1Timer();
    const QStringList files = QDir(home.file("bak")).entryList({"*.Dat"});
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(QFileInfo(home.file("bak/" + files[0])).size(), 0);

    DbConnection& db = w.dm()->ADOConnection1();
    // The birthday is stored as month and day without a year, so today's date matches.
    db.execute("insert into Member(M_ID,M_Name,M_Tel,M_Birthday,BirState) values('8001','王五','13800000001',:v0,0)",
               {QDate::currentDate().toString("MM-dd")});
    // Set after the window is made, because opening a set loads these session values from its
    // database and would overwrite them.
    SessionState& s = session();
    s.SmsSetup.SMS_Name = "shop";
    s.SmsSetup.SMS_Pass = "pw";
    s.SmsSetup.hysr = true;
    s.SmsSetup.hysr_nr = "<会员姓名>生日快乐";
    w.Timer5Timer();
    w.Timer5Timer();  // a second run the same day sends nothing
    EXPECT_EQ(db.scalar("select count(*) from SMS_Record where bz='生日提醒'").toInt(), 1);
    // The year of the last greeting is kept with the member; it matches the current year after the
    // first run, and the second run adds no record.
    EXPECT_EQ(db.scalar("select SrSMS_ZT from Member where M_ID='8001'").toString(), QString::number(QDate::currentDate().year()));
    setSmsGateway(nullptr);
}

TEST_F(TimedJobsTest, TimersAreArmedAgainFromTheSetSwitchedTo)
{
    {
        auto dm = start();
        addAccountSet(*dm, "分店", "Branch");
        DbConnection branch(AccountSets::databaseFile("Branch"), DbConnection::Mode::OpenExisting);
        // Only Branch wants birthday messages; the demo set keeps them off, so the two sets differ
        // in just this.
        branch.execute("update SMS_SYS set hysr = 1");
    }
    TForm1 w(&chooser);
    EXPECT_FALSE(session().SmsSetup.hysr);
    EXPECT_FALSE(w.Timer5->isActive());
    EXPECT_FALSE(w.Timer1->isActive());
    // The timed backup's settings changed meanwhile.
    IniFile ini = IniFile::sysSetup();
    // Timer1 was found inactive above, so it can only become active through a switch that reads
    // the ini file again.
    ini.WriteBool("F_Bf", "CheckBox1", true);
    ini.WriteInteger("F_Bf", "AdvEdit3", 2);
    // The order matters: going to Branch must start Timer5, and going back to QuTovu must stop it
    // again.
    for (const char* set : {"Branch", "QuTovu"}) {
        SCOPED_TRACE(set);
        chooser.choose(set);
        w.Label1Click();
        EXPECT_EQ(session().DataBaseName, set);
        // QLatin1String compares the text; == on two char pointers would compare addresses.
        const bool birthdays = QLatin1String(set) == QLatin1String("Branch");
        EXPECT_EQ(session().SmsSetup.hysr, birthdays);
        EXPECT_EQ(w.Timer5->isActive(), birthdays);
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(w.Timer1->interval(), 2 * 3600000);
    }
}

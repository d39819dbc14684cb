// The account-set switch: another set is entered only through a login in
// it, and then everything the session holds comes from that set; a cancel,
// a refused login or a failure leaves the set in use and the session as
// they were.

#include "StartupFixture.h"
#include "session/Login.h"
#include "db/LoginMarker.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A marker is named "QuTovu" followed by the operator's name, as in "QuTovu王五" further down.
const QString kAdminMarker = QStringLiteral("QuTovuadmin");

// Sets up two account sets, with admin logged in to QuTovu and Branch left closed. The two differ
// in company, options, SMS name, warehouse, categories and operators, so a value carried over from
// the wrong set is noticed.
class AccountSwitchTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        // These edits come before the login and LoadSettings() below, which copy them into the
        // session. The assertion at the end of SetUp confirms that they arrived.
        DbConnection& a = dm->ADOConnection1();
        a.execute("update Company set C_Name='总店公司'");
        a.execute("update SMS_SYS set SMS_Name='a-account'");

        NewAccountSetParams p;
        p.DB_Name = "分店";
        p.S_Name = "Branch";
        AccountSets::create(dm->ADObasicDB(), p);
        DbConnection b(home.file("SQLData/Branch.db"), DbConnection::Mode::OpenExisting);
        b.execute("update Company set C_Name='分店公司'");
        b.execute("update Sys_Setup set Fkc=1, SPid=1");
        b.execute("update SMS_SYS set SMS_Name='b-account'");
        b.execute("update WareBasic set W_Name='分仓'");
        b.execute("update U_Ware set w_name='分仓'");
        b.execute("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000002','配件',0,0)");
        b.execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt) values('02','王五','b1',1,1)");
        // These two session values come from no set. They are given recognisable values here so
        // that the tests can tell whether a switch wiped them.
        session().OEMBrand = true;
        session().ChartColors = kChartColors;

        // loginAs() only builds the function, and the second pair of parentheses runs it on the
        // data module.
        ASSERT_TRUE(loginAs("admin", "")(*dm));
        dm->LoadSettings();
        ASSERT_EQ(session().CompanyInfo.C_Name, "总店公司");
    }
    void TearDown() override
    {
        dm.reset();
        StartupFixture::TearDown();
    }

    // A login in the set the data module has open, as the dialog runs it
    // at the shift handover.
    static TDM::SwitchLogin loginAs(const QString& name, const QString& password)
    {
        // Name and password are captured by value because the function is kept and run later. The
        // operator is looked up at that moment, in whichever set the data module then has open. A
        // name that set does not know gives false, the same as a refused login.
        return [=](TDM& d) {
            for (const auto& op : Login::loadOperators(d.ADOConnection1()))
                if (op.name == name) return Login::login(d, op, password, true).ok;
            return false;
        };
    }
    void choose(const char* sName) { chooser.choose(QString::fromUtf8(sName)); }
    // Whether the marker of that name on that set is held (by anyone).
    bool markerHeld(const QString& file, const QString& marker = kAdminMarker)
    {
        // A set whose file is gone holds no marker. Returning here also keeps the probe from
        // opening a path that one of the cases has deleted on purpose.
        if (!QFileInfo::exists(home.file(file))) return false;
        DbConnection probe(home.file(file), DbConnection::Mode::OpenExisting);
        // The probe tries to take the marker itself: 1 means somebody else has it. Otherwise the
        // probe may now be the holder, so it must release the marker again or later logins would
        // be refused because of this check.
        if (LoginMarker::claim(probe, marker) == 1) return true;
        LoginMarker::release(probe, marker);
        return false;
    }
    // Shared by the tests in which the switch must change nothing. It compares the connection, the
    // session values, the category tree and the markers with what SetUp left.
    void expectStillInTheSetInUse()
    {
        const SessionState& s = session();
        EXPECT_EQ(dm->ADOConnection1().path(), home.file("SQLData/QuTovu.db"));
        // Both the default connection and the helper must still point at the data module's own
        // connection object, since code that goes through them would otherwise work on another
        // set.
        EXPECT_EQ(defaultConnection(), &dm->ADOConnection1());
        EXPECT_EQ(RmoHelper()->Connection, &dm->ADOConnection1());
        EXPECT_EQ(s.DataBaseName, "QuTovu");
        EXPECT_EQ(s.AccountName, "演示数据库");
        EXPECT_EQ(s.UseName, "admin");
        EXPECT_EQ(s.CompanyInfo.C_Name, "总店公司");
        EXPECT_FALSE(s.SysParameter.Fkc);
        EXPECT_EQ(s.SmsSetup.SMS_Name, "a-account");
        EXPECT_EQ(s.UseWareList, QStringList({"总仓"}));
        EXPECT_TRUE(s.OEMBrand);
        // QuTovu has just the root category, while Branch has one more below it, so a tree loaded
        // from Branch would count 2.
        EXPECT_EQ(goodsCategoryTree().nodeCount(), 1);
        EXPECT_TRUE(markerHeld("SQLData/QuTovu.db"));
        // No marker may stay behind in Branch, either for admin or for 王五, or that operator would
        // be locked out there after a switch that never happened.
        EXPECT_FALSE(markerHeld("SQLData/Branch.db"));
        EXPECT_FALSE(markerHeld("SQLData/Branch.db", "QuTovu王五"));
    }

    std::unique_ptr<TDM> dm;
};

}  // namespace

TEST_F(AccountSwitchTest, ALoginInTheChosenSetBringsAllOfItsStateAndClosesThePreviousSet)
{
    choose("Branch");
    bool asked = false;
    // The switch calls this back halfway: the connection is already on the chosen set, but the
    // previous operator is no longer in the session. The asked flag proves that the set was not
    // entered without a login.
    const auto login = [&](TDM& d) {
        asked = true;
        // The dialog lists the chosen set's operators.
        EXPECT_EQ(d.ADOConnection1().path(), home.file("SQLData/Branch.db"));
        EXPECT_TRUE(session().UseName.isEmpty());
        return loginAs("王五", "b1")(d);
    };
    EXPECT_EQ(dm->SwitchAccountSet(chooser, login), TDM::SwitchOutcome::Switched);
    EXPECT_TRUE(asked);
    EXPECT_EQ(chooser.lastTag, 1);

    const SessionState& s = session();
    EXPECT_EQ(dm->ADOConnection1().path(), home.file("SQLData/Branch.db"));
    EXPECT_EQ(defaultConnection(), &dm->ADOConnection1());
    EXPECT_EQ(RmoHelper()->Connection, &dm->ADOConnection1());
    EXPECT_EQ(s.DataBaseName, "Branch");
    EXPECT_EQ(s.AccountName, "分店");
    EXPECT_EQ(s.UseName, "王五");
    EXPECT_EQ(s.UseID, "02");
    EXPECT_EQ(s.CompanyInfo.C_Name, "分店公司");
    EXPECT_TRUE(s.SysParameter.Fkc);
    // Sys_Setup in Branch stores SPid as 1 and the session holds 5, so loading translates the
    // stored flag and does not copy it.
    EXPECT_EQ(s.SysParameter.SPid, 5);
    EXPECT_EQ(s.SmsSetup.SMS_Name, "b-account");
    EXPECT_EQ(s.UseWareList, QStringList({"分仓"}));
    // What belongs to the program, not to a set, stays.
    EXPECT_TRUE(s.OEMBrand);
    EXPECT_EQ(s.ChartColors, kChartColors);
    // This category exists only in Branch, so finding it shows that the tree was rebuilt from the
    // new set.
    ASSERT_NE(goodsCategoryTree().find("00000002"), nullptr);
    EXPECT_EQ(goodsCategoryTree().find("00000002")->data.NoteName, "配件");
    // The previous set's marker went with its connection; the new one is held.
    EXPECT_FALSE(markerHeld("SQLData/QuTovu.db"));
    EXPECT_TRUE(markerHeld("SQLData/Branch.db", "QuTovu王五"));
    // The login is recorded in the log of the set that was entered.
    EXPECT_EQ(dm->ADOConnection1().scalar("select count(*) from UseLog where U_Name='王五' and Content='登录程序'").toInt(), 1);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(AccountSwitchTest, AGivenUpRefusedOrFailingLoginLeavesTheSetInUseUnchanged)
{
    // One way for a switch to fail. prepare does its damage just before the attempt, and an empty
    // message means that the switch itself must show nothing.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        TDM::SwitchLogin login;
        QString message;  // shown by the switch itself
    };
    // Declared outside the table so that a case can fill it and the loop can let go of it after
    // the attempt.
    std::unique_ptr<DbConnection> holder;  // another program holding admin in Branch
    const Case cases[] = {
        {"cancelled", {}, [](TDM&) { return false; }, {}},
        {"wrong password", {}, loginAs("王五", "wrong"), {}},
        {"operator already logged in there",
         [&] {
             holder = std::make_unique<DbConnection>(home.file("SQLData/Branch.db"), DbConnection::Mode::OpenExisting);
             LoginMarker::claim(*holder, kAdminMarker);
         },
         loginAs("admin", ""), {}},
        {"settings unreadable",
         [&] {
             // The name and password are right in this case, so what fails is the reading of the
             // settings. The switch still has to return to the old set and leave no marker for 王五.
             DbConnection b(home.file("SQLData/Branch.db"), DbConnection::Mode::OpenExisting);
             b.execute("drop table Company");
         },
         loginAs("王五", "b1"), "打开系统错误："},
        {"set file gone",
         [&] {
             // The -wal and -shm files are SQLite's companions to the database and are removed
             // with it. The cases share one Branch file and their damage adds up, so this one has
             // to stay last.
             for (const char* f : {"SQLData/Branch.db", "SQLData/Branch.db-wal", "SQLData/Branch.db-shm"})
                 QFile::remove(home.file(f));
         },
         loginAs("王五", "b1"), "连接数据库失败："},
    };
    choose("Branch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msgs.shown.clear();
        if (c.prepare) c.prepare();
        EXPECT_EQ(dm->SwitchAccountSet(chooser, c.login), TDM::SwitchOutcome::Kept);
        // The other program's marker must be released before expectStillInTheSetInUse(), which
        // requires admin's marker in Branch to be free.
        if (holder) {
            LoginMarker::release(*holder, kAdminMarker);
            holder.reset();
        }
        if (c.message.isEmpty()) EXPECT_TRUE(msgs.shown.empty());
        else EXPECT_TRUE(msgs.last().startsWith(c.message)) << msgs.last().toStdString();
        expectStillInTheSetInUse();
        // The set in use still works.
        EXPECT_EQ(dm->ADOConnection1().scalar("select C_Name from Company").toString(), "总店公司");
    }
}

TEST_F(AccountSwitchTest, CancelOnlyClosesTheChooserAndTheSetInUseReconnects)
{
    bool asked = false;
    // The assignment also yields true, so a login that was wrongly asked for would succeed as well
    // as set the flag.
    const auto login = [&](TDM&) { return asked = true; };
    // Two choices that need no login: giving up keeps everything, while picking the set already in
    // use opens it again and reports Reconnected.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "set in use");
        // An index of -1 from the chooser means that nothing was picked.
        if (cancel) chooser.pick = [](const auto&) { return -1; };
        else choose("QuTovu");
        DbConnection* before = &dm->ADOConnection1();
        EXPECT_EQ(dm->SwitchAccountSet(chooser, login),
                  cancel ? TDM::SwitchOutcome::Kept : TDM::SwitchOutcome::Reconnected);
        EXPECT_FALSE(asked);
        EXPECT_EQ(chooser.lastTag, 1);
        // The same connection object either way: what holds it keeps it.
        EXPECT_EQ(&dm->ADOConnection1(), before);
        expectStillInTheSetInUse();
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(AccountSwitchTest, TheConnectionObjectStaysAndOpenScreensCanKeepTheSetInUse)
{
    // Stands for a screen that keeps the connection's address across switches. The queries made
    // through it later show that the same object has moved to the other set.
    DbConnection* const conn = &dm->ADOConnection1();
    bool asked = false;
    const auto login = [&](TDM& d) {
        asked = true;
        return loginAs("王五", "b1")(d);
    };
    // The screens are asked only once a set is chosen; their no keeps
    // everything as it was, before any login.
    int leaves = 0;
    chooser.pick = [](const auto&) { return -1; };
    // The third argument asks whether the open screens may be left. With the chooser cancelled it
    // must not be called, so the counter stays at 0.
    EXPECT_EQ(dm->SwitchAccountSet(chooser, login, [&] {
        ++leaves;
        return true;
    }), TDM::SwitchOutcome::Kept);
    EXPECT_EQ(leaves, 0);
    choose("Branch");
    // Now a set is chosen, so the screens are asked once. Their no ends the switch before the
    // login function is reached.
    EXPECT_EQ(dm->SwitchAccountSet(chooser, login, [&] {
        ++leaves;
        return false;
    }), TDM::SwitchOutcome::Kept);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(asked);
    expectStillInTheSetInUse();

    // Switched there and back: the same object all along, on the set of the moment.
    EXPECT_EQ(dm->SwitchAccountSet(chooser, login, [&] {
        ++leaves;
        return true;
    }), TDM::SwitchOutcome::Switched);
    EXPECT_EQ(&dm->ADOConnection1(), conn);
    EXPECT_EQ(conn->scalar("select C_Name from Company").toString(), "分店公司");
    choose("QuTovu");
    // The way back passes no third argument, so the question to the screens is optional. This
    // login claims admin's marker in QuTovu anew, as the first switch had given it up.
    EXPECT_EQ(dm->SwitchAccountSet(chooser, loginAs("admin", "")), TDM::SwitchOutcome::Switched);
    EXPECT_EQ(&dm->ADOConnection1(), conn);
    EXPECT_EQ(conn->scalar("select C_Name from Company").toString(), "总店公司");
    EXPECT_TRUE(markerHeld("SQLData/QuTovu.db"));
    EXPECT_FALSE(markerHeld("SQLData/Branch.db", "QuTovu王五"));
}

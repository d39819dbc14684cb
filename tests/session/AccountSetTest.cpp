/*
 * Runs account sets through creation, listing, editing and deletion on a started data module,
 * which begins with one set, QuTovu. A set has two halves that must agree: a row in DBSet, reached
 * through the registry connection, and a database file under SQLData named after S_Name. The tests
 * call AccountSets directly and then read both halves back. Refusals are expected as DbError,
 * followed by checks that rows and files are as they were. Deleting also depends on the session,
 * which supplies both the operator's rights and the name of the set in use.
 */
#include "StartupFixture.h"

#include "core/AppPaths.h"
#include "session/Rights.h"

#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

class AccountSetTest : public StartupFixture {
protected:
    void SetUp() override
    {
        // No operator logs in here, so the rights string is filled in by hand once the data module
        // is up. The delete test shows that remove() refuses when this string is empty.
        StartupFixture::SetUp();
        dm = start();
        session().Popedom[Rights::Other] = Rights::allRights()[5];  // 账套管理
    }
    DbConnection& reg() { return dm->ADObasicDB(); }
    // DB_ZT=1 marks the default set. The tests expect this count to be 1 or 0, so a larger number
    // means that a flag was not taken from the previous default.
    int defaults() { return int(reg().scalar("select count(*) from DBSet where DB_ZT=1").toInt()); }
    std::unique_ptr<TDM> dm;
};

TEST_F(AccountSetTest, NewSetGetsItsRowItsFileAndTheChosenParameters)
{
    NewAccountSetParams p;
    // The blanks around both names are deliberate: " Shop_2 " must come out as "Shop_2" in the row
    // and as Shop_2.db on disk.
    p.DB_Name = "二号店 ";
    p.S_Name = " Shop_2 ";
    p.DB_Bz = "备注";
    p.isDefault = true;
    p.PurchasePrice_TS = Money::parse("3.5");
    p.Fkc = true;
    p.SelectMH = true;
    p.POSws = 2;
    p.SPid = true;
    AccountSets::create(reg(), p);

    const auto rows = AccountSets::list(reg());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].DB_Name, "二号店");
    EXPECT_EQ(rows[1].S_Name, "Shop_2");
    EXPECT_EQ(rows[1].DB_Bz, "备注");
    EXPECT_EQ(rows[1].DB_ZT, 1);
    // The first set loses its flag because the new one was created with isDefault.
    EXPECT_EQ(rows[0].DB_ZT, 0);
    EXPECT_EQ(rows[1].rq, QDate::currentDate().toString("yyyy-MM-dd"));

    // The chosen parameters are stored in the new set's own Sys_Setup and not in the registry, so
    // they are read through a separate connection to the new file.
    DbConnection set(home.file("SQLData/Shop_2.db"), DbConnection::Mode::OpenExisting);
    const ResultSet s = set.select("select * from Sys_Setup");
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(s.at(0, "PurchasePrice_TS").toMoney(), Money::parse("3.5"));
    EXPECT_TRUE(s.at(0, "Fkc").toBool());
    // CK_TS, like MemberID below, was not set in p. Both must be stored as off although the
    // options around them are on.
    EXPECT_FALSE(s.at(0, "CK_TS").toBool());
    EXPECT_TRUE(s.at(0, "SelectMH").toBool());
    EXPECT_EQ(s.at(0, "POSws").toInt(), 2);
    EXPECT_TRUE(s.at(0, "SPid").toBool());
    EXPECT_FALSE(s.at(0, "MemberID").toBool());
    EXPECT_EQ(s.at(0, "CarID").toString(), "");

    // The same name again (in any case) is refused and changes nothing.
    EXPECT_TRUE(AccountSets::databaseExists("SHOP_2"));
    // p still has isDefault set, so a create that failed halfway could leave a second default row.
    // The check on defaults() below covers that.
    p.S_Name = "shop_2";
    EXPECT_THROW(AccountSets::create(reg(), p), DbError);
    EXPECT_EQ(AccountSets::list(reg()).size(), 2u);
    EXPECT_EQ(defaults(), 1);
}

TEST_F(AccountSetTest, DatabaseNamesBecomeFileNamesOnlyWhenTheyAreSafe)
{
    for (const char* ok : {"QuTovu", "shop_2", "门店1", "A"}) EXPECT_TRUE(AccountSets::isValidDatabaseName(ok)) << ok;
    // Separators, dots, blanks, a semicolon and a line break are all refused, since the name
    // becomes part of a path under SQLData.
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "a.b", "a b", "x;drop", "a\nb"})
        EXPECT_FALSE(AccountSets::isValidDatabaseName(bad)) << bad;
    // Every character here is acceptable on its own, so it is the length of 51 that gets the name
    // refused.
    EXPECT_FALSE(AccountSets::isValidDatabaseName(QString(51, QChar('a'))));

    NewAccountSetParams p;
    p.DB_Name = "坏";
    p.S_Name = "../evil";
    // create() refuses the name itself and does not rely on the caller having asked
    // isValidDatabaseName(). Seen from SQLData, "../evil" would land at evil.db directly in the
    // home folder, which is the path checked next.
    EXPECT_THROW(AccountSets::create(reg(), p), DbError);
    EXPECT_FALSE(QFileInfo::exists(home.file("evil.db")));
    EXPECT_EQ(AccountSets::list(reg()).size(), 1u);
}

TEST_F(AccountSetTest, EditKeepsExactlyOneDefaultOrNone)
{
    NewAccountSetParams p;
    p.DB_Name = "二";
    p.S_Name = "Two";
    AccountSets::create(reg(), p);
    // S_Name only finds the row. The display name, the remark and the default flag are what
    // change, and ticking the flag here takes it from any other set.
    AccountSets::update(reg(), "Two", "第二套", "说明", true);
    EXPECT_EQ(defaults(), 1);
    EXPECT_EQ(reg().scalar("select DB_Name from DBSet where DB_ZT=1").toString(), "第二套");
    EXPECT_EQ(reg().scalar("select DB_Bz from DBSet where S_Name='Two'").toString(), "说明");

    // Unticking the default leaves none, and the chooser comes up next time.
    AccountSets::update(reg(), "Two", "第二套", "说明", false);
    EXPECT_EQ(defaults(), 0);
    // Destroying the data module and resetting the session stands for leaving the program, so the
    // second start() has to find its set from the registry again.
    dm.reset();
    resetSession();
    // Index 1 is the second row of the list, the set "Two". The count of one call below also
    // proves that the first start, which had a default, never asked.
    chooser.pick = [](const auto&) { return 1; };
    dm = start();
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(session().DataBaseName, "Two");
}

TEST_F(AccountSetTest, DeleteRemovesFileAndRowButNeverTheSetInUse)
{
    NewAccountSetParams p;
    p.DB_Name = "二";
    p.S_Name = "Two";
    AccountSets::create(reg(), p);
    ASSERT_TRUE(QFileInfo::exists(home.file("SQLData/Two.db")));

    try {
        // The name is passed in lower case while the session holds "QuTovu", so the check for the
        // set in use must ignore case or the open file would be deleted.
        AccountSets::remove(reg(), "qutovu", session().DataBaseName);
        FAIL() << "the set in use was deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), AccountSets::inUseText());
    }
    EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/QuTovu.db")));
    EXPECT_EQ(AccountSets::list(reg()).size(), 2u);

    // Without 账套管理 (U_Other 13) the core refuses and keeps file and row.
    for (const QString& other : {QString(), QString(13, '1').replace(12, 1, '0')}) {
        session().Popedom[Rights::Other] = other;
        try {
            AccountSets::remove(reg(), "Two", session().DataBaseName);
            FAIL() << "deleted without the right";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), Rights::deniedText());
        }
        EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/Two.db")));
        EXPECT_EQ(AccountSets::list(reg()).size(), 2u);
    }
    session().Popedom[Rights::Other] = QString(13, '1');

    AccountSets::remove(reg(), "Two", session().DataBaseName);
    EXPECT_FALSE(QFileInfo::exists(home.file("SQLData/Two.db")));
    const auto rows = AccountSets::list(reg());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].S_Name, "QuTovu");
    // The program still works on its set.
    EXPECT_EQ(dm->ADOConnection1().scalar("select count(*) from Sys_Setup").toInt(), 1);
}

TEST_F(AccountSetTest, ASetAnotherProcessHoldsOpenIsNotDeleted)
{
    NewAccountSetParams p;
    p.DB_Name = "三";
    p.S_Name = "Three";
    AccountSets::create(reg(), p);
    const QString file = home.file("SQLData/Three.db");
    // The two pipes order the processes: the child writes to ready once it has the set open, then
    // waits on done until the parent has tried the delete.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another instance working in the set until the parent lets go.
        close(ready[0]);
        // The child must drop its own copy of the write end, or the read on done would never see
        // the end of the pipe.
        close(done[1]);
        try {
            DbConnection other(file, DbConnection::Mode::OpenExisting);
            other.scalar("select count(*) from Sys_Setup");
            char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(2);
            // This blocks until the parent closes done[1]. The read then returns 0, which is not
            // an error, so the child leaves the block, closes its connection and exits with 0.
            if (read(done[0], &c, 1) < 0) _exit(2);
        } catch (...) {
            _exit(3);
        }
        // _exit skips the exit handlers and the fixture's destructors, which the child inherited
        // through fork and which belong to the parent.
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char c = 0;
    // If the child fails before writing, its end of the pipe closes and the read returns 0, so the
    // test stops here instead of hanging. That works because the parent has closed its own copy of
    // ready[1].
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    try {
        AccountSets::remove(reg(), "Three", session().DataBaseName);
        ADD_FAILURE() << "a set open in another process was deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), AccountSets::inUseText());
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(AccountSets::list(reg()).size(), 2u);
    close(done[1]);
    int status = 0;
    // Waiting for the child to end guarantees that its connection is gone before the second delete
    // is tried.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(ready[0]);
    // Once closed there it goes.
    AccountSets::remove(reg(), "Three", session().DataBaseName);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(AccountSetTest, TheWizardsChoicesLeaveTheSettingsOfTheSetInUse)
{
    // This is a copy taken before the create, while now below is a reference to the live session,
    // so any setting that leaked from the new set would show as a difference.
    const TSysParameter before = session().SysParameter;
    NewAccountSetParams p;
    p.DB_Name = "四";
    p.S_Name = "Four";
    p.PurchasePrice_TS = Money::parse("9");
    p.P_MinimumPrice_TS = p.Fkc = p.CK_TS = p.SPid = p.MemberID = true;
    AccountSets::create(reg(), p);
    const TSysParameter& now = session().SysParameter;
    EXPECT_EQ(now.PurchasePrice_TS, before.PurchasePrice_TS);
    EXPECT_EQ(now.P_MinimumPrice_TS, before.P_MinimumPrice_TS);
    EXPECT_EQ(now.Fkc, before.Fkc);
    EXPECT_EQ(now.CK_TS, before.CK_TS);
    EXPECT_EQ(now.SPid, before.SPid);
    EXPECT_EQ(now.MemberID, before.MemberID);
}

// System parameters: what a save writes to Sys_Setup and what the session
// copy takes from it, and a failed save leaving both as they were.

#include "ProcTables.h"
#include "ShopHistory.h"
#include "TestHome.h"
#include "Engines.h"

#include "session/Session.h"
#include "settings/Parameters.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a fresh database on the engine under test, and a session reset before and after,
// since the session outlives the fixture.
class ParametersTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        resetSession();
        base = std::make_unique<TestDatabase>(GetParam(), home, "set.db");
        db = std::make_unique<DbConnection>(base->path());
        ProcTables::create(*db);
        ShopHistory::Size s;
        s.goods = 1;
        s.warehouses = 1;
        s.customers = 1;
        s.suppliers = 1;
        ShopHistory::createMasterData(*db, s);
        // SPidws and SPid get different numbers so that the tests can tell which was written;
        // POSbz and p_ys stand for columns the save must not touch.
        db->execute("update Sys_Setup set CarID = 'X1', SPidws = 8, SPid = 1, POSbz = 'keep', p_ys = 'red'");
    }
    void TearDown() override
    {
        // The connection is closed before the database it is open on goes.
        resetSession();
        db.reset();
        base.reset();
    }
    QString row()
    {
        // Column names go in with the values, so a failed comparison shows which column changed.
        const ResultSet rs = db->select("select * from Sys_Setup");
        QString out;
        for (int c = 0; c < rs.columnCount(); ++c) out += rs.column(c).name + '=' + rs.at(0, c).toString() + ';';
        return out;
    }
    TestHome home;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<DbConnection> db;
};

INSTANTIATE_TEST_SUITE_P(Engines, ParametersTest, QUTOVU_ENGINES);

TEST_P(ParametersTest, SaveWritesTheRowAndTheSessionFollows)
{
    Parameters::Record r = Parameters::load(*db);
    EXPECT_EQ(r.CarID, "X1");
    EXPECT_TRUE(r.SPid);
    r.PurchasePrice_TS = Money::parse("12.5");
    r.P_MinimumPrice_TS = true;
    r.Fkc = true;
    r.CK_TS = false;
    r.SelectMH = true;
    r.POSws = 2;
    r.POSws_zt = true;
    r.SPid = false;
    r.MemberID = true;
    r.SMS_TX = false;
    r.xjyh = QString::fromUtf8("银行");
    // Neither the 8 in the row nor the 1 in SPid, so the number found after the save shows where
    // it came from.
    session().SysParameter.SPid = 5;
    Parameters::save(*db, r);

    const Parameters::Record back = Parameters::load(*db);
    // The record still carries X1 from the load, yet the save is expected to leave the column
    // empty.
    EXPECT_EQ(back.CarID, "");
    // With SPid switched off, the session's 5 is what SPidws keeps in place of 8, while the
    // session's own SPid drops to 0 below.
    EXPECT_EQ(back.SPidws, 5);
    EXPECT_EQ(back.PurchasePrice_TS, Money::parse("12.5"));
    EXPECT_TRUE(back.P_MinimumPrice_TS);
    EXPECT_TRUE(back.Fkc);
    EXPECT_FALSE(back.CK_TS);
    EXPECT_TRUE(back.SelectMH);
    EXPECT_EQ(back.POSws, 2);
    EXPECT_TRUE(back.POSws_zt);
    EXPECT_FALSE(back.SPid);
    EXPECT_TRUE(back.MemberID);
    EXPECT_FALSE(back.SMS_TX);
    EXPECT_EQ(back.xjyh, QString::fromUtf8("银行"));
    // Columns of other screens stay.
    EXPECT_EQ(db->scalar("select POSbz || p_ys from Sys_Setup").toString(), "keepred");

    const TSysParameter& p = session().SysParameter;
    EXPECT_EQ(p.SPid, 0);
    EXPECT_EQ(p.PurchasePrice_TS, Money::parse("12.5"));
    EXPECT_TRUE(p.P_MinimumPrice_TS);
    EXPECT_TRUE(p.Fkc);
    EXPECT_FALSE(p.CK_TS);
    EXPECT_TRUE(p.MemberID);
    EXPECT_FALSE(p.SMS_TX);

    // Switching it on again brings the session from 0 back to 5, the number the first save left in
    // SPidws.
    r.SPid = true;
    Parameters::save(*db, r);
    EXPECT_EQ(session().SysParameter.SPid, 5);
}

TEST_P(ParametersTest, FailedSaveChangesNeitherRowNorSession)
{
    const QString before = row();
    session().SysParameter.SPid = 5;
    // Both session fields differ from the record about to be saved, so a session updated ahead of
    // the failing statement would show.
    session().SysParameter.Fkc = false;
    Parameters::Record r = Parameters::load(*db);
    r.SPid = false;
    r.Fkc = true;
    db->failAtStatement(1);
    EXPECT_ANY_THROW(Parameters::save(*db, r));
    // Disarmed first, because row() runs a statement too.
    db->failAtStatement(0);
    EXPECT_EQ(row(), before);
    EXPECT_EQ(session().SysParameter.SPid, 5);
    EXPECT_FALSE(session().SysParameter.Fkc);
}

TEST_P(ParametersTest, AccountsInTableOrder)
{
    EXPECT_EQ(Parameters::accounts(*db), QStringList({QString::fromUtf8("现金"), QString::fromUtf8("银行")}));
}

}  // namespace

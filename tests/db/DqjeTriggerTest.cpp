#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/AccountBalance.h"
#include "db/ProcedureObjects.h"

// The balance stored on a document header (dqje) and the running account
// totals behind it, over the accounts of the fixture: 现金 opens with
// 10000, 银行 with 500000.
namespace {

class DqjeTest : public ProcOnEngines {
protected:
    Money dqje(const char* table, const char* id)
    {
        return db->scalar(QStringLiteral("select dqje from %1 where id = :v0").arg(QString::fromLatin1(table)), {id}).toMoney();
    }
    // The running totals agree with the full sums over the history.
    void expectTotalsRight()
    {
        for (const char* acc : {"现金", "银行"})
            EXPECT_EQ(AccountBalance::Getdqje(*db, acc), ProcedureObjects::fullBalance(*db, acc)) << acc;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, DqjeTest, QUTOVU_ENGINES);

TEST_P(DqjeTest, AnUpdateThatLeavesTheAmountAloneKeepsTheStoredBalance)
{
    struct Header { const char* table; const char* amount; int sign; };
    for (const Header h : {Header{"PJ_CK", "SS", 1}, Header{"PJ_RK", "SF", -1}}) {
        const QString t = QString::fromLatin1(h.table), amount = QString::fromLatin1(h.amount);
        db->execute(QStringLiteral("insert into %1(id,Settlement,%2,bz) values('D1','现金',:v0,'')").arg(t, amount), {Money(100)});
        const Money stored = dqje(h.table, "D1");
        EXPECT_EQ(stored, Money(10000) + Money(100 * h.sign)) << h.table;
        // Later money moves in the same account.
        db->execute("insert into Xj_Yh_jl(rq,mc,je) values('2024-03-05','现金',:v0)", {Money(-200)});
        const Money now = ProcedureObjects::fullBalance(*db, "现金");
        ASSERT_EQ(now, stored - Money(200));

        // Statements that do not set the amount leave the stored balance
        // as it was written with the document.
        const char* untouched[] = {"update %1 set bz = 'x' where id = 'D1'", "update %1 set dqje = dqje where id = 'D1'",
                                   "update %1 set T_YH_je = :v0, YH_je = :v0 where id = 'D1'", "update %1 set FK_ZT = 1"};
        for (const char* sql : untouched) {
            db->execute(QString::fromLatin1(sql).arg(t), {Money(3)});
            EXPECT_EQ(dqje(h.table, "D1"), stored) << sql;
            expectTotalsRight();
        }
        // Setting the amount, even to the same value, stores the balance
        // after the document as it is now.
        db->execute(QStringLiteral("update %1 set %2 = %2 where id = 'D1'").arg(t, amount));
        EXPECT_EQ(dqje(h.table, "D1"), now) << h.table;
        db->execute(QStringLiteral("update %1 set %2 = :v0 where id = 'D1'").arg(t, amount), {Money(150)});
        EXPECT_EQ(dqje(h.table, "D1"), now + Money(50 * h.sign)) << h.table;
        expectTotalsRight();
        // Moving the document to another account moves its amount.
        db->execute(QStringLiteral("update %1 set Settlement = '银行' where id = 'D1'").arg(t));
        EXPECT_EQ(dqje(h.table, "D1"), Money(500000) + Money(150 * h.sign)) << h.table;
        expectTotalsRight();
        db->execute(QStringLiteral("delete from %1").arg(t));
        db->execute("delete from Xj_Yh_jl");
        expectTotalsRight();
        EXPECT_EQ(AccountBalance::Getdqje(*db, "现金"), Money(10000));
    }
}

TEST_P(DqjeTest, EveryRowOfAMultiRowInsertGetsTheBalanceAfterIt)
{
    db->execute("insert into PJ_CK(id,Settlement,SS) values('C1','现金',:v0),('C2','银行',:v1),('C3','现金',:v2),('C4',null,:v3)",
                {Money(100), Money(7), Money::parse("50.5"), Money(9)});
    EXPECT_EQ(dqje("PJ_CK", "C1"), Money(10100));
    EXPECT_EQ(dqje("PJ_CK", "C2"), Money(500007));
    EXPECT_EQ(dqje("PJ_CK", "C3"), Money::parse("10150.5"));
    EXPECT_EQ(dqje("PJ_CK", "C4"), Money());  // no account, no balance
    db->execute("insert into PJ_RK(id,Settlement,SF) select 'R' || id, Settlement, SS from PJ_CK where Settlement = '现金' order by id");
    EXPECT_EQ(dqje("PJ_RK", "RC1"), Money::parse("10050.5"));
    EXPECT_EQ(dqje("PJ_RK", "RC3"), Money(10000));
    expectTotalsRight();
    EXPECT_EQ(db->scalar("select count(*) from Settlement_Total where Settlement is null").toInt(), 0);
}

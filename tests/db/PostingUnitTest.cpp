// The posting's unit of work: a deadlock runs it again a few times and then
// says so in the program's words (the engine's text in the detail); a
// refusal inside it is the posting's refusal; nothing of a failed attempt is
// kept. The stock locks take a row that does not exist yet: a second counter
// waits for the first instead of inserting the same row. On both engines.

#include "db/PostingUnit.h"
#include "Engines.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class PostingUnitTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        base = std::make_unique<TestDatabase>(GetParam(), home, "u.db");
        db = std::make_unique<DbConnection>(base->path());
        db->execute("create table Stock(id integer primary key, W_Name text collate nocase, P_ID text collate nocase, Part_SL MONEY,"
                    " Part_CB MONEY, unique(W_Name, P_ID))");
    }
    void TearDown() override
    {
        db.reset();
        base.reset();
    }
    int rows() { return int(db->scalar("select count(*) from Stock").toInt()); }
    TestHome home;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<DbConnection> db;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PostingUnitTest, QUTOVU_ENGINES);

TEST_P(PostingUnitTest, ADeadlockRunsTheUnitAgainThenSaysSoInTheProgramsWords)
{
    struct Case {
        const char* name;
        int failures;  // attempts that meet a deadlock
        bool posted;
    };
    for (const Case& c : {Case{"once", 1, true}, Case{"up to the last attempt", Posting::kAttempts - 1, true},
                          Case{"every attempt", Posting::kAttempts, false}}) {
        SCOPED_TRACE(c.name);
        db->execute("delete from Stock");
        int attempts = 0;
        Posting::PostResult r;
        const bool done = Posting::run(*db, r, [&] {
            ++attempts;
            db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W1','A',:v0,:v0)", {Money(1)});
            if (attempts <= c.failures) throw DbError("deadlock detected", 5);
        });
        EXPECT_EQ(done, c.posted);
        EXPECT_EQ(attempts, std::min(c.failures + 1, Posting::kAttempts));
        EXPECT_EQ(rows(), c.posted ? 1 : 0);  // the failed attempts left nothing
        if (!c.posted) {
            EXPECT_EQ(r.error, "其他收银台正在处理相同的商品或单据，请稍后再试。");
            EXPECT_EQ(r.detail, "deadlock detected");
        } else {
            EXPECT_TRUE(r.error.isEmpty());
        }
    }
}

TEST_P(PostingUnitTest, ARefusalOrAnyOtherFailureRunsOnceAndKeepsNothing)
{
    int attempts = 0;
    Posting::PostResult refused;
    EXPECT_FALSE(Posting::run(*db, refused, [&] {
        ++attempts;
        db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W1','A',:v0,:v0)", {Money(1)});
        throw Posting::Refused("[A]库存数量小于销售数量。", 2);
    }));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(refused.refusal, "[A]库存数量小于销售数量。");
    EXPECT_EQ(refused.refusalLine, 2);
    EXPECT_TRUE(refused.error.isEmpty());
    Posting::PostResult failed;
    EXPECT_FALSE(Posting::run(*db, failed, [&] {
        ++attempts;
        throw DbError("磁盘已满", 13);
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(failed.error, "磁盘已满");
    // Inside the caller's transaction the unit is a savepoint: it runs once.
    db->begin();
    Posting::PostResult nested;
    EXPECT_FALSE(Posting::run(*db, nested, [&] {
        ++attempts;
        throw DbError("deadlock detected", 5);
    }));
    db->rollback();
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(rows(), 0);
}

TEST_P(PostingUnitTest, ASecondCounterWaitsForAStockRowTheFirstIsMaking)
{
    std::atomic<bool> firstHolds{false}, secondDone{false};
    bool secondFoundTheRow = false;
    std::thread first([&] {
        DbConnection c(base->path());
        Posting::PostResult r;
        Posting::run(c, r, [&] {
            Posting::lockStock(c, {{"A", "W1"}});
            if (Posting::stockRow(c, "A", "W1").exists) return;
            firstHolds = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(secondDone.load());  // still waiting
            c.execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W1','A',:v0,:v0)", {Money(1)});
        });
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    });
    while (!firstHolds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread second([&] {
        DbConnection c(base->path());
        Posting::PostResult r;
        Posting::run(c, r, [&] {
            Posting::lockStock(c, {{"a", "w1"}});  // the same row, as the codes compare
            secondFoundTheRow = Posting::stockRow(c, "A", "W1").exists;
            if (!secondFoundTheRow)
                c.execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W1','A',:v0,:v0)", {Money(1)});
        });
        secondDone = true;
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    });
    first.join();
    second.join();
    EXPECT_TRUE(secondFoundTheRow);
    EXPECT_EQ(rows(), 1);
}

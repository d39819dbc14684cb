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
#include <functional>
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

// On the server a unit takes the locks of all its keys in a few statements
// (a statement for up to a few hundred keys, in the keys' order), and holds
// every one of them, the last key's as the first's, until it ends.
TEST_P(PostingUnitTest, ManyKeysAreTakenInFewStatementsAndHeldUntilTheUnitEnds)
{
    if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite's writing transaction holds the whole database";
    db->execute("create table PJ_CK(id text collate nocase primary key)");
    db->execute("insert into PJ_CK(id) values('CK1'),('CK2'),('CK3')");
    std::vector<Posting::StockKey> many;
    for (int i = 1199; i >= 0; --i) {
        const QString g = QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));
        many.push_back({g, "W1"});
        if (i % 3 == 0) many.push_back({g.toLower(), "w1"});  // a repeat, as the codes compare
        if (i % 3 == 0) db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W1',:v0,0,0)", {g});
    }
    std::atomic<bool> firstHolds{false}, stockWaiterDone{false}, headerWaiterDone{false};
    std::thread first([&] {
        DbConnection c(base->path());
        // Round trips of each lock call, its statements prepared already.
        std::vector<int64_t> trips;
        const auto takeAll = [&] {
            trips.clear();
            c.scalar("select 1");  // the unit is open on the server
            int64_t before = PgEngine::roundTrips();
            const auto counted = [&] {
                trips.push_back(PgEngine::roundTrips() - before);
                before = PgEngine::roundTrips();
            };
            Posting::lockStock(c, {{"G0003", "W1"}, {"G0001", "W1"}, {"G0002", "W1"}});
            counted();
            Posting::lockStock(c, many);
            counted();
            Posting::lockHeaders(c, Posting::Headers::Sales, {"CK3", "ck1", "CK2", "CK1"});
            counted();
        };
        Posting::PostResult r;
        Posting::run(c, r, takeAll);
        Posting::run(c, r, [&] {
            takeAll();
            // The key locks and the rows; 1,200 keys three statements each;
            // the headers.
            EXPECT_EQ(trips, (std::vector<int64_t>{2, 6, 1}));
            firstHolds = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(stockWaiterDone.load());
            EXPECT_FALSE(headerWaiterDone.load());
        });
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    });
    while (!firstHolds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto waiter = [&](std::atomic<bool>& done, const std::function<void(DbConnection&)>& take) {
        return std::thread([&, take] {
            DbConnection c(base->path());
            Posting::PostResult r;
            Posting::run(c, r, [&] { take(c); });
            done = true;
            EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        });
    };
    // The last of the 1,200 keys in order (its row not made yet) and the
    // first header.
    std::thread stock = waiter(stockWaiterDone, [](DbConnection& c) { Posting::lockStock(c, {{"g1199", "w1"}}); });
    std::thread header = waiter(headerWaiterDone, [](DbConnection& c) { Posting::lockHeaders(c, Posting::Headers::Sales, {"ck1"}); });
    first.join();
    stock.join();
    header.join();
}

// Inside a transaction the server engine sends a one-row insert and the
// transaction control with the next request whose answer it waits for. The
// outcome must be the one each statement has alone: a failure fails the
// unit it was made in and rolls all of that unit back, keys and counts read
// afterwards are those of the last insert, and what was never sent leaves
// nothing behind.

#include "Engines.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

class WaitingWrites : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        base_ = std::make_unique<TestDatabase>(GetParam(), home_);
        db_ = std::make_unique<DbConnection>(base_->path());
        db_->execute("create table w(id integer primary key autoincrement, code varchar(10) collate nocase not null unique,"
                     " n integer not null)");
    }
    QString codes() { return db_->scalar("select group_concat(code, ',') from (select code from w order by id) x").toString(); }
    void add(const char* code, const Value& n = Value(int64_t(1)))
    {
        db_->execute("insert into w(code, n) values(:v0, :v1)", {QString::fromLatin1(code), n});
    }

    TestHome home_;
    std::unique_ptr<TestDatabase> base_;
    std::unique_ptr<DbConnection> db_;
};

INSTANTIATE_TEST_SUITE_P(Engines, WaitingWrites, QUTOVU_ENGINES);

TEST_P(WaitingWrites, AFailedInsertFailsItsUnitAndNothingOfTheUnitStays)
{
    add("a");
    // A duplicate code and a null where none may be: on the server the
    // insert's own answer comes with the next statement or the commit.
    for (const bool readAfter : {true, false}) {
        for (const char* bad : {"A", "null"}) {
            EXPECT_THROW(asUnit(*db_,
                                [&] {
                                    add("b");
                                    if (qstrcmp(bad, "null") == 0) add("c", Value());
                                    else add(bad);
                                    if (readAfter) db_->scalar("select count(*) from w");
                                    add("d");
                                }),
                         DbError)
                << bad << readAfter;
            EXPECT_FALSE(db_->inTransaction());
            EXPECT_EQ(codes(), "a") << bad << readAfter;
        }
    }
    // The connection goes on as before.
    asUnit(*db_, [&] { add("e"); });
    EXPECT_EQ(codes(), "a,e");
}

TEST_P(WaitingWrites, AFailureInsideAnInnerUnitIsRaisedThereAndTheOuterUnitGoesOn)
{
    asUnit(*db_, [&] {
        add("a");
        bool raised = false;
        try {
            asUnit(*db_, [&] {
                add("b");
                add("a");  // a duplicate: the inner unit's release raises it
            });
        } catch (const DbError&) {
            raised = true;
        }
        EXPECT_TRUE(raised);
        add("c");
    });
    EXPECT_EQ(codes(), "a,c");
}

TEST_P(WaitingWrites, KeysAndCountsAreThoseOfTheLastInsert)
{
    asUnit(*db_, [&] {
        add("a");
        add("b");
        const int64_t id = db_->lastInsertRowId();
        EXPECT_EQ(db_->scalar("select id from w where code = 'b'").toInt(), id);
        EXPECT_EQ(db_->changes(), 1);
        add("c");
        EXPECT_EQ(db_->lastInsertRowId(), id + 1);
        EXPECT_EQ(db_->execute("update w set n = 2 where code <> 'a'"), 2);
        EXPECT_EQ(db_->changes(), 2);
    });
    EXPECT_EQ(db_->scalar("select sum(n) from w").toInt(), 5);
}

TEST_P(WaitingWrites, ARollbackBeforeAnythingWasSentLeavesNoTransaction)
{
    db_->begin();
    add("a");
    EXPECT_TRUE(db_->inTransaction());
    db_->rollback();
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_EQ(codes(), "");
    // The failure seam counts the statements that wait as it counts any.
    db_->failAtStatement(3);
    EXPECT_THROW(asUnit(*db_, [&] {
                     add("b");
                     add("c");
                 }),
                 DbError);
    EXPECT_EQ(codes(), "");
}

TEST_P(WaitingWrites, AUnitOfOneRowInsertsTakesOneRoundTrip)
{
    if (GetParam() != Engine::PostgreSQL) GTEST_SKIP() << "round trips are the server's";
    const auto unit = [&](int from) {
        asUnit(*db_, [&] {
            for (int i = 0; i < 5; ++i) add(QByteArray::number(from + i).constData());
        });
    };
    unit(0);  // the statement is prepared here
    const int64_t before = PgEngine::roundTrips();
    unit(10);
    // BEGIN, the five inserts and COMMIT in one pipeline.
    EXPECT_EQ(PgEngine::roundTrips() - before, 1);
    EXPECT_EQ(db_->scalar("select count(*) from w").toInt(), 10);
}

}  // namespace

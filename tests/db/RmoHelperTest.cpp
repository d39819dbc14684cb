/*
 * Checks the SQL helper and its text functions against a real database on each engine of the test
 * list. Every database test starts with an empty table a and a helper that shares the fixture's
 * connection, so counting rows through that connection shows what the helper committed or rolled
 * back. The two text tests at the end need no database and run once.
 */
#include "db/RmoHelper.h"
#include "Engines.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

class RmoHelperTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        base = std::make_unique<TestDatabase>(GetParam(), home, "r.db");
        db = std::make_unique<DbConnection>(base->path());
        db->execute("create table a(x integer)");
        helper.Connection = db.get();
    }
    int count() { return int(db->scalar("select count(*) from a").toInt()); }
    void TearDown() override
    {
        // The connection goes before the database it was opened on.
        db.reset();
        base.reset();
    }
    TestHome home;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<DbConnection> db;
    TRmoHelper helper;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RmoHelperTest, QUTOVU_ENGINES);

TEST_P(RmoHelperTest, SaveThatThrowsMidwayLeavesNothingAndNoOpenTransaction)
{
    // Runs two inserts, the given fault and a third insert in one transaction. An empty result
    // means it committed; otherwise the result is the text made from the exception.
    auto save = [&](auto failure) {
        try {
            RunInTransaction(helper, [&] {
                db->execute("insert into a values(1)");
                db->execute("insert into a values(2)");
                failure();
                db->execute("insert into a values(3)");
            });
            return QString();
        } catch (...) {
            return exceptionText(std::current_exception());
        }
    };
    // The engine's own text of the fault.
    const QString missing = save([&] { db->execute("insert into nosuch values(1)"); });
    if (GetParam() == Engine::SQLite) EXPECT_EQ(missing, "no such table: nosuch");
    else EXPECT_TRUE(missing.contains("nosuch")) << missing.toStdString();
    EXPECT_EQ(save([] { throw std::runtime_error("用户取消操作！"); }), "用户取消操作！");
    // An int carries no message, so a fixed text takes its place.
    EXPECT_EQ(save([] { throw 42; }), "未知错误");
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(save([] {}), QString());
    // All three rows come from the last save; the failed ones left neither of their two inserts.
    EXPECT_EQ(count(), 3);
}

TEST_P(RmoHelperTest, TestSeamFailsTheNthStatement)
{
    for (int n = 1; n <= 3; ++n) {
        // With n = 2 the fault hits statement 3, the second insert, when one row is already in and
        // has to be undone.
        db->failAtStatement(n + 1);  // BEGIN is the first statement
        EXPECT_THROW(RunInTransaction(helper, [&] {
            for (int i = 0; i < 3; ++i) db->execute("insert into a values(:v0)", {i});
        }), DbError) << n;
        EXPECT_EQ(count(), 0);
        EXPECT_FALSE(db->inTransaction());
    }
    db->failAtStatement(0);
    RunInTransaction(helper, [&] { db->execute("insert into a values(9)"); });
    EXPECT_EQ(count(), 1);
}

TEST_P(RmoHelperTest, BatchesSplitAtGoLinesOnly)
{
    TMyADOQuery q(db.get());
    // "go" in lower case, blank lines, spaces; the query stays open on the
    // last batch; "||" is string concatenation, not a separator.
    helper.OpenSQL(q, "insert into a values(1)\n  go  \n\n   \ninsert into a values(2)\nGo\nselect 'a' || 'b' as t,\ncount(*) as n from a\nGO\n");
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName("t").toString(), "ab");
    EXPECT_EQ(q.FieldByName("n").toInt(), 2);
    // Text after the last GO is a batch of its own and runs too; a text
    // without GO is one batch.
    EXPECT_EQ(helper.ExecSQL("insert into a values(3)\nGO\ninsert into a values(4)"), 9999);
    // Two rows from the script above and one from each batch here.
    EXPECT_EQ(count(), 4);
    // Lines of a batch are joined with a space.
    helper.OpenSQL(q, "select\ncount(*)\nfrom a");
    EXPECT_EQ(q.Fields(0).toInt(), 4);
}

TEST_P(RmoHelperTest, LocalExecReturns9999WhateverTheRows)
{
    TMyADOQuery q(db.get());
    q.setText("update a set x = 0");
    // Table a is empty, so the update touches no row and the result is still 9999.
    EXPECT_EQ(helper.Exec(q), 9999);
    EXPECT_EQ(helper.BeginTrans(), 1);
    EXPECT_TRUE(helper.InTransaction());
    helper.RollbackTrans();
    EXPECT_THROW(helper.CommitTrans(), DbError);  // no transaction: the connection's error
}

TEST(RmoHelperText, ReplaceTextNoCaseNeverRescansReplacements)
{
    EXPECT_EQ(ReplaceTextNoCase("go", "GOgo", "a Go b gO"), "a GOgo b GOgo");
    // Each pair becomes one "a", which gives "aa"; reading the result again would shrink it to
    // "a".
    EXPECT_EQ(ReplaceTextNoCase("aa", "a", "aaaa"), "aa");
}

TEST(RmoHelperText, InlineSqlParamsWritesLiterals)
{
    TMyADOQuery q;
    q.setText("select * from t where a=:v0 and b in (:v1) and c=:v2 and d=:v3 and e=:v4 and f=':notparam'");
    q.setParam(0, "O'Neil");
    q.setParam(1, Value());
    q.setParam(2, true);
    q.setParam(3, Money::parse("12.5"));
    q.setParam(4, 7);
    // A quote inside a string is doubled, null and numbers go in without quotes, true becomes -1,
    // and a colon name inside a quoted literal is left alone.
    EXPECT_EQ(InlineSqlParams(q),
              "select * from t where a='O''Neil' and b in ( null ) and c=-1 and d=12.5 and e=7 and f=':notparam'");
}

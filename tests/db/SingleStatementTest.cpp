#include "db/MyADOQuery.h"
#include "db/Procedures.h"
#include "Engines.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {
class SingleStatement : public ::testing::TestWithParam<Engine> {};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SingleStatement, QUTOVU_ENGINES);

// A text reaches the engine as one statement or not at all: a second
// statement behind the first is refused before anything runs, however the
// text arrives (connection, query class, an exec call).
TEST_P(SingleStatement, ATextWithASecondStatementIsRefusedAndRunsNothing)
{
    TestHome home;
    TestDatabase base(GetParam(), home, "g.db");
    DbConnection db(base.path());
    db.execute("create table t(id integer primary key, name text)");
    db.execute("insert into t(name) values('a')");
    const char* refused[] = {
        "insert into t(name) values('b'); delete from t",
        "delete from t;insert into t(name) values('x')",
        "select * from t; drop table t",
        "update t set name = 'c' ;\n select 1",
        "exec p_Getdqje :Settlement; delete from t",
        "exec p_Getdqje; delete from t",
        "exec p_Getdqje '现金', 0; drop table t",
    };
    for (const char* sql : refused) {
        EXPECT_THROW(db.run(QString::fromUtf8(sql)), DbError) << sql;
        TMyADOQuery q(&db);
        q.setText(QString::fromUtf8(sql));
        EXPECT_THROW(q.ExecQuery(), DbError) << sql;
        EXPECT_THROW(q.OpenQuery(), DbError) << sql;
        EXPECT_EQ(db.scalar("select group_concat(name) from t").toString(), "a") << sql;
    }
    try {
        db.run("insert into t(name) values('b'); delete from t");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "一次只能执行一条语句");
    }

    // One statement, with or without its ';', a ';' inside a literal or a
    // comment, and blanks after it.
    const char* single[] = {
        "select name from t",
        "select name from t;",
        "select name from t ;  \n ",
        "select name from t where name <> ';'",
        "select name from t -- ; delete from t",
        "select name from t /* ; delete from t */",
    };
    for (const char* sql : single) {
        const ResultSet rs = db.select(QString::fromUtf8(sql));
        ASSERT_EQ(rs.rowCount(), 1) << sql;
        EXPECT_EQ(rs.at(0, 0).toString(), "a") << sql;
    }
    // The guard holds on the second try as well (the refusal is not cached
    // as a statement).
    EXPECT_THROW(db.run("insert into t(name) values('b'); delete from t"), DbError);
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 1);
}

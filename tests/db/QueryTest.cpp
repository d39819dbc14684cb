/*
 * Checks the database layer on the engines of the suite from two sides: TMyADOQuery, a query
 * object with parameters, a cursor and edits kept in memory, and DbConnection, which binds values,
 * runs statements and keeps them for reuse. An exec text is resolved through ProcedureRegistry,
 * whose function receives the connection and the values and returns an outcome. SetUp gives the
 * tests a Users table with the two rows 01 and 02, and many expected counts and id lists build on
 * them. Later tests cover transactions around procedure calls, the rules for money values, and the
 * two ways to read rows, as a whole ResultSet or one at a time through eachRow.
 */
#include "db/MyADOQuery.h"
#include "db/Procedures.h"
#include "Engines.h"
#include "TestHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Members are destroyed in reverse order of declaration, so the connection goes before the
// database and the database before the home directory it was made in. Keep home, base and db in
// this order.
class QueryTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        base = std::make_unique<TestDatabase>(GetParam(), home, "q.db");
        db = std::make_unique<DbConnection>(base->path());
        // U_Name compares without regard to letter case, which lets "ADMIN" find admin below. The
        // MONEY type of sl is what makes its values come back as Money.
        db->execute("create table Users(id text, U_Name text collate nocase, sl MONEY, n integer)");
        db->execute("insert into Users values('01','admin',1.5,1)");
        db->execute("insert into Users(id,U_Name,sl,n) values(:v0,:v1,:v2,:v3)", {"02", "张三", Money::parse("2.25"), 2});
    }
    void TearDown() override
    {
        // The connection must be closed before the database it uses is taken away.
        db.reset();
        base.reset();
    }
    bool onServer() const { return GetParam() == Engine::PostgreSQL; }
    TestHome home;
    std::unique_ptr<TestDatabase> base;
    std::unique_ptr<DbConnection> db;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, QUTOVU_ENGINES);

TEST_P(QueryTest, PositionalAndNamedBinding)
{
    TMyADOQuery q(db.get());
    q.ResetQuery();
    // Neither text has a blank at the seam, so the list must keep them apart as lines; joined
    // directly they would read "Userswhere".
    q.SQL << "select * from Users" << "where id = :v0 and n >= :v1";
    ASSERT_EQ(q.ParamCount(), 2);
    // Positions start at 0 and follow the order of the placeholders in the text.
    q.setParam(0, "02");
    q.setParam(1, 0);
    q.OpenQuery();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("u_name").toString(), "张三");  // any case
    EXPECT_EQ(q.FieldByName("SL").toMoney().toString(), "2.25");
    EXPECT_EQ(q.Fields(0).toString(), "02");

    q.ResetQuery();
    q.SQL.clear();
    q.SQL << "update Users set n = :N where U_Name = :U_Name";
    q.ParamByName("u_name") = "ADMIN";  // nocase column, name found in any case
    q.ParamByName("n") = 7;
    // The number of changed rows is both returned and left in RowsAffected, and callers may read
    // either.
    EXPECT_EQ(q.ExecQuery(), 1);
    EXPECT_EQ(q.RowsAffected, 1);
    EXPECT_EQ(db->scalar("select n from Users where id='01'").toInt(), 7);
}

TEST_P(QueryTest, UpdateMatchingNothingGivesZeroAndResetKeepsItReady)
{
    TMyADOQuery q(db.get());
    q.ResetQuery();
    q.ResetQuery();  // already closed: stays closed
    EXPECT_FALSE(q.Active());
    q.setText("update Users set n = 0 where id = :v0");
    q.setParam(0, "99");
    EXPECT_EQ(q.ExecQuery(), 0);
    // A new text may follow an ExecQuery on the same object without a reset in between.
    q.setText("select count(*) from Users");
    q.OpenQuery();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.Fields(0).toInt(), 2);
}

TEST_P(QueryTest, MasterRecordSuppliesParametersOfTheSameName)
{
    TMyADOQuery master(db.get());
    master.setText("select id, U_Name from Users order by id");
    master.OpenQuery();
    master.Next();  // the second operator
    TMyADOQuery detail(db.get());
    detail.setText("select n from Users where id = :id");
    // Without the master this value would select the first operator, whose n is 1. The expected 2
    // shows that the master's current row wins over a value set by hand.
    detail.setParam(0, "01");
    detail.setMaster(&master);
    detail.OpenQuery();
    EXPECT_EQ(detail.Fields(0).toInt(), 2);
}

TEST_P(QueryTest, CursorWalksRowsAndMissingFieldsRaise)
{
    TMyADOQuery q(db.get());
    q.setText("select id from Users order by id");
    q.OpenQuery();
    QStringList ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("id").toString();
    EXPECT_EQ(ids, QStringList({"01", "02"}));
    // The loop left the cursor past the last row. Going back to a real row makes sure that the
    // exception comes from the unknown field name and not from a missing record.
    q.First();
    EXPECT_THROW(q.FieldByName("nosuch"), std::out_of_range);
    // Setting a text that cannot run raises nothing by itself; the error arrives when the query is
    // opened, and as DbError, unlike the out_of_range of a missing field.
    q.setText("select * from nosuch");
    EXPECT_THROW(q.OpenQuery(), DbError);
}

TEST_P(QueryTest, ProceduresAreCalledByExecTexts)
{
    // The registry is one instance shared by the process, so a procedure added here does not
    // belong to this test's connection; it receives the calling connection as c.
    ProcedureRegistry::instance().add({"p_TestAdd", {"a", "b"}, -1, [](DbConnection& c, const Params& a) {
        return rowsOutcome(c.select("select :v0 + :v1 as s", {a.at(0), a.at(1)}));
    }});
    TMyADOQuery q(db.get());
    // The procedure is found in any letter case, and its arguments go by position: the
    // placeholders are x and y while the procedure calls them a and b.
    q.setText("exec p_testadd :x,:y");
    q.setParam(0, 2);
    q.setParam(1, 40);
    q.OpenQuery();
    EXPECT_EQ(q.FieldByName("s").toInt(), 42);
    // Arguments may also be literals in the text; 1 + 2 gives 3, and the values bound for the
    // previous text have no effect.
    q.setText("exec p_TestAdd 1, 2");
    q.OpenQuery();
    EXPECT_EQ(q.Fields(0).toInt(), 3);

    struct Bad { const char* sql; const char* fragment; };
    // Each broken call is paired with a piece of its own message: unknown procedure, wrong number
    // of arguments, missing comma, nothing after a comma, unclosed quote. Changing the wording of
    // one of these messages means changing this table.
    const Bad bad[] = {{"exec p_NoSuch :a", "找不到存储过程"},
                       {"exec p_TestAdd :a", "需要 2 个参数"},
                       {"exec p_TestAdd :a :b", "逗号"},
                       {"exec p_TestAdd :a,", "缺少参数"},
                       {"exec p_TestAdd 'x", "未结束"}};
    for (const auto& b : bad) {
        q.setText(b.sql);
        // A plain EXPECT_THROW would not show the message, so the exception is caught by hand, and
        // getting past OpenQuery is reported as a failure.
        try {
            q.OpenQuery();
            ADD_FAILURE() << b.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(b.fragment))) << b.sql << " -> " << e.what();
        }
    }
}

TEST_P(QueryTest, ExeSqlRunsOnlyTheProgramsOwnTexts)
{
    TMyADOQuery q(db.get());
    q.setText("exec p_exesql :sql");
    q.setParam(0, "delete from Users");
    EXPECT_THROW(q.ExecQuery(), DbError);
    // Both rows are still there, so the refusal came before the delete took effect.
    EXPECT_EQ(db->scalar("select count(*) from Users").toInt(), 2);
    // What decides is the kind of the value, not its text: programSql marks it as the program's
    // own. One such value may hold several statements, here a create and an insert.
    q.setParam(0, Value::programSql("create table T_admin_Sptj(a integer); insert into T_admin_Sptj values(1)"));
    q.ExecQuery();
    EXPECT_EQ(db->scalar("select count(*) from T_admin_Sptj").toInt(), 1);
}

TEST_P(QueryTest, TypedTextNeverChangesTheStatement)
{
    TMyADOQuery q(db.get());
    q.setText("select count(*) from Users where U_Name = :v0");
    // The quotes stay part of the value, and no operator has that name. Read as SQL, the condition
    // would hold for every row and the count would be 2.
    q.setParam(0, "x' or '1'='1");
    q.OpenQuery();
    EXPECT_EQ(q.Fields(0).toInt(), 0);
    // Texts are bound exactly as given (a password keeps its blanks).
    q.setParam(0, "admin ");
    q.OpenQuery();
    EXPECT_EQ(q.Fields(0).toInt(), 0);
}

TEST_P(QueryTest, GbkCollationOrdersChineseNamesByGbkCode)
{
    db->execute("create table n(name text)");
    for (const char* s : {"张三", "阿里", "李四", "Bob"}) db->execute("insert into n values(:v0)", {s});
    // By Unicode code point the three Chinese names would come out as 张三, 李四, 阿里; GBK codes put
    // them the other way round, after the single-byte letters of Bob.
    const ResultSet rs = db->select("select name from n order by name collate GBK");
    QStringList got;
    for (int i = 0; i < rs.rowCount(); ++i) got << rs.at(i, 0).toString();
    EXPECT_EQ(got, QStringList({"Bob", "阿里", "李四", "张三"}));
}

TEST_P(QueryTest, EditingTheRowsInMemoryWithHooks)
{
    TMyADOQuery q(db.get());
    q.setText("select id,U_Name,n from Users order by id");
    q.OpenQuery();
    // Column 0 is id, so the attempt to set it below raises logic_error while U_Name stays
    // editable.
    q.result()->setReadOnly(0, true);

    // No hooks (a local query): edits stay in memory, the table is untouched.
    q.Edit();
    EXPECT_EQ(q.state(), TMyADOQuery::State::Edit);
    q.setFieldValue("u_name", "root");
    EXPECT_THROW(q.setFieldValue("id", "09"), std::logic_error);
    EXPECT_EQ(q.FieldByName("U_Name").toString(), "root");
    // During the edit both values can be read: FieldByName gives the new one and OldValue the one
    // from before Edit.
    EXPECT_EQ(q.OldValue("U_Name").toString(), "admin");
    EXPECT_EQ(q.ChangedFields(), QStringList({"U_Name"}));
    q.Post();
    EXPECT_EQ(q.state(), TMyADOQuery::State::Browse);
    EXPECT_EQ(q.FieldByName("U_Name").toString(), "root");
    EXPECT_EQ(db->scalar("select U_Name from Users where id='01'").toString(), "admin");

    // A throwing hook stops post and delete; the rows stay as they were.
    int posts = 0, deletes = 0;
    // Both hooks read this flag by reference, so clearing it later lets the same hooks pass
    // without setting them again.
    bool fail = true;
    q.BeforePost = [&](TMyADOQuery& d) {
        ++posts;
        // This check runs on every post once the hook is set, so each later edit in this test has
        // to set n to 7 before Post.
        EXPECT_EQ(d.FieldByName("n").toInt(), 7);  // the hook sees the new values
        if (fail) throw DbError("refused");
    };
    q.BeforeDelete = [&](TMyADOQuery&) {
        ++deletes;
        if (fail) throw DbError("refused");
    };
    q.Append();
    q.setFieldValue("n", 7);
    EXPECT_THROW(q.Post(), DbError);
    // After the refusal the new record is still being edited and is not yet among the result's
    // rows, so the caller can correct it and post again, or give up with Cancel as here.
    EXPECT_EQ(q.state(), TMyADOQuery::State::Insert);
    EXPECT_EQ(q.result()->rowCount(), 2);
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_THROW(q.Delete(), DbError);
    EXPECT_EQ(q.RecordCount(), 2);

    fail = false;
    q.Next();
    // Next has moved to the second record, so the new one goes in between the two. RecNo counts
    // from 0 and is therefore 1 afterwards.
    q.Insert();  // before the second record
    q.setFieldValue("n", 7);
    q.Post();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.FieldByName("n").toInt(), 7);
    q.Last();
    // Removes operator 02. The cursor then stands on the new last record, the one inserted above
    // with n = 7.
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("n").toInt(), 7);
    // Two each: one refused and one accepted call. The first Post of this test ran before the hook
    // was set and does not count.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 2);

    // Post without an edit runs no hook; a new open ends an edit.
    q.Post();
    EXPECT_EQ(posts, 2);
    q.Edit();
    q.OpenQuery();
    EXPECT_EQ(q.state(), TMyADOQuery::State::Browse);
    // Opening again dropped the edit, and setting a field outside an edit raises logic_error
    // instead of starting one silently.
    EXPECT_THROW(q.setFieldValue("n", 1), std::logic_error);
}

// Every procedure call is one unit of work; the unit's statements are the
// same few texts whatever the number of calls, so the statement cache keeps
// the hot statements of a long session.
TEST_P(QueryTest, StatementCacheKeepsHotStatementsOverTenThousandProcedureCalls)
{
    ProcedureRegistry::instance().add({"p_TestCount", {}, -1, [](DbConnection& c, const Params&) {
        return rowsOutcome(c.select("select count(*) as n from Users"));
    }});
    // Run once before measuring, so that this text is already part of the warm count and only what
    // the procedure calls add is compared below.
    db->select("select U_Name from Users where id = :v0", {"01"});
    const int warm = db->cachedStatements();
    for (int i = 0; i < 10000; ++i) {
        // Alternating covers both ways a call can start its unit: with a transaction of its own,
        // or with a savepoint inside the caller's.
        const bool inside = i % 2 == 1;  // half of the calls nest in a caller's transaction
        if (inside) db->begin();
        ASSERT_EQ(db->select("exec p_TestCount").at(0, 0).toInt(), 2);
        if (inside) db->commit();
        db->select("select U_Name from Users where id = :v0", {"01"});
    }
    EXPECT_EQ(db->cacheFlushes(), 0);
    // The procedure's select, BEGIN IMMEDIATE, COMMIT, SAVEPOINT sp1, RELEASE sp1.
    EXPECT_LE(db->cachedStatements(), warm + 5);
    EXPECT_FALSE(db->inTransaction());
}

TEST_P(QueryTest, ProcedureCallOutsideATransactionTakesTheWriteLockAndNestsBySavepoints)
{
    DbConnection other(base->path());
    // The lock is held by the very call that tries the other connection, so waiting could not
    // help; a timeout of 0 makes the attempt fail at once. The call is skipped when the connection
    // has no SQLite handle.
    if (other.handle()) sqlite3_busy_timeout(other.handle(), 0);
    bool otherCouldWrite = true;
    ProcedureRegistry::instance().add({"p_TestLocked", {}, -1, [&](DbConnection& c, const Params&) {
        try {
            // If begin() succeeds the transaction is given back immediately, so the second
            // connection does not hold a lock during the rest of the test.
            other.begin();
            other.rollback();
        } catch (const DbError&) {
            otherCouldWrite = false;
        }
        return rowsOutcome(c.select("select count(*) from Users"));
    }});
    db->select("exec p_TestLocked");
    // On the server a unit locks only the rows it changes.
    if (!onServer()) EXPECT_FALSE(otherCouldWrite) << "a read-only call must still run as one write unit";
    EXPECT_FALSE(db->inTransaction());

    // A failing inner call undoes only itself; the caller's unit goes on.
    ProcedureRegistry::instance().add({"p_TestFails", {}, -1, [](DbConnection& c, const Params&) -> DbOutcome {
        c.execute("insert into Users(id) values('x')");
        throw DbError("inner failure");
    }});
    ProcedureRegistry::instance().add({"p_TestOuter", {}, -1, [](DbConnection& c, const Params&) {
        c.execute("insert into Users(id) values('03')");
        // The inner call inserts 'x' and then fails. Its savepoint takes back that row alone, so
        // the outer procedure can catch the error, go on with 04 and keep 03.
        EXPECT_THROW(c.execute("exec p_TestFails"), DbError);
        return countOutcome(c.execute("insert into Users(id) values('04')"));
    }});
    db->execute("exec p_TestOuter");
    EXPECT_EQ(db->scalar("select group_concat(id) from (select id from Users order by id)").toString(), "01,02,03,04");
    // Called directly, the same procedure has no outer unit to return to: its own transaction is
    // rolled back, none stays open and the count remains 4.
    EXPECT_THROW(db->execute("exec p_TestFails"), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar("select count(*) from Users").toInt(), 4);
}

// Called by a caller's unit a procedure is part of it: no savepoint of its
// own, and its failure ends the caller's unit with all of the unit's work.
TEST_P(QueryTest, ProcedureInsideACallersUnitOpensNoSavepoint)
{
    ProcedureRegistry::instance().add({"p_TestOne", {}, -1, [](DbConnection& c, const Params&) {
        return countOutcome(c.execute("insert into Users(id) values('05')"));
    }});
    ProcedureRegistry::instance().add({"p_TestBreaks", {}, -1, [](DbConnection& c, const Params&) -> DbOutcome {
        c.execute("insert into Users(id) values('06')");
        throw DbError("inner failure");
    }});
    // asUnit runs the function as one unit and, as the checks below show, keeps its work on a
    // normal return and undoes it when an exception leaves the function.
    asUnit(*db, [&] {
        const int64_t before = db->statementCount();
        db->execute("exec p_TestOne");
        // Only the procedure's insert is counted. A savepoint and its release would be statements
        // too and raise the difference.
        EXPECT_EQ(db->statementCount() - before, 1);
    });
    EXPECT_THROW(asUnit(*db, [&] {
                     db->execute("insert into Users(id) values('07')");
                     db->execute("exec p_TestBreaks");
                 }),
                 DbError);
    EXPECT_FALSE(db->inTransaction());
    // The first unit's 05 stays. 07 was written by the caller and 06 by the procedure, and both
    // are gone, because the failure undid the unit as a whole.
    EXPECT_EQ(db->scalar("select group_concat(id) from (select id from Users order by id)").toString(), "01,02,05");
}

// Money expressions come back as Money whatever produced them; the rest
// keeps its type, and an integer read as money is whole units.
TEST_P(QueryTest, MoneyExpressionsComeBackAsMoney)
{
    db->execute("create table M(id integer, je MONEY)");
    db->execute("insert into M(id,je) values(1,:v0),(2,:v1)", {Money::parse("15.50"), Money::parse("4.50")});
    // With 15.5 and 4.5 in the table: sum 20, 15.5 x 3 = 46.5, 20 / 8 = 2.5, 15.5 rounded to 16,
    // minimum 4.5, difference 11. The SQL comment and the quoted 'mmul(x, y)' must not be taken
    // for money expressions when the text is examined.
    const ResultSet rs = db->select(
        "select mvalue(sum(je)) as zje, mmul(max(je), :v0) as p, mdiv(sum(je), :v1), mround(max(je), 0) as r,"
        " mvalue(case when count(*) > 1 then min(je) else 0 end) as c, mvalue(coalesce(max(je),0) - min(je)) d,"
        " -- a comment, a 'quoted, text' and the rest untyped\n"
        " 'mmul(x, y)' as t, count(*) as n, cast(sum(je) as integer) as untyped from M",
        {Money(3), Money(8)});
    struct Want { const char* col; const char* value; };
    // The quotient has no alias, so its column is looked up by the expression's own text,
    // placeholder included.
    for (const Want& w : {Want{"zje", "20"}, Want{"p", "46.5"}, Want{"mdiv(sum(je), :v1)", "2.5"}, Want{"r", "16"},
                          Want{"c", "4.5"}, Want{"d", "11"}}) {
        const int c = rs.indexOf(w.col);
        ASSERT_GE(c, 0) << w.col;
        EXPECT_TRUE(rs.column(c).isMoney()) << w.col;
        EXPECT_EQ(rs.at(0, c).type(), Value::Type::Money) << w.col;
        EXPECT_EQ(rs.at(0, c).toMoney(), Money::parse(w.value)) << w.col;
    }
    EXPECT_EQ(rs.at(0, "t").toString(), "mmul(x, y)");
    EXPECT_EQ(rs.at(0, "n").type(), Value::Type::Int);
    // The count of 2 reads as 2 whole units of money, not as 2 of the smallest fraction in which a
    // money column stores its integers.
    EXPECT_EQ(rs.at(0, "n").toMoney(), Money(2));
    EXPECT_FALSE(rs.column(rs.indexOf("untyped")).isMoney());

    // A money expression the statement does not mark is refused before it
    // runs, so that no reader can take its scaled integer for whole units.
    for (const char* sql : {"select sum(je) from M", "select id, coalesce(max(je), 0) as m from M group by id",
                            "select (select sum(M.je) from M) as s", "select case when je > 0 then je else 0 end from M",
                            "select je - je as d from M"})
        EXPECT_THROW(db->select(sql), DbError) << sql;
    // These pass because their results are a count, a type name, a plain money column and
    // arithmetic on id, none of them a computed amount.
    for (const char* sql : {"select count(je) from M", "select typeof(je) from M", "select je, id + 1 from M"})
        EXPECT_NO_THROW(db->select(sql)) << sql;

    // Beside a star, in a union (the first select decides), under a CTE, a
    // money column read directly.
    const ResultSet star = db->select("select mvalue(je + je) as a, *, M.*, mmul(je, je) as b from M order by id");
    // One column for a, two for the star, two for M.* and one for b. So je of the star is at index
    // 2, and b at index 5 is 4.5 x 4.5 = 20.25 in the second row.
    EXPECT_EQ(star.columnCount(), 6);
    EXPECT_EQ(star.at(0, 0), Value(Money(31)));
    EXPECT_EQ(star.at(0, 2), Value(Money::parse("15.5")));
    EXPECT_EQ(star.at(1, 5), Value(Money::parse("20.25")));
    EXPECT_EQ(star.at(0, 1).type(), Value::Type::Int);
    const ResultSet u = db->select("select mvalue(sum(je)) as s from M union all select je from M where id = 2");
    EXPECT_EQ(u.at(0, 0), Value(Money(20)));
    EXPECT_EQ(u.at(1, 0), Value(Money::parse("4.5")));
    // The sum inside the CTE carries no mark and is accepted, since only the outer select hands a
    // value to the reader and that one is marked.
    EXPECT_EQ(db->scalar("with x as (select sum(je) as s from M) select mvalue(s) from x"), Value(Money(20)));
    EXPECT_EQ(db->scalar("select mvalue(null)"), Value());
}

TEST_P(QueryTest, OnlyMoneyIsBoundToAMoneyColumn)
{
    db->execute("create table M(id integer, name text, je MONEY, sl MONEY)");
    db->execute("insert into M(id,name,je,sl) values(1,'a',:v0,:v1)", {Money(1), Money(1)});
    // Each text puts :v0 where an amount belongs, in another form: columns out of order, a second
    // row of values, insert from select, a schema prefix, quoted names, arithmetic, brackets,
    // function arguments. Where :v1 occurs it stands for an id, a number of digits or a comparison
    // and takes the plain 9.
    const char* statements[] = {
        "insert into M(name,je,id) values('b',:v0,:v1)",
        "insert into M (id, je) values (2, 0), (3, :v0)",
        "insert into M(id,je) select id + 10, :v0 from M",
        "insert or replace into main.M(je) values(:v0)",
        "update M set je = :v0 where id = 1",
        "update M set name = 'x', je = coalesce(je,0) + :v0 where id = 1",
        "update M set sl = 1, je = je - :v0",
        "update [M] set \"je\" = (:v0) where id = 1",
        "select mmul(je, :v0) from M where id = :v1",
        "select mround(:v0, :v1), mvalue(:v0)",
        "update M set name = 'y' where mdiv(je, (:v0)) > :v1",
    };
    // A whole number, text, real, boolean and bytes: none is converted to money, even when it
    // looks like an amount.
    const Value wrong[] = {Value(12), Value("12"), Value(12.0), Value(true), Value(QByteArray("x"))};
    for (const char* sql : statements) {
        for (const Value& v : wrong) {
            try {
                db->execute(sql, {v, 9});
                ADD_FAILURE() << sql << " took " << v.toString().toStdString();
            } catch (const DbError& e) {
                // The expected message names the function that received the value, or the column
                // when there is no function. "mmul(je" is tested first, and the column's message
                // is the fallback for the inserts and updates.
                const char* what = QByteArray(sql).contains("mmul(je") ? "金额函数 mmul 只接受金额值"
                                   : QByteArray(sql).contains("mround") ? "金额函数 mround 只接受金额值"
                                   : QByteArray(sql).contains("mdiv") ? "金额函数 mdiv 只接受金额值"
                                                                      : "金额列 M.je 只接受金额值";
                EXPECT_TRUE(e.text().contains(QString::fromUtf8(what))) << sql << ": " << e.what();
                EXPECT_TRUE(e.text().contains(":v0")) << e.what();
            }
        }
        // The same texts run with a Money and with a null in that place, so the refusals above
        // depend on the kind of value and not on the statement.
        db->execute(sql, {Money::parse("0.5"), 9});
        db->execute(sql, {Value(), 9});
    }
    // Amounts are stored as scaled integers, so a real or text here would mean that a value had
    // passed unconverted.
    EXPECT_EQ(db->scalar("select count(*) from M where typeof(je) not in ('integer','null')").toInt(), 0);
    // Named values, and through the query class.
    EXPECT_THROW(db->run("update M set je = :je where id = :id", {}, {{"JE", Value(5)}, {"id", Value(1)}}), DbError);
    TMyADOQuery q(db.get());
    q.setText("update M set je = :je where id = :id");
    q.ParamByName("je") = Value(5);
    q.ParamByName("id") = Value(1);
    EXPECT_THROW(q.ExecQuery(), DbError);
    q.ParamByName("je") = Value(Money(5));
    EXPECT_EQ(q.ExecQuery(), 1);
    EXPECT_EQ(db->scalar("select je from M where id = 1"), Value(Money(5)));
    // Other columns and comparisons take any value.
    EXPECT_EQ(db->execute("update M set name = :v0, id = :v1 where id = 1 and (je = :v2 or sl > :v3)", {12, 1, 5, 0}), 1);
}

// The money functions give the money type's own results on both engines:
// rounded half away from zero after each operation, a quotient by zero
// refused.
TEST_P(QueryTest, MoneyFunctionsRoundAsTheMoneyType)
{
    struct Case { const char* a; const char* b; };
    // Several pairs fall exactly halfway between two money values: 2.5 x 0.0001 = 0.00025 becomes
    // 0.0003, and the negative pair gives -0.0003. Others have endless quotients, such as 10 / 3,
    // or large factors.
    const Case cases[] = {{"2.5", "0.0001"},  {"-2.5", "0.0001"}, {"0.0003", "0.5"}, {"-0.0003", "0.5"}, {"1.2345", "3"},
                          {"10", "3"},        {"-10", "3"},       {"2", "-3"},       {"0.0001", "0.0002"}, {"123456.789", "0.3333"},
                          {"99999999.9999", "1.0001"}, {"0", "7"}};
    for (const Case& c : cases) {
        const Money a = Money::parse(c.a), b = Money::parse(c.b);
        const ResultSet rs = db->select("select mmul(:v0, :v1), mdiv(:v0, :v1), mround(:v0, 2), mround(:v0, 0), mvalue(:v0)", {a, b});
        // The expected values come from Money's own operators, so SQL and C++ are held to the same
        // rounding.
        EXPECT_EQ(rs.at(0, 0), Value(a * b)) << c.a << " * " << c.b;
        EXPECT_EQ(rs.at(0, 1), Value(a / b)) << c.a << " / " << c.b;
        EXPECT_EQ(rs.at(0, 2), Value(a.rounded(2))) << c.a;
        EXPECT_EQ(rs.at(0, 3), Value(a.rounded(0))) << c.a;
        EXPECT_EQ(rs.at(0, 4), Value(a)) << c.a;
    }
    // A null operand gives null, whereas a zero divisor in the next check raises an error.
    EXPECT_EQ(db->scalar("select mmul(:v0, null)", {Money(1)}), Value());
    EXPECT_THROW(db->select("select mdiv(:v0, :v1)", {Money(1), Money(0)}), DbError);
}

// A long result (its texts shared per column past the first rows) gives
// every cell as stored, on both engines: repeated and distinct texts,
// empty and null fields, money and integers, in every row.
TEST_P(QueryTest, ALongResultGivesEveryCellAsStored)
{
    db->execute("create table L(id integer, kind text, name text, note text, je MONEY)");
    const int rows = 3000;
    // Three repeated texts, and an empty one in every seventh row; nameOf gives each row a
    // different text. The two columns thus cover texts worth sharing and texts that cannot be
    // shared.
    auto kindOf = [](int r) { return r % 7 == 0 ? QString() : QStringLiteral("类%1").arg(r % 3); };
    auto nameOf = [](int r) { return QStringLiteral("会员%1").arg(r); };
    // One transaction around the 3000 inserts avoids a commit for each row.
    db->begin();
    for (int r = 0; r < rows; ++r)
        db->execute("insert into L(id,kind,name,note,je) values(:v0,:v1,:v2,:v3,:v4)",
                    {r, kindOf(r), nameOf(r), r % 5 == 0 ? Value() : Value(QString()),
                     r % 11 == 0 ? Value() : Value(Money::fromRaw(r * 125))});
    db->commit();
    const ResultSet rs = db->select("select id, kind, name, note, je from L order by id");
    ASSERT_EQ(rs.rowCount(), rows);
    EXPECT_TRUE(rs.column(4).isMoney());
    // Assertions stop at the first wrong cell, so a general fault is not reported thousands of
    // times.
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(rs.at(r, 0), Value(r)) << r;
        ASSERT_EQ(rs.at(r, 1), Value(kindOf(r))) << r;
        ASSERT_EQ(rs.at(r, 2), Value(nameOf(r))) << r;
        // Every fifth note is null and the others are empty texts. The two must stay distinct, so
        // both the null flag and the type are checked.
        ASSERT_EQ(rs.at(r, 3).isNull(), r % 5 == 0) << r;
        ASSERT_EQ(rs.at(r, 3).type() == Value::Type::Text, r % 5 != 0) << r;
        ASSERT_EQ(rs.at(r, 4), r % 11 == 0 ? Value() : Value(Money::fromRaw(r * 125))) << r;
    }
}

// A kept statement over a table that was dropped and made again with other
// columns gives the new table's columns, not the old ones.
TEST_P(QueryTest, ASelectAfterItsTableWasMadeAgainNamesTheNewColumns)
{
    db->execute("create table W(a integer, b text, c text)");
    db->execute("insert into W(a,b,c) values(1,'x','y')");
    // Runs the text once so that a statement for it can be kept; the select after the table is
    // remade has to use exactly the same text.
    EXPECT_EQ(db->select("select * from W").columnCount(), 3);
    db->execute("drop table W");
    db->execute("create table W(a integer, d text)");
    db->execute("insert into W(a,d) values(2,'z')");
    const ResultSet rs = db->select("select * from W");
    ASSERT_EQ(rs.columnCount(), 2);
    EXPECT_EQ(rs.column(1).name.toLower(), "d");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "d").toString(), "z");
}

// A select read a row at a time gives, through each reader, what the same
// conversion of select()'s cell gives: money columns and money expressions,
// integers, reals, texts, nulls, and texts that are numbers.
TEST_P(QueryTest, RowsReadInPlaceGiveWhatTheResultSetGives)
{
    db->execute("create table R(id integer, name text, je MONEY, sl real, code text)");
    // Nulls in each nullable place, an empty text beside a null one, a negative amount, a zero
    // real, and the text 17, which the number readers must convert just as Value does.
    const std::vector<Params> rows = {
        {1, QStringLiteral("甲"), Money::fromRaw(12345), 1.5, QStringLiteral("A1")},
        {2, Value(), Value(), Value(), QStringLiteral("17")},
        {3, QString(), Money::fromRaw(-5), 0.0, Value()},
    };
    for (const Params& p : rows) db->execute("insert into R(id,name,je,sl,code) values(:v0,:v1,:v2,:v3,:v4)", p);
    const QString sql = "select id, name, je, sl, code, mvalue(je * 2) as d from R where id >= :v0 order by id";
    const ResultSet rs = db->select(sql, {1});
    int r = 0;
    db->eachRow(sql, {1}, [&](const RowCursor& row) {
        // An assertion in here returns from this function only, not from the test. The row counter
        // is checked after the read, so a row that ended early or never came is noticed.
        ASSERT_EQ(row.columnCount(), rs.columnCount());
        for (int c = 0; c < row.columnCount(); ++c) {
            const Value& v = rs.at(r, c);
            EXPECT_EQ(row.value(c), v) << r << "," << c;
            EXPECT_EQ(row.isNull(c), v.isNull()) << r << "," << c;
            EXPECT_EQ(row.integer(c), v.toInt()) << r << "," << c;
            EXPECT_EQ(row.real(c), v.toDouble()) << r << "," << c;
            EXPECT_EQ(row.money(c), v.toMoney()) << r << "," << c;
            EXPECT_EQ(row.text(c), v.toString()) << r << "," << c;
            EXPECT_EQ(QString::fromUtf8(row.utf8(c)), v.toString()) << r << "," << c;
        }
        ++r;
    });
    EXPECT_EQ(r, 3);
}

// A reader that throws stops the rows; the same text then runs again from
// its first row, other statements run inside the reader, and the test seam
// counts the read as one statement.
TEST_P(QueryTest, RowsReadInPlaceStopWhenTheReaderThrows)
{
    db->execute("create table S(id integer)");
    for (int i = 1; i <= 5; ++i) db->execute("insert into S(id) values(:v0)", {i});
    const QString sql = "select id from S order by id";
    int seen = 0;
    // A std::runtime_error thrown in the reader comes out as it is, not wrapped in a DbError.
    EXPECT_THROW(db->eachRow(sql, {}, [&](const RowCursor& row) {
        if (++seen == 2) throw std::runtime_error("stop");
        // Runs a second statement while the first is still being read. The ids are 1 to 5, so the
        // number of ids up to the current one equals that id.
        EXPECT_EQ(db->scalar("select count(*) from S where id <= :v0", {row.integer(0)}).toInt(), row.integer(0));
    }), std::runtime_error);
    EXPECT_EQ(seen, 2);
    std::vector<int64_t> ids;
    // The broken-off read must not leave the kept statement in the middle: the same text gives all
    // five ids, beginning with 1.
    db->eachRow(sql, {}, [&](const RowCursor& row) { ids.push_back(row.integer(0)); });
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // Makes the next statement fail, which shows that eachRow is counted as a statement even
    // though it builds no result set.
    db->failAtStatement(1);
    EXPECT_THROW(db->eachRow(sql, {}, [](const RowCursor&) {}), DbError);
    EXPECT_THROW(db->eachRow("select nothing_here from S", {}, [](const RowCursor&) {}), DbError);
}

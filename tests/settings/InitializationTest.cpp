/*
 * Each initialisation mode is run on a database where every counted table holds rows, and the row
 * counts before and after are compared. SetUp posts real documents and then fills the tables still
 * empty, so a table that ends up empty can only have been emptied by the run. The three
 * whole-table modes share expectRowCounts and its table of leftovers; the period mode has a test
 * of its own, because its result depends on dates. After these runs the running totals are
 * compared with full sums. Further tests make the run fail at one statement after another, or take
 * the right away, and expect an unchanged dump.
 */
#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"
#include "TotalsCheck.h"

#include "db/AccountBalance.h"
#include "db/ProcedureObjects.h"
#include "db/StockSummary.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "settings/Initialization.h"

#include <map>

using Initialization::Mode;

namespace {

// Every table any mode works on, and a few that no mode touches.
const char* const kKept[] = {"Sys_Setup", "Chain", "Data_ver", "ProvideBasic", "CustomerBasic"};

// What a mode leaves in the tables it works on; every other table keeps
// its rows.
struct ModeCase {
    // The mode handed to run(); its tables() list decides which tables the case treats as emptied.
    Mode mode;
    // Rows expected afterwards, by table. A table of the mode that is absent here is expected to
    // be empty, so only the exceptions are listed.
    std::map<QString, int> left;
};

class InitializationTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // Full rights for the setup group; NeedsTheRight later switches off a single position of
        // this string.
        session().Popedom[Rights::Setup] = Rights::allRights()[0];
        session().UseName = QStringLiteral("admin");
        // Documents on three days: stock, movements, headers and balances.
        purchase("R1", {line("P000001", "10", "5"), line("P000002", "4", "3")}).dateTime;
        // The three sales sit on the edges of 2024-03-05: S1 one second before it begins, S2 on
        // its first second, S3 on the first second of the next day. Clearing that one day must
        // take S2 and leave the other two.
        auto s1 = doc("S1");
        s1.dateTime = "2024-03-04 23:59:59";
        s1.partnerId = "00001";
        s1.partnerName = "客户1";
        s1.lines = {line("P000001", "2", "9")};
        s1.paid = Money::parse("18");
        ShopHistory::postSale(*db, s1);
        auto s2 = s1;
        s2.id = "S2";
        s2.dateTime = "2024-03-05 00:00:00";
        ShopHistory::postSale(*db, s2);
        auto s3 = s1;
        s3.id = "S3";
        s3.dateTime = "2024-03-06 00:00:00";
        ShopHistory::postSale(*db, s3);
        // One row dated exactly at the day (ten characters) in every table
        // the period mode clears, and one row in each other listed table.
        for (const char* t : {"CB_Change", "Del_pj", "Del_StockChange", "GhsFk", "KhFk", "Quotations", "StockPD", "TempSheet"})
            for (const char* when : {"2024-03-04 12:00:00", "2024-03-05", "2024-03-05 18:30:00", "2024-03-06 00:00:00"})
                db->execute(QStringLiteral("insert into %1(Date_Time) values(:v0)").arg(t), {QString::fromLatin1(when)});
        // Two of these four dates belong to the 5th, one with a time and one without, so both
        // stored forms meet the period's limits.
        for (const char* when : {"2024-03-04", "2024-03-05", "2024-03-05 09:00:00", "2024-03-06"}) {
            db->execute("insert into Fy_Sr_jl(rq,Settlement,je,zt) values(:v0,:v1,:v2,1)", {QString::fromLatin1(when), "现金", Money(7)});
            db->execute("insert into Xj_Yh_jl(rq,mc,je) values(:v0,:v1,:v2)", {QString::fromLatin1(when), "银行", Money(3)});
        }
        db->execute("insert into M_Money(M_ID,Settlement,M_M_Money) values('M1',:v0,:v1)", {"银行", Money(50)});
        // A second user beside admin gives KeepAdmin somebody to remove.
        db->execute("insert into Users(id,U_Name,U_Pass) values('03','李四','x')");
        // A class below the root: KeepAdmin has to delete it and keep the row whose Child_Num is
        // 00000001.
        db->execute("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(999,'00000001','00000999','手机')");
        db->execute("insert into Customer_Type(id,Father_Num,Child_Num,NoteName) values(999,'00000001','00000999','批发')");
        // Balances other than zero make both outcomes visible: KeepBasics must turn the 9 into 0,
        // and KeepStock must leave it.
        db->execute("update ProvideBasic set Provide_Money = :v0, Provide_Qcje = :v0", {Money(9)});
        db->execute("update CustomerBasic set C_Money = :v0, Customer_Qcje = :v0", {Money(9)});
        // Tables with a key of their own get one; the others a row of defaults.
        const std::map<QString, QString> keys = {{"RepairBasic", "R_ID"},    {"Member", "M_ID"},   {"Member_Type", "M_T_Name"},
                                                 {"PersonnelBasic", "Personnel_id"}, {"khxsje", "C_id,P_id"}, {"khxsthje", "C_id,P_id"},
                                                 {"PJ_CK", "id"}, {"PJ_RK", "id"}, {"PartBasic", "P_ID"}, {"CustomerBasic", "C_id"},
                                                 {"ProvideBasic", "Provide_id"}, {"Settlement", "Settlement"}, {"Users", "id,U_Name"}};
        for (const QString& t : allListed()) {
            // Tables the documents above have already filled are left alone.
            if (count(t) != 0) continue;
            const auto k = keys.find(t);
            if (k == keys.end()) {
                db->execute(QStringLiteral("insert into %1 default values").arg(t));
            } else {
                const QStringList cols = k->second.split(',');
                QStringList values;
                // One text value for each key column: khxsje, with the key C_id,P_id, gets 'K0'
                // and 'K1'.
                for (int i = 0; i < cols.size(); ++i) values << QStringLiteral("'K%1'").arg(i);
                db->execute(QStringLiteral("insert into %1(%2) values(%3)").arg(t, k->second, values.join(',')));
            }
        }
        db->execute("insert into Chain(Chain_id) values('C1')");
        // A log line older than the run. When a single line is left afterwards and it carries the
        // mode's caption, this one has been cleared.
        db->execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-01 08:00:00','admin','登录')");
    }

    static QStringList allListed()
    {
        // The union of the four modes' tables, each name once although the modes overlap.
        QStringList all;
        for (Mode m : {Mode::KeepBasics, Mode::KeepAdmin, Mode::KeepStock, Mode::Period})
            for (const QString& t : Initialization::tables(m))
                if (!all.contains(t)) all << t;
        return all;
    }
    // A table name cannot be a bound value, so it is put into the text; the names come from the
    // mode lists and from this test.
    int count(const QString& table) { return int(db->scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt()); }
    std::map<QString, int> counts()
    {
        // Keyed by table name, so a table that is in both lists is still counted once, and two
        // snapshots can be compared whole.
        std::map<QString, int> out;
        for (const QString& t : allListed()) out[t] = count(t);
        for (const char* t : kKept) out[QString::fromLatin1(t)] = count(QString::fromLatin1(t));
        return out;
    }

    // The running totals against the full sums.
    void expectTotalsMatch(const char* when)
    {
        // The totals are checked over two spans, one without a warehouse and one for a single
        // warehouse on the 5th, the day the period test clears. The closing date is later than the
        // documents dated in SetUp.
        expectTotalsMatchSums(*db, {TStockBD{"2024-03-01", "2024-03-04", "", ""}, TStockBD{"2024-03-05", "2024-03-05", "仓库1", ""}},
                              QDate(2024, 3, 10), when);
        // Accounts removed with their movements keep no stray total.
        EXPECT_EQ(db->scalar("select count(*) from Settlement_Total t where je <> 0 and not exists"
                             " (select 1 from Settlement s where s.Settlement = t.Settlement)").toInt(),
                  0)
            << when;
    }

    QString dumpOf(const char* table)
    {
        // Works only for tables with P_ID and W_Name, which give the rows a fixed order; without
        // it two dumps of equal content could differ.
        QString out;
        const ResultSet rows = db->select(QStringLiteral("select * from %1 order by P_ID, W_Name").arg(table));
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int c = 0; c < rows.columnCount(); ++c) out += rows.at(r, c).toString() + QLatin1Char('|');
        return out;
    }
    void expectRowCounts(const ModeCase& c);
    void expectAllOrNothing(Mode m);

    // The dates matter to the period mode; the other modes are run with today's date as a filler.
    void run(Mode m, QDate from = QDate::currentDate(), QDate to = QDate::currentDate())
    {
        Initialization::run(*db, m, from, to, QStringLiteral("admin"));
    }
};

}  // namespace

// The tests pick these cases by position, so the order has to stay KeepBasics, KeepAdmin,
// KeepStock.
const ModeCase kModeCases[] = {
    {Mode::KeepBasics, {{"UseLog", 1}}},
    {Mode::KeepAdmin, {{"UseLog", 1}, {"Users", 1}, {"Part_Class", 1}, {"Customer_Type", 1}}},
    {Mode::KeepStock, {{"UseLog", 1}}},
};

void InitializationTest::expectRowCounts(const ModeCase& c)
{
    SCOPED_TRACE(Initialization::caption(c.mode).toStdString());
    const auto before = counts();
    // An empty table would pass as cleared without being touched. The assertion returns from this
    // helper before the mode is run.
    for (const auto& [t, n] : before) ASSERT_GT(n, 0) << "fixture leaves " << t.toStdString() << " empty";
    run(c.mode);
    const QStringList emptied = Initialization::tables(c.mode);
    for (const auto& [t, n] : counts()) {
        if (emptied.contains(t)) {
            // For KeepAdmin, Users is found with 1 and must keep one row; a table not found in the
            // map must have none.
            const auto it = c.left.find(t);
            EXPECT_EQ(n, it == c.left.end() ? 0 : it->second) << t.toStdString();
        } else {
            EXPECT_EQ(n, before.at(t)) << t.toStdString() << " is not the mode's";
        }
    }
    // The one log line is the initialisation itself.
    EXPECT_EQ(db->scalar("select Content from UseLog").toString(), Initialization::caption(c.mode));
    expectTotalsMatch(qPrintable(Initialization::caption(c.mode)));
}

TEST_P(InitializationTest, KeepBasicsZeroesTheBalances)
{
    expectRowCounts(kModeCases[0]);
    // SetUp stored 9 in both columns, so no row may still hold a value other than zero in either.
    EXPECT_EQ(db->scalar("select count(*) from ProvideBasic where Provide_Money <> 0 or Provide_Qcje <> 0").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from CustomerBasic where C_Money <> 0 or Customer_Qcje <> 0").toInt(), 0);
}

TEST_P(InitializationTest, KeepAdminKeepsTheRootsAndAdmin)
{
    // Read before the run, to compare the surviving row column by column, password included.
    const ResultSet adminBefore = db->select("select * from Users where U_Name = 'admin'");
    expectRowCounts(kModeCases[1]);
    EXPECT_EQ(db->scalar("select Child_Num from Part_Class").toString(), "00000001");
    EXPECT_EQ(db->scalar("select Child_Num from Customer_Type").toString(), "00000001");
    // Selected without a condition on the name, so another surviving user would make the row count
    // 2 and stop the test before row 0 is compared.
    const ResultSet admin = db->select("select * from Users");
    ASSERT_EQ(admin.rowCount(), 1);
    for (int c = 0; c < admin.columnCount(); ++c) EXPECT_EQ(admin.at(0, c).toString(), adminBefore.at(0, c).toString()) << c;
}

TEST_P(InitializationTest, KeepStockLeavesStockAndBalances)
{
    const QString stock = db->select("select * from Stock order by P_ID, W_Name").rowCount() ? dumpOf("Stock") : QString();
    expectRowCounts(kModeCases[2]);
    EXPECT_EQ(dumpOf("Stock"), stock);
    // No supplier may stand at zero: the 9 from SetUp must have survived in each row.
    EXPECT_EQ(db->scalar("select count(*) from ProvideBasic where Provide_Money = 0").toInt(), 0);
}

TEST_P(InitializationTest, PeriodClearsTheDaysBetweenItsDates)
{
    const auto before = counts();
    // The rows whose first ten characters lie between the dates.
    std::map<QString, int> sameDay;
    for (const QString& t : Initialization::tables(Mode::Period)) {
        // Two of the tables keep their date in rq, the others in Date_Time.
        const QString col = t == "Fy_Sr_jl" || t == "Xj_Yh_jl" ? "rq" : "Date_Time";
        // Comparing ten characters counts both "2024-03-05" and "2024-03-05 18:30:00" but not
        // "2024-03-06 00:00:00". This gives the expected number of deletions independently of the
        // run.
        sameDay[t] = int(db->scalar(QStringLiteral("select count(*) from %1 where substr(%2,1,10) between :v0 and :v1").arg(t, col),
                                    {"2024-03-05", "2024-03-05"})
                             .toInt());
        EXPECT_GT(sameDay[t], 0) << t.toStdString();
    }
    run(Mode::Period, QDate(2024, 3, 5), QDate(2024, 3, 5));
    const auto after = counts();
    for (const QString& t : Initialization::tables(Mode::Period)) {
        EXPECT_EQ(before.at(t) - after.at(t), sameDay[t]) << t.toStdString();
        // Rows of the neighbouring days must survive, or a run that empties the whole table could
        // pass unnoticed.
        if (t != "PJ_RK") EXPECT_GT(after.at(t), 0) << t.toStdString();  // the one purchase is of that day
    }
    EXPECT_EQ(after.at("Stock"), before.at("Stock"));
    EXPECT_EQ(after.at("T_Table1"), before.at("T_Table1"));
    EXPECT_EQ(db->scalar("select Content from UseLog order by Date_Time desc, rowid desc").toString(),
              "清除指定时间段的营业数据营业时间2024-03-05至2024-03-05");
    expectTotalsMatch("period");
    // The movements' own delete trigger is back in place afterwards.
    ASSERT_GT(db->execute("delete from StockChange where Date_Time >= '2024-03-01' and Date_Time < '2024-03-05'"), 0);
    expectTotalsMatch("a later delete");

    // A start after the end deletes nothing and still logs.
    const int logs = count("UseLog");
    const auto mid = counts();
    run(Mode::Period, QDate(2024, 3, 6), QDate(2024, 3, 4));
    auto now = counts();
    // Taking the new log line off lets the two maps be compared as a whole.
    now["UseLog"] -= 1;
    EXPECT_EQ(now, mid);
    EXPECT_EQ(count("UseLog"), logs + 1);
}

void InitializationTest::expectAllOrNothing(Mode m)
{
    const QString before = dump();
    // Each pass makes the next statement fail. Once n is larger than the number of statements the
    // run needs, it completes and the loop ends.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        try {
            run(m, QDate(2024, 3, 1), QDate(2024, 3, 31));
            db->failAtStatement(0);
            break;
        } catch (const DbError&) {
        }
        // The failure is disarmed before dump(), which runs statements of its own.
        db->failAtStatement(0);
        ASSERT_EQ(dump(), before) << "failure at statement " << n;
        // Keeps the loop finite: a run still failing at statement 200 ends the test.
        ASSERT_LT(n, 200);
    }
    EXPECT_NE(dump(), before);  // the run that got through did its work
}

TEST_P(InitializationTest, AFailureAtAnyStatementChangesNothingKeepAdmin) { expectAllOrNothing(Mode::KeepAdmin); }
TEST_P(InitializationTest, AFailureAtAnyStatementChangesNothingKeepBasics) { expectAllOrNothing(Mode::KeepBasics); }
TEST_P(InitializationTest, AFailureAtAnyStatementChangesNothingPeriod) { expectAllOrNothing(Mode::Period); }

TEST_P(InitializationTest, NeedsTheRight)
{
    QString rights = Rights::allRights()[0];
    // kRight counts from 1, the string from 0.
    rights[Initialization::kRight - 1] = QLatin1Char('0');
    session().Popedom[Rights::Setup] = rights;
    const QString before = dump();
    EXPECT_THROW(run(Mode::KeepBasics), DbError);
    EXPECT_EQ(dump(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, InitializationTest, QUTOVU_ENGINES);

// Warehouses: add with its grants, the rename through every table that
// names a warehouse (every statement failed once), the rename to its own
// name, and the deletion guard.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/StockSummary.h"
#include "session/Session.h"
#include "settings/Warehouses.h"

namespace {

// Runs the warehouse operations against a real schema on each configured engine and judges them by
// table counts, whole-database dumps and report figures. A dump taken before a refused or failed
// call must equal the one taken after it, which catches partial writes in tables the test does not
// name. The session's UseWareList is checked next to the tables, because add, rename and remove
// have to keep both in step.
QString S(const char* s) { return QString::fromUtf8(s); }

class WarehousesTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        resetSession();
        // Exactly two operators exist, so a warehouse granted to everyone has two U_Ware rows; the
        // counts of 2 below rest on this.
        db->execute("delete from Users");
        db->execute("insert into Users(id, U_Name) values('01', 'admin'), ('02', :v0)", {S("小李")});
    }
    void TearDown() override
    {
        resetSession();
        ProcOnEngines::TearDown();
    }
    int named(const QString& table, const QString& name)
    {
        // A table name cannot be a bound parameter, so it is spliced into the text, while the
        // warehouse name is bound.
        return int(db->scalar(QStringLiteral("select count(*) from %1 where W_Name = :v0").arg(table), {name}).toInt());
    }
    // The stock query's rows, the warehouse's own name left out.
    QString stockOn(const QString& ware)
    {
        const ResultSet rs = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {1, ware, "", "", ""});
        QString out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString().replace(ware, "*") + '|';
            out += '\n';
        }
        return out;
    }
    QString summary(const QString& ware)
    {
        // Each product becomes "spid:qcsl,cgsl,xssl,qmsl;" with four decimals. The warehouse name
        // is not part of the text, so results from before and after a rename can be compared
        // directly.
        TStockBD req{S("2024-01-01"), S("2024-12-31"), ware, QString()};
        QString out;
        for (const auto& r : StockMovementSummary(*db, req, QDate(2024, 12, 31)))
            out += r.spid + ':' + r.qcsl.format(4) + ',' + r.cgsl.format(4) + ',' + r.xssl.format(4) + ',' + r.qmsl.format(4) + ';';
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, WarehousesTest, QUTOVU_ENGINES);

TEST_P(WarehousesTest, AddTrimsRefusesADuplicateAndGrantsToEveryOperator)
{
    EXPECT_EQ(Warehouses::add(*db, S("  ")), Warehouses::SaveResult::Empty);
    EXPECT_EQ(Warehouses::add(*db, S(" 门店仓 ")), Warehouses::SaveResult::Saved);
    const QString afterFirst = dump();
    EXPECT_EQ(Warehouses::add(*db, S("门店仓")), Warehouses::SaveResult::NameExists);
    EXPECT_EQ(dump(), afterFirst);
    EXPECT_EQ(Warehouses::add(*db, S("后库")), Warehouses::SaveResult::Saved);
    EXPECT_EQ(named("WareBasic", S("门店仓")), 1);
    // A lone bar means both chain columns hold empty strings; under standard SQL a NULL in either
    // would make the whole concatenation NULL.
    EXPECT_EQ(db->scalar("select Chain_ID || '|' || Chain_Name from WareBasic where W_Name = :v0", {S("后库")}).toString(), "|");
    EXPECT_EQ(named("U_Ware", S("门店仓")), 2);
    EXPECT_EQ(named("U_Ware", S("后库")), 2);
    EXPECT_EQ(session().UseWareList, QStringList({S("门店仓"), S("后库")}));
}

TEST_P(WarehousesTest, RenameMovesEveryTableAndTheFiguresFollow)
{
    purchase("JH1", {line("P000001", "5", "10")});
    sale("XS1", {line("P000001", "2", "15")}, Money(30));
    // Tables the purchase and sale did not fill get a row with the old name, so that the check for
    // the new name in each table cannot fail merely for want of data.
    for (const QString& t : Warehouses::nameTables()) {
        if (named(t, S("仓库1")) == 0) db->execute(QStringLiteral("insert into %1(W_Name) values(:v0)").arg(t), {S("仓库1")});
    }
    db->execute("insert into U_Ware(U_Name, W_Name) values('admin', :v0)", {S("仓库2")});
    // The renamed warehouse stands second on purpose: the rename has to replace the entry in its
    // place, not append it or reorder the list.
    session().UseWareList = {S("仓库2"), S("仓库1")};
    const QString figures = summary(S("仓库1"));
    ASSERT_FALSE(figures.isEmpty());
    const QString stock1 = stockOn(S("仓库1"));
    ASSERT_FALSE(stock1.isEmpty());

    // Each statement failed once: nothing changes; then the rename goes through.
    const QString before = dump();
    bool renamed = false;
    // Round n makes the n-th statement fail. While n is within the rename's statements it throws
    // and the dump must be unchanged; the first n beyond them lets it finish and ends the loop. If
    // 60 rounds are not enough, renamed stays false and the assertion after the loop fails.
    for (int n = 1; n <= 60 && !renamed; ++n) {
        db->failAtStatement(n);
        try {
            Warehouses::rename(*db, S("仓库1"), S(" 主仓 "));
            renamed = true;
        } catch (const std::exception&) {
            EXPECT_EQ(dump(), before) << n;
        }
        // Disarmed on both paths, since after the successful round the failure point may still lie
        // ahead and would hit a later query.
        db->failAtStatement(0);
    }
    ASSERT_TRUE(renamed);
    const QString after = dump();
    // Renaming onto another existing warehouse is refused rather than merging the two.
    EXPECT_EQ(Warehouses::rename(*db, S("主仓"), S("仓库2")), Warehouses::SaveResult::NameExists);
    EXPECT_EQ(dump(), after);
    for (const QString& t : Warehouses::nameTables()) {
        EXPECT_EQ(named(t, S("仓库1")), 0) << t.toStdString();
        EXPECT_GT(named(t, S("主仓")), 0) << t.toStdString();
    }
    EXPECT_EQ(named("WareBasic", S("主仓")), 1);
    EXPECT_EQ(summary(S("主仓")), figures);
    EXPECT_EQ(stockOn(S("主仓")), stock1);
    EXPECT_EQ(session().UseWareList, QStringList({S("仓库2"), S("主仓")}));
}

TEST_P(WarehousesTest, RenameToItsOwnNameTouchesOnlyWareBasic)
{
    purchase("JH1", {line("P000001", "5", "10")});
    // Without a where clause this gives all warehouses a chain, so the dump would show if the
    // rename cleared the wrong row.
    db->execute("update WareBasic set Chain_ID = '02', Chain_Name = :v0", {S("分店")});
    const QString before = dump();
    EXPECT_EQ(Warehouses::rename(*db, S("仓库1"), S("仓库1")), Warehouses::SaveResult::Saved);
    // Renaming to the same name still blanks the warehouse's chain id and chain name.
    EXPECT_EQ(db->scalar("select Chain_ID || Chain_Name from WareBasic where W_Name = :v0", {S("仓库1")}).toString(), "");
    // Putting the two chain values back must restore the earlier dump exactly, which proves that
    // nothing else was changed.
    db->execute("update WareBasic set Chain_ID = '02', Chain_Name = :v0 where W_Name = :v1", {S("分店"), S("仓库1")});
    EXPECT_EQ(dump(), before);
}

TEST_P(WarehousesTest, AStockRowBlocksDeletionEvenAtZero)
{
    Warehouses::add(*db, S("空仓"));
    const QString id = db->scalar("select id from WareBasic where W_Name = :v0", {S("空仓")}).toString();
    // Money() is a zero quantity: the guard goes by the existence of a Stock row, not by the
    // amount in it.
    db->execute("insert into Stock(P_ID, W_Name, Part_SL) values('P000001', :v0, :v1)", {S("空仓"), Money()});
    const QString before = dump();
    EXPECT_FALSE(Warehouses::remove(*db, id));
    EXPECT_EQ(dump(), before);
    db->execute("delete from Stock where W_Name = :v0", {S("空仓")});
    // A TempSheet row neither blocks the deletion nor is removed by it, unlike the U_Ware grants.
    db->execute("insert into TempSheet(W_Name) values(:v0)", {S("空仓")});
    EXPECT_TRUE(Warehouses::remove(*db, id));
    EXPECT_EQ(named("WareBasic", S("空仓")), 0);
    EXPECT_EQ(named("U_Ware", S("空仓")), 0);
    EXPECT_EQ(named("TempSheet", S("空仓")), 1);
    EXPECT_FALSE(session().UseWareList.contains(S("空仓")));
}

}  // namespace

namespace {

TEST_P(WarehousesTest, AddsInOneSecondGetTheirOwnIds)
{
    // The adds follow each other without a pause, so ids taken from the clock alone could collide.
    // Equal distinct and total counts rule that out, and removing the middle one by id must leave
    // its two neighbours.
    for (const char* n : {"甲", "乙", "丙"}) Warehouses::add(*db, S(n));
    EXPECT_EQ(db->scalar("select count(distinct id) from WareBasic").toInt(), db->scalar("select count(*) from WareBasic").toInt());
    const QString id = db->scalar("select id from WareBasic where W_Name = :v0", {S("乙")}).toString();
    EXPECT_TRUE(Warehouses::remove(*db, id));
    EXPECT_EQ(named("WareBasic", S("甲")) + named("WareBasic", S("丙")), 2);
}

}  // namespace

// The price adjustment sheet's work table and save, on both engines.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "goods/PriceSheet.h"

namespace {

// Runs each price test on every engine in the list below. The tests work on two places: the
// operator's work table, reached through PriceSheet, and the goods table PartBasic, which retail()
// reads directly to see what a save really wrote.
class PriceSheetTest : public ProcOnEngines {
protected:
    Money retail(const char* goods) { return db->scalar("select P_RetailPrice from PartBasic where P_ID = :v0", {goods}).toMoney(); }
    // Copies the nine price columns of one row in the order of priceColumns(), so that an index
    // into Prices means the same column when the row is handed back to updateRow().
    PriceSheet::Prices pricesOf(const ResultSet& rs, int row)
    {
        PriceSheet::Prices p;
        for (int i = 0; i < 9; ++i) p[size_t(i)] = rs.at(row, PriceSheet::priceColumns()[i]).toMoney();
        return p;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PriceSheetTest, QUTOVU_ENGINES);

TEST_P(PriceSheetTest, OnlyTheRowsChangedOnTheSheetAreSaved)
{
    db->execute("update PartBasic set P_StopUse = 1 where P_ID = 'P000009'");
    const int goods = db->scalar("select count(*) from PartBasic").toInt();
    // build() returns the number of goods it put into the work table. The stopped article P000009
    // is left out, hence one fewer.
    EXPECT_EQ(PriceSheet::build(*db, "01"), goods - 1);
    const ResultSet all = PriceSheet::search(*db, "01", "");
    ASSERT_EQ(all.rowCount(), goods - 1);
    EXPECT_EQ(all.at(0, "P_Specifications").toString(), "类别1");  // the category's name

    // Edited on the sheet: P000001's retail price. Meanwhile P000002 changes elsewhere.
    const ResultSet one = PriceSheet::search(*db, "01", "P000001");
    ASSERT_EQ(one.rowCount(), 1);
    PriceSheet::Prices p = pricesOf(one, 0);
    // Index 6 is the retail price. The other eight keep the values just read, because updateRow()
    // takes the whole set.
    p[6] = Money(123);
    PriceSheet::updateRow(*db, "01", "P000001", p);
    // This goes past the work table, which still holds the old price. A save of all its rows would
    // undo the 77; naming P000001 alone keeps it.
    db->execute("update PartBasic set P_RetailPrice = :v0 where P_ID = 'P000002'", {Money(77)});
    PriceSheet::save(*db, "01", {"P000001"});
    EXPECT_EQ(retail("P000001"), Money(123));
    EXPECT_EQ(retail("P000002"), Money(77));

    // Rebuilt at the next opening from the current prices.
    PriceSheet::build(*db, "01");
    EXPECT_EQ(PriceSheet::search(*db, "01", "P000002").at(0, "P_RetailPrice").toMoney(), Money(77));
    EXPECT_EQ(PriceSheet::search(*db, "01", "P000009").rowCount(), 0);
    // The search takes category names while PartBasic stores codes, so the count is compared with
    // the codes belonging to the two names.
    EXPECT_EQ(PriceSheet::inCategories(*db, "01", {"类别1", "类别2"}).rowCount(),
              db->scalar("select count(*) from PartBasic where P_StopUse = 0 and P_Specifications in ('00000002','00000003')").toInt());
}

TEST_P(PriceSheetTest, TheWorkTableIsNamedByTheCheckedOperatorCode)
{
    EXPECT_EQ(PriceSheet::workTable("01"), "T_01_Sptj");
    // The code becomes part of a table name, which cannot be bound as a parameter, so anything
    // unsuitable throws before a statement is built. An empty code, a quote, a space, a semicolon
    // and Chinese characters are tried.
    for (const char* bad : {"", "0'1", "a b", "x;drop", "名字"}) EXPECT_THROW(PriceSheet::workTable(QString::fromUtf8(bad)), DbError) << bad;
    // The operator's name (say "O'Brien") plays no part; a typed quote is a value.
    EXPECT_GT(PriceSheet::build(*db, "A7"), 0);
    EXPECT_EQ(PriceSheet::search(*db, "A7", "O'Brien").rowCount(), 0);
}

TEST_P(PriceSheetTest, AFailedSaveWritesNothing)
{
    PriceSheet::build(*db, "01");
    // The braces set all nine prices to zero; only the retail price gets a value.
    PriceSheet::Prices p{};
    p[6] = Money(5);
    PriceSheet::updateRow(*db, "01", "P000001", p);
    PriceSheet::updateRow(*db, "01", "P000002", p);
    const Money before1 = retail("P000001");
    // The number of statements in a save is not fixed here. n grows until the save finishes before
    // reaching the failing statement, which ends the loop with both goods saved.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        bool failed = false;
        try {
            PriceSheet::save(*db, "01", {"P000001", "P000002"});
        } catch (const DbError&) {
            failed = true;
        }
        db->failAtStatement(0);
        if (!failed) break;
        // The first article is the telling one: a failure while the second is written must take
        // the first one's new price back as well.
        ASSERT_EQ(retail("P000001"), before1) << n;
        // Stops the test if the save keeps failing, so that the loop cannot run for ever.
        ASSERT_LT(n, 20);
    }
    EXPECT_EQ(retail("P000002"), Money(5));
}

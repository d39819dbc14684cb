// The sheet line rules, the pickers' staging and save, the quantity and
// serial dialogs' rules and the open-sheet dialogs' choices.

#include "ProcFixture.h"

#include "goods/LineDialogs.h"
#include "goods/OpenSheet.h"
#include "goods/Pickers.h"
#include "kit/SheetLines.h"
#include "session/Rights.h"
#include "session/Session.h"

using namespace Pickers;

namespace {

Money m(const char* text) { return Money::parse(QString::fromLatin1(text)); }

}  // namespace

// Fixture for the tests that need a database. Its SetUp fills the session rights, the sheet header
// f and one purchase, and the tests then drive the pickers through f. OpenSheetTest further down
// derives from it and so starts from the same rights and stock.
class LineEntryTest : public ProcFixture {
protected:
    void SetUp() override
    {
        ProcFixture::SetUp();
        session().UseName = "admin";
        const QStringList all = Rights::allRights();
        // Rights groups are numbered from 1 while the list from allRights() starts at 0, hence g -
        // 1. Element 0 of Popedom is left alone.
        for (int g = 1; g <= 7; ++g) session().Popedom[size_t(g)] = all[g - 1];
        f.DocID = "CK202403050001";
        f.DwID = "00001";
        f.WName = "仓库1";
        f.UseName = "admin";
        // The tests count on this stock: three P000000 handsets with serials SN001 to SN003 bought
        // at 700, and 30 plain pieces of P000001 at 5.
        purchase("JH1", {line("P000000", "1", "700", "SN001"), line("P000000", "1", "700", "SN002"),
                         line("P000000", "1", "700", "SN003"), line("P000001", "30", "5")});
    }
    // Clears the seven rights groups that SetUp granted, so that a later test does not start with
    // full rights by accident.
    void TearDown() override
    {
        for (int g = 1; g <= 7; ++g) session().Popedom[size_t(g)].clear();
    }

    int count(const char* sql, const Params& p = {}) { return int(db->scalar(sql, p).toInt()); }
    // Builds what the serial picker would hand to stage(). The rows come in by value, so ticking
    // them here leaves the caller's list as it was. The numbers in ticked are positions in that
    // list counted from 0, and at() throws on one outside it.
    Picked serialPick(std::vector<SerialRow> rows, std::initializer_list<int> ticked)
    {
        Picked p;
        p.goods = "P000000";
        p.unit = "台";
        p.price = levelPrice(*db, "P000000", 0, f.DwID);
        p.serialPart = true;
        for (int i : ticked) rows.at(size_t(i)).xz = true;
        // Moved only after the ticks are set, since rows is empty of use from here on.
        p.serials = std::move(rows);
        return p;
    }

    Fields f;
};

TEST_F(LineEntryTest, TwoOfThreeTickedSerialsStageTwoLinesAndTheSaveMovesThemWhole)
{
    auto rows = serialsInStock(*db, "P000000", "仓库1", Money());
    ASSERT_EQ(rows.size(), 3u);
    // Positions 0 and 2 are SN001 and SN003. Each ticked serial becomes its own line of quantity
    // 1, so the second staged line is SN003 and SN002 is left out.
    EXPECT_EQ(stage(*db, f, serialPick(rows, {0, 2})), 2);
    ResultSet staged = stagedLines(*db, f.DocID);
    ASSERT_EQ(staged.rowCount(), 2);
    EXPECT_EQ(staged.at(0, "sl").toMoney(), Money(1));
    EXPECT_EQ(staged.at(1, "ch").toString(), "SN003");

    // A failure at any statement of the save leaves both tables as they were.
    const QString before = dump();
    // The save must run at least three statements for this loop to pass, as each n has to hit one
    // of them and throw.
    for (int n = 1; n <= 3; ++n) {
        db->failAtStatement(n);
        EXPECT_THROW(save(*db, f.DocID, 0), DbError) << n;
        // Zero switches the forced failure off. That has to happen before dump(), which reads the
        // database itself.
        db->failAtStatement(0);
        EXPECT_EQ(dump(), before) << "failing statement " << n;
    }
    // The same staged lines now save without being staged again, which shows that the three failed
    // attempts did not use them up.
    EXPECT_EQ(save(*db, f.DocID, 0), SaveOutcome::Saved);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0 and SL = :v1", {f.DocID, Money(1)}), 2);
    EXPECT_FALSE(SheetLines::hasStaged(*db, f.DocID));
    // The first save emptied the staged lines, so a second one reports that there is nothing to do
    // and does not write the sheet lines twice.
    EXPECT_EQ(save(*db, f.DocID, 0), SaveOutcome::NothingStaged);
}

TEST_F(LineEntryTest, PlainLinesStageTheWholePartAndTheExchangeModeWritesThemNegated)
{
    Picked p;
    p.goods = "P000001";
    p.unit = "个";
    p.price = m("5");
    p.quantity = m("2.5");
    stage(*db, f, p);
    // A typed quantity of 2.5 is staged as 2.
    EXPECT_EQ(stagedLines(*db, f.DocID).at(0, "sl").toMoney(), Money(2));
    // No serial rows in the list: the plain line is staged even with the part shown.
    p.serialPart = true;
    // This second staging adds a line beside the first, which is why the save below is expected to
    // write two.
    stage(*db, f, p);
    EXPECT_EQ(save(*db, f.DocID, 10), SaveOutcome::Saved);
    // Mode 10 turns the sign, so both staged lines of 2 arrive in T_Table as -2. The work table
    // T_Table1 is empty afterwards.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0 and SL = :v1", {f.DocID, Money(-2)}), 2);
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);

    // Lending leaves the staged lines to the caller.
    stage(*db, f, p);
    // With mode 4 the staged lines are still there after save(). The caller has to drop them, as
    // the next lines do, or they would be found again under the same document number.
    save(*db, f.DocID, 4);
    EXPECT_TRUE(SheetLines::hasStaged(*db, f.DocID));
    SheetLines::dropStaged(*db, f.DocID);
    EXPECT_FALSE(SheetLines::hasStaged(*db, f.DocID));
}

TEST_F(LineEntryTest, SerialsTakeTheLevelPriceWithoutThePriceRight)
{
    Picked p = serialPick(serialsInStock(*db, "P000000", "仓库1", Money()), {1});
    // Guards the comparison below: if the level price were zero, a line staged without any price
    // would pass too.
    ASSERT_GT(p.price, Money());
    // A disabled price box stands for an operator who may not change prices. The serial line must
    // still carry p.price and not a zero.
    p.priceBoxEnabled = false;
    stage(*db, f, p);
    EXPECT_EQ(stagedLines(*db, f.DocID).at(0, "dj").toMoney(), p.price);
}

TEST_F(LineEntryTest, ReturnModeOffersSoldSerialsAtThePricePaidAndNamesAnotherCustomer)
{
    ShopHistory::Line sold = line("P000000", "1", "999", "SN001");
    // Gives this line a discount of 0.9, unlike the other sale, so that the check on dzl at the
    // end can tell whether the discount was carried over.
    sold.dzl = m("0.9");
    sale("XS1", {sold}, Money(899));
    sale("XS2", {line("P000000", "1", "950", "SN002")}, Money(950));
    // Moves the second sale to another customer after the fact, which gives the list one serial of
    // this sheet's customer and one of somebody else's.
    db->execute("update StockChange set DW_ID = '00002', DW_Name = '客户2' where id = 'XS2'");

    Fields r = f;
    // An empty warehouse name is what marks the return mode in these tests; the rest of the header
    // stays the same.
    r.WName.clear();
    auto rows = serialsSold(*db, "P000000");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ch, "SN002");  // newest first
    // A serial sold to someone else leads to a question that names that customer. For the sheet's
    // own customer the text is empty, which means there is nothing to ask.
    EXPECT_EQ(otherCustomerQuestion(rows[0], r.DwID), "该串号销售给客户[客户2]，不是本单客户，是否继续？");
    EXPECT_EQ(otherCustomerQuestion(rows[1], r.DwID), "");

    Picked p = serialPick(rows, {1});
    // Set to a price that differs from the 999 of the old sale. The staged line must show 999, so
    // the price comes from the ticked row and not from the pick.
    p.price = m("1");
    p.priceBoxEnabled = false;
    stage(*db, r, p);
    const ResultSet staged = stagedLines(*db, r.DocID);
    EXPECT_EQ(staged.at(0, "dj").toMoney(), Money(999));
    EXPECT_EQ(staged.at(0, "dzl").toMoney(), m("0.9"));

    // A serial already taken back is no longer offered.
    db->execute("update StockChange set T_SL = 0 where id = 'XS1'");
    EXPECT_EQ(serialsSold(*db, "P000000").size(), 1u);
}

// Sets up one article that keeps no stock (Kc_SP = 1) and one whose stock is zero, because the
// pickers treat the two differently.
TEST_F(LineEntryTest, GoodsListsOfTheThreePickers)
{
    db->execute("update PartBasic set Kc_SP = 1 where P_ID = 'P000009'");
    db->execute("update Stock set Part_SL = 0 where P_ID = 'P000001'");
    auto ids = [](const ResultSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "P_ID").toString();
        return out;
    };
    // The last argument hides what is out of stock. P000001 disappears with it, while P000009
    // stays because it has no stock to run out of.
    const QStringList hidden = ids(searchGoods(*db, Side::Sale, f, "", "", true));
    EXPECT_TRUE(hidden.contains("P000009"));
    EXPECT_FALSE(hidden.contains("P000001"));
    EXPECT_TRUE(hidden.contains("P000000"));
    EXPECT_TRUE(ids(searchGoods(*db, Side::Sale, f, "", "", false)).contains("P000001"));
    // Goods without stock can be sold but neither taken out of stock nor purchased, so these two
    // sides leave P000009 out even when nothing is hidden.
    EXPECT_FALSE(ids(searchGoods(*db, Side::StockOut, f, "", "", false)).contains("P000009"));
    EXPECT_FALSE(ids(searchGoods(*db, Side::Purchase, f, "", "", false)).contains("P000009"));
    Fields r = f;
    r.WName.clear();
    // Without a warehouse the stock filter has no effect: all ten goods are listed although hiding
    // is switched on.
    const QStringList returnList = ids(searchGoods(*db, Side::Sale, r, "", "", true));
    EXPECT_TRUE(returnList.contains("P000009"));
    EXPECT_EQ(returnList.size(), 10);
    // The text is searched literally.
    EXPECT_EQ(searchGoods(*db, Side::Sale, r, "", "P00000%", false).rowCount(), 0);
    EXPECT_EQ(searchGoods(*db, Side::Sale, r, "", "P000003", false).rowCount(), 1);

    sale("XS1", {line("P000001", "1", "9")}, Money(9));
    const ResultSet bought = partnerGoods(*db, Side::Sale, "00001", "", "");
    ASSERT_EQ(bought.rowCount(), 1);
    EXPECT_FALSE(bought.at(0, "rq").toString().isEmpty());
    // An underscore would stand for any one character in a LIKE pattern and would find the article
    // bought above. No row means that it was searched as typed.
    EXPECT_EQ(partnerGoods(*db, Side::Sale, "00001", "", "_").rowCount(), 0);
    EXPECT_TRUE(hasSerialHistory(*db, "P000000"));
    EXPECT_FALSE(hasSerialHistory(*db, "P000001"));
    // The sale at 9 made above appears as the last price entry for this customer, and level 4 on
    // the next line gives the same price.
    EXPECT_EQ(priceEntries(*db, Side::Sale, "P000001", "00001").back().price, Money(9));
    EXPECT_EQ(levelPrice(*db, "P000001", 4, "00001"), Money(9));
    EXPECT_EQ(stockOutPrice(*db, "P000001", 3, "仓库1"), Money());
}

TEST_F(LineEntryTest, LineEditsWriteThroughAndKeepTheLineRules)
{
    using namespace SheetLines;
    // One line on the sheet itself, a serial taken back with quantity -1, and one staged plain
    // line. Their Auto_ID values are read straight after each insert, before another insert can
    // replace the last row id.
    db->execute("insert into T_Table(id,P_ID,SL,DJ,dzl,CH) values('D','P000000',:v0,:v1,:v2,'SN001')", {Money(-1), Money(900), Money(1)});
    const int64_t serial = db->lastInsertRowId();
    db->execute("insert into T_Table1(id,P_ID,sl,dj,dzl,ch) values('D','P000001',:v0,:v1,:v2,'')", {Money(3), Money(5), Money(1)});
    const int64_t plain = db->lastInsertRowId();

    struct Case {
        const char* typed;
        EditOutcome outcome;
        const char* message;
    };
    // The discount may run from 0 to 1 with both ends allowed: 1.000 and 0 are written, 1.001 and
    // -0.1 are refused with their own message. The 0 comes last so that the stored value can be
    // checked after the loop.
    const Case discounts[] = {{"1.000", EditOutcome::Written, ""},
                              {"1.001", EditOutcome::Refused, "折扣率不能大于1！"},
                              {"-0.1", EditOutcome::Refused, "折扣率不能小于0！"},
                              {"0", EditOutcome::Written, ""}};
    for (const Case& c : discounts) {
        const EditResult r = editLine(*db, Table::Staged, plain, Field::Discount, c.typed);
        EXPECT_EQ(r.outcome, c.outcome) << c.typed;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.typed;
    }
    EXPECT_EQ(db->scalar("select dzl from T_Table1 where Auto_ID = :v0", {plain}).toMoney(), Money());
    // Clearing the quantity is accepted and stored as zero, not refused as a missing number.
    EXPECT_EQ(editLine(*db, Table::Staged, plain, Field::Quantity, "").outcome, EditOutcome::Written);
    EXPECT_EQ(db->scalar("select sl from T_Table1 where Auto_ID = :v0", {plain}).toMoney(), Money());
    // The quantity of a line with a serial cannot be edited. This is reported as ReadOnly, apart
    // from NoLine, which answers an Auto_ID that does not exist.
    EXPECT_EQ(editLine(*db, Table::Sheet, serial, Field::Quantity, "2").outcome, EditOutcome::ReadOnly);
    EXPECT_EQ(editLine(*db, Table::Sheet, 9999, Field::Price, "2").outcome, EditOutcome::NoLine);

    // The line edit writes its discount back and a serial line keeps its one handset.
    LineValues v{Money(880), Money(2), m("0.95"), "SN001", "黑", "改价", "[耳机]"};
    // The values carry a 2 in second place, yet the row still has -1 in SL afterwards: neither the
    // amount nor the sign of a serial line changes here.
    EXPECT_EQ(writeBack(*db, serial, v).outcome, EditOutcome::Written);
    const ResultSet row = db->select("select SL, DJ, dzl, bz from T_Table where Auto_ID = :v0", {serial});
    EXPECT_EQ(row.at(0, 0).toMoney(), Money(-1));
    EXPECT_EQ(row.at(0, 2).toMoney(), m("0.95"));
    v.dzl = m("1.001");
    // The write-back applies the same upper limit as the cell edit. The 0.95 written before must
    // survive the refusal.
    EXPECT_EQ(writeBack(*db, serial, v).message, "折扣率不能大于1！");
    EXPECT_EQ(db->scalar("select dzl from T_Table where Auto_ID = :v0", {serial}).toMoney(), m("0.95"));
}

TEST_F(LineEntryTest, AuxiliaryUnitFactor)
{
    using SheetLines::unitFactor;
    struct Case {
        const char* unit;
        const char* aux;
        int connec;
        int factor;
    };
    // The factor is 12 only when the line's unit is the auxiliary unit and a conversion is set. A
    // different unit, a conversion of 0 or an empty auxiliary unit gives 1, so that a quantity is
    // never multiplied by zero.
    const Case cases[] = {{"箱", "箱", 12, 12}, {"个", "箱", 12, 1}, {"箱", "箱", 0, 1}, {"", "", 12, 1}, {"箱", "", 12, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(unitFactor(c.unit, c.aux, Money(c.connec)), Money(c.factor)) << c.unit << c.aux << c.connec;
    // Two boxes of 12 make 24 base pieces.
    EXPECT_EQ(SheetLines::baseQuantity(Money(2), "箱", "箱", Money(12)), Money(24));
}

TEST(LineDialogsTest, OutboundPasteAndQuickSelect)
{
    using namespace LineDialogs;
    // Hands out a fresh list for each case, since ticks set by one paste would otherwise be
    // counted in the next.
    auto list = [] {
        std::vector<SerialRow> rows;
        for (const char* ch : {"A100", "A200", "B300"}) rows.push_back(SerialRow{ch});
        return SerialPick(rows);
    };
    struct Case {
        const char* paste;
        const char* refusal;
        int ticked;
    };
    // Pasting stops at the first serial it cannot find but keeps the ticks made before it. In the
    // first case A100 is ticked, the empty line in the middle is refused as serial [], and B300 is
    // not reached, which leaves one tick. A line break at the end, blank text and a carriage
    // return before the line feed do no harm.
    const Case cases[] = {
        {"A100\n\nB300", "串号[]不存在，请重新输入！", 1},
        {"A100\nB300\n", "", 2},
        {"  ", "", 0},
        {"A100\r\nZ9", "串号[Z9]不存在，请重新输入！", 1},
    };
    for (const Case& c : cases) {
        SerialPick pick = list();
        EXPECT_EQ(pick.pasteTick(c.paste), QString::fromUtf8(c.refusal)) << c.paste;
        EXPECT_EQ(pick.tickedCount(), c.ticked) << c.paste;
    }
    // The counter also ignores the final line break, so two lines give 2 and not 3.
    EXPECT_EQ(pasteCounter("A100\nB300\n"), "共2个串号");
    EXPECT_EQ(pasteCounter(""), "共0个串号");

    SerialPick pick = list();
    pick.quickSelect("A");
    EXPECT_EQ(pick.tickedCount(), 0);  // several match: none ticked, list stays filtered
    EXPECT_EQ(pick.visible().size(), 2u);
    EXPECT_EQ(pick.pasteTick("B300"), "");  // filtered out, still found
    // Pasting has lifted the filter set by the quick selection, and the whole list is visible
    // again.
    EXPECT_EQ(pick.visible().size(), 3u);
    // Only A200 contains 200, so it is ticked at once. Together with B300 from the paste this
    // makes two.
    pick.quickSelect("200");
    EXPECT_EQ(pick.tickedCount(), 2);
    // Unticks just what the filter shows, here A200. B300 is hidden and keeps its tick.
    pick.tickVisible(false);
    EXPECT_EQ(pick.tickedCount(), 1);
    pick.quickSelect(" ");
    EXPECT_EQ(pick.visible().size(), 3u);
}

TEST(LineDialogsTest, InboundSerialEntry)
{
    using namespace LineDialogs;
    SerialEntry e;
    // The flag tells whether serials are required. An empty entry is refused with it and accepted
    // without it.
    EXPECT_EQ(e.saveRefusal(true), "请输入要保存的串号！");
    EXPECT_EQ(e.saveRefusal(false), "");
    EXPECT_EQ(e.addBatch("", Money(1), "", ""), "请输入要保存的串号！");
    // Blank lines are skipped and the repeated S1 is taken once without an error, so five lines of
    // text give two serials.
    EXPECT_EQ(e.addBatch("S1\n\n  \nS2\nS1\n", Money(700), "黑", "[耳机]"), "");
    EXPECT_EQ(e.quantity(), 2);
    EXPECT_EQ(e.rows().front().ch, "S2");  // new serials at the top
    EXPECT_EQ(e.add(" ", Money(1), "", ""), "串号不能为空，请重新输入！");
    // Upper and lower case count as the same serial. Typed singly, a repeat is refused, whereas in
    // a batch it is passed over silently.
    EXPECT_EQ(e.add("s2", Money(1), "", ""), "该串号已经录入过了，请重新输入！");
    EXPECT_EQ(e.add("S3", Money(1), "", ""), "");
    // S3 was put at the top by the call before, so position 0 removes it and the quantity falls
    // from 3 back to 2.
    e.remove(0);
    EXPECT_EQ(e.quantity(), 2);
    EXPECT_EQ(deleteReasonRefusal("   "), "请输入删除原因！");
    EXPECT_EQ(deleteReasonRefusal(" 录错 "), "");
    // With 1 as the first argument the price is for the larger unit: 5 times 12 gives 60. With 0
    // the price stays as it is.
    EXPECT_EQ(unitPrice(1, Money(5), 12), Money(60));
    EXPECT_EQ(unitPrice(0, Money(5), 12), Money(5));
}

class OpenSheetTest : public LineEntryTest {
protected:
    // Writes one held sheet of three lines with quantities 3, 2 and 4, together 9, each at 10. The
    // sheet has no header row: its lines simply share the id, and zt and savezt are repeated on
    // each.
    void hold(const char* id, int zt, int savezt)
    {
        for (auto [goods, sl] : {std::pair{"P000001", 3}, std::pair{"P000002", 2}, std::pair{"P000003", 4}})
            db->execute("insert into TempSheet(id,Zt,Savezt,P_ID,sl,dj,dzl,W_Name,Provide_id,Provide_Name,Date_Time,Chain_ID,CH)"
                        " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,'仓库1','00001','客户1','2024-03-05 10:00:00','','')",
                        {id, zt, savezt, goods, Money(sl), Money(10), Money(1)});
    }
};

TEST_F(OpenSheetTest, OnlyTickedLinesWithAQuantityAreCopied)
{
    using namespace OpenSheet;
    hold("LS1", 4, 0);
    const ResultSet list = search(*db, Tab::Held, 4, Filter{});
    // The three rows that share the id LS1 are listed as one sheet.
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(detail(*db, Tab::Held, "LS1").rowCount(), 3);
    ASSERT_EQ(choose(*db, Tab::Held, 4, list, 0, "admin"), "");
    ResultSet lines = chooserLines(*db, "admin", "LS1");
    ASSERT_EQ(lines.rowCount(), 3);
    const int64_t first = lines.at(0, "Auto_ID").toInt(), second = lines.at(1, "Auto_ID").toInt(),
                  third = lines.at(2, "Auto_ID").toInt();
    // The first line was held with 3, so 4 is too many. The refused value is not kept, and 2 is
    // entered next.
    EXPECT_EQ(setQuantity(*db, first, "4"), "数量不能大于原单据数量！");
    EXPECT_EQ(setQuantity(*db, first, "2"), "");
    tick(*db, second, false);
    // An emptied quantity is accepted here. The line stays ticked but is left out when the lines
    // are copied.
    EXPECT_EQ(setQuantity(*db, third, ""), "");
    copyChosen(*db, "admin", "CK1", "LS1");
    const ResultSet copied = db->select("select P_ID, SL from T_Table where id = 'CK1' order by Auto_ID");
    // Of three lines only the first is copied: the second is not ticked and the third has no
    // quantity.
    ASSERT_EQ(copied.rowCount(), 1);
    EXPECT_EQ(copied.at(0, 0).toString(), "P000001");
    EXPECT_EQ(copied.at(0, 1).toMoney(), Money(2));

    // Unticking every line resets the quantities to open.
    tickAll(*db, "admin", false);
    // The line had been cut down to 2. Unticking brings back the 3 of the held sheet.
    EXPECT_EQ(db->scalar("select T_SL from T_OpenTempSP where Auto_ID = :v0", {first}).toMoney(), Money(3));
}

TEST_F(OpenSheetTest, RefusalsAndRightsChangeNothing)
{
    using namespace OpenSheet;
    hold("LS1", 4, 1);
    hold("DD1", 44, 0);
    sale("XS1", {line("P000001", "1", "9")}, Money(9));
    db->execute("update PJ_CK set TH_Zt = 1 where id = 'XS1'");
    Filter withPosted;
    withPosted.withPosted = true;
    // Taken once the sheets are prepared. Everything up to the comparison with it further down
    // must be refused without writing.
    const QString before = dump();
    const ResultSet held = search(*db, Tab::Held, 4, withPosted);
    // The posted sheet LS1 is found only with the filter's withPosted set. Being found does not
    // make it eligible, as the refusal after it shows.
    ASSERT_EQ(held.rowCount(), 1);
    EXPECT_EQ(search(*db, Tab::Held, 4, Filter{}).rowCount(), 0);
    EXPECT_EQ(choose(*db, Tab::Held, 4, held, 0, "admin"), "已过账的单据不能选中！");
    const ResultSet sales = search(*db, Tab::Sales, 5, Filter{});
    ASSERT_EQ(sales.rowCount(), 1);
    EXPECT_EQ(choose(*db, Tab::Sales, 5, sales, 0, "admin"), "该单据已经退过货了，请选择其它单据！");
    EXPECT_EQ(remove(*db, Tab::Sales, 5, "XS1"), "销售单不能删除！");

    // Choosing and deleting per kind need the same right.
    struct Case {
        int zt;
        int group;
        int pos;
    };
    // For each kind, the group and the position, counted from 1, of the right it needs. Taking
    // away that one right must block both choosing and deleting.
    for (const Case c : {Case{2, Rights::Purchase, 9}, Case{3, Rights::Purchase, 11}, Case{4, Rights::Sale, 10},
                         Case{5, Rights::Sale, 12}, Case{6, Rights::Sale, 17}}) {
        // A reference into the session, so the change takes effect at once. The saved text has to
        // be put back, or the next kind would be refused because of this one.
        QString& rights = session().Popedom[size_t(c.group)];
        const QString saved = rights;
        rights[c.pos - 1] = QLatin1Char('0');
        // The row passed in is the posted LS1, yet the answer is the missing right. The right is
        // therefore checked before the state of the sheet.
        EXPECT_EQ(choose(*db, Tab::Held, c.zt, held, 0, "admin"), Rights::deniedText()) << c.zt;
        EXPECT_EQ(remove(*db, Tab::Held, c.zt, "LS1"), Rights::deniedText()) << c.zt;
        rights = saved;
    }
    // Deleting a sales order hangs on a right of its own at index 15. It is not restored, and
    // choosing the order DD1 below still works without it.
    session().Popedom[Rights::Sale][15] = QLatin1Char('0');
    EXPECT_EQ(remove(*db, Tab::SalesOrders, 4, "DD1"), Rights::deniedText());
    EXPECT_EQ(dump(), before);

    const ResultSet orders = search(*db, Tab::SalesOrders, 4, Filter{});
    ASSERT_EQ(orders.rowCount(), 1);
    // The order's total quantity is 3 + 2 + 4.
    EXPECT_EQ(orders.at(0, "zsl").toMoney(), Money(9));
    EXPECT_EQ(choose(*db, Tab::SalesOrders, 4, orders, 0, "admin"), "");
    EXPECT_EQ(chooserLines(*db, "admin", "DD1").rowCount(), 3);
    EXPECT_EQ(remove(*db, Tab::Held, 4, "LS1"), "");
    EXPECT_EQ(count("select count(*) from TempSheet where id = 'LS1'"), 0);
}

TEST_F(OpenSheetTest, EveryQuotationIsListedOnce)
{
    // GJ1 has two rows with the same amounts, GJ2 and GJ3 have no goods at all, and GJ3 also has
    // WX_ZT at 1. Joining or summing the rows carelessly would repeat the first or lose the
    // others.
    db->execute("insert into Quotations(id,Date_Time,C_Name,P_ID,sl,WX_ZT,PJ_je,WX_je,Other_je) values"
                "('GJ1','2024-03-01','客户1','P000001',:v0,0,:v1,:v2,:v3),('GJ1','2024-03-01','客户1','P000002',:v0,0,:v1,:v2,:v3),"
                "('GJ2','2024-03-02','客户2',null,null,0,:v3,:v2,:v3),('GJ3','2024-03-03','客户2',null,null,1,:v3,:v2,:v3)",
                {Money(1), Money(100), Money(50), Money()});
    const ResultSet q = OpenSheet::search(*db, OpenSheet::Tab::Quotations, 6, OpenSheet::Filter{});
    // The labour-only GJ3 too.
    ASSERT_EQ(q.rowCount(), 3);
    // The newest date comes first.
    EXPECT_EQ(q.at(0, "id").toString(), "GJ3");
    EXPECT_EQ(q.at(1, "id").toString(), "GJ2");
    // 100 for parts and 50 for labour are counted once for GJ1. Adding up its two rows would give
    // 300.
    EXPECT_EQ(q.at(2, "zje").toMoney(), Money(150));
}

/*
 * Calls the shop's stored procedures through their exec texts on the engines the suite is
 * instantiated with, and checks both the rows they return and the tables they leave behind. The
 * tests fill the tables through db, the connection the base fixture provides, and compare
 * quantities and amounts as Money, so that the results must match exactly. Sheet tests depend on
 * an order of calls: lines first go into T_Table under a sheet id, and a procedure given that id
 * then moves or examines them. The data often holds near misses, such as another operator, day or
 * warehouse, so that too wide a match changes a row count or a total.
 */
#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/DocumentNumbers.h"
#include "db/SerialList.h"

namespace {

class ProceduresTest : public ProcOnEngines {
protected:
    // Writes only the columns the numbering looks at plus a few constants. The time is bound as
    // the text given, so a caller can also store a row that has a date without a time.
    void header(const char* id, int djZt, const char* user, const char* when = "2024-03-05 10:00:00")
    {
        db->execute("insert into PJ_CK(id,Date_Time,dj_zt,U_Name,Settlement,SS) values(:v0,:v1,:v2,:v3,'现金',0)", {id, when, djZt, user});
    }
    // Returns the first row's two columns as texts. The last two arguments are passed as empty
    // strings because the procedure call needs all five values, while the answer arrives as a
    // result row.
    std::pair<QString, QString> getid(int zt, const char* user, const char* rq = "2024-03-05")
    {
        const ResultSet rs = db->select("exec p_Getid :rq,:zt,:u_name,:s1,:s2", {rq, zt, user, "", ""});
        return {rs.at(0, 0).toString(), rs.at(0, 1).toString()};
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, ProceduresTest, QUTOVU_ENGINES);

TEST_P(ProceduresTest, DailyNumbersCountPerOperatorKindAndDay)
{
    const QDate day(2024, 3, 5);
    // A null and an empty QString compare equal, so with no rows for the day either form of an
    // empty answer passes.
    EXPECT_EQ(getid(4, "admin"), std::make_pair(QString(), QString()));
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Sale, day, "01", "admin"), "CK2024030501-0001");
    header("CK2024030501-0001", 1, "admin");
    header("CK2024030501-0002", 1, "admin", "2024-03-05");  // a date-only row counts too
    header("HH2024030501-0007", 1, "admin");                // exchanges are not sales
    // One second before the day begins and with a higher number: if the day's lower bound let this
    // row in, the next check would see 0009 instead of 0002.
    header("CK2024030401-0009", 1, "admin", "2024-03-04 23:59:59");
    EXPECT_EQ(getid(4, "admin").first, "0002");
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Sale, day, "01", "admin"), "CK2024030501-0003");
    // Operator 02 has no rows on this day, so the count starts again at 0001 although operator 01
    // has already reached 0003.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Sale, day, "02", "张三"), "CK2024030502-0001");
    // The exchange row 0007 written above is what counts here, giving 0008; the two sales rows
    // play no part.
    EXPECT_EQ(DocumentNumbers::nextDaily(*db, DocumentNumbers::Sequence::Exchange, day, "01", "admin"), "HH2024030501-0008");
    // Pure formatting without the database: of the last numbers 0009 and 0012 the result follows
    // 0012, giving 0013.
    EXPECT_EQ(DocumentNumbers::formatDaily("XT", day, "01", "0009", "0012"), "XT2024030501-0013");
}

TEST_P(ProceduresTest, TwoHoldsInTheSameSecondGetTwoNumbers)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 11, 12));
    const QString first = DocumentNumbers::nextStamped(*db, DocumentNumbers::Stamped::HeldSheet, now);
    // The stamp is the date and time run together, year first: 2024-03-05 10:11:12 becomes
    // 20240305101112.
    EXPECT_EQ(first, "T-20240305101112");
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"CK1", "P000001", Money(1), Money(9), "admin", "", "", "", "", Money(1), "", "", "", 0});
    // Saving the sheet is what makes the first number taken; the line had to be in T_Table under
    // CK1 before this call.
    db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
            {"CK1", "仓库1", "00001", "客户1", "2024-03-05 10:11:12", "", "", 4, "", "", Money(), "", first, ""});
    // The clock value is still the same, so the number moves on by one second, from 12 to 13,
    // instead of repeating the number held above.
    EXPECT_EQ(DocumentNumbers::nextStamped(*db, DocumentNumbers::Stamped::HeldSheet, now), "T-20240305101113");
}

TEST_P(ProceduresTest, HoldingAgainReplacesAndChoosersSearchTypedTextLiterally)
{
    // Holds a sheet in two steps: one line goes into T_Table under the sheet id, then p_SaveTemp
    // files it under tempId. The save also empties T_Table of the line, so the same sheet id can
    // be used for another hold.
    auto hold = [&](const char* sheet, const char* tempId, const char* customer, Money q) {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {sheet, "P000001", q, Money(9), "admin", "", "", "", "", Money(1), "", "", "", 0});
        db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
                {sheet, "仓库1", "00001", customer, "2024-03-05 10:00:00", "", "", 4, "", "", Money(), "", tempId, ""});
    };
    hold("CK1", "T-1", "O'Brien 100%", Money(2));
    hold("CK1", "T-1", "O'Brien 100%", Money(3));  // re-held: replaces
    hold("CK2", "T-2", "1000 shop", Money(1));
    EXPECT_EQ(db->scalar("select count(*) from TempSheet where id = 'T-1'").toInt(), 1);
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    // Searches one day and varies only the customer text and the last selection flag, so a
    // difference in row count comes from one of these two.
    auto open = [&](const char* name, int saveZt) {
        return db->select("exec p_OpenTemp :zt,:id,:Provide_Name,:Personnel_Name,:rqzt,:rq1,:rq2,:SaveZT,:Chain_ID",
                          {4, "", name, "", 1, "2024-03-05", "2024-03-05", saveZt, ""});
    };
    const ResultSet quote = open("O'Brien", 0);
    ASSERT_EQ(quote.rowCount(), 1);
    // Only the second hold counts: 3 x 9 = 27 and quantity 3. Had the lines been added to the
    // first hold, the quantity would be 5 and the amount 45.
    EXPECT_EQ(quote.at(0, "zje").toMoney(), Money(27));
    EXPECT_EQ(quote.at(0, "zsl").toMoney(), Money(3));
    // As a wildcard the sign would let "1000 shop" match as well and give two rows.
    EXPECT_EQ(open("0%", 0).rowCount(), 1);  // % is a character, not a wildcard
    EXPECT_EQ(open("_", 0).rowCount(), 0);
    db->execute("update TempSheet set Savezt = 1 where id = 'T-2'");
    // T-2 now carries Savezt 1, so flag 0 lists T-1 alone, while flag 1 in the next check lists
    // both sheets.
    EXPECT_EQ(open("", 0).rowCount(), 1);
    EXPECT_EQ(open("", 1).rowCount(), 2);
    EXPECT_EQ(db->scalar("select count(*) from TempSheet").toInt(), 2);  // nothing else changed
}

TEST_P(ProceduresTest, ChooserTakesOnlyThisOperatorsTickedLinesWithQuantityLeft)
{
    // The four rows share quantity, price and source sheet. Each of the last three differs from
    // the first in one condition: not ticked, nothing left in T_SL, or another operator.
    const char* ins = "insert into T_OpenTempSP(id,P_ID,SL,DJ,dzl,U_Name,Select_zt,T_SL,CH) values('XD1',:v0,:v1,:v2,:v3,:v4,:v5,:v6,'')";
    db->execute(ins, {"P000001", Money(5), Money(9), Money(1), "admin", 1, Money(2)});
    db->execute(ins, {"P000002", Money(5), Money(9), Money(1), "admin", 0, Money(2)});
    db->execute(ins, {"P000003", Money(5), Money(9), Money(1), "admin", 1, Money(0)});
    db->execute(ins, {"P000004", Money(5), Money(9), Money(1), "张三", 1, Money(2)});
    db->run("exec p_S_OpenTemp :U_Name,:id,:S_id", {"admin", "CK1", "XD1"});
    const ResultSet rs = db->select("select P_ID, SL from T_Table where id = 'CK1'");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "P_ID").toString(), "P000001");
    // The line takes the 2 left in T_SL, not the full quantity of 5 in SL.
    EXPECT_EQ(rs.at(0, "SL").toMoney(), Money(2));
}

TEST_P(ProceduresTest, StockListShowsBoxesAndPieces)
{
    // The two warehouses make one row of goods P000001: quantity 20 + 5 = 25, value 20 x 3 + 5 x 4
    // = 80, average cost 80 / 25 = 3.2. With 12 to a box, 25 is written as 2 boxes and 1 piece.
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "P000001", Money(20), Money(3)});
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库2", "P000001", Money(5), Money(4)});
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "P000002", Money(0), Money(3)});
    // One piece to a box means there is no box part to write, so the 25 of P000003 come out in the
    // base unit alone.
    db->execute("update PartBasic set Unit_Connec = :v0 where P_ID = 'P000003'", {Money(1)});
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "P000003", Money(25), Money(2)});
    const ResultSet all = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {1, "", "", "", ""});
    ASSERT_EQ(all.rowCount(), 2);  // the empty row is left out
    EXPECT_EQ(all.at(0, "Unit_SL").toString(), "2箱1个");
    EXPECT_EQ(all.at(0, "zsl").toMoney(), Money(25));
    EXPECT_EQ(all.at(0, "zje").toMoney(), Money(80));
    EXPECT_EQ(all.at(0, "cb").toMoney(), Money::parse("3.2"));
    EXPECT_EQ(all.at(1, "Unit_SL").toString(), "25个");
    // The quotes around the category code are part of the bound value. With one warehouse chosen
    // the total is that warehouse's 5, which is less than a box and is still written with a box
    // part of 0.
    const ResultSet one = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "仓库2", "", "'00000003'", ""});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "Unit_SL").toString(), "0箱5个");
}

// Fractional quantities in two warehouses: the retail value is the price
// of the goods' total quantity (0.3333 x 1), not the sum of each row's
// rounded value (0.1667 + 0.1667), and the cost value stays each row's own.
TEST_P(ProceduresTest, StockListPricesTheGoodsTotalOnce)
{
    db->execute("update PartBasic set P_RetailPrice = :v0 where P_ID = 'P000001'", {Money::parse("0.3333")});
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "P000001", Money::parse("0.5"), Money::parse("1.25")});
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库2", "P000001", Money::parse("0.5"), Money::parse("1.5")});
    const ResultSet rs = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {1, "", "", "", ""});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "zsl").toMoney(), Money(1));
    // Value by row: 0.5 x 1.25 = 0.625 and 0.5 x 1.5 = 0.75, together 1.375. Choosing the second
    // warehouse below leaves the 0.75.
    EXPECT_EQ(rs.at(0, "zje").toMoney(), Money::parse("1.375"));
    EXPECT_EQ(rs.at(0, "xsze").toMoney(), Money::parse("0.3333"));
    const ResultSet one = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {1, "仓库2", "", "", ""});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "zje").toMoney(), Money::parse("0.75"));
}

// A stock row counts with the goods whose code it spells in other latin
// letter case; a null quantity or cost adds nothing, and a goods with only
// null quantities has no retail value; a row of an unknown code is no row
// of the list, which goes in code order.
TEST_P(ProceduresTest, StockListSumsRowsByCodeAsTheTablesCompareIt)
{
    db->execute("update PartBasic set P_RetailPrice = :v0 where P_ID in ('P000001', 'P000002')", {Money(10)});
    db->execute("update PartBasic set P_RetailPrice = null where P_ID = 'P000003'");
    const char* ins = "insert into Stock(W_Name, P_ID, Part_SL, Part_CB) values(:v0, :v1, :v2, :v3)";
    // P000003 goes in first, so the code order checked below cannot come from the order of
    // insertion.
    db->execute(ins, {"仓库2", "P000003", Money(4), Money(2)});
    db->execute(ins, {"仓库1", "P000001", Money(2), Money(3)});
    // The quantity of this row counts although its cost is null: 2 + 1 = 3 pieces, value 2 x 3 =
    // 6, average 6 / 3 = 2, and retail value 3 x 10 = 30.
    db->execute(ins, {"仓库2", "p000001", Money(1), Value()});
    db->execute(ins, {"仓库3", "P000001", Value(), Money(5)});
    db->execute(ins, {"仓库1", "P000002", Value(), Money(5)});
    db->execute(ins, {"仓库1", "NOSUCH", Money(7), Money(1)});
    const ResultSet rs = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "", "", "", ""});
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.at(0, "P_ID").toString(), "P000001");
    EXPECT_EQ(rs.at(0, "zsl").toMoney(), Money(3));
    EXPECT_EQ(rs.at(0, "zje").toMoney(), Money(6));
    EXPECT_EQ(rs.at(0, "cb").toMoney(), Money(2));
    EXPECT_EQ(rs.at(0, "xsze").toMoney(), Money(30));
    EXPECT_EQ(rs.at(1, "P_ID").toString(), "P000002");
    // The type is checked along with the amount, so that a null total does not pass for a money
    // zero.
    EXPECT_TRUE(rs.at(1, "zsl").type() == Value::Type::Money && rs.at(1, "zsl").toMoney().isZero());
    EXPECT_TRUE(rs.at(1, "xsze").isNull());
    EXPECT_EQ(rs.at(1, "P_RetailPrice").toMoney(), Money(10));
    EXPECT_EQ(rs.at(2, "P_ID").toString(), "P000003");
    EXPECT_EQ(rs.at(2, "zje").toMoney(), Money(8));
    EXPECT_TRUE(rs.at(2, "P_RetailPrice").isNull());
    EXPECT_TRUE(rs.at(2, "xsze").isNull());
    const ResultSet moved = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {1, "仓库2", "", "", ""});
    ASSERT_EQ(moved.rowCount(), 2);
    EXPECT_EQ(moved.at(0, "zsl").toMoney(), Money(1));  // the other spelling's row alone
    EXPECT_EQ(moved.at(0, "zje").toMoney(), Money(0));
}

// Goods kept out of code order, with codes whose NOCASE order is not
// their byte order ('_' < 'a' < 'B'), a stock row spelt in other latin
// letter case, a stock code of no goods and a goods with no stock between
// them; categories joined as the tables join them: a code listed twice
// gives a row with each name in ID order, a code in other letter case
// matches, a null or unknown code leaves the name null.
TEST_P(ProceduresTest, StockListMeetsGoodsAndCategoriesAsTheTablesJoinThem)
{
    // K2 is listed twice on purpose and k3 is in lower case, to be met by goods that carry K2 and
    // K3 in P_Specifications.
    const char* cls = "insert into Part_Class(Father_Num, Child_Num, NoteName) values('00000001', :v0, :v1)";
    db->execute(cls, {"K2", "甲"});
    db->execute(cls, {"k3", "丙"});
    db->execute(cls, {"K2", "乙"});
    const char* goods = "insert into PartBasic(P_ID, P_Name, P_Unit, P_Specifications, Unit_Connec) values(:v0, :v1, '个', :v2, :v3)";
    // Kept in another order than their codes'.
    db->execute(goods, {"Xd1", "未知类货", "K9", Money(1)});
    db->execute(goods, {"XB1", "无类货", Value(), Money(1)});
    db->execute(goods, {"X_1", "甲货", "K2", Money(1)});
    db->execute(goods, {"XC", "无库存", "K9", Money(1)});
    db->execute(goods, {"Xa1", "丙货", "K3", Money(1)});
    const char* ins = "insert into Stock(W_Name, P_ID, Part_SL, Part_CB) values(:v0, :v1, :v2, :v3)";
    db->execute(ins, {"仓库1", "XD1", Money(4), Money(1)});
    db->execute(ins, {"仓库1", "X_1", Money(1), Money(2)});
    db->execute(ins, {"仓库1", "Xb0", Money(5), Money(1)});
    // Together with the Xa1 row further down this makes 2 + 1 = 3 for one goods, although the two
    // rows spell its code differently.
    db->execute(ins, {"仓库2", "xa1", Money(2), Money(3)});
    db->execute(ins, {"仓库1", "XB1", Money(3), Money(1)});
    db->execute(ins, {"仓库1", "Xa1", Money(1), Money(3)});

    const ResultSet rs = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "", "", "", ""});
    struct Want {
        const char* code;
        Value category;
        int zsl;
    };
    // XC is absent because it has no stock row, and Xb0 because no goods has that code. The two
    // X_1 rows stand in the order their categories were inserted, which the loop below relies on.
    const std::vector<Want> want{{"X_1", "甲", 1}, {"X_1", "乙", 1}, {"Xa1", "丙", 3}, {"XB1", Value(), 3}, {"Xd1", Value(), 4}};
    ASSERT_EQ(rs.rowCount(), int(want.size()));
    int lastX1 = -1;
    // Rows are looked up by code and category, not by position, because order over all rows is
    // checked only on the local engine. The pairs are distinct and the row count equals the list's
    // size, so finding each one rules out extra rows.
    for (const Want& w : want) {
        int found = -1;
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.at(r, "P_ID").toString() == w.code && rs.at(r, "NoteName") == w.category) found = r;
        ASSERT_GE(found, 0) << w.code << " " << w.category.toString().toStdString();
        EXPECT_EQ(rs.at(found, "zsl").toMoney(), Money(w.zsl)) << w.code;
        if (QByteArray(w.code) == "X_1") {
            EXPECT_GT(found, lastX1);  // the categories' rows in ID order
            lastX1 = found;
        }
    }
    if (!db->isServer()) {  // in NOCASE order of the codes
        for (int r = 0; r < rs.rowCount(); ++r) EXPECT_EQ(rs.at(r, "P_ID").toString(), want[size_t(r)].code) << r;
    }
    // The second category's row shows the goods' full value of 1 x 2 = 2; joining two names
    // neither splits nor doubles the total.
    EXPECT_EQ(rs.at(lastX1, "zje").toMoney(), Money(2));
}

// The quantity in boxes and pieces, or in the base unit alone when a box
// holds 0 or 1, for negative and fractional totals.
TEST_P(ProceduresTest, StockListWritesQuantitiesInUnits)
{
    struct Case {
        const char* goods;
        int connec;
        Value unit, aux;
        const char* qty;
        const char* text;
    };
    // With 12 to a box both parts carry the sign (-13 is -1 and -1), and a fraction of a piece is
    // cut off (12.5 is 1 and 0). Null units leave only the digits, so 30 is 2 and 6, written "26".
    // Without boxes the total is rounded half away from zero: 2.5 to 3, -2.5 to -3, -0.4 to 0.
    const std::vector<Case> cases{
        {"P000001", 12, "个", "箱", "-13", "-1箱-1个"}, {"P000002", 12, "个", "箱", "12.5", "1箱0个"},
        {"P000003", 12, Value(), Value(), "30", "26"},   {"P000000", 1, "台", "", "2.5", "3台"},
        {"P000005", 1, "台", "", "-2.5", "-3台"},       {"P000004", 0, "部", "箱", "-0.4", "0部"},
    };
    for (const Case& c : cases) {
        db->execute("update PartBasic set Unit_Connec = :v0, P_Unit = :v1, P_A_Unit = :v2 where P_ID = :v3",
                    {Money(c.connec), c.unit, c.aux, c.goods});
        db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", c.goods, Money::parse(c.qty), Money(1)});
    }
    const ResultSet rs = db->select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "", "", "", ""});
    ASSERT_EQ(rs.rowCount(), int(cases.size()));
    for (const Case& c : cases) {
        int r = 0;
        while (r < rs.rowCount() && rs.at(r, "P_ID").toString() != c.goods) ++r;
        // When the goods is missing r has reached rowCount, and the assertion leaves the test
        // before at() is called with it.
        ASSERT_LT(r, rs.rowCount()) << c.goods;
        EXPECT_EQ(rs.at(r, "Unit_SL").toString(), QString::fromUtf8(c.text)) << c.goods << " " << c.qty;
    }
}

TEST_P(ProceduresTest, SheetChecksAndSerialSearch)
{
    purchase("RK1", {line("P000000", "1", "1500", "86AB%12"), line("P000000", "1", "1500", "86AB912"), line("P000001", "2", "4")});
    // As a wildcard the sign would also match 86AB912, where a 9 stands between AB and 1.
    EXPECT_EQ(serialHits("AB%1"), 1);  // typed % matches itself only
    EXPECT_EQ(serialHits("AB"), 2);
    EXPECT_EQ(serialHits("AB", "仓库2"), 0);
    auto table = [&](const char* goods, Money sl, Money dj, const char* ch) {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {"CK1", goods, sl, dj, "admin", "", "", "", "", Money(1), ch, "", "", 0});
    };
    table("P000001", Money(2), Money(1), "");
    table("P000001", Money(1), Money(1), "");
    table("P000002", Money(9), Money(100), "");  // no stock row: not listed
    table("P000000", Money(1), Money(2000), "86AB912");
    const ResultSet shortRows = db->select("exec p_S_StockSL :id,:W_Name", {"CK1", "仓库1"});
    ASSERT_EQ(shortRows.rowCount(), 1);
    // The two lines of P000001 are added before the comparison: 2 + 1 = 3 asked for against 2
    // purchased, though neither line alone exceeds the stock. P000000 asks for 1 of its 2 and is
    // not listed.
    EXPECT_EQ(shortRows.at(0, "P_ID").toString(), "P000001");
    EXPECT_EQ(shortRows.at(0, "tsl").toMoney(), Money(3));
    EXPECT_EQ(db->select("exec p_S_MinimumPrice :id", {"CK1"}).rowCount(), 2);  // P000001 twice below 4
    const ResultSet ch = db->select("exec p_Select_Table_CH :id", {"CK1"});
    ASSERT_EQ(ch.rowCount(), 1);
    EXPECT_EQ(ch.at(0, 0).toString(), "86AB912");
    const ResultSet lines = db->select("exec p_OpenSpxx :id", {"CK1"});
    ASSERT_EQ(lines.rowCount(), 4);
    // Lines come back in the order they were put in, so index 3 is the serial line, worth 1 x
    // 2000.
    EXPECT_EQ(lines.at(3, "zje").toMoney(), Money(2000));
    std::vector<SerialRow> list;
    insertCH(list, "86AB912", "黑", "8G", Money(1500));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].xz);
    EXPECT_EQ(list[0].dj, Money(1500));
}

TEST_P(ProceduresTest, LoginMarkerIsHeldUntilItsConnectionCloses)
{
    // The answer is 0 for the call that takes the marker and 1 when the name is already marked.
    auto mark = [](DbConnection& c) { return c.select("exec p_LineData :U_Name", {"QuTovuadmin"}).at(0, "LineData").toInt(); };
    EXPECT_EQ(mark(*db), 0);
    // Even the connection that holds the marker gets 1 when it asks again.
    EXPECT_EQ(mark(*db), 1);
    {
        DbConnection other(dbPath());
        EXPECT_EQ(mark(other), 1);
        // Another name has a marker of its own, so it is free although the first name is held.
        EXPECT_EQ(other.select("exec p_LineData :U_Name", {"QuTovu张三"}).at(0, 0).toInt(), 0);
    }
    // Closing the holding connection is what frees the name, with no further call. db is null from
    // here on, so the check goes through a new connection to the same path.
    db.reset();
    DbConnection again(dbPath());
    EXPECT_EQ(mark(again), 0);
}

/*
 * Posts purchases, sales, returns, transfers and till sales on the engines listed in
 * QUTOVU_ENGINES and checks what they leave in stock, batches, balances, payments and held orders.
 * Documents go in through ShopHistory, through Sales or as bare exec statements, and the results
 * are read back by query or with the fixture's helpers. Where a posting is refused or broken off
 * midway, a dump taken before must equal the one taken after. The last test posts from two
 * threads, each with its own connection.
 */
#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/AccountBalance.h"
#include "db/ProcedureObjects.h"
#include "db/StockBatches.h"
#include "sales/SalePosting.h"

#include <latch>
#include <thread>
#include <tuple>

using ShopHistory::Line;

namespace {

class PostingTest : public ProcOnEngines {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PostingTest, QUTOVU_ENGINES);

TEST_P(PostingTest, SerialSaleTakesTheSerialOutAndBooksTheHeader)
{
    purchase("RK2024030501-0001", {line("P000000", "1", "1500", "861234567890123"), line("P000001", "10", "4")});
    // 4567 is a fragment from the middle of the serial bought above, so serialHits finds a serial
    // by part of its text.
    ASSERT_EQ(serialHits("4567"), 1);
    // Read after the purchase, so that the sale's 1500 is the whole difference checked below.
    const Money cashBefore = AccountBalance::Getdqje(*db, "现金");

    auto d = doc("CK2024030501-0001");
    d.partnerId = "00001";
    d.partnerName = "客户1";
    d.lines = {line("P000000", "1", "2000", "861234567890123"), line("P000001", "3", "10")};
    d.paid = Money(1500);
    d.discount = Money(10);
    ShopHistory::postSale(*db, d);

    EXPECT_EQ(serialHits("4567"), 0);
    EXPECT_EQ(stockOf("P000000"), Money(0));
    EXPECT_EQ(stockOf("P000001"), Money(7));
    // The serial line is costed at its batch's purchase price.
    EXPECT_EQ(db->scalar("select Cb from StockChange where id = 'CK2024030501-0001' and ch = '861234567890123'").toMoney(), Money(1500));
    // The batch cost of the handset plus three accessories at their purchase price of 4, so 1512.
    EXPECT_EQ(db->scalar("select XS_CB from PJ_CK where id = 'CK2024030501-0001'").toMoney(), Money(1500 + 3 * 4));
    // Unpaid part: 2030 - 1500 - 10.
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(), Money(520));
    // The money received is booked as a payment row that points to the sale through FkTo_ID.
    const ResultSet fk = db->select("select Fk_ID, FkTo_ID, Fk_je, zt, Yh_je from KhFk");
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, "FkTo_ID").toString(), "CK2024030501-0001");
    EXPECT_EQ(fk.at(0, "Fk_je").toMoney(), Money(1500));
    EXPECT_EQ(fk.at(0, "zt").toInt(), 1);
    EXPECT_EQ(db->scalar("select dqje from PJ_CK where id = 'CK2024030501-0001'").toMoney(), cashBefore + Money(1500));
    // Posting consumes the sheet's working lines; any left behind would be counted again by a
    // later posting under the same id.
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    EXPECT_EQ(AccountBalance::Get_khxsje(*db, "00001", "P000001"), Money(10));

    // The same customer buys the goods again: the last price is updated.
    sale("CK2024030501-0002", {line("P000001", "1", "12")}, Money(12));
    EXPECT_EQ(AccountBalance::Get_khxsje(*db, "00001", "P000001"), Money(12));
    // One row per customer and goods: P000000 and P000001. The second sale overwrote the price of
    // P000001 and added no row.
    EXPECT_EQ(db->scalar("select count(*) from khxsje").toInt(), 2);
}

TEST_P(PostingTest, ASerialNoLongerInStockIsRefusedAndOnlyItsOwnGoodsAndWarehouseLeave)
{
    // The same serial text on another goods and in another warehouse.
    purchase("RK1", {line("P000000", "1", "1500", "SN-1")});
    purchaseDirect("RK2", {line("P000005", "1", "900", "SN-1")});
    purchaseDirect("RK3", {line("P000000", "1", "1400", "SN-1")}, "仓库2");
    sale("CK1", {line("P000000", "1", "2000", "SN-1")}, Money(2000));
    EXPECT_EQ(serialHits("SN-1"), 1);  // P000005's serial stays
    EXPECT_EQ(serialHits("SN-1", "仓库2"), 1);
    // SN-1 still exists on P000005 and in 仓库2, so a match by serial text alone would let this sale
    // through. The dump is taken after the first sale, so equality proves that the refused one
    // left no trace.
    const QString before = dump();
    EXPECT_THROW(sale("CK2", {line("P000000", "1", "2000", "SN-1")}, Money(2000)), DbError);
    EXPECT_EQ(dump(), before);
}

TEST_P(PostingTest, SerialTransferLeavesTheSerialOnlyAtTheDestination)
{
    purchase("RK1", {line("P000000", "1", "1500", "SN-7"), line("P000001", "5", "4")});
    // Sets the source cost to 4 so that it differs from the destination's 6; otherwise the check
    // on the kept cost would prove nothing.
    db->execute("update Stock set Part_CB = :v0 where P_ID = 'P000001' and W_Name = '仓库1'", {Money(4)});
    // The destination already has a row for P000001 with its own cost.
    db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库2", "P000001", Money(1), Money(6)});
    auto d = doc("DB1");
    d.lines = {line("P000000", "1", "1500", "SN-7"), line("P000001", "2", "4")};
    // Lines leave the document's own warehouse, 仓库1 by the checks below, and arrive in the one
    // named here.
    ShopHistory::postTransfer(*db, d, "仓库2");
    EXPECT_EQ(serialHits("SN-7"), 0);
    EXPECT_EQ(serialHits("SN-7", "仓库2"), 1);
    EXPECT_EQ(stockOf("P000000", "仓库2"), Money(1));
    // New row: the transfer cost; existing row: its own cost.
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='P000000' and W_Name='仓库2'").toMoney(), Money(1500));
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='P000001' and W_Name='仓库2'").toMoney(), Money(6));
    // The piece already there plus the two transferred.
    EXPECT_EQ(stockOf("P000001", "仓库2"), Money(3));
    // Serial transferred twice: a serial no longer at the source is refused.
    auto again = doc("DB2");
    again.lines = {line("P000000", "1", "1500", "SN-7")};
    EXPECT_THROW(ShopHistory::postTransfer(*db, again, "仓库2"), DbError);
}

TEST_P(PostingTest, BatchesFollowStockThroughPurchasesSalesReturnsAndTransfers)
{
    purchase("RK1", {line("P000001", "3", "4"), line("P000002", "10", "2")});
    purchase("RK2", {line("P000001", "5", "5")});
    // Four pieces are more than RK1's batch of 3, so this sale has to draw on RK2's batch as well.
    // P000001 then stands at 3 + 5 - 4 = 4 in 仓库1.
    sale("CK1", {line("P000001", "4", "9"), line("P000002", "2", "5")}, Money());
    auto t = doc("DB1");
    t.lines = {line("P000001", "3", "5"), line("P000002", "8", "2")};
    ShopHistory::postTransfer(*db, t, "仓库2");
    // The goods come back into 仓库2, although CK1 sold them from 仓库1, so a batch has to appear
    // where no purchase was booked.
    auto back = doc("XT1", "仓库2");
    back.partnerId = "00001";
    back.partnerName = "客户1";
    back.lines = {line("P000001", "1", "9")};
    ShopHistory::postSaleReturn(*db, back);
    sale("CK2", {line("P000001", "2", "9")}, Money(18), "仓库2");
    // The rule under test: what is left in the batches of a goods in a warehouse adds up to its
    // stock there. It must also hold at zero, as for P000002 in 仓库1 after 10 - 2 - 8.
    for (const char* g : {"P000001", "P000002"})
        for (const QString w : {QStringLiteral("仓库1"), QStringLiteral("仓库2")})
            EXPECT_EQ(StockBatches::batchTotal(*db, g, w), stockOf(g, w)) << g << " " << w.toStdString();
    // Three transferred in, one returned, two sold.
    EXPECT_EQ(stockOf("P000001", "仓库2"), Money(2));
}

TEST_P(PostingTest, OrderCountsDownByItsOwnLinesAndAFractionKeepsItOpen)
{
    // An order with two lines of the same goods: 3 + 2 pieces.
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"XD1", "P000001", Money(3), Money(9), "admin", "", "", "", "", Money(1), "", "", "", 0});
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"XD1", "P000001", Money(2), Money(9), "admin", "", "", "", "", Money(1), "", "", "", 0});
    // Turns the working lines of XD1 into the held order XD20240305-0001, the id that the sales
    // below refer to.
    db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
            {"XD1", "仓库1", "00001", "客户1", "2024-03-05 09:00:00", "", "", 44, "", "", Money(), "", "XD20240305-0001", ""});
    purchase("RK1", {line("P000001", "20", "4")});
    auto d = doc("CK1");
    d.partnerId = "00001";
    d.partnerName = "客户1";
    // This id ties the sale to the order; d is reused for all three sales, so each of them counts
    // the same order down.
    d.heldId = "XD20240305-0001";
    d.lines = {line("P000001", "3", "9")};
    ShopHistory::postSale(*db, d);
    // Of 3 + 2 ordered pieces, 3 are delivered. The sum is compared because the order holds two
    // lines of the same goods.
    EXPECT_EQ(db->scalar("select mvalue(sum(sl)) from TempSheet where id = 'XD20240305-0001'"), Value(Money(2)));
    EXPECT_EQ(db->scalar("select max(Savezt) from TempSheet where id = 'XD20240305-0001'").toInt(), 0);
    d.id = "CK2";
    // Leaves 2 - 1.5 = 0.5. Rounding the remainder to whole pieces would close the order too
    // early.
    d.lines = {line("P000001", "1.5", "9")};
    ShopHistory::postSale(*db, d);
    EXPECT_EQ(db->scalar("select max(Savezt) from TempSheet where id = 'XD20240305-0001'").toInt(), 0);  // 0.5 left
    d.id = "CK3";
    d.lines = {line("P000001", "0.5", "9")};
    ShopHistory::postSale(*db, d);
    // The minimum is 1 when every line is closed, while the checks before took the maximum, which
    // is 0 when no line is.
    EXPECT_EQ(db->scalar("select min(Savezt) from TempSheet where id = 'XD20240305-0001'").toInt(), 1);
    // Temp_SL keeps the quantity first ordered, 3 + 2, while sl counts down.
    EXPECT_EQ(db->scalar("select mvalue(sum(Temp_SL)) from TempSheet where id = 'XD20240305-0001'"), Value(Money(5)));
}

TEST_P(PostingTest, BalanceOnEveryHeaderAgreesWithTheFullSums)
{
    // No movement yet: the opening amount plus the row's own amount.
    db->run("exec p_SaveCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,:dj_zt,"
            ":Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,:YFK_JE,:Temp_ID,:XSDD_ID",
            {"SK1", "2024-03-05 10:00:00", "00002", "客户2", "", "", Money(), Money(300), Money(), "", "", 3, "银行", Money(300), "",
             "", Money(), Money(300), Money(), Money(), Money(), "admin", Money(), "", "", Money(), "", ""});
    // 银行 opens with 500000, so the stored balance already includes the row's own 300.
    EXPECT_EQ(db->scalar("select dqje from PJ_CK where id='SK1'").toMoney(), Money(500300));
    EXPECT_TRUE(db->scalar("select XS_CB from PJ_CK where id='SK1'").isNull());  // no movement lines
    // Money received without goods lowers what the customer owes, here below zero.
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='00002'").toMoney(), Money(-300));
    purchase("RK1", {line("P000001", "10", "4")});
    // These rows go in by plain inserts, with no posting procedure between, so the running total
    // has to follow the tables themselves. They cover the other sources of an account: transfers,
    // expense, income and member deposits.
    db->execute("insert into Xj_Yh_jl(rq,mc,je) values('2024-03-05','现金',:v0)", {Money(-200)});
    db->execute("insert into Fy_Sr_jl(rq,mc,je,Settlement,zt) values('2024-03-05','房租',:v0,'现金',0)", {Money(50)});
    db->execute("insert into Fy_Sr_jl(rq,mc,je,Settlement,zt) values('2024-03-05','废品',:v0,'现金',1)", {Money(7)});
    db->execute("insert into M_Money(M_ID,M_M_Money,Settlement) values('M1',:v0,'现金')", {Money(100)});
    sale("CK1", {line("P000001", "2", "10")}, Money(20));
    EXPECT_EQ(db->scalar("select dqje from PJ_CK where id='CK1'").toMoney(), ProcedureObjects::fullBalance(*db, "现金"));
    // Later edits and deletions keep the running total equal to the full sums.
    db->execute("update PJ_CK set SS = :v0 where id = 'CK1'", {Money(15)});
    EXPECT_EQ(db->scalar("select dqje from PJ_CK where id='CK1'").toMoney(), ProcedureObjects::fullBalance(*db, "现金"));
    // Moving a document to another account has to change two totals, the one it leaves and the one
    // it joins; the loop below checks both.
    db->execute("update PJ_RK set Settlement = '银行' where id = 'RK1'");
    db->execute("delete from Fy_Sr_jl where zt = 0");
    db->execute("update Xj_Yh_jl set je = :v0", {Money(-150)});
    for (const char* acc : {"现金", "银行"}) {
        EXPECT_EQ(AccountBalance::Getdqje(*db, acc), ProcedureObjects::fullBalance(*db, acc)) << acc;
        EXPECT_EQ(db->select("exec p_Getdqje :Settlement", {acc}).at(0, "je").toMoney(), ProcedureObjects::fullBalance(*db, acc));
    }
    // An account without any entries counts as zero, so the result is just the amount passed in.
    EXPECT_EQ(AccountBalance::Getdqje(*db, "无此帐户", Money(5)), Money(5));
}

TEST_P(PostingTest, PosStoredValueBeyondTheBalanceIsRefused)
{
    // The member starts with 100 stored, no points and 900 consumed, in the grade 普通.
    db->execute("insert into Member(M_ID,M_Name,M_Type,M_Money,M_Integral,M_Consume,M_State,zdsj) values('M1','会员1','普通',:v0,0,:v1,0,1)",
                {Money(100), Money(900)});
    // The grade's range runs from 1000 to 5000. The member's 900 lie below it and a sale of 150
    // lifts them into it.
    db->execute("insert into Member_Type(M_T_Name,Dzl,sx,xx) values('金卡',:v0,:v1,:v2)", {Money::parse("0.9"), Money(1000), Money(5000)});
    // czk is the part of the 150 paid from stored value, and cash covers the rest. The call also
    // passes 15 points earned and 5 used.
    auto call = [&](const char* id, Money czk) {
        db->run("exec p_SavePOSCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,:dj_zt,"
                ":Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,:bcjf,:FK_JF,:XF_JF,:Temp_id",
                {id, "2024-03-05 11:00:00", "M1", "会员1", "仓库1", "", Money(150), Money(150), Money(), "", "", 1, "现金", Money(150),
                 "", "", Money(), Money(150) - czk, czk, Money(), Money(), "admin", Money(), "", "", 15, Money(), 5, ""});
    };
    const QString before = dump();
    // 120 is more than the 100 stored. The dump comparison after it shows that the refusal came
    // without stock, header or member being changed.
    EXPECT_THROW(call("POS1", Money(120)), DbError);
    EXPECT_EQ(dump(), before);
    // Exactly the whole balance is accepted and leaves zero.
    call("POS2", Money(100));
    const ResultSet m = db->select("select M_Money, M_Integral, M_Consume, M_Type, End_Rq from Member");
    EXPECT_EQ(m.at(0, "M_Money").toMoney(), Money(0));
    // 0 + 15 earned - 5 used.
    EXPECT_EQ(m.at(0, "M_Integral").toMoney(), Money(10));
    // 900 + 150 = 1050 falls within 1000 to 5000, which is why the grade below is 金卡.
    EXPECT_EQ(m.at(0, "M_Consume").toMoney(), Money(1050));
    EXPECT_EQ(m.at(0, "M_Type").toString(), "金卡");
    EXPECT_EQ(db->scalar("select count(*) from KhFk").toInt(), 0);
}

TEST_P(PostingTest, EveryPostingFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    // Two serials, because a successful call keeps its effect: the first call sells SN-A, and SN-B
    // stays for the transfer of DB9.
    purchase("RK0", {line("P000000", "1", "1500", "SN-A"), line("P000000", "1", "1500", "SN-B"), line("P000001", "20", "4")});
    db->execute("insert into Member(M_ID,M_Name,M_Money,M_State,zdsj) values('M1','会员1',:v0,0,1)", {Money(100)});
    db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
            {"X", "仓库1", "00001", "客户1", "2024-03-05 09:00:00", "", "", 44, "", "", Money(), "", "XD1", ""});
    // Puts one working line on a sheet. CK9 feeds the hold, picker and header calls and DB9 the
    // transfer; without such lines those calls would have little to post and few statements to
    // break.
    auto table = [&](const char* id, const char* goods, Money sl, const char* ch) {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, sl, Money(9), "admin", "", "", "", "", Money(1), ch, "", "", 0});
    };
    table("XD0", "P000001", Money(4), "");
    db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
            {"XD0", "仓库1", "00001", "客户1", "2024-03-05 09:00:00", "", "", 44, "", "", Money(), "", "XD1", ""});
    table("CK9", "P000001", Money(2), "");
    table("CK9", "P000000", Money(1), "SN-A");
    table("DB9", "P000000", Money(1), "SN-B");
    table("DB9", "P000001", Money(3), "");
    // Input for the picker save, which takes its lines from another table than the headers do.
    db->execute("insert into T_Table1(id,P_ID,sl,dj,dzl,U_Name,ch) values('CK9','P000002',:v0,:v1,:v2,'admin','')", {Money(1), Money(3), Money(1)});
    // Input for the chooser take-over: a line of the held order XD1 marked as selected.
    db->execute("insert into T_OpenTempSP(id,P_ID,SL,DJ,dzl,U_Name,Select_zt,T_SL,CH) values('XD1','P000001',:v0,:v1,:v2,'admin',1,:v0,'')",
                {Money(4), Money(9), Money(1)});

    const QString sp = QStringLiteral(
        "exec p_Insert_StockSP :id,:Zt,:Ztsm,:P_ID,:Dj,:Sl,:Cb,:Date_Time,:U_Name,:W_Name,:DW_Name,:bz,:Settlement,:DW_ID,"
        ":Personnel_Name,:KC_sl,:InvoiceNO,:T_P_Unit,:T_P_Tm,:Useful_Life,:T_SL,:Unit_SL,:Chain_ID,:T_DJ,:tcje,:dzl,:ch,:ys,:pz");
    // The same sl is passed as quantity, T_SL and Unit_SL. Id, price, cost, warehouse and partner
    // stay fixed, so the four line calls differ by kind, goods, quantity and serial.
    auto spArgs = [](int zt, const char* goods, Money sl, const char* ch) {
        return Params{"CK9", zt, "", goods, Money(9), sl, Money(4), "2024-03-05 12:00:00", "admin", "仓库1", "客户1", "", "现金",
                      "00001", "", Money(), "", "", "", "", sl, sl, "", Money(9), Money(), Money(1), ch, "", ""};
    };
    // what names the call in failure messages; sql and args are run as they stand, again and again
    // until they succeed.
    struct Call {
        const char* what;
        QString sql;
        Params args;
    };
    // The calls run in this order on one database, and what a successful call wrote is there for
    // the next. A new entry must therefore fit the stock and the lines that the entries above it
    // leave behind.
    const std::vector<Call> calls = {
        {"sale line with serial", sp, spArgs(4, "P000000", Money(1), "SN-A")},
        {"sale line from batches", sp, spArgs(4, "P000001", Money(5), "")},
        {"purchase line", sp, spArgs(2, "P000003", Money(5), "")},
        {"return line", sp, spArgs(5, "P000001", Money(-1), "")},
        {"new stock row", "exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库2", "P000001", Money(-1), Money(4)}},
        {"stock change", "exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {"仓库1", "P000001", Money(-1), Money(4)}},
        {"hold", "exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_ID,:dj_bz",
         {"CK9", "仓库1", "00001", "客户1", "2024-03-05 12:00:00", "", "", 4, "", "", Money(), "", "XD1", ""}},
        {"picker save", "exec p_S_Table :id", {"CK9"}},
        {"sale header", "exec p_SaveCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,"
                        ":dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,"
                        ":th_id,:YFK_JE,:Temp_ID,:XSDD_ID",
         {"CK9", "2024-03-05 12:00:00", "00001", "客户1", "仓库1", "", Money(100), Money(60), Money(5), "", "", 1, "现金",
          Money(60), "", "", Money(5), Money(60), Money(), Money(), Money(), "admin", Money(), "", "RK0", Money(10), "XD1", "XD1"}},
        {"purchase header", "exec p_SaveRK :id,:Date_Time,:Provide_id,:Provide_Name,:W_Name,:InvoiceNO,:YF_je,:SF_je,:YH_je,"
                            ":Personnel_Name,:bz,:dj_zt,:Settlement,:SF,:Sm,:YH,:U_Name,:Chain_ID,:TH_id,:YFK_JE,:Temp_ID,:CGDD_ID",
         {"CK9", "2024-03-05 12:00:00", "00001", "供货商1", "仓库1", "", Money(100), Money(60), Money(5), "", "", 1, "现金",
          Money(60), "", Money(5), "admin", "", "RK0", Money(10), "XD1", ""}},
        {"transfer", "exec p_SaveDB :id,:Date_Time,:W_Name_C,:W_Name_R,:Personnel_Name,:U_Name,:bz,:Chain_ID",
         {"DB9", "2024-03-05 12:00:00", "仓库1", "仓库2", "", "admin", "", ""}},
        {"POS header", "exec p_SavePOSCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,"
                       ":dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,"
                       ":bcjf,:FK_JF,:XF_JF,:Temp_id",
         {"POS9", "2024-03-05 12:00:00", "M1", "会员1", "仓库1", "", Money(50), Money(50), Money(), "", "", 1, "现金", Money(50), "",
          "", Money(), Money(20), Money(30), Money(), Money(), "admin", Money(), "", "RK0", 5, Money(), 0, "XD1"}},
        {"chooser take-over", "exec p_S_OpenTemp :U_Name,:id,:S_id", {"admin", "CK9", "XD1"}},
    };
    for (const Call& c : calls) {
        // Taken anew for each call, since the previous one has changed the database by succeeding.
        const QString before = dump();
        int failures = 0;
        // Makes statement 1 fail, then statement 2, and so on, until k lies beyond the call's last
        // statement and it goes through. For a call of five statements that is five failures and a
        // success at k = 6.
        for (int k = 1;; ++k) {
            // The cap keeps a call that fails for some other reason from looping for ever; the
            // last round before it reports the error text.
            ASSERT_LT(k, 400) << c.what << " never succeeds";
            db->failAtStatement(k);
            try {
                db->run(c.sql, c.args);
            } catch (const DbError& e) {
                // Switched off before the dump, so that the comparison is not disturbed by an
                // injected failure.
                db->failAtStatement(0);
                if (k == 399) ADD_FAILURE() << c.what << ": " << e.what();
                ++failures;
                ASSERT_EQ(dump(), before) << c.what << " failed at statement " << k;
                continue;
            }
            // After a success the chosen statement was not reached, so the setting is cleared
            // before it can hit a later query.
            db->failAtStatement(0);
            break;
        }
        // Shows that failures were really injected, and into a call of several statements, where a
        // half-done result is possible.
        EXPECT_GE(failures, 2) << c.what;
        // A call that did nothing would pass the checks above, so the successful run must have
        // changed something.
        EXPECT_NE(dump(), before) << c.what;
    }
}

// A handset sold and taken back through the return posting: each statement
// failed in turn leaves the set as it was; the posted return puts the
// serial back into stock and closes its sale line.
TEST_P(PostingTest, ReturnPostingFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    purchase("RK0", {line("P000000", "1", "1500", "SN-A"), line("P000001", "20", "4")});
    // Paid in full, so the customer's balance does not move and the return can be checked against
    // it.
    sale("CK1", {line("P000000", "1", "2000", "SN-A"), line("P000001", "2", "10")}, Money(2020));
    // The return takes back the handset by its serial and one of the two accessories; postReturn
    // finds them as working lines under the sheet's id XT1.
    for (const auto& [goods, sl, dj, ch] : {std::tuple{"P000000", 1, 2000, "SN-A"}, std::tuple{"P000001", 1, 10, ""}})
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {"XT1", goods, Money(sl), Money(dj), "admin", "", "", "", "", Money(1), ch, "", "", 0});
    Sales::SaleSheet s;
    s.id = "XT1";
    s.date = QDate(2024, 3, 6);
    s.customerId = "00001";
    s.customerName = "客户1";
    s.warehouse = "仓库1";
    s.settlement = "现金";
    s.operatorName = "admin";
    // 2000 for the handset and 10 for one accessory. With due and received equal, the whole amount
    // is paid out and nothing goes to the customer's account.
    s.due = s.received = Money(2010);
    // Names the sale being taken back, whose serial line and header the posting updates.
    s.returnOf = "CK1";
    const Money balance = db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney();
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 400);
        db->failAtStatement(n);
        // Unlike the calls in the test before, a failure comes back as a result with an error text
        // and not as an exception.
        const auto r = Sales::postReturn(*db, s, {});
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
    }
    // Guards against a loop that ends early: the posting runs more than ten statements, and each
    // was made to fail.
    EXPECT_GT(failed, 10);
    EXPECT_EQ(stockOf("P000000"), Money(1));
    // 20 bought, 2 sold, 1 returned.
    EXPECT_EQ(stockOf("P000001"), Money(19));
    EXPECT_EQ(serialHits("SN-A"), 1);
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'CK1' and ch = 'SN-A'").toMoney(), Money());
    // The handset comes back at its purchase cost of 1500, not at the price of 2000 paid out.
    EXPECT_EQ(db->scalar("select Cb from StockChange where id = 'XT1' and ch = 'SN-A'").toMoney(), Money(1500));
    // The cost of goods taken back is negative: 1500 for the handset plus 4 for the accessory.
    EXPECT_EQ(db->scalar("select XS_CB from PJ_CK where id = 'XT1'").toMoney(), Money(-1504));
    EXPECT_EQ(db->scalar("select TH_Zt from PJ_CK where id = 'CK1'").toInt(), 1);
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(), balance);
    // Money paid back is booked as a negative payment.
    EXPECT_EQ(db->scalar("select Fk_je from KhFk where Fk_ID = 'XT1'").toMoney(), Money(-2010));
}

// Two counters sell the same handset at the same moment, each on its own
// connection: one sale is booked, the other gets the program's refusal, and
// stock, batches and the customer's balance are those of the one sale.
TEST_P(PostingTest, TwoCountersSellingTheSameSerialAtOnceGiveOneSaleAndOneRefusal)
{
    constexpr int kRounds = 4;
    std::vector<Line> bought;
    // The temporary byte array lives until the end of the whole expression, so the pointer is
    // valid while line runs.
    for (int r = 0; r < kRounds; ++r) bought.push_back(line("P000000", "1", "1500", QStringLiteral("SN-%1").arg(r).toUtf8().constData()));
    purchase("RK1", bought);
    const Money cashBefore = AccountBalance::Getdqje(*db, "现金");
    for (int r = 0; r < kRounds; ++r) {
        const QString serial = QStringLiteral("SN-%1").arg(r);
        // Both threads wait here once their connection is open and their document is filled, so
        // the postings start together and not one after the other.
        std::latch start(2);
        // Each thread writes its own element, and the main thread reads them after the joins, so
        // no lock is needed.
        QString outcome[2];
        std::thread counters[2];
        for (int k = 0; k < 2; ++k) {
            // k is captured by value because the loop goes on changing it. The references stay
            // valid since both threads are joined within the same round.
            counters[k] = std::thread([&, k] {
                DbConnection counter(dbPath());
                ShopHistory::Document d;
                d.id = QStringLiteral("CK%1-%2").arg(r).arg(k);
                d.dateTime = QStringLiteral("2024-03-05 11:00:00");
                d.warehouse = QStringLiteral("仓库1");
                d.partnerId = QStringLiteral("00001");
                d.partnerName = QStringLiteral("客户1");
                d.lines = {{QStringLiteral("P000000"), Money(1), Money(2000), Money(1), serial}};
                // 1800 of 2000 leaves 200 on the customer's account, so a sale booked twice would
                // show in the balance as well as in the stock.
                d.paid = Money(1800);
                start.arrive_and_wait();
                try {
                    ShopHistory::postSale(counter, d);
                    outcome[k] = QStringLiteral("posted");
                } catch (const std::exception& e) {
                    // An exception leaving the thread function would end the whole test program,
                    // so it is kept as text for the main thread.
                    outcome[k] = QString::fromUtf8(e.what());
                }
            });
        }
        for (auto& t : counters) t.join();
        const int posted = int(outcome[0] == "posted") + int(outcome[1] == "posted");
        // Two would mean the handset was sold twice; none would mean that the counters blocked
        // each other.
        ASSERT_EQ(posted, 1) << outcome[0].toStdString() << " / " << outcome[1].toStdString();
        const QString refusal = outcome[0] == "posted" ? outcome[1] : outcome[0];
        // The loser must be told that the serial has left the warehouse. A message about a locked
        // or busy database would fail here.
        EXPECT_TRUE(refusal.contains(QStringLiteral("已不在仓库"))) << refusal.toStdString();
        EXPECT_EQ(serialHits(serial), 0);
    }
    EXPECT_EQ(stockOf("P000000"), Money(0));
    EXPECT_EQ(StockBatches::batchTotal(*db, "P000000", "仓库1"), Money(0));
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK").toInt(), kRounds);
    EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt = 4").toInt(), kRounds);
    // One unpaid 200 per round, so 800 after four rounds; the refused sales add nothing.
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(), Money(200 * kRounds));
    EXPECT_EQ(AccountBalance::Getdqje(*db, "现金"), cashBefore + Money(1800 * kRounds));
    // The working lines of the refused sales are gone too, not just those of the posted ones.
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
}

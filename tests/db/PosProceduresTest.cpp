/*
 * Runs stored procedures through their exec statements and checks the rows and columns they
 * return, on the engines listed in QUTOVU_ENGINES. A test first shapes the fixture's data with
 * plain statements or the helpers of PosProcTest, then mostly walks a table of cases against one
 * procedure. Expected goods are compared as ordered lists, so a wrong order or a doubled row fails
 * as well as a missing one. The cases of a test share one database, so a row added in its set-up
 * counts in the later expectations too.
 */
#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include <QDate>
#include <set>

// The procedures the POS front end and the goods pickers read, over the
// fixture's goods: P00000i is in category 0000000(i+2) ("类别(i+1)"), named
// brand + 手机/配件 + i, short name SPi, type 型号i, barcode 69 + i in 11
// digits; accessories sell at 5+i, members pay 95 percent.
namespace {

using Ids = std::vector<QString>;

// Helpers that write test rows and turn results into lists that can be compared. stock and
// tableLine go through the program's own insert procedures, while movement writes StockChange
// directly, so that a test can choose kind, time, sign and remaining quantity freely.
class PosProcTest : public ProcOnEngines {
protected:
    // Reads one column from top to bottom and keeps the result's order and duplicates.
    static Ids ids(const ResultSet& rs, const char* column = "P_ID")
    {
        Ids out;
        for (int r = 0; r < rs.rowCount(); ++r) out.push_back(rs.at(r, QString::fromLatin1(column)).toString());
        return out;
    }
    // The number is appended without padding, so single digits are needed for a code of the
    // fixture's form: 7 gives P000007, but 10 would give P0000010.
    static Ids goods(std::initializer_list<int> numbers)
    {
        Ids out;
        for (int n : numbers) out.push_back(QStringLiteral("P00000%1").arg(n));
        return out;
    }
    void stock(const char* ware, const char* goods, Money sl, Money cb)
    {
        db->run("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB", {ware, goods, sl, cb});
    }
    // Price 10, cost 6 and rate 0.9 are fixed for every row; the amounts expected in the detail
    // test follow from them. tsl goes into T_SL, what is left of a batch, and unitSl into Unit_SL,
    // which matters for kind 15.
    void movement(const QString& id, int zt, const char* goods, Money sl, const QString& when, const char* ware = "仓库1",
                  const char* ch = "", Money tsl = Money(), Money unitSl = Money())
    {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,dzl,ch,T_SL,Unit_SL,ys,pz)"
                    " values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,'黑','8G')",
                    {id, zt, goods, Money(10), sl, Money(6), when, ware, Money::parse("0.9"), ch, tsl, unitSl});
    }
    // The quantity is fixed at 3, so a line's amount is 3 × dj × dzl: a price of 11 at rate 0.9
    // gives 29.7. sptj 1 marks a special-price line.
    void tableLine(const char* sheet, const char* goods, Money dj, Money dzl, int sptj = 0)
    {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {sheet, goods, Money(3), dj, "admin", "", "", "", "", dzl, "", "", "", sptj});
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PosProcTest, QUTOVU_ENGINES);

TEST_P(PosProcTest, GoodsListFiltersByStateCategoryTextAndKind)
{
    db->execute("update PartBasic set P_StopUse = 1 where P_ID = 'P000003'");
    db->execute("update PartBasic set Kc_SP = 1 where P_ID = 'P000004'");
    db->execute("insert into PartBasic(P_ID,P_Name,P_StopUse,Kc_SP) values('','无编码',0,0)");  // never listed
    struct Case { int stopUse; const char* categories; const char* text; Value kcSp; Ids expected; };
    // P_StopUse 1 lists stopped goods along with the others and 0 leaves them out. Kc_SP 0 drops
    // goods flagged Kc_SP, here P000004, while 1 or an empty value keeps them. The categories
    // arrive as a quoted, comma-separated list: '00000003','00000005' gives P000001 and P000003. A
    // text of "_" must match nothing; taken as a wildcard it would match every goods.
    const Case cases[] = {
        {1, "", "", 1, goods({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {0, "", "", 1, goods({0, 1, 2, 4, 5, 6, 7, 8, 9})},
        {0, "", "", 0, goods({0, 1, 2, 5, 6, 7, 8, 9})},
        {0, "", "", Value(), goods({0, 1, 2, 4, 5, 6, 7, 8, 9})},
        {1, "'00000003','00000005'", "", 1, goods({1, 3})},
        {1, "", "SP1", 1, goods({1})},                  // short name
        {1, "", "型号5", 1, goods({5})},                // type
        {1, "", "苹果", 1, goods({2})},                 // name
        {1, "", "6900000000007", 1, goods({7})},        // barcode
        {1, "", "P00000", 0, goods({0, 1, 2, 3, 5, 6, 7, 8, 9})},
        {1, "", "_", 1, {}},                            // typed literally
        {0, "'00000005'", "", 1, {}},                   // stopped
    };
    for (const Case& c : cases) {
        const ResultSet rs = db->select("exec p_SelectSpxx :P_StopUse,:P_Specifications,:P_ID,:Kc_SP",
                                        {c.stopUse, QString::fromUtf8(c.categories), QString::fromUtf8(c.text), c.kcSp});
        EXPECT_EQ(ids(rs), c.expected) << c.stopUse << " " << c.categories << " " << c.text;
    }
    // P000001 sells at 5 + 1 = 6, and 95 percent of that is the member price of 5.7.
    const ResultSet one = db->select("exec p_SelectSpxx :P_StopUse,:P_Specifications,:P_ID,:Kc_SP", {0, "", "SP1", 1});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "cx").toString(), "类别2");
    EXPECT_EQ(one.at(0, "P_RetailPrice").toMoney(), Money(6));
    EXPECT_EQ(one.at(0, "P_Member_Price").toMoney(), Money::parse("5.7"));
    EXPECT_TRUE(one.indexOf("P_Tm1_1") >= 0);
}

TEST_P(PosProcTest, PickerListsTheWarehousesStockAndTheSaleSideAddsServices)
{
    stock("仓库1", "P000001", Money(20), Money(3));
    stock("仓库1", "P000002", Money(), Money(3));
    stock("仓库1", "P000003", Money(5), Money(3));  // stopped
    stock("仓库1", "P000004", Money(5), Money(3));  // a service: not stocked
    stock("仓库1", "P000007", Money(5), Money(3));  // in no category
    stock("仓库2", "P000006", Money(5), Money(3));
    stock("仓库1", "P000009", Money(-2), Money(3));  // oversold: still listed
    db->execute("update PartBasic set P_StopUse = 1 where P_ID in ('P000003','P000008')");
    db->execute("update PartBasic set Kc_SP = 1 where P_ID in ('P000004','P000005','P000008')");
    db->execute("update PartBasic set P_Specifications = 'nowhere' where P_ID = 'P000007'");
    struct Case { const char* categories; const char* text; int yckc; Ids stocked; Ids services; };
    // yckc 1 includes goods whose stock is zero and 0 hides them, which is why P000002 drops out
    // of the second case; the negative stock of P000009 stays in both. P000007 is missing even
    // without a category filter, because its category does not exist. Services come whatever yckc
    // says, and P000005 comes without any stock row; P000008 is a service too but stopped.
    const Case cases[] = {
        {"", "", 1, goods({1, 2, 9}), goods({4, 5})},
        {"", "", 0, goods({1, 9}), goods({4, 5})},
        {"", "SP2", 1, goods({2}), {}},
        {"", "SP5", 1, {}, goods({5})},
        {"'00000003','00000006'", "", 1, goods({1}), goods({4})},
        {"", "%", 1, {}, {}},
    };
    for (const Case& c : cases) {
        const Params p{QString::fromUtf8(c.categories), QString::fromUtf8(c.text), "仓库1", c.yckc};
        const ResultSet sp1 = db->select("exec p_S_SelectSP1 :P_Specifications,:P_ID,:W_Name,:yckc", p);
        EXPECT_EQ(ids(sp1), c.stocked) << c.categories << " " << c.text << " " << c.yckc;
        // The sale side returns the stocked goods first and the services after them, so the
        // expected list is the two joined in that order.
        Ids both = c.stocked;
        both.insert(both.end(), c.services.begin(), c.services.end());
        const ResultSet xs = db->select("exec p_S_SelectSP1_XS :P_Specifications,:P_ID,:W_Name,:yckc", p);
        EXPECT_EQ(ids(xs), both) << c.categories << " " << c.text << " " << c.yckc;
        for (int r = 0; r < xs.rowCount(); ++r) {
            // Rows before the size of the stocked list line up with the same row of sp1. The rest
            // are services and show zero quantity and cost, even P000004, which has a stock row of
            // 5 at cost 3.
            const bool service = r >= int(c.stocked.size());
            EXPECT_EQ(xs.at(r, "Part_SL").toMoney(), service ? Money() : sp1.at(r, "Part_SL").toMoney());
            EXPECT_EQ(xs.at(r, "Part_CB").toMoney(), service ? Money() : Money(3));
        }
    }
    const ResultSet one = db->select("exec p_S_SelectSP1 :P_Specifications,:P_ID,:W_Name,:yckc", {"", "SP1", "仓库1", 1});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "Part_SL").toMoney(), Money(20));
    EXPECT_EQ(one.at(0, "cx").toString(), "类别2");
    EXPECT_EQ(one.at(0, "P_tm").toString(), "6900000000001");
    // No stock was entered for this warehouse, so the list is empty instead of showing goods with
    // zero stock.
    EXPECT_EQ(db->select("exec p_S_SelectSP1 :P_Specifications,:P_ID,:W_Name,:yckc", {"", "", "仓库3", 1}).rowCount(), 0);
}

TEST_P(PosProcTest, MovementDetailCountsEachKindInOrOutAndFiltersByKindDayAndWarehouse)
{
    // One movement of every kind on one day: in kinds 2 pieces, out kinds
    // 3 pieces stored negative (a sale as stored, 3), the split-out kind 15
    // by its unit quantity.
    for (int zt = 1; zt <= 16; ++zt) {
        // These kinds bring goods in; the other eight take them out. The same set is used again
        // below to check the columns.
        const bool in = std::set<int>{1, 2, 5, 8, 10, 12, 13, 16}.count(zt) > 0;
        // Kind 4 goes out although it is stored positive, so the direction has to come from the
        // kind and not from the sign. Kind 15 has a zero Sl and carries its pieces in Unit_SL as
        // -5.
        const Money sl = in ? Money(2) : zt == 4 ? Money(3) : zt == 15 ? Money() : Money(-3);
        // The minute is 50 - zt, from 10:49 for kind 1 down to 10:34 for kind 16. Insertion order
        // is thus the reverse of time order, and a result not sorted by time would show.
        movement(QStringLiteral("K%1").arg(zt), zt, "P000001", sl, QStringLiteral("2024-03-05 10:%1:00").arg(60 - zt - 10), "仓库1",
                 "", Money(), zt == 15 ? Money(-5) : Money());
    }
    // EARLY and LATE lie one second outside the day at its start and end, and LAST is its final
    // second. They pin down that the end date covers its whole day.
    movement("EARLY", 2, "P000001", Money(1), "2024-03-04 23:59:59");
    movement("LATE", 2, "P000001", Money(1), "2024-03-06 00:00:00");
    movement("LAST", 2, "P000001", Money(1), "2024-03-05 23:59:59");
    movement("OTHER", 2, "P000002", Money(1), "2024-03-05 11:00:00");
    movement("W2", 2, "P000001", Money(1), "2024-03-05 11:00:00", "仓库2");
    // The goods are fixed at P000001, so the OTHER row is not counted in any of the expectations
    // below.
    auto kcmx = [&](const char* ware, int zt, const char* rq1 = "2024-03-05", const char* rq2 = "2024-03-05") {
        return db->select("exec p_S_KcMx :W_Name,:P_ID,:rq1,:rq2,:zt,:Chain_ID", {ware, "P000001", rq1, rq2, zt, ""});
    };

    const ResultSet all = kcmx("仓库1", 0);
    // Sixteen kinds plus LAST; EARLY, LATE, OTHER and W2 are left out by day, goods or warehouse.
    ASSERT_EQ(all.rowCount(), 17);
    EXPECT_EQ(all.at(0, "id").toString(), "K16");  // by time
    EXPECT_EQ(all.at(16, "id").toString(), "LAST");
    // Stops before row 16, because LAST moves 1 piece and not the 2 of the other kind 2 row.
    for (int r = 0; r < 16; ++r) {
        const int zt = int(all.at(r, "zt").toInt());
        const bool in = std::set<int>{1, 2, 5, 8, 10, 12, 13, 16}.count(zt) > 0;
        EXPECT_EQ(all.at(r, "rsl").toMoney(), in ? Money(2) : Money()) << zt;
        // Outgoing pieces are shown positive: -3 becomes 3, the sale's 3 stays 3, and kind 15
        // gives 5 from its unit quantity.
        EXPECT_EQ(all.at(r, "csl").toMoney(), in ? Money() : zt == 15 ? Money(5) : Money(3)) << zt;
        // Price times rate: 10 × 0.9.
        EXPECT_EQ(all.at(r, "sj").toMoney(), Money(9)) << zt;
        // Pieces times 9, so 2 give 18 and 3 give 27. Kind 15 comes to zero although 5 pieces
        // leave, because the amount follows Sl and not Unit_SL.
        EXPECT_EQ(all.at(r, "zje").toMoney(), in ? Money(18) : zt == 15 ? Money() : Money(27)) << zt;
    }
    EXPECT_EQ(all.at(0, "p_name").toString(), "小米配件1");

    struct Filter { int zt; std::set<int> kinds; };
    // The filter has its own numbering, which drifts from the stored kinds after 5: 6 takes kinds
    // 7 and 8, 9 takes 11 and 12, 12 takes 16. Kind 6 belongs to no filter and shows up just when
    // no filter applies.
    const Filter filters[] = {{1, {1}},     {2, {2}},   {3, {3}},   {4, {4}},   {5, {5}},   {6, {7, 8}}, {7, {9}},
                              {8, {10}},    {9, {11, 12}}, {10, {13, 14}}, {11, {15}}, {12, {16}}};
    for (const Filter& f : filters) {
        std::set<int> got;
        const ResultSet rs = kcmx("仓库1", f.zt);
        for (int r = 0; r < rs.rowCount(); ++r) got.insert(int(rs.at(r, "zt").toInt()));
        EXPECT_EQ(got, f.kinds) << f.zt;
    }
    // Numbers outside 1 to 12 act like 0 and filter nothing.
    for (int other : {13, -1, 99}) EXPECT_EQ(kcmx("仓库1", other).rowCount(), 17) << other;
    EXPECT_EQ(kcmx("", 0).rowCount(), 18);  // every warehouse
    // The 17 rows of the day plus EARLY and LATE. The start may carry a time of day; EARLY at
    // 23:59:59 still lies after noon.
    EXPECT_EQ(kcmx("仓库1", 0, "2024-03-04 12:00:00", "2024-03-06").rowCount(), 19);
    EXPECT_EQ(kcmx("仓库1", 2, "2024-03-06", "2024-03-06").rowCount(), 1);
    EXPECT_EQ(kcmx("仓库1", 0, "2024-03-07", "2024-03-08").rowCount(), 0);
}

TEST_P(PosProcTest, SerialScanFindsOnlyTheBatchStillInStockInTheWarehouse)
{
    db->execute("update PartBasic set P_StopUse = 1 where P_ID = 'P000005'");
    struct Batch { const char* ch; int zt; int tsl; const char* ware; const char* goods; bool found; };
    // A serial is found when its movement is of a stock-giving kind (2, 8 and 16 here), T_SL is
    // not zero, the warehouse matches and the goods are not stopped. A2 to A6 breach one condition
    // each, except that A4 is a further match.
    const Batch batches[] = {
        {"A1", 2, 1, "仓库1", "P000000", true},
        {"A2", 4, 1, "仓库1", "P000000", false},   // a sale is no stock batch
        {"A3", 2, 0, "仓库1", "P000000", false},   // sold out
        {"A4", 16, 1, "仓库1", "P000000", true},
        {"A5", 2, 1, "仓库2", "P000000", false},   // another warehouse
        {"A6", 2, 1, "仓库1", "P000005", false},   // stopped goods
        {"A7", 8, 1, "仓库1", "P000000", true},
    };
    // Sl is 1 in every row, so T_SL alone separates the sold-out A3 from the batches still there.
    for (const Batch& b : batches)
        movement(QString::fromLatin1(b.ch), b.zt, b.goods, Money(1), "2024-03-05 10:00:00", b.ware, b.ch, Money(b.tsl));
    // The scanned serial travels in the :P_ID parameter.
    auto scan = [&](const QString& ch) { return db->select("exec p_POSOpenCH :P_ID,:W_Name", {ch, "仓库1"}); };
    for (const Batch& b : batches) EXPECT_EQ(scan(QString::fromLatin1(b.ch)).rowCount(), b.found ? 1 : 0) << b.ch;
    // The serial must match as a whole: a beginning, a wildcard or an empty scan finds nothing.
    for (const char* partial : {"A", "A_", "%", ""}) EXPECT_EQ(scan(QString::fromLatin1(partial)).rowCount(), 0) << partial;
    const ResultSet a1 = scan("A1");
    ASSERT_EQ(a1.rowCount(), 1);
    EXPECT_EQ(a1.at(0, "P_ID").toString(), "P000000");
    // Part_CB is filled from the movement's Dj of 10 and not from its Cb of 6.
    EXPECT_EQ(a1.at(0, "Part_CB").toMoney(), Money(10));  // the batch's price
    EXPECT_EQ(a1.at(0, "Part_SL").toMoney(), Money(1));
    EXPECT_EQ(a1.at(0, "ys").toString(), "黑");
    EXPECT_EQ(a1.at(0, "pz").toString(), "8G");
    EXPECT_EQ(a1.at(0, "P_tm").toString(), "6900000000000");
}

TEST_P(PosProcTest, TillGoodsSearchByTextOrByScannedCode)
{
    stock("仓库1", "P000001", Money(20), Money(3));
    stock("仓库1", "P000002", Money(), Money(4));
    stock("仓库1", "P000003", Money(5), Money(4));
    stock("仓库2", "P000004", Money(5), Money(4));
    db->execute("update PartBasic set P_StopUse = 1 where P_ID = 'P000003'");
    struct Case { const char* text; int selectMH; Ids expected; };
    // With selectMH 0 the text may be part of a name, short name or barcode: 690000000000 begins
    // the barcode of all the fixture's goods, so stock row and stop flag decide the result. With 1
    // the text must equal the code or the barcode.
    const Case cases[] = {
        {"", 0, goods({1, 2})},              // a stock row, even an empty one
        {"配件1", 0, goods({1})},
        {"SP2", 0, goods({2})},
        {"690000000000", 0, goods({1, 2})},
        {"%", 0, {}},
        {"P000001", 1, goods({1})},          // the code itself
        {"6900000000002", 1, goods({2})},    // the barcode
        {"SP2", 1, {}},                      // names do not count for a scan
        {"P000004", 1, {}},                  // no stock row here
        {"P000003", 1, {}},                  // stopped
    };
    for (const Case& c : cases) {
        const ResultSet rs = db->select("exec p_POSOpenSp :P_ID,:SelectMH,:W_Name", {QString::fromUtf8(c.text), c.selectMH, "仓库1"});
        EXPECT_EQ(ids(rs), c.expected) << c.text << " " << c.selectMH;
    }
    const ResultSet one = db->select("exec p_POSOpenSp :P_ID,:SelectMH,:W_Name", {"P000001", 1, "仓库1"});
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.at(0, "Part_SL").toMoney(), Money(20));
    EXPECT_EQ(one.at(0, "Part_CB").toMoney(), Money(3));
    EXPECT_EQ(one.at(0, "P_Member_Price").toMoney(), Money::parse("5.7"));
}

TEST_P(PosProcTest, MemberCardOpensOnlyAUsableMemberWithItsGrade)
{
    db->execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf) values('金卡',:v0,:v1)", {Money::parse("0.9"), Money(2)});
    const char* ins = "insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Integral,M_Money,M_Consume,M_Pass,M_Tel,M_State)"
                      " values(:v0,:v1,'',:v2,:v3,:v4,:v5,'pw','138',:v6)";
    db->execute(ins, {"M1", "王五", "金卡", Money(120), Money::parse("50.5"), Money(3000), 0});
    db->execute(ins, {"M2", "停用", "金卡", Money(), Money(), Money(), 1});
    db->execute(ins, {"M3", "无等级", "银卡", Money(), Money(), Money(), 0});
    db->execute(ins, {"M4", "未设状态", "金卡", Money(), Money(), Money(), Value()});
    struct Case { const char* id; bool found; };
    // A state of 1 shuts a member out, while 0 and an unset state let the card open. An unknown or
    // empty card number gives no row rather than an error.
    for (const Case c : {Case{"M1", true}, Case{"M2", false}, Case{"M3", true}, Case{"M4", true}, Case{"M9", false}, Case{"", false}})
        EXPECT_EQ(db->select("exec p_OpenMember :M_ID", {c.id}).rowCount(), c.found ? 1 : 0) << c.id;
    const ResultSet m1 = db->select("exec p_OpenMember :M_ID", {"M1"});
    EXPECT_EQ(m1.at(0, "M_Name").toString(), "王五");
    EXPECT_EQ(m1.at(0, "dzl").toMoney(), Money::parse("0.9"));
    EXPECT_EQ(m1.at(0, "M_T_Jf").toMoney(), Money(2));
    EXPECT_EQ(m1.at(0, "M_Money").toMoney(), Money::parse("50.5"));
    EXPECT_EQ(m1.at(0, "M_Integral").toMoney(), Money(120));
    EXPECT_EQ(m1.at(0, "M_Consume").toMoney(), Money(3000));
    EXPECT_EQ(m1.at(0, "M_Pass").toString(), "pw");
    // M3's grade has no row in Member_Type. The member still opens, with a null rate, so a caller
    // has to expect null here.
    EXPECT_TRUE(db->select("exec p_OpenMember :M_ID", {"M3"}).at(0, "dzl").isNull());
}

TEST_P(PosProcTest, MemberPricesOnTheSheetsLines)
{
    // A member price equal to the retail price counts as having none, whereas null means no price
    // was set. The procedure treats the two differently, as the expected lines show.
    db->execute("update PartBasic set P_Member_Price = P_RetailPrice where P_ID = 'P000002'");
    db->execute("update PartBasic set P_Member_Price = null where P_ID = 'P000003'");
    tableLine("LS1", "P000001", Money(99), Money::parse("0.5"));
    tableLine("LS1", "P000002", Money(99), Money::parse("0.5"));
    tableLine("LS1", "P000003", Money(99), Money::parse("0.5"));
    tableLine("LS2", "P000001", Money(99), Money::parse("0.5"));
    db->run("exec p_POSMemberSp :Xsid,:hyzk", {"LS1", Money::parse("0.85")});
    // Auto_ID keeps the order of insertion, which the expected list relies on.
    const ResultSet rs = db->select("select id, P_ID, DJ, dzl from T_Table order by Auto_ID");
    ASSERT_EQ(rs.rowCount(), 4);
    struct Expect { Money dj, dzl; };
    const Expect expected[] = {
        {Money::parse("5.7"), Money(1)},              // its own member price, no discount
        {Money(7), Money::parse("0.85")},             // no member price: retail with the grade's discount
        {Money(99), Money::parse("0.5")},             // no member price set: the line is left as it was
        {Money(99), Money::parse("0.5")},             // another sheet
    };
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rs.at(r, "DJ").toMoney(), expected[r].dj) << r;
        EXPECT_EQ(rs.at(r, "dzl").toMoney(), expected[r].dzl) << r;
    }
}

TEST_P(PosProcTest, PointsOfATillSale)
{
    // Category 00000003 (P000001) earns a point per 10; P000002 earns its
    // own fixed points; category 00000004 earns none.
    db->execute("update Part_Class set jf = 10 where Child_Num = '00000003'");
    db->execute("update Part_Class set jf = 4 where Child_Num = '00000005'");
    db->execute("update PartBasic set P_jf_zt = 1 where P_ID = 'P000002'");
    // P000002's category gets a rate as well. If its own-points flag were ignored, its line of 300
    // would add 300 / 5 = 60 points and the category cases would fail.
    db->execute("update Part_Class set jf = 5 where Child_Num = '00000004'");
    tableLine("LS1", "P000001", Money(9), Money(1));                       // 27 → 2
    tableLine("LS1", "P000001", Money(11), Money::parse("0.9"));           // 29.7 → 2
    tableLine("LS1", "P000002", Money(100), Money(1));                     // own points: not here
    tableLine("LS1", "P000003", Money(5), Money(1), 1);                    // special price 15 → 3 unless excluded
    tableLine("LS2", "P000001", Money(100), Money(1));                     // another sheet

    // The procedure compares with the current day, so the date ranges and weekday masks are built
    // around today.
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy-MM-dd");
    const QString yesterday = today.addDays(-1).toString("yyyy-MM-dd");
    const QString tomorrow = today.addDays(1).toString("yyyy-MM-dd");
    // Character 1 of the weekday mask is Sunday, 7 Saturday.
    const int position = today.dayOfWeek() == 7 ? 1 : today.dayOfWeek() + 1;
    QString onlyToday = QStringLiteral("0000000"), allButToday = QStringLiteral("1111111");
    onlyToday[position - 1] = QLatin1Char('1');
    allButToday[position - 1] = QLatin1Char('0');

    // zt picks the way of earning: 0 gives jf points per je of amount, 1 uses the grade's rate
    // passed with the sale, 2 uses the category rates of the sheet's lines. tjsp 1 keeps
    // special-price goods out. doubleZt 1 multiplies by doubleSl from rq1 to rq2, 2 on the
    // weekdays marked in rq3, and 0 not at all.
    struct Scheme { int zt; const char* je; const char* jf; int tjsp; int doubleZt; QString rq1, rq2, rq3; int doubleSl; };
    // tsspJe is taken off the amount ysje and tsspJf is added as points. tjje is taken off when
    // special prices do not earn, and tjTsJe is added back: 95 - 20 + 10 = 85 gives 8 × 2 = 16.
    struct Sale { const char* tsspJe; const char* tsspJf; const char* ysje; const char* tjje; const char* tjTsJe; const char* jfje; };
    struct Case { Scheme s; Sale sale; int points; };
    const Scheme byAmount{0, "10", "2", 1, 0, "", "", "", 0};
    const Sale plain{"0", "0", "95", "0", "0", "0"};
    // The scheme is taken by value, so a case alters its own copy and byAmount stays as it is.
    auto with = [](Scheme s, auto f) { f(s); return s; };
    // Steps are rounded down before the points are applied, and the total is rounded down again:
    // (95 - 20) / 10 gives 7, times 2 is 14, plus 3.7 is 17.7, so 17. A je or grade rate of zero
    // earns nothing instead of dividing by zero. By category the lines give 2 + 2 = 4, or 7 with
    // the special-price line. Multiplying covers the goods' own points too, (18 + 1) × 2 = 38, and
    // a factor of 0 leaves the points unchanged.
    const Case cases[] = {
        {byAmount, plain, 18},                                         // floor(95/10) × 2
        {byAmount, {"20", "3.7", "95", "0", "0", "0"}, 17},            // own-point goods: amount out, their points in
        {byAmount, {"0", "0", "95", "20", "0", "0"}, 14},              // special-price amount out
        {with(byAmount, [](Scheme& s) { s.tjsp = 0; }), {"0", "0", "95", "20", "0", "0"}, 18},  // ... unless they earn too
        {byAmount, {"0", "0", "95", "20", "10", "0"}, 16},
        {with(byAmount, [](Scheme& s) { s.jf = "1.5"; }), plain, 13},  // floor(9 × 1.5)
        {with(byAmount, [](Scheme& s) { s.je = "0"; }), {"0", "2.9", "95", "0", "0", "0"}, 2},
        {{1, "0", "0", 1, 0, "", "", "", 0}, {"0", "0", "95", "0", "0", "7"}, 13},   // by grade: floor(95/7)
        {{1, "10", "2", 1, 0, "", "", "", 0}, plain, 0},                             // grade without a rate
        {{2, "0", "0", 1, 0, "", "", "", 0}, plain, 4},                              // by category, special price out
        {{2, "0", "0", 0, 0, "", "", "", 0}, plain, 7},                              // ... or in
        {{2, "0", "0", 0, 0, "", "", "", 0}, {"0", "1", "0", "0", "0", "0"}, 8},
        // Multiplied points: between two dates, or on marked weekdays.
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 1; s.rq1 = day; s.rq2 = day; s.doubleSl = 2; }), {"0", "1", "95", "0", "0", "0"}, 38},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 1; s.rq1 = yesterday; s.rq2 = tomorrow; s.doubleSl = 3; }), plain, 54},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 1; s.rq1 = tomorrow; s.rq2 = tomorrow; s.doubleSl = 2; }), plain, 18},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 1; s.rq1 = day; s.rq2 = day; s.doubleSl = 0; }), plain, 18},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 2; s.rq3 = onlyToday; s.doubleSl = 2; }), plain, 36},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 2; s.rq3 = allButToday; s.doubleSl = 2; }), plain, 18},
        {with(byAmount, [&](Scheme& s) { s.doubleZt = 0; s.rq1 = day; s.rq2 = day; s.rq3 = onlyToday; s.doubleSl = 2; }), plain, 18},
    };
    int i = 0;
    for (const Case& c : cases) {
        const Scheme& s = c.s;
        // Without a where clause this rewrites the whole settings row before each case, so no case
        // inherits a value from the one before it.
        db->execute("update Member_JF set jf_zt=:v0, jf_je=:v1, jf_jf=:v2, jf_tjsp=:v3, jf_Double_zt=:v4, rq1=:v5, rq2=:v6, rq3=:v7,"
                    " jf_Double_sl=:v8",
                    {s.zt, Money::parse(s.je), Money::parse(s.jf), s.tjsp, s.doubleZt, s.rq1, s.rq2, s.rq3, s.doubleSl});
        const Sale& a = c.sale;
        const ResultSet rs = db->select("exec p_GetBcjf :id,:tssp_je,:tssp_jf,:ysje,:tjje,:tj_ts_je,:jfje",
                                        {"LS1", Money::parse(a.tsspJe), Money::parse(a.tsspJf), Money::parse(a.ysje),
                                         Money::parse(a.tjje), Money::parse(a.tjTsJe), Money::parse(a.jfje)});
        ASSERT_EQ(rs.rowCount(), 1);
        EXPECT_EQ(rs.at(0, "jf_out").toMoney(), Money(c.points)) << "case " << i;
        ++i;
    }
    EXPECT_EQ(db->scalar("select count(*) from Member_JF").toInt(), 1);  // read, never written
}

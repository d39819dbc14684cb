// The sale posting service over a small shop: one warehouse, two customers,
// goods of every kind the posting treats differently.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/StockBatches.h"
#include "sales/SalePosting.h"
#include "devices/SmsGateway.h"

using Sales::Answers;
using Sales::PostingSettings;
using Sales::SaleSheet;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class SalePostingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("update Settlement set S_Money = :v0 where Settlement = '现金'", {Money(1000)});
        db->execute("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values('w1','W1','','')");
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Money,C_Stop) values('C1','C1',:v0,0)", {Money()});
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Money,C_Stop) values('C2','C2',:v0,0)", {Money(-300)});
        goods("A", "个", "", Money(1), "加权平均法", 0, 2, Money(5));
        goods("S", "台", "", Money(1), "加权平均法");
        goods("S2", "台", "", Money(1), "加权平均法");
        goods("V", "次", "", Money(1), "加权平均法", 1);
        goods("F", "个", "", Money(1), "先进先出法");
        goods("M", "个", "", Money(1), "手工指定法");
        goods("B", "个", "盒", Money(10), "加权平均法");
        purchaseDirect("RK1", {line("A", "10", "50"), line("S", "1", "1000", "SN1"), line("S", "1", "1100", "SN2"),
                               line("S2", "1", "800", "SN1"), line("F", "1", "20"), line("B", "100", "2")},
                       "W1");
    }

    void goods(const char* id, const char* unit, const char* aux, Money connec, const char* costing, int kcSp = 0, int tc = 0,
               Money tcMoney = Money())
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,tc,Tc_Money,"
                    "P_StopUse) values(:v0,:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,0)",
                    {id, unit, aux, connec, costing, Money(100), Money(60), kcSp, tc, tcMoney});
    }

    // A line written into the sheet's T_Table as the sheet writes it.
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* dzl = "1", const char* serial = "",
             const char* unit = nullptr)
    {
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), m(dzl), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }

    SaleSheet sheet(const QString& id, const char* customer = "C1")
    {
        SaleSheet s;
        s.id = id;
        s.date = QDate(2024, 5, 6);
        s.customerId = s.customerName = QString::fromUtf8(customer);
        s.warehouse = "W1";
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        // Amounts as the sheet's boxes hold them after the lines loaded.
        s.due = s.received = db->scalar("select mvalue(sum(mmul(mmul(DJ,SL),dzl))) from T_Table where id = :v0", {id}).toMoney().rounded(2);
        return s;
    }

    Sales::PostResult post(const SaleSheet& s, PostingSettings st = {}, Answers a = {})
    {
        return Sales::postSale(*db, s, st, a);
    }

    Money stockIn(const char* goods) { return stockOf(goods, "W1"); }
    int inStock(const char* serial, const char* goods)
    {
        return StockBatches::serialInStock(*db, serial, goods, "W1") ? 1 : 0;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SalePostingTest, QUTOVU_ENGINES);

TEST_P(SalePostingTest, ASaleOfEveryKindOfGoodsPostsItsLinesHeaderPaymentAndLog)
{
    add("CK1", "A", "2", "100", "0.9");
    add("CK1", "S", "1", "2000", "1", "SN1");
    add("CK1", "V", "1", "30");
    auto s = sheet("CK1");
    ASSERT_EQ(s.due, Money(2210));
    s.received = Money(2000);
    s.discount = Money(10);
    s.owed = Money(200);
    const auto r = post(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    EXPECT_EQ(stockIn("A"), Money(8));
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='A' and W_Name='W1'").toMoney(), Money(50));
    EXPECT_EQ(stockIn("S"), Money(1));
    EXPECT_EQ(db->scalar("select count(*) from Stock where P_ID='V'").toInt(), 0);
    EXPECT_EQ(inStock("SN1", "S"), 0);
    EXPECT_EQ(inStock("SN2", "S"), 1);
    EXPECT_EQ(inStock("SN1", "S2"), 1);  // the same serial text on other goods stays

    const ResultSet zt = db->select("select P_ID, Cb, tcje, KC_sl, T_SL, Sl from StockChange where id='CK1' and Zt=4 order by Auto_ID");
    ASSERT_EQ(zt.rowCount(), 3);
    EXPECT_EQ(zt.at(0, "Cb").toMoney(), Money(50));
    EXPECT_EQ(zt.at(1, "Cb").toMoney(), Money(1000));
    EXPECT_EQ(zt.at(2, "Cb").toMoney(), Money(0));
    EXPECT_EQ(zt.at(0, "tcje").toMoney(), m("9"));
    EXPECT_EQ(zt.at(0, "KC_sl").toMoney(), Money(8));
    EXPECT_EQ(zt.at(2, "KC_sl").toMoney(), Money(-1));
    EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt=4").toInt(), 3);
    EXPECT_EQ(db->scalar("select je from khxsje where C_id='C1' and P_id='A'").toMoney(), Money(100));
    EXPECT_EQ(db->scalar("select dzl from khxsje where C_id='C1' and P_id='A'").toMoney(), m("0.9"));

    const ResultSet h = db->select("select YS_je, SS_je, YH_je, XS_CB, sm, dqje, HK_Date_Time, YFK_JE from PJ_CK where id='CK1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money(2210));
    EXPECT_EQ(h.at(0, "SS_je").toMoney(), Money(2000));
    EXPECT_EQ(h.at(0, "YH_je").toMoney(), Money(10));
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), Money(1100));
    EXPECT_EQ(h.at(0, "sm").toString(), "销售:[现金]收款于[C1]2000.00元");
    EXPECT_EQ(h.at(0, "dqje").toMoney(), Money(3000));
    EXPECT_EQ(h.at(0, "HK_Date_Time").toString(), "");
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money(200));
    const ResultSet fk = db->select("select Fk_je, zt from KhFk");
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, "Fk_je").toMoney(), Money(2000));
    EXPECT_EQ(fk.at(0, "zt").toInt(), 1);
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    const QString log = "操作员:admin;商品销售;单据号:CK1;商品数:3销售数量:4应收金额:2210.00实收金额:2000.00优惠金额:10.00";
    EXPECT_EQ(r.useLog, log);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc limit 1").toString(), log);
}

TEST_P(SalePostingTest, Variants)
{
    // Nothing received: no payment row, the balance rises by D - Y.
    add("CK1", "A", "1", "100");
    auto s = sheet("CK1");
    s.received = Money();
    s.owed = s.due;
    s.repaymentDateTicked = true;
    s.repaymentDate = QDate(2024, 6, 6);
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(db->scalar("select count(*) from KhFk").toInt(), 0);
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money(100));
    EXPECT_EQ(db->scalar("select HK_Date_Time from PJ_CK where id='CK1'").toString(), "2024-06-06");

    // A prepaid customer, the prepayment ticked: K 300 of D 500.
    add("CK2", "A", "5", "100");
    s = sheet("CK2", "C2");
    s.received = Money(200);
    s.prepaymentUsed = Money(300);
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(db->scalar("select YFK_JE from PJ_CK where id='CK2'").toMoney(), Money(300));
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C2'").toMoney(), Money(0));

    // One box of B takes ten pieces; the line's cost is that of a box.
    add("CK3", "B", "1", "30", "1", "", "盒");
    ASSERT_TRUE(post(sheet("CK3")).posted);
    EXPECT_EQ(stockIn("B"), Money(90));
    const ResultSet b = db->select("select Sl, T_SL, Unit_SL, KC_sl, Cb from StockChange where id='CK3'");
    EXPECT_EQ(b.at(0, "Sl").toMoney(), Money(1));
    EXPECT_EQ(b.at(0, "Unit_SL").toMoney(), Money(10));
    EXPECT_EQ(b.at(0, "KC_sl").toMoney(), Money(90));
    EXPECT_EQ(b.at(0, "Cb").toMoney(), Money(20));
    EXPECT_EQ(StockBatches::batchTotal(*db, "B", "W1"), Money(90));
}

TEST_P(SalePostingTest, TakenOverOrdersCountDown)
{
    auto order = [&](const QString& id, const char* goods, const char* sl) {
        add(id, goods, sl, "100");
        db->run("exec p_SaveTemp :id,:W_Name,:GhsID,:GhsName,:rq,:InvoiceNO,:Personnel_Name,:zt,:Chain_ID,:JhRQ,:YFJE,:Settlement,:Temp_id,:bz",
                {id, "W1", "C1", "C1", "2024-05-06", QString(), "张三", 44, QString(), QString(), Money(), "现金", id, QString()});
    };
    auto openRest = [&](const QString& id) {
        return std::make_pair(db->scalar("select mvalue(sum(sl)) from TempSheet where id=:v0", {id}).toMoney(),
                              db->scalar("select max(Savezt) from TempSheet where id=:v0", {id}).toInt());
    };
    order("XD1", "A", "5");
    add("CK1", "A", "3", "100");
    auto s = sheet("CK1");
    s.orderId = "XD1";
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(openRest("XD1"), std::make_pair(Money(2), int64_t(0)));
    add("CK2", "A", "2", "100");
    s = sheet("CK2");
    s.orderId = "XD1";
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(openRest("XD1"), std::make_pair(Money(0), int64_t(1)));

    // A serial line counts down the order's line of its goods without serial.
    order("XD2", "S", "2");
    add("CK3", "S", "1", "2000", "1", "SN1");
    s = sheet("CK3");
    s.orderId = "XD2";
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(openRest("XD2"), std::make_pair(Money(1), int64_t(0)));

    // A fractional rest keeps the order open.
    order("XD3", "A", "1.4");
    add("CK4", "A", "1", "100");
    s = sheet("CK4");
    s.orderId = "XD3";
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(openRest("XD3"), std::make_pair(m("0.4"), int64_t(0)));
}

TEST_P(SalePostingTest, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void()> lines;
        PostingSettings settings;
        Answers answers;
        QString refusal, error;
        bool cancelled = false;
    };
    PostingSettings fkc;
    fkc.Fkc = true;
    PostingSettings ask = fkc;
    ask.CK_TS = true;
    PostingSettings minPrice = fkc;
    minPrice.P_MinimumPrice_TS = true;
    const Case cases[] = {
        {"duplicate serial", [&] { add("CK9", "S", "1", "2000", "1", "SN1"); add("CK9", "A", "1", "100"); add("CK9", "S", "1", "2000", "1", "SN1"); },
         {}, {}, "下列商品串号出现重复，请重新输入。\rSN1\r", ""},
        {"short without Fkc", [&] { add("CK9", "A", "11", "100"); }, {}, {},
         "下列商品库存数量小于销售数量。\r商品编码：A  库存数量：10  销售数量：11\r", ""},
        {"no stock row without Fkc", [&] { add("CK9", "A", "1", "100"); add("CK9", "M", "1", "100"); }, {}, {},
         "[M]库存数量小于销售数量。", ""},
        {"FIFO short with Fkc", [&] { add("CK9", "F", "2", "100"); }, fkc, {}, "[F]使用的是先进先出法，库存数量小于销售数量不能继续操作。", ""},
        {"No to the stock question", [&] { add("CK9", "A", "11", "100"); }, ask, {}, "", "", true},
        {"No to the minimum price", [&] { add("CK9", "A", "1", "50"); }, minPrice, {}, "", "", true},
        {"cost Cancel", [&] { add("CK9", "A", "1", "100"); add("CK9", "M", "1", "100"); }, fkc, {}, "", "用户取消操作！"},
        {"serial line of two", [&] { add("CK9", "S", "2", "2000", "1", "SN2"); }, {}, {}, "", "[S]串号[SN2]的数量只能是1。"},
        {"serial not in stock", [&] { add("CK9", "S", "1", "2000", "1", "SN9"); }, fkc, {}, "[S]串号[SN9]已不在仓库[W1]的库存中，不能销售。", ""},
    };
    for (const Case& c : cases) {
        db->execute("delete from T_Table");
        c.lines();
        const QString before = dump();
        const auto r = post(sheet("CK9"), c.settings, c.answers);
        EXPECT_FALSE(r.posted) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.cancelled, c.cancelled) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }

    // The preparation names the duplicate's first line and what it would ask.
    db->execute("delete from T_Table");
    add("CK9", "A", "1", "100");
    add("CK9", "S", "1", "2000", "1", "SN1");
    add("CK9", "S", "1", "2000", "1", "SN1");
    EXPECT_EQ(Sales::prepareSale(*db, sheet("CK9"), {}).refusalLine, 1);
    db->execute("delete from T_Table");
    add("CK9", "A", "1", "50");
    add("CK9", "M", "1", "80");
    const auto p = Sales::prepareSale(*db, sheet("CK9"), minPrice);
    ASSERT_EQ(p.questions.size(), 1);
    EXPECT_EQ(p.questions[0], "下列商品销售价低于最低售价，请确认是否继续过帐？\r商品名称：A  最低售价：60元  本次售价：50元\r");
    ASSERT_EQ(p.costs.size(), 1u);
    EXPECT_EQ(p.costs[0].goods, "M");
    EXPECT_EQ(p.costs[0].proposed, Money(80));
    // Yes and a typed cost post it.
    Answers yes;
    yes.confirmed = true;
    yes.costs.insert("M", Money(7));
    ASSERT_TRUE(post(sheet("CK9"), minPrice, yes).posted);
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='M' and W_Name='W1'").toMoney(), Money(7));
    EXPECT_EQ(stockIn("M"), Money(-1));
}

TEST_P(SalePostingTest, AHeldSerialSoldMeanwhileIsRefused)
{
    add("CK1", "S", "1", "2000", "1", "SN1");
    add("CK2", "S", "1", "2100", "1", "SN1");
    ASSERT_TRUE(post(sheet("CK2")).posted);
    const QString before = dump();
    const auto r = post(sheet("CK1"));
    EXPECT_FALSE(r.posted);
    EXPECT_TRUE(r.refusal.contains("SN1")) << r.refusal.toStdString();
    EXPECT_EQ(dump(), before);
}

TEST_P(SalePostingTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    add("CK1", "A", "2", "100", "0.9");
    add("CK1", "S", "1", "2000", "1", "SN1");
    add("CK1", "V", "1", "30");
    add("CK1", "B", "1", "30", "1", "", "盒");
    auto s = sheet("CK1");
    s.received = Money(2000);
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = post(s);
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        ASSERT_LT(n, 500);
    }
    EXPECT_GT(failed, 20);
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id='CK1'").toInt(), 1);
}

namespace {

// Returns over the same shop after one sale to C1: two A at 90, SN1 of S at
// 2000 (cost 1000), one V; C1 owes 200.
class SaleReturnTest : public SalePostingTest {
protected:
    void SetUp() override
    {
        SalePostingTest::SetUp();
        add("CK1", "A", "2", "100", "0.9");
        add("CK1", "S", "1", "2000", "1", "SN1");
        add("CK1", "V", "1", "30");
        auto s = sheet("CK1");
        s.received = Money(2000);
        s.discount = Money(10);
        ASSERT_TRUE(post(s).posted);
    }
    Sales::PostResult back(const SaleSheet& s, Answers a = {}) { return Sales::postReturn(*db, s, a); }
    Money saleLineLeft(const char* serial)
    {
        return db->scalar("select T_SL from StockChange where Zt=4 and P_ID='S' and ch=:v0 order by Auto_ID desc limit 1", {serial})
            .toMoney();
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SaleReturnTest, QUTOVU_ENGINES);

TEST_P(SaleReturnTest, AReturnBringsGoodsAndSerialBackAndRefundsTheCustomer)
{
    add("XT1", "S", "1", "2000", "1", "SN1");
    add("XT1", "A", "1", "90");
    auto s = sheet("XT1");
    ASSERT_EQ(s.due, Money(2090));
    s.returnOf = "CK1";
    const auto r = back(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    EXPECT_EQ(stockIn("A"), Money(9));
    EXPECT_EQ(stockIn("S"), Money(2));
    const ResultSet zt = db->select("select P_ID, Ztsm, Sl, T_SL, Unit_SL, Cb, tcje, KC_sl from StockChange where id='XT1' and Zt=5"
                                    " order by Auto_ID");
    ASSERT_EQ(zt.rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(zt.at(i, "Ztsm").toString(), "销售退货");
        EXPECT_EQ(zt.at(i, "Sl").toMoney(), Money(-1));
        EXPECT_EQ(zt.at(i, "Unit_SL").toMoney(), Money(-1));
        EXPECT_EQ(zt.at(i, "T_SL").toMoney(), Money(1));
    }
    EXPECT_EQ(zt.at(0, "Cb").toMoney(), Money(1000));
    EXPECT_EQ(zt.at(1, "Cb").toMoney(), Money(50));
    EXPECT_EQ(zt.at(1, "tcje").toMoney(), m("-4.5"));
    EXPECT_EQ(zt.at(1, "KC_sl").toMoney(), Money(9));
    EXPECT_EQ(saleLineLeft("SN1"), Money());
    EXPECT_EQ(inStock("SN1", "S"), 1);
    EXPECT_EQ(db->scalar("select je from khxsthje where C_id='C1' and P_id='A'").toMoney(), Money(90));

    const ResultSet h = db->select("select dj_zt, YS_je, SS_je, YH_je, XS_CB, sm from PJ_CK where id='XT1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "dj_zt").toInt(), 2);
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money(-2090));
    EXPECT_EQ(h.at(0, "SS_je").toMoney(), Money(-2090));
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), Money(-1050));
    EXPECT_EQ(h.at(0, "sm").toString(), "退货:[现金]付款给[C1]2090.00元");
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money(200));
    const ResultSet fk = db->select("select Fk_je, zt from KhFk where Fk_ID='XT1'");
    ASSERT_EQ(fk.rowCount(), 1);
    EXPECT_EQ(fk.at(0, "Fk_je").toMoney(), Money(-2090));
    EXPECT_EQ(fk.at(0, "zt").toInt(), 2);
    EXPECT_EQ(db->scalar("select TH_Zt from PJ_CK where id='CK1'").toInt(), 1);
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    const QString log = "操作员:admin;销售退货;单据号:XT1;商品数:2退货数量:2应付金额:2090.00实付金额:2090.00优惠金额:0.00";
    EXPECT_EQ(r.useLog, log);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc limit 1").toString(), log);

    // The serial sells again from its return batch, at the cost it came
    // back with, and can be returned again.
    add("CK2", "S", "1", "2100", "1", "SN1");
    ASSERT_TRUE(post(sheet("CK2")).posted);
    EXPECT_EQ(db->scalar("select Cb from StockChange where id='CK2'").toMoney(), Money(1000));
    add("XT2", "S", "1", "2100", "1", "SN1");
    ASSERT_TRUE(back(sheet("XT2")).posted);
    EXPECT_EQ(inStock("SN1", "S"), 1);
    EXPECT_EQ(stockIn("S"), Money(2));
}

TEST_P(SaleReturnTest, Variants)
{
    // Nothing paid: no payment row, the balance falls by payable - discount.
    add("XT1", "A", "2", "90");
    auto s = sheet("XT1");
    s.received = Money();
    s.discount = Money(10);
    ASSERT_TRUE(back(s).posted);
    EXPECT_EQ(db->scalar("select count(*) from KhFk where Fk_ID='XT1'").toInt(), 0);
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money(30));

    // No stock keeping: no stock row, cost 0, KC_sl the quantity. Goods
    // without a stock row take the net price, hand-costed ones the typed
    // cost; a box takes the stock cost of ten pieces.
    goods("N", "个", "", Money(1), "加权平均法");
    add("XT2", "V", "1", "30");
    add("XT2", "N", "2", "40", "0.5");
    add("XT2", "M", "1", "70");
    add("XT2", "B", "1", "30", "1", "", "盒");
    const auto p = Sales::prepareReturn(*db, sheet("XT2"));
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.costs.size(), 1u);
    EXPECT_EQ(p.costs[0].goods, "M");
    Answers a;
    a.costs.insert("M", Money(6));
    const auto r = back(sheet("XT2"), a);
    ASSERT_TRUE(r.posted) << r.error.toStdString();
    const ResultSet l = db->select("select P_ID, Cb, KC_sl, Sl, Unit_SL, T_SL from StockChange where id='XT2' order by Auto_ID");
    ASSERT_EQ(l.rowCount(), 4);
    EXPECT_EQ(l.at(0, "Cb").toMoney(), Money());
    EXPECT_EQ(l.at(0, "KC_sl").toMoney(), Money(1));
    EXPECT_EQ(db->scalar("select count(*) from Stock where P_ID='V'").toInt(), 0);
    EXPECT_EQ(l.at(1, "Cb").toMoney(), Money(20));
    EXPECT_EQ(stockOf("N", "W1"), Money(2));
    EXPECT_EQ(l.at(2, "Cb").toMoney(), Money(6));
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID='M' and W_Name='W1'").toMoney(), Money(6));
    EXPECT_EQ(l.at(3, "Cb").toMoney(), Money(20));
    EXPECT_EQ(l.at(3, "Sl").toMoney(), Money(-1));
    EXPECT_EQ(l.at(3, "Unit_SL").toMoney(), Money(-10));
    EXPECT_EQ(l.at(3, "T_SL").toMoney(), Money(10));
    EXPECT_EQ(stockIn("B"), Money(110));
}

TEST_P(SaleReturnTest, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void()> lines;
        Money received;  // paid; -1 keeps the payable
        QString refusal, error;
    };
    const Case cases[] = {
        {"duplicate serial", [&] { add("XT9", "S", "1", "2000", "1", "SN1"); add("XT9", "A", "1", "90"); add("XT9", "S", "1", "2000", "1", "SN1"); },
         Money(-1), "下列商品串号出现重复，请重新输入。\rSN1\r", ""},
        {"serial never sold", [&] { add("XT9", "S", "1", "2000", "1", "SN2"); }, Money(-1), "串号[SN2]没有销售过，不能退货！", ""},
        {"serial sold on other goods only", [&] { add("XT9", "S2", "1", "800", "1", "SN1"); }, Money(-1), "串号[SN1]没有销售过，不能退货！", ""},
        {"negative remainder", [&] { add("XT9", "A", "1", "90"); }, Money(91), "欠款金额不能为负数，请调整后再保存！", ""},
        {"cost Cancel", [&] { add("XT9", "A", "1", "90"); add("XT9", "M", "1", "70"); }, Money(-1), "", "用户取消操作！"},
        {"serial line of two", [&] { add("XT9", "S", "2", "2000", "1", "SN1"); }, Money(-1), "", "[S]串号[SN1]的数量只能是1。"},
    };
    for (const Case& c : cases) {
        db->execute("delete from T_Table");
        c.lines();
        auto s = sheet("XT9");
        if (c.received != Money(-1)) s.received = c.received;
        const QString before = dump();
        const auto r = back(s);
        EXPECT_FALSE(r.posted) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }

    // A held return of SN1 posted after another return of it: refused.
    db->execute("delete from T_Table");
    add("XT1", "S", "1", "2000", "1", "SN1");
    add("XT2", "S", "1", "2000", "1", "SN1");
    ASSERT_TRUE(back(sheet("XT1")).posted);
    const QString before = dump();
    const auto r = back(sheet("XT2"));
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.refusal, "串号[SN1]没有销售过，不能退货！");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(stockIn("S"), Money(2));
}

TEST_P(SaleReturnTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    add("XT1", "S", "1", "2000", "1", "SN1");
    add("XT1", "A", "1", "90");
    add("XT1", "V", "1", "30");
    add("XT1", "B", "1", "30", "1", "", "盒");
    auto s = sheet("XT1");
    s.returnOf = "CK1";
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = back(s);
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        ASSERT_LT(n, 500);
    }
    EXPECT_GT(failed, 15);
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id='XT1'").toInt(), 1);
}

TEST(SaleMessageTest, TheTemplateFieldsAreReplaced)
{
    SaleSheet s;
    s.customerName = " 张三 ";
    s.due = Money(2210);
    s.received = Money(2000);
    s.discount = Money(10);
    s.owed = Money(200);
    EXPECT_EQ(Sales::saleMessage("<客户名称>您好，消费<消费金额>元，实收<实收金额>，优惠<优惠金额>，欠<欠款金额>，积分<本次积分>，<当前日期> <当前时间>",
                                 s, "2024-05-06", "10:00:00"),
              "张三您好，消费2210.00元，实收2000.00，优惠10.00，欠200.00，积分0，2024-05-06 10:00:00");
}

TEST_P(SalePostingTest, TheCustomerMessageIsCheckedAlsoWithoutTheDialog)
{
    auto gw = std::make_shared<LocalSmsGateway>();
    gw->createAccount("shop01", "secret", 1000);
    setSmsGateway(gw);
    ASSERT_EQ(gw->SkInit("127.0.0.1:8080", "shop01", "secret"), SmsCode::Ok);
    gw->addForbiddenWord("发票");
    SaleSheet s;
    s.customerName = "C1";
    s.phone = " 13800000000 ";
    s.due = Money(100);
    s.operatorName = "admin";
    Sales::MessageSettings ms;
    ms.khxf = true;
    ms.SMS_Name = "shop01";
    ms.SMS_Pass = "secret";
    ms.khxf_nr = "<客户名称>消费<消费金额>元，发票请到店领取";
    EXPECT_FALSE(Sales::sendSaleMessage(*db, s, ms));
    ResultSet r = db->select("select Tel, nr, zt, sl, bz from SMS_Record");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.at(0, "Tel").toString(), "13800000000");
    EXPECT_TRUE(r.at(0, "zt").toString().contains("发票"));
    EXPECT_EQ(r.at(0, "bz").toString(), "客户消费");
    long long balance = 0;
    gw->SkQueryAccu(balance);
    EXPECT_EQ(balance, 1000);  // nothing went out

    ms.khxf_nr = "<客户名称>消费<消费金额>元";
    EXPECT_TRUE(Sales::sendSaleMessage(*db, s, ms));
    r = db->select("select nr, zt from SMS_Record order by id");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.at(1, "nr").toString(), "C1消费100.00元");
    EXPECT_EQ(r.at(1, "zt").toString(), "发送完成！");
    // A record that cannot be written is logged; the message went.
    {
        static QStringList logged;
        logged.clear();
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
        db->execute("alter table SMS_Record rename to SMS_Record_gone");
        EXPECT_TRUE(Sales::sendSaleMessage(*db, s, ms));
        qInstallMessageHandler(before);
        db->execute("alter table SMS_Record_gone rename to SMS_Record");
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains("SMS_Record")) << logged[0].toStdString();
    }
    // No password, no message.
    ms.SMS_Pass.clear();
    EXPECT_FALSE(Sales::sendSaleMessage(*db, s, ms));
    EXPECT_EQ(db->scalar("select count(*) from SMS_Record").toInt(), 2);
    setSmsGateway(nullptr);
}

// Reverse posting and deletion over the same shop.
#include "goods/OpenSheet.h"
#include "sales/SaleCorrections.h"
#include "session/Session.h"

namespace {

class SaleCorrectionTest : public SalePostingTest {
protected:
    void SetUp() override
    {
        SalePostingTest::SetUp();
        for (size_t g = 1; g < 8; ++g) session().Popedom[g] = QString(60, QLatin1Char('1'));
    }
    void TearDown() override
    {
        // The rights are the process's: no other test inherits them.
        for (size_t g = 1; g < 8; ++g) session().Popedom[g].clear();
        SalePostingTest::TearDown();
    }
    const QDateTime now{QDate(2024, 5, 7), QTime(9, 30, 0)};

    // What a posting leaves: stock rows, every batch's remainder, balances
    // and payments.
    QString books()
    {
        QString out;
        const auto add = [&](const ResultSet& rs) {
            for (int r = 0; r < rs.rowCount(); ++r) {
                for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        };
        add(db->select("select P_ID, W_Name, Part_SL, Part_CB from Stock order by P_ID, W_Name"));
        add(db->select("select id, P_ID, coalesce(ch,''), T_SL from StockChange where id like 'RK%' order by Auto_ID"));
        add(db->select("select C_id, C_Money from CustomerBasic order by C_id"));
        add(db->select("select count(*), mvalue(coalesce(sum(Fk_je),0)) from KhFk"));
        return out;
    }

    void saleOf(const QString& id, const char* customer, Money received, Money prepaid)
    {
        add(id, "A", "2", "100", "0.9");
        add(id, "S", "1", "2000", "1", "SN1");
        add(id, "B", "1", "30", "1", "", "盒");
        add(id, "V", "1", "30");
        auto s = sheet(id, customer);
        s.received = received;
        s.prepaymentUsed = prepaid;
        const auto r = post(s);
        ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    }

    // The open dialog's held tab offers the record; it is opened into a new
    // sheet as the sheet does it.
    bool reopen(const QString& record, const QString& sheetId, int docZt)
    {
        const ResultSet list = OpenSheet::search(*db, OpenSheet::Tab::Held, docZt, {});
        int row = -1;
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.at(r, "id").toString() == record) row = r;
        if (row < 0) return false;
        EXPECT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Held, docZt, list, row, "admin"), "");
        Sales::openIntoSheet(*db, sheetId, record, true, "admin");
        return true;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SaleCorrectionTest, QUTOVU_ENGINES);

TEST_P(SaleCorrectionTest, ASaleReversedAndPostedAgainEndsAsOnePosting)
{
    // C2 holds 300 prepaid; the sale uses it and leaves a debt.
    const QString before = books();
    saleOf("CK1", "C2", Money(1000), Money(300));
    const QString once = books();

    const auto r = Sales::reversePosting(*db, "CK1", "admin", now);
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(r.recordId, "T-20240507093000");
    EXPECT_EQ(books(), before);
    EXPECT_EQ(db->scalar("select count(*) from StockChange where id='CK1'").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id='CK1'").toInt(), 0);
    EXPECT_EQ(inStock("SN1", "S"), 1);
    const ResultSet t = db->select("select P_ID, sl, Temp_SL, Zt, Savezt, Provide_id, Provide_Name, dj_bz, u_name, Temp_DateTime, CH,"
                                   " T_P_Unit, dzl from TempSheet where id=:v0 order by P_ID",
                                   {r.recordId});
    ASSERT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.at(0, "P_ID").toString(), "A");
    EXPECT_EQ(t.at(0, "sl").toMoney(), Money(2));
    EXPECT_EQ(t.at(0, "Temp_SL").toMoney(), Money(2));
    EXPECT_EQ(t.at(0, "dzl").toMoney(), m("0.9"));
    EXPECT_EQ(t.at(1, "T_P_Unit").toString(), "盒");
    EXPECT_EQ(t.at(2, "CH").toString(), "SN1");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.at(i, "Zt").toInt(), 4);
        EXPECT_EQ(t.at(i, "Savezt").toInt(), 0);
        EXPECT_EQ(t.at(i, "Provide_id").toString(), "C2");
        EXPECT_EQ(t.at(i, "dj_bz").toString(), "反结帐单据:CK1");
        EXPECT_EQ(t.at(i, "u_name").toString(), "admin");
        EXPECT_EQ(t.at(i, "Temp_DateTime").toString(), "2024-05-07 09:30:00");
    }
    const QString log = "反结账：单号[CK1],单据总额2240.00元";
    EXPECT_EQ(r.useLog, log);
    EXPECT_EQ(db->scalar("select Content from UseLog order by rowid desc limit 1").toString(), log);

    // Reopened and posted again under a new number: the books as after one
    // posting; the record is consumed.
    ASSERT_TRUE(reopen(r.recordId, "CK2", 4));
    EXPECT_EQ(db->scalar("select mvalue(sum(mmul(mmul(DJ,SL),dzl))) from T_Table where id='CK2'").toMoney(), Money(2240));
    auto s = sheet("CK2", "C2");
    s.received = Money(1000);
    s.prepaymentUsed = Money(300);
    s.heldId = r.recordId;
    ASSERT_TRUE(post(s).posted);
    EXPECT_EQ(books(), once);
    EXPECT_FALSE(reopen(r.recordId, "CK3", 4));

    // A second reversal the same second takes the next free second.
    const auto again = Sales::reversePosting(*db, "CK2", "admin", now);
    ASSERT_TRUE(again.done);
    EXPECT_EQ(again.recordId, "T-20240507093001");
    EXPECT_EQ(books(), before);
}

TEST_P(SaleCorrectionTest, ADeletionLeavesAClosedRecordTheOpenDialogDoesNotOffer)
{
    saleOf("CK1", "C1", Money(2000), Money());
    const auto r = Sales::deleteDocument(*db, "CK1", "录错客户", "admin", now);
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(db->scalar("select count(*) from TempSheet where id=:v0 and Savezt=1 and dj_bz='删除单据:CK1'", {r.recordId}).toInt(), 4);
    EXPECT_FALSE(reopen(r.recordId, "CK2", 4));
    EXPECT_EQ(r.useLog, "删除单据：单号[CK1],单据总额2240.00元,删除原因：录错客户");
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money());
    EXPECT_EQ(db->scalar("select count(*) from KhFk").toInt(), 0);
    EXPECT_EQ(stockIn("A"), Money(10));
    EXPECT_EQ(stockIn("B"), Money(100));
}

TEST_P(SaleCorrectionTest, AReversedReturnTakesItsGoodsOutAgainAndTheSerialCanBeReturnedAgain)
{
    saleOf("CK1", "C1", Money(2000), Money());
    const QString sold = books();
    add("XT1", "S", "1", "2000", "1", "SN1");
    add("XT1", "A", "1", "90");
    auto s = sheet("XT1");
    s.received = Money(1000);
    ASSERT_TRUE(Sales::postReturn(*db, s, {}).posted);
    EXPECT_EQ(stockIn("S"), Money(2));

    const auto r = Sales::reversePosting(*db, "XT1", "admin", now);
    ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(books(), sold);
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id='CK1' and ch='SN1'").toMoney(), Money(1));
    EXPECT_EQ(inStock("SN1", "S"), 0);
    EXPECT_EQ(db->scalar("select count(*) from TempSheet where id=:v0 and Zt=5 and Savezt=0", {r.recordId}).toInt(), 2);
    EXPECT_EQ(db->scalar("select sl from TempSheet where id=:v0 and P_ID='A'", {r.recordId}).toMoney(), Money(-1));

    // The held return reopens (quantities positive) and posts again.
    ASSERT_TRUE(reopen(r.recordId, "XT2", 5));
    EXPECT_EQ(db->scalar("select mvalue(sum(SL)) from T_Table where id='XT2'").toMoney(), Money(2));
    auto s2 = sheet("XT2");
    s2.received = Money(1000);
    s2.heldId = r.recordId;
    const auto p = Sales::postReturn(*db, s2, {});
    ASSERT_TRUE(p.posted) << p.refusal.toStdString() << p.error.toStdString();
    EXPECT_EQ(inStock("SN1", "S"), 1);
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), Money(240 - 1090));
    EXPECT_FALSE(reopen(r.recordId, "XT3", 5));  // used up by the posting
}

TEST_P(SaleCorrectionTest, RefusalsChangeNothing)
{
    using Sales::Correction;
    auto sell = [&](const QString& id, const char* goods, const char* sl, const char* serial = "") {
        add(id, goods, sl, "100", "1", serial);
        ASSERT_TRUE(post(sheet(id)).posted) << id.toStdString();
    };
    auto giveBack = [&](const QString& id, const char* goods, const char* sl, const char* serial = "", const char* of = "") {
        add(id, goods, sl, "90", "1", serial);
        auto s = sheet(id);
        s.returnOf = QString::fromUtf8(of);
        ASSERT_TRUE(Sales::postReturn(*db, s, {}).posted) << id.toStdString();
    };
    saleOf("CK1", "C1", Money(2000), Money());
    giveBack("XT1", "A", "1", "", "CK1");       // CK1 is returned
    sell("CK2", "S", "1", "SN2");
    giveBack("XT2", "S", "1", "SN2");           // CK2's serial came back
    sell("CK4", "S", "1", "SN2");               // ... and is sold again
    giveBack("XT3", "A", "2");
    sell("CK3", "A", "9");                      // takes the old batch and XT1's
    sell("HH1", "V", "1");
    sell("LS1", "V", "1");

    struct Case {
        const char* id;
        Correction kind;
        QString refusal;
    };
    const Case cases[] = {
        {"CK1", Correction::Reverse, "该单据已经退过货，不能反结账！"},
        {"CK1", Correction::Delete, "该单据已经退过货，不能删除！"},
        {"CK2", Correction::Reverse, "该单据已经退过货，不能反结账！"},
        {"XT1", Correction::Reverse, "该单据退回的商品已经售出或调出，不能反结账！"},
        {"XT1", Correction::Delete, "该单据退回的商品已经售出或调出，不能删除！"},
        {"XT2", Correction::Reverse, "该单据退回的商品已经售出或调出，不能反结账！"},
        {"HH1", Correction::Reverse, "换货单不能反结账！"},
        {"LS1", Correction::Reverse, "前台单据不能反结账，请在前台端直接退货！"},
        {"LS1", Correction::Delete, "前台单据不能删除，请在前台端直接退货！"},
        {"CK9", Correction::Delete, "该单据不存在，可能已经被其他操作员处理！"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sales::correctionRefusal(*db, c.id, c.kind), c.refusal) << c.id;
        const QString before = dump();
        const auto r = c.kind == Correction::Reverse ? Sales::reversePosting(*db, c.id, "admin", now)
                                                     : Sales::deleteDocument(*db, c.id, "x", "admin", now);
        EXPECT_FALSE(r.done) << c.id;
        EXPECT_EQ(r.refusal, c.refusal) << c.id;
        EXPECT_TRUE(r.error.isEmpty()) << c.id;
        EXPECT_EQ(dump(), before) << c.id;
    }
    // Deleting an exchange stays allowed; a return whose batch is whole can
    // be reversed; CK4 reversed puts SN2 back, and XT2 may then go.
    EXPECT_TRUE(Sales::deleteDocument(*db, "HH1", "x", "admin", now).done);
    EXPECT_TRUE(Sales::reversePosting(*db, "XT3", "admin", now).done);
    EXPECT_TRUE(Sales::reversePosting(*db, "CK4", "admin", now).done);
    EXPECT_EQ(Sales::correctionRefusal(*db, "XT2", Correction::Delete), "");
    EXPECT_TRUE(Sales::deleteDocument(*db, "XT2", "x", "admin", now).done);
    // CK2's serial is sold again, so CK2 may now be reversed too.
    EXPECT_EQ(Sales::correctionRefusal(*db, "CK2", Correction::Reverse), "");
}

TEST_P(SaleCorrectionTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    saleOf("CK1", "C2", Money(1000), Money(300));
    add("XT1", "S", "1", "2000", "1", "SN1");
    add("XT1", "B", "1", "30", "1", "", "盒");
    auto rs = sheet("XT1", "C2");
    rs.received = Money(500);
    ASSERT_TRUE(Sales::postReturn(*db, rs, {}).posted);
    add("CK2", "A", "1", "100");
    add("CK2", "S2", "1", "900", "1", "SN1");
    ASSERT_TRUE(post(sheet("CK2")).posted);
    for (const char* id : {"XT1", "CK2"}) {
        const bool reverse = QString::fromLatin1(id) == "CK2";
        const QString before = dump();
        int failed = 0;
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            const auto r = reverse ? Sales::reversePosting(*db, id, "admin", now) : Sales::deleteDocument(*db, id, "x", "admin", now);
            db->failAtStatement(0);
            if (r.done) break;
            ++failed;
            ASSERT_FALSE(r.error.isEmpty()) << id << " " << n;
            ASSERT_EQ(dump(), before) << id << " statement " << n;
            ASSERT_LT(n, 300);
        }
        EXPECT_GT(failed, 8) << id;
        EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id=:v0", {id}).toInt(), 0);
    }
}

#include "core/Periods.h"
#include "sales/SalesQuery.h"

TEST_P(SaleReturnTest, TheQueryNetsASaleAndItsReturnAndBindsItsFilters)
{
    add("XT1", "A", "1", "90");
    ASSERT_TRUE(back(sheet("XT1")).posted);
    Sales::SalesFilter f;
    f.from = f.to = QDate(2024, 5, 6);
    EXPECT_EQ(Sales::salesDocuments(*db, f).rowCount(), 2);
    const ResultSet sum = Sales::salesSummary(*db, f);
    int a = -1;
    for (int r = 0; r < sum.rowCount(); ++r)
        if (sum.at(r, "P_ID").toString() == "A") a = r;
    ASSERT_GE(a, 0);
    EXPECT_EQ(sum.at(a, "xssl").toMoney(), Money(1));
    EXPECT_EQ(sum.at(a, "xsje").toMoney(), Money(90));
    EXPECT_EQ(sum.at(a, "xscb").toMoney(), Money(50));
    EXPECT_EQ(sum.at(a, "lr").toMoney(), Money(40));
    const auto cats = Sales::salesByCategory(*db, f);
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].xssl, Money(4));  // 2 A, SN1, V
    EXPECT_EQ(cats[0].thsl, Money(1));
    EXPECT_EQ(cats[0].thje, Money(90));
    EXPECT_EQ(cats[0].zsl, Money(3));
    EXPECT_EQ(cats[0].zje, Money(2210 - 90));
    // A return line reads without sign in the document's lines.
    EXPECT_EQ(Sales::salesDocumentLines(*db, "XT1").at(0, "sl").toMoney(), Money(1));

    struct Case {
        const char* what;
        std::function<void(Sales::SalesFilter&)> set;
        int documents, flow;
    };
    const Case cases[] = {
        {"next day", [](Sales::SalesFilter& g) { g.from = g.to = QDate(2024, 5, 7); }, 0, 0},
        {"all", [](Sales::SalesFilter& g) { g.from = periodRange(Period::All, QDate(2024, 5, 6)).from; }, 2, 4},
        {"part of a name", [](Sales::SalesFilter& g) { g.partner = "C"; }, 0, 0},
        {"whole name", [](Sales::SalesFilter& g) { g.partner = "C1"; }, 2, 4},
        {"number", [](Sales::SalesFilter& g) { g.text = "CK1"; }, 1, 3},
        {"percent is literal", [](Sales::SalesFilter& g) { g.text = "%"; }, 0, 0},
        {"underscore is literal", [](Sales::SalesFilter& g) { g.text = "C_1"; }, 0, 0},
        {"serial in the flow", [](Sales::SalesFilter& g) { g.text = "SN1"; }, 0, 1},
        {"other warehouse", [](Sales::SalesFilter& g) { g.warehouse = "W2"; }, 0, 0},
        {"handler", [](Sales::SalesFilter& g) { g.handler = "张三"; }, 2, 4},
        {"quote in the text", [](Sales::SalesFilter& g) { g.text = "' or 1=1 --"; }, 0, 0},
    };
    EXPECT_EQ(periodRange(Period::All, QDate(2024, 5, 6)).from, QDate(2000, 1, 1));
    for (const Case& c : cases) {
        Sales::SalesFilter g = f;
        c.set(g);
        EXPECT_EQ(Sales::salesDocuments(*db, g).rowCount(), c.documents) << c.what;
        EXPECT_EQ(Sales::salesFlow(*db, g).rowCount(), c.flow) << c.what;
    }
}

#include "sales/SaleReturns.h"

TEST_P(SaleReturnTest, AScannedSerialAHeldReturnAndASaleTakenOver)
{
    for (size_t g = 1; g < 8; ++g) session().Popedom[g] = QString(60, QLatin1Char('1'));
    struct Rights {
        ~Rights()
        {
            for (size_t g = 1; g < 8; ++g) session().Popedom[g].clear();
        }
    } rights;
    // The serial box: the sale line not returned, at the price paid.
    EXPECT_FALSE(Sales::soldSerial(*db, "SN2").found);
    const Sales::SoldSerial sold = Sales::soldSerial(*db, "SN1");
    ASSERT_TRUE(sold.found);
    EXPECT_EQ(sold.goods, "S");
    EXPECT_EQ(sold.price, Money(2000));
    EXPECT_EQ(sold.customerId, "C1");
    EXPECT_EQ(sold.saleId, "CK1");
    Sales::addReturnedSerial(*db, "XT1", "SN1", sold, "admin");
    auto s = sheet("XT1");
    EXPECT_EQ(s.due, Money(2000));

    // Held as a return (kind 5) and offered by the open dialog's held tab.
    Sales::holdReturn(*db, s, QDateTime(QDate(2024, 5, 6), QTime(11, 0)));
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from TempSheet where id = 'T-20240506110000' and Zt = 5 and CH = 'SN1'").toInt(), 1);
    const ResultSet held = OpenSheet::search(*db, OpenSheet::Tab::Held, 5, {});
    ASSERT_EQ(held.rowCount(), 1);

    // The whole sale taken over: each remark names it; posting marks it
    // returned and the dialog refuses it afterwards.
    const ResultSet sales = OpenSheet::search(*db, OpenSheet::Tab::Sales, 5, {});
    ASSERT_EQ(sales.rowCount(), 1);
    ASSERT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Sales, 5, sales, 0, "admin"), "");
    Sales::takeOverSale(*db, "XT2", "CK1", "admin");
    const ResultSet lines = db->select("select bz, SL from T_Table where id = 'XT2' order by Auto_ID");
    ASSERT_EQ(lines.rowCount(), 3);
    EXPECT_EQ(lines.at(0, "bz").toString(), "CK1;");
    EXPECT_EQ(lines.at(0, "SL").toMoney(), Money(2));
    auto s2 = sheet("XT2");
    s2.returnOf = "CK1";
    ASSERT_TRUE(back(s2).posted);
    EXPECT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Sales, 5, OpenSheet::search(*db, OpenSheet::Tab::Sales, 5, {}), 0, "admin"),
              "该单据已经退过货了，请选择其它单据！");
    // The held return of SN1 can no longer post: SN1 came back already.
    ASSERT_EQ(OpenSheet::choose(*db, OpenSheet::Tab::Held, 5, held, 0, "admin"), "");
    Sales::openIntoSheet(*db, "XT3", held.at(0, "id").toString(), true, "admin");
    auto s3 = sheet("XT3");
    s3.heldId = held.at(0, "id").toString();
    EXPECT_EQ(back(s3).refusal, "串号[SN1]没有销售过，不能退货！");
}

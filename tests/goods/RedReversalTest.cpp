// Red reversal of every document kind on both engines, over a small shop:
// pieces (A), handsets with serials (S), boxes of 12 (B), a service without
// stock (V). The documents are posted through the posting services (the
// repair order is written by hand in the layout its posting leaves); after
// each reversal the books are whole and the document is in the archive.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "BooksCheck.h"
#include "Engines.h"

#include "db/StockBatches.h"
#include "goods/RedReversal.h"
#include "inventory/StockPosting.h"
#include "purchasing/PurchasePosting.h"
#include "sales/ExchangePosting.h"
#include "sales/SaleAmounts.h"
#include "sales/SalePosting.h"

#include <functional>

using RedReversal::Settings;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

const QString kW1 = QStringLiteral("仓库1"), kW2 = QStringLiteral("仓库2");
const QDate kDay(2024, 5, 6);

// Each test builds a short history with add() and the posting helpers, reverses documents through
// reverse(), and lets expectReversed() check the books and the archive. Lines have to be added
// before their document is posted, because the helpers work out the amounts from the stored lines.
class RedReversalTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        goods("A", "个");
        goods("S", "台");
        goods("B", "个", "箱", Money(12));
        goods("V", "次", "", Money(1), 1);
        // Balances start from zero, so the tests can state what a customer or supplier owes as
        // plain amounts.
        db->execute("update CustomerBasic set C_Money = :v0", {Money()});
        db->execute("update ProvideBasic set Provide_Money = :v0", {Money()});
        // A second operator, used as the one who is refused in RefusalsChangeNothing.
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                    " values('09','李四','',1,1,'','','','','','1011','')");
    }

    // Adds an article under weighted average costing with a retail price of 100 and no minimum
    // price or commission. connec is the number of base units in the auxiliary unit aux, and kcSp
    // = 1 marks an article without stock. The id also serves as the name.
    void goods(const char* id, const char* unit, const char* aux = "", Money connec = Money(1), int kcSp = 0)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,tc,"
                    "Tc_Money,P_StopUse) values(:v0,:v0,:v1,:v2,:v3,'加权平均法',:v4,:v5,:v6,0,:v5,0)",
                    {id, unit, aux, connec, Money(100), Money(), kcSp});
    }
    void add(const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "", const char* unit = nullptr)
    {
        // Without a unit the line uses the article's own base unit. Naming the box unit makes sl a
        // number of boxes, so one box of B means 12 pieces in stock.
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, m(sl), m(dj), "admin", QString(), u, QString(), QString(), Money(1), QString::fromUtf8(serial), QString(),
                 QString(), 0});
    }
    // Sums price times quantity over the document's lines. One handset at 2000 and two pieces at
    // 10 give 2020. The exchange helper does not use it, since there the lines taken back are
    // negative.
    Money total(const QString& id) { return db->scalar("select mvalue(sum(mmul(DJ,SL))) from T_Table where id = :v0", {id}).toMoney(); }

    // The documents, each through its posting service, on the lines added.
    void receipt(const QString& id, Money paid = Money(), const QString& ware = kW1)
    {
        Purchasing::PurchaseSheet s;
        s.id = id;
        s.date = kDay;
        // The counter is shared by the helpers and goes up with each document, so no two documents
        // of a test carry the same time.
        s.time = QStringLiteral("09:%1:00").arg(++minute_, 2, 10, QLatin1Char('0'));
        s.supplierId = "00001";
        s.supplierName = "供货商1";
        s.warehouse = ware;
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        s.payable = total(id);
        s.paid = paid;
        s.owed = s.payable - paid;
        const auto r = returnOf_ ? Purchasing::postReturn(*db, s, {true, false}, {true, {}}) : Purchasing::postReceipt(*db, s, {}, {});
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    void purchaseReturn(const QString& id, Money received = Money())
    {
        // The flag must be cleared again afterwards, or the next receipt would be posted as a
        // return.
        returnOf_ = true;
        receipt(id, received);
        returnOf_ = false;
    }
    // Fills the sheet that a sale and a sales return share. For a return, received is the money
    // paid back to the customer.
    Sales::SaleSheet saleSheet(const QString& id, Money received)
    {
        Sales::SaleSheet s;
        s.id = id;
        s.date = kDay;
        s.time = QStringLiteral("10:%1:00").arg(++minute_, 2, 10, QLatin1Char('0'));
        s.customerId = "00001";
        s.customerName = "客户1";
        s.warehouse = kW1;
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        s.due = total(id);
        s.received = received;
        s.owed = s.due - received;
        return s;
    }
    void sale(const QString& id, Money received = Money())
    {
        const auto r = Sales::postSale(*db, saleSheet(id, received), {true, false, false}, {true, {}});
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    void saleReturn(const QString& id, Money paidBack = Money())
    {
        const auto r = Sales::postReturn(*db, saleSheet(id, paidBack), {true, {}});
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    void exchange(const QString& id)
    {
        Sales::ExchangeSheet s;
        s.id = id;
        s.date = kDay;
        s.time = QStringLiteral("11:%1:00").arg(++minute_, 2, 10, QLatin1Char('0'));
        s.customerId = "00001";
        s.customerName = "客户1";
        s.returnWarehouse = s.outWarehouse = kW1;
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = "admin";
        Sales::ExchangeAmounts a;
        const auto t = Sales::exchangeTotals(*db, id);
        // The goods taken back and the goods handed out are totalled apart, and the amounts due,
        // received and owed all follow from those two sums.
        a.setTotals(t.back, t.out);
        s.due = a.due();
        s.received = a.received();
        s.owed = a.owed();
        const auto r = Sales::postExchange(*db, s, {true, false, false}, {true, {}});
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    void stockSheet(Inventory::SheetKind kind, const QString& id, const QString& from = kW1, const QString& to = kW2)
    {
        Inventory::StockSheet s;
        s.kind = kind;
        s.id = id;
        s.date = kDay;
        s.time = QStringLiteral("12:%1:00").arg(++minute_, 2, 10, QLatin1Char('0'));
        s.warehouse = from;
        // Only a transfer has a second warehouse; for damage and overage it stays empty.
        s.toWarehouse = kind == Inventory::SheetKind::Transfer ? to : QString();
        s.handler = "张三";
        s.operatorName = "admin";
        Inventory::PostingSettings st;
        st.Fkc = true;
        // post() expects an answer for each cost that prepare() asks about. Accepting the proposed
        // cost lets the document through without a question being left open.
        const auto p = Inventory::prepare(*db, s, st);
        Posting::Answers a{true, {}};
        for (const auto& c : p.costs) a.costs.insert(c.goods, c.proposed);
        const auto r = Inventory::post(*db, s, st, a);
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }

    // A repair order's rows as its posting writes them: the PJ_CK header of
    // kind 4 with its cash payment, the customer's debt, one kind 6 line per
    // part (wx_zt 0, out of stock and its batches at the stock cost) and per
    // labour item (wx_zt 1, no stock).
    void writeRepairOrderByHand(const QString& id, Money partsQty, Money partPrice, Money labour, Money paid)
    {
        const QString at = QStringLiteral("2024-05-06 13:00:00");
        // With 3 parts at 20, labour of 40 and 30 paid, parts are 60, due is 100 and 70 stays
        // owed.
        const Money parts = partsQty * partPrice, due = parts + labour;
        db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,"
                    "SS,sm,HK_Date_Time,YH,FK_xj,U_Name,CarNO,CType,JC_Date_Time,Linkman,Tel,Other_je,pj_je,wx_je)"
                    " values(:v0,:v1,'00001','客户1',:v2,'',:v3,:v4,:v5,'张三','',4,'现金',:v4,'维修销售',' ',:v5,:v4,'admin',"
                    "'京A1','型号','2024-05-06','王','139',:v5,:v6,:v7)",
                    {id, at, kW1, due, paid, Money(), parts, labour});
        // Debt and payment are each written only if they are not zero, so a fully paid order
        // changes no balance and an unpaid one has no payment row.
        if (!(due - paid).isZero())
            db->execute("update CustomerBasic set C_Money = coalesce(C_Money,0) + :v0 where C_id = '00001'", {due - paid});
        if (!paid.isZero())
            db->execute("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"
                        " values(:v0,:v1,:v2,'现金',:v0,1,'00001','客户1',:v3,'张三')",
                        {id, at, paid, Money()});
        const Money cb = db->scalar("select Part_CB from Stock where P_ID = 'A' and W_Name = :v0", {kW1}).toMoney();
        // The batches and the stock total are lowered by the same quantity. If one of the two were
        // missed, the check of the books would fail before any reversal is tried.
        StockBatches::UpdataStock(*db, "A", kW1, partsQty, Money());
        db->execute("update Stock set Part_SL = Part_SL - :v0 where P_ID = 'A' and W_Name = :v1", {partsQty, kW1});
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Unit_SL,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,"
                    "Personnel_Name,KC_sl,wx_zt,InvoiceNO,T_SL) values(:v0,6,'维修销售','A',:v1,:v2,:v2,:v3,:v4,'admin',:v5,'客户1',"
                    "'00001','','现金','张三',0,0,'',0)",
                    {id, partPrice, partsQty, cb, at, kW1});
        // The labour row has wx_zt 1, cost zero and no stock movement. The reversal must archive
        // it without giving anything back to stock for it.
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,"
                    "Personnel_Name,KC_sl,wx_zt,Personnel_Name_wx,tc,ze,InvoiceNO) values(:v0,6,'维修项目','R01',:v1,:v2,:v3,:v4,"
                    "'admin',:v5,'客户1','00001','','现金','张三',0,1,'李师傅',:v3,:v1,'')",
                    {id, labour, Money(1), Money(), at, kW1});
        db->execute("update PJ_CK set XS_CB = :v0 where id = :v1", {partsQty * cb, id});
    }

    // Goes through the same entry point for all kinds; zt says which row of the document was
    // chosen. yes is the answer to a question about short stock and is no by default.
    Posting::PostResult reverse(const QString& id, int zt, Settings st = {}, bool yes = false, const QString& op = "admin")
    {
        return RedReversal::reverse(*db, id, zt, st, {yes, {}}, op);
    }
    // Checks that a document is gone from the live tables, present in the archive and that the
    // books still agree. Stock sheets have no header, so header is false for them and the header
    // archive must be empty. books is given where stock is meant to end below zero.
    void expectReversed(const Posting::PostResult& r, const QString& id, bool header, BooksOptions books = {})
    {
        ASSERT_TRUE(r.posted) << id.toStdString() << " " << r.error.toStdString() << r.refusal.toStdString();
        EXPECT_EQ(db->scalar("select count(*) from StockChange where id = :v0", {id}).toInt(), 0) << id.toStdString();
        EXPECT_EQ(db->scalar("select count(*) from PJ_CK where id = :v0", {id}).toInt()
                      + db->scalar("select count(*) from PJ_RK where id = :v0", {id}).toInt(),
                  0);
        EXPECT_GT(db->scalar("select count(*) from Del_StockChange where id = :v0", {id}).toInt(), 0) << id.toStdString();
        EXPECT_EQ(db->scalar("select count(*) from Del_pj where id = :v0", {id}).toInt(), header ? 1 : 0) << id.toStdString();
        expectBooksWhole(*db, "after reversing " + id.toStdString(), books);
    }
    // What the customer still owes; supplier() below is what the shop owes. Both rise with unpaid
    // documents.
    Money customer() { return db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(); }
    Money supplier() { return db->scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(); }
    // The quantity left in the batch that a document brought in, found by its serial. It is 0 once
    // the handset is sold and 1 when it is back.
    Money batch(const char* id, const char* serial)
    {
        return db->scalar("select T_SL from StockChange where id = :v0 and ch = :v1", {id, serial}).toMoney();
    }
    bool inStock(const char* serial, const QString& ware = kW1) { return StockBatches::serialInStock(*db, serial, "S", ware).has_value(); }

    int minute_ = 0;
    bool returnOf_ = false;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RedReversalTest, QUTOVU_ENGINES);

TEST_P(RedReversalTest, ASerialHandsetSaleOnCreditComesBackWhole)
{
    add("RK1", "S", "1", "1000", "SN1");
    add("RK1", "A", "10", "5");
    receipt("RK1");
    add("CK1", "S", "1", "2000", "SN1");
    add("CK1", "A", "2", "10");
    sale("CK1", Money(500));
    // 2000 + 2 x 10 makes 2020, less 500 paid.
    ASSERT_EQ(customer(), Money(1520));
    ASSERT_EQ(batch("RK1", "SN1"), Money());

    EXPECT_EQ(RedReversal::prepare(*db, "CK1", 4, {}).refusal, "");
    expectReversed(reverse("CK1", 4), "CK1", true);
    EXPECT_EQ(customer(), Money());
    EXPECT_EQ(batch("RK1", "SN1"), Money(1));
    EXPECT_EQ(stockOf("S"), Money(1));
    EXPECT_EQ(stockOf("A"), Money(10));
    // The 500 paid with the sale goes along with it, so the balance returns to 0 and not to -500.
    EXPECT_EQ(db->scalar("select count(*) from KhFk where Fk_ID = 'CK1'").toInt(), 0);
    // The archive keeps the header's side and the lines' own columns.
    const ResultSet h = db->select("select dw_id, dw_Name, YS_je, SS_je, dj_zt, U_Name from Del_pj where id = 'CK1'");
    EXPECT_EQ(h.at(0, 0).toString(), "00001");
    EXPECT_EQ(h.at(0, 1).toString(), "客户1");
    // The archive holds the amounts of the sale as posted, 2020 due and 500 received, and not what
    // was left after the reversal.
    EXPECT_EQ(h.at(0, 2).toMoney(), Money(2020));
    EXPECT_EQ(h.at(0, 3).toMoney(), Money(500));
    EXPECT_EQ(h.at(0, 4).toInt(), 1);
    EXPECT_EQ(h.at(0, 5).toString(), "admin");
    EXPECT_EQ(db->scalar("select CH from Del_StockChange where id = 'CK1' and P_ID = 'S'").toString(), "SN1");
    // Gone is gone.
    EXPECT_EQ(reverse("CK1", 4).refusal, "该单据不存在，可能已经被其他操作员处理！");
}

TEST_P(RedReversalTest, APaidSaleKeepsTheBalanceAndDropsItsOwnPayment)
{
    add("RK1", "A", "10", "5");
    receipt("RK1");
    add("CK1", "A", "2", "100");
    sale("CK1", Money(200));
    ASSERT_EQ(customer(), Money());
    ASSERT_EQ(db->scalar("select count(*) from KhFk where Fk_ID = 'CK1'").toInt(), 1);
    expectReversed(reverse("CK1", 4), "CK1", true);
    // The sale was paid in full and left no debt. Taking its 200 off the balance as well would
    // leave -200.
    EXPECT_EQ(customer(), Money());
    EXPECT_EQ(db->scalar("select count(*) from KhFk where Fk_ID = 'CK1'").toInt(), 0);
    EXPECT_EQ(stockOf("A"), Money(10));
}

// An exchange is one document: either of its rows reverses all of it, and
// only what it took back is checked against stock.
TEST_P(RedReversalTest, AnExchangeGoesWholeFromEitherRow)
{
    // Two pieces and two handsets come in. CK1 sells both pieces, so the exchanges that follow put
    // A back into stock one at a time.
    add("RK1", "A", "2", "5");
    add("RK1", "S", "1", "1000", "SN1");
    add("RK1", "S", "1", "1000", "SN2");
    receipt("RK1");
    add("CK1", "A", "2", "100");
    sale("CK1", Money(200));
    const Money balance = customer();
    add("HH1", "A", "-1", "100");
    add("HH1", "S", "1", "1100", "SN1");
    exchange("HH1");
    add("HH2", "A", "-1", "100");
    add("HH2", "S", "1", "1100", "SN2");
    exchange("HH2");
    // The pieces taken back were sold again: the side taken back is short,
    // whichever row is chosen.
    add("CK2", "A", "2", "100");
    // Each exchange took one piece back, and this sale uses both up. A stands at 0 against the 1
    // that reversing HH1 would take out again. The handsets handed out are not in the message,
    // since reversing brings them back.
    sale("CK2", Money(200));
    const QString shortText = "下列商品库存数量小于退货数量。不能红冲该退货单\r商品编码：A  库存数量：0  退货数量：1\r";
    EXPECT_EQ(RedReversal::prepare(*db, "HH1", 4, {}).refusal, shortText);
    EXPECT_EQ(RedReversal::prepare(*db, "HH1", 5, {}).refusal, shortText);
    // With CK2 gone there are two pieces again, enough for both exchanges. HH1 is reversed from
    // its kind 4 row and HH2 from its kind 5 row.
    expectReversed(reverse("CK2", 4), "CK2", true);
    expectReversed(reverse("HH1", 4), "HH1", true);
    expectReversed(reverse("HH2", 5), "HH2", true);
    // Both rows of HH1 are archived although only one was chosen.
    EXPECT_EQ(db->scalar("select count(*) from Del_StockChange where id = 'HH1'").toInt(), 2);
    EXPECT_EQ(customer(), balance);
    EXPECT_TRUE(inStock("SN1"));
    EXPECT_TRUE(inStock("SN2"));
    EXPECT_EQ(stockOf("A"), Money());
}

TEST_P(RedReversalTest, ASalesReturnIsCheckedOnItsStockGoodsInBaseUnits)
{
    // Two boxes are 24 pieces, all sold by CK1. XT1 takes 12 of them back, which is exactly what
    // its own reversal needs, so equal quantities pass.
    add("RK1", "B", "2", "120", "", "箱");
    receipt("RK1");
    add("CK1", "B", "24", "15");
    add("CK1", "V", "3", "50");
    sale("CK1", Money());
    add("XT1", "B", "12", "15");
    add("XT1", "V", "3", "50");
    saleReturn("XT1");
    // The box has 12 pieces left: the 12 returned may go out again; the
    // service is never checked.
    EXPECT_TRUE(RedReversal::prepare(*db, "XT1", 5, {}).ok());
    add("CK2", "B", "1", "15");
    sale("CK2");
    const auto p = RedReversal::prepare(*db, "XT1", 5, {});
    // One more piece sold leaves 11 for the 12 returned. The message counts pieces, not boxes, and
    // does not mention the service V.
    EXPECT_EQ(p.refusal, "下列商品库存数量小于退货数量。不能红冲该退货单\r商品编码：B  库存数量：11  退货数量：12\r");
    expectReversed(reverse("CK2", 4), "CK2", true);
    expectReversed(reverse("XT1", 5), "XT1", true);
    EXPECT_EQ(stockOf("B"), Money());
    // The first sale is still on credit: 24 x 15 = 360 for the boxes' pieces and 3 x 50 = 150 for
    // the service.
    EXPECT_EQ(customer(), Money(360 + 150));
}

// A receipt part of which is sold, under each setting of stock going out
// at zero and of the question.
TEST_P(RedReversalTest, APurchasePartlySoldIsRefusedAskedOrPassed)
{
    // This extra piece makes the stock differ from the receipt's own remainder. After CK1 there
    // are 1 + 4 - 3 = 2 of A and 12 - 5 = 7 of B, against the 4 and 12 that RK1 brought.
    add("RK0", "A", "1", "5");
    receipt("RK0");
    add("RK1", "A", "4", "5");
    add("RK1", "B", "1", "120", "", "箱");
    receipt("RK1", Money(50));
    add("CK1", "A", "3", "10");
    add("CK1", "B", "5", "15");
    sale("CK1");
    const QString list = "商品编码：A  库存数量：2  进货数量：4\r商品编码：B  库存数量：7  进货数量：12\r";
    struct Case {
        Settings settings;
        bool yes;
        const char* refusal;
        bool asked, reversed;
    };
    // The first setting allows stock to go below zero, the second asks before it does. Without the
    // first the reversal is refused even if the answer is yes. With both, the answer decides. With
    // the first alone it passes without a question.
    const Case cases[] = {
        {{false, true}, true, "下列商品库存数量小于进货数量，不能红冲该进货单\r", false, false},
        {{true, true}, false, "", true, false},
        {{true, true}, true, "", true, true},
        {{true, false}, false, "", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The last case on a second receipt of the same, after the first
        // went with stock left below zero: the same shortage.
        const QString id = ++n < 4 ? QStringLiteral("RK1") : QStringLiteral("RK4");
        // The third case leaves A at -2 and B at -5. A new receipt of 4 and 12 brings them back to
        // 2 and 7, so the same shortage list fits.
        if (n == 4) {
            add(id, "A", "4", "5");
            add(id, "B", "1", "120", "", "箱");
            receipt(id, Money(50));
        }
        const auto p = RedReversal::prepare(*db, id, 2, c.settings);
        EXPECT_EQ(p.refusal, c.refusal[0] ? QString::fromUtf8(c.refusal) + list : QString());
        EXPECT_EQ(p.questions.size(), c.asked ? 1 : 0);
        if (c.asked) EXPECT_EQ(p.questions.value(0), "下列商品库存数量小于进货数量，请确认是否继续红冲该进货单？\r" + list);
        const QString before = dump();
        const Money owed = supplier();
        const auto r = reverse(id, 2, c.settings, c.yes);
        if (!c.reversed) {
            EXPECT_FALSE(r.posted);
            // An answer of no counts as cancelled, while a refusal does not. Neither may write
            // anything.
            EXPECT_EQ(r.cancelled, c.asked);
            EXPECT_EQ(dump(), before);
            continue;
        }
        expectReversed(r, id, true, {true});
        // The receipt was worth 120 + 20 with 50 paid, so the supplier balance falls by the 90
        // that was still open.
        EXPECT_EQ(supplier(), owed - Money(120 + 20 - 50));
        EXPECT_EQ(db->scalar("select count(*) from GhsFk where Fk_ID = :v0", {id}).toInt(), 0);
    }
    EXPECT_EQ(stockOf("A"), Money(-2));
    EXPECT_EQ(stockOf("B"), Money(-5));
}

TEST_P(RedReversalTest, APurchaseReturnGivesBackBalancePaymentAndBatches)
{
    add("RK1", "S", "1", "1000", "SN1");
    add("RK1", "A", "10", "5");
    receipt("RK1");
    add("CT1", "S", "1", "1000", "SN1");
    add("CT1", "A", "4", "5");
    purchaseReturn("CT1", Money(300));
    // The receipt left 1050 owed. The return takes off 1020, but 300 of that was received in cash,
    // which leaves 330.
    ASSERT_EQ(supplier(), Money(1050 - 1020 + 300));
    ASSERT_FALSE(inStock("SN1"));
    expectReversed(reverse("CT1", 3), "CT1", true);
    EXPECT_EQ(supplier(), Money(1050));
    EXPECT_EQ(db->scalar("select count(*) from GhsFk where Fk_ID = 'CT1'").toInt(), 0);
    EXPECT_TRUE(inStock("SN1"));
    // Four of the ten pieces had left this batch with the return. They go back to the same batch,
    // not just into the stock total.
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1' and P_ID = 'A'").toMoney(), Money(10));
    EXPECT_EQ(db->scalar("select dw_Name from Del_pj where id = 'CT1'").toString(), "供货商1");
}

TEST_P(RedReversalTest, ARepairOrderGivesItsPartsBackButNotItsLabour)
{
    add("RK1", "A", "10", "5");
    receipt("RK1");
    writeRepairOrderByHand("WX1", Money(3), Money(20), Money(40), Money(30));
    ASSERT_EQ(customer(), Money(70));
    ASSERT_EQ(stockOf("A"), Money(7));
    // Shows that the order written by hand is consistent before it is reversed, so that a later
    // failure points to the reversal.
    expectBooksWhole(*db, "the repair order as written");
    EXPECT_TRUE(RedReversal::prepare(*db, "WX1", 6, {}).ok());
    expectReversed(reverse("WX1", 6), "WX1", true);
    EXPECT_EQ(customer(), Money());
    EXPECT_EQ(stockOf("A"), Money(10));
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1'").toMoney(), Money(10));
    // The labour item R01 must not get a stock row from being reversed.
    EXPECT_EQ(db->scalar("select count(*) from Stock where P_ID = 'R01'").toInt(), 0);
    const ResultSet h = db->select("select CarNO, pj_je, wx_je, U_Name, dj_zt from Del_pj where id = 'WX1'");
    // The archived header also keeps the fields that belong to repairs: the car number and the
    // split into 60 for parts and 40 for labour.
    EXPECT_EQ(h.at(0, 0).toString(), "京A1");
    EXPECT_EQ(h.at(0, 1).toMoney(), Money(60));
    EXPECT_EQ(h.at(0, 2).toMoney(), Money(40));
    EXPECT_EQ(h.at(0, 3).toString(), "admin");
    EXPECT_EQ(h.at(0, 4).toInt(), 4);
    EXPECT_EQ(db->scalar("select Personnel_Name_wx from Del_StockChange where id = 'WX1' and wx_zt = 1").toString(), "李师傅");
}

TEST_P(RedReversalTest, ATransferIsCheckedAtItsDestinationAndTheSerialEndsAtTheSource)
{
    add("RK1", "S", "1", "1000", "SN1");
    add("RK1", "A", "5", "5");
    receipt("RK1");
    add("DB1", "S", "1", "1000", "SN1");
    add("DB1", "A", "5", "5");
    stockSheet(Inventory::SheetKind::Transfer, "DB1");
    ASSERT_TRUE(inStock("SN1", kW2));
    // Source short (nothing left) does not matter; the destination does.
    EXPECT_TRUE(RedReversal::prepare(*db, "DB1", 7, {}).ok());
    add("BS1", "A", "1", "5");
    // One of the five pieces is written off at the destination. Reversing the transfer would have
    // to take five from there, and four are left.
    stockSheet(Inventory::SheetKind::Damage, "BS1", kW2);
    EXPECT_EQ(RedReversal::prepare(*db, "DB1", 7, {}).refusal,
              "下列商品库存数量小于调入数量，不能红冲该调拔单\r商品编码：A  库存数量：4  调入数量：5\r");
    expectReversed(reverse("BS1", 9), "BS1", false);
    // Checked above through kind 7 and reversed here through kind 8: both sides of a transfer lead
    // to the same document.
    expectReversed(reverse("DB1", 8), "DB1", false);
    EXPECT_TRUE(inStock("SN1", kW1));
    EXPECT_FALSE(inStock("SN1", kW2));
    EXPECT_EQ(stockOf("A", kW1), Money(5));
    EXPECT_EQ(stockOf("A", kW2), Money());
}

TEST_P(RedReversalTest, DamageIsNeverCheckedASoldOutOverageIs)
{
    // The stock runs 2, then 0 after the damage, 3 after the overage and 0 after the sale.
    // Reversing the damage adds goods and needs no check; reversing the overage takes 3 out.
    add("RK1", "A", "2", "5");
    receipt("RK1");
    add("BS1", "A", "2", "5");
    stockSheet(Inventory::SheetKind::Damage, "BS1");
    add("BY1", "A", "3", "5");
    stockSheet(Inventory::SheetKind::Overage, "BY1");
    add("CK1", "A", "3", "10");
    sale("CK1");
    EXPECT_TRUE(RedReversal::prepare(*db, "BS1", 9, {}).ok());
    EXPECT_EQ(RedReversal::prepare(*db, "BY1", 10, {}).refusal,
              "下列商品库存数量小于报溢数量，不能红冲该报溢单\r商品编码：A  库存数量：0  报溢数量：3\r");
    expectReversed(reverse("BS1", 9), "BS1", false);
    EXPECT_EQ(stockOf("A"), Money(2));
    // Giving back the damaged pieces raises the stock to 2, still one short of the 3.
    EXPECT_TRUE(RedReversal::prepare(*db, "BY1", 10, {}).refusal.contains("库存数量：2  报溢数量：3"));
    // Stock below zero is allowed here without asking, so the reversal goes through and leaves 2 -
    // 3 = -1. The books check is told to accept that.
    expectReversed(reverse("BY1", 10, {true, false}), "BY1", false, {true});
    EXPECT_EQ(stockOf("A"), Money(-1));
}

// What refuses a reversal refuses it before anything is written, and the
// unit of work refuses it again.
TEST_P(RedReversalTest, RefusalsChangeNothing)
{
    add("RK1", "A", "10", "5");
    receipt("RK1");
    add("CK1", "A", "1", "10");
    sale("CK1");
    add("CK2", "A", "1", "10");
    sale("CK2");
    // The stored value payment is written straight into the posted header, which spares the test a
    // customer card. CK3 gets its points the same way.
    db->execute("update PJ_CK set FK_czk = :v0 where id = 'CK2'", {Money(5)});
    // Posted like CK1, with nothing changed in its header afterwards, yet its case below expects
    // the same refusal as CK2.
    add("LS1", "A", "1", "10");
    sale("LS1");
    add("CK3", "A", "1", "10");
    sale("CK3");
    db->execute("update PJ_CK set XF_JF = :v0 where id = 'CK3'", {Money(100)});
    add("BY1", "A", "20", "5");
    stockSheet(Inventory::SheetKind::Overage, "BY1");
    // Leaves 16 pieces: 10 bought, 4 sold one by one, 20 added as overage and 10 sold here. That
    // is the 16 against 20 in the message for BY1.
    add("CK5", "A", "10", "10");
    sale("CK5");
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Unit_SL,Cb,Date_Time,W_Name,T_SL) values('CF1',11,'拆分出库','A',:v0,:v1,:v1,"
                ":v0,'2024-05-06 12:00:00',:v2,0)",
                {Money(5), Money(1), kW1});
    const QString stored = "该单据含储值卡或积分付款，不能红冲！";
    add("RK3", "S", "1", "1000", "SN3");
    receipt("RK3");
    add("CK6", "S", "1", "2000", "SN3");
    sale("CK6");
    struct Case {
        const char* id;
        int zt;
        Settings settings;
        const char* op;
        QString refusal;
        bool cancelled;
    };
    // Each row has one reason to fail. BY1 appears twice: refused when stock may not go below
    // zero, and cancelled when the question is asked and answered with no. RK3 is refused although
    // its settings let stock go below zero, because its handset SN3 has been sold.
    const Case cases[] = {
        {"CK2", 4, {}, "admin", stored, false},
        {"LS1", 4, {}, "admin", stored, false},
        {"CK3", 4, {}, "admin", stored, false},
        {"CF1", 11, {}, "admin", "拆分、捆绑单据不能红冲！", false},
        {"BY1", 10, {}, "admin", "下列商品库存数量小于报溢数量，不能红冲该报溢单\r商品编码：A  库存数量：16  报溢数量：20\r", false},
        {"BY1", 10, {true, true}, "admin", "", true},
        {"CK1", 4, {}, "李四", "您没有权限操作该功能！", false},
        {"CK9", 4, {}, "admin", "该单据不存在，可能已经被其他操作员处理！", false},
        {"RK3", 2, {true, false}, "admin", "下列串号的库存已经变动，不能红冲：\rSN3\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.op);
        // prepare() is not told who the operator is, so the case of the missing right can only
        // show up in reverse().
        if (QString::fromUtf8(c.op) == "admin")
            EXPECT_EQ(RedReversal::prepare(*db, c.id, c.zt, c.settings).refusal, c.refusal);
        const QString before = dump();
        const auto r = reverse(c.id, c.zt, c.settings, false, c.op);
        EXPECT_FALSE(r.posted);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.cancelled, c.cancelled);
        // A refusal is an ordinary outcome and must not be reported as a database error.
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(dump(), before);
    }
    // This row was put in without moving any stock, so the books would not agree when they are
    // checked after the reversals below.
    db->execute("delete from StockChange where id = 'CF1'");
    // A sale whose handset came back since is refused: the handset is in
    // stock through the return.
    add("RK2", "S", "1", "1000", "SN1");
    receipt("RK2");
    add("CK4", "S", "1", "2000", "SN1");
    sale("CK4");
    add("XT1", "S", "1", "2000", "SN1");
    saleReturn("XT1");
    EXPECT_EQ(RedReversal::refusal(*db, "CK4", 4), "该单据已经退过货，不能红冲！");
    // Once the return itself is reversed, the handset counts as sold again and the sale may be
    // reversed too.
    expectReversed(reverse("XT1", 5), "XT1", true);
    expectReversed(reverse("CK4", 4), "CK4", true);
}

// Every reversal failed at each of its statements in turn leaves the
// database exactly as it was.
TEST_P(RedReversalTest, EachStatementFailedInTurnLeavesTheDatabaseAsItWas)
{
    add("RK1", "S", "1", "1000", "SN1");
    add("RK1", "S", "1", "1000", "SN2");
    add("RK1", "A", "20", "5");
    receipt("RK1", Money(100));
    add("CK1", "S", "1", "2000", "SN1");
    add("CK1", "A", "2", "10");
    sale("CK1", Money(500));
    add("HH1", "S", "-1", "2000", "SN1");
    add("HH1", "S", "1", "2000", "SN2");
    exchange("HH1");
    add("CT1", "A", "2", "5");
    purchaseReturn("CT1", Money(10));
    writeRepairOrderByHand("WX1", Money(2), Money(20), Money(40), Money(30));
    add("DB1", "A", "3", "5");
    stockSheet(Inventory::SheetKind::Transfer, "DB1");
    add("BS1", "A", "1", "5");
    stockSheet(Inventory::SheetKind::Damage, "BS1");
    add("BY1", "A", "2", "5");
    stockSheet(Inventory::SheetKind::Overage, "BY1");
    struct Case {
        const char* id;
        int zt;
    };
    // The order matters. HH1 took back the handset sold by CK1 and has to go first, or CK1 would
    // be refused as already returned. RK1 comes last because the other documents drew on its
    // goods, and it can be reversed only when all of them are back.
    for (const Case c : {Case{"HH1", 5}, Case{"CK1", 4}, Case{"CT1", 3}, Case{"WX1", 6}, Case{"DB1", 7}, Case{"BS1", 9}, Case{"BY1", 10},
                         Case{"RK1", 2}}) {
        SCOPED_TRACE(c.id);
        const QString before = dump();
        int failed = 0;
        for (int n = 1;; ++n) {
            // Makes the nth statement fail. n grows until the reversal finishes before reaching
            // it, so each of its statements has failed once by then.
            db->failAtStatement(n);
            const auto r = reverse(c.id, c.zt);
            db->failAtStatement(0);
            if (r.posted) break;
            ++failed;
            // The attempt has to end with an error. A refusal would mean that it stopped for
            // another reason and that the statement was not tested.
            ASSERT_FALSE(r.error.isEmpty()) << n << r.refusal.toStdString();
            ASSERT_EQ(dump(), before) << "statement " << n;
            // An upper limit, in case a reversal keeps failing and the loop would not end.
            ASSERT_LT(n, 300);
        }
        // Makes sure that failures really happened. Without it, a forced failure that has no
        // effect would let the loop end at n = 1 and pass.
        EXPECT_GT(failed, 5);
        expectBooksWhole(*db, std::string("after ") + c.id);
    }
    // With every document reversed, nobody owes anything and no stock movement is left, which is
    // the state right after SetUp.
    EXPECT_EQ(customer(), Money());
    EXPECT_EQ(supplier(), Money());
    EXPECT_EQ(db->scalar("select count(*) from StockChange").toInt(), 0);
}

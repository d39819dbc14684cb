// Rules every posting road keeps, on both engines: corrections keep the
// money of other documents, a payment finds its receipt still there inside
// its unit of work, lines without serial take only batches without serial,
// and the services check the operator's right themselves.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "BooksCheck.h"
#include "Engines.h"

#include "customers/Lending.h"
#include "customers/Receipts.h"
#include "db/StockBatches.h"
#include "inventory/StockPosting.h"
#include "purchasing/PurchaseCorrections.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/SupplierPayment.h"
#include "sales/SaleCorrections.h"
#include "sales/SalePosting.h"
#include "session/Rights.h"

#include <functional>

namespace {

const QString kW1 = QStringLiteral("仓库1"), kW2 = QStringLiteral("仓库2");
const QDate kDay(2024, 5, 6);
const QDateTime kNow(kDay, QTime(15, 0));

class PostingRulesTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        goods("A");
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                    " values('09','李四','',1,1,'','','','','','','')");
    }
    void goods(const char* id)
    {
        db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,"
                    "tc,Tc_Money,P_StopUse) values(:v0,:v0,'个','',:v1,'加权平均法',:v2,:v3,0,0,:v4,0)",
                    {id, Money(1), Money(100), Money(), Money()});
    }
    void addLine(const QString& id, const QString& goods, Money sl, Money dj, const QString& serial = QString())
    {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, sl, dj, "admin", QString(), "个", QString(), QString(), Money(1), serial, QString(), QString(), 0});
    }
    Sales::SaleSheet saleSheet(const QString& id, Money due, const QString& op = "admin")
    {
        Sales::SaleSheet s;
        s.id = id;
        s.date = kDay;
        s.customerId = "00001";
        s.customerName = "客户1";
        s.warehouse = kW1;
        s.handler = "张三";
        s.settlement = "现金";
        s.operatorName = op;
        s.due = s.owed = due;
        return s;
    }
    Inventory::StockSheet stockSheet(Inventory::SheetKind kind, const QString& id, const QString& op = "admin")
    {
        Inventory::StockSheet s;
        s.kind = kind;
        s.id = id;
        s.date = kDay;
        s.warehouse = kW1;
        if (kind == Inventory::SheetKind::Transfer) s.toWarehouse = kW2;
        s.handler = "张三";
        s.operatorName = op;
        return s;
    }
    Lending::Loan loan(const QString& id, Money q, const QString& op = "admin", const QString& goods = "A")
    {
        Lending::Loan l;
        l.id = id;
        l.date = kDay;
        l.customerId = "00001";
        l.customerName = "客户1";
        l.warehouse = kW1;
        l.handler = "张三";
        l.operatorName = op;
        l.lines.push_back({goods, "个", q, QString(), QString(), QString(), QString()});
        return l;
    }
    Receipts::Voucher voucher(const QString& doc, Money r, const QString& op = "admin")
    {
        Receipts::Voucher v;
        v.customerId = "00001";
        v.date = kDay;
        v.time = "15:00:00";
        v.settlement = "现金";
        v.handler = "张三";
        v.receipt = r;
        v.allocations.push_back({doc, r, Money()});
        v.operatorName = op;
        return v;
    }
    SupplierPayment::PaymentInput payment(Money amount)
    {
        SupplierPayment::PaymentInput in;
        in.providerId = "00001";
        in.settlement = "现金";
        in.handler = "张三";
        in.date = kDay;
        in.amountText = amount.toString();
        in.discountText = "0";
        in.useName = "admin";
        return in;
    }
    Money customerBalance() { return db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(); }
    QString dump()
    {
        QString out;
        for (const char* t : {"StockChange", "Stock", "PJ_CK", "PJ_RK", "KhFk", "GhsFk", "CustomerBasic", "ProvideBasic"}) {
            const ResultSet rs = db->select(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(t)));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
        }
        return out;
    }
};

}  // namespace

// A sale a later voucher paid in part, reversed or deleted: the voucher's
// share comes back to the voucher as its advance, its payment row points at
// the voucher itself, and the customer's balance loses exactly the sale.
TEST_P(PostingRulesTest, ACorrectedSaleGivesLaterVoucherSharesBack)
{
    for (const bool reverse : {true, false}) {
        SCOPED_TRACE(reverse ? "reverse posting" : "deletion");
        const QString id = reverse ? "CKR" : "CKD";
        purchase("RK" + id, {line("A", "1", "50")});
        const Money before = customerBalance();
        sale(id, {line("A", "1", "100")}, Money());
        ASSERT_EQ(customerBalance(), before + Money(100));
        const auto v = Receipts::postReceipt(*db, voucher(id, Money(60)), kNow);
        ASSERT_TRUE(v.posted) << v.error.toStdString() << v.refusal.toStdString();
        ASSERT_EQ(customerBalance(), before + Money(40));

        const auto r = reverse ? Sales::reversePosting(*db, id, "admin", kNow) : Sales::deleteDocument(*db, id, "录错", "admin", kNow);
        ASSERT_TRUE(r.done) << r.error.toStdString() << r.refusal.toStdString();
        EXPECT_EQ(customerBalance(), before - Money(60));
        EXPECT_EQ(db->scalar("select count(*) from KhFk where FkTo_ID = :v0", {id}).toInt(), 0);
        EXPECT_EQ(db->scalar("select mvalue(sum(Fk_je)) from KhFk where Fk_ID = :v0 and FkTo_ID = :v0", {v.number}).toMoney(), Money(60));
        EXPECT_EQ(db->scalar("select SS_je from PJ_CK where id = :v0", {v.number}).toMoney(), Money(60));
        expectBooksWhole(*db, reverse ? "after the reverse posting" : "after the deletion");
    }
}

// The payment dialog opened on a receipt that another station reverses
// before the payment is saved: the payment is refused and books nothing.
TEST_P(PostingRulesTest, APaymentOnAReceiptReversedMeanwhileIsRefused)
{
    addLine("RK1", "A", Money(2), Money(50));
    Purchasing::PurchaseSheet s;
    s.id = "RK1";
    s.date = kDay;
    s.supplierId = "00001";
    s.supplierName = "供货商1";
    s.warehouse = kW1;
    s.handler = "张三";
    s.settlement = "现金";
    s.operatorName = "admin";
    s.payable = s.owed = Money(100);
    ASSERT_TRUE(Purchasing::postReceipt(*db, s, {}, {}).posted);
    SupplierPayment::PaymentAllocation a(SupplierPayment::openReceipts(*db, "00001"));
    a.setPayment(Money(100));
    a.tick(0, true);
    ASSERT_TRUE(PurchaseCorrections::reversePosting(*db, "RK1", "admin", kNow).done);
    const QString before = dump();
    const auto r = SupplierPayment::postPayment(*db, payment(Money(100)), a, kNow);
    EXPECT_FALSE(r.posted);
    EXPECT_EQ(r.refusal, "单据[RK1]的欠款金额已经变化，请重新选择欠款单据！");
    EXPECT_EQ(dump(), before);
    expectBooksWhole(*db, "after the refused payment");
}

// Three handsets in stock, two of them with serials: a line without serial
// may take the one without, never a serial's batch.
TEST_P(PostingRulesTest, LinesWithoutSerialTakeOnlyBatchesWithoutSerial)
{
    using Inventory::SheetKind;
    struct Road {
        const char* name;
        std::function<Posting::PostResult(const QString& id, const QString& goods, Money q)> post;
    };
    const std::vector<Road> roads{
        {"sale",
         [&](const QString& id, const QString& g, Money q) {
             addLine(id, g, q, Money(200));
             return Sales::postSale(*db, saleSheet(id, Money(200) * q), {}, {});
         }},
        {"damage",
         [&](const QString& id, const QString& g, Money q) {
             addLine(id, g, q, Money(50));
             return Inventory::post(*db, stockSheet(SheetKind::Damage, id), {}, {});
         }},
        {"transfer",
         [&](const QString& id, const QString& g, Money q) {
             addLine(id, g, q, Money(50));
             return Inventory::post(*db, stockSheet(SheetKind::Transfer, id), {}, {});
         }},
        {"loan", [&](const QString& id, const QString& g, Money q) { return Lending::postLoan(*db, loan(id, q, "admin", g), {}, {}); }},
    };
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ++n;
        // A handset of its own: most pieces carry a serial.
        const QString h = QStringLiteral("H%1").arg(n);
        const QByteArray hc = h.toLatin1();
        const QByteArray sn1 = (h + "-SN1").toLatin1(), sn2 = (h + "-SN2").toLatin1();
        goods(hc.constData());
        purchase(QStringLiteral("RK%1").arg(n),
                 {line(hc.constData(), "1", "1000", sn1.constData()), line(hc.constData(), "1", "1000", sn2.constData()),
                  line(hc.constData(), "1", "900")});
        const QString before = dump();
        // Two pieces without serial: only one is not a serial's.
        const auto refused = road.post(QStringLiteral("X%1a").arg(n), h, Money(2));
        EXPECT_FALSE(refused.posted);
        EXPECT_TRUE(refused.refusal.startsWith("下列商品不带串号出库的数量大于没有串号的库存数量，请输入串号出库。"))
            << refused.refusal.toStdString() << refused.error.toStdString();
        EXPECT_TRUE(refused.refusal.contains("商品名称：" + h)) << refused.refusal.toStdString();
        EXPECT_EQ(dump(), before);
        db->execute("delete from T_Table");
        // One piece: the batch without serial goes, the serials stay.
        const auto posted = road.post(QStringLiteral("X%1b").arg(n), h, Money(1));
        ASSERT_TRUE(posted.posted) << posted.refusal.toStdString() << posted.error.toStdString();
        EXPECT_TRUE(StockBatches::serialInStock(*db, h + "-SN1", h, kW1).has_value());
        EXPECT_TRUE(StockBatches::serialInStock(*db, h + "-SN2", h, kW1).has_value());
        expectBooksWhole(*db, road.name);
    }
}

// An operator without the right of a posting is refused by the service
// itself, whatever calls it, and nothing is written.
TEST_P(PostingRulesTest, TheServicesCheckTheOperatorsRight)
{
    purchase("RK1", {line("A", "5", "50")});
    sale("CK1", {line("A", "1", "100")}, Money());
    const QString before = dump();
    const QString denied = Rights::deniedText();
    addLine("CK2", "A", Money(1), Money(100));
    EXPECT_EQ(Sales::postSale(*db, saleSheet("CK2", Money(100), "李四"), {}, {}).refusal, denied);
    addLine("BS1", "A", Money(1), Money(50));
    EXPECT_EQ(Inventory::post(*db, stockSheet(Inventory::SheetKind::Damage, "BS1", "李四"), {}, {}).refusal, denied);
    EXPECT_EQ(Lending::postLoan(*db, loan("JH1", Money(1), "李四"), {}, {}).refusal, denied);
    EXPECT_EQ(Receipts::postReceipt(*db, voucher("CK1", Money(10), "李四"), kNow).refusal, denied);
    EXPECT_EQ(Sales::deleteDocument(*db, "CK1", "录错", "李四", kNow).refusal, denied);
    EXPECT_EQ(Sales::reversePosting(*db, "CK1", "李四", kNow).refusal, denied);
    EXPECT_EQ(dump(), before);
    // Granted the sale right (the first of the group), the same sale posts.
    db->execute("update Users set U_Sale = '1' where U_Name = '李四'");
    EXPECT_TRUE(Sales::postSale(*db, saleSheet("CK2", Money(100), "李四"), {}, {}).posted);
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingRulesTest, QUTOVU_ENGINES);

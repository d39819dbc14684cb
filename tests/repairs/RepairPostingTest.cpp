// The repair order on both engines: numbering, holding and opening, the
// line rules and the posting service, over the procedure fixture's shop
// (P000001 bought in at 12 in 仓库1) with two repair items.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "BooksCheck.h"
#include "Engines.h"

#include "db/AccountBalance.h"
#include "db/DocumentNumbers.h"
#include "repairs/RepairItems.h"
#include "repairs/RepairOrder.h"

using Repairs::PostingSettings;
using Repairs::RepairSheet;

namespace {

// Takes repair orders from their first lines to the posted books. Lines are entered with part()
// and labour(), sheet() then adds a header whose paid amount is summed from those lines, and
// post() hands it to postRepair with the answer to any question. The results are read from PJ_CK,
// StockChange, Stock, KhFk and the customer's balance, and expectBooksWhole checks the books after
// postings. Held orders move between T_Table and TempSheet on the way. The last test runs on a
// generated shop history instead of the fixture.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class RepairPostingTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("update CustomerBasic set C_Name = :v0 where C_id = '00001'", {QStringLiteral("客户甲")});
        // 李四 is marked as stopped, which the staff search at the end of RepairItemsAndTheirStaging
        // depends on.
        db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('01','张三',0),('02','李四',1)");
        ASSERT_TRUE(Repairs::addItem(*db, {"R01", "换屏", "", Money(2), m("15.50"), m("5")}).isEmpty());
        ASSERT_TRUE(Repairs::addItem(*db, {"R02", "清洁", "", Money(1), m("12.75"), Money()}).isEmpty());
        // Ten pieces at 12 are the starting stock behind the costs and shortages below.
        purchase("RK1", {line("P000001", "10", "12")});
    }

    // wx_zt 0 marks a parts line. No amount is written, so totals of parts come from quantity
    // times price.
    void part(const QString& id, const char* goods, const char* sl, const char* dj)
    {
        db->execute("insert into T_Table(id,P_ID,SL,DJ,U_Name,wx_zt) values(:v0,:v1,:v2,:v3,'admin',0)", {id, goods, m(sl), m(dj)});
    }
    // A labour line through the item picker's staging, with a technician.
    void labour(const QString& id, const char* item, const char* hours, const char* charge, const char* tech = "张三")
    {
        // The fee staged is charge times hours, for example 15.50 x 2 = 31. Saving then turns the
        // staged row into a line in T_Table.
        Repairs::stageItem(*db, id, item, m(hours), m(charge), m(charge) * m(hours), "admin");
        ASSERT_TRUE(Repairs::saveStaged(*db, id, "admin").isEmpty());
        // The line just saved has the highest Auto_ID of this order, which is how the technician
        // reaches the right row.
        const Value last = db->scalar("select max(Auto_ID) from T_Table where id = :v0", {id});
        Repairs::setTechnician(*db, last.toInt(), tech);
    }

    RepairSheet sheet(const QString& id)
    {
        RepairSheet s;
        s.id = id;
        s.date = QDate(2027, 1, 10);
        s.time = "10:11:12";
        s.customerId = "00001";
        s.customerName = "客户甲";
        s.contact = "王五";
        s.phone = "13800000000";
        s.plate = "粤A12345";
        s.carType = "丰田";
        s.warehouse = "仓库1";
        s.handler = "张三";
        s.settlement = "现金";
        s.handOver = QDate(2027, 1, 12);
        s.operatorName = "admin";
        // The lines must already exist, because they are summed here. The other charge is not part
        // of this sum, so a test that sets s.other also has to set s.paid if nothing is to be
        // owed.
        s.paid = Repairs::totals(*db, id, Money()).total();
        return s;
    }

    // One answer serves for whatever the posting asks. With yes = false a posting that asks
    // something is given up, while one that asks nothing still goes through.
    Repairs::PostResult post(const RepairSheet& s, PostingSettings st = {}, bool yes = true)
    {
        Repairs::Answers a;
        a.confirmed = yes;
        return Repairs::postRepair(*db, s, st, a);
    }

    // A positive value is what the customer owes; a negative one is money paid ahead.
    Money balance() { return db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(); }
    int count(const QString& sql, const QString& id = QString())
    {
        return int(id.isEmpty() ? db->scalar(sql).toInt() : db->scalar(sql, {id}).toInt());
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RepairPostingTest, QUTOVU_ENGINES);

TEST_P(RepairPostingTest, PartsLeaveStockAtAverageCostAndLabourCarriesItsFeeAndCommission)
{
    part("WX1", "P000001", "3", "20");
    part("WX1", "P000002", "2", "30");  // no stock row in 仓库1
    labour("WX1", "R01", "2", "15.50");
    RepairSheet s = sheet("WX1");
    s.other = Money(5);
    s.paid = Money(100);  // total 60 + 60 + 31 + 5 = 156
    // The first setting lets goods leave without enough stock, which P000002 needs here because it
    // has none.
    const auto r = post(s, {true, false, false});
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();

    const ResultSet h = db->select("select dj_zt, YS_je, SS_je, XS_CB, pj_je, wx_je, Other_je, FK_xj, FK_czk, YFK_JE, U_Name, CarNO, CType,"
                                   " JC_Date_Time, Linkman, Tel, Date_Time, sm, HK_Date_Time from PJ_CK where id = 'WX1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, "dj_zt").toInt(), 4);
    EXPECT_EQ(h.at(0, "YS_je").toMoney(), Money(156));
    EXPECT_EQ(h.at(0, "XS_CB").toMoney(), Money(36 + 60));  // 3 x 12, and 2 x the price of the part without a row
    EXPECT_EQ(h.at(0, "pj_je").toMoney(), Money(120));
    EXPECT_EQ(h.at(0, "wx_je").toMoney(), Money(31));
    EXPECT_EQ(h.at(0, "Other_je").toMoney(), Money(5));
    // 现金 is the account chosen on the sheet, so the 100 counts as cash and the other two payment
    // columns stay zero.
    EXPECT_EQ(h.at(0, "FK_xj").toMoney(), Money(100));
    EXPECT_EQ(h.at(0, "FK_czk").toMoney(), Money());
    EXPECT_EQ(h.at(0, "YFK_JE").toMoney(), Money());
    EXPECT_EQ(h.at(0, "U_Name").toString(), "admin");
    EXPECT_EQ(h.at(0, "CarNO").toString(), "粤A12345");
    EXPECT_EQ(h.at(0, "JC_Date_Time").toString(), "2027-01-12");
    EXPECT_EQ(h.at(0, "Date_Time").toString(), "2027-01-10 10:11:12");
    EXPECT_EQ(h.at(0, "sm").toString(), "维修销售:[现金]收款于[客户甲]100.00元");
    EXPECT_EQ(h.at(0, "HK_Date_Time").toString(), "");

    // 10 bought less 3 sold. For P000002 the posting creates the missing stock row and takes it
    // from 0 to -2.
    EXPECT_EQ(stockOf("P000001"), Money(7));
    EXPECT_EQ(stockOf("P000002"), Money(-2));
    // With no average cost to go by, the new stock row takes the selling price of 30 as its cost.
    EXPECT_EQ(db->scalar("select Part_CB from Stock where P_ID = 'P000002' and W_Name = '仓库1'").toMoney(), Money(30));
    const ResultSet p = db->select("select Zt, Ztsm, Cb, KC_sl, Sl, Unit_SL, wx_zt, DW_ID, Personnel_Name from StockChange"
                                   " where id = 'WX1' and P_ID = 'P000001'");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.at(0, "Zt").toInt(), 6);
    EXPECT_EQ(p.at(0, "Ztsm").toString(), "维修销售");
    EXPECT_EQ(p.at(0, "Cb").toMoney(), Money(12));
    // This is the stock left after the movement, 10 - 3 = 7, and not the stock before it.
    EXPECT_EQ(p.at(0, "KC_sl").toMoney(), Money(7));
    EXPECT_EQ(p.at(0, "Unit_SL").toMoney(), Money(3));
    EXPECT_EQ(p.at(0, "wx_zt").toInt(), 0);
    EXPECT_EQ(p.at(0, "Personnel_Name").toString(), "张三");
    const ResultSet l = db->select("select Ztsm, Dj, Sl, Cb, KC_sl, ze, tc, Personnel_Name_wx, wx_zt from StockChange"
                                   " where id = 'WX1' and P_ID = 'R01'");
    ASSERT_EQ(l.rowCount(), 1);
    EXPECT_EQ(l.at(0, "Ztsm").toString(), "维修项目");
    EXPECT_EQ(l.at(0, "Dj").toMoney(), m("15.50"));
    EXPECT_EQ(l.at(0, "Sl").toMoney(), Money(2));
    // Labour is not goods: its movement row has neither a cost nor a remaining stock, just the fee
    // and the commission.
    EXPECT_EQ(l.at(0, "Cb").toMoney(), Money());
    EXPECT_EQ(l.at(0, "KC_sl").toMoney(), Money());
    EXPECT_EQ(l.at(0, "ze").toMoney(), Money(31));
    // The commission is the 5 set on the item; the line's 2 hours do not turn it into 10.
    EXPECT_EQ(l.at(0, "tc").toMoney(), Money(5));
    EXPECT_EQ(l.at(0, "Personnel_Name_wx").toString(), "张三");
    EXPECT_EQ(l.at(0, "wx_zt").toInt(), 1);
    // 156 due less 100 paid leaves 56 on the customer's balance.
    EXPECT_EQ(balance(), Money(56));
    // Posting uses up the working lines, so the same sheet cannot be taken from T_Table again.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", "WX1"), 0);
    // The extra flag goes with the -2 of P000002; the other two tests here that end with negative
    // stock pass it as well.
    expectBooksWhole(*db, "after a repair order", {true});
}

TEST_P(RepairPostingTest, ALabourOnlyOrderMovesNoStock)
{
    labour("WX2", "R02", "1", "12.75");
    // Counting the rows also catches a stock row created by mistake for the labour code R02.
    const int stockRows = count("select count(*) from Stock");
    const Money before = stockOf("P000001");
    RepairSheet s = sheet("WX2");
    // sheet() had filled in the full 12.75 as paid. Clearing it leaves the whole fee owing and
    // lets the test expect no payment row.
    s.paid = Money();
    const auto r = post(s);
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    EXPECT_EQ(db->scalar("select XS_CB from PJ_CK where id = 'WX2'").toMoney(), Money());
    EXPECT_EQ(db->scalar("select ze from StockChange where id = 'WX2'").toMoney(), m("12.75"));  // the staged fee, unchanged
    EXPECT_EQ(count("select count(*) from Stock"), stockRows);
    EXPECT_EQ(stockOf("P000001"), before);
    EXPECT_EQ(count("select count(*) from KhFk where Fk_ID = :v0", "WX2"), 0);  // paid 0: no payment row
    EXPECT_EQ(balance(), m("12.75"));
    expectBooksWhole(*db, "after a labour-only repair order");
}

TEST_P(RepairPostingTest, PaymentDebtAndRepaymentDate)
{
    struct Case {
        const char* id;
        const char* paid;
        const char* discount;
        bool ticked;
        Money balanceChange;
        const char* hk;
        int payments;
    };
    // Total 160 (8 parts at 20).
    const Case cases[] = {
        {"WXA", "150", "10", true, Money(), "", 1},              // paid = total - discount: nothing owed, no date
        {"WXB", "60", "0", true, Money(100), "2027-01-17", 1},   // a debt of 100 with the date
        {"WXC", "80", "0", false, Money(80), "", 1},             // no date unless ticked
    };
    for (const Case& c : cases) {
        // One piece at 160 gives each case the same total and takes just 3 of the 10 pieces over
        // the whole test.
        part(c.id, "P000001", "1", "160");
        RepairSheet s = sheet(c.id);
        s.paid = m(c.paid);
        s.discount = m(c.discount);
        s.repaymentDateTicked = c.ticked;
        s.repaymentDate = QDate(2027, 1, 17);
        // The debts pile up over the cases, from 0 to 100 to 180, so each change is measured from
        // the balance just before its posting.
        const Money before = balance();
        const auto r = post(s);
        ASSERT_TRUE(r.posted) << c.id << r.error.toStdString() << r.refusal.toStdString();
        // Total less discount less paid: 160 - 10 - 150 = 0, 160 - 60 = 100 and 160 - 80 = 80.
        EXPECT_EQ(balance() - before, c.balanceChange) << c.id;
        EXPECT_EQ(db->scalar("select HK_Date_Time from PJ_CK where id = :v0", {c.id}).toString(), c.hk) << c.id;
        EXPECT_EQ(count("select count(*) from KhFk where Fk_ID = :v0", c.id), c.payments) << c.id;
    }
    EXPECT_EQ(db->scalar("select sm from PJ_CK where id = 'WXC'").toString(), "维修销售:[现金]收款于[客户甲]80.00元");
    // The order records the account balance as it stood after its own payment. It equals the
    // current balance here because WXC was posted last.
    EXPECT_EQ(db->scalar("select dqje from PJ_CK where id = 'WXC'").toMoney(), AccountBalance::Getdqje(*db, "现金"));
    const ResultSet f = db->select("select Fk_je, FkTo_ID, zt, Yh_je, Personnel_Name from KhFk where Fk_ID = 'WXA'");
    // The payment row keeps the money received apart from the discount: 150 and 10, not 160.
    EXPECT_EQ(f.at(0, "Fk_je").toMoney(), Money(150));
    EXPECT_EQ(f.at(0, "FkTo_ID").toString(), "WXA");
    EXPECT_EQ(f.at(0, "zt").toInt(), 1);
    EXPECT_EQ(f.at(0, "Yh_je").toMoney(), Money(10));
    expectBooksWhole(*db, "after paid and owing repair orders");
}

TEST_P(RepairPostingTest, StockAndMinimumPriceChecksRefuseAskOrPass)
{
    // The minimum of 15 lies above the 14 charged below, so the price question can arise when its
    // setting is on.
    db->execute("update PartBasic set P_MinimumPrice = :v0 where P_ID = 'P000001'", {Money(15)});
    struct Case {
        const char* what;
        PostingSettings st;
        bool yes;
        const char* refusalStart;  // non-empty: refused
        int questions;
        bool posted;
    };
    // The settings are, in order, whether stock may go below zero, whether to ask about it first,
    // and whether to check the minimum price. Each of the first three cases triggers exactly one
    // of these reactions. The last one has the same shortage and the same low price but neither
    // check switched on, so it posts without a question.
    const Case cases[] = {
        {"Fkc off refuses", {false, true, false}, true, "下列配件库存数量小于销售数量。\r配件编码：P000001  库存数量：10  销售数量：12", 0, false},
        {"Fkc and CK_TS ask, No", {true, true, false}, false, "", 1, false},
        {"a price below the minimum asks, No", {true, false, true}, false, "", 1, false},
        {"Fkc without CK_TS passes", {true, false, false}, true, "", 0, true},
    };
    for (const Case& c : cases) {
        // Twelve are wanted with 10 in stock, and the price is 1 below the minimum.
        part("WXS", "P000001", "12", "14");
        labour("WXS", "R02", "20", "1");  // a labour code never counts as goods
        const RepairSheet s = sheet("WXS");
        // Preparing alone shows the refusal or the questions; post() then goes through the same
        // checks with an answer.
        const auto p = Repairs::prepareRepair(*db, s, c.st);
        // Only the beginning of the refusal is compared. An empty start means that no refusal may
        // come at all.
        if (*c.refusalStart)
            EXPECT_TRUE(p.refusal.startsWith(QString::fromUtf8(c.refusalStart))) << c.what << ": " << p.refusal.toStdString();
        else
            EXPECT_TRUE(p.refusal.isEmpty()) << c.what << ": " << p.refusal.toStdString();
        EXPECT_EQ(p.questions.size(), c.questions) << c.what;
        const QString before = dump();
        const auto r = post(s, c.st, c.yes);
        EXPECT_EQ(r.posted, c.posted) << c.what;
        if (!c.posted) {
            EXPECT_EQ(dump(), before) << c.what;
            // A posting that did not go through keeps its lines. Left there, they would join those
            // of the next case under the same number, making 24 pieces instead of 12.
            db->execute("delete from T_Table where id = 'WXS'");
        }
    }
    // 10 - 12 = -2, and the movement row records the same figure.
    EXPECT_EQ(stockOf("P000001"), Money(-2));
    EXPECT_EQ(db->scalar("select KC_sl from StockChange where id = 'WXS' and wx_zt = 0").toMoney(), Money(-2));
    expectBooksWhole(*db, "after a repair order into negative stock", {true});
}

TEST_P(RepairPostingTest, TheSheetsOwnRefusalsChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void(RepairSheet&)> change;
        const char* refusal;
        Posting::Focus focus;
    };
    part("WXR", "P000001", "1", "20");
    // Each case spoils one thing on a sheet that could otherwise be posted, so the message and the
    // field to focus belong to that one fault. In the last case 20.01 is paid on a total of 20,
    // which gives a debt of -0.01.
    const Case cases[] = {
        {"no lines", [](RepairSheet& s) { s.id = "WXEMPTY"; }, "请选择待换配件或维修项目！", Posting::Focus::Grid},
        {"no customer", [](RepairSheet& s) { s.customerId.clear(); }, "请选择客户！", Posting::Focus::Partner},
        {"no warehouse", [](RepairSheet& s) { s.warehouse.clear(); }, "请选择出货仓库！", Posting::Focus::Warehouse},
        {"no handler", [](RepairSheet& s) { s.handler.clear(); }, "请选择经办人！", Posting::Focus::Handler},
        {"no account", [](RepairSheet& s) { s.settlement.clear(); }, "请选择付款方式！", Posting::Focus::Settlement},
        {"a debt of -0.01", [](RepairSheet& s) { s.paid = m("20.01"); }, "欠款金额不能为负数，请调整后再保存！", Posting::Focus::Amount},
    };
    // One dump is enough for all the cases, because none of them may change anything.
    const QString before = dump();
    for (const Case& c : cases) {
        RepairSheet s = sheet("WXR");
        c.change(s);
        const auto r = post(s);
        EXPECT_FALSE(r.posted) << c.what;
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }
    EXPECT_EQ(dump(), before);
}

TEST_P(RepairPostingTest, AnOperatorWithoutTheRepairRightCannotPost)
{
    // A single position of the rights text is 0. The sheet itself is complete, so the refusal has
    // to come from the operator.
    db->execute("update Users set U_Kc = '10111111111111111' where U_Name = '张三'");
    part("WXU", "P000001", "1", "20");
    RepairSheet s = sheet("WXU");
    s.operatorName = "张三";
    const QString before = dump();
    const auto r = post(s);
    EXPECT_FALSE(r.posted);
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_EQ(dump(), before);
}

TEST_P(RepairPostingTest, NumbersCountPostedHeldAndAbandonedSheetsOfTheDay)
{
    const QDate day(2027, 1, 10);
    const QDateTime at(day, QTime(10, 23, 45));
    EXPECT_EQ(Repairs::nextRepairOrderNo(*db, day, at), "WX2027011045-0001");
    // Asking for the next number does not take it: this second call still gives 0001. A number
    // counts as used once something is stored under it.
    const QString first = Repairs::nextRepairOrderNo(*db, day, at);
    part(first, "P000001", "1", "20");
    // Holding moves the lines out of T_Table into TempSheet, so the sequence must look there too.
    Repairs::holdRepair(*db, sheet(first));
    // The seconds change, the sequence goes on after the held order.
    EXPECT_EQ(Repairs::nextRepairOrderNo(*db, day, at.addSecs(7)), "WX2027011052-0002");
    // A stopped program left lines under the next number: not inherited.
    part("WX2027011003-0002", "P000001", "1", "20");
    // This number exists only in the picker's staging table T_Table1. It is the highest so far, so
    // 0004 follows.
    Repairs::stageItem(*db, "WX2027011009-0003", "R01", Money(1), Money(1), Money(1), "admin");
    EXPECT_EQ(Repairs::nextRepairOrderNo(*db, day, at), "WX2027011045-0004");
    // A posted order counts; another day starts again.
    part("WX2027011045-0009", "P000001", "1", "20");
    ASSERT_TRUE(post(sheet("WX2027011045-0009")).posted);
    // With both working tables empty, the 0009 can be known just from the posted order, and the
    // next number is 0010.
    db->execute("delete from T_Table");
    db->execute("delete from T_Table1");
    EXPECT_EQ(Repairs::nextRepairOrderNo(*db, day, at), "WX2027011045-0010");
    // The day argument decides the date part and the sequence; the clock time, still on the 10th,
    // gives only the seconds 45.
    EXPECT_EQ(Repairs::nextRepairOrderNo(*db, day.addDays(1), at), "WX2027011145-0001");
    // Two open sheets of this program never share a number.
    const QString a = Repairs::reserveRepairOrderNo(*db, day, at);
    // Nothing is stored between the two calls, so the reservation itself must keep the numbers
    // apart.
    const QString b = Repairs::reserveRepairOrderNo(*db, day, at);
    EXPECT_NE(a, b);
    // Both numbers are given back so that they do not stay reserved for later tests in the same
    // program.
    DocumentNumbers::release(a);
    DocumentNumbers::release(b);
}

TEST_P(RepairPostingTest, HoldingReplacesAndOpeningBringsTheHeldOrderBack)
{
    const QString id = "WX2027011045-0001";
    part(id, "P000001", "2", "20");
    labour(id, "R01", "2", "15.50");
    RepairSheet s = sheet(id);
    s.invoice = "FP1";
    Repairs::holdRepair(*db, s);
    // The lines leave T_Table when the order is held, which is why opening it has to bring them
    // back.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", id), 0);
    // Held again (opened, one line more): the earlier held rows are replaced.
    Repairs::openHeld(*db, "WX2027011045-0002", id, "admin");
    // Two lines came back from the held order and this makes three. Holding again must leave 3
    // rows, not 2 + 3 = 5.
    part(id, "P000001", "1", "25");
    Repairs::holdRepair(*db, s);
    EXPECT_EQ(count("select count(*) from TempSheet where id = :v0", id), 3);
    // Lines left under the held number are not doubled when it is opened.
    part(id, "P000001", "9", "9");
    // The sheet on screen has a line of its own, which must disappear when the held order takes
    // its place.
    part("WX2027011045-0002", "P000001", "1", "1");
    Repairs::openHeld(*db, "WX2027011045-0002", id, "admin");
    // Three held lines, without the 9 x 9 line that was lying under the same number.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", id), 3);
    EXPECT_EQ(count("select count(*) from T_Table where id = 'WX2027011045-0002'"), 0);
    const Repairs::HeldHead h = Repairs::heldHead(*db, id);
    EXPECT_EQ(h.date, QDate(2027, 1, 10));
    EXPECT_EQ(h.customerId, "00001");
    EXPECT_EQ(h.warehouse, "仓库1");
    EXPECT_EQ(h.handler, "张三");
    EXPECT_EQ(h.invoice, "FP1");
    EXPECT_EQ(count("select count(*) from TempSheet where id = :v0 and Savezt = 0", id), 3);  // still held
    // Posted: the held rows are done, the order dated with the held date.
    Repairs::setTechnician(*db, db->scalar("select Auto_ID from T_Table where id = :v0 and wx_zt = 1", {id}).toInt(), "张三");
    // sheet() sums the reopened lines, 40 + 25 + 31 = 96, so this order is posted fully paid.
    RepairSheet posted = sheet(id);
    posted.date = h.date;
    // With the time left empty the posting supplies one itself, so the test compares just the date
    // at the start of Date_Time.
    posted.time.clear();
    ASSERT_TRUE(post(posted).posted);
    // The held rows are not deleted on posting; Savezt moves from 0 to 1 on all three.
    EXPECT_EQ(count("select count(*) from TempSheet where id = :v0 and Savezt = 1", id), 3);
    EXPECT_TRUE(db->scalar("select Date_Time from PJ_CK where id = :v0", {id}).toString().startsWith("2027-01-10 "));
    expectBooksWhole(*db, "after a held repair order posted");
}

TEST_P(RepairPostingTest, AnOpenedQuotationGetsTheNewNumber)
{
    // The labour row binds :v4 twice, as price and as amount, since one hour at 12.75 is also
    // 12.75.
    db->execute("insert into Quotations(id,Date_Time,C_ID,C_Name,P_ID,P_Name,sl,dj,zje,P_bz,WX_ZT) values"
                "('GJ1','2027-01-01','00001','客户甲','P000001','p',:v0,:v1,:v2,'换',0),"
                "('GJ1','2027-01-01','00001','客户甲','R02','清洁',:v3,:v4,:v4,'',1)",
                {Money(2), Money(20), Money(40), Money(1), m("12.75")});
    // A line on the sheet being replaced. It must go, and its amount of 1 must not turn up in the
    // new total.
    part("WXOLD", "P000001", "1", "1");
    EXPECT_EQ(Repairs::openQuotation(*db, "WXOLD", "GJ1", "WXNEW", "admin"), "00001");
    EXPECT_EQ(count("select count(*) from T_Table where id = 'WXOLD'"), 0);
    // 2 x 20 for the part, 12.75 for the labour and 3 other charge make 55.75.
    EXPECT_EQ(Repairs::totals(*db, "WXNEW", Money(3)).total(), Money(40) + m("12.75") + Money(3));
    EXPECT_EQ(count("select count(*) from Quotations"), 2);
}

TEST_P(RepairPostingTest, PostingHoldingAndOpeningFailedAtEachStatementLeaveTheDatabaseAsItWas)
{
    const QString id = "WX2027011045-0001";
    part(id, "P000001", "3", "20");
    part(id, "P000002", "1", "20");
    labour(id, "R01", "2", "15.50");
    // The header is filled in before the steps run, because holding empties T_Table. Of 60 + 20 +
    // 31 = 111 only 50 is paid, so the posting also has to write a debt and its repayment date.
    RepairSheet s = sheet(id);
    s.paid = Money(50);
    s.repaymentDateTicked = true;
    s.repaymentDate = QDate(2027, 2, 1);
    // The order of the steps matters: holding takes the lines away, opening brings them back, and
    // posting needs them there.
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"hold", [&] { Repairs::holdRepair(*db, s); return true; }},
        {"open", [&] { Repairs::openHeld(*db, "WX2027011045-0002", id, "admin"); return true; }},
        {"post", [&] {
             const auto r = post(s, {true, false, false});
             // A refusal would come back in every round, however high n goes. The exception is not
             // a DbError, so it passes the catch below and ends the test at once with the reason.
             if (!r.posted && r.error.isEmpty()) throw std::runtime_error(r.refusal.toStdString());
             return r.posted;
         }},
    };
    for (const auto& [what, step] : steps) {
        const QString before = dump();
        int failed = 0;
        // n moves the failure one statement further each round until the step gets through without
        // meeting it.
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            bool done = false;
            try {
                // A posting can report a failed statement through its result instead of throwing,
                // so both ways must count as not done.
                done = step();
            } catch (const DbError&) {
            }
            // Switched off before dump(), whose own reading must not fail.
            db->failAtStatement(0);
            if (done) break;
            ++failed;
            ASSERT_EQ(dump(), before) << what << " statement " << n;
            ASSERT_LT(n, 300) << what;
        }
        // More than one failed round shows that the step consists of several statements, which is
        // where a half-finished change could be left behind.
        EXPECT_GT(failed, 1) << what;
    }
    expectBooksWhole(*db, "after the failed postings", {true});
}

TEST_P(RepairPostingTest, RepairItemsAndTheirStaging)
{
    // The first refusal is for a code in use, the second for a new code with a name in use, and
    // the third for a code of blanks.
    EXPECT_EQ(Repairs::addItem(*db, {"R01", "新名", "", Money(1), Money(), Money()}), "该维修代码已经存在，请重新输入！");
    EXPECT_EQ(Repairs::addItem(*db, {"R09", "换屏", "", Money(1), Money(), Money()}), "该维修名称已经存在，请重新输入！");
    EXPECT_EQ(Repairs::addItem(*db, {" ", "x", "", Money(1), Money(), Money()}), "维修代码不能为空，请重新输入！");
    // HP are the initials of huan ping, the reading of 换屏. The search finds them in lower case
    // too, and an empty text lists both items.
    EXPECT_EQ(db->scalar("select R_NameShort from RepairBasic where R_ID = 'R01'").toString(), "HP");
    EXPECT_EQ(Repairs::searchItems(*db, "hp").rowCount(), 1);
    EXPECT_EQ(Repairs::searchItems(*db, "").rowCount(), 2);

    const QString before = dump();
    EXPECT_EQ(Repairs::saveStaged(*db, "WXI", "admin"), "还没有选择维修项目，请先选择维修项目再保存！");
    EXPECT_EQ(dump(), before);
    // 2 hours at 15.50 stage 31.00; new hours recompute the fee, a typed fee stays.
    Repairs::stageItem(*db, "WXI", "R01", Money(2), m("15.50"), m("15.50") * Money(2), "admin");
    const ResultSet st = Repairs::stagedItems(*db, "WXI");
    ASSERT_EQ(st.rowCount(), 1);
    EXPECT_EQ(st.at(0, "ze").toMoney(), Money(31));
    // New hours overwrite the staged fee: 3 x 15.50 = 46.50.
    Repairs::setStagedHours(*db, st.at(0, "Auto_ID").toInt(), Money(3));
    EXPECT_EQ(Repairs::stagedItems(*db, "WXI").at(0, "ze").toMoney(), m("46.50"));
    // The typed 12.75 does not match the hours and charge. It must be carried into the line as it
    // is, not worked out again when saving.
    Repairs::setStagedFee(*db, st.at(0, "Auto_ID").toInt(), m("12.75"));
    ASSERT_TRUE(Repairs::saveStaged(*db, "WXI", "admin").isEmpty());
    const ResultSet l = Repairs::labourLines(*db, "WXI");
    ASSERT_EQ(l.rowCount(), 1);
    EXPECT_EQ(l.at(0, "ze").toMoney(), m("12.75"));
    EXPECT_EQ(l.at(0, "sl").toMoney(), Money(3));
    // Saving empties the staging for this order, so a second save could not add the same item
    // twice.
    EXPECT_EQ(count("select count(*) from T_Table1 where id = 'WXI'"), 0);
    // Labour line rules on the sheet.
    Repairs::setLabourHours(*db, l.at(0, "Auto_ID").toInt(), Money(2));
    // Changing the hours on the sheet replaces the typed fee: 2 x 15.50 = 31.
    EXPECT_EQ(Repairs::labourLines(*db, "WXI").at(0, "ze").toMoney(), Money(31));
    part("WXI", "P000001", "1", "20");
    const int64_t partId = Repairs::partLines(*db, "WXI").at(0, "Auto_ID").toInt();
    // A refused quantity returns its message, an accepted one an empty text.
    EXPECT_EQ(Repairs::setPartQuantity(*db, partId, m("1.5")), "配件数量只能是整数！");
    EXPECT_TRUE(Repairs::setPartQuantity(*db, partId, Money(4)).isEmpty());
    // 4 x 20 for the part, 31 for the labour and 1 other charge, 112 in all.
    EXPECT_EQ(Repairs::totals(*db, "WXI", Money(1)).total(), Money(80 + 31 + 1));

    // The staff search never lists a stopped employee.
    EXPECT_EQ(Repairs::searchStaff(*db, "").rowCount(), 1);
    // 李四 matches the text but is stopped, so even a direct search does not show him.
    EXPECT_EQ(Repairs::searchStaff(*db, "李").rowCount(), 0);
    EXPECT_EQ(Repairs::searchStaff(*db, "张").rowCount(), 1);
}

TEST_P(RepairPostingTest, CustomerBalanceAndVehicles)
{
    // Negative means paid ahead; the caption says so and the amount is shown without its sign.
    db->execute("update CustomerBasic set C_Money = :v0 where C_id = '00001'", {Money(-50)});
    db->execute("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00001','粤A1','丰田'),('00002','粤B2','本田'),('00002','粤B3','大众')");
    const Repairs::Customer c = Repairs::customer(*db, "00001");
    EXPECT_EQ(c.balanceCaption(), "客户预付：");
    EXPECT_EQ(c.balanceShown().format(2), "50.00");
    // Only the plates of the customer asked for are returned. vehicle() goes the other way, from a
    // plate to its owner and car type.
    EXPECT_EQ(Repairs::plates(*db, "00002"), QStringList({"粤B2", "粤B3"}));
    const Repairs::Vehicle v = Repairs::vehicle(*db, "粤B3");
    EXPECT_TRUE(v.found);
    EXPECT_EQ(v.customerId, "00002");
    EXPECT_EQ(v.carType, "大众");
    // An unknown plate is reported through the found flag.
    EXPECT_FALSE(Repairs::vehicle(*db, "粤Z0").found);
}

// The shop history posts its repair orders through the service: they are
// there, and the books stay whole.
TEST(RepairHistoryTest, TheGeneratedHistoryPostsRepairOrdersAndKeepsTheBooksWhole)
{
    // Declared before the connection and therefore destroyed after it, so the database is closed
    // before the home that holds its file goes away.
    TestHome home;
    DbConnection db(home.file("history.db"));
    ShopHistory::Size size;
    // Large enough for the generated movements to include repair orders with labour as well as
    // parts.
    size.goods = 60;
    size.movements = 6000;
    size.serials = 300;
    size.warehouses = 2;
    size.customers = 10;
    size.suppliers = 4;
    size.days = 60;
    ShopHistory::generate(db, size);
    // The checks ask for a minimum, not an exact count, so changes in the generated mix do not
    // break them as long as orders, labour lines and parts lines all occur.
    EXPECT_GT(db.scalar("select count(*) from PJ_CK where dj_zt = 4").toInt(), 10);
    EXPECT_GT(db.scalar("select count(*) from StockChange where Zt = 6 and wx_zt = 1").toInt(), 10);
    EXPECT_GT(db.scalar("select count(*) from StockChange where Zt = 6 and wx_zt = 0").toInt(), 5);
    expectBooksWhole(db, "after the generated history");
}

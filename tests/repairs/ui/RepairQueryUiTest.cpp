// The repair query through Qt Test: the tabs' lists over posted repair
// orders, the period shortcut "所有", the jumps between the tabs.

#include "StartupUiSupport.h"

#include "GridPrintText.h"

#include "SalesUiFixture.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ReportFrame.h"
#include "repairs/RepairItems.h"
#include "repairs/RepairOrder.h"
#include "repairs/ui/RepairQueryScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Each test starts with two posted repair orders: an old one with a part and labour, and one dated
// today with labour alone. Both owe 5.00, which is what the debts check relies on.
class RepairQueryUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        // There is no where clause, so the flag is set on every staff row, including 张三, who is
        // made technician of both orders below.
        db().execute("update PersonnelBasic set Personnel_Repair = 1");
        ASSERT_TRUE(Repairs::addItem(db(), {"R01", "换屏", "", Money(2), m("15.50"), Money(5)}).isEmpty());
        post("WX2025011045-0001", QDate(2025, 1, 10), "00001", true);
        // The number is taken from the store for today's date, while the first order has a fixed
        // number and date. The tab opens on today's orders, so exactly one of the two is listed
        // until the period is widened.
        post(Repairs::nextRepairOrderNo(db(), QDate::currentDate()), QDate::currentDate(), "00002", false);
    }
    // Builds an order the way the sheet does: an optional part row, a staged labour line that is
    // then saved, the technician, and finally the posting. The lines must be in T_Table before the
    // totals are read. With the part the total is 20 + 31 = 51 and 46 is paid; without it the
    // total is 31 and 26 is paid.
    void post(const QString& id, const QDate& date, const QString& cid, bool withPart)
    {
        if (withPart)
            db().execute("insert into T_Table(id,P_ID,SL,DJ,U_Name,wx_zt) values(:v0,'P000001',:v1,:v2,'admin',0)", {id, Money(1), Money(20)});
        // The amount is handed in ready made: 2 hours at 15.50 give 31.
        Repairs::stageItem(db(), id, "R01", Money(2), m("15.50"), Money(31), "admin");
        ASSERT_TRUE(Repairs::saveStaged(db(), id, "admin").isEmpty());
        // The labour line was saved after the part, so the highest Auto_ID of this order is the
        // labour row, and the part keeps no technician.
        Repairs::setTechnician(db(), db().scalar("select max(Auto_ID) from T_Table where id = :v0", {id}).toInt(), "张三");
        Repairs::RepairSheet s;
        s.id = id;
        s.date = date;
        s.customerId = cid;
        s.customerName = db().scalar("select C_Name from CustomerBasic where C_ID = :v0", {cid}).toString();
        s.plate = "粤A1";
        s.carType = "丰田";
        s.warehouse = "仓库1";
        s.handler = "张三";
        s.settlement = "现金";
        s.handOver = date;
        s.operatorName = "admin";
        // Paying 5 less than the total leaves the same debt on either order, whatever lines it
        // has.
        s.paid = Repairs::totals(db(), id, Money()).total() - Money(5);
        Posting::Answers a;
        a.confirmed = true;
        const auto r = Repairs::postRepair(db(), s, {true, false, false}, a);
        ASSERT_TRUE(r.posted) << r.refusal.toStdString() << r.error.toStdString();
    }
    // Finds the shortcut by its visible text in the menus below the tab's frame and triggers the
    // first match. A text that is not found is reported as a failure and leaves the period as it
    // was.
    static void period(TF_wx_cx& q, TF_wx_cx::Page page, const char* name)
    {
        for (QMenu* menu : q.tabs[page].frame->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromUtf8(name)) {
                    a->trigger();
                    return;
                }
        ADD_FAILURE() << name;
    }
};

}  // namespace

TEST_F(RepairQueryUiTest, TabsListTheOrdersAndJumpWithNumberOrTechnicianAndPeriod)
{
    TF_wx_cx q(db());
    q.show();
    EXPECT_EQ(q.tabs[TF_wx_cx::Orders].grid->rowCount(), 1);  // today's
    period(q, TF_wx_cx::Orders, "所有");
    EXPECT_EQ(q.tabs[TF_wx_cx::Orders].frame->DateTimePicker1->date(), QDate(2000, 1, 1));
    ASSERT_EQ(q.tabs[TF_wx_cx::Orders].grid->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&q, "F_wx_cx.png"));
    const QString printed =
        printedGridText(home.file("repairs.pdf"), [&] { q.tabs[TF_wx_cx::Orders].frame->SpeedButton12->click(); });
    EXPECT_TRUE(printed.contains("维修")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("记录数")) << printed.toStdString();

    // The older order's labour, with the orders tab's period.
    DataGrid* orders = q.tabs[TF_wx_cx::Orders].grid;
    // Row 1 is the older order, as the number expected in the labour tab confirms. The jump reads
    // the current row, so it must be set first.
    orders->setCurrent(1);
    q.showOrderLines(TF_wx_cx::Orders, TF_wx_cx::Labour);
    EXPECT_EQ(q.PageControl1->currentIndex(), int(TF_wx_cx::Labour));
    EXPECT_EQ(q.tabs[TF_wx_cx::Labour].number->text(), "WX2025011045-0001");
    EXPECT_EQ(q.tabs[TF_wx_cx::Labour].frame->DateTimePicker1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(q.tabs[TF_wx_cx::Labour].grid->rowCount(), 1);
    // The second jump starts from the labour line instead of the order, and still has to reach the
    // part of the same order.
    q.showOrderLines(TF_wx_cx::Labour, TF_wx_cx::Parts);
    EXPECT_EQ(q.tabs[TF_wx_cx::Parts].grid->rowCount(), 1);
    EXPECT_EQ(q.tabs[TF_wx_cx::Parts].grid->currentValue("P_ID").toString(), "P000001");

    // Debts, whatever the period: both orders owe 5.00.
    period(q, TF_wx_cx::Orders, "今天");
    EXPECT_EQ(orders->rowCount(), 1);
    q.CheckBox1->click();
    EXPECT_EQ(orders->rowCount(), 2);

    // The technician's work, and from it the technician's labour lines.
    q.PageControl1->setCurrentIndex(TF_wx_cx::Performance);
    period(q, TF_wx_cx::Performance, "所有");
    DataGrid* perf = q.tabs[TF_wx_cx::Performance].grid;
    ASSERT_EQ(perf->rowCount(), 1);
    // One labour line from either order makes 2, and their amounts make 31 + 31 = 62. The part's
    // 20 is not in the technician's sum.
    EXPECT_EQ(perf->currentValue("cs").toInt(), 2);
    EXPECT_EQ(perf->currentValue("zje").toMoney(), Money(62));
    EXPECT_TRUE(saveScreenshot(&q, "F_wx_cx_performance.png"));
    // The earlier jump left the old order's number in this box. It is emptied so that the two
    // lines expected below can come from both orders.
    q.tabs[TF_wx_cx::Labour].number->clear();
    q.showTechnicianLabour();
    EXPECT_EQ(q.tabs[TF_wx_cx::Labour].person->currentText(), "张三");
    EXPECT_EQ(q.tabs[TF_wx_cx::Labour].grid->rowCount(), 2);
}

// The return sheet and the sales and returns query through Qt Test: a sale
// comes back by its serial, the query shows both in its four views and takes
// the return back out of the books.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "goods/ui/LineDialogs.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ReverseDialogs.h"
#include "kit/ui/PeriodShortcuts.h"
#include "sales/SalePosting.h"
#include "sales/ui/ReturnSheet.h"
#include "sales/ui/SalesQueryScreen.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "SalesUiFixture.h"

// Takes goods back on the return sheet, then lists, reverses and deletes documents on the query
// screen, comparing what the screens show with the database. SetUp() posts one sale of today, and
// each test builds on it. Outside the sheet, a document is made in two steps: p_Insert_Table adds
// its lines under a number, then Sales::postSale or Sales::postReturn books that same number.
// Modal dialogs are worked by callbacks that must be registered with whenModal before the key or
// click that opens them.
class ReturnAndQueryUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        nameSecondCustomer();

        // Today's sale to 华强商店: SN1 at 1200 and five P000001 at 10.
        const auto line = [&](const char* goods, const char* sl, const char* dj, const char* ch) {
            db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                     {sale, goods, Money::parse(QString::fromLatin1(sl)), Money::parse(QString::fromLatin1(dj)), "admin", QString(),
                      db().scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString(), QString(), QString(), Money(1),
                      QString::fromLatin1(ch), QString(), QString(), 0});
        };
        line("P000000", "1", "1200", "SN1");
        line("P000001", "5", "10", "");
        Sales::SaleSheet s1;
        s1.id = sale;
        s1.date = QDate::currentDate();
        s1.customerId = "00002";
        s1.customerName = "华强商店";
        s1.warehouse = "仓库1";
        s1.handler = "张三";
        s1.settlement = "现金";
        s1.operatorName = "admin";
        // 1 × 1200 + 5 × 10 = 1250, received in full, so the customer owes nothing on this sale.
        s1.due = s1.received = Money(1250);
        const auto r = Sales::postSale(db(), s1, {}, {});
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on a
        // sale that was not posted.
        ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    }
    const QString sale = QStringLiteral("CK-UI-1");
};

TEST_F(ReturnAndQueryUiTest, ASoldSerialComesBackAtThePricePaidAndPosts)
{
    TF_S_XSTH sheet(db());
    sheet.show();
    EXPECT_EQ(sheet.objectName(), "F_S_XSTH");
    EXPECT_EQ(sheet.windowTitle(), "销售退货");
    // Posting gives the sheet a new number; this one is kept to find the posted return and to show
    // that the number changed.
    const QString first = sheet.sheetId();
    EXPECT_TRUE(first.startsWith("XT" + QDate::currentDate().toString("yyyyMMdd") + "01-")) << first.toStdString();
    EXPECT_FALSE(sheet.CheckBox1->isVisible());
    EXPECT_FALSE(sheet.CheckBox3->isVisible());
    sheet.CheckBox2->setChecked(false);

    // No warehouse is needed for the serial box; a serial never sold is refused.
    QTest::keyClicks(sheet.Edit6, "SN2");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "串号没有销售过，不能退货，请重新输入！");
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 0);

    // SN1 was sold to 华强商店: taking it back for another customer asks first.
    sheet.SelectKH("00001");
    // The queued no leaves the line out, so the grid stays empty. Once 00002, the buyer, is
    // selected, the same serial goes in without an answer being queued.
    msgs.answers.push_back(false);
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 0);

    sheet.SelectKH("00002");
    // keyClicks types into whatever the box holds, so this relies on Edit6 being emptied, or its
    // text selected, after a refused serial.
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(sheet.DBGridEh1->currentValue("CH").toString(), "SN1");
    // No price was typed: 1200 comes from the sale of SN1 in SetUp().
    EXPECT_EQ(sheet.AdvEdit1->value(), Money(1200));
    // findText() gives -1 for an entry that is not in the list, and setCurrentIndex(-1) leaves the
    // box without a choice, so a missing entry shows up only later, when the sheet is saved.
    sheet.AdvComboBox1->setCurrentIndex(sheet.AdvComboBox1->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("现金"));
    EXPECT_TRUE(saveScreenshot(&sheet, "F_S_XSTH.png"));

    // The print shows the number, the customer and the line.
    {
        ReportHost host;
        sheet.setUpReport(host);
        const QString pdf = home.file("xsthd.pdf");
        ASSERT_TRUE(host.exportPdf(pdf));
        QProcess p;
        // Needs the pdftotext program on the path; "-" sends the text to standard output. If the
        // program cannot start, waitForFinished() returns false and the test stops here.
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(first)) << text.toStdString();
        EXPECT_TRUE(text.contains("华强商店")) << text.toStdString();
        EXPECT_TRUE(text.contains("SN1")) << text.toStdString();
    }

    // Paying back more than the return is refused before the prompt.
    sheet.AdvEdit2->setValue(Money(1300));
    QTest::keyClick(&sheet, Qt::Key_F5);
    EXPECT_EQ(msgs.last(), "欠款金额不能为负数，请调整后再保存！");
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {first}).toInt(), 0);

    sheet.AdvEdit2->setValue(Money(1200));
    bool prompted = false;
    // The key click below does not return until the dialog is closed, so the handler must be in
    // place first. The prompted flag matters because the checks inside would be skipped silently
    // if the dialog never opened.
    whenModal("F_Hint", [&](QWidget* w) {
        auto* hint = static_cast<TF_Hint*>(w);
        prompted = true;
        EXPECT_EQ(hint->Label1->text(), "本单应付金额：");
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
    QTest::keyClick(&sheet, Qt::Key_F5);
    EXPECT_TRUE(prompted);
    // A return is booked with its amount negated: 1200 paid back is stored as -1200.
    EXPECT_EQ(db().scalar("select YS_je from PJ_CK where id = :v0 and dj_zt = 2", {first}).toMoney(), Money(-1200));
    // Posting the return also touches the sale's own movement: its T_SL is zero once the serial is
    // back.
    EXPECT_EQ(db().scalar("select T_SL from StockChange where id = :v0 and ch = 'SN1'", {sale}).toMoney(), Money());
    EXPECT_NE(sheet.sheetId(), first);
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 0);
}

TEST_F(ReturnAndQueryUiTest, TheQueryShowsSaleAndReturnInFourViewsAndReversesTheReturn)
{
    // Two of the five P000001 come back.
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {"XT-UI-1", "P000001", Money(2), Money(10), "admin", QString(),
              db().scalar("select P_Unit from PartBasic where P_ID = 'P000001'").toString(), QString(), QString(), Money(1), QString(),
              QString(), QString(), 0});
    Sales::SaleSheet r;
    r.id = "XT-UI-1";
    r.date = QDate::currentDate();
    r.customerId = "00002";
    r.customerName = "华强商店";
    r.warehouse = "仓库1";
    r.handler = "张三";
    r.settlement = "现金";
    r.operatorName = "admin";
    r.due = r.received = Money(20);
    ASSERT_TRUE(Sales::postReturn(db(), r, {}).posted);

    TF_S_XS_TH q(db());
    q.resize(1100, 640);
    q.show();
    EXPECT_EQ(q.objectName(), "F_S_XS_TH");
    // The document view has Edit2 off and SpeedButton5, the reversal of the current document, on;
    // the loop below checks that the other three views have it the other way round.
    EXPECT_FALSE(q.Edit2->isEnabled());
    EXPECT_TRUE(q.SpeedButton5->isEnabled());
    q.SpeedButton7->click();
    ASSERT_EQ(q.DBGridEh1->rowCount(), 2);
    q.DBGridEh1->setCurrent(0);
    EXPECT_FALSE(q.DetailId->text().isEmpty());
    EXPECT_TRUE(saveScreenshot(&q, "F_S_XS_TH_documents.png"));

    // Indexed by the tab's number; entry 0 is not used, as the loop starts at 1 and the document
    // view has its picture already.
    const char* names[] = {"", "F_S_XS_TH_summary.png", "F_S_XS_TH_flow.png", "F_S_XS_TH_category.png"};
    for (int view = 1; view < 4; ++view) {
        q.PageControl1->setCurrentIndex(view);
        EXPECT_TRUE(q.Edit2->isEnabled());
        EXPECT_FALSE(q.SpeedButton5->isEnabled());
        // Each view is searched again after the switch, and currentGrid() follows the tab that is
        // showing.
        q.SpeedButton7->click();
        EXPECT_GT(q.currentGrid()->rowCount(), 0) << view;
        EXPECT_TRUE(saveScreenshot(&q, names[view]));
    }
    // The category view: the accessories' row nets 5 - 2, the return shown
    // positive.
    ASSERT_EQ(q.DBGridEh5->rowCount(), 2);
    bool seen = false;
    for (int i = 0; i < 2; ++i) {
        q.DBGridEh5->setCurrent(i);
        // The category of SN1's goods has no returns and is passed over; seen makes sure that the
        // other row was really met and checked.
        if (q.DBGridEh5->currentValue("thsl").toDouble() == 0) continue;
        seen = true;
        EXPECT_EQ(q.DBGridEh5->currentValue("xssl").toDouble(), 5);
        EXPECT_EQ(q.DBGridEh5->currentValue("thsl").toDouble(), 2);
        EXPECT_EQ(q.DBGridEh5->currentValue("thje").toMoney(), Money(20));
        EXPECT_EQ(q.DBGridEh5->currentValue("zsl").toDouble(), 3);
        // 5 × 10 sold less 2 × 10 returned leaves 30.
        EXPECT_EQ(q.DBGridEh5->currentValue("zje").toMoney(), Money(30));
    }
    EXPECT_TRUE(seen);

    // The customer filter takes the whole name only.
    q.PageControl1->setCurrentIndex(0);
    // setText() only fills the box, so the part of a name is searched as it stands and finds
    // nothing. Return in the box, further down, is what turns a part into the customer's full
    // name.
    q.Edit3->setText("华强");
    q.SpeedButton7->click();
    EXPECT_EQ(q.DBGridEh1->rowCount(), 0);
    typeText(q.Edit3, "商店");
    QTest::keyClick(q.Edit3, Qt::Key_Return);  // one row matches: chosen, searched
    EXPECT_EQ(q.Edit3->text(), "华强商店");
    EXPECT_EQ(q.DBGridEh1->rowCount(), 2);

    // Reverse posting of the return, through its confirmation.
    int row = -1;
    // Finds the return by its number, not by its place in the list. The loop leaves the last row
    // current, so the row found must be made current again before the reversal.
    for (int i = 0; i < q.DBGridEh1->rowCount(); ++i) {
        q.DBGridEh1->setCurrent(i);
        if (q.DBGridEh1->currentValue("id").toString() == "XT-UI-1") row = i;
    }
    ASSERT_GE(row, 0);
    q.DBGridEh1->setCurrent(row);
    bool confirmed = false;
    whenModal("F_wx_fjz", [&](QWidget* w) {
        auto* d = static_cast<TF_wx_fjz*>(w);
        confirmed = true;
        EXPECT_EQ(d->Label3->text(), "XT-UI-1");
        EXPECT_EQ(d->Label7->text(), "华强商店");
        EXPECT_TRUE(saveScreenshot(d, "F_wx_fjz.png"));
        d->Button1->click();
    });
    q.SpeedButton5->click();
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(msgs.last(), "反结账完成！");
    // The customer filter still holds, and the sale is the one document left under it.
    EXPECT_EQ(q.DBGridEh1->rowCount(), 1);
    // The reversed return's single line is kept in TempSheet, with a note that names the document
    // it came from.
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where dj_bz = '反结帐单据:XT-UI-1' and Zt = 5").toInt(), 1);

    // Deleting the sale needs its reason; Cancel changes nothing.
    q.DBGridEh1->setCurrent(0);
    whenModal("F_Delete_dj", [](QWidget* w) { static_cast<TF_Delete_dj*>(w)->Button2->click(); });
    q.SpeedButton6->click();
    EXPECT_EQ(q.DBGridEh1->rowCount(), 1);
    // The second opening gets its own handler, which enters the reason before confirming.
    whenModal("F_Delete_dj", [](QWidget* w) {
        auto* d = static_cast<TF_Delete_dj*>(w);
        EXPECT_EQ(d->Label5->text(), "CK-UI-1");
        d->Memo1->setPlainText("录错客户");
        d->Button1->click();
    });
    q.SpeedButton6->click();
    EXPECT_EQ(msgs.last(), "删除单据完成！");
    EXPECT_EQ(q.DBGridEh1->rowCount(), 0);
    // Two rows for the sale's two lines, SN1 and the five P000001.
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where dj_bz = '删除单据:CK-UI-1' and Savezt = 1").toInt(), 2);
    // The highest rowid is the newest log entry; rowid is SQLite's, so this query depends on that
    // engine. The entry repeats the total of 1250 and the reason typed into the dialog.
    EXPECT_EQ(db().scalar("select Content from UseLog order by rowid desc limit 1").toString(),
              "删除单据：单号[CK-UI-1],单据总额1250.00元,删除原因：录错客户");
}

TEST_F(ReturnAndQueryUiTest, APresetOpensTheFlowViewWithItsFilters)
{
    TF_S_XS_TH q(db());
    TF_S_XS_TH::Preset p;
    p.goodsText = "P000001";
    p.customer = "华强商店";
    // A start far in the past leaves the goods and the customer as the filters that matter; the
    // sale is dated today and falls inside the period.
    p.from = QDate(2000, 1, 1);
    p.to = QDate::currentDate();
    // preset() opens the view and searches by itself: no click on SpeedButton7 follows.
    q.preset(p);
    EXPECT_EQ(q.PageControl1->currentIndex(), 2);
    // The sale has two lines, and the goods filter leaves just the one of P000001.
    ASSERT_EQ(q.DBGridEh4->rowCount(), 1);
    q.DBGridEh4->setCurrent(0);
    EXPECT_EQ(q.DBGridEh4->currentValue("P_ID").toString(), "P000001");
}

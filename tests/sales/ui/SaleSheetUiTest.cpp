// The sale sheet through Qt Test: open, scan a serial, save and post
// through the save prompt, print to PDF.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "db/DocumentNumbers.h"
#include "kit/ui/ScreenRegistry.h"
#include "sales/ui/SaleSheet.h"
#include "sales/ui/SalesScreens.h"
#include "sales/ui/SalesOrderScreen.h"
#include "sales/SalesOrder.h"
#include <QTabWidget>
#include "goods/ui/OpenTempSheet.h"
#include "money/ui/StaffScreens.h"
#include "goods/ui/LineDialogs.h"
#include <QTableWidget>
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "SalesUiFixture.h"
#include "reports/ui/ReportPreview.h"
#include "kit/SheetLines.h"

// Drives the sale sheet, the order screen and their dialogs with keys and clicks, then reads the
// database to see what was written. A scanned serial becomes a line in T_Table under the sheet's
// number. From there posting moves the sheet to PJ_CK and StockChange, while holding it moves it
// to TempSheet. Modal dialogs block the call that opens them, so a whenModal handler has to be in
// place before the key or click. Messages collect in msgs, and a question with no answer queued in
// msgs.answers counts as No.
class SaleSheetUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        // Comes after the base set-up; the tests expect customer 00002 to show as 华强商店.
        nameSecondCustomer();
    }
    // The order XD1 of 华强商店: five P000001 at 10 from 仓库1 with a deposit
    // of 20 paid in 现金.
    void saveOrder()
    {
        // The Order below carries only the header, so its line is stored first under the same id.
        // Five at 10 make 50, which leaves 30 owed after the deposit of 20.
        db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                 {"XD1", "P000001", Money(5), Money(10), "admin", QString(), "个", QString(), QString(), Money(1), QString(),
                  QString(), QString(), 0});
        SalesOrders::Order o;
        o.id = "XD1";
        o.date = o.deliveryDate = QDate::currentDate();
        o.customerId = "00002";
        o.customerName = "华强商店";
        o.warehouse = "仓库1";
        o.handler = "张三";
        o.settlement = "现金";
        o.deposit = Money(20);
        SalesOrders::save(db(), o);
    }
    // F4 from the serial box, as a clerk presses it, choosing the first row
    // of a page of the open dialog.
    void openByF4(TF_S_XS& sheet, TF_OpenTempSheet::Page page)
    {
        // choose() may bring up a dialog of its own, which this hook accepts in the clerk's place.
        TF_OpenTempSheet::setChooserHook([](QDialog& d) { d.accept(); });
        whenModal("F_OpenTempSheet", [page](QWidget* w) {
            auto* d = static_cast<TF_OpenTempSheet*>(w);
            // The page comes first, because currentList() depends on which page is showing.
            d->PageControl1->setCurrentIndex(page);
            d->currentList()->setCurrent(0);
            d->choose();
        });
        // Qt gives a widget the keyboard focus only in an active window, so the sheet is activated
        // and waited for before the focus is set.
        sheet.activateWindow();
        QApplication::setActiveWindow(&sheet);
        // A failed ASSERT leaves only this helper, not the test, so callers check the state of the
        // sheet again afterwards.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        sheet.Edit6->setFocus();
        QTest::keyClick(sheet.Edit6, Qt::Key_F4);
        // The hook is static and would otherwise stay in force for later tests.
        TF_OpenTempSheet::setChooserHook({});
    }
};

// Follows one sale from an empty sheet to the posted records. The order matters: the PDF is made
// while the sheet still holds the sale, because posting empties it and gives it a new number.
TEST_F(SaleSheetUiTest, ScanASerialPostThroughTheSavePromptAndPrint)
{
    QElapsedTimer clock;
    clock.start();
    TF_S_XS sheet(db());
    sheet.show();
    const qint64 openMs = clock.elapsed();
    // The opening time goes into the test report as a property; no limit is checked.
    RecordProperty("open_ms", int(openMs));
    EXPECT_EQ(sheet.objectName(), "F_S_XS");
    EXPECT_EQ(sheet.windowTitle(), "商品销售");
    // Kept for the later queries, since sheetId() returns the next number once the sale is posted.
    const QString first = sheet.sheetId();
    // On 6 May 2024 the number would begin with CK2024050601-.
    EXPECT_TRUE(first.startsWith("CK" + QDate::currentDate().toString("yyyyMMdd") + "01-")) << first.toStdString();
    // This box asks for a print after saving; it is off so that F5 ends with the posting.
    sheet.CheckBox2->setChecked(false);

    // Without a warehouse the serial box refuses.
    sheet.Edit6->setFocus();
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "请先选择仓库！");

    sheet.SelectKH("00002");
    EXPECT_EQ(sheet.Edit1->text(), "华强商店");
    EXPECT_EQ(sheet.Edit3->text(), "13800000000");
    // Chosen by text, so the order of the entries does not matter; findText gives -1 for a missing
    // name, which would leave nothing selected.
    sheet.AdvComboBox1->setCurrentIndex(sheet.AdvComboBox1->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("现金"));

    QTest::keyClicks(sheet.Edit6, "SN9");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "串号不存在，请重新输入！");
    // keyClicks types into the box as it stands. The scan can only succeed if the refused SN9 was
    // cleared or is overwritten, because SN9SN1 would not be found.
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(sheet.DBGridEh1->currentValue("CH").toString(), "SN1");
    // With a line on the sheet the warehouse can no longer be changed; it is free again once the
    // sheet is empty.
    EXPECT_FALSE(sheet.AdvComboBox1->isEnabled());
    // Read from the goods table instead of written out here, and rounded below because the boxes
    // show two decimals.
    const Money price = db().scalar("select P_RetailPrice from PartBasic where P_ID = 'P000000'").toMoney();
    EXPECT_EQ(sheet.AdvEdit1->value(), price.rounded(2));
    // Until the clerk types an amount, the received box follows the amount due.
    EXPECT_EQ(sheet.AdvEdit2->value(), price.rounded(2));
    // Part paid: the rest is owed.
    sheet.AdvEdit2->setValue(Money(500));
    // A price of 800 with 500 paid would leave 300 owed.
    EXPECT_EQ(sheet.AdvEdit4->value(), price.rounded(2) - Money(500));
    EXPECT_TRUE(saveScreenshot(&sheet, "F_S_XS.png"));

    // The print shows the number and the customer.
    {
        // The report is filled from the open sheet, before anything is posted.
        ReportHost host;
        sheet.setUpReport(host);
        const QString pdf = home.file("xsd.pdf");
        ASSERT_TRUE(host.exportPdf(pdf));
        QProcess p;
        // Needs the pdftotext program on the path; the final "-" sends the text to standard
        // output, where it is read back.
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(first)) << text.toStdString();
        EXPECT_TRUE(text.contains("华强商店")) << text.toStdString();
    }

    // F5: the save prompt, "直接保存".
    bool prompted = false;
    // The handler runs inside the key press below. Its checks would be skipped without a sound if
    // the prompt never opened, so prompted is tested afterwards.
    whenModal("F_Hint", [&](QWidget* w) {
        auto* hint = static_cast<TF_Hint*>(w);
        prompted = true;
        // The prompt has to carry over the amount still owed from the sheet.
        EXPECT_EQ(hint->AdvEdit4->value(), price.rounded(2) - Money(500));
        EXPECT_TRUE(hint->RadioButton2->isEnabled());
        hint->RadioButton2->setChecked(true);
        // Closes the prompt and so lets the F5 key press return.
        hint->Button1->click();
    });
    QTest::keyClick(&sheet, Qt::Key_F5);
    EXPECT_TRUE(prompted);
    // Posting must write one header with the 500 received and one stock movement for the serial,
    // and leave no working lines in T_Table.
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {first}).toInt(), 1);
    EXPECT_EQ(db().scalar("select SS_je from PJ_CK where id = :v0", {first}).toMoney(), Money(500));
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch = 'SN1' and Zt = 4").toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from T_Table").toInt(), 0);
    // The sheet moved on to the next number, empty.
    EXPECT_NE(sheet.sheetId(), first);
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 0);
    EXPECT_TRUE(sheet.AdvComboBox1->isEnabled());
}

// Two sheets are open at the same time. Without the posting right the prompt offers only
// RadioButton1, so both are held and neither is posted.
TEST_F(SaleSheetUiTest, HoldsWithoutThePostingRightAndNumbersOfOpenSheetsDiffer)
{
    session().Popedom[size_t(Rights::Sale)] = QString(8, QLatin1Char('1'));  // too short for position 9: denies posting
    TF_S_XS tab(db());
    TF_S_XS modal(db());
    // Neither sheet has stored anything yet, so the numbers can differ only because an open sheet
    // keeps its number reserved.
    EXPECT_NE(tab.sheetId(), modal.sheetId());
    for (TF_S_XS* s : {&tab, &modal}) {
        s->SelectKH("00001");
        s->AdvComboBox1->setCurrentIndex(0);
        s->AdvComboBox2->setCurrentIndex(0);
        s->AdvComboBox3->setCurrentIndex(0);
        s->Edit6->setText(s == &tab ? "SN1" : "SN2");
        QTest::keyClick(s->Edit6, Qt::Key_Return);
        ASSERT_EQ(s->DBGridEh1->rowCount(), 1);
        whenModal("F_Hint", [](QWidget* w) {
            auto* hint = static_cast<TF_Hint*>(w);
            EXPECT_FALSE(hint->RadioButton2->isEnabled());
            EXPECT_TRUE(hint->RadioButton1->isChecked());
            hint->Button1->click();
        });
        s->SpeedButton5->click();
    }
    // Two holds in the same second both survive.
    EXPECT_EQ(db().scalar("select count(distinct id) from TempSheet where Zt = 4").toInt(), 2);
    // Nothing was posted, and holding cleared the working lines of both sheets.
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK").toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from T_Table").toInt(), 0);
}

// A scanned line is in T_Table before the sheet is saved, so closing has to remove it or it would
// be left behind without a sheet.
TEST_F(SaleSheetUiTest, ClosingWithLinesAsksAndRemovesThem)
{
    // On the heap, so that it can be destroyed before the reservation is checked at the end.
    auto* sheet = new TF_S_XS(db());
    sheet->AdvComboBox1->setCurrentIndex(0);
    sheet->Edit6->setText("SN1");
    QTest::keyClick(sheet->Edit6, Qt::Key_Return);
    const QString id = sheet->sheetId();
    ASSERT_EQ(db().scalar("select count(*) from T_Table where id = :v0", {id}).toInt(), 1);
    // No answer is queued, so the question counts as No and the sheet stays open.
    EXPECT_FALSE(sheet->close());  // No
    EXPECT_EQ(msgs.last(), "有商品正在销售是否确认要退出?");
    // Queues one Yes for the next question.
    msgs.answers.push_back(true);
    EXPECT_TRUE(sheet->close());
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0", {id}).toInt(), 0);
    delete sheet;
    // The number must be free again once the sheet is gone, although it was never posted.
    EXPECT_FALSE(DocumentNumbers::isReserved(id));
}

TEST_F(SaleSheetUiTest, TheSalesHubOpensTheRegisteredSheets)
{
    // Registration makes both screens known by name to screens(), and that is what is checked
    // here.
    registerSalesScreens();
    EXPECT_TRUE(screens().hasScreen("F_S_XS"));
    EXPECT_TRUE(screens().hasScreen("F_S_DD"));
}

// Takes one order from entry through the query page to delivery, then tries to change it and
// deliver it again. Delivery opens a sale sheet that knows which order it took over, and posting
// that sheet marks the order done.
TEST_F(SaleSheetUiTest, AnOrderIsSavedListedAndDeliveredThroughASaleSheet)
{
    TF_S_DD dd(db());
    dd.show();
    EXPECT_EQ(dd.objectName(), "F_S_DD");
    TF_S_DD_Entry& e = *dd.Entry;
    e.CheckBox2->setChecked(false);
    const QString id = e.sheetId();
    EXPECT_TRUE(id.startsWith("XD" + QDate::currentDate().toString("yyyyMMdd") + "01-")) << id.toStdString();
    e.SelectKH("00002");
    e.AdvComboBox1->setCurrentIndex(e.AdvComboBox1->findText("仓库1"));
    e.AdvComboBox2->setCurrentIndex(e.AdvComboBox2->findText("张三"));
    e.Edit6->setText("SN1");
    QTest::keyClick(e.Edit6, Qt::Key_Return);
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {id, "P000001", Money(5), Money(10), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(), QString(), 0});
    // The second line went straight into the database, so the sheet has to read its lines again to
    // show it.
    e.OpenPJ();
    ASSERT_EQ(e.DBGridEh1->rowCount(), 2);
    // The inserted line is 5 × 10 = 50, so SN1 accounts for the other 800.
    EXPECT_EQ(e.AdvEdit1->value(), Money(850));
    // A deposit needs a payment method.
    e.AdvEdit2->setValue(Money(100));
    // A deposit of 100 without a payment method stops the save; the same order goes through once
    // 现金 is chosen.
    e.SpeedButton5->click();
    EXPECT_EQ(msgs.last(), "请选择付款方式！");
    e.AdvComboBox3->setCurrentIndex(e.AdvComboBox3->findText("现金"));
    EXPECT_TRUE(saveScreenshot(&dd, "F_S_DD.png"));
    QTest::keyClick(&e, Qt::Key_F5);
    EXPECT_TRUE(SalesOrders::exists(db(), id));
    // As with a sale, saving empties the page and moves it to a new number.
    EXPECT_EQ(e.DBGridEh1->rowCount(), 0);
    EXPECT_NE(e.sheetId(), id);

    dd.PageControl1->setCurrentIndex(1);
    dd.search();
    // One order is found, and the lower grid shows its two lines.
    ASSERT_EQ(dd.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(dd.DBGridEh3->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&dd, "F_S_DD_query.png"));

    // 订单出库: a sale sheet of its own with the whole order; the amount
    // received follows the amount due.
    QString saleId;
    // deliverOrder() creates the sale sheet itself, so the hook is the way to reach it. The number
    // is copied out for the checks after the sheet is finished.
    TF_S_DD::setDeliveryHook([&](TF_S_XS& sale) {
        saleId = sale.sheetId();
        sale.CheckBox2->setChecked(false);
        EXPECT_EQ(sale.DBGridEh1->rowCount(), 2);
        EXPECT_EQ(sale.AdvEdit1->value(), Money(850));
        EXPECT_EQ(sale.AdvEdit2->value(), Money(850));
        EXPECT_EQ(sale.orderTakenOver(), id);
        // Posted straight from the hook, without going through the save prompt.
        EXPECT_TRUE(sale.SaveCK());
    });
    // The current row decides which order is delivered.
    dd.DBGridEh2->setCurrent(0);
    dd.deliverOrder();
    // The hook refers to local variables of this test and must not outlive it.
    TF_S_DD::setDeliveryHook({});
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {saleId}).toInt(), 1);
    EXPECT_TRUE(SalesOrders::isDone(db(), id));

    // A done order can be neither changed nor delivered again.
    dd.CheckBox1->setChecked(true);
    // The done order has to be in the list again, or there would be no row to try the two actions
    // on.
    dd.search();
    ASSERT_EQ(dd.DBGridEh2->rowCount(), 1);
    dd.DBGridEh2->setCurrent(0);
    dd.changeOrder();
    EXPECT_EQ(msgs.last(), "该订单已经销售，不能再修改了！");
    dd.deliverOrder();
    EXPECT_EQ(msgs.last(), "该订单已经销售，不能再出库！");
    // Still the one sale from the first delivery: the refused second one posted nothing.
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK").toInt(), 1);
}

TEST_F(SaleSheetUiTest, WithoutThePriceRightOrderPricesAreLocked)
{
    // Only the second position is 0. The posting right at position 9 stays granted, so the locks
    // come from the price right alone. It is set before the sheets are built.
    session().Popedom[size_t(Rights::Sale)] = "1011111111111111111111111111111111";
    TF_S_DD dd(db());
    for (const GridColumn& c : dd.Entry->DBGridEh1->columns())
        if (c.title == "单价") EXPECT_TRUE(c.readOnly);
    TF_S_XS sale(db());
    for (const GridColumn& c : sale.DBGridEh1->columns())
        if (c.title == "单价" || c.title == "折扣率") EXPECT_TRUE(c.readOnly);
    // The lock reaches beyond the grid to this box.
    EXPECT_FALSE(sale.AdvEdit6->isEnabled());
}

// The number contains the date, so a new date means a new number and the lines in T_Table must be
// moved to it. If the move fails, everything has to stay as it was.
TEST_F(SaleSheetUiTest, ADateChangeMovesTheLinesOrKeepsDateAndNumber)
{
    TF_S_XS sheet(db());
    sheet.AdvComboBox1->setCurrentIndex(0);
    sheet.Edit6->setText("SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    const QString first = sheet.sheetId();
    sheet.DateTimePicker1->setDate(QDate(2024, 5, 6));
    // The first number of that day, so it ends in 0001.
    EXPECT_EQ(sheet.sheetId(), "CK2024050601-0001");
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = 'CK2024050601-0001'").toInt(), 1);
    // The number that was given up is free for another sheet.
    EXPECT_FALSE(DocumentNumbers::isReserved(first));
    // The move fails: date, number and lines stay.
    db().execute("create trigger t_fail before update of id on T_Table begin select raise(abort, 'locked'); end");
    // The trigger makes SQLite refuse the change of id, so the picker must return to 6 May.
    sheet.DateTimePicker1->setDate(QDate(2024, 5, 7));
    EXPECT_EQ(sheet.DateTimePicker1->date(), QDate(2024, 5, 6));
    EXPECT_EQ(sheet.sheetId(), "CK2024050601-0001");
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 1);
    // The number for 7 May was not used, so it may not stay reserved.
    EXPECT_FALSE(DocumentNumbers::isReserved("CK2024050701-0001"));
    db().execute("drop trigger t_fail");
}

TEST_F(SaleSheetUiTest, F4OpensAHeldSheetAndPostingFinishesIt)
{
    TF_S_XS sheet(db());
    sheet.show();
    sheet.CheckBox2->setChecked(false);
    sheet.SelectKH("00002");
    sheet.AdvComboBox1->setCurrentIndex(0);
    sheet.AdvComboBox2->setCurrentIndex(0);
    sheet.AdvComboBox3->setCurrentIndex(0);
    // Typed only to see whether the text survives holding and reopening.
    sheet.Edit7->setText("FP-1");
    sheet.Edit6->setText("SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    // Holding moves the sheet to TempSheet and leaves an empty one behind.
    ASSERT_TRUE(sheet.SaveTemp());
    // The held sheet is looked up in the table, because SaveTemp() reports only whether it worked.
    const QString held = db().scalar("select id from TempSheet where Zt = 4").toString();
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 0);

    TF_OpenTempSheet::setChooserHook([](QDialog& d) { d.accept(); });
    whenModal("F_OpenTempSheet", [](QWidget* w) {
        auto* d = static_cast<TF_OpenTempSheet*>(w);
        d->PageControl1->setCurrentIndex(0);
        d->currentList()->setCurrent(0);
        d->choose();
    });
    // F4 from the serial box, as a clerk presses it.
    sheet.activateWindow();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.Edit6->setFocus();
    QTest::keyClick(sheet.Edit6, Qt::Key_F4);
    TF_OpenTempSheet::setChooserHook({});
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    // The sheet remembers which held sheet it came from; posting needs this to mark that one
    // finished.
    EXPECT_EQ(sheet.heldSheet(), held);
    EXPECT_EQ(sheet.Edit1->text(), "华强商店");
    EXPECT_EQ(sheet.Edit7->text(), "FP-1");
    ASSERT_TRUE(sheet.SaveCK());
    // The held rows stay in TempSheet and are marked with Savezt 1 instead of being deleted.
    EXPECT_EQ(db().scalar("select max(Savezt) from TempSheet where id = :v0", {held}).toInt(), 1);
}

TEST_F(SaleSheetUiTest, TheHandlerButtonAddsAnEmployee)
{
    TF_S_XS sheet(db());
    whenModal("F_Set_PersonnelAdd", [](QWidget* w) {
        auto* d = static_cast<TF_Set_PersonnelAdd*>(w);
        // Opened from the sale sheet, the dialog hides this box.
        EXPECT_FALSE(d->CheckBox3->isVisible());
        d->AdvEdit2->setText("王五");
        d->Button1->click();
    });
    sheet.HandlerAdd->click();
    // The new employee is chosen at once, without a search in the list.
    EXPECT_EQ(sheet.AdvComboBox2->currentText(), "王五");
    // 张三 from the fixture and the new 王五.
    EXPECT_EQ(sheet.AdvComboBox2->count(), 2);
}

// An order is saved with a delivery date three days ahead, then a second one is begun. Loading the
// first order for a change must ask about the unsaved line, and on Yes drop it and take over the
// stored number and date.
TEST_F(SaleSheetUiTest, ChangingAnOrderAsksAboutTheLinesOnTheEntryPageAndLoadsTheDeliveryDate)
{
    TF_S_DD dd(db());
    TF_S_DD_Entry& e = *dd.Entry;
    e.CheckBox2->setChecked(false);
    const QString id = e.sheetId();
    e.SelectKH("00002");
    e.AdvComboBox1->setCurrentIndex(0);
    e.AdvComboBox2->setCurrentIndex(0);
    e.DateTimePicker2->setDate(QDate::currentDate().addDays(3));
    e.Edit6->setText("SN1");
    QTest::keyClick(e.Edit6, Qt::Key_Return);
    ASSERT_TRUE(e.SaveCK());
    // Set back to today, so that the later date can only come from the stored order.
    e.DateTimePicker2->setDate(QDate::currentDate());
    e.Edit6->setText("SN2");
    QTest::keyClick(e.Edit6, Qt::Key_Return);
    const QString other = e.sheetId();
    dd.search();
    dd.DBGridEh2->setCurrent(0);
    dd.changeOrder();  // No
    EXPECT_EQ(msgs.last(), "有商品正在订单中是否确认要退出?");
    // After No the entry page keeps its number and its line.
    EXPECT_EQ(e.sheetId(), other);
    // Only one answer is queued. It is used up by the next question, so the one about overwriting
    // counts as No again.
    msgs.answers.push_back(true);
    dd.changeOrder();
    EXPECT_EQ(e.sheetId(), id);
    EXPECT_EQ(e.DateTimePicker2->date(), QDate::currentDate().addDays(3));
    EXPECT_EQ(e.DBGridEh1->rowCount(), 1);
    // The line of the abandoned entry is removed from T_Table along with it.
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0", {other}).toInt(), 0);
    // Saving again asks before it overwrites; No keeps the stored order.
    EXPECT_FALSE(e.SaveCK());
    EXPECT_EQ(msgs.last(), "该订货单已经存在，请确认要覆盖掉该订货单吗?");
    EXPECT_TRUE(SalesOrders::exists(db(), id));
}

TEST_F(SaleSheetUiTest, ThePriceButtonWritesTheChosenPrice)
{
    // A price set just for this test, so that the choice can be told from the price the scan put
    // in.
    db().execute("update PartBasic set P_TradePrice1 = :v0 where P_ID = 'P000000'", {Money(777)});
    TF_S_XS sheet(db());
    sheet.SelectKH("00002");
    sheet.AdvComboBox1->setCurrentIndex(0);
    sheet.Edit6->setText("SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    whenModal("F_SelectPrice", [](QWidget* w) {
        auto* d = static_cast<TF_SelectPrice*>(w);
        d->StringGrid1->setCurrentCell(0, 0);  // 批发价格1
        d->accept();
    });
    // Stands for a click on the button in row 0, column 5, which opens the price dialog.
    sheet.DBGridEh1->ellipsisClicked(0, 5);
    const Money trade = db().scalar("select P_TradePrice1 from PartBasic where P_ID = 'P000000'").toMoney();
    // The chosen price has to reach the stored line, not just the grid; with one piece on the
    // sheet the total equals it.
    EXPECT_EQ(db().scalar("select DJ from T_Table where id = :v0", {sheet.sheetId()}).toMoney(), trade);
    EXPECT_EQ(sheet.AdvEdit1->value(), trade.rounded(2));
}

// A read-only database and a full disk reach the clerk in the program's
// words, the engine's text after them; nothing is saved.
TEST_F(SaleSheetUiTest, AReadOnlySetAndAFullDiskAreToldInTheProgramsWords)
{
    TF_S_XS sheet(db());
    sheet.CheckBox2->setChecked(false);
    sheet.SelectKH("00002");
    sheet.AdvComboBox1->setCurrentIndex(sheet.AdvComboBox1->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("现金"));
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    // The count before either failure, compared again at the end.
    const int held = db().scalar("select count(*) from TempSheet").toInt();

    // SQLite now refuses writes but still answers queries, so the sheet keeps working up to the
    // save.
    db().execute("PRAGMA query_only=1");
    EXPECT_FALSE(sheet.SaveTemp());
    // Switched back before the second part, which has to write in order to fill the file.
    db().execute("PRAGMA query_only=0");
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");
    EXPECT_TRUE(msgs.last().startsWith("账套文件或数据库是只读的，不能保存数据。")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains("详细信息：attempt to write a readonly database")) << msgs.last().toStdString();

    // The file may not grow by a page, and the held sheets' room is taken.
    db().execute(QStringLiteral("PRAGMA max_page_count=%1").arg(db().scalar("PRAGMA page_count").toInt()));
    // Large rows use up the pages quickly and smaller ones fill the gaps left, down to a single
    // byte. Each inner loop ends only when the database throws.
    for (int size : {4000, 1000, 200, 40, 8, 1}) {
        try {
            for (;;) db().execute(QStringLiteral("insert into TempSheet(id, bz) values('FILL', randomblob(%1))").arg(size));
        } catch (const DbError&) {
        }
    }
    const int filled = db().scalar("select count(*) from TempSheet").toInt();
    EXPECT_FALSE(sheet.SaveTemp());
    EXPECT_TRUE(msgs.last().startsWith("磁盘空间已满，数据没有保存。")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains("database or disk is full")) << msgs.last().toStdString();
    // A hold that fails for lack of room may not leave part of its rows behind.
    EXPECT_EQ(db().scalar("select count(*) from TempSheet").toInt(), filled);
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where id <> 'FILL'").toInt(), held);
}

// A serial is taken once; a sold one says to whom it went; the print after
// posting with no printer opens the preview.
TEST_F(SaleSheetUiTest, SerialsAreTakenOnceSoldOnesSayToWhomAndThePrintPreviews)
{
    // SN1 is sold to 客户1 under number CK1 before the sheet opens.
    postSaleOfSN1();
    TF_S_XS sheet(db());
    sheet.show();
    sheet.SelectKH("00002");
    sheet.AdvComboBox1->setCurrentIndex(sheet.AdvComboBox1->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("现金"));
    // setText replaces the whole content, so a refused serial left in the box does not spoil the
    // next scan.
    auto scan = [&](const char* serial) {
        sheet.Edit6->setText(serial);
        QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    };
    scan("SN2");
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    scan("SN2");
    EXPECT_EQ(msgs.last(), "该串号已经录入过了！");
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 1);
    // The message for a sold serial names both the customer and the sale it went out with, and no
    // line is added.
    scan("SN1");
    EXPECT_TRUE(msgs.last().contains("客户1")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains("CK1")) << msgs.last().toStdString();
    EXPECT_EQ(sheet.DBGridEh1->rowCount(), 1);

    // 保存后打印单据 is ticked; with no printer the preview shows the sale.
    sheet.CheckBox2->setChecked(true);
    // Taken before posting, which moves the sheet to another number.
    const QString id = sheet.sheetId();
    // Pretends there is no printer, so the result does not depend on the machine.
    ReportHost::setPrinterCheck([] { return false; });
    QString previewed;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) { previewed = p.prepared().pageText(0); });
    whenModal("F_Hint", [&](QWidget* w) {
        auto* hint = static_cast<TF_Hint*>(w);
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
    sheet.SpeedButton5->click();
    // Both hooks are static, and the preview hook writes to a local variable, so they are cleared
    // before the test ends.
    ReportHost::setPreviewHook({});
    ReportHost::setPrinterCheck({});
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {id}).toInt(), 1) << msgs.last().toStdString();
    EXPECT_TRUE(previewed.contains(id)) << previewed.toStdString();
}

// Prices and quantities below 0 are refused where the line has no use for
// them: in the grid, in the line dialogs; a line that comes back keeps its sign.
TEST_F(SaleSheetUiTest, NegativePricesAndQuantitiesAreRefusedAtTheBox)
{
    // No sheet is needed for the first part: editLine() works directly on a stored line, found by
    // its Auto_ID.
    const QString id = "CK-TEST";
    auto line = [&](Money sl) {
        db().execute("insert into T_Table(id,P_ID,SL,DJ,dzl,CH) values(:v0,'P000001',:v1,:v2,:v3,'')", {id, sl, Money(5), Money(1)});
        // The highest Auto_ID belongs to the row just inserted.
        return db().scalar("select max(Auto_ID) from T_Table").toInt();
    };
    using namespace SheetLines;
    const int64_t sold = line(Money(2));
    EXPECT_EQ(editLine(db(), Table::Sheet, sold, Field::Price, "-1").message, "单价不能小于0！");
    EXPECT_EQ(editLine(db(), Table::Sheet, sold, Field::Quantity, "-5").message, "数量不能小于0！");
    EXPECT_EQ(editLine(db(), Table::Sheet, sold, Field::Quantity, "3").outcome, EditOutcome::Written);
    const int64_t back = line(Money(-1));
    // A line at -1 may go to -2, while a sold line at 2 may not go to -5.
    EXPECT_EQ(editLine(db(), Table::Sheet, back, Field::Quantity, "-2").outcome, EditOutcome::Written);
    // The one accepted edit stands; neither the refused values nor the edit of the other line
    // changed it.
    EXPECT_EQ(db().scalar("select SL from T_Table where Auto_ID = :v0", {sold}).toMoney(), Money(3));

    // The purchase-side quantity dialog.
    TF_Temp_SL1 buy(db());
    buy.show();
    buy.AdvEdit1->setValue(Money(10));
    buy.AdvEdit2->setText("-5");
    buy.save();
    EXPECT_EQ(msgs.last(), "数量不能小于0！");
    // A refused save must leave the dialog open instead of accepting it.
    EXPECT_NE(buy.result(), QDialog::Accepted);
    // Its serial box takes a scanner's Enter as "add this serial".
    buy.CheckBox1->setChecked(true);
    buy.RadioButton1->setChecked(true);
    buy.AdvEdit4->setValue(Money(700));
    buy.Edit2->setText("SN100");
    QTest::keyClick(buy.Edit2, Qt::Key_Return);
    // Enter puts the serial into the list and empties the box for the next scan.
    EXPECT_EQ(buy.StringGrid1->rowCount(), 1);
    EXPECT_TRUE(buy.Edit2->text().isEmpty());
    // The sale-side one, without serials, is as compact as the purchase one.
    TF_Temp_SL2 sell;
    // Set before showing, because the dialog's size depends on whether there are serials.
    sell.setSerials({});
    sell.show();
    // Lets the pending layout work finish, so that the height measured is the final one.
    QCoreApplication::processEvents();
    EXPECT_LT(sell.height(), 300);
    EXPECT_TRUE(saveScreenshot(&sell, "F_Temp_SL2-compact.png"));
    sell.AdvEdit1->setText("-3999");
    sell.save();
    EXPECT_EQ(msgs.last(), "单价不能小于0！");
}

TEST_F(SaleSheetUiTest, F4OnAnOrderShowsTheOrdersDepositAsReceived)
{
    saveOrder();
    TF_S_XS sheet(db());
    sheet.show();
    sheet.CheckBox2->setChecked(false);
    openByF4(sheet, TF_OpenTempSheet::SalesOrders);
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(sheet.orderTakenOver(), "XD1");
    // 5 × 10 = 50 is due, the deposit of 20 counts as received and 30 remains owed.
    EXPECT_EQ(sheet.AdvEdit1->value(), Money(50));
    // This differs from delivery on the order screen, which shows the full amount due as received
    // even for an order with a deposit.
    EXPECT_EQ(sheet.AdvEdit2->value(), Money(20));
    EXPECT_EQ(sheet.AdvEdit4->value(), Money(30));
    EXPECT_EQ(sheet.AdvComboBox3->currentText(), "现金");
    ASSERT_TRUE(sheet.SaveCK());
    // Only the deposit is posted as received, not the full 50.
    EXPECT_EQ(db().scalar("select SS_je from PJ_CK where C_id = '00002'").toMoney(), Money(20));
    EXPECT_TRUE(SalesOrders::isDone(db(), "XD1"));
}

// Delivers three of five pieces by way of a held sheet. Holding must not touch the order, and the
// link to it has to survive the hold so that posting can reduce what is left.
TEST_F(SaleSheetUiTest, HoldingATakenOverOrderKeepsItOpenAndPostingTheHeldSheetCountsItDown)
{
    saveOrder();
    TF_S_XS sheet(db());
    sheet.show();
    sheet.CheckBox2->setChecked(false);
    openByF4(sheet, TF_OpenTempSheet::SalesOrders);
    ASSERT_EQ(sheet.orderTakenOver(), "XD1");
    // Three of the five go with this sale; it is held first.
    db().execute("update T_Table set sl = :v0 where id = :v1", {Money(3), sheet.sheetId()});
    // The quantity was changed in the database, so the sheet reads its lines again before it is
    // held.
    sheet.OpenPJ();
    ASSERT_TRUE(sheet.SaveTemp());
    EXPECT_FALSE(SalesOrders::isDone(db(), "XD1"));
    const QString held = db().scalar("select id from TempSheet where Zt = 4").toString();
    ASSERT_FALSE(held.isEmpty());

    openByF4(sheet, TF_OpenTempSheet::Held);
    ASSERT_EQ(sheet.heldSheet(), held);
    // Reopening the held sheet brings back the order it was made from.
    EXPECT_EQ(sheet.orderTakenOver(), "XD1");
    ASSERT_TRUE(sheet.SaveCK());
    // Two pieces are still to be delivered, so the order stays open: 5 − 3 = 2.
    EXPECT_FALSE(SalesOrders::isDone(db(), "XD1"));
    EXPECT_EQ(db().scalar("select sl from TempSheet where id = 'XD1' and Zt = 44").toMoney(), Money(2));
    EXPECT_EQ(db().scalar("select max(Savezt) from TempSheet where id = :v0", {held}).toInt(), 1);
}

TEST_F(SaleSheetUiTest, ANumberAnotherCounterPostedMeanwhileMovesTheSheetToTheNextOne)
{
    TF_S_XS sheet(db());
    sheet.CheckBox2->setChecked(false);
    sheet.SelectKH("00002");
    sheet.AdvComboBox1->setCurrentIndex(sheet.AdvComboBox1->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(0);
    sheet.AdvComboBox3->setCurrentIndex(0);
    sheet.Edit6->setText("SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    const QString first = sheet.sheetId();
    // The same operator at another counter posts under that number.
    db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,U_Name) values(:v0,:v1,'00001','客户1',1,'admin')",
                 {first, QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:00"});
    // Saving finds the number taken, moves the lines to the next one and still succeeds.
    ASSERT_TRUE(sheet.SaveCK());
    // Replaces the last four digits, so a number ending in -0001 becomes one ending in -0002.
    const QString next = first.left(first.size() - 4) + "0002";
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {first}).toInt(), 1);
    // The customer tells the two sales apart: 00001 belongs to the other counter, 00002 to this
    // sheet.
    EXPECT_EQ(db().scalar("select C_id from PJ_CK where id = :v0", {next}).toString(), "00002");
    // The stock movement has to follow the sale to its new number.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = :v0 and ch = 'SN1'", {next}).toInt(), 1);
    EXPECT_TRUE(sheet.SpeedButton5->isEnabled());
    // Once posted, the number is held by the stored sale and needs no reservation.
    EXPECT_FALSE(DocumentNumbers::isReserved(next));
}

// The repair order sheet and its pickers through Qt Test: the customer and
// vehicle, both line lists with the item and staff pickers, the totals,
// the save refusals and rights, holding and opening, posting, the print
// and the hub's command.

#include "StartupUiSupport.h"

#include "SalesUiFixture.h"
#include "customers/ui/SelectKh.h"
#include "goods/ui/OpenTempSheet.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ScreenRegistry.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "repairs/RepairItems.h"
#include "repairs/ui/RepairLines.h"
#include "repairs/ui/RepairOrderSheet.h"
#include "repairs/ui/RepairPickers.h"
#include "repairs/ui/RepairScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Runs the sheet with real dialogs. Pickers opened by the lines frame are answered through its
// dialog hook, while other modal windows are answered by whenModal, which has to be set up before
// the call that opens the window.
class RepairSheetUiTest : public SalesUiFixture {
protected:
    // The data gives the tests contrasts: R01 costs 2 x 15.50 = 31.00 and R02 costs 1 x 12.75.
    // Customer 00001 has one vehicle, which the sheet fills in by itself, and 00002 has two, which
    // leave the choice open.
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        ASSERT_TRUE(Repairs::addItem(db(), {"R01", "换屏", "", Money(2), m("15.50"), Money(5)}).isEmpty());
        ASSERT_TRUE(Repairs::addItem(db(), {"R02", "清洁", "", Money(1), m("12.75"), Money()}).isEmpty());
        // A negative C_Money is money the customer has paid in advance, so -50 is shown as 50.00
        // under the label "客户预付：".
        db().execute("update CustomerBasic set C_Money = :v0 where C_id = '00001'", {Money(-50)});
        db().execute("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00001','粤A1','丰田'),('00002','粤B2','本田'),('00002','粤B3','大众')");
    }
    void TearDown() override
    {
        // The hook is static and outlives the sheet. Clearing it here keeps a test that stopped
        // early from answering the dialogs of the next one.
        RepairLinesFrame::setDialogHook({});
        SalesUiFixture::TearDown();
    }

    // Writes a part line under the sheet's number directly through the stored procedure, past the
    // goods picker. The sheet doesn't notice this by itself, so callers follow with
    // LoadRepairLines().
    void part(const QString& id, const char* goods, const char* sl, const char* dj)
    {
        db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                 {id, goods, m(sl), m(dj), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(), QString(), 0});
    }
    // The sheet's own pickers, answered through the frame's hook.
    static void choose(TF_wx_wxd& sheet, const QString& customerId)
    {
        // The hook stands in for the user at the customer picker. It walks down the list until
        // C_ID matches and accepts with that row current, as the sheet takes the customer from
        // there. An unknown customer or a different dialog is rejected, which leaves the sheet's
        // customer unchanged.
        RepairLinesFrame::setDialogHook([customerId](QDialog& d) {
            auto* kh = qobject_cast<TF_SelectKh*>(&d);
            if (!kh) return int(QDialog::Rejected);
            for (int r = 0; r < kh->DBGridEh1->rowCount(); ++r) {
                kh->DBGridEh1->setCurrent(r);
                if (kh->DBGridEh1->currentValue("C_ID").toString() == customerId) return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        sheet.Lines->pickCustomer(QString());
        // Removed at once, so that a later dialog isn't answered with this customer.
        RepairLinesFrame::setDialogHook({});
    }
    // Stages the first item of the picker's list with its panel's hours and
    // saves the picker; `screenshot` keeps a picture of it.
    static void addLabour(TF_wx_wxd& sheet, const char* screenshot = nullptr)
    {
        // Goes through the picker's own steps in their order: choose() opens the panel for the
        // current row, confirmEntry() stages the line and save() stores what is staged. With the
        // data of SetUp the first row is R01, so one call adds 31.00 of labour.
        RepairLinesFrame::setDialogHook([screenshot](QDialog& d) {
            auto* items = qobject_cast<TF_SelectItems*>(&d);
            if (!items) return int(QDialog::Rejected);
            items->show();
            items->DBGridEh1->setCurrent(0);
            items->choose();
            items->confirmEntry();
            if (screenshot) EXPECT_TRUE(saveScreenshot(items, screenshot));
            items->save();
            // The result set by save() is passed on, so a refused save isn't reported to the sheet
            // as an accepted picker.
            return items->result();
        });
        sheet.Lines->addLabour();
        RepairLinesFrame::setDialogHook({});
    }
    // Saves the sheet and answers the prompt that follows: 1 holds the order, 2 posts it. The
    // answer is registered first because save() doesn't return while the prompt is open.
    void post(TF_wx_wxd& sheet, int choice)
    {
        bool prompted = false;
        whenModal("F_Hint", [&](QWidget* w) {
            auto* hint = static_cast<TF_Hint*>(w);
            prompted = true;
            (choice == 1 ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
            hint->Button1->click();
        });
        sheet.save();
        // A save refused by an earlier check never reaches the prompt; without this line such a
        // refusal would go unnoticed here.
        EXPECT_TRUE(prompted);
    }
};

}  // namespace

TEST_F(RepairSheetUiTest, ARepairOrderWithBothListsIsPostedAndPrinted)
{
    TF_wx_wxd sheet(db());
    sheet.CheckBox2->setChecked(false);  // printed below, to a file
    sheet.show();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // Kept because the sheet moves on to the next number after posting, while the checks on the
    // database and the print need this one.
    const QString first = sheet.sheetId();
    EXPECT_TRUE(first.startsWith("WX" + today)) << first.toStdString();
    EXPECT_TRUE(first.endsWith("-0001")) << first.toStdString();

    // A customer with one vehicle and money paid in advance.
    choose(sheet, "00001");
    EXPECT_EQ(sheet.CustomerID, "00001");
    EXPECT_EQ(sheet.Lines->ComboBox1->currentText(), "粤A1");
    EXPECT_EQ(sheet.Lines->Edit4->text(), "丰田");
    EXPECT_EQ(sheet.Lines->BalanceLabel->text(), "客户预付：");
    EXPECT_EQ(sheet.Lines->AdvEdit7->value(), Money(50));

    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    sheet.AdvComboBox4->setCurrentIndex(sheet.AdvComboBox4->findText("现金"));
    // Three pieces at 20 make 60.00 for parts.
    part(first, "P000001", "3", "20");
    sheet.LoadRepairLines();
    EXPECT_FALSE(sheet.AdvComboBox3->isEnabled());  // parts fix the warehouse
    addLabour(sheet, "F_SelectItems.png");
    ASSERT_EQ(sheet.Lines->DBGridEh2->rowCount(), 1);
    EXPECT_EQ(sheet.Lines->DBGridEh2->currentValue("ze").toMoney(), Money(31));  // 2 h at 15.50

    // The technician through the staff picker.
    RepairLinesFrame::setDialogHook([](QDialog& d) {
        auto* yg = qobject_cast<TF_SelectYG*>(&d);
        if (!yg) return int(QDialog::Rejected);
        yg->show();
        EXPECT_TRUE(saveScreenshot(yg, "F_SelectYG.png"));
        yg->DBGridEh1->setCurrent(0);
        return int(QDialog::Accepted);
    });
    sheet.Lines->pickTechnician();
    RepairLinesFrame::setDialogHook({});
    EXPECT_EQ(sheet.Lines->DBGridEh2->currentValue("Personnel_Name").toString(), "张三");

    // Totals: paid follows every new total, even after it was typed.
    EXPECT_EQ(sheet.Lines->AdvEdit4->value(), Money(91));
    // Parts of 60 and labour of 31 make 91, and the paid amount starts out equal to the total, so
    // nothing is owed yet.
    EXPECT_EQ(sheet.AdvEdit13->value(), Money(91));
    sheet.AdvEdit13->setValue(Money(50));
    // 91 less the typed 50 leaves 41 owed.
    EXPECT_EQ(sheet.AdvEdit15->value(), Money(41));
    // Raises the total from 91 to 100. The typed 50 is replaced by the new total, and the debt
    // falls back to zero.
    sheet.Lines->AdvEdit3->setValue(Money(9));
    EXPECT_EQ(sheet.Lines->AdvEdit4->value(), Money(100));
    EXPECT_EQ(sheet.AdvEdit13->value(), Money(100));
    EXPECT_EQ(sheet.AdvEdit15->value(), Money());
    // The last change before saving: 80 of 100 paid, so the order is posted with 20 owed. Any
    // later change of the total would overwrite the 80.
    sheet.AdvEdit13->setValue(Money(80));
    EXPECT_TRUE(saveScreenshot(&sheet, "F_wx_wxd.png"));

    post(sheet, 2);
    ASSERT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0 and dj_zt = 4", {first}).toInt(), 1);
    // One row for the part and one for the labour line; both are stored in StockChange under the
    // same Zt.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = :v0 and Zt = 6", {first}).toInt(), 2);
    // The 20 left unpaid is taken from the advance: -50 + 20 = -30.
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(), Money(-30));
    // Saved with "保存后继续添加": a new sheet of the next number.
    EXPECT_TRUE(sheet.sheetId().endsWith("-0002")) << sheet.sheetId().toStdString();
    EXPECT_EQ(sheet.CustomerID, "");
    EXPECT_EQ(sheet.Lines->DBGridEh1->rowCount(), 0);
    // The new sheet has no parts yet, so the warehouse can be chosen again.
    EXPECT_TRUE(sheet.AdvComboBox3->isEnabled());

    // The printed order: number, customer, the total in words.
    ReportHost host;
    // Gathered from the database by number, not from the sheet, which already shows the following
    // order.
    host.load(ReportRoutines::gather(ReportRoutines::Routine::WXD, db(), first));
    const QString pdf = home.file("wxd.pdf");
    ASSERT_TRUE(host.exportPdf(pdf));
    QProcess p;
    // Needs the pdftotext program on the path. If it can't be started, the wait fails and the test
    // stops here.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(first)) << text.toStdString();
    const QString name = db().scalar("select C_Name from CustomerBasic where C_id = '00001'").toString();
    EXPECT_TRUE(text.contains("客户：" + name)) << text.toStdString();
    // The words for 100, the total of the order, not the 80 that was paid.
    EXPECT_TRUE(text.contains("壹佰")) << text.toStdString();
}

// The checks of save() are met one after the other: no lines, no customer, no payment method, and
// a negative debt. Each step repairs just what the last message named, so the order of the steps
// follows the order of the checks.
TEST_F(RepairSheetUiTest, SaveRefusalsRightsAndTheVehicleOfAnotherCustomer)
{
    TF_wx_wxd sheet(db());
    sheet.show();
    const size_t before = msgs.shown.size();
    sheet.save();
    EXPECT_EQ(msgs.last(), "请选择待换配件或维修项目！");
    addLabour(sheet);  // a sheet with labour only
    sheet.save();
    EXPECT_EQ(msgs.last(), "请选择客户！");
    // Focus can be checked only while the window is active, which isn't certain on a test machine,
    // so an inactive window also passes.
    EXPECT_TRUE(sheet.Lines->Edit1->hasFocus() || !sheet.isActiveWindow());
    choose(sheet, "00002");
    EXPECT_EQ(sheet.Lines->ComboBox1->count(), 2);  // two vehicles offered, none chosen
    EXPECT_EQ(sheet.Lines->ComboBox1->currentText(), "");
    sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("仓库1"));
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    // Index -1 clears the choice, so the check on the payment method is reached even if one was
    // preselected.
    sheet.AdvComboBox4->setCurrentIndex(-1);
    sheet.save();
    EXPECT_EQ(msgs.last(), "请选择付款方式！");
    sheet.AdvComboBox4->setCurrentIndex(sheet.AdvComboBox4->findText("现金"));
    // The labour of 31.00 is fully paid, so a discount of 0.01 brings the debt to -0.01, the
    // smallest amount that must be refused.
    sheet.AdvEdit14->setValue(m("0.01"));  // paid (the total) plus a discount
    sheet.save();
    EXPECT_EQ(msgs.last(), "欠款金额不能为负数，请调整后再保存！");
    EXPECT_GE(msgs.shown.size(), before + 4);
    // If both counts agree, there is no row with dj_zt 4, the state of a posted repair order. The
    // refused saves have therefore posted nothing.
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK").toInt(), db().scalar("select count(*) from PJ_CK where dj_zt <> 4").toInt());

    // Another customer's plate switches the sheet to that customer.
    sheet.Lines->ComboBox1->setEditText("粤A1");
    // Setting the text alone doesn't trigger the lookup; plateLeft() is called in place of the
    // focus leaving the box.
    sheet.Lines->plateLeft();
    EXPECT_EQ(sheet.CustomerID, "00001");
    EXPECT_EQ(sheet.Lines->Edit4->text(), "丰田");
    EXPECT_EQ(sheet.Lines->BalanceLabel->text(), "客户预付：");
    sheet.Lines->ComboBox1->setEditText("粤Z9");  // unknown: nothing changes
    sheet.Lines->plateLeft();
    EXPECT_EQ(sheet.CustomerID, "00001");
}

TEST_F(RepairSheetUiTest, RightsLockPriceAndFeeAndTheAddingOfItems)
{
    SessionState& s = session();
    // The string index starts at 0, so index 2 is position 3. The rights are changed before the
    // sheet is built, because the fields are checked right after its constructor.
    s.Popedom[Rights::Kc].replace(2, 2, "00");  // positions 3 and 4
    TF_wx_wxd sheet(db());
    EXPECT_FALSE(sheet.Lines->AdvEdit8->isEnabled());
    EXPECT_FALSE(sheet.Lines->AdvEdit12->isEnabled());
    for (const GridColumn& c : sheet.Lines->DBGridEh1->columns())
        if (c.field == "dj") EXPECT_TRUE(c.readOnly);
    for (const GridColumn& c : sheet.Lines->DBGridEh2->columns())
        if (c.field == "ze") EXPECT_TRUE(c.readOnly);

    // U_Setup 8 denied: the item picker can pick but not add.
    s.Popedom[Rights::Setup].replace(7, 1, "0");
    TF_SelectItems items(db());
    // A number of its own for the picker, which is used here without a sheet. The last check looks
    // for lines under it.
    items.DocID = "WXT";
    items.SpeedButton6Click();
    bool prompted = false;
    // The refusal opens a modal window, which has to be closed from here, or addItem() would not
    // return.
    whenModal("F_Popedom", [&](QWidget* w) {
        prompted = true;
        static_cast<QDialog*>(w)->reject();
    });
    items.addItem();
    EXPECT_TRUE(prompted);
    // Still the two items added in SetUp.
    EXPECT_EQ(db().scalar("select count(*) from RepairBasic").toInt(), 2);
    // Saving with nothing staged changes nothing.
    items.save();
    EXPECT_EQ(msgs.last(), "还没有选择维修项目，请先选择维修项目再保存！");
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = 'WXT'").toInt(), 0);
}

TEST_F(RepairSheetUiTest, AHeldOrderIsOpenedWithItsNumberCustomerAndWarehouse)
{
    // Declared outside the block so that the number survives the first sheet, which is destroyed
    // before the order is opened again in a second one.
    QString held;
    {
        TF_wx_wxd sheet(db());
        // With the box off, the save ends the sheet with Accepted, as checked below, instead of
        // starting the next number.
        sheet.CheckBox1->setChecked(false);
        held = sheet.sheetId();
        choose(sheet, "00002");
        sheet.AdvComboBox3->setCurrentIndex(sheet.AdvComboBox3->findText("仓库2"));
        sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
        sheet.AdvComboBox4->setCurrentIndex(sheet.AdvComboBox4->findText("现金"));
        sheet.Edit7->setText("FP9");
        // One part is enough to pass the check for lines, and it also gives the held order the row
        // that is looked up in TempSheet.
        part(held, "P000001", "1", "20");
        sheet.LoadRepairLines();
        post(sheet, 1);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    // Holding has put the part line in TempSheet with Zt 6, the same code that posted repair lines
    // have in StockChange.
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where id = :v0 and Zt = 6", {held}).toInt(), 1);
    TF_wx_wxd sheet(db());
    EXPECT_NE(sheet.sheetId(), held);  // a held order counts for the next number
    whenModal("F_OpenTempSheet", [](QWidget* w) {
        auto* d = static_cast<TF_OpenTempSheet*>(w);
        // The page has to be chosen first, since currentList() depends on it. The order held above
        // is the one in row 0.
        d->PageControl1->setCurrentIndex(TF_OpenTempSheet::Held);
        d->currentList()->setCurrent(0);
        d->accept();
    });
    sheet.openSheet();
    // The second sheet gives up the new number it was created with and takes over that of the held
    // order.
    EXPECT_EQ(sheet.sheetId(), held);
    EXPECT_EQ(sheet.CustomerID, "00002");
    EXPECT_EQ(sheet.AdvComboBox3->currentText(), "仓库2");
    EXPECT_EQ(sheet.Edit7->text(), "FP9");
    EXPECT_EQ(sheet.Lines->DBGridEh1->rowCount(), 1);
}

// The hub's command: the right U_Kc 2, one recent operation per opening.
TEST_F(RepairSheetUiTest, TheHubOpensTheSheetBehindItsRightAndRecordsIt)
{
    // A minimal host: it lends the registry a page widget and a window, and keeps each recorded
    // operation as one "hub/sender/caption" string that can be compared.
    struct Host : ScreenHost {
        QTabWidget pages;
        QWidget window;
        QStringList recorded;
        QTabWidget* screenPages() override { return &pages; }
        QWidget* screenWindow() override { return &window; }
        void recordOperation(const QString& hub, const QString& sender, const QString& caption) override
        {
            recorded << hub + "/" + sender + "/" + caption;
        }
    } host;
    ScreenRegistry& r = screens();
    registerRepairScreens();
    Command c;
    c.id = "WX.AdvPanel2";
    c.screen = "F_wx_wxd";
    c.openAs = OpenAs::Modal;
    c.group = Rights::Kc;
    // Position 2 of the right's string is index 1, the character that is set to "0" further down.
    c.pos = 2;
    c.hubKey = "WX";
    c.sender = "AdvPanel2";
    c.recentCaption = "维修单";
    r.addCommand(c);
    r.setHost(&host);
    // The sheet is modal, so run() returns only after it has been closed from here.
    whenModal("F_wx_wxd", [](QWidget* w) { static_cast<QDialog*>(w)->close(); });
    EXPECT_TRUE(r.run("WX.AdvPanel2"));
    EXPECT_EQ(host.recorded, QStringList{"WX/AdvPanel2/维修单"});

    session().Popedom[Rights::Kc].replace(1, 1, "0");
    bool prompted = false;
    whenModal("F_Popedom", [&](QWidget* w) {
        prompted = true;
        static_cast<QDialog*>(w)->reject();
    });
    // The right is read at each run, so taking it away after the command was added is enough. The
    // count stays at 1 because a refused command is not recorded.
    EXPECT_FALSE(r.run("WX.AdvPanel2"));
    EXPECT_TRUE(prompted);
    EXPECT_EQ(host.recorded.size(), 1);
    // The host is local to the test and the registry still points to it, so it is withdrawn before
    // it is destroyed.
    r.setHost(nullptr);
}

// The item picker by keys, and the item editor's save.
TEST_F(RepairSheetUiTest, TheItemPickerByKeysAndTheItemEditor)
{
    TF_SelectItems items(db());
    items.DocID = "WXK";
    items.show();
    // The letters are the pinyin initials of 清洁, so the search leaves R02 and drops R01.
    QTest::keyClicks(items.AdvEdit1, "qj");
    QTest::keyClick(items.AdvEdit1, Qt::Key_Return);  // searches
    ASSERT_EQ(items.DBGridEh1->rowCount(), 1);
    QTest::keyClick(items.AdvEdit1, Qt::Key_Space);  // chooses
    EXPECT_TRUE(items.Panel1->isVisible());
    // The panel opens with the item's own hour: 1 x 12.75. Changing the hours to 2 recalculates
    // the amount to 25.50.
    EXPECT_EQ(items.AdvEdit4->value(), m("12.75"));
    items.AdvEdit2->setValue(Money(2));
    EXPECT_EQ(items.AdvEdit4->value(), m("25.50"));
    QTest::keyClick(items.AdvEdit3, Qt::Key_Return);  // confirms
    EXPECT_FALSE(items.Panel1->isVisible());
    // On failure the last message and the count of staged rows are printed, which tells a refused
    // entry from a list that wasn't refreshed.
    ASSERT_EQ(items.DBGridEh2->rowCount(), 1) << msgs.last().toStdString() << " staged "
        << db().scalar("select count(*) from T_Table1").toInt();
    EXPECT_EQ(items.DBGridEh2->currentValue("ze").toMoney(), m("25.50"));

    TF_SetItemsAdd editor(db());
    editor.CheckBox3->setChecked(false);
    // R01 exists since SetUp, so the first save must be refused. The editor keeps its fields, and
    // the second attempt changes the code while the name stays.
    editor.AdvEdit1->setText("R01");
    editor.AdvEdit2->setText("新项目");
    editor.save();
    EXPECT_EQ(msgs.last(), "该维修代码已经存在，请重新输入！");
    editor.AdvEdit1->setText("R03");
    editor.AdvEdit3->setValue(Money(3));
    editor.AdvEdit4->setValue(Money(10));
    // 3 hours at 10 make 30, calculated while typing and before anything is saved.
    EXPECT_EQ(editor.AdvEdit7->value(), Money(30));
    editor.save();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar("select Man_Haur from RepairBasic where R_ID = 'R03'").toMoney(), Money(3));
}

// The purchasing screens through Qt Test: the hub opens the receipt, which
// holds, reopens and posts; the rights of the save prompt; the return, the
// purchase order with its receipt, the supplier list, dialog and picker.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "goods/ui/OpenTempSheet.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/PurchaseOrderScreen.h"
#include "purchasing/ui/PurchaseSheets.h"
#include "purchasing/ui/SupplierScreens.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Master data of a small shop on the account set.
void shop(DbConnection& db)
{
    // The rows an account set may already hold are removed first, so that the counts and codes the
    // tests check come from this set alone. With two suppliers the codes are 00001 and 00002, and
    // the supplier dialog then has to propose 00003.
    ShopHistory::Size size;
    size.goods = 10;
    size.warehouses = 2;
    size.customers = 1;
    size.suppliers = 2;
    db.execute("delete from PartBasic");
    db.execute("delete from Part_Class where Child_Num <> '00000001'");
    db.execute("delete from WareBasic");
    db.execute("delete from ProvideBasic");
    db.execute("delete from Settlement");
    db.execute("delete from Users where id = '02'");
    ShopHistory::createMasterData(db, size);
    // fillHeader looks this handler up by name. If he were missing, findText would give -1 and the
    // combo would be left with no selection.
    db.execute("insert into PersonnelBasic(Personnel_Name,Personnel_Stop) values('张三',0)");
    // mr = 1 makes 00002 the default supplier that a new sheet loads. One test sets mr back to 0
    // to get a sheet with no supplier.
    db.execute("update ProvideBasic set mr = 1, Provide_Linkman = '王五', Provide_Tel = '0755-1234' where Provide_id = '00002'");
}

// Writes one goods line straight into the database under the sheet's id, past the screen. An open
// sheet shows the line and counts it in its totals only after OpenPJ() has read the lines again.
// Quantity and price come as text and go through Money::parse; a serial is given only for goods
// that carry one.
void addLine(DbConnection& db, const QString& id, const char* goods, const char* sl, const char* dj, const char* serial = "")
{
    db.run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
           {id, goods, Money::parse(sl), Money::parse(dj), "admin", QString(), "个", QString(), QString(), Money(1),
            QString::fromUtf8(serial), QString(), QString(), 0});
}

// Chooses warehouse, handler and settlement by their text, so the master data must exist before
// the sheet fills its combos. The supplier is left as the sheet loaded it.
void fillHeader(SheetFrame& s)
{
    s.AdvComboBox1->setCurrentIndex(s.AdvComboBox1->findText("仓库1"));
    s.AdvComboBox2->setCurrentIndex(s.AdvComboBox2->findText("张三"));
    s.AdvComboBox3->setCurrentIndex(s.AdvComboBox3->findText("现金"));
}

// Answers the save prompt with hold (1) or post (2).
void answerHint(int choice, bool* postingAllowed = nullptr)
{
    // Must be called before the click that opens the prompt, because a modal dialog keeps that
    // click from returning. postingAllowed is written while the prompt is up, so the variable
    // behind it has to live until then.
    whenModal("F_Hint", [choice, postingAllowed](QWidget* w) {
        auto* hint = static_cast<TF_Hint*>(w);
        if (postingAllowed) *postingAllowed = hint->RadioButton2->isEnabled();
        (choice == 1 ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
        hint->Button1->click();
    });
}

}  // namespace

class PurchaseScreensUiTest : public StartupFixture {
protected:
    // The order matters: start() yields the data module, and both db() and shop() work through it.
    // The session is filled before a test builds its first sheet.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is used from index 1: the first string of allRights() goes to Popedom[1], the
        // seventh to Popedom[7]. Constants such as Rights::Purchase index it directly.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseID = "01";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        shop(db());
    }
    // Valid only while dm holds a module. After dm.reset() a test has to use another connection.
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(PurchaseScreensUiTest, TheHubOpensAReceiptThatHoldsReopensAndPosts)
{
    // The main window brings a data module of its own, so the fixture's is given up first. From
    // here on the test works with wdb, and db() must not be called.
    dm.reset();
    TForm1 w(&chooser);
    w.resize(1200, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    DbConnection& wdb = w.dm()->ADOConnection1();
    shop(wdb);
    session().UseWareList = QStringList{"仓库1", "仓库2"};
    EXPECT_TRUE(saveScreenshot(&w, "F_Purchase1.png"));

    w.F_Purchase1->control("AdvShapeButton1")->click();
    // The tab page is only the container; formOfSheet gives the form in it. The cast yields null
    // for any other form, and the assertion stops the test before the pointer is used.
    auto* sheet = dynamic_cast<TF_P_Purchase*>(ScreenRegistry::formOfSheet(w.AdvPageControl1->currentWidget()));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), "F_P_Purchase");
    EXPECT_EQ(sheet->windowTitle(), "商品入库单");
    EXPECT_EQ(sheet->Edit1->text(), "供货商2");  // the default supplier
    EXPECT_EQ(sheet->ProvideID, "00002");
    EXPECT_EQ(sheet->BalanceLabel->text(), "我方欠款：");
    // The number is made of the kind, the day, 01 and a four-digit counter. On 7 May 2024 the
    // first one would be RK2024050701-0001.
    const QString prefix = "RK" + QDate::currentDate().toString("yyyyMMdd") + "01-";
    EXPECT_EQ(sheet->sheetId(), prefix + "0001");
    sheet->CheckBox2->setChecked(false);
    fillHeader(*sheet);
    addLine(wdb, sheet->sheetId(), "P000001", "10", "5");
    addLine(wdb, sheet->sheetId(), "P000000", "1", "900", "SN1");
    sheet->OpenPJ();
    // 10 x 5 + 1 x 900 = 950. The amount paid now starts at the full total; lowering it to 900
    // leaves 50 owed in AdvEdit4.
    EXPECT_EQ(sheet->AdvEdit1->value(), Money(950));
    EXPECT_EQ(sheet->AdvEdit2->value(), Money(950));
    sheet->AdvEdit2->setValue(Money(900));
    EXPECT_EQ(sheet->AdvEdit4->value(), Money(50));
    EXPECT_TRUE(saveScreenshot(w.AdvPageControl1->currentWidget(), "F_P_Purchase.png"));

    // Hold; the sheet starts over with the same free number.
    answerHint(1);
    sheet->SpeedButton5->click();
    EXPECT_EQ(sheet->DBGridEh1->rowCount(), 0);
    // Held sheets keep one TempSheet row per goods line, hence 2 for this sheet. Nothing has gone
    // to PJ_RK yet, so the number is not used up.
    EXPECT_EQ(wdb.scalar("select count(*) from TempSheet where Zt = 2").toInt(), 2);
    EXPECT_EQ(sheet->sheetId(), prefix + "0001");

    // Reopen it through F4 and post it.
    TF_OpenTempSheet::setChooserHook([](QDialog& d) { d.accept(); });
    // Hook and handler are both set before the click on SpeedButton6, which returns only when the
    // dialog is done. The row has to be made current first, since choose() takes the current one.
    whenModal("F_OpenTempSheet", [](QWidget* dlg) {
        auto* d = static_cast<TF_OpenTempSheet*>(dlg);
        d->PageControl1->setCurrentIndex(0);
        d->currentList()->setCurrent(0);
        d->choose();
    });
    sheet->SpeedButton6->click();
    // The hook belongs to the class, not to one dialog, so it would stay in force for later
    // dialogs and tests if it were not cleared.
    TF_OpenTempSheet::setChooserHook({});
    ASSERT_EQ(sheet->DBGridEh1->rowCount(), 2);
    EXPECT_FALSE(sheet->TempID.isEmpty());
    answerHint(2);
    sheet->SpeedButton5->click();
    // The last message is added to the failure text, because a refused save gives its reason
    // there.
    ASSERT_EQ(wdb.scalar("select count(*) from PJ_RK where id = :v0", {prefix + "0001"}).toInt(), 1) << msgs.last().toStdString();
    // Posting marks the held rows with Savezt = 1 and does not delete them; with no rows left,
    // max() would have nothing to return.
    EXPECT_EQ(wdb.scalar("select max(Savezt) from TempSheet where Zt = 2").toInt(), 1);
    EXPECT_EQ(wdb.scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(10));
    // The posted receipt now owns 0001, so the emptied sheet moves on to the next number.
    EXPECT_EQ(sheet->sheetId(), prefix + "0002");
    EXPECT_EQ(sheet->DBGridEh1->rowCount(), 0);
}

TEST_F(PurchaseScreensUiTest, WithoutThePostingRightOnlyHoldingIsOffered)
{
    // A '0' at its place in the string takes one right away and leaves the others of the purchase
    // area as SetUp gave them. It is set before the sheet is built.
    session().Popedom[size_t(Rights::Purchase)][7] = QLatin1Char('0');  // position 8
    TF_P_Purchase sheet(db());
    sheet.CheckBox2->setChecked(false);
    fillHeader(sheet);
    addLine(db(), sheet.sheetId(), "P000001", "2", "5");
    sheet.OpenPJ();
    // Starts as true, so the check below also fails if the prompt never came up and nothing was
    // written here.
    bool allowed = true;
    answerHint(1, &allowed);
    sheet.SpeedButton5->click();
    EXPECT_FALSE(allowed);
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where Zt = 2").toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from PJ_RK").toInt(), 0);

    // Without a default supplier the sheet refuses to save.
    db().execute("update ProvideBasic set mr = 0");
    // A second sheet is built because the default supplier is loaded when a sheet is created or
    // starts over; the first sheet got its supplier before the update. No prompt answer is
    // prepared, as the refusal comes before the prompt.
    TF_P_Purchase bare(db());
    EXPECT_TRUE(bare.ProvideID.isEmpty());
    addLine(db(), bare.sheetId(), "P000001", "2", "5");
    bare.OpenPJ();
    bare.SpeedButton5->click();
    EXPECT_EQ(msgs.last(), "请选择供货商！");
}

TEST_F(PurchaseScreensUiTest, TheReturnTakesASerialAndPosts)
{
    ShopHistory::Document d;
    d.id = "RK1";
    d.dateTime = "2024-03-05 10:00:00";
    d.warehouse = "仓库1";
    d.partnerId = "00002";
    d.partnerName = "供货商2";
    // The fields go by position: goods, quantity, price, a factor of 1 and the serial. Posting
    // this receipt puts SN1 in stock, without which there would be nothing to return.
    d.lines = {{"P000000", Money(1), Money(700), Money(1), "SN1"}, {"P000001", Money(30), Money(5), Money(1), ""}};
    ShopHistory::postPurchase(db(), d);
    TF_P_TH sheet(db());
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "商品退货");
    EXPECT_TRUE(sheet.sheetId().startsWith("CT"));
    sheet.CheckBox2->setChecked(false);
    // The warehouse is checked before the serial is looked up: SN1 exists, yet the sheet asks for
    // the warehouse.
    QTest::keyClicks(sheet.Edit6, "SN1");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "请先选择仓库！");
    fillHeader(sheet);
    QTest::keyClicks(sheet.Edit6, "N9");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "串号不存在，请重新输入！");
    // Part of a serial is enough when it finds a single piece, here SN1. The test never clears the
    // box itself, so the refused N9 must no longer stand in front of the new text.
    QTest::keyClicks(sheet.Edit6, "SN");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    // The price comes from the receipt that brought the piece in, 700, and one piece makes the
    // total 700 as well.
    EXPECT_EQ(sheet.DBGridEh1->currentValue("dj").toMoney(), Money(700));
    EXPECT_EQ(sheet.AdvEdit1->value(), Money(700));
    // Once a line is in the sheet the warehouse is locked, as the piece was looked up in that
    // warehouse.
    EXPECT_FALSE(sheet.AdvComboBox1->isEnabled());
    EXPECT_TRUE(saveScreenshot(&sheet, "F_P_TH.png"));
    answerHint(2);
    sheet.SpeedButton5->click();
    // Returns share the table PJ_RK with receipts and are told apart by dj_zt = 2, so the receipt
    // posted at the start is not counted.
    EXPECT_EQ(db().scalar("select count(*) from PJ_RK where dj_zt = 2").toInt(), 1) << msgs.last().toStdString();
    EXPECT_EQ(db().scalar("select count(*) from StockChange where Zt = 3 and ch = 'SN1'").toInt(), 1);
}

TEST_F(PurchaseScreensUiTest, AnOrderIsStoredListedAndReceivedInPart)
{
    TF_p_DD screen(db());
    screen.show();
    // The order screen embeds its entry sheet as a child. The reference stays good as long as
    // screen lives.
    TF_p_DD_Entry& e = *screen.Entry;
    EXPECT_EQ(e.Edit1->text(), "供货商2");
    const QString id = e.sheetId();
    EXPECT_EQ(id, "CD" + QDate::currentDate().toString("yyyyMMdd") + "01-0001");
    e.CheckBox2->setChecked(false);
    fillHeader(e);
    addLine(db(), id, "P000001", "10", "5");
    e.OpenPJ();
    EXPECT_EQ(e.AdvEdit1->value(), Money(50));
    EXPECT_TRUE(saveScreenshot(&screen, "F_p_DD.png"));
    // An order is stored directly, without the hold-or-post prompt, so no answer is prepared.
    // Storing uses up the number and the entry goes on to 0002.
    e.SpeedButton5->click();
    ASSERT_TRUE(Purchasing::orderStored(db(), id)) << msgs.last().toStdString();
    EXPECT_EQ(e.sheetId(), "CD" + QDate::currentDate().toString("yyyyMMdd") + "01-0002");

    screen.PageControl1->setCurrentIndex(1);
    // search() fills the order list, and the second grid shows the goods of the current order.
    screen.search();
    ASSERT_EQ(screen.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(screen.DBGridEh3->rowCount(), 1);
    EXPECT_TRUE(saveScreenshot(&screen, "F_p_DD_list.png"));

    // "订单入库": four of ten arrive.
    TF_p_DD::setReceiptHook([&](TF_P_Purchase& r) {
        EXPECT_EQ(r.CgddID, id);
        ASSERT_EQ(r.DBGridEh1->rowCount(), 1);
        r.CheckBox2->setChecked(false);
        // The quantity is changed in the table behind the sheet, so OpenPJ() must run again before
        // the save, or the sheet would go on with the ten it had read.
        db().execute("update T_Table set SL = :v0 where id = :v1", {Money(4), r.sheetId()});
        r.OpenPJ();
        EXPECT_TRUE(r.SaveRK()) << msgs.last().toStdString();
    });
    screen.receiveOrder();
    // The hook refers to local variables of this test, so it must not outlive it.
    TF_p_DD::setReceiptHook({});
    // State 0 means that goods are still to come; it turns 1 when everything has arrived. Of 10
    // ordered 4 came, so the list shows 10 - 4 = 6.
    EXPECT_EQ(Purchasing::orderState(db(), id), 0);
    ASSERT_EQ(screen.DBGridEh2->rowCount(), 1);
    EXPECT_EQ(screen.DBGridEh2->currentValue("zsl").toMoney(), Money(6));

    // A delivered order cannot be changed.
    db().execute("update TempSheet set Savezt = 1 where id = :v0", {id});
    screen.CheckBox1->setChecked(true);
    screen.search();
    screen.changeOrder();
    EXPECT_EQ(msgs.last(), "该订单已经入库，不能再修改了！");
}

TEST_F(PurchaseScreensUiTest, TheSupplierListDialogAndPicker)
{
    TF_Set_Provide list(db());
    list.show();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&list, "F_Set_Provide.png"));

    whenModal("F_Set_ProvideAdd", [](QWidget* w) {
        auto* d = static_cast<TF_Set_ProvideAdd*>(w);
        EXPECT_EQ(d->AdvEdit1->text(), "00003");
        // With the box unticked the dialog closes after saving, which lets the click on
        // SpeedButton2 return.
        d->CheckBox3->setChecked(false);
        d->AdvEdit2->setText("深圳数码");
        // A negative opening balance means money already paid to the supplier. It is booked in
        // PJ_RK as a positive payment: -300 here becomes 300 in SF_je.
        d->AdvEdit6->setText("-300");
        saveScreenshot(d, "F_Set_ProvideAdd.png");
        d->Button1->click();
    });
    list.SpeedButton2->click();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(list.DBGridEh1->currentValue("Provide_id").toString(), "00003");
    EXPECT_EQ(db().scalar("select SF_je from PJ_RK where Provide_id = '00003'").toMoney(), Money(300));

    // "保存后继续添加" on a list that shows nothing yet: the list follows.
    list.Edit1->setText("没有这个供货商");
    list.query();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 0);
    // The filter text is cleared without a new query, so the list stays empty until the dialog
    // saves. The four rows found later therefore come from the refresh after the save.
    list.Edit1->clear();
    whenModal("F_Set_ProvideAdd", [](QWidget* w) {
        auto* d = static_cast<TF_Set_ProvideAdd*>(w);
        d->CheckBox3->setChecked(true);
        d->AdvEdit2->setText("龙岗通讯");
        d->Button1->click();
        // With the box ticked, saving leaves the dialog open for the next supplier, so it has to
        // be closed here.
        d->close();
    });
    list.SpeedButton2->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 4);
    EXPECT_EQ(list.DBGridEh1->currentValue("Provide_Name").toString(), "龙岗通讯");

    TF_SelectGhs picker(db());
    picker.SpeedButton6Click();
    picker.show();
    EXPECT_EQ(picker.DBGridEh1->rowCount(), 4);
    EXPECT_TRUE(saveScreenshot(&picker, "F_SelectGhs.png"));
    // A code that finds one supplier chooses it at once.
    QTest::keyClicks(picker.AdvEdit1, "00003");
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
    // The picker was shown without exec(), but accept() stores its result all the same, and the
    // chosen row can still be read afterwards.
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosenValue("Provide_id").toString(), "00003");
}

TEST_F(PurchaseScreensUiTest, APrepaidSupplierIsDeductedAndThePrintShowsTheBalanceAfter)
{
    // A negative Provide_Money is a prepayment, a positive one a debt. The sheet shows it without
    // the sign, so -150 appears as 150 under the caption for prepaid.
    db().execute("update ProvideBasic set Provide_Money = :v0 where Provide_id = '00001'", {Money(-150)});
    TF_P_Purchase sheet(db());
    sheet.CheckBox2->setChecked(false);
    // Replaces the default supplier 00002 and loads the balance of the new one, which also enables
    // and ticks the deduction box.
    sheet.SelectGhs("00001");
    EXPECT_EQ(sheet.BalanceLabel->text(), "我方预付：");
    EXPECT_EQ(sheet.AdvEdit7->value(), Money(150));
    EXPECT_TRUE(sheet.CheckBox3->isEnabled());
    EXPECT_TRUE(sheet.CheckBox3->isChecked());
    fillHeader(sheet);
    addLine(db(), sheet.sheetId(), "P000001", "20", "5");
    sheet.OpenPJ();
    // 20 x 5 = 100 is payable and 150 is prepaid, so the deduction takes the full 100 and no more.
    // Nothing is left to pay now or to owe.
    EXPECT_EQ(sheet.AdvEdit2->value(), Money());
    EXPECT_EQ(sheet.AdvEdit5->value(), Money(100));
    EXPECT_EQ(sheet.AdvEdit4->value(), Money());
    {
        // The report is filled from the sheet before it is saved, so the printed balance has to be
        // worked out: 150 - 100 = 50 remains prepaid.
        ReportHost host;
        sheet.setUpReport(host);
        const auto var = [&](const char* n) {
            const QString* v = host.data().variable(QString::fromUtf8(n));
            // A variable the report does not have gives an empty string, so the comparison fails
            // with a readable text and no null pointer is used.
            return v ? *v : QString();
        };
        EXPECT_EQ(var("供货商欠款"), "我方预付：50.00");
        EXPECT_EQ(var("预付款扣除"), "预付款扣除：100.00");
    }
    // Unticked: the whole payable is paid now.
    sheet.CheckBox3->click();
    EXPECT_EQ(sheet.AdvEdit2->value(), Money(100));
    EXPECT_EQ(sheet.AdvEdit5->value(), Money());
    // Ticks the box again, which brings the deduction back; the save below is to book 100 of
    // prepayment and move the balance from -150 to -50.
    sheet.CheckBox3->click();
    ASSERT_TRUE(sheet.SaveRK()) << msgs.last().toStdString();
    EXPECT_EQ(db().scalar("select YFK_JE from PJ_RK").toMoney(), Money(100));
    EXPECT_EQ(db().scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(), Money(-50));
    // The next sheet loads the default supplier again.
    EXPECT_EQ(sheet.ProvideID, "00002");
}

TEST_F(PurchaseScreensUiTest, ADateChangeMovesTheLinesAndClosingWithLinesAsks)
{
    // The test owns the sheet and deletes it at the end, so closing it must not destroy it.
    auto* sheet = new TF_P_Purchase(db());
    addLine(db(), sheet->sheetId(), "P000001", "2", "5");
    sheet->OpenPJ();
    // The date is part of the number, so a new date gives the sheet a new id. The lines are stored
    // by id and have to move along, or the grid would turn up empty.
    sheet->DateTimePicker1->setDate(QDate(2024, 5, 7));
    EXPECT_EQ(sheet->sheetId(), "RK2024050701-0001");
    EXPECT_EQ(sheet->DBGridEh1->rowCount(), 1);
    // With no answer queued, a question counts as No and the sheet stays open. The answer pushed
    // below serves the second attempt, and that confirmed close also deletes the working lines.
    EXPECT_FALSE(sheet->close());  // No
    EXPECT_EQ(msgs.last(), "有商品正在入库是否确认要退出?");
    msgs.answers.push_back(true);
    EXPECT_TRUE(sheet->close());
    EXPECT_EQ(db().scalar("select count(*) from T_Table").toInt(), 0);
    delete sheet;
}

TEST_F(PurchaseScreensUiTest, F4TakesAPurchaseOrderIntoTheReceipt)
{
    Purchasing::OrderSheet o;
    o.id = "CD2024030501-0001";
    o.date = o.deliveryDate = QDate(2024, 3, 5);
    o.supplierId = "00001";
    o.supplierName = "供货商1";
    o.warehouse = "仓库2";
    o.handler = "张三";
    o.settlement = "现金";
    o.deposit = Money(20);
    // The lines are written under the order's id first, because storeOrder() gets only the header
    // in o and finds the goods by that id.
    addLine(db(), o.id, "P000001", "10", "5");
    addLine(db(), o.id, "P000002", "3", "7");
    Purchasing::storeOrder(db(), o);

    TF_P_Purchase sheet(db());
    sheet.CheckBox2->setChecked(false);
    TF_OpenTempSheet::setChooserHook([](QDialog& d) { d.accept(); });
    whenModal("F_OpenTempSheet", [](QWidget* dlg) {
        auto* d = static_cast<TF_OpenTempSheet*>(dlg);
        d->CheckBox1->setChecked(false);
        d->PageControl1->setCurrentIndex(TF_OpenTempSheet::PurchaseOrders);
        d->SpeedButton6Click();
        // A failed assertion leaves only this handler, not the test, but it keeps setCurrent() and
        // choose() from working on a missing row.
        ASSERT_EQ(d->currentList()->rowCount(), 1);
        d->currentList()->setCurrent(0);
        d->choose();
    });
    sheet.SpeedButton6->click();
    TF_OpenTempSheet::setChooserHook({});
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(sheet.CgddID, o.id);
    // The header comes from the order: supplier 00001 takes the place of the default 00002, and
    // the warehouse is set without fillHeader. The total is 10 x 5 + 3 x 7 = 71.
    EXPECT_EQ(sheet.ProvideID, "00001");
    EXPECT_EQ(sheet.AdvComboBox1->currentText(), "仓库2");
    EXPECT_EQ(sheet.AdvEdit1->value(), Money(71));
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0 and dzl = :v1", {sheet.sheetId(), Money(1)}).toInt(), 2);
    ASSERT_TRUE(sheet.SaveRK()) << msgs.last().toStdString();
    // The full quantities were received, so the order is complete; after a partial receipt the
    // state would still be 0.
    EXPECT_EQ(Purchasing::orderState(db(), o.id), 1);
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000002' and W_Name = '仓库2'").toMoney(), Money(3));
}

TEST_F(PurchaseScreensUiTest, F4StartsAReturnFromAPostedReceipt)
{
    TF_P_Purchase receipt(db());
    receipt.CheckBox2->setChecked(false);
    fillHeader(receipt);
    addLine(db(), receipt.sheetId(), "P000001", "10", "5");
    receipt.OpenPJ();
    // Kept before the save, since the sheet takes the next number as soon as it has posted.
    const QString rk = receipt.sheetId();
    ASSERT_TRUE(receipt.SaveRK()) << msgs.last().toStdString();

    TF_P_TH sheet(db());
    sheet.CheckBox2->setChecked(false);
    fillHeader(sheet);
    TF_OpenTempSheet::setChooserHook([](QDialog& d) { d.accept(); });
    whenModal("F_OpenTempSheet", [](QWidget* dlg) {
        auto* d = static_cast<TF_OpenTempSheet*>(dlg);
        d->PageControl1->setCurrentIndex(TF_OpenTempSheet::Receipts);
        d->SpeedButton6Click();
        ASSERT_EQ(d->currentList()->rowCount(), 1);
        d->currentList()->setCurrent(0);
        d->choose();
    });
    sheet.SpeedButton6->click();
    TF_OpenTempSheet::setChooserHook({});
    ASSERT_EQ(sheet.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(sheet.Edit8->text(), "采购单：" + rk);
    // Each line's remark names the receipt it came from, closed by a semicolon.
    EXPECT_EQ(db().scalar("select bz from T_Table where id = :v0", {sheet.sheetId()}).toString(), rk + ";");
    // Only 4 of the 10 go back. The receipt is still marked as returned in TH_Zt, and 10 - 4 = 6
    // stay in stock.
    db().execute("update T_Table set SL = :v0 where id = :v1", {Money(4), sheet.sheetId()});
    sheet.OpenPJ();
    ASSERT_TRUE(sheet.SaveTH()) << msgs.last().toStdString();
    EXPECT_EQ(db().scalar("select TH_Zt from PJ_RK where id = :v0", {rk}).toInt(), 1);
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(6));
}

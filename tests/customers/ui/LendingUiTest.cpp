// The lending screen driven through its controls: a serial scanned onto
// the loan sheet and posted with F5, found among the open loans, returned
// through the return dialog; pieces lent and sold through the sale dialog;
// goods picked through the goods picker and printed; the query pages'
// customer type and the dialogs' serial panel.

#include "db/DocumentNumbers.h"
#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "kit/ui/ScreenRegistry.h"
#include "customers/ui/CustomerScreens.h"
#include "customers/ui/LendingScreens.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "money/ui/StaffScreens.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

// Drives real screens against a real database, then checks the result twice, once in the widgets
// and once in the StockChange, Stock and CustomerBasic rows. The fixture's SetUp leaves one
// handset with a serial and twenty pieces in a single warehouse, and the quantities the tests
// expect are counted from that. Modal dialogs block their caller, so a test registers a handler
// before the call that opens one; the handler fills in the dialog, saves it and makes sure it
// closes. Message, preview and picker hooks live outside the fixture and are cleared after each
// test.
class LendingUiTest : public StartupFixture {
protected:
    // Order matters here: the base fixture and start() must run first because db() goes through
    // dm, master data must exist before the purchase that refers to it, and the tests can lend
    // only what that purchase put into stock.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is filled from index 1 while the list of rights starts at 0, so all[0] goes to
        // slot 1 and all[6] to slot 7.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        // The user ID becomes part of every document number: the first loan sheet of the day is
        // expected as JH, the date, then AA-0001. Changing it breaks that check.
        s.UseID = "AA";
        DbConnection& d = db();
        // These tables are emptied so that createMasterData starts from nothing and the fixed keys
        // used below, such as P000000 and customer 00001, come from its rows alone.
        d.execute("delete from PartBasic");
        d.execute("delete from WareBasic");
        d.execute("delete from Settlement");
        d.execute("delete from CustomerBasic");
        d.execute("delete from PersonnelBasic");
        ShopHistory::Size size;
        size.goods = 4;
        size.warehouses = 1;
        size.customers = 2;
        size.suppliers = 1;
        ShopHistory::createMasterData(d, size);
        // The handler 张三 named by the loans posted from code is added by hand, after the old
        // personnel rows have been cleared.
        d.execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','张三',0)");
        ShopHistory::Document doc;
        doc.id = "RK1";
        doc.dateTime = QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:00";
        doc.warehouse = "仓库1";
        doc.partnerId = "00001";
        doc.partnerName = "供货商1";
        // One handset with its serial, and on the next line twenty pieces without one. Later
        // figures rest on these amounts: lending 3 pieces must leave 20 - 3 = 17 in stock, and
        // lending the handset must leave 0.
        doc.lines.push_back({"P000000", Money(1), Money(1000), Money(1), "861234567890001"});
        doc.lines.push_back({"P000001", Money(20), Money(10), Money(1), ""});
        ShopHistory::postPurchase(d, doc);
        s.UseWareList = QStringList{"仓库1"};
    }
    // The hooks hold lambdas that capture a test's local variables by reference, and the message
    // service points at a local object. They are reset here, even when a failed ASSERT ended the
    // test early, so that no later test calls into a stack frame that is gone.
    void TearDown() override
    {
        GoodsPicker::setDialogHook({});
        ReportHost::setPreviewHook({});
        setMessageService(nullptr);
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // A loan posted through the core, as a sheet would post it.
    QString lend(const QString& customer, const QString& name, std::vector<Lending::LoanLine> lines)
    {
        Lending::Loan loan;
        // The number is drawn from the same daily loan sequence for each call, so two loans lent
        // in one test have different ids and can be told apart in the grid.
        loan.id = DocumentNumbers::nextDaily(db(), DocumentNumbers::Sequence::Loan, QDate::currentDate(), "AA", "admin");
        loan.date = QDate::currentDate();
        loan.customerId = customer;
        loan.customerName = name;
        loan.warehouse = "仓库1";
        loan.handler = "张三";
        loan.operatorName = "admin";
        loan.lines = std::move(lines);
        const auto r = Lending::postLoan(db(), loan, {});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a QString. The id is therefore returned even after a
        // refusal, with the reason in the test log.
        EXPECT_TRUE(r.posted) << r.refusal.toStdString() << r.error.toStdString();
        return loan.id;
    }
    // Builds a line without a serial. The unit is read from the goods' master row, so the goods
    // must already exist when this is called.
    Lending::LoanLine pieces(const char* goods, int n)
    {
        Lending::LoanLine l;
        l.goods = goods;
        l.unit = db().scalar("select P_Unit from PartBasic where P_ID=:v0", {goods}).toString();
        l.quantity = Money(n);
        return l;
    }
    // A serial stands for exactly one piece, so the quantity is fixed at 1 and the goods are the
    // only ones bought with a serial in SetUp.
    Lending::LoanLine handset(const char* serial)
    {
        Lending::LoanLine l = pieces("P000000", 1);
        l.serial = serial;
        return l;
    }
    // Sums what is still out on loan. Loan rows carry Zt=15 and keep the outstanding quantity in
    // T_SL, which falls as pieces are returned or sold: 5 lent and 2 returned gives 3. The
    // coalesce turns a sum over no rows into zero, so the result can be compared with Money().
    Money openQty(const char* goods)
    {
        return db().scalar("select mvalue(coalesce(sum(T_SL),0)) from StockChange where Zt=15 and P_ID=:v0", {goods}).toMoney();
    }
    std::unique_ptr<TDM> dm;
};

// Follows one handset through its whole cycle on a screen created by the registry: lent, listed as
// open, returned, listed as returned. The message count is carried along as proof that neither
// save complained.
TEST_F(LendingUiTest, SerialLentThroughTheSheetAndReturned)
{
    registerLendingScreens();
    OpenRequest req;
    // The cast yields null both when the registry knows no such screen and when it creates another
    // class, so the single check below covers both.
    auto* f = dynamic_cast<TF_khjh*>(screens().create("F_khjh", req));
    ASSERT_NE(f, nullptr);
    f->resize(1100, 700);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_EQ(f->NumberBox->text(), "JH" + QDate::currentDate().toString("yyyyMMdd") + "AA-0001");
    f->SelectKH("00001");
    EXPECT_FALSE(f->KhID.isEmpty());

    // An unknown serial is refused; the known one becomes a line of 1.
    RecordingMessageService msgs;
    setMessageService(&msgs);
    f->SerialBox->setText("999999");
    QTest::keyClick(f->SerialBox, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "串号不存在，请重新输入！");
    EXPECT_EQ(f->Lines->rowCount(), 0);
    // Only the last seven digits are typed. The sheet finds the goods by this ending and must put
    // the full serial 861234567890001 on the line.
    f->SerialBox->setText("7890001");
    QTest::keyClick(f->SerialBox, Qt::Key_Return);
    ASSERT_EQ(f->Lines->rowCount(), 1);
    EXPECT_EQ(f->Lines->item(0, 3)->text(), "861234567890001");
    // Scanning it again adds nothing and says why.
    QTest::keyClick(f->SerialBox, Qt::Key_Return);
    EXPECT_EQ(f->Lines->rowCount(), 1);
    EXPECT_EQ(msgs.last(), "该串号已经录入过了！");
    // Drops the duplicate warning so that one message, the refusal of 999999, is left. Both later
    // checks for a size of 1 then mean that the save and the return added no message of their own.
    msgs.shown.pop_back();
    f->RemarkBox->setText("试用三天");
    EXPECT_TRUE(saveScreenshot(f, "F_khjh.png"));
    // Printing after the save is off: no preview.
    f->PrintAfterSave->click();
    EXPECT_FALSE(f->PrintAfterSave->isChecked());
    bool previewed = false;
    // The hook is installed only to notice a preview that should not appear; the flag must still
    // be false after F5.
    ReportHost::setPreviewHook([&](TF_ReportPreview&) { previewed = true; });
    // F5 is sent to the serial box, where the focus is while scanning, so this also checks that
    // the key reaches the sheet from inside an edit field.
    QTest::keyClick(f->SerialBox, Qt::Key_F5);
    EXPECT_FALSE(previewed);
    EXPECT_EQ(msgs.shown.size(), 1u) << msgs.last().toStdString();
    EXPECT_EQ(f->Lines->rowCount(), 0);  // a new sheet
    EXPECT_EQ(f->NumberBox->text().right(4), "0002");
    EXPECT_EQ(openQty("P000000"), Money(1));
    // After the loan no row other than the loan row may still hold an open quantity for this
    // serial. The purchase row's T_SL must have been used up, otherwise the handset would count as
    // in stock and lent at once.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch='861234567890001' and T_SL > 0 and Zt <> 15").toInt(), 0);

    // The open loans list it; the return dialog brings it back.
    f->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(f->LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f->LoanGrid->rowCount(), 1);
    f->LoanGrid->setCurrent(0);
    EXPECT_TRUE(saveScreenshot(f, "F_khjh_loans.png"));
    bool shown = false;
    // Registered before Open_khhh, which does not come back until the dialog is closed. The flag
    // is needed because the checks inside the handler would be skipped without a sound if the
    // dialog never opened.
    whenModal("F_khhh", [&](QWidget* w) {
        shown = true;
        auto* d = static_cast<TF_khhh*>(w);
        EXPECT_EQ(d->Lines->rowCount(), 1);
        EXPECT_EQ(d->WarehouseList->currentText(), "仓库1");
        EXPECT_EQ(d->NumberBox->text().left(2), "HH");
        EXPECT_TRUE(saveScreenshot(d, "F_khhh.png"));
        d->SaveDJ();
        // A save that is refused leaves the dialog open, and Open_khhh would then wait for ever.
        // Rejecting it lets the test go on and fail at the checks below.
        if (d->isVisible()) d->reject();
    });
    f->Open_khhh(0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(msgs.shown.size(), 1u) << msgs.last().toStdString();
    EXPECT_EQ(openQty("P000000"), Money());
    // The query button is not pressed again, so the empty grid shows that the screen refreshes its
    // open loans by itself after a return.
    EXPECT_EQ(f->LoanGrid->rowCount(), 0);
    // The return writes its own row with Zt=16 and an open quantity, which makes the serial
    // available in stock again.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch='861234567890001' and T_SL > 0 and Zt = 16").toInt(), 1);
    f->PageControl1->setCurrentIndex(2);
    QTest::mouseClick(f->ReturnQuery, Qt::LeftButton);
    EXPECT_EQ(f->ReturnGrid->rowCount(), 1);
    setMessageService(nullptr);
    // The open-loan grid's layout and the print choice outlive the screen.
    f->LoanGrid->view()->setColumnWidth(0, 211);
    // The screen is closed before it is deleted, and the second one is built from the same
    // database only afterwards, so the width of 211 and the unticked box can reach it only through
    // what the first one stored.
    f->close();
    delete f;
    TF_khjh again(db());
    EXPECT_EQ(again.LoanGrid->columnWidth(0), 211);
    EXPECT_FALSE(again.PrintAfterSave->isChecked());
}

// Turns part of a loan into a sale and checks both sides of the booking: the pieces still out, and
// the unpaid rest added to the customer's balance.
TEST_F(LendingUiTest, SaleDialogBillsTheCustomerAndRefusesTooMuch)
{
    TF_khjh f(db());
    f.resize(1100, 700);
    f.show();
    f.SelectKH("00001");
    // Lend 5 pieces through the core, as a sheet line of pieces would.
    Lending::Loan loan;
    // The loan takes the number the open sheet already shows, and the customer that SelectKH
    // filled in, so the posted loan matches what this sheet would have saved.
    loan.id = f.NumberBox->text();
    loan.date = QDate::currentDate();
    loan.customerId = f.KhID;
    loan.customerName = f.CustomerBox->text();
    loan.warehouse = "仓库1";
    loan.handler = "张三";
    loan.operatorName = "admin";
    Lending::LoanLine l;
    l.goods = "P000001";
    l.unit = db().scalar("select P_Unit from PartBasic where P_ID='P000001'").toString();
    l.quantity = Money(5);
    loan.lines.push_back(l);
    ASSERT_TRUE(Lending::postLoan(db(), loan, {}).posted);
    // Taken after the loan and before the sale, so the difference at the end is the effect of the
    // sale alone, whatever balance the master data gave the customer.
    const Money before = db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney();

    QTest::mouseClick(f.LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f.LoanGrid->rowCount(), 1);
    f.LoanGrid->setCurrent(0);
    RecordingMessageService msgs;
    setMessageService(&msgs);
    whenModal("F_jzxs", [&](QWidget* w) {
        // The sale dialog is the same class as the return dialog under another object name. Its
        // line columns differ: here 5 is the price, 6 the quantity and 7 the amount, while in the
        // return dialog 5 is the quantity.
        auto* d = static_cast<TF_khhh*>(w);
        ASSERT_EQ(d->Lines->rowCount(), 1);
        d->Lines->item(0, 5)->setText("30");
        // More than is out is refused and nothing is written.
        d->Lines->item(0, 6)->setText("6");
        d->SaveDJ();
        EXPECT_FALSE(msgs.last().isEmpty());
        EXPECT_TRUE(d->isVisible());
        // Setting the cell text is enough to update the totals: 2 pieces at 30 give 60.00
        // receivable, and 50 received leaves a debt of 10.00.
        d->Lines->item(0, 6)->setText("2");
        EXPECT_EQ(d->ReceivableLabel->text(), "60.00");
        d->ReceivedBox->setValue(Money(50));
        EXPECT_EQ(d->DebtLabel->text(), "10.00");
        EXPECT_TRUE(saveScreenshot(d, "F_jzxs.png"));
        d->SaveDJ();
        if (d->isVisible()) d->reject();
    });
    f.Open_khjzxs(0);
    setMessageService(nullptr);
    // 5 lent less 2 sold leaves 3. Had the refused attempt with 6 written anything, this figure or
    // the balance below would be off.
    EXPECT_EQ(openQty("P000001"), Money(3));
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney() - before, Money(10));
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where bz like '借转销售%'").toInt(), 1);
    EXPECT_EQ(f.LoanGrid->rowCount(), 1);
}

// Goods without serials come through the goods picker in its lending mode
// (quantity 2, then 3 through the line dialog), a handset through the
// picker's serial chooser; the save prints the loan, then the stock and
// the loan rows are right.
TEST_F(LendingUiTest, PickedPiecesAndAChosenSerialArePostedAndPrinted)
{
    TF_khjh f(db());
    f.resize(1100, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.PrintAfterSave->isChecked());  // the default
    f.SelectKH("00001");
    // Kept now because the save replaces the sheet's number with the next one, while the staged
    // rows, the printed page and the loan rows are all looked up by this one.
    const QString number = f.NumberBox->text();
    RecordingMessageService msgs;
    setMessageService(&msgs);

    // No warehouse: the picker does not open.
    f.WarehouseList->setCurrentIndex(-1);
    f.addGoods();
    EXPECT_EQ(msgs.last(), "请先选择仓库！");
    f.WarehouseList->setCurrentIndex(0);

    bool pickerShown = false;
    whenModal("F_SelectSPck", [&](QWidget* w) {
        pickerShown = true;
        auto* p = static_cast<TF_SelectSPck*>(w);
        EXPECT_EQ(p->windowTitle(), "选择商品 当前仓库(仓库1) 客户：" + f.CustomerBox->text());
        EXPECT_EQ(p->DocID, number);
        EXPECT_EQ(p->Tag, 4);
        for (int c = 0; c < int(p->DBGridEh3->columns().size()); ++c) {
            const QString field = p->DBGridEh3->columns()[size_t(c)].field;
            // One comparison checks both directions: the three named columns must be hidden and
            // every other column must be visible.
            EXPECT_EQ(p->DBGridEh3->isColumnVisible(c), field != "dj" && field != "dzl" && field != "zje") << field.toStdString();
        }
        EXPECT_FALSE(p->PageControl2->isTabVisible(p->PageControl2->indexOf(p->DBGridEh4)));
        EXPECT_FALSE(p->PageControl2->isTabVisible(p->PageControl2->indexOf(p->DBGridEh5)));
        // The hook acts on the quantity dialog that Return opens, so it must be in place before
        // the key is sent. It is replaced before the second goods, because a handset shows the
        // serial list instead of asking for a quantity.
        GoodsPicker::setDialogHook([](QDialog& d) {
            auto& q = static_cast<TF_Temp_SL2&>(d);
            EXPECT_FALSE(q.serialPartShown());
            EXPECT_FALSE(q.AdvEdit1->isEnabled());  // no price for a loan
            q.AdvEdit3->setText("2");
            q.save();
        });
        typeText(p->AdvEdit1, "P000001");
        QTest::keyClick(p->AdvEdit1, Qt::Key_Return);
        GoodsPicker::setDialogHook([](QDialog& d) {
            auto& q = static_cast<TF_Temp_SL2&>(d);
            ASSERT_TRUE(q.serialPartShown());
            EXPECT_EQ(q.Label7->text(), "在下面表格中选择要借出的序列号");
            ASSERT_EQ(q.StringGrid1->rowCount(), 1);
            // Ticking the serial is the whole choice; no quantity is typed, and the line still
            // arrives on the sheet as 1.00.
            q.StringGrid1->item(0, 0)->setCheckState(Qt::Checked);
            q.save();
        });
        typeText(p->AdvEdit1, "P000000");
        QTest::keyClick(p->AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(p->DBGridEh3->rowCount(), 2);
        p->save();
        if (p->isVisible()) p->reject();
    });
    f.addGoods();
    ASSERT_TRUE(pickerShown);
    {
        // The sale sheet's picker still shows its price columns.
        TF_SelectSPck sale(db());
        for (int c = 0; c < int(sale.DBGridEh3->columns().size()); ++c) EXPECT_TRUE(sale.DBGridEh3->isColumnVisible(c)) << c;
    }
    ASSERT_EQ(f.Lines->rowCount(), 2);
    // The staged lines went with the picker's choice.
    EXPECT_EQ(db().scalar("select count(*) from T_Table1 where id=:v0", {number}).toInt(), 0);
    EXPECT_EQ(f.Lines->item(0, 0)->text(), "P000001");
    EXPECT_EQ(f.Lines->item(0, 5)->text(), "2.00");
    EXPECT_EQ(f.Lines->item(1, 3)->text(), "861234567890001");
    EXPECT_EQ(f.Lines->item(1, 5)->text(), "1.00");
    EXPECT_FALSE(f.Lines->item(1, 5)->flags() & Qt::ItemIsEditable);  // a serial line is one piece

    // The line dialog changes quantity and remark, nothing else.
    whenModal("F_XG_SL", [&](QWidget* w) {
        auto* d = static_cast<TF_XG_SL*>(w);
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_FALSE(d->AdvEdit2->isEnabled());
        EXPECT_FALSE(d->Edit2->isEnabled());
        d->AdvEdit3->setText("3");
        d->Edit1->setText("样品");
        d->save();
    });
    // editLine works on the current row, so the row has to be selected first.
    f.Lines->setCurrentCell(0, 0);
    f.editLine();
    EXPECT_EQ(f.Lines->item(0, 5)->text(), "3.00");
    EXPECT_EQ(f.Lines->item(0, 6)->text(), "样品");

    // A new employee from the sheet becomes its handler.
    whenModal("F_Set_PersonnelAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_Set_PersonnelAdd*>(w);
        EXPECT_FALSE(d->CheckBox3->isVisible());
        EXPECT_TRUE(d->CheckBox1->isVisible());
        // A number is typed only if the dialog has not proposed one, which keeps the test
        // independent of how new employee numbers are formed.
        if (d->AdvEdit1->text().isEmpty()) d->AdvEdit1->setText("00009");
        d->AdvEdit2->setText("李四");
        d->save();
        if (d->isVisible()) d->reject();
    });
    QTest::mouseClick(f.HandlerAdd, Qt::LeftButton);
    EXPECT_EQ(f.HandlerList->currentText(), "李四");
    f.RemarkBox->setText("展会");
    EXPECT_TRUE(saveScreenshot(&f, "F_khjh_lines.png"));

    // The save prints the loan: its preview shows the sheet.
    QString page;
    // The page text is copied out because the preview is only reachable inside the hook. If no
    // preview opens, page stays empty and the checks after the save fail.
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        ASSERT_GE(p.prepared().pageCount(), 1);
        page = p.prepared().pageText(0);
        QTest::qWait(20);
        EXPECT_TRUE(p.grab().save(screenshotDir() + "/khjh-preview.png"));
    });
    // The warehouse message from earlier is still recorded, so the save is judged by an unchanged
    // count and not by an empty list.
    const size_t shownBefore = msgs.shown.size();
    f.saveClick();
    EXPECT_EQ(msgs.shown.size(), shownBefore) << msgs.last().toStdString();
    EXPECT_TRUE(page.contains(number)) << page.toStdString();
    EXPECT_TRUE(page.contains("861234567890001"));
    EXPECT_TRUE(page.contains("展会"));
    EXPECT_TRUE(page.contains("李四"));
    EXPECT_TRUE(page.contains("样品"));
    EXPECT_NE(f.NumberBox->text(), number);  // a new sheet
    EXPECT_EQ(f.Lines->rowCount(), 0);

    // Ordering by Auto_ID gives the rows in the order they were written, which is the order of the
    // sheet's lines: pieces first, handset second.
    const ResultSet rows = db().select("select P_ID, ch, Sl, T_SL, Personnel_Name, InvoiceNO, bz from StockChange where id=:v0 and Zt=15"
                                       " order by Auto_ID",
                                       {number});
    ASSERT_EQ(rows.rowCount(), 2);
    // Sl is the signed stock movement and T_SL the quantity still out, so lending 3 pieces gives
    // -3 and 3. The remark of the line lands in bz, the remark of the sheet in InvoiceNO.
    EXPECT_EQ(rows.at(0, "Sl").toMoney(), Money(-3));
    EXPECT_EQ(rows.at(0, "T_SL").toMoney(), Money(3));
    EXPECT_EQ(rows.at(0, "bz").toString(), "样品");
    EXPECT_EQ(rows.at(1, "ch").toString(), "861234567890001");
    EXPECT_EQ(rows.at(1, "Sl").toMoney(), Money(-1));
    EXPECT_EQ(rows.at(1, "Personnel_Name").toString(), "李四");
    EXPECT_EQ(rows.at(1, "InvoiceNO").toString(), "展会");
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID='P000001' and W_Name='仓库1'").toMoney(), Money(17));
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID='P000000' and W_Name='仓库1'").toMoney(), Money());
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch='861234567890001' and T_SL > 0 and Zt <> 15").toInt(), 0);
}

// The query pages: the customer type narrows the open loans, a typed % is
// no wildcard, "查看单据" previews the chosen loan's open lines.
TEST_F(LendingUiTest, QueryPagesFilterByCustomerTypeAndViewTheLoan)
{
    db().execute("delete from Customer_Type where Child_Num <> '00000001'");
    db().execute("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000002','批发客户',0,0)");
    db().execute("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
    // The types were changed by plain SQL, so they are reloaded before the screen is built and its
    // type tree is read.
    reloadCustomerTypes(db());
    const QString first = lend("00001", "客户1", {handset("861234567890001"), pieces("P000001", 2)});
    // The loan carries the name passed in here, with a real percent sign in it, which gives the
    // text search below something to find.
    const QString second = lend("00002", "客户50%", {pieces("P000001", 4)});

    TF_khjh f(db());
    f.resize(1100, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(f.LoanQuery, Qt::LeftButton);
    // The grid has one row per open line, not per loan: two from the first loan and one from the
    // second.
    EXPECT_EQ(f.LoanGrid->rowCount(), 3);

    // Both query pages share one type panel, and the button pressed decides which page the choice
    // applies to.
    QTest::mouseClick(f.LoanTypeButton, Qt::LeftButton);
    ASSERT_TRUE(f.TypePanel->isVisible());
    QTreeWidgetItem* wholesale = nullptr;
    for (QTreeWidgetItemIterator it(f.TypeTree); *it; ++it)
        if ((*it)->text(0) == "批发客户") wholesale = *it;
    ASSERT_NE(wholesale, nullptr);
    f.TypeTree->setCurrentItem(wholesale);
    f.applyCustomerType();
    EXPECT_FALSE(f.TypePanel->isVisible());
    EXPECT_EQ(f.LoanTypeBox->text(), "批发客户");
    ASSERT_EQ(f.LoanGrid->rowCount(), 1);
    EXPECT_EQ(f.LoanGrid->model()->value(0, "id").toString(), second);
    // The return page keeps its own choice.
    EXPECT_EQ(f.ReturnTypeBox->text(), "所有客户");
    EXPECT_TRUE(f.ReturnTypeIDs.isEmpty());

    // The top item stands for all customers. The panel is not opened again, and the choice still
    // goes to the open loans, which return to three rows.
    f.TypeTree->setCurrentItem(f.TypeTree->topLevelItem(0));
    f.applyCustomerType();
    EXPECT_EQ(f.LoanGrid->rowCount(), 3);
    // Taken literally, % matches only 客户50% and leaves one row. As a wildcard it would match
    // everything and leave three.
    typeText(f.LoanText, "%");
    QTest::keyClick(f.LoanText, Qt::Key_Return);
    EXPECT_EQ(f.LoanGrid->rowCount(), 1);
    typeText(f.LoanText, "");
    QTest::keyClick(f.LoanText, Qt::Key_Return);
    ASSERT_EQ(f.LoanGrid->rowCount(), 3);
    EXPECT_TRUE(saveScreenshot(&f, "F_khjh_query.png"));

    // The view of the first loan: its two open lines.
    int row = -1;
    // The loop ends as soon as the row is found, which leaves that row current. viewLoan depends
    // on this, since it previews the loan of the current row.
    for (int r = 0; r < f.LoanGrid->rowCount() && row < 0; ++r) {
        f.LoanGrid->setCurrent(r);
        if (f.LoanGrid->currentValue("id").toString() == first) row = r;
    }
    ASSERT_GE(row, 0);
    QString page;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) { page = p.prepared().pageText(0); });
    f.viewLoan();
    EXPECT_TRUE(page.contains(first)) << page.toStdString();
    EXPECT_TRUE(page.contains("861234567890001"));
    EXPECT_TRUE(page.contains("客户1"));
    EXPECT_FALSE(page.contains(second));
}

// The return dialog's serial panel: ticked in the chooser or pasted; an
// unknown (or blank) pasted line stops with its message and adds nothing;
// a serial already among the lines is not added twice.
TEST_F(LendingUiTest, ReturnDialogTakesSerialsFromTheChooserAndThePasteBox)
{
    lend("00001", "客户1", {handset("861234567890001"), pieces("P000001", 5)});
    TF_khjh f(db());
    f.show();
    f.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(f.LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f.LoanGrid->rowCount(), 2);
    f.LoanGrid->setCurrent(0);  // newest first: the pieces
    ASSERT_EQ(f.LoanGrid->currentValue("P_ID").toString(), "P000001");
    RecordingMessageService msgs;
    setMessageService(&msgs);
    bool shown = false;
    whenModal("F_khhh", [&](QWidget* w) {
        shown = true;
        auto* d = static_cast<TF_khhh*>(w);
        // The dialog starts with the current grid row alone, although the same loan also has the
        // handset open. That handset is what the serial panel then offers.
        ASSERT_EQ(d->Lines->rowCount(), 1);
        QTest::mouseClick(d->ScanButton, Qt::LeftButton);
        ASSERT_TRUE(d->SerialPanel->isVisible());
        ASSERT_EQ(d->SerialGrid->rowCount(), 1);
        EXPECT_EQ(d->SerialGrid->item(0, 1)->text(), "861234567890001");
        EXPECT_TRUE(saveScreenshot(d, "F_khhh_serials.png"));
        d->SerialPages->setCurrentIndex(1);
        EXPECT_FALSE(d->SelectAll->isVisible());
        // A good serial followed by a blank line. The blank one stops the whole paste, so the good
        // one is not added either: the lines are checked before any is taken over.
        d->PasteMemo->setPlainText("861234567890001\n\n");
        d->serialPanelOk();
        EXPECT_EQ(msgs.last(), "串号[]不存在，请重新输入！");
        EXPECT_TRUE(d->SerialPanel->isVisible());
        EXPECT_EQ(d->Lines->rowCount(), 1);
        d->PasteMemo->setPlainText("861234567890009");
        d->serialPanelOk();
        EXPECT_EQ(msgs.last(), "串号[861234567890009]不存在，请重新输入！");
        // The rejected serial is left selected in the box, so the user can type over it at once.
        EXPECT_EQ(d->PasteMemo->textCursor().selectedText(), "861234567890009");
        EXPECT_EQ(d->Lines->rowCount(), 1);
        d->PasteMemo->setPlainText("861234567890001");
        d->serialPanelOk();
        EXPECT_FALSE(d->SerialPanel->isVisible());
        ASSERT_EQ(d->Lines->rowCount(), 2);
        EXPECT_EQ(d->Lines->item(1, 5)->text(), "1.00");
        // Ticked in the chooser again: still one line for it.
        d->PasteMemo->clear();
        d->showSerialPanel();
        d->SelectAll->click();
        d->serialPanelOk();
        EXPECT_EQ(d->Lines->rowCount(), 2);
        // Returns 2 of the 5 pieces along with the handset, which leaves 3 pieces out, no handset,
        // and a single row in the open loans.
        d->Lines->item(0, 5)->setText("2");
        d->SaveDJ();
        if (d->isVisible()) d->reject();
    });
    f.Open_khhh(0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(openQty("P000001"), Money(3));
    EXPECT_EQ(openQty("P000000"), Money());
    EXPECT_EQ(f.LoanGrid->rowCount(), 1);
}

// The sale dialog: a serial ticked in the panel comes at the goods' retail
// price; the line dialog changes the price and keeps the quantity, and
// confirmed unchanged keeps the price.
TEST_F(LendingUiTest, SaleDialogPricesChosenSerialsAndEditsThroughTheLineDialog)
{
    // Retail prices are set before the dialog opens, because it takes its starting prices from
    // them: 5 pieces at 15 make the 75.00 expected on the first line.
    db().execute("update PartBasic set P_RetailPrice=:v0 where P_ID='P000000'", {Money(1500)});
    db().execute("update PartBasic set P_RetailPrice=:v0 where P_ID='P000001'", {Money(15)});
    lend("00001", "客户1", {handset("861234567890001"), pieces("P000001", 5)});
    const Money before = db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney();
    TF_khjh f(db());
    f.show();
    f.PageControl1->setCurrentIndex(1);
    QTest::mouseClick(f.LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f.LoanGrid->rowCount(), 2);
    f.LoanGrid->setCurrent(0);
    ASSERT_EQ(f.LoanGrid->currentValue("P_ID").toString(), "P000001");
    RecordingMessageService msgs;
    setMessageService(&msgs);
    bool shown = false;
    whenModal("F_jzxs", [&](QWidget* w) {
        shown = true;
        auto* d = static_cast<TF_khhh*>(w);
        ASSERT_EQ(d->Lines->rowCount(), 1);
        EXPECT_EQ(d->Lines->item(0, 7)->text(), "75.00");
        d->showSerialPanel();
        ASSERT_EQ(d->SerialGrid->rowCount(), 1);
        d->SerialGrid->item(0, 0)->setCheckState(Qt::Checked);
        d->serialPanelOk();
        ASSERT_EQ(d->Lines->rowCount(), 2);
        EXPECT_EQ(d->Lines->item(1, 5)->text(), "1500.00");
        // 75.00 for the pieces plus 1500.00 for the handset.
        EXPECT_EQ(d->ReceivableLabel->text(), "1575.00");
        // Registered from inside the outer handler, since the line dialog opens on top of the sale
        // dialog that is still running.
        whenModal("F_XG_SL", [](QWidget* e) {
            auto* x = static_cast<TF_XG_SL*>(e);
            EXPECT_TRUE(x->AdvEdit1->isEnabled());
            EXPECT_FALSE(x->AdvEdit2->isEnabled());
            EXPECT_FALSE(x->Edit2->isEnabled());
            x->AdvEdit1->setText("20");
            x->save();
        });
        d->Lines->setCurrentCell(0, 0);
        d->editLine();
        // The new price of 20 with the quantity still 5 gives 100.00, and the total becomes 100 +
        // 1500 = 1600.00.
        EXPECT_EQ(d->Lines->item(0, 5)->text(), "20.00");
        EXPECT_EQ(d->Lines->item(0, 6)->text(), "5.00");
        EXPECT_EQ(d->Lines->item(0, 7)->text(), "100.00");
        whenModal("F_XG_SL", [](QWidget* e) { static_cast<TF_XG_SL*>(e)->save(); });
        d->Lines->setCurrentCell(1, 0);
        d->editLine();
        EXPECT_EQ(d->Lines->item(1, 5)->text(), "1500.00");
        EXPECT_EQ(d->ReceivableLabel->text(), "1600.00");
        // 1600 receivable less 1500 received leaves 100, the amount by which the customer's
        // balance must grow.
        d->ReceivedBox->setValue(Money(1500));
        d->SaveDJ();
        if (d->isVisible()) d->reject();
    });
    f.Open_khjzxs(0);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(msgs.shown.empty()) << msgs.last().toStdString();
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney() - before, Money(100));
    // Both lines were sold in full, so nothing of the loan is left to list.
    EXPECT_EQ(f.LoanGrid->rowCount(), 0);
}

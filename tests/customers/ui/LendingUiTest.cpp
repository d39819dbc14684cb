// The lending screen driven through its controls: a serial scanned onto
// the loan sheet and posted with F5, found among the open loans, returned
// through the return dialog; pieces lent and sold through the sale dialog.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/ScreenRegistry.h"
#include "customers/ui/LendingScreens.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

class LendingUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseID = "AA";
        DbConnection& d = db();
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
        d.execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','张三',0)");
        ShopHistory::Document doc;
        doc.id = "RK1";
        doc.dateTime = QDate::currentDate().toString("yyyy-MM-dd") + " 08:00:00";
        doc.warehouse = "仓库1";
        doc.partnerId = "00001";
        doc.partnerName = "供货商1";
        doc.lines.push_back({"P000000", Money(1), Money(1000), Money(1), "861234567890001"});
        doc.lines.push_back({"P000001", Money(20), Money(10), Money(1), ""});
        ShopHistory::postPurchase(d, doc);
        s.UseWareList = QStringList{"仓库1"};
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    Money openQty(const char* goods)
    {
        return db().scalar("select mvalue(coalesce(sum(T_SL),0)) from StockChange where Zt=15 and P_ID=:v0", {goods}).toMoney();
    }
    std::unique_ptr<TDM> dm;
};

TEST_F(LendingUiTest, SerialLentThroughTheSheetAndReturned)
{
    registerLendingScreens();
    OpenRequest req;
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
    f->SerialBox->setText("7890001");
    QTest::keyClick(f->SerialBox, Qt::Key_Return);
    ASSERT_EQ(f->Lines->rowCount(), 1);
    EXPECT_EQ(f->Lines->item(0, 3)->text(), "861234567890001");
    // Scanning it again adds nothing.
    QTest::keyClick(f->SerialBox, Qt::Key_Return);
    EXPECT_EQ(f->Lines->rowCount(), 1);
    f->RemarkBox->setText("试用三天");
    EXPECT_TRUE(saveScreenshot(f, "F_khjh.png"));
    f->saveClick();
    EXPECT_EQ(msgs.shown.size(), 1u) << msgs.last().toStdString();
    EXPECT_EQ(f->Lines->rowCount(), 0);  // a new sheet
    EXPECT_EQ(f->NumberBox->text().right(4), "0002");
    EXPECT_EQ(openQty("P000000"), Money(1));
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch='861234567890001' and T_SL > 0 and Zt <> 15").toInt(), 0);

    // The open loans list it; the return dialog brings it back.
    f->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(f->LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f->LoanGrid->rowCount(), 1);
    f->LoanGrid->setCurrent(0);
    EXPECT_TRUE(saveScreenshot(f, "F_khjh_loans.png"));
    bool shown = false;
    whenModal("F_khhh", [&](QWidget* w) {
        shown = true;
        auto* d = static_cast<TF_khhh*>(w);
        EXPECT_EQ(d->Lines->rowCount(), 1);
        EXPECT_EQ(d->WarehouseList->currentText(), "仓库1");
        EXPECT_EQ(d->NumberBox->text().left(2), "HH");
        EXPECT_TRUE(saveScreenshot(d, "F_khhh.png"));
        d->SaveDJ();
        if (d->isVisible()) d->reject();
    });
    f->Open_khhh(0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(msgs.shown.size(), 1u) << msgs.last().toStdString();
    EXPECT_EQ(openQty("P000000"), Money());
    EXPECT_EQ(f->LoanGrid->rowCount(), 0);
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch='861234567890001' and T_SL > 0 and Zt = 16").toInt(), 1);
    f->PageControl1->setCurrentIndex(2);
    QTest::mouseClick(f->ReturnQuery, Qt::LeftButton);
    EXPECT_EQ(f->ReturnGrid->rowCount(), 1);
    setMessageService(nullptr);
    f->close();
    delete f;
}

TEST_F(LendingUiTest, SaleDialogBillsTheCustomerAndRefusesTooMuch)
{
    TF_khjh f(db());
    f.resize(1100, 700);
    f.show();
    f.SelectKH("00001");
    // Lend 5 pieces through the core, as a sheet line of pieces would.
    Lending::Loan loan;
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
    const Money before = db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney();

    QTest::mouseClick(f.LoanQuery, Qt::LeftButton);
    ASSERT_EQ(f.LoanGrid->rowCount(), 1);
    f.LoanGrid->setCurrent(0);
    RecordingMessageService msgs;
    setMessageService(&msgs);
    whenModal("F_jzxs", [&](QWidget* w) {
        auto* d = static_cast<TF_khhh*>(w);
        ASSERT_EQ(d->Lines->rowCount(), 1);
        d->Lines->item(0, 5)->setText("30");
        // More than is out is refused and nothing is written.
        d->Lines->item(0, 6)->setText("6");
        d->SaveDJ();
        EXPECT_FALSE(msgs.last().isEmpty());
        EXPECT_TRUE(d->isVisible());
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
    EXPECT_EQ(openQty("P000001"), Money(3));
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_ID='00001'").toMoney() - before, Money(10));
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where bz like '借转销售%'").toInt(), 1);
    EXPECT_EQ(f.LoanGrid->rowCount(), 1);
}

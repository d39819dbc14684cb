// The supplier accounts screen behind the purchase hub's 付款分析, the
// payment document opened from it for the current supplier, and the payment
// history; screenshots of each.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "purchasing/ui/SupplierAccountScreens.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

class SupplierAccountUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 1;
        size.customers = 1;
        size.suppliers = 2;
        ShopHistory::createMasterData(db(), size);
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('09','李四',0)");
        int n = 0;
        for (const char* amount : {"100", "50"}) {
            ShopHistory::Document d;
            d.id = QStringLiteral("RK%1").arg(++n);
            d.dateTime = QStringLiteral("2024-03-0%1 10:00:00").arg(n);
            d.warehouse = QStringLiteral("仓库1");
            d.partnerId = QStringLiteral("00001");
            d.partnerName = QStringLiteral("供货商1");
            d.lines = {{QStringLiteral("P000001"), Money::parse(QString::fromLatin1(amount)), Money(1), Money(1), QString()}};
            ShopHistory::postPurchase(db(), d);
        }
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(SupplierAccountUiTest, PaymentFromTheSummarySpreadsOverTheTickedReceipts)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    ASSERT_TRUE(screens().run("Purchase.AdvShapeButton4"));
    auto* fk = qobject_cast<TF_FK*>(screens().FindForm("F_FK"));
    ASSERT_TRUE(fk);
    fk->CheckBox1->click();  // 显示所有账务 runs the query
    ASSERT_EQ(fk->summary->rowCount(), 1);
    fk->summary->setCurrent(0);
    EXPECT_TRUE(fk->supplierCaption->text().endsWith(QStringLiteral("  查询时间：所有时间")));
    EXPECT_EQ(fk->supplierDocs->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_FK.png"));

    msgs.answers = {true};
    bool shown = false;
    whenModal("F_FK_FKD", [&](QWidget* d) {
        auto* dlg = static_cast<TF_FK_FKD*>(d);
        shown = true;
        EXPECT_EQ(dlg->AdvEdit1->text(), QStringLiteral("供货商1"));
        EXPECT_EQ(dlg->qkLabel->text(), QStringLiteral("150.00"));
        EXPECT_EQ(dlg->DBGridEh1->rowCount(), 2);
        dlg->AdvEdit4->setValue(Money(100));
        emit dlg->AdvEdit4->editingFinished();
        dlg->AdvEdit5->setValue(Money(30));
        emit dlg->AdvEdit5->editingFinished();
        dlg->CheckBox2->click();  // all receipts, in list order
        EXPECT_EQ(dlg->countLabel->text(), QStringLiteral("共选择了2个单据"));
        dlg->AdvComboBox3->setCurrentText(QStringLiteral("现金"));
        dlg->AdvComboBox2->setCurrentIndex(dlg->AdvComboBox2->findText(QStringLiteral("李四")));
        dlg->CheckBox1->setChecked(false);
        EXPECT_TRUE(saveScreenshot(dlg, "purchasing_F_FK_FKD.png"));
        dlg->Button1->click();
    });
    fk->payButton->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(db().scalar("select mvalue(sum(Fk_je)) from GhsFk where FkTo_ID in ('RK1','RK2')").toMoney(), Money(100));
    EXPECT_EQ(db().scalar("select SF_je from PJ_RK where id = 'RK2'").toMoney(), Money(30));
    fk->summary->setCurrent(0);
    EXPECT_EQ(fk->summary->currentValue("je").toMoney(), Money(20));

    // The ledger and the payment history of the first receipt.
    fk->tabs->setCurrentIndex(1);
    fk->frame->DateTimePicker1->setDate(QDate(2000, 1, 1));
    fk->frame->BitBtn1->click();
    ASSERT_EQ(fk->ledger->rowCount(), 3);
    for (int r = 0; r < fk->ledger->rowCount(); ++r) {
        fk->ledger->setCurrent(r);
        if (fk->ledger->currentValue("id").toString() == "RK1") break;
    }
    EXPECT_EQ(fk->goods->rowCount(), 1);
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_FK_ledger.png"));
    bool history = false;
    whenModal("F_FK_Procedure", [&](QWidget* d) {
        history = true;
        auto* dlg = static_cast<TF_FK_Procedure*>(d);
        EXPECT_EQ(dlg->DBGridEh1->rowCount(), 1);
        EXPECT_TRUE(saveScreenshot(dlg, "purchasing_F_FK_Procedure.png"));
        dlg->reject();
    });
    fk->showHistory();
    EXPECT_TRUE(history);
}

TEST_F(SupplierAccountUiTest, ChecksOfThePaymentDocumentSaveNothing)
{
    TF_FK_FKD dlg(db());
    dlg.setProvider("00001");
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), QStringLiteral("请选择付款方式！"));
    dlg.AdvComboBox3->setCurrentText(QStringLiteral("现金"));
    dlg.AdvComboBox2->setCurrentIndex(0);
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), QStringLiteral("付款金额与优惠金额不能同时为零！"));
    // Answered No: nothing written.
    dlg.AdvEdit4->setValue(Money(10));
    msgs.answers = {false};
    dlg.Button1->click();
    EXPECT_EQ(db().scalar("select count(*) from PJ_RK where dj_zt = 3").toInt(), 0);
}

}  // namespace

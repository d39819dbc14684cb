// 供货商价保: serials typed in, a record saved as a prepayment, the record
// query; serials chosen per goods in the chooser and its price dialog;
// screenshots of both tabs and both dialogs.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "purchasing/ui/PriceProtectionScreen.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

class PriceProtectionUiTest : public StartupFixture {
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
        db().execute("update ProvideBasic set mr = 1 where Provide_id = '00001'");
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('09','李四',0)");
        ShopHistory::Document d;
        d.id = QStringLiteral("RK1");
        d.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        d.warehouse = QStringLiteral("仓库1");
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("供货商1");
        for (const char* ch : {"860001", "860002"})
            d.lines.push_back({QStringLiteral("P000000"), Money(1), Money(1000), Money(1), QString::fromLatin1(ch)});
        ShopHistory::postPurchase(db(), d);
        // A goods without serials from the same supplier, so the chooser
        // lists two goods.
        d.id = QStringLiteral("RK2");
        d.lines = {{QStringLiteral("P000001"), Money(5), Money(20), Money(1), QString()}};
        ShopHistory::postPurchase(db(), d);
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(PriceProtectionUiTest, SerialsTypedInAreSavedAsAPrepayment)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    ASSERT_TRUE(screens().run("Purchase.Label9"));
    auto* s = qobject_cast<TF_Ghsjb*>(screens().FindForm("F_Ghsjb"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->supplierName->text(), QStringLiteral("供货商1"));
    for (const char* ch : {"860001", "860002", "860002", "999"}) {
        s->serialBox->setText(QString::fromLatin1(ch));
        QTest::keyClick(s->serialBox, Qt::Key_Return);
    }
    EXPECT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.last(), QStringLiteral("要查询的串号不存在，请确认供货商和串号是否正确！"));
    ASSERT_EQ(s->lines().size(), 2u);
    // Adjusted prices typed into the grid.
    s->DBGridEh1->model()->setData(s->DBGridEh1->model()->index(0, 5), QStringLiteral("900"), Qt::EditRole);
    s->DBGridEh1->model()->setData(s->DBGridEh1->model()->index(1, 5), QStringLiteral("950"), Qt::EditRole);
    EXPECT_EQ(s->payableLabel->text(), QStringLiteral("150.00"));
    s->AdvComboBox_jbr->setCurrentIndex(s->AdvComboBox_jbr->findText(QStringLiteral("李四")));
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_Ghsjb.png"));
    const Money before = db().scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney();
    s->saveButton->click();
    EXPECT_TRUE(s->lines().empty());
    EXPECT_EQ(db().scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'").toMoney(), before - Money(150));
    EXPECT_EQ(db().scalar("select count(*) from ghsjb").toInt(), 2);

    s->tabs->setCurrentIndex(1);
    s->records->BitBtn1->click();
    ASSERT_EQ(s->recordGrid->rowCount(), 1);
    s->recordGrid->setCurrent(0);
    emit s->recordGrid->view()->clicked(s->recordGrid->model()->index(0, 0));
    EXPECT_EQ(s->recordLines->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_Ghsjb_records.png"));
}

TEST_F(PriceProtectionUiTest, GoodsChooserBringsTheTickedSerialsAtTheAdjustedPrice)
{
    TF_Ghsjb s(db());
    s.resize(980, 600);
    s.show();
    s.Open_Ghsxx(QStringLiteral("nobody"));
    s.addGoodsButton->click();
    EXPECT_EQ(msgs.last(), QStringLiteral("请先选择供货商！"));

    s.Open_Ghsxx(QStringLiteral("00001"));
    // A serial already on the record takes the chooser's price and remark.
    s.serialBox->setText(QStringLiteral("860001"));
    QTest::keyClick(s.serialBox, Qt::Key_Return);
    ASSERT_EQ(s.lines().size(), 1u);

    bool chooser = false, prices = false;
    whenModal("F_Ghsjb_spxx", [&](QWidget* w) {
        chooser = true;
        auto* c = static_cast<TF_Ghsjb_spxx*>(w);
        EXPECT_EQ(c->windowTitle(), QStringLiteral("选择商品[供货商：供货商1]"));
        EXPECT_EQ(c->DBGridEh1->rowCount(), 2);
        c->SpeedButton3->click();
        EXPECT_EQ(msgs.last(), QStringLiteral("请选择要保存的商品！"));
        EXPECT_TRUE(c->isVisible());
        whenModal("F_Ghsjb_je", [&](QWidget* w2) {
            prices = true;
            auto* j = static_cast<TF_Ghsjb_je*>(w2);
            EXPECT_EQ(j->codeLabel->text(), QStringLiteral("P000000"));
            ASSERT_EQ(j->DBGridEh1->rowCount(), 2);
            j->AdvEdit1->setValue(Money(900));
            j->Button1->click();  // 确定: every ticked row
            EXPECT_EQ(j->rows()[1].dj1, Money(900));
            j->AdvEdit2->setText(QStringLiteral("降价"));
            EXPECT_TRUE(saveScreenshot(j, "purchasing_F_Ghsjb_je.png"));
            j->Button2->click();
        });
        // One goods found is chosen at once.
        c->Edit1->setText(QStringLiteral("P000000"));
        QTest::keyClick(c->Edit1, Qt::Key_Return);
        ASSERT_EQ(c->DBGridEh2->rowCount(), 2);
        // The chosen list's adjusted price is editable.
        c->DBGridEh2->model()->setData(c->DBGridEh2->model()->index(1, 5), QStringLiteral("950"), Qt::EditRole);
        EXPECT_EQ(c->lines()[1].dj1, Money(950));
        c->Edit1->clear();
        c->search();
        EXPECT_TRUE(saveScreenshot(c, "purchasing_F_Ghsjb_spxx.png"));
        c->SpeedButton3->click();
    });
    s.addGoodsButton->click();
    EXPECT_TRUE(chooser);
    EXPECT_TRUE(prices);
    ASSERT_EQ(s.lines().size(), 2u);
    EXPECT_EQ(s.lines()[0].serial, QStringLiteral("860001"));
    EXPECT_EQ(s.lines()[0].dj1, Money(900));
    EXPECT_EQ(s.lines()[0].remark, QStringLiteral("降价"));
    EXPECT_EQ(s.lines()[1].dj1, Money(950));
    EXPECT_EQ(s.payableLabel->text(), QStringLiteral("150.00"));

    // Saved as cash: the batches carry the new prices, the balance stays.
    s.AdvComboBox_jbr->setCurrentIndex(s.AdvComboBox_jbr->findText(QStringLiteral("李四")));
    s.cashRadio->setChecked(true);
    s.AdvComboBox_fkfs->setCurrentText(QStringLiteral("现金"));
    const Value before = db().scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'");
    s.saveButton->click();
    EXPECT_TRUE(s.lines().empty());
    EXPECT_EQ(db().scalar("select Provide_Money from ProvideBasic where Provide_id = '00001'"), before);
    EXPECT_EQ(db().scalar("select Dj from StockChange where ch = '860002' and Zt = 2").toMoney(), Money(950));
    EXPECT_EQ(db().scalar("select spbz from ghsjb where ch = '860001'").toString(), QStringLiteral("降价"));
}

}  // namespace

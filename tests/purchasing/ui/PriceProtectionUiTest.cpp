// 供货商价保: serials typed in, a record saved as a prepayment, the record
// query; screenshots of both tabs.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ScreenRegistry.h"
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

}  // namespace

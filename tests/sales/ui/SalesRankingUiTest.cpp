// The sales ranking through Qt Test: the goods and customer rankings of a
// day, the grid on view, a screenshot.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "kit/ui/DataGrid.h"
#include "sales/ui/SalesRankingScreen.h"
#include "sales/ui/SalesQueryScreen.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QtTest>
#include "app/ui/ScreenRegistry.h"
#include <QDialog>

class SalesRankingUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseID = "01";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 2;
        size.customers = 3;
        size.suppliers = 1;
        db().execute("delete from PartBasic");
        db().execute("delete from Part_Class where Child_Num <> '00000001'");
        db().execute("delete from WareBasic");
        db().execute("delete from Users where id = '02'");
        db().execute("delete from Settlement");
        ShopHistory::createMasterData(db(), size);
        db().execute("insert into PersonnelBasic(Personnel_Name,Personnel_Stop) values('张三',0)");
        ShopHistory::Document d;
        d.id = "RK1";
        d.dateTime = "2024-03-05 10:00:00";
        d.warehouse = "仓库1";
        d.partnerId = "00001";
        d.partnerName = "供货商1";
        for (const char* sn : {"SN1", "SN2"}) d.lines.push_back({"P000000", Money(1), Money(700), Money(1), sn});
        d.lines.push_back({"P000001", Money(30), Money(5), Money(1), ""});
        ShopHistory::postPurchase(db(), d);
        ShopHistory::Document sale;
        sale.id = "CK1";
        sale.dateTime = "2024-03-06 10:00:00";
        sale.warehouse = "仓库1";
        sale.partnerId = "00001";
        sale.partnerName = "客户1";
        sale.paid = Money(1000);
        sale.lines.push_back({"P000000", Money(1), Money(1000), Money(1), "SN1"});
        ShopHistory::postSale(db(), sale);
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(SalesRankingUiTest, TheGoodsAndCustomerRankingsOfADay)
{
    TF_S_XSPH screen(db());
    screen.show();
    EXPECT_EQ(screen.GoodsGrid->model()->rowCount(), 0);  // today: nothing sold
    screen.GoodsFrom->setDate(QDate(2024, 3, 6));
    screen.GoodsTo->setDate(QDate(2024, 3, 6));
    screen.queryGoods();
    ASSERT_EQ(screen.GoodsGrid->model()->rowCount(), 1);
    EXPECT_EQ(screen.CategoryGrid->model()->rowCount(), 1);
    screen.AdvComboBox1->setCurrentIndex(2);  // 退货单据
    screen.queryGoods();
    EXPECT_EQ(screen.GoodsGrid->model()->rowCount(), 0);
    screen.AdvComboBox1->setCurrentIndex(0);
    screen.queryGoods();
    screen.GoodsPages->setCurrentIndex(1);
    EXPECT_EQ(screen.gridOnView(), screen.GoodsGrid);
    ASSERT_TRUE(saveScreenshot(&screen, "sales_ranking.png"));

    screen.PageControl1->setCurrentIndex(1);
    screen.CustomerFrom->setDate(QDate(2024, 3, 6));
    screen.CustomerTo->setDate(QDate(2024, 3, 6));
    screen.queryCustomers();
    EXPECT_EQ(screen.CustomerGrid->model()->rowCount(), 1);
    EXPECT_EQ(screen.gridOnView(), screen.TypeGrid);
}

TEST_F(SalesRankingUiTest, TheDetailOpensTheSalesQueryWithThePeriodAndTheRow)
{
    TF_S_XSPH screen(db());
    screen.show();
    screen.GoodsFrom->setDate(QDate(2024, 3, 6));
    screen.GoodsTo->setDate(QDate(2024, 3, 6));
    screen.queryGoods();
    screen.GoodsPages->setCurrentIndex(1);
    screen.GoodsGrid->setCurrent(0);
    // The sales query opens modally on its flow view with the period and the
    // goods of the row.
    QDate from, to;
    QString goods;
    int page = -1;
    whenModal("F_S_XS_TH_Modal", [&](QWidget* w) {
        auto* q = w->findChild<TF_S_XS_TH*>();
        ASSERT_TRUE(q);
        from = q->DateTimePicker1->date();
        to = q->DateTimePicker2->date();
        goods = q->Edit1->text();
        page = q->PageControl1->currentIndex();
        static_cast<QDialog*>(w)->reject();
    });
    screen.showDetail();
    EXPECT_EQ(from, QDate(2024, 3, 6));
    EXPECT_EQ(to, QDate(2024, 3, 6));
    EXPECT_EQ(goods, "华为手机0");
    EXPECT_EQ(page, 2);
}

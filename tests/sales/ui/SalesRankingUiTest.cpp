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

#include "SalesUiFixture.h"
#include "kit/ui/ScreenRegistry.h"
#include <QDialog>

// Runs the sales ranking against one known sale, which SetUp posts for 6 March 2024. The tests set
// the period, run a query and count the rows. They also check which grid is on view, since it
// follows the open page, and that the detail hands period and goods to the sales query.
class SalesRankingUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        postSaleOfSN1();
    }
};

TEST_F(SalesRankingUiTest, TheGoodsAndCustomerRankingsOfADay)
{
    TF_S_XSPH screen(db());
    screen.show();
    EXPECT_EQ(screen.GoodsGrid->model()->rowCount(), 0);  // today: nothing sold
    // The same day at both ends, so the period must include its limits.
    screen.GoodsFrom->setDate(QDate(2024, 3, 6));
    screen.GoodsTo->setDate(QDate(2024, 3, 6));
    screen.queryGoods();
    ASSERT_EQ(screen.GoodsGrid->model()->rowCount(), 1);
    EXPECT_EQ(screen.CategoryGrid->model()->rowCount(), 1);
    screen.AdvComboBox1->setCurrentIndex(2);  // 退货单据
    screen.queryGoods();
    // The only document is a sale, so the filter for returns leaves nothing.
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
    // The customer query filled its grid, but the page on view here shows TypeGrid.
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
    // showDetail() takes its goods from the current row.
    screen.GoodsGrid->setCurrent(0);
    // The sales query opens modally on its flow view with the period and the
    // goods of the row.
    QDate from, to;
    QString goods;
    int page = -1;
    whenModal("F_S_XS_TH_Modal", [&](QWidget* w) {
        // The query screen sits inside the modal dialog, so it is searched for by type.
        auto* q = w->findChild<TF_S_XS_TH*>();
        ASSERT_TRUE(q);
        from = q->DateTimePicker1->date();
        to = q->DateTimePicker2->date();
        goods = q->Edit1->text();
        page = q->PageControl1->currentIndex();
        // Closes the dialog so that showDetail() returns; the values were copied out before.
        static_cast<QDialog*>(w)->reject();
    });
    screen.showDetail();
    EXPECT_EQ(from, QDate(2024, 3, 6));
    EXPECT_EQ(to, QDate(2024, 3, 6));
    EXPECT_EQ(goods, "华为手机0");
    EXPECT_EQ(page, 2);
}

TEST_F(SalesRankingUiTest, AFailedReadOfTheClerksIsSaid)
{
    // Renaming the table makes the read of the clerks fail.
    db().execute("alter table PersonnelBasic rename to PersonnelBasic_gone");
    const size_t before = msgs.shown.size();
    {
        // The inner block destroys the screen before the table gets its name back.
        TF_S_XSPH screen(db());
        EXPECT_EQ(screen.AdvComboBox4->count(), 1);  // 所有员工 only
    }
    db().execute("alter table PersonnelBasic_gone rename to PersonnelBasic");
    // Exactly one message, not one for each list.
    EXPECT_EQ(msgs.shown.size(), before + 1);
}

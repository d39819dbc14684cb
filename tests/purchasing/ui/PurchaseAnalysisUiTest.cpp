// The purchase analysis screens: opened through their commands, queried
// over a small history, and their screenshots (with the trend chart).

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "purchasing/ui/PurchaseAnalysisScreens.h"
#include "session/Rights.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

class PurchaseAnalysisUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseWareList = {QStringLiteral("仓库1")};
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 1;
        size.customers = 2;
        size.suppliers = 2;
        ShopHistory::createMasterData(db(), size);
        int n = 0;
        auto buy = [&](const char* supplier, std::vector<ShopHistory::Line> lines, const char* when) {
            ShopHistory::Document d;
            d.id = QStringLiteral("RK%1").arg(++n);
            d.dateTime = QString::fromLatin1(when);
            d.warehouse = QStringLiteral("仓库1");
            d.partnerId = QStringLiteral("0000%1").arg(QLatin1String(supplier));
            d.partnerName = QStringLiteral("供货商%1").arg(QLatin1String(supplier));
            d.lines = std::move(lines);
            ShopHistory::postPurchase(db(), d);
        };
        auto l = [](const char* g, int q, int p, const char* ch = "") {
            return ShopHistory::Line{QString::fromLatin1(g), Money(q), Money(p), Money(1), QString::fromLatin1(ch)};
        };
        buy("1", {l("P000001", 10, 100), l("P000002", 20, 8), l("P000000", 1, 1200, "860001")}, "2024-01-12 10:00:00");
        buy("2", {l("P000001", 5, 110), l("P000005", 1, 2100, "860002")}, "2024-02-03 11:00:00");
        buy("1", {l("P000001", 6, 95), l("P000003", 12, 6)}, "2024-03-05 09:30:00");
        ShopHistory::Document s1;
        s1.id = QStringLiteral("CK1");
        s1.dateTime = QStringLiteral("2024-03-06 15:00:00");
        s1.warehouse = QStringLiteral("仓库1");
        s1.partnerId = QStringLiteral("00001");
        s1.partnerName = QStringLiteral("客户1");
        s1.lines = {l("P000001", 3, 150), l("P000000", 1, 1500, "860001")};
        s1.paid = Money(1950);
        ShopHistory::postSale(db(), s1);
        setPeriodToday([] { return QDate(2024, 3, 20); });
    }
    void TearDown() override
    {
        setPeriodToday(nullptr);
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    QWidget* open(TForm1& w, const char* command, const char* form)
    {
        EXPECT_TRUE(screens().run(QString::fromLatin1(command))) << command;
        QWidget* f = screens().FindForm(QString::fromLatin1(form));
        EXPECT_TRUE(f) << form;
        (void)w;
        return f;
    }
    static void query(TF_PurchaseReport* s)
    {
        if (s->frame()->DateTimePicker1) {
            s->frame()->DateTimePicker1->setDate(QDate(2024, 1, 1));
            s->frame()->DateTimePicker2->setDate(QDate(2024, 3, 31));
        }
        s->frame()->BitBtn1->click();
    }
    std::unique_ptr<TDM> dm;
};

TEST_F(PurchaseAnalysisUiTest, EveryScreenOpensFromItsCommandQueriesAndShows)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    struct Case {
        const char* command;
        const char* form;
        int rows;
    } cases[] = {
        {"menu.P_cghz", "F_P_cghz", 5},        {"menu.p_jjfx", "F_p_jjfx", 7},         {"menu.p_jhyfx", "F_p_jhyfx", 5},
        {"Purchase.Label10", "F_ghschkc", 1},  {"Purchase.Label11", "F_ghschxsqk", 1}, {"menu.p_ghsspxs", "F_p_ghsspxs", 6},
        {"menu.p_ghssjgz", "F_p_ghssjgz", 3},
    };
    for (const Case& c : cases) {
        auto* s = qobject_cast<TF_PurchaseReport*>(open(w, c.command, c.form));
        ASSERT_TRUE(s) << c.form;
        query(s);
        EXPECT_EQ(s->grid()->rowCount(), c.rows) << c.form;
        if (s->grid()->rowCount() > 0) {
            s->grid()->setCurrent(0);
            emit s->grid()->view()->clicked(s->grid()->model()->index(0, 0));
        }
        QTest::qWait(20);
        EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("purchasing_%1.png").arg(QLatin1String(c.form))));
    }
    // The summary's chart page.
    auto* cghz = static_cast<TF_P_cghz*>(screens().FindForm("F_P_cghz"));
    screens().run("menu.P_cghz");
    cghz->RadioButton2->click();
    QTest::qWait(20);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("purchasing_F_P_cghz_chart.png")));
    // 退出 closes a screen.
    auto* events = screens().FindForm("F_p_ghssjgz");
    ASSERT_TRUE(events);
    screens().run("menu.p_ghssjgz");
    static_cast<TF_PurchaseReport*>(events)->frame()->SpeedButton13->click();
    QTest::qWait(20);
    EXPECT_FALSE(screens().FindForm("F_p_ghssjgz"));
}

TEST_F(PurchaseAnalysisUiTest, PriceTrendOfTheCurrentGoods)
{
    TF_p_jjfx s(db(), nullptr);
    s.frame()->DateTimePicker1->setDate(QDate(2024, 1, 1));
    s.frame()->DateTimePicker2->setDate(QDate(2024, 3, 31));
    s.frame()->AdvEdit1->setText(QStringLiteral("P000001"));
    s.frame()->BitBtn1->click();
    ASSERT_EQ(s.grid()->rowCount(), 3);
    s.grid()->setCurrent(0);
    QString title;
    const auto points = s.trendPoints(&title);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].value, Money(1000));
    EXPECT_TRUE(title.startsWith(QStringLiteral("进价走势图(商品名称：")));
    std::unique_ptr<QWidget> chart(makeTrendChart(title, points, nullptr));
    chart->show();
    QTest::qWait(50);
    EXPECT_TRUE(saveScreenshot(chart.get(), QStringLiteral("purchasing_F_p_jjfx_tb.png")));
}

TEST_F(PurchaseAnalysisUiTest, SupplierBoxChoosesTheOnlyMatchOnEnter)
{
    TF_p_ghssjgz s(db(), nullptr);
    s.show();
    s.frame()->DateTimePicker1->setDate(QDate(2024, 1, 1));
    s.frame()->DateTimePicker2->setDate(QDate(2024, 3, 31));
    s.frame()->AdvEditBtn2->setText(QStringLiteral("00002"));
    QTest::keyClick(s.frame()->AdvEditBtn2, Qt::Key_Return);
    EXPECT_EQ(s.frame()->AdvEditBtn2->text(), QStringLiteral("供货商2"));
    EXPECT_EQ(s.grid()->rowCount(), 1);
    // Several matches show the drop-down.
    s.frame()->AdvEditBtn2->setText(QStringLiteral("供货商"));
    QTest::keyClick(s.frame()->AdvEditBtn2, Qt::Key_Return);
    EXPECT_TRUE(s.frame()->Panel8->isVisible());
    EXPECT_EQ(s.frame()->DBGridEh6->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&s, QStringLiteral("purchasing_supplier_dropdown.png")));
}

}  // namespace

namespace {

TEST_F(PurchaseAnalysisUiTest, MonthColumnsFollowTheCurrentMonth)
{
    for (const auto& [month, shown] : {std::pair{1, 1}, std::pair{12, 12}}) {
        setPeriodToday([m = month] { return QDate(2024, m, 15); });
        TF_p_jhyfx s(db(), nullptr);
        int visible = 0;
        for (int c = 6; c < 30; ++c) visible += s.grid()->isColumnVisible(c) ? 1 : 0;
        EXPECT_EQ(visible, 2 * shown) << month;
    }
}

}  // namespace

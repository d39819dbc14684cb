// The stock and goods analyses: the movement report with its goods detail,
// the stock distribution (summary, pie, pivot), the serials in stock with
// their edit, the year by month, the slow movers and the goods unsold after
// their purchase, over a small posted history, and their screenshots.

#include "DrawnChart.h"
#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "analyses/ui/GoodsAnalysisScreens.h"
#include "analyses/ui/PosSalesScreen.h"
#include "analyses/ui/StockAnalysisScreens.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "core/Messages.h"
#include "inventory/ui/StockQuery.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ReportFrame.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class StockAnalysisUiTest : public StartupFixture {
protected:
    // Posts the history that the expected figures rest on. Order matters: the purchases come first
    // so that the sale and the transfer have stock to draw on. Afterwards 仓库1 holds 7 of P000001
    // (10 bought, 3 sold) and serial 860001, and 仓库2 holds 4 of P000002 and serial 860002. A
    // change to a quantity, date or price here moves the numbers in nearly every test below.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The rights list counts its groups from 0 and Popedom from 1, hence the shift by one.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseID = "01";
        // One warehouse out of two, on purpose: the distribution test relies on 仓库2 staying out of
        // the operator's own list.
        s.UseWareList = {u("仓库1")};
        ShopHistory::Size size;
        size.goods = 6;
        size.warehouses = 2;
        size.customers = 1;
        size.suppliers = 1;
        ShopHistory::createMasterData(db(), size);
        auto line = [](const char* g, int q, int p, const char* ch = "") {
            return ShopHistory::Line{QString::fromLatin1(g), Money(q), Money(p), Money(1), QString::fromLatin1(ch)};
        };
        // Builds a document with the supplier as partner. The id 00001 is used for the customer
        // too, so a sale has to replace at least the name before it is posted.
        auto doc = [](const char* id, const char* when, const char* ware, std::vector<ShopHistory::Line> lines) {
            ShopHistory::Document d;
            d.id = QString::fromLatin1(id);
            d.dateTime = QString::fromLatin1(when);
            d.warehouse = u(ware);
            d.partnerId = QStringLiteral("00001");
            d.partnerName = u("供货商1");
            d.lines = std::move(lines);
            return d;
        };
        ShopHistory::postPurchase(db(), doc("RK1", "2024-03-02 10:00:00", "仓库1",
                                            {line("P000001", 10, 100), line("P000000", 1, 1200, "860001"), line("P000000", 1, 1200, "860002")}));
        ShopHistory::postPurchase(db(), doc("RK2", "2024-03-03 10:00:00", "仓库2", {line("P000002", 4, 8)}));
        ShopHistory::Document sale = doc("CK1", "2024-03-10 15:00:00", "仓库1", {line("P000001", 3, 150)});
        sale.partnerId = QStringLiteral("00001");
        sale.partnerName = u("客户1");
        // Paid in full: 3 pieces at 150 are 450.
        sale.paid = Money(450);
        ShopHistory::postSale(db(), sale);
        // The document carries the warehouse the serial leaves, the last argument the one it
        // enters.
        ShopHistory::postTransfer(db(), doc("DB1", "2024-03-12 09:00:00", "仓库1", {line("P000000", 1, 1200, "860002")}), u("仓库2"));
        // Pins today to the 20th, so that default periods, visible months and days in stock come
        // out the same on whatever day the tests run.
        setPeriodToday([] { return QDate(2024, 3, 20); });
        setMessageService(&shown);
    }
    // Takes both hooks out before the base class tears down. The message service is a member of
    // this object, so a pointer left behind would outlive it.
    void TearDown() override
    {
        setMessageService(nullptr);
        setPeriodToday(nullptr);
        StartupFixture::TearDown();
    }
    // Valid once SetUp has filled dm; the reference lives as long as dm does.
    DbConnection& db() { return dm->ADOConnection1(); }
    // Finds a row by the text of one field, so the tests do not depend on a report's sort order.
    // Gives the first match, or -1 when no row has the value; -1 must not be passed on as a row.
    static int rowOf(const DataGrid* g, const char* field, const QString& value)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->model()->value(r, QString::fromLatin1(field)).toString() == value) return r;
        return -1;
    }
    static Money at(const DataGrid* g, int row, const char* field) { return g->model()->value(row, QString::fromLatin1(field)).toMoney(); }
    // Clears one right and leaves the rest of the group. Positions count from 1, so position 14 is
    // the character at index 13; the stored string must be at least pos characters long.
    void denyRight(int group, int pos)
    {
        QString rights = session().Popedom[size_t(group)];
        rights[pos - 1] = QLatin1Char('0');
        session().Popedom[size_t(group)] = rights;
    }
    std::unique_ptr<TDM> dm;
    RecordingMessageService shown;
};

TEST_F(StockAnalysisUiTest, ScreensOpenFromTheirCommandsAndShow)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    // Widens the fixture's single warehouse to both, so that the distribution has two rows and two
    // slices to draw.
    session().UseWareList = {u("仓库1"), u("仓库2")};
    struct Case {
        const char* command;
        const char* form;
        const char* shot;
    } cases[] = {
        {"menu.kc_jxcbdqk", "F_kc_jxcbdqk", "analyses_stock_movement.png"},
        {"menu.kc_kcfbqk", "F_kc_kcfbqk", "analyses_stock_distribution.png"},
        {"menu.kc_chkcqk", "F_kc_chkcqk", "analyses_serial_stock.png"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(screens().run(QString::fromLatin1(c.command))) << c.command;
        auto* s = qobject_cast<TF_Analysis*>(screens().FindForm(QString::fromLatin1(c.form)));
        ASSERT_TRUE(s) << c.form;
        // The picker is null on a screen without a start date. Where there is one, the 1st brings
        // the postings of 2 to 12 March into the period.
        if (s->frame()->DateTimePicker1) s->frame()->DateTimePicker1->setDate(QDate(2024, 3, 1));
        // The distribution screen queries from a button on its own page, the other two from the
        // button of the shared frame.
        if (auto* fb = qobject_cast<TF_kc_kcfbqk*>(s)) fb->BitBtn2->click();
        else s->frame()->BitBtn1->click();
        // Lets the event loop run, so that layout and painting are done before the picture is
        // taken.
        QTest::qWait(30);
        EXPECT_TRUE(saveScreenshot(&w, QString::fromLatin1(c.shot)));
    }
    auto* fb = static_cast<TF_kc_kcfbqk*>(screens().FindForm("F_kc_kcfbqk"));
    // The loop ended on the serial screen, so the command is run again to return to the
    // distribution screen that is already open.
    screens().run("menu.kc_kcfbqk");
    fb->RadioButton2->click();
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_stock_distribution_chart.png")));
    fb->PageControl1->setCurrentIndex(1);
    // The pivot page has its own query button; the summary's query does not fill it.
    fb->BitBtn3->click();
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_stock_distribution_pivot.png")));
    // A denied right opens nothing.
    screens().FindForm("F_kc_jxcbdqk")->close();
    // Gives the closed form time to go away. Otherwise the last check could find the old form and
    // mistake it for a newly opened one.
    QTest::qWait(20);
    denyRight(Rights::Kc, 14);
    bool refused = false;
    // Must be armed before the command runs: the prompt is modal, and run() does not return until
    // the handler has closed it.
    whenModal("F_Popedom", [&](QWidget* d) {
        refused = true;
        static_cast<QDialog*>(d)->reject();
    });
    screens().run("menu.kc_jxcbdqk");
    EXPECT_TRUE(refused);
    EXPECT_FALSE(screens().FindForm("F_kc_jxcbdqk"));
}

TEST_F(StockAnalysisUiTest, MovementReportReplaysThePeriodAndOpensTheGoodsDetail)
{
    TF_kc_jxcbdqk s(db(), nullptr);
    s.frame()->DateTimePicker1->setDate(QDate(2024, 3, 1));
    s.frame()->BitBtn1->click();
    const int r = rowOf(s.DBGridEh1, "spid", "P000001");
    ASSERT_GE(r, 0);
    // A period ending today closes at the stock.
    EXPECT_EQ(at(s.DBGridEh1, r, "qcsl"), Money());
    // Opening 0, since the purchase of the 2nd falls inside the period; plus 10 bought, less 3
    // sold, closes at 7.
    EXPECT_EQ(at(s.DBGridEh1, r, "cgsl"), Money(10));
    EXPECT_EQ(at(s.DBGridEh1, r, "xssl"), Money(3));
    EXPECT_EQ(at(s.DBGridEh1, r, "qmsl"), Money(7));
    const int serial = rowOf(s.DBGridEh1, "spid", "P000000");
    ASSERT_GE(serial, 0);
    // Over both warehouses the transfer cancels out, so the two serials still count as 2.
    EXPECT_EQ(at(s.DBGridEh1, serial, "qmsl"), Money(2));
    // In 仓库1 the transfer is an outflow of the period.
    s.AdvComboBox1->setCurrentIndex(1);
    // Setting the index in code does not raise activated(), which Qt keeps for a choice by the
    // user. The signal is emitted by hand so that the screen reacts.
    emit s.AdvComboBox1->activated(1);
    const int one = rowOf(s.DBGridEh1, "spid", "P000000");
    ASSERT_GE(one, 0);
    EXPECT_EQ(at(s.DBGridEh1, one, "dcsl"), Money(1));
    // 2 bought into 仓库1, less the 1 transferred out.
    EXPECT_EQ(at(s.DBGridEh1, one, "qmsl"), Money(1));
    // A period before the sale closes at what stood then.
    s.frame()->DateTimePicker2->setDate(QDate(2024, 3, 5));
    // With the end on the 5th, the purchase of the 2nd is inside and the sale of the 10th is not:
    // 10 in, nothing sold, closing 10. The choice of 仓库1 is still in force.
    s.frame()->BitBtn1->click();
    const int early = rowOf(s.DBGridEh1, "spid", "P000001");
    ASSERT_GE(early, 0);
    EXPECT_EQ(at(s.DBGridEh1, early, "qmsl"), Money(10));
    EXPECT_EQ(at(s.DBGridEh1, early, "xssl"), Money());

    // The detail keeps the report's dates, warehouse and closing quantity.
    s.frame()->DateTimePicker2->setDate(QDate(2024, 3, 20));
    s.frame()->BitBtn1->click();
    // makeDetail() works from the current row, so the row is chosen first.
    s.DBGridEh1->setCurrent(rowOf(s.DBGridEh1, "spid", "P000001"));
    // The caller owns the returned dialog. makeDetail() gives null when there is no row to show,
    // as the end of this test checks.
    std::unique_ptr<TF_KC_MX> d(s.makeDetail());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SpID, QStringLiteral("P000001"));
    EXPECT_EQ(d->AdvComboBox4->currentText(), u("仓库1"));
    EXPECT_EQ(d->Label6->text(), QStringLiteral("7"));
    EXPECT_EQ(d->DateTimePicker1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(d->DateTimePicker2->date(), QDate(2024, 3, 20));
    // Two movements of P000001 fall in the period: purchase RK1 and sale CK1.
    EXPECT_EQ(d->DBGridEh1->rowCount(), 2);
    // Nothing to show on an empty list.
    s.frame()->AdvEdit1->setText(QStringLiteral("no such goods"));
    s.frame()->BitBtn1->click();
    EXPECT_EQ(s.DBGridEh1->rowCount(), 0);
    EXPECT_EQ(s.makeDetail(), nullptr);
}

TEST_F(StockAnalysisUiTest, DistributionCoversTheOperatorsWarehousesAndEveryGoods)
{
    // A quote in a warehouse name and in the operator's name only reaches texts.
    db().execute(u("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values('x''1',:v0,'','')"), {u("仓'库3")});
    // Oversold stock: -2 pieces at a unit cost of 5, so the summary must show a cost of -10.
    db().execute("insert into Stock(P_ID,W_Name,Part_SL,Part_CB) values('P000003',:v0,:v1,:v2)", {u("仓'库3"), Money(-2), Money(5)});
    session().UseName = u("ad'min");
    TF_kc_kcfbqk s(db(), nullptr);
    // Counted from the table rather than written as a number; the list has one more entry, 所有仓库,
    // at index 0.
    const int wares = db().select("select count(*) from WareBasic").at(0, 0).toInt();
    ASSERT_EQ(s.AdvComboBox1->count(), wares + 1);
    // Looked up by name, because the position of a warehouse in the list is not assumed. The index
    // is used further down to find its pivot columns.
    const int third = s.AdvComboBox1->findText(u("仓'库3"));
    // 所有仓库: the operator's own warehouses only.
    s.BitBtn2->click();
    ASSERT_EQ(s.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(s.DBGridEh1->model()->value(0, "w_name").toString(), u("仓库1"));
    // 7 of P000001 and the one serial left in 仓库1. The goods in 仓库2 stay out because the
    // operator's list lacks that warehouse.
    EXPECT_EQ(at(s.DBGridEh1, 0, "zsl"), Money(8));
    // Another warehouse when chosen; negative stock sums as it is.
    s.AdvComboBox1->setCurrentIndex(third);
    emit s.AdvComboBox1->activated(third);
    ASSERT_EQ(s.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(at(s.DBGridEh1, 0, "zsl"), Money(-2));
    EXPECT_EQ(at(s.DBGridEh1, 0, "zcb"), Money(-10));

    s.PageControl1->setCurrentIndex(1);
    s.BitBtn3->click();
    // The pivot query must run without a message box; if one was raised, its first text is printed
    // with the failure.
    EXPECT_TRUE(shown.shown.empty()) << (shown.shown.empty() ? std::string() : shown.shown.front().text.toStdString());
    ASSERT_EQ(s.DBGridEh2->rowCount(), 6);  // every goods
    // Three leading columns, five for each warehouse and three totals: three warehouses would give
    // 3 + 15 + 3 = 21.
    ASSERT_EQ(s.DBGridEh2->columns().size(), size_t(3 + wares * 5 + 3));
    const int second = s.AdvComboBox2->findText(u("仓库2"));
    // List index 1 is the first warehouse, as 0 is 所有仓库. A warehouse at index 2 therefore starts
    // at column 3 + 5 * 1 = 8, and its quantity comes first in the block.
    EXPECT_EQ(s.DBGridEh2->columns()[3 + 5 * (second - 1)].title, u("仓库2|数量"));
    EXPECT_EQ(s.DBGridEh2->columns()[3 + 5 * (third - 1)].title, u("仓'库3|数量"));
    const int g2 = rowOf(s.DBGridEh2, "P_ID", "P000002"), g3 = rowOf(s.DBGridEh2, "P_ID", "P000003");
    // The field number is the warehouse's index in the list. The bytes are kept in a variable
    // because at() takes a bare pointer, which must stay valid during the calls below.
    const QByteArray inSecond = QStringLiteral("F_%1_sl").arg(second).toLatin1();
    // Looks at a warehouse other than 仓库2: goods without stock there read as zero.
    EXPECT_EQ(at(s.DBGridEh2, g2, second == 1 ? "F_2_sl" : "F_1_sl"), Money());
    EXPECT_EQ(at(s.DBGridEh2, g2, inSecond.constData()), Money(4));
    EXPECT_EQ(at(s.DBGridEh2, g2, "sl"), Money(4));
    EXPECT_EQ(at(s.DBGridEh2, g3, "sl"), Money(-2));
    // One warehouse: its five columns and the totals.
    s.AdvComboBox2->setCurrentIndex(second);
    emit s.AdvComboBox2->activated(second);
    EXPECT_EQ(s.DBGridEh2->columns().size(), size_t(3 + 5 + 3));
    // Field numbers start again with the choice: 仓库2 is now the sole block, so its quantity is
    // F_1_sl whatever its index in the list.
    EXPECT_EQ(at(s.DBGridEh2, rowOf(s.DBGridEh2, "P_ID", "P000002"), "F_1_sl"), Money(4));
    s.AdvEdit2->setText(QStringLiteral("P000002"));
    // Enter in the goods box runs the pivot query again, here narrowed to one article.
    QTest::keyClick(s.AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(s.DBGridEh2->rowCount(), 1);
}

TEST_F(StockAnalysisUiTest, PieSlicesFollowTheChoiceAndTheTenthTakesTheFirstColour)
{
    QStringList names;
    for (int w = 1; w <= 10; ++w) {
        // Two digits with a leading zero (W01 to W10), so that name order is also number order;
        // W10 would otherwise sort before W2.
        const QString name = QStringLiteral("W%1").arg(w, 2, 10, QLatin1Char('0'));
        names << name;
        db().execute("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values(:v0,:v0,'','')", {name});
        // Warehouse w gets w pieces at a unit cost of 2, so the first slice is worth 1 by quantity
        // and 2 by cost.
        db().execute("insert into Stock(P_ID,W_Name,Part_SL,Part_CB) values('P000004',:v0,:v1,:v2)", {name, Money(w), Money(2)});
    }
    // Puts the ten new warehouses in place of the fixture's, which keeps the stock posted in SetUp
    // out of the pie.
    session().UseWareList = names;
    TF_kc_kcfbqk s(db(), nullptr);
    s.BitBtn2->click();
    ASSERT_EQ(s.DBGridEh1->rowCount(), 10);
    // value(0) yields null when nothing has been drawn, and the assertion then stops the test
    // before the pointer is used.
    auto* pie = qobject_cast<QPieSeries*>(drawnSeries(s.chart).value(0));
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 10);
    // The palette starts over after nine colours: slice index 9 takes colour 0, while index 8
    // still has colour 8.
    EXPECT_EQ(pie->slices()[9]->color(), chartColor(0));
    EXPECT_EQ(pie->slices()[8]->color(), chartColor(8));
    EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 1.0);
    s.RadioButton4->click();  // by cost, without a query
    // Fetched again, because redrawing may have replaced the series and the earlier pointer must
    // not be relied on.
    pie = qobject_cast<QPieSeries*>(drawnSeries(s.chart).value(0));
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 10);
    EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 2.0);
    // Changing the measure leaves the page as it is; RadioButton2 below turns it to the chart
    // page, index 1.
    EXPECT_EQ(s.book->currentIndex(), 0);
    s.RadioButton2->click();
    EXPECT_EQ(s.book->currentIndex(), 1);
}

TEST_F(StockAnalysisUiTest, SerialStockListsTransferredSerialsAndEditsThemWithOneLogLine)
{
    TF_kc_chkcqk s(db(), nullptr);
    s.frame()->BitBtn1->click();
    // The two serials of P000000. The other goods were bought without a serial and give no row.
    ASSERT_EQ(s.DBGridEh1->rowCount(), 2);
    const int moved = rowOf(s.DBGridEh1, "CH", "860002");
    ASSERT_GE(moved, 0);
    EXPECT_EQ(s.DBGridEh1->model()->value(moved, "W_Name").toString(), u("仓库2"));
    // After a transfer the row carries the transfer document and its target warehouse, not
    // purchase RK1.
    EXPECT_EQ(s.DBGridEh1->model()->value(moved, "id").toString(), QStringLiteral("DB1"));
    const int kept = rowOf(s.DBGridEh1, "CH", "860001");
    // Days in stock count both ends: from 2 March to 20 March is 18 days apart and therefore 19.
    EXPECT_EQ(s.DBGridEh1->model()->value(kept, "zl").toString(), QStringLiteral("19"));
    // Copy the serial.
    s.DBGridEh1->setCurrent(kept);
    s.copySerial();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("860001"));

    // 仓库1 only, then every serial of the goods: the one in 仓库2 changes too.
    s.AdvComboBox1->setCurrentIndex(1);
    emit s.AdvComboBox1->activated(1);
    ASSERT_EQ(s.DBGridEh1->rowCount(), 1);
    s.DBGridEh1->setCurrent(0);
    // The tests compare the count before and after, so log lines already present do not matter.
    const auto logs = [this] { return db().select("select count(*) from UseLog").at(0, 0).toInt(); };
    const int before = logs();
    whenModal("F_xgxx", [](QWidget* d) {
        auto* x = static_cast<TF_xgxx*>(d);
        x->AdvComboBox1->setCurrentText(u("黑色"));
        x->AdvEdit4->setText(QStringLiteral("1300"));
        // Extends the edit from the current serial to every serial of the same goods.
        x->CheckBox1->setChecked(true);
        x->accept();
    });
    // Returns once the handler above has accepted the dialog. Two serials change, but the edit
    // counts as one action in the log.
    s.edit();
    EXPECT_EQ(logs(), before + 1);
    // Reads the table itself, since the grid is still limited to 仓库1 and would not show 860002.
    // The coalesce treats a null serial like an empty one and drops both.
    const ResultSet after = db().select("select ch, Dj, ys from StockChange where coalesce(ch,'') <> '' and T_SL > 0 and Zt in (2, 8) order by ch");
    ASSERT_EQ(after.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(after.at(r, 1).toMoney(), Money(1300)) << r;
        EXPECT_EQ(after.at(r, 2).toString(), u("黑色")) << r;
    }
    // The edit keeps the cursor on the serial it was started from.
    EXPECT_EQ(s.DBGridEh1->currentValue("CH").toString(), QStringLiteral("860001"));

    // Without the right nothing changes and nothing is logged.
    denyRight(Rights::Kc, 17);
    bool refused = false;
    whenModal("F_Popedom", [&](QWidget* d) {
        refused = true;
        static_cast<QDialog*>(d)->reject();
    });
    s.edit();
    EXPECT_TRUE(refused);
    EXPECT_EQ(logs(), before + 1);
    // An empty list copies nothing.
    s.frame()->AdvEdit1->setText(u("没有'这种"));
    // The quote in the filter must be taken as text: the result is an empty list, not a failed
    // query.
    s.frame()->BitBtn1->click();
    EXPECT_EQ(s.DBGridEh1->rowCount(), 0);
    // Puts a known text on the clipboard, so that an unwanted copy would show as a change.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    s.copySerial();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(StockAnalysisUiTest, GoodsAnalysesOpenFromTheirCommandsAndShow)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    struct Case {
        const char* command;
        const char* form;
        // Rows expected from the fixture's history: P000001 is the one article sold, while three
        // articles were bought.
        int rows;
        const char* shot;
    } cases[] = {
        {"menu.s_xsyfx", "F_s_xsyfx", 1, "analyses_monthly_goods_sales.png"},
        {"menu.s_zxsptj", "F_s_zxsptj", 3, "analyses_slow_movers.png"},
        {"menu.spxsfx", "F_spxsfx", 3, "analyses_goods_sales.png"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(screens().run(QString::fromLatin1(c.command))) << c.command;
        auto* s = qobject_cast<TF_Analysis*>(screens().FindForm(QString::fromLatin1(c.form)));
        ASSERT_TRUE(s) << c.form;
        s->frame()->BitBtn1->click();
        // Found by object name, because the loop holds the three screens through their common base
        // type.
        auto* g = s->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        EXPECT_EQ(g->rowCount(), c.rows) << c.form;
        QTest::qWait(30);
        EXPECT_TRUE(saveScreenshot(&w, QString::fromLatin1(c.shot)));
    }
    // The month chart of the current goods.
    auto* month = static_cast<TF_s_xsyfx*>(screens().FindForm("F_s_xsyfx"));
    // Goes back to the month screen, as the loop ended on another one.
    screens().run("menu.s_xsyfx");
    bool charted = false;
    // The chart is a modal dialog, so its picture is taken from inside the handler, before
    // reject() lets showChart() return.
    whenModal("F_p_jjfx_tb", [&](QWidget* d) {
        charted = true;
        d->resize(800, 480);
        EXPECT_TRUE(saveScreenshot(d, QStringLiteral("analyses_monthly_goods_sales_chart.png")));
        static_cast<QDialog*>(d)->reject();
    });
    month->showChart(true);
    EXPECT_TRUE(charted);
    // The hidden entry 商品销售分析 asks for the same right as the tracking entry.
    screens().FindForm("F_spxsfx")->close();
    QTest::qWait(20);
    denyRight(Rights::Sale, 23);
    for (const char* command : {"menu.spxsfx", "menu.spxsfx2"}) {
        // Declared inside the loop, so that each command has to raise a prompt of its own.
        bool refused = false;
        whenModal("F_Popedom", [&](QWidget* d) {
            refused = true;
            static_cast<QDialog*>(d)->reject();
        });
        screens().run(QString::fromLatin1(command));
        EXPECT_TRUE(refused) << command;
        EXPECT_FALSE(screens().FindForm("F_spxsfx")) << command;
    }
}

TEST_F(StockAnalysisUiTest, MonthAnalysisShowsTheMonthsSoFarAndChartsAllTwelve)
{
    // A return in April, after today's month: counted, its columns hidden.
    db().execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,ch,ys)"
                 " values('XT1',5,'',  'P000001',:v0,:v1,0,'2024-04-02 10:00:00','admin',:v2,:v3,'','',:v4,'','')",
                 {Money(150), Money(-1), u("仓库1"), u("客户1"), Money(1)});
    TF_s_xsyfx s(db(), nullptr);
    EXPECT_EQ(s.frame()->splx->text(), u("商品类型"));
    // With today in March the columns of month 3 show and those of month 4 are hidden.
    EXPECT_TRUE(s.DBGridEh1->isColumnVisible(s.DBGridEh1->model()->columnOf("je3")));
    EXPECT_FALSE(s.DBGridEh1->isColumnVisible(s.DBGridEh1->model()->columnOf("sl4")));
    QString title;
    std::vector<ChartPoint> points;
    // Before the first query there is no current goods, and chartOf() reports that by returning
    // false.
    EXPECT_FALSE(s.chartOf(false, title, points));
    s.frame()->BitBtn1->click();
    ASSERT_EQ(s.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(at(s.DBGridEh1, 0, "sl3"), Money(3));
    // 3 sold in March less 1 returned in April: the yearly total counts the hidden month too.
    EXPECT_EQ(at(s.DBGridEh1, 0, "zsl"), Money(2));
    ASSERT_TRUE(s.chartOf(true, title, points));
    EXPECT_EQ(title, u("商品月分析图(商品名称：小米配件1)"));
    ASSERT_EQ(points.size(), 12u);
    // Points run from January at index 0, so index 3 is April, and -1 is the quantity of the
    // return. The chart has a point for every month, whether or not its columns show.
    EXPECT_EQ(points[3].value, Money(-1));
    // A customer typed by hand must be a whole name.
    s.frame()->AdvEditBtn2->setText(u("客户"));
    s.frame()->BitBtn1->click();
    // 客户 is merely the start of 客户1, so it matches no customer and the list is empty.
    EXPECT_EQ(s.DBGridEh1->rowCount(), 0);
}

TEST_F(StockAnalysisUiTest, GoodsSalesAnalysisTakesTheDaysAndTheMode)
{
    TF_spxsfx s(db(), nullptr);
    EXPECT_TRUE(s.RadioButton1->isChecked());
    EXPECT_EQ(s.AdvEdit1->text(), QStringLiteral("0"));
    // Sorts and joins the goods ids, so the comparison does not depend on the order of the rows.
    const auto listed = [&] {
        QStringList out;
        for (int r = 0; r < s.DBGridEh1->rowCount(); ++r) out << s.DBGridEh1->model()->value(r, "p_id").toString();
        out.sort();
        return out.join(QLatin1Char(' '));
    };
    QTest::keyClick(s.AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringLiteral("P000000 P000001 P000002"));
    s.AdvEdit1->setText(QStringLiteral("10"));
    QTest::keyClick(s.AdvEdit1, Qt::Key_Return);
    // With 10 days the sale of P000001 on the 10th counts and takes it off the list. P000000 and
    // P000002 had no sale, so they stay.
    EXPECT_EQ(listed(), QStringLiteral("P000000 P000002"));
    s.RadioButton2->click();
    s.frame()->BitBtn1->click();
    // The other mode, with the box still at 10 days, arrives at the same two goods here.
    EXPECT_EQ(listed(), QStringLiteral("P000000 P000002"));
}

TEST_F(StockAnalysisUiTest, PosSalesShowDocumentsLinesAndCashiers)
{
    // Writes one POS document: a header and a single line that share the id. djZt 1 is a sale with
    // quantity 1, djZt 2 a return with quantity -1. The amount :v4 fills YS_je, SS_je and FK_xj
    // alike.
    const auto header = [this](const char* id, int djZt, const char* when, int due, const char* cashier) {
        db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,XS_CB,YFK_JE,Personnel_Name,bz,dj_zt,U_Name,"
                     "FK_xj,FK_czk,FK_xyk,FK_djq,FK_JF) values(:v0,:v1,'M001',:v2,:v3,:v4,:v4,0,0,0,'',:v5,:v6,:v7,:v4,0,0,0,0)",
                     {QString::fromLatin1(id), QString::fromLatin1(when), u("会员甲"), u("仓库1"), Money(due), QString(), djZt, u(cashier)});
        db().execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,ch,ys)"
                     " values(:v0,:v1,'',  'P000001',:v2,:v3,0,:v4,:v5,:v6,:v7,'M001','',:v8,'','')",
                     {QString::fromLatin1(id), djZt == 1 ? 4 : 5, Money(due), Money(djZt == 1 ? 1 : -1), QString::fromLatin1(when), u(cashier),
                      u("仓库1"), u("会员甲"), Money(1)});
    };
    header("LS1", 1, "2024-03-20 10:00:00", 150, "admin");
    header("LS2", 1, "2024-03-20 11:00:00", 60, "admin");
    header("LS3", 2, "2024-03-20 12:00:00", -150, "admin");  // a POS return
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    ASSERT_TRUE(screens().run("menu.POS_xscx"));
    auto* s = static_cast<TF_POS_xscx*>(screens().FindForm("F_POS_xscx"));
    ASSERT_TRUE(s);
    // The period opens on the pinned day, so the three documents of the 20th are covered without
    // setting a date.
    EXPECT_EQ(s->frame()->DateTimePicker1->date(), QDate(2024, 3, 20));
    s->frame()->BitBtn1->click();
    ASSERT_EQ(s->DBGridEh1->rowCount(), 2);  // CK1 of the back office and the return stay out
    EXPECT_EQ(s->DBGridEh3->rowCount(), 0);  // only the active tab is queried
    s->DBGridEh1->setCurrent(1);
    // setCurrent() moves the cursor but is no mouse click; the lines are loaded on the view's
    // clicked signal. The later document comes first, so row 1 is LS1.
    emit s->DBGridEh1->view()->clicked(s->DBGridEh1->model()->index(1, 0));
    EXPECT_EQ(s->Label5->text(), u("单据号码：LS1"));
    EXPECT_EQ(s->DBGridEh2->rowCount(), 1);
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_pos_sales.png")));
    s->PageControl1->setCurrentIndex(2);
    s->frame()->AdvEdit1->setText(QStringLiteral("no such member"));  // not a condition of the statistics
    s->frame()->BitBtn1->click();
    ASSERT_EQ(s->DBGridEh4->rowCount(), 1);
    // The statistics count the return as well: 150 + 60 - 150 = 60.
    EXPECT_EQ(at(s->DBGridEh4, 0, "ys"), Money(60));
    s->DBGridEh4->setCurrent(0);
    emit s->DBGridEh4->view()->clicked(s->DBGridEh4->model()->index(0, 0));
    // One line from each of admin's three documents, LS1 to LS3.
    EXPECT_EQ(s->DBGridEh5->rowCount(), 3);
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_pos_cashiers.png")));
    // The lines follow the period of the moment of the click.
    s->frame()->DateTimePicker1->setDate(QDate(2024, 3, 21));
    s->frame()->DateTimePicker2->setDate(QDate(2024, 3, 21));
    // The cashier row is still on screen from the earlier query, but its lines are read anew for
    // the 21st, when nothing was sold.
    emit s->DBGridEh4->view()->clicked(s->DBGridEh4->model()->index(0, 0));
    EXPECT_EQ(s->DBGridEh5->rowCount(), 0);
}

}  // namespace

// The sales, customer and staff analysis screens: opened through their
// commands, queried over a small history, their pickers, keys and charts,
// and their screenshots.

#include "DrawnChart.h"
#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "analyses/ui/CustomerTrackingScreens.h"
#include "analyses/ui/SalesReportScreens.h"
#include "analyses/ui/SalesSummaryScreens.h"
#include "analyses/ui/StaffSalesScreens.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "core/Messages.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "members/ui/SmsScreens.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Drives the analysis screens over one fixed set of March 2024 documents and compares row counts,
// cell values and messages with figures that follow from that set. SetUp starts the data module,
// grants the rights, writes master data and documents, then pins today's date and installs a
// message recorder. A test opens a screen by its command in the main window or builds it directly
// on db(), sets the period, presses the query button and reads the grids. Changing the seeding
// loop therefore shifts expected numbers in several tests.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }
QString u(const char* t) { return QString::fromUtf8(t); }

// Shares the started data module and the message recorder between the tests. dm is empty until
// SetUp has called start(), so db() may be used only after that.
class AnalysisUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The seven right strings go to slots 1 to 7, so all[0] lands in Popedom[1] and slot 0 is
        // left as it was.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseWareList = {QStringLiteral("仓库1")};
        ShopHistory::Size size;
        size.goods = 12;
        size.warehouses = 1;
        // Has to agree with the % 4 in the loop below, which produces customer numbers 1 to 4.
        size.customers = 4;
        size.suppliers = 1;
        ShopHistory::createMasterData(db(), size);
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Tc,Personnel_Tc_Je)"
                     " values('01','张三',0,3,:v0)", {m("5")});
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Tc,Personnel_Tc_Je)"
                     " values('02','李四',0,1,:v0)", {Money()});
        int n = 0;
        const char* staff[] = {"张三", "李四"};
        // Twelve days times the odd goods numbers 1 to 11 make 72 sales, CK1 to CK72. Days 13 to
        // 31 stay without a sale, which the daily report must still list.
        for (int day = 1; day <= 12; ++day)
            for (int g = 1; g <= 11; g += 2) {
                const QString id = QStringLiteral("CK%1").arg(++n);
                const QString when = QStringLiteral("2024-03-%1 10:%2:00").arg(day, 2, 10, QLatin1Char('0')).arg(g, 2, 10, QLatin1Char('0'));
                // Name and id use the same formula and must stay in step: day 1 with goods 1 gives
                // 1 + 2 % 4 = 3, so 客户3 and 00003.
                const QString customer = QStringLiteral("客户%1").arg(1 + (g + day) % 4);
                const QString cid = QStringLiteral("0000%1").arg(1 + (g + day) % 4);
                // Day 2 with goods 5 gives 1 + 10 % 3 = 2 pieces at 90, an amount of 180. Goods 3
                // and 9 are multiples of three and so sell one piece a day.
                const Money qty(1 + (day * g) % 3), price(40 + 10 * g);
                // The stock line and the PJ_CK row below carry the same id. As g is always odd,
                // the staff index comes down to day % 2: 李四 sells on odd days, 张三 on even ones.
                db().execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,"
                             "Personnel_Name,tcje,ch,ys) values(:v0,4,'销售出库',:v1,:v2,:v3,:v4,:v5,'admin','仓库1',:v6,:v7,'个',:v8,:v9,:v10,'','')",
                             {id, QStringLiteral("P%1").arg(g, 6, 10, QLatin1Char('0')), price, qty, price * m("0.6"), when, customer, cid,
                              Money(1), u(staff[g % 2 ? (day % 2) : 1]), m("1.5")});
                // Repeated placeholders fill several columns from one value: :v4 puts the full
                // amount into YS_je, SS_je and FK_xj, and :v5 puts zero into the remaining money
                // columns except XS_CB.
                db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,bz,dj_zt,U_Name,XS_CB,"
                             "FK_xj,FK_czk,FK_xyk,FK_djq,FK_JF) values(:v0,:v1,:v2,:v3,:v4,:v4,:v5,:v5,:v6,'',1,'admin',:v7,:v4,:v5,:v5,:v5,:v5)",
                             {id, when, cid, customer, price * qty, Money(), u(staff[g % 2 ? (day % 2) : 1]), price * qty * m("0.6")});
            }
        // One piece of P000001 comes back at the loop's price of 50 and cost of 30. It is the only
        // line with Zt 5, so a list of returns has exactly one row worth -50.
        db().execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,T_P_Unit,dzl,Personnel_Name)"
                     " values('XT1',5,'销售退货','P000001',:v0,:v1,:v2,'2024-03-08 16:00:00','admin','仓库1','客户2','00002','个',:v3,'张三')",
                     {m("50"), m("-1"), m("30"), Money(1)});
        db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,bz,dj_zt,U_Name)"
                     " values('XT1','2024-03-08 16:00:00','00002','客户2',:v0,:v0,:v1,:v1,'张三','',2,'admin')",
                     {m("-50"), Money()});
        // A payment of 200 with no stock line: it adds one event to its customer but nothing to
        // the goods sold.
        db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,bz,dj_zt,U_Name)"
                     " values('SK1','2024-03-09 09:00:00','00003','客户3',:v0,:v1,:v0,:v0,'张三','',3,'admin')",
                     {Money(), m("200")});
        // Fixes the day from which period shortcuts count, so that "last month" gives the same
        // dates whenever the tests run.
        setPeriodToday([] { return QDate(2024, 3, 20); });
        setMessageService(&shown);
    }
    void TearDown() override
    {
        // The service points at a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        setMessageService(nullptr);
        setPeriodToday(nullptr);
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // Sets the period to the whole of March 2024. A frame without a first date picker is left
    // alone; one that has it must have the second as well.
    static void march(ReportFrame* f)
    {
        if (!f->DateTimePicker1) return;
        f->DateTimePicker1->setDate(QDate(2024, 3, 1));
        f->DateTimePicker2->setDate(QDate(2024, 3, 31));
    }
    std::unique_ptr<TDM> dm;
    RecordingMessageService shown;
};

// Goes through the table of screens in one main window, then returns to three of them for their
// other pages, and ends with a right taken away.
TEST_F(AnalysisUiTest, EveryScreenOpensFromItsCommandQueriesAndShows)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    struct Case {
        const char* command;
        const char* form;
        const char* grid;
        // Follows from the seed: 74 events are the 72 sales, the return XT1 and the payment SK1;
        // 31 is one row for each day of March; 3 is two employees and a total.
        int rows;
        const char* shot;
        // The daily report lists the newest day first, so its row 0 is 31 March with no sales. Row
        // 19 is 31 - 19 = 12 March, the last day that has some.
        int row = 0;  // the row clicked for the drill-down
    } cases[] = {
        {"menu.s_xshz", "F_s_xshz", "DBGridEh2", 6, "analyses_sales_summary.png"},
        {"menu.s_khxfnl", "F_s_khxfnl", "DBGridEh1", 4, "analyses_customer_ranking.png"},
        {"menu.s_khxsfx", "F_s_khxsfx", "DBGridEh1", 4, "analyses_customer_tracking.png"},
        {"menu.s_khsjgz", "F_s_khsjgz", "DBGridEh1", 74, "analyses_customer_events.png"},
        {"menu.s_xsrb", "F_s_xsrb", "DBGridEh1", 31, "analyses_daily_sales.png", 19},
        {"menu.s_xsyb", "F_s_xsyb", "DBGridEh1", 1, "analyses_monthly_sales.png"},
        {"menu.s_ygxsfx", "F_s_ygxsfx", "DBGridEh1", 2, "analyses_staff_sales.png"},
        {"menu.ygtctj", "F_ygtctj", "ListView1", 3, "analyses_commission_statistics.png"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(screens().run(QString::fromLatin1(c.command))) << c.command;
        auto* s = qobject_cast<TF_Analysis*>(screens().FindForm(QString::fromLatin1(c.form)));
        ASSERT_TRUE(s) << c.form;
        march(s->frame());
        s->frame()->BitBtn1->click();
        auto* g = s->findChild<DataGrid*>(QString::fromLatin1(c.grid));
        ASSERT_TRUE(g) << c.form;
        EXPECT_EQ(g->rowCount(), c.rows) << c.form;
        if (g->rowCount() > c.row) {
            g->setCurrent(c.row);
            // Sending the view's own signal stands in for a mouse click, after the current row has
            // been set to the same index.
            emit g->view()->clicked(g->model()->index(c.row, 0));
        }
        // Runs the event loop briefly so that pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(30);
        EXPECT_TRUE(saveScreenshot(&w, QString::fromLatin1(c.shot)));
    }
    // The chart pages.
    screens().run("menu.s_xshz");
    auto* xshz = static_cast<TF_s_xshz*>(screens().FindForm("F_s_xshz"));
    xshz->RadioButton2->click();
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_sales_summary_chart.png")));
    screens().run("menu.s_xsrb");
    auto* xsrb = static_cast<TF_SalesReport*>(screens().FindForm("F_s_xsrb"));
    xsrb->RadioButton2->click();
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_daily_sales_chart.png")));
    // The commission view of the employee analysis.
    screens().run("menu.s_ygxsfx");
    auto* yg = static_cast<TF_s_ygxsfx*>(screens().FindForm("F_s_ygxsfx"));
    yg->tabs->setCurrentIndex(2);
    // The frame's splx control is switched off while this tab is in front, and the query button
    // then fills the tab's own grid, DBGridEh3.
    EXPECT_FALSE(yg->frame()->splx->isEnabled());
    yg->frame()->BitBtn1->click();
    ASSERT_EQ(yg->DBGridEh3->rowCount(), 2);
    yg->DBGridEh3->setCurrent(1);
    emit yg->DBGridEh3->view()->clicked(yg->DBGridEh3->model()->index(1, 0));
    EXPECT_EQ(yg->Label5->text(), u("李四"));
    EXPECT_GT(yg->DBGridEh4->rowCount(), 0);
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("analyses_staff_commissions.png")));
    // A denied right opens nothing.
    screens().run("menu.ygtctj");
    // The table above left this screen open. Without closing it, the last check could find the old
    // form and say nothing about the refusal.
    screens().FindForm("F_ygtctj")->close();
    QTest::qWait(20);
    QString rights = session().Popedom[size_t(Rights::Sale)];
    // Only the character at index 7 of the Sale rights is cleared, so the refusal below hangs on
    // that single position.
    rights[7] = QLatin1Char('0');
    session().Popedom[size_t(Rights::Sale)] = rights;
    bool refused = false;
    // Registered before the command runs, because a modal dialog holds up its caller until it is
    // dismissed.
    whenModal("F_Popedom", [&](QWidget* d) {
        refused = true;
        static_cast<QDialog*>(d)->reject();
    });
    screens().run("menu.ygtctj");
    EXPECT_TRUE(refused);
    EXPECT_FALSE(screens().FindForm("F_ygtctj"));
}

// Builds the screen without a main window and works on its first view, checking order, chart,
// detail and the document filter in turn.
TEST_F(AnalysisUiTest, SummaryOrdersChartsAndDrillsDown)
{
    TF_s_xshz s(db(), nullptr);
    s.resize(1200, 640);
    march(s.frame());
    s.frame()->BitBtn1->click();
    const auto& v = s.views[0];
    ASSERT_EQ(v.summary->rowCount(), 6);
    // Largest amount first, then three title clicks give ascending order.
    EXPECT_GE(v.summary->model()->value(0, "zje").toMoney(), v.summary->model()->value(1, "zje").toMoney());
    const int zje = v.summary->model()->columnOf("zje");
    for (int i = 0; i < 3; ++i) emit v.summary->view()->horizontalHeader()->sectionClicked(zje);
    EXPECT_LE(v.summary->model()->value(0, "zje").toMoney(), v.summary->model()->value(1, "zje").toMoney());
    // A bar a row, coloured by position; the tenth takes the first colour.
    auto* series = qobject_cast<QStackedBarSeries*>(drawnSeries(v.chart).value(0));
    ASSERT_TRUE(series);
    // count() is the number of bar sets in the series, here one for each of the six goods.
    EXPECT_EQ(series->count(), 6);
    EXPECT_EQ(chartColor(9), chartColor(0));
    EXPECT_NE(chartColor(1), chartColor(0));
    // Drill-down of the current row; the employee view lists every customer.
    v.summary->setCurrent(0);
    emit v.summary->view()->clicked(v.summary->model()->index(0, 0));
    EXPECT_GT(v.detail->rowCount(), 0);
    EXPECT_TRUE(v.caption->text().startsWith(u("商品编号：P")));
    // "退货单据" alone.
    s.AdvComboBox1->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to emit it to start the query.
    emit s.AdvComboBox1->activated(2);
    ASSERT_EQ(v.summary->rowCount(), 1);
    EXPECT_EQ(v.summary->model()->value(0, "zje").toMoney(), m("-50"));
}

// Types into the customer box and presses Return twice: once with an id that fits one customer,
// once with text that fits none.
TEST_F(AnalysisUiTest, CustomerPickerChoosesOneMatchAndKeepsTheFocusOnNone)
{
    TF_s_khxfnl s(db(), nullptr);
    // The visibility checks below need a shown window, since isVisible() is false for every child
    // of a hidden one.
    s.show();
    march(s.frame());
    QLineEdit* e = s.frame()->AdvEditBtn2;
    e->setFocus();
    e->setText("00003");
    QTest::keyClick(e, Qt::Key_Return);
    // Return replaces the typed id with the customer's name and also runs the query, which the
    // single summary row proves.
    EXPECT_EQ(e->text(), u("客户3"));
    ASSERT_EQ(s.views[0].summary->rowCount(), 1);  // the query ran
    // Nothing matches while the list shows: the focus stays.
    s.findChild<QPushButton*>("AdvEditBtn2Button")->click();
    ASSERT_TRUE(s.frame()->Panel8->isVisible());
    // The apostrophe belongs to the search text. An empty list shows that the whole string was
    // compared as characters and did not become part of the condition.
    e->setText("zz' or 1=1");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(s.frame()->DBGridEh6->rowCount(), 0);
    // focusWidget() reports the focus kept inside this window, so the check holds even when the
    // window is not the active one.
    EXPECT_EQ(s.focusWidget(), e);
    // The lines view hides the grid/chart choice.
    s.tabs->setCurrentIndex(2);
    EXPECT_FALSE(s.RadioButton1->isVisible());
}

// Covers the period rules of both reports: the daily one compares full dates, the monthly one only
// the months.
TEST_F(AnalysisUiTest, DailyReportRefusesAnEndBeforeTheStartAndKeepsItsRows)
{
    TF_s_xsrb s(db(), nullptr);
    march(s.frame());
    s.frame()->BitBtn1->click();
    ASSERT_EQ(s.DBGridEh1->rowCount(), 31);
    EXPECT_EQ(s.DBGridEh1->model()->value(0, "rq").toString(), "2024-03-31");
    // The start is still 1 March, so the end now lies before it. The 31 rows of the first query
    // must survive the refusal.
    s.frame()->DateTimePicker2->setDate(QDate(2024, 2, 1));
    s.frame()->BitBtn1->click();
    EXPECT_EQ(shown.last(), u("开始日期不能大于截止日期！"));
    EXPECT_EQ(s.DBGridEh1->rowCount(), 31);
    // The monthly report compares months: the 15th to the 10th is one month.
    TF_s_xsyb y(db(), nullptr);
    y.frame()->DateTimePicker1->setDate(QDate(2024, 3, 15));
    y.frame()->DateTimePicker2->setDate(QDate(2024, 3, 10));
    y.frame()->BitBtn1->click();
    ASSERT_EQ(y.DBGridEh1->rowCount(), 1);
    EXPECT_GT(y.DBGridEh1->model()->value(0, "xsje").toMoney(), Money());
    // Its period menu: 上月 sets both pickers a month back and queries.
    QAction* lastMonth = nullptr;
    // Looks through every menu below the frame and picks the action by its caption, as the menu is
    // not reached through a named member.
    for (QMenu* menu : y.frame()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == u("上月")) lastMonth = a;
    ASSERT_TRUE(lastMonth);
    lastMonth->trigger();
    // Counted from the pinned 20 March, not from the 15th and 10th set above, so both pickers get
    // the same day.
    EXPECT_EQ(y.frame()->DateTimePicker1->date(), QDate(2024, 2, 20));
    EXPECT_EQ(y.frame()->DateTimePicker2->date(), QDate(2024, 2, 20));
    // February has no documents in the seed, yet the month still gets its row.
    ASSERT_EQ(y.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(y.DBGridEh1->model()->value(0, "rq").toString(), "2024-02");
}

// Checks what the tracking list hands to the SMS window, then the print names of the event screen.
TEST_F(AnalysisUiTest, TrackingSmsAndEventPrints)
{
    TF_s_khxsfx t(db(), nullptr);
    t.frame()->BitBtn1->click();
    ASSERT_GT(t.DBGridEh1->rowCount(), 0);
    EXPECT_TRUE(t.loaded());
    // The SMS centre opens on its own number list with the listed phones.
    QStringList phones;
    for (int r = 0; r < t.DBGridEh1->rowCount(); ++r)
        if (!t.DBGridEh1->model()->value(r, "lxdh").toString().trimmed().isEmpty())
            phones << t.DBGridEh1->model()->value(r, "lxdh").toString();
    bool opened = false;
    whenModal("F_SMS", [&](QWidget* w) {
        auto* sms = qobject_cast<TF_SMS*>(w);
        opened = sms && sms->PageControl1->currentIndex() == 3;
        if (sms) EXPECT_EQ(sms->Memo5->toPlainText(), phones.join('\n'));
        // Closes the window even if it is not the expected class, so the click that opened it can
        // return.
        w->close();
    });
    t.SMSButton->click();
    EXPECT_TRUE(opened);
    // A static lookup that needs no screen. 2 and 3 are also the dj_zt values of XT1 and SK1 in
    // the seed; 4 has no print and gives an empty name.
    EXPECT_EQ(TF_s_khsjgz::printOf(2), "PrintXSTH");
    EXPECT_EQ(TF_s_khsjgz::printOf(3), "PrintSKD");
    EXPECT_EQ(TF_s_khsjgz::printOf(4), QString());
}

// Expects one row for each employee with the total last, then opens the detail window for one of
// them.
TEST_F(AnalysisUiTest, CommissionStatisticsTotalAndDetail)
{
    TF_ygtctj s(db(), nullptr);
    march(s.frame());
    s.frame()->BitBtn1->click();
    ASSERT_EQ(s.ListView1->rowCount(), 3);
    EXPECT_EQ(s.ListView1->model()->value(2, "ygmc").toString(), u("合计"));
    EXPECT_EQ(s.ListView1->columns().size(), 6u);
    // The total is added up from the two employee rows, so the check does not depend on how a
    // commission is worked out.
    const Money total = s.ListView1->model()->value(0, "tcje").toMoney() + s.ListView1->model()->value(1, "tcje").toMoney();
    EXPECT_EQ(s.ListView1->model()->value(2, "tcje").toMoney(), total);
    EXPECT_EQ(s.ListView1->model()->value(1, "bz").toString(), u("双击查看提成明细"));
    // Takes the employee by name with a period of its own. 李四 has the sales of the six odd days,
    // so the detail cannot be empty. show() does not block, so the test goes on to the picture.
    TF_tcmx d(db(), u("李四"), QDate(2024, 3, 1), QDate(2024, 3, 31), nullptr);
    EXPECT_GT(d.DBGridEh1->rowCount(), 0);
    d.resize(760, 460);
    d.show();
    QTest::qWait(20);
    EXPECT_TRUE(saveScreenshot(&d, QStringLiteral("analyses_commission_detail.png")));
}

}  // namespace

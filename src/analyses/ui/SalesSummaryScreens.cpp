/*
 * Summarises sales by several groupings, one per tab, and ranks customers by what they bought.
 * Both screens keep their summary views in a vector whose order equals the tab order, so the tab
 * index selects the grid, the query and the chart. A query loads the current tab and leaves the
 * others as they were. In the summary report a click on a row also loads the lines behind it,
 * while the ranking screen offers its lines as a separate tab. One radio pair switches all views
 * between grid and chart.
 */
#include "SalesSummaryScreens.h"

#include "analyses/SalesAnalyses.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace analysis;
using namespace SalesAnalyses;

namespace {

// The radio pair that shows every view's grid or chart page.
void gridOrChart(QWidget* parent, ReportFrame* frame, QRadioButton*& grid, QRadioButton*& chart, std::vector<SummaryView>* views)
{
    // The buttons are created here and handed back through the references, so that the screen can
    // hide them later.
    grid = new QRadioButton(QStringLiteral("表格显示"), parent);
    chart = new QRadioButton(QStringLiteral("图表显示"), parent);
    auto* g = new QButtonGroup(parent);
    g->addButton(grid);
    g->addButton(chart);
    grid->setChecked(true);
    frame->addFilter(grid);
    frame->addFilter(chart);
    // The vector is captured by pointer because both constructors call this before adding any
    // view; the handler then sees the views that exist when the button is toggled. It must
    // therefore stay a member of the screen. Switching every book at once keeps the choice when
    // the user changes tabs.
    QObject::connect(chart, &QRadioButton::toggled, parent, [views](bool on) {
        for (const SummaryView& v : *views) v.book->setCurrentIndex(on ? 1 : 0);
    });
}

// The columns shared by the groupings, which differ in their first field and title. With costSums
// false, cost and profit become plain columns without a footer sum, while the quantities and
// amounts before them are still summed.
std::vector<GridColumn> mergedColumns(const char* field, const char* title, bool costSums = true)
{
    std::vector<GridColumn> c{col(field, title, 150), sum("xssl", "销售数量", 70, "0"), sum("xsje", "销售总额"), sum("thsl", "退货数量", 70, "0"),
                              sum("thje", "退货总额"), sum("zsl", "数量合计", 70, "0"), sum("zje", "金额合计")};
    c.push_back(costSums ? sum("cb", "销售成本") : col("cb", "销售成本", 80, "0.00"));
    c.push_back(costSums ? sum("lr", "销售利润") : col("lr", "销售利润", 80, "0.00"));
    return c;
}

// Only the heading of the price column dj varies between the views; the fields are the same, so
// one kind of line result fits all four detail grids.
std::vector<GridColumn> lineColumns(const char* priceTitle)
{
    return {countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), col("DW_Name", "客户/会员", 100), col("W_Name", "仓库名称", 70),
            col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130), col("P_Unit", "单位", 40), col("ch", "串号", 110),
            col("ys", "颜色", 50), col("dj", priceTitle, 70, "0.00"), sum("sl", "销售数量", 70, "0"), sum("zje", "总金额")};
}

}  // namespace

TF_s_xshz::TF_s_xshz(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_xshz", QStringLiteral("销售汇总报表"), [] {
          ReportFrame::Parts p;
          p.textLabel = QStringLiteral("单据号/商品：");
          p.category = true;
          p.categoryEmpty = QStringLiteral("商品类型");
          p.picker = customerPicker(true, "客户/会员：", "可以输入客户或会员编号、名称、简码查询");
          return p;
      }(), parent)
{
    frame_->AdvEdit1->setToolTip(QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // current() turns the index of these entries into the document kind, so their order must not
    // change without changing the calculation there.
    AdvComboBox1->addItems({QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")});
    AdvComboBox2 = choiceList(this, "AdvComboBox2", QStringLiteral("所有仓库"), session().UseWareList);
    AdvComboBox4 = choiceList(this, "AdvComboBox4", QStringLiteral("所有员工"), staffNames(db));
    for (auto [label, box] : {std::pair{"单据类型：", AdvComboBox1}, std::pair{"仓库名称：", AdvComboBox2}, std::pair{"经办人：", AdvComboBox4}}) {
        frame_->addFilter(new QLabel(QString::fromUtf8(label), this));
        frame_->addFilter(box);
        connect(box, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    }
    gridOrChart(this, frame_, RadioButton1, RadioButton2, &views);
    tabs = new QTabWidget(this);
    frame_->body()->addWidget(tabs, 1);
    std::vector<GridColumn> goods{countLabel("spid", "商品编码", 90), count("spmc", "商品名称", 150), col("dw", "单位", 40), col("gg", "规格", 70),
                                  col("splx", "商品类型", 80), sum("xssl", "销售数量", 70, "0"), sum("thsl", "退货数量", 70, "0"),
                                  sum("zsl", "总数量", 70, "0"), col("dj", "平均单价", 80, "0.00"), sum("zje", "总金额"),
                                  sum("cb", "销售成本"), sum("lr", "销售利润")};
    // The order of these four calls is fixed by several users: the captions below, the tables in
    // drill() and the cast of the tab index to SummaryBy. A view inserted in the middle would
    // shift all of them.
    views.push_back(makeSummaryView(tabs, "DBGridEh2", goods, QStringLiteral("商品汇总图表"), QStringLiteral("spmc"), "DBGridEh1",
                                    lineColumns("售价")));
    views.push_back(makeSummaryView(tabs, "DBGridEh7", mergedColumns("splx", "商品类型", false), QStringLiteral("商品汇总图表"),
                                    QStringLiteral("splx"), "DBGridEh8", lineColumns("销售单价")));
    views.push_back(makeSummaryView(tabs, "DBGridEh3", mergedColumns("khmc", "客户名称/会员"), QStringLiteral("客户汇总图表"),
                                    QStringLiteral("khmc"), "DBGridEh4", lineColumns("售价")));
    views.push_back(makeSummaryView(tabs, "DBGridEh5", mergedColumns("ygmc", "员工名称"), QStringLiteral("员工汇总图表"),
                                    QStringLiteral("ygmc"), "DBGridEh6x", lineColumns("售价")));
    const char* captions[] = {"按商品汇总", "按商品类型汇总", "按客户汇总", "按员工汇总"};
    for (int t = 0; t < 4; ++t) {
        tabs->addTab(views[size_t(t)].book, QString::fromUtf8(captions[t]));
        views[size_t(t)].summary->setTitle(QString::fromUtf8(captions[t]));
        // t is captured by value, so each grid keeps its own view number after the loop has moved
        // on.
        connect(views[size_t(t)].summary->view(), &QAbstractItemView::clicked, this, [this, t] { drill(t); });
        if (t < 3) views[size_t(t)].summary->keepLayout(objectName());
        frame_->addGridMenu(views[size_t(t)].summary);
    }
    // Gives all four detail grids an empty result and their captions a label without a value. It
    // has to follow the creation of the views, since drill() indexes them.
    drill(-1);
    // The target is looked up when it is asked for, so it follows the tab in front at that moment.
    frame_->setTarget([this] { return views[size_t(tabs->currentIndex())].summary; }, [this] { return tabs->tabText(tabs->currentIndex()); });
    frame_->setQuery([this] { query(); });
}

// Takes the frame's common filter and adds the three choices of this screen. Both the summary and
// the drill-down use it, so a new filter box needs to be added only here.
ReportFilter TF_s_xshz::current() const
{
    ReportFilter f = frame_->filter();
    // Index 0 stays 0 for all documents; the others are shifted by 3, so sales documents (index 1)
    // give 4 and returns (index 2) give 5.
    f.kind = AdvComboBox1->currentIndex() == 0 ? 0 : AdvComboBox1->currentIndex() + 3;
    f.warehouse = chosen(AdvComboBox2);
    f.handler = chosen(AdvComboBox4);
    return f;
}

void TF_s_xshz::query()
{
    const int t = tabs->currentIndex();
    // The tab index is cast straight to the grouping, which is why tab order and SummaryBy must
    // agree.
    showRows(views[size_t(t)].summary, summary(db_, current(), SummaryBy(t)));
    // The chart comes after showRows so that it is drawn from the new rows.
    views[size_t(t)].fillChart();
}

// A view number from 0 to 3 loads the lines for that view's current row; a negative number clears
// the details of all views. The filter is read again at the click, not remembered from the summary
// query.
void TF_s_xshz::drill(int t)
{
    static const char* const labels[] = {"商品编号：", "商品类型：", "客户名称：", "员工名称："};
    static const char* const shown[] = {"spid", "splx", "khmc", "ygmc"};
    // The key may differ from the text shown. For a goods type the caption shows splx but the
    // lines are looked up by lxid, and for a customer khmc is shown and khid used. Neither lxid
    // nor khid is among the grid's columns, so the summary result must still deliver them.
    static const char* const keys[] = {"spid", "lxid", "khid", "ygmc"};
    for (int v = 0; v < 4; ++v) {
        // With t = 1 the loop passes over views 0, 2 and 3; with t = -1 it passes over none.
        if (t >= 0 && v != t) continue;
        const auto& view = views[size_t(v)];
        QString value;
        if (t >= 0 && view.summary->rowCount() > 0) {
            value = view.summary->currentValue(QLatin1String(shown[v])).toString();
            view.detail->setResultSet(summaryLines(db_, current(), SummaryBy(v), view.summary->currentValue(QLatin1String(keys[v])).toString()));
        } else {
            // Reached on a clear or when the summary has no rows; value stays empty, so the
            // caption loses the old name too.
            view.detail->setResultSet(ResultSet());
        }
        view.caption->setText(QString::fromUtf8(labels[v]) + value + QStringLiteral("该商品进退明细"));
    }
}

// ---------------------------------------------------------------------------

TF_s_khxfnl::TF_s_khxfnl(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_khxfnl", QStringLiteral("客户消费能力排行"), [] {
          // The frame's category filter is pointed at the Customer_Type table here, so on this
          // screen it narrows by type of customer and not by type of goods.
          ReportFrame::Parts p;
          p.text = false;
          p.category = true;
          p.categoryLabel = QStringLiteral("客户类型：");
          p.categoryTable = QStringLiteral("Customer_Type");
          p.categoryEmpty = QStringLiteral("所有客户");
          p.categoryAll = QStringLiteral("所有客户");
          p.picker = customerPicker(false, "客户信息：", "可以输入客户编号、名称、简码查询");
          return p;
      }(), parent)
{
    gridOrChart(this, frame_, RadioButton1, RadioButton2, &views);
    tabs = new QTabWidget(this);
    frame_->body()->addWidget(tabs, 1);
    // The two rankings are created without detail columns, as this screen has no drill-down by
    // click.
    views.push_back(makeSummaryView(tabs, "DBGridEh1", mergedColumns("khmc", "客户名称"), QStringLiteral("客户汇总图表"), QStringLiteral("khmc")));
    views.push_back(makeSummaryView(tabs, "DBGridEh2", mergedColumns("khlx", "客户类型"), QStringLiteral("客户汇总图表"), QStringLiteral("khlx")));
    // The lines are a plain grid and not a SummaryView: they have no chart page and are absent
    // from views, which ends at index 1.
    DBGridEh3 = new DataGrid(tabs);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setColumns({countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), col("DW_Name", "客户名称", 100),
                           col("W_Name", "仓库名称", 70), col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130), col("P_Unit", "单位", 40),
                           col("ch", "串号", 110), col("ys", "颜色", 50), col("dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "1.000"),
                           sum("sl", "销售数量", 70, "0"), sum("zje", "总金额"), sum("lr", "利润"), col("bz", "备注", 120)});
    DBGridEh3->setFrozenColumns(2);
    DBGridEh3->setFilterRowVisible(true);
    const char* captions[] = {"按客户排行", "按客户类型排行", "客户消费明细"};
    tabs->addTab(views[0].book, QString::fromUtf8(captions[0]));
    tabs->addTab(views[1].book, QString::fromUtf8(captions[1]));
    tabs->addTab(DBGridEh3, QString::fromUtf8(captions[2]));
    for (DataGrid* g : {views[0].summary, views[1].summary, DBGridEh3}) {
        g->keepLayout(objectName());
        frame_->addGridMenu(g);
    }
    // The third tab has no chart to switch to, so the radio pair is hidden there and comes back on
    // the rankings.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int t) {
        RadioButton1->setVisible(t != 2);
        RadioButton2->setVisible(t != 2);
    });
    // Tab 2 must be tested before views is indexed, because the vector holds just two entries.
    frame_->setTarget([this] { return tabs->currentIndex() == 2 ? DBGridEh3 : views[size_t(tabs->currentIndex())].summary; },
                      [this] { return tabs->tabText(tabs->currentIndex()); });
    frame_->setQuery([this] { query(); });
}

void TF_s_khxfnl::query()
{
    const int t = tabs->currentIndex();
    const ReportFilter f = frame_->filter();
    // The lines return early: there is no chart to fill, and views has no entry for this index.
    if (t == 2) {
        DBGridEh3->setResultSet(rankingLines(db_, f));
        return;
    }
    showRows(views[size_t(t)].summary, t == 0 ? rankingByCustomer(db_, f) : rankingByType(db_, f));
    views[size_t(t)].fillChart();
}

// ---------------------------------------------------------------------------

void registerSalesSummaryScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_s_xshz"), [](const OpenRequest& q) -> QWidget* { return new TF_s_xshz(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_s_khxfnl"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_s_khxfnl(DM()->ADOConnection1(), q.parent); });
}

/*
 * Shows sales totals per day or per month on one shared screen, where a flag given at construction
 * picks the variant. A query checks the range, fills the summary grid and then redraws the chart,
 * which takes its points from that grid and not from the database. A click on a summary row loads
 * the sale lines of its period into the lower grid. The two registrations at the end tie a screen
 * key to a factory that opens the variant on the data module's connection.
 */
#include "SalesReportScreens.h"

#include "analyses/SalesAnalyses.h"
#include "core/Messages.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "kit/ui/ChartPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace analysis;

namespace {

// Returns the first button and hands the second back through the reference. Each pair gets its own
// button group, so choosing in one pair leaves the other pair alone. The first button is checked
// here, before the caller connects any handler, so this initial choice triggers nothing.
QRadioButton* pair(QWidget* parent, QRadioButton*& second, const char* a, const char* b)
{
    auto* first = new QRadioButton(QString::fromUtf8(a), parent);
    second = new QRadioButton(QString::fromUtf8(b), parent);
    auto* g = new QButtonGroup(parent);
    g->addButton(first);
    g->addButton(second);
    first->setChecked(true);
    return first;
}

}  // namespace

TF_SalesReport::TF_SalesReport(DbConnection& db, bool monthly, QWidget* parent)
    : TF_Analysis(db, monthly ? "F_s_xsyb" : "F_s_xsrb", monthly ? QStringLiteral("销售月报") : QStringLiteral("销售日报"), [monthly] {
          // This lambda runs at once, while the base class arguments are being built. It captures
          // the parameter because monthly_ is not initialised until the base is complete.
          ReportFrame::Parts p;
          p.text = false;
          p.partner = false;
          if (monthly) p.periods = {QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("本年"), QStringLiteral("所有")};
          return p;
      }(), parent),
      monthly_(monthly)
{
    QStringList users;
    // The names are read once, at construction, so a user added later appears when the screen is
    // opened again.
    const ResultSet u = db.select(QStringLiteral("select U_Name from Users"));
    for (int i = 0; i < u.rowCount(); ++i) users << u.at(i, 0).toString();
    AdvComboBox1 = choiceList(this, "AdvComboBox1", QStringLiteral("所有操作员"), users);
    frame_->addFilter(new QLabel(QStringLiteral("操作员："), this));
    frame_->addFilter(AdvComboBox1);
    // activated fires on a choice by the user and not on a change made by code, so filling the box
    // runs no query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    RadioButton1 = pair(this, RadioButton2, "表格显示", "图表显示");
    frame_->addFilter(RadioButton1);
    frame_->addFilter(RadioButton2);

    book = new QStackedWidget(this);
    auto* page = new QWidget(book);
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn rq = col("rq", "日期", 100);
    rq.footer = GridColumn::Footer::Count;
    rq.footerText = QStringLiteral("记录数：");
    std::vector<GridColumn> cols{rq, sum("xssl", "销售数量", 70, "0")};
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the bare braces after it depend on that. Each pair becomes a summed column.
    for (auto [f, t] : {std::pair{"xsje", "销售金额"}, {"xscb", "销售成本"}, {"xslr", "销售利润"}, {"ysje", "应收金额"}, {"ssje", "实收金额"},
                        {"yhje", "优惠金额"}, {"qkje", "欠款金额"}, {"yfkje", "预付款支付"}, {"xj", "现金支付"}, {"czk", "储值卡支付"},
                        {"xyk", "银行卡支付"}, {"djq", "代金券支付"}, {"jf", "积分支付"}})
        cols.push_back(sum(f, t));
    DBGridEh1->setColumns(cols);
    DBGridEh1->setTitle(windowTitle());
    DBGridEh1->keepLayout(objectName());
    pl->addWidget(DBGridEh1, 3);
    Label3 = new QLabel(QStringLiteral("当前日期："), page);
    Label3->setStyleSheet(QStringLiteral("background: #d9f3ff; padding: 3px;"));
    pl->addWidget(Label3);
    DBGridEh2 = new DataGrid(page);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), col("DW_Name", "客户名称", 100),
                           col("W_Name", "仓库名称", 70), col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130),
                           col("T_P_Unit", "单位", 40), col("dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "1.000"),
                           sum("sl", "销售数量", 70, "0"), sum("zje", "总金额"), col("bz", "备注", 120)});
    DBGridEh2->setFrozenColumns(2);
    pl->addWidget(DBGridEh2, 2);
    book->addWidget(page);
    auto* chartPage = new QWidget(book);
    auto* cl = new QVBoxLayout(chartPage);
    cl->setContentsMargins(0, 0, 0, 0);
    RadioButton7 = pair(chartPage, RadioButton8, "按销售总额显示", "按销售利润显示");
    auto* modes = new QHBoxLayout;
    modes->addWidget(RadioButton7);
    modes->addWidget(RadioButton8);
    modes->addStretch();
    cl->addLayout(modes);
    chart = makeChartPanel(monthly ? QStringLiteral("销售月报图表") : QStringLiteral("销售日报图表"), chartPage);
    cl->addWidget(chart, 1);
    book->addWidget(chartPage);
    frame_->body()->addWidget(book, 1);

    // The index follows the order of the addWidget calls above: 0 is the grid page, 1 the chart
    // page.
    connect(RadioButton2, &QRadioButton::toggled, book, [this](bool on) { book->setCurrentIndex(on ? 1 : 0); });
    // Watching one button of the pair is enough: the group is exclusive, so a switch in either
    // direction toggles RadioButton7 once and redraws the chart once.
    connect(RadioButton7, &QRadioButton::toggled, this, &TF_SalesReport::fillChart);
    connect(DBGridEh1->view(), &QAbstractItemView::clicked, this, &TF_SalesReport::drill);
    frame_->addGridMenu(DBGridEh1);
    frame_->setTarget([this] { return DBGridEh1; }, [this] { return windowTitle(); });
    frame_->setQuery([this] { query(); });
}

void TF_SalesReport::query()
{
    const QDate from = frame_->DateTimePicker1->date(), to = frame_->DateTimePicker2->date();
    // The monthly report compares months.
    const bool refused = monthly_ ? QDate(to.year(), to.month(), 1) < QDate(from.year(), from.month(), 1) : to < from;
    // From 20 March to 5 March is refused in the daily report, but the monthly one reduces both
    // dates to 1 March and accepts them. Refusal returns before any grid is touched, so the
    // earlier result stays.
    if (refused) {
        messages().info(QStringLiteral("开始日期不能大于截止日期！"));
        return;
    }
    // The rows must be in the grid before fillChart runs, because it reads them from there.
    showRows(DBGridEh1, SalesAnalyses::salesReport(db_, from, to, monthly_, chosen(AdvComboBox1)));
    fillChart();
}

// Plots the rq column against xsje or xslr, depending on the chosen button. It works on rows
// already loaded, so switching the value needs no new query.
void TF_SalesReport::fillChart()
{
    fillLineChart(chart, gridPoints(DBGridEh1, QStringLiteral("rq"), RadioButton7->isChecked() ? QStringLiteral("xsje") : QStringLiteral("xslr")));
}

// The text of the row's rq cell is the key for both variants: the same call loads the lines of a
// day or of a month.
void TF_SalesReport::drill()
{
    // With no summary row there is no key, so the label and the lines are reset and nothing from
    // an earlier click remains.
    if (DBGridEh1->rowCount() == 0) {
        Label3->setText(QStringLiteral("当前日期："));
        DBGridEh2->setResultSet(ResultSet());
        return;
    }
    const QString key = DBGridEh1->currentValue(QStringLiteral("rq")).toString();
    Label3->setText(QStringLiteral("当前日期：") + key);
    DBGridEh2->setResultSet(SalesAnalyses::salesReportLines(db_, key));
}

void registerSalesReportScreens()
{
    // The keys are the same names the constructor passes to TF_Analysis for the two variants, so
    // both places must change together.
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_s_xsrb"), [](const OpenRequest& q) -> QWidget* { return new TF_s_xsrb(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_s_xsyb"), [](const OpenRequest& q) -> QWidget* { return new TF_s_xsyb(DM()->ADOConnection1(), q.parent); });
}

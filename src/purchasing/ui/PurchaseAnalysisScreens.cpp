/*
 * Builds the purchase report screens, each a widget around a PurchaseReportFrame that supplies the
 * filter inputs, toolbar and query trigger. A constructor picks the frame's parts, adds its own
 * combo boxes and grids, and hands the frame a callback through setQuery. When the frame runs it,
 * the callback reads the filter, calls a PurchaseAnalyses function and puts the ResultSet into a
 * grid. Detail grids, charts and document windows then work from the rows that grid holds, so they
 * need a query first and handle an empty grid themselves. The last function makes the screens
 * known to the ScreenRegistry under their form names.
 */
#include "PurchaseAnalysisScreens.h"
#include "session/Operators.h"
#include "SupplierAccountScreens.h"
#include "PriceProtectionScreen.h"

#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "kit/ui/ChartPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace PurchaseAnalyses;

namespace {

// Base of the column helpers below. The footer is set after GridColumn::of because that call takes
// only field, title, width and format.
GridColumn c(const char* field, const char* title, int width, const char* format = "", GridColumn::Footer f = GridColumn::Footer::None)
{
    GridColumn g = GridColumn::of(field, title, width, format);
    g.footer = f;
    return g;
}
// The default format suits amounts; quantity columns pass "0" to show whole numbers, and the
// footer adds up the column.
GridColumn sum(const char* field, const char* title, int width = 80, const char* format = "0.00")
{
    return c(field, title, width, format, GridColumn::Footer::Sum);
}
// The footer here is a fixed text, not a figure. The number of records itself comes from a column
// built with count() in the same grid.
GridColumn countLabel(const char* field, const char* title, int width)
{
    GridColumn g = c(field, title, width);
    g.footer = GridColumn::Footer::Text;
    g.footerText = QStringLiteral("记录数：");
    return g;
}
GridColumn count(const char* field, const char* title, int width) { return c(field, title, width, "", GridColumn::Footer::Count); }


}  // namespace

// The caption is set before anything else is built because addGrid() and the target callback read
// it back through windowTitle().
TF_PurchaseReport::TF_PurchaseReport(DbConnection& db, const char* form, const QString& caption, const PurchaseReportFrame::Parts& parts,
                                     QWidget* parent)
    : QWidget(parent), db_(db)
{
    setObjectName(QLatin1String(form));
    setWindowTitle(caption);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    frame_ = new PurchaseReportFrame(db, parts, this);
    l->addWidget(frame_);
    connect(frame_->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    // Both callbacks are evaluated when the frame asks, not now: grids_ is still empty here and is
    // filled later by the derived constructor. The first grid added becomes the target, and a
    // screen without grids yields null.
    frame_->setTarget([this] { return grids_.empty() ? nullptr : grids_.front(); }, [this] { return windowTitle(); });
    resize(1260, 575);
}

// Grids are appended to grids_ in call order, and that order matters: the first one is the frame's
// target, and detail() in TF_p_ghsspxs addresses its two grids as 0 and 1. It is also the order
// from top to bottom in the frame's body, with stretch setting the share of the height.
DataGrid* TF_PurchaseReport::addGrid(const char* name, std::vector<GridColumn> cols, int stretch)
{
    auto* g = new DataGrid(this);
    g->setObjectName(QLatin1String(name));
    g->setColumns(std::move(cols));
    // Default for report grids; a screen that wants another value sets it on the returned grid, as
    // TF_p_jhyfx does.
    g->setFrozenColumns(2);
    g->setTitle(windowTitle());
    frame_->body()->addWidget(g, stretch);
    grids_.push_back(g);
    return g;
}

// ---------------------------------------------------------------------------

TF_P_cghz::TF_P_cghz(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_P_cghz", QStringLiteral("采购汇总报表"), [] {
          // The parts are filled in a lambda that is called at once, because the base constructor
          // needs the finished value before this constructor's body starts.
          PurchaseReportFrame::Parts p;
          p.category = true;
          return p;
      }(), parent)
{
    AdvComboBox1 = new QComboBox(this);
    // The order of the entries is fixed by current(), which computes the filter's kind from the
    // index.
    AdvComboBox1->addItems({QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")});
    AdvComboBox2 = new QComboBox(this);
    // Entry 0 stands for no restriction in this box and in the clerk box; current() tests for
    // index 0 and not for the text, so it has to stay first.
    AdvComboBox2->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItems(session().UseWareList);
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->addItem(QStringLiteral("所有员工"));
    AdvComboBox4->addItems(Operators::activeClerks(db));
    // The activated signal comes only from a choice by the user, so filling the boxes above starts
    // no query. It also comes when the same entry is picked again, which reruns the query.
    for (auto [label, box] : {std::pair{"单据类型：", AdvComboBox1}, std::pair{"仓库名称：", AdvComboBox2}, std::pair{"经办人：", AdvComboBox4}}) {
        frame_->addFilter(new QLabel(QString::fromUtf8(label), this));
        frame_->addFilter(box);
        connect(box, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    }
    auto* modes = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("表格显示"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("图表显示"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("按总金额显示"), this);
    RadioButton4 = new QRadioButton(QStringLiteral("按总数量显示"), this);
    // All four radio buttons share one parent and would otherwise exclude each other as a single
    // set. Two groups let table or chart be chosen independently of amount or quantity.
    auto* g1 = new QButtonGroup(this);
    g1->addButton(RadioButton1);
    g1->addButton(RadioButton2);
    auto* g2 = new QButtonGroup(this);
    g2->addButton(RadioButton3);
    g2->addButton(RadioButton4);
    // The defaults are checked before the toggled handlers are connected further down, so no
    // handler runs while the books and charts do not exist yet.
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(RadioButton3),
                       static_cast<QWidget*>(RadioButton4)})
        modes->addWidget(w);
    modes->addStretch();
    frame_->body()->addLayout(modes);
    tabs = new QTabWidget(this);
    frame_->body()->addWidget(tabs, 1);
    // The six total columns are common to the category and supplier summaries; the goods summary
    // has its own selection with unit, specification and average price.
    const std::vector<GridColumn> totals6{sum("jhsl", "进货数量", 70, "0"), sum("jhje", "进货总额"), sum("thsl", "退货数量", 70, "0"),
                                          sum("thje", "退货总额"), sum("zsl", "数量合计", 70, "0"), sum("zje", "金额合计")};
    std::vector<GridColumn> goods{countLabel("spid", "商品编码", 90), count("spmc", "商品名称", 150), c("dw", "单位", 40), c("gg", "规格", 70),
                                  c("splx", "商品类型", 80), sum("jhsl", "进货数量", 70, "0"), sum("thsl", "退货数量", 70, "0"),
                                  sum("zsl", "总数量", 70, "0"), c("dj", "平均单价", 80, "0.00"), sum("zje", "总金额")};
    std::vector<GridColumn> cats{countLabel("splx", "商品类型", 120)};
    std::vector<GridColumn> sups{countLabel("ghsmc", "供货商名称", 160)};
    for (const auto& t : totals6) {
        cats.push_back(t);
        sups.push_back(t);
    }
    // One column set serves the detail grids of all three tabs, since summaryLines() fills each of
    // them.
    const std::vector<GridColumn> drillCols{countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), c("DW_Name", "供货商名称", 100),
                                        c("W_Name", "仓库名称", 70), c("P_ID", "商品编码", 80), c("P_Name", "商品名称", 130),
                                        c("P_Unit", "单位", 40), c("ch", "串号", 110), c("ys", "颜色", 50), c("dj", "进价", 70, "0.00"),
                                        sum("sl", "进货数量", 70, "0"), sum("zje", "总金额")};
    // These parallel arrays share the index t: 0 goods, 1 category, 2 supplier. query(), drill()
    // and refillChart() branch on the same numbers, so a change of order must be made in all of
    // them.
    const char* tabNames[] = {"按商品汇总", "按商品类型汇总", "按供货商汇总"};
    const char* summaryNames[] = {"DBGridEh2", "DBGridEh7", "DBGridEh3"};
    const char* chartTitles[] = {"商品汇总图表", "商品类型图表", "供货商汇总图表"};
    const char* captionsText[] = {"商品编号：", "商品类型：", "供货商名称："};
    const std::vector<GridColumn>* cols[] = {&goods, &cats, &sups};
    for (int t = 0; t < 3; ++t) {
        // Page 0 of each book holds the summary and detail grids, page 1 the chart. The
        // table/chart switch below relies on these two positions.
        auto* book = new QStackedWidget(tabs);
        auto* page = new QWidget(book);
        auto* pl = new QVBoxLayout(page);
        auto* s = new DataGrid(page);
        s->setObjectName(QLatin1String(summaryNames[t]));
        s->setColumns(*cols[t]);
        s->setTitle(QString::fromUtf8(tabNames[t]));
        pl->addWidget(s, 3);
        auto* cap = new QLabel(QString::fromUtf8(captionsText[t]) + QStringLiteral("  该商品进退明细"), page);
        pl->addWidget(cap);
        auto* d = new DataGrid(page);
        d->setObjectName(QStringLiteral("DBGridEhDetail%1").arg(t));
        d->setColumns(drillCols);
        pl->addWidget(d, 2);
        book->addWidget(page);
        ChartPanel* view = makeChartPanel(QString::fromUtf8(chartTitles[t]), book);
        book->addWidget(view);
        tabs->addTab(book, QString::fromUtf8(tabNames[t]));
        // The five lists grow together, one entry per tab, so that the tab index finds the
        // matching book, grids, caption and chart.
        books.push_back(book);
        summaries.push_back(s);
        details.push_back(d);
        captions.push_back(cap);
        charts.push_back(view);
        // t is captured by value, so each grid keeps its own tab number after the loop has ended.
        connect(s->view(), &QAbstractItemView::clicked, this, [this, t] { drill(t); });
    }
    // One switch toggles both buttons, so the handler runs twice. It reads RadioButton2 and not
    // the sender, and the second run merely sets the same page again.
    for (QRadioButton* r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::toggled, this, [this] {
            for (QStackedWidget* b : books) b->setCurrentIndex(RadioButton2->isChecked() ? 1 : 0);
        });
    // Connecting one button of the exclusive pair is enough, as its state changes in either
    // direction. All three charts are refilled from rows already in the grids, without a new
    // query, so the tabs in the background match the choice too.
    connect(RadioButton3, &QRadioButton::toggled, this, [this] {
        for (int t = 0; t < 3; ++t) refillChart(t);
    });
    // Replaces the target set by the base constructor, which would always give the first grid.
    // Here the grid and title follow the tab in front.
    frame_->setTarget([this] { return summaries[size_t(tabs->currentIndex())]; }, [this] { return tabs->tabText(tabs->currentIndex()); });
    frame_->setQuery([this] { query(); });
    // The summaries sit inside tab pages and were not made by addGrid(), so they are entered into
    // the base class's list here.
    grids_ = summaries;
}

// Takes the frame's own filter and adds the three boxes of this screen. query() and drill() both
// go through it, so summary and detail apply the same rules.
PurchaseAnalyses::Filter TF_P_cghz::current() const
{
    Filter f = frame_->filter();
    // The index is shifted by one except for the first entry: 所有单据 0 stays 0, 进货单据 1 becomes 2,
    // 退货单据 2 becomes 3. The value 1 is not produced here.
    f.kind = AdvComboBox1->currentIndex() == 0 ? 0 : AdvComboBox1->currentIndex() + 1;
    // An empty string means no restriction; the caption 所有仓库 itself must not reach the query as a
    // warehouse name. The clerk below is treated alike.
    f.warehouse = AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString();
    f.handler = AdvComboBox4->currentIndex() > 0 ? AdvComboBox4->currentText() : QString();
    return f;
}

// Only the tab in front is queried. The other tabs keep the rows they have until a query runs
// while they are in front.
void TF_P_cghz::query()
{
    const int t = tabs->currentIndex();
    const Filter f = current();
    summaries[size_t(t)]->setResultSet(t == 0 ? summaryByGoods(db_, f) : t == 1 ? summaryByCategory(db_, f) : summaryBySupplier(db_, f));
    // Has to follow setResultSet(), because the chart takes its points from the grid's rows and
    // not from the database.
    refillChart(t);
}

// Shows the documents behind the current summary row of tab t, in the detail grid below it.
void TF_P_cghz::drill(int t)
{
    DataGrid* s = summaries[size_t(t)];
    static const char* const labels[] = {"商品编号：", "商品类型：", "供货商名称："};
    // Without a summary row there is no key to look up, so the caption goes back to its bare label
    // and the detail rows of an earlier click are cleared.
    if (s->rowCount() == 0) {
        captions[size_t(t)]->setText(QString::fromUtf8(labels[t]) + QStringLiteral("  该商品进退明细"));
        details[size_t(t)]->setResultSet(ResultSet());
        return;
    }
    const QString shown = s->currentValue(t == 0 ? QStringLiteral("spid") : t == 1 ? QStringLiteral("splx") : QStringLiteral("ghsmc")).toString();
    // The caption shows a readable value while the lookup uses an id. For goods both are spid; a
    // category shows splx but is looked up by lxid, a supplier shows ghsmc but is looked up by
    // ghsid. Those two ids are not among the grid's columns, so the summary's result set has to
    // carry them.
    const QString key = s->currentValue(t == 0 ? QStringLiteral("spid") : t == 1 ? QStringLiteral("lxid") : QStringLiteral("ghsid")).toString();
    captions[size_t(t)]->setText(QString::fromUtf8(labels[t]) + shown + QStringLiteral("  该商品进退明细"));
    // The filter is read afresh at the click, so the details follow what the inputs hold at that
    // moment.
    details[size_t(t)]->setResultSet(summaryLines(db_, current(), t, key));
}

// Makes one bar per summary row, in grid order, labelled with the name field of tab t. An empty
// grid gives an empty list of points, which is still passed on so that the old bars do not stay.
void TF_P_cghz::refillChart(int t)
{
    DataGrid* s = summaries[size_t(t)];
    const QString nameField = t == 0 ? QStringLiteral("spmc") : t == 1 ? QStringLiteral("splx") : QStringLiteral("ghsmc");
    // Both fields exist in all three summaries, so the choice does not depend on the tab.
    // Quantities are also read with toMoney(), as a chart point has a single value type.
    const QString valueField = RadioButton3->isChecked() ? QStringLiteral("zje") : QStringLiteral("zsl");
    std::vector<ChartPoint> points;
    for (int r = 0; r < s->rowCount(); ++r) {
        points.push_back({s->model()->value(r, nameField).toString(), s->model()->value(r, valueField).toMoney()});
    }
    fillBarChart(charts[size_t(t)], points);
}

// ---------------------------------------------------------------------------

TF_p_jjfx::TF_p_jjfx(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_p_jjfx", QStringLiteral("商品进价分析"), [] {
          PurchaseReportFrame::Parts p;
          p.category = true;
          p.partner = false;
          return p;
      }(), parent)
{
    auto* trendButton = frame_->addButton("SpeedButtonTrend", QStringLiteral("价格走势"));
    DataGrid* g = addGrid("DBGridEh3", {countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), c("DW_Name", "供货商名称", 100),
                                        c("W_Name", "仓库名称", 70), c("P_ID", "商品编码", 80), c("P_Name", "商品名称", 140),
                                        c("T_P_Unit", "单位", 40), c("dj", "进价", 70, "0.00"), sum("sl", "进货数量", 70, "0"),
                                        sum("zje", "总金额")});
    g->setFilterRowVisible(true);
    frame_->setQuery([this, g] { g->setResultSet(priceLines(db_, frame_->filter())); });
    // Shared by the toolbar button and the double click. On an empty grid trendPoints() returns
    // early and leaves the title unset, and the row check then keeps an empty chart from opening.
    auto trend = [this] {
        QString title;
        const auto points = trendPoints(&title);
        if (grid()->rowCount() == 0) return;
        showTrendChart(title, points, this);
    };
    connect(trendButton, &QPushButton::clicked, this, trend);
    connect(g, &DataGrid::rowDoubleClicked, this, trend);
}

// Collects a point for each grid row whose goods code equals that of the current row, in the order
// the grid shows them. It uses the rows already loaded and runs no query; title may be null.
std::vector<Point> TF_p_jjfx::trendPoints(QString* title) const
{
    DataGrid* g = grid();
    std::vector<Point> out;
    if (g->rowCount() == 0) return out;
    const QString goods = g->currentValue(QStringLiteral("P_ID")).toString();
    if (title) *title = QStringLiteral("进价走势图(商品名称：%1)").arg(g->currentValue(QStringLiteral("P_Name")).toString());
    GridModel* m = g->model();
    // The column positions are looked up once before the loop, because the cells are then read by
    // model index as display text.
    const int id = m->columnOf(QStringLiteral("P_ID")), dt = m->columnOf(QStringLiteral("Date_Time")), zje = m->columnOf(QStringLiteral("zje"));
    for (int r = 0; r < g->rowCount(); ++r) {
        // Rows of other goods are skipped. Several rows of the same goods on one day stay separate
        // points with the same date label, as nothing is added up here.
        if (m->data(m->index(r, id), Qt::DisplayRole).toString() != goods) continue;
        out.push_back({m->data(m->index(r, dt), Qt::DisplayRole).toString().left(10),
                       Money::parse(m->data(m->index(r, zje), Qt::DisplayRole).toString())});
    }
    return out;
}

// ---------------------------------------------------------------------------

TF_p_jhyfx::TF_p_jhyfx(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_p_jhyfx", QStringLiteral("商品进货月分析"), [] {
          PurchaseReportFrame::Parts p;
          // There is no date range to enter: the query covers the year of periodToday(), spread
          // over the month columns.
          p.dates = false;
          p.category = true;
          p.categoryEmpty = QStringLiteral("商品类型");
          p.textLabel = QStringLiteral("商品信息：");
          return p;
      }(), parent)
{
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItems(session().UseWareList);
    frame_->addFilter(new QLabel(QStringLiteral("仓库名称："), this));
    frame_->addFilter(AdvComboBox2);
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    static const char* const months[] = {"一月份", "二月份", "三月份", "四月份", "五月份", "六月份",
                                         "七月份", "八月份", "九月份", "十月份", "十一月份", "十二月份"};
    // These six columns take positions 0 to 5. The month columns follow them, and the hiding loop
    // below counts on exactly six, so adding one here means changing its offsets.
    std::vector<GridColumn> cols{countLabel("spid", "商品信息|商品编码", 90), count("spmc", "商品信息|商品名称", 140), c("dw", "商品信息|单位", 40),
                                 c("gg", "商品信息|规格", 70), sum("zsl", "本年总额|数量", 60, "0"), sum("zje", "本年总额|金额")};
    // Owns the composed field names and titles, because sum() takes bare const char* pointers;
    // they stay valid until the constructor ends. Each month adds four entries: quantity field,
    // amount field, quantity title, amount title.
    std::vector<QByteArray> keep;
    for (int m = 1; m <= 12; ++m) {
        keep.push_back("sl" + QByteArray::number(m));
        keep.push_back("je" + QByteArray::number(m));
        const QByteArray t1 = QByteArray(months[m - 1]) + "|数量", t2 = QByteArray(months[m - 1]) + "|金额";
        keep.push_back(t1);
        keep.push_back(t2);
    }
    for (int m = 1; m <= 12; ++m) {
        // For March, m = 3, the entries start at 4 * 2 = 8: sl3 at 8 with its title at 10, je3 at
        // 9 with its title at 11.
        cols.push_back(sum(keep[size_t(4 * (m - 1))].constData(), keep[size_t(4 * (m - 1) + 2)].constData(), 60, "0"));
        cols.push_back(sum(keep[size_t(4 * (m - 1) + 1)].constData(), keep[size_t(4 * (m - 1) + 3)].constData(), 80));
    }
    DataGrid* g = addGrid("DBGridEh2", cols);
    // Undoes the two frozen columns that addGrid() sets.
    g->setFrozenColumns(0);
    // Months after the current one stay hidden.
    const int shown = periodToday().month();
    // Month m has its quantity at column 4 + 2m and its amount at 5 + 2m, so January is 6 and 7.
    // If the current month is March, columns 12 to 29 are hidden; in December the loop does not
    // run.
    for (int m = shown + 1; m <= 12; ++m) {
        g->setColumnVisible(4 + 2 * m, false);
        g->setColumnVisible(5 + 2 * m, false);
    }
    auto* chartButton = frame_->addButton("SpeedButton1", QStringLiteral("图表分析"));
    auto* menu = new QMenu(this);
    // Used by both menu entries and the double click, with q choosing quantities over amounts. No
    // points means no rows, and then no window opens.
    auto chart = [this](bool q) {
        QString title;
        const auto points = chartPoints(q, &title);
        if (points.empty()) return;
        showTrendChart(title, points, this);
    };
    menu->addAction(QStringLiteral("按金额显示"), this, [chart] { chart(false); });
    menu->addAction(QStringLiteral("按数量显示"), this, [chart] { chart(true); });
    // Maps the button's lower left corner to screen coordinates, which popup() expects, so the
    // menu drops down right below the button.
    connect(chartButton, &QPushButton::clicked, this, [menu, chartButton] { menu->popup(chartButton->mapToGlobal(QPoint(0, chartButton->height()))); });
    connect(g, &DataGrid::rowDoubleClicked, this, [chart] { chart(false); });
    // The warehouse box belongs to this screen and not to the frame, so its choice is added to the
    // filter here, with an empty string for all warehouses.
    frame_->setQuery([this, g] {
        Filter f = frame_->filter();
        f.warehouse = AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString();
        g->setResultSet(monthly(db_, f, periodToday().year()));
    });
}

// Turns the current row into one point per month. The field name is put together from prefix and
// month, for example sl3 or je3, and must match the names built in the constructor.
std::vector<Point> TF_p_jhyfx::chartPoints(bool quantities, QString* title) const
{
    DataGrid* g = grid();
    std::vector<Point> out;
    if (g->rowCount() == 0) return out;
    if (title) *title = QStringLiteral("商品月分析图(商品名称：%1)").arg(g->currentValue(QStringLiteral("spmc")).toString());
    // Runs over all twelve months, so months whose columns are hidden in the grid still get a
    // point.
    for (int m = 1; m <= 12; ++m)
        out.push_back({monthCaption(m), g->currentValue(QStringLiteral("%1%2").arg(quantities ? QStringLiteral("sl") : QStringLiteral("je")).arg(m)).toMoney()});
    return out;
}

// ---------------------------------------------------------------------------

TF_ghschkc::TF_ghschkc(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_ghschkc", QStringLiteral("供货商串号库存情况"), [] {
          PurchaseReportFrame::Parts p;
          p.dates = false;
          return p;
      }(), parent)
{
    DataGrid* g = addGrid("DBGridEh5", {count("Date_Time", "进货日期", 130), c("zl", "账龄(天)", 60), c("dw_Name", "供货商名称", 110),
                                        c("P_ID", "商品编码", 80), c("P_Name", "商品名称", 140), c("ch", "串号", 130), c("ys", "颜色", 50),
                                        c("dj", "进货单价", 80, "0.00")});
    // Unlike the other queries, this one takes the two frame inputs as plain text together with
    // today's date, as the screen shows present stock and has no date range.
    frame_->setQuery([this, g] { g->setResultSet(serialStock(db_, frame_->AdvEditBtn2->text(), frame_->AdvEdit1->text(), periodToday())); });
}

TF_ghschxsqk::TF_ghschxsqk(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_ghschxsqk", QStringLiteral("供货商串号销售情况"), [] {
          PurchaseReportFrame::Parts p;
          // The grid lists both a purchase date and a sale date; the label tells the user which of
          // them the range is meant for.
          p.dateLabel = QStringLiteral("销售日期：");
          return p;
      }(), parent)
{
    DataGrid* g = addGrid("DBGridEh5", {countLabel("id", "单据号", 130), count("dw_name", "供货商名称", 110), c("jhrq", "进货日期", 130),
                                        c("xsrq", "销售日期", 130), c("W_Name", "仓库名称", 70), c("P_ID", "商品编码", 80),
                                        c("P_Name", "商品名称", 130), c("ch", "串号", 130), c("ys", "颜色", 50),
                                        c("jhdj", "进货单价", 80, "0.00"), c("xsdj", "销售单价", 80, "0.00")});
    frame_->setQuery([this, g] { g->setResultSet(serialSales(db_, frame_->filter())); });
}

// ---------------------------------------------------------------------------

TF_p_ghsspxs::TF_p_ghsspxs(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_p_ghsspxs", QStringLiteral("供货商商品销售查询"), {}, parent)
{
    // Has to be the first grid added, since detail() reads it as grid(0). Stretch 3 against 2
    // gives it the larger part of the height over the movements grid.
    DataGrid* g = addGrid("DBGridEh1", {c("ghsmc", "商品信息|供货商名称", 110), countLabel("spid", "商品信息|商品编码", 80),
                                        count("spmc", "商品信息|商品名称", 130), c("dw", "商品信息|单位", 40), c("gg", "商品信息|规格", 60),
                                        sum("jhsl", "进货信息|进货数量", 60, "0"), sum("jhzje", "进货信息|进货总额"),
                                        sum("xssl", "销售信息|销售数量", 60, "0"), sum("xszje", "销售信息|销售总额"),
                                        sum("xscb", "销售信息|销售成本"), sum("xslr", "销售信息|销售利润"),
                                        sum("kcsl", "库存结余|库存数量", 60, "0"), sum("kczje", "库存结余|库存总值")},
                          3);
    g->keepLayout(QStringLiteral("F_p_ghsspxs"));
    auto* row = new QHBoxLayout;
    caption = new QLabel(QStringLiteral("商品编号："), this);
    row->addWidget(caption);
    row->addWidget(new QLabel(QStringLiteral("该商品变动明细"), this));
    // The buttons get the ids 0, 1 and 2 in the order of the texts, and detail() passes the
    // checked id straight to goodsMoves().
    kinds = new QButtonGroup(this);
    int id = 0;
    for (const char* t : {"所有记录", "进货记录", "销售记录"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), this);
        kinds->addButton(r, id++);
        row->addWidget(r);
    }
    // With no button checked, checkedId() would return -1; this default keeps it within 0 to 2
    // from the start.
    kinds->button(0)->setChecked(true);
    row->addStretch();
    // Added between the two addGrid() calls so that the caption and the radio buttons stand
    // between the grids.
    frame_->body()->addLayout(row);
    addGrid("DBGridEh2", {countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), c("W_Name", "仓库名称", 70),
                          c("P_ID", "商品编码", 80), c("P_Name", "商品名称", 130), c("P_Unit", "单位", 40), c("ch", "串号", 110),
                          c("ys", "颜色", 50), c("dj", "单价", 70, "0.00"), sum("sl", "数量", 60, "0"), c("dzl", "折扣率", 60, "1.000"),
                          sum("zje", "总金额")},
            2);
    // The movements are reloaded when either half of their selection changes: the goods by a click
    // in the upper grid, the kind of record by a radio button.
    connect(g->view(), &QAbstractItemView::clicked, this, [this] { detail(); });
    connect(kinds, &QButtonGroup::idClicked, this, [this] { detail(); });
    frame_->setQuery([this, g] { g->setResultSet(goodsSales(db_, frame_->filter())); });
}

// Fills the lower grid with the movements of the goods in the current upper row, limited by the
// frame's filter and the checked kind. With no upper row it clears caption and grid, so nothing of
// the previous goods remains.
void TF_p_ghsspxs::detail()
{
    DataGrid* g = grid(0);
    if (g->rowCount() == 0) {
        caption->setText(QStringLiteral("商品编号："));
        grid(1)->setResultSet(ResultSet());
        return;
    }
    const QString goods = g->currentValue(QStringLiteral("spid")).toString();
    caption->setText(QStringLiteral("商品编号：") + goods);
    grid(1)->setResultSet(goodsMoves(db_, frame_->filter(), goods, kinds->checkedId()));
}

// ---------------------------------------------------------------------------

TF_p_ghssjgz::TF_p_ghssjgz(DbConnection& db, QWidget* parent)
    : TF_PurchaseReport(db, "F_p_ghssjgz", QStringLiteral("供货商事件跟踪"), [] {
          PurchaseReportFrame::Parts p;
          p.text = false;
          return p;
      }(), parent)
{
    AdvComboBox1 = new QComboBox(this);
    // The index goes to events() unchanged, 0 for all up to 3 for payments, without the shift that
    // TF_P_cghz applies to its document kinds.
    AdvComboBox1->addItems({QStringLiteral("所有事件"), QStringLiteral("进货事件"), QStringLiteral("退货事件"), QStringLiteral("付款事件")});
    frame_->addFilter(new QLabel(QStringLiteral("事件类型："), this));
    frame_->addFilter(AdvComboBox1);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    auto* view = frame_->addButton("SpeedButton5", QStringLiteral("查看单据"));
    DataGrid* g = addGrid("DBGridEh1", {countLabel("id", "单据号", 130), c("sjlx", "事件类型", 70), count("Date_Time", "发生日期", 130),
                                        c("Provide_Name", "供货商名称", 110), c("Personnel_Name", "经办人", 60), sum("YF_je", "应付金额"),
                                        sum("SF_je", "实付金额"), sum("YH_je", "优惠金额"), sum("YFK_JE", "预付款扣除"), sum("qk", "欠款金额"),
                                        c("Settlement", "付款方式", 70), c("sm", "备注", 220)});
    g->setFilterRowVisible(true);
    g->keepLayout(QStringLiteral("F_p_ghssjgz"));
    connect(view, &QPushButton::clicked, this, &TF_p_ghssjgz::showDocument);
    // The row number of the signal is dropped, since showDocument() reads the grid's current row,
    // just as it does for the button.
    connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { showDocument(); });
    frame_->setQuery([this, g] { g->setResultSet(events(db_, frame_->filter(), AdvComboBox1->currentIndex())); });
}

// Opens the document behind the current event. Its kind comes from Dj_zt, which is not a grid
// column, so the result of events() must contain that field besides id.
void TF_p_ghssjgz::showDocument()
{
    // The button can be pressed before any query has run; without a row there is nothing to open.
    if (grid()->rowCount() == 0) return;
    showSupplierDocument(int(grid()->currentValue(QStringLiteral("Dj_zt")).toInt()), grid()->currentValue(QStringLiteral("id")).toString());
}

// ---------------------------------------------------------------------------

void registerPurchaseAnalysisScreens()
{
    // Two further groups of screens are registered from here, so a caller gets them with this one
    // call.
    registerSupplierAccountScreens();
    registerPriceProtectionScreen();
    ScreenRegistry& r = screens();
    // The connection is fetched each time a screen is opened and not once at registration. The
    // lambda captures nothing, so the factories below can hold copies of it.
    auto db = [] () -> DbConnection& { return DM()->ADOConnection1(); };
    // The key is the same form name that the constructor passes on as the widget's object name;
    // keep both equal when adding a screen.
    r.registerScreen(QStringLiteral("F_P_cghz"), [db](const OpenRequest& q) -> QWidget* { return new TF_P_cghz(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_p_jjfx"), [db](const OpenRequest& q) -> QWidget* { return new TF_p_jjfx(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_p_jhyfx"), [db](const OpenRequest& q) -> QWidget* { return new TF_p_jhyfx(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_ghschkc"), [db](const OpenRequest& q) -> QWidget* { return new TF_ghschkc(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_ghschxsqk"), [db](const OpenRequest& q) -> QWidget* { return new TF_ghschxsqk(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_p_ghsspxs"), [db](const OpenRequest& q) -> QWidget* { return new TF_p_ghsspxs(db(), q.parent); });
    r.registerScreen(QStringLiteral("F_p_ghssjgz"), [db](const OpenRequest& q) -> QWidget* { return new TF_p_ghssjgz(db(), q.parent); });
}

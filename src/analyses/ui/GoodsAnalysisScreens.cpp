/*
 * Builds three report screens over goods: sales per month of the current year, goods that move
 * slowly, and goods unsold since their last purchase. A constructor switches off the parts of the
 * common report frame it has no use for, adds its own filters and grid, and hands the frame a
 * query callback. When the frame runs that callback, the filter values are read, passed to
 * GoodsAnalyses with the connection, and the result set goes into the grid. The monthly screen can
 * also turn its current row into a chart, from the button, the grid menu or a double click.
 */
#include "GoodsAnalysisScreens.h"

#include "analyses/GoodsAnalyses.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace analysis;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Creates the main grid of a screen and makes it the target of the frame. The title is taken from
// the window title, so the owner must have its title before this is called. The owner is the Qt
// parent and deletes the grid.
DataGrid* mainGrid(QWidget* owner, ReportFrame* frame, std::vector<GridColumn> cols)
{
    auto* g = new DataGrid(owner);
    g->setObjectName(QStringLiteral("DBGridEh1"));
    g->setColumns(std::move(cols));
    g->setTitle(owner->windowTitle());
    frame->body()->addWidget(g, 1);
    frame->setTarget([g] { return g; }, [owner] { return owner->windowTitle(); });
    return g;
}

}  // namespace

// ---- 商品销售月分析 ---------------------------------------------------------

TF_s_xsyfx::TF_s_xsyfx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_xsyfx", S("商品销售月分析"), [] {
          // The lambda runs while the arguments of the base constructor are evaluated, before
          // there is a screen object, so it captures nothing and must not touch members.
          ReportFrame::Parts p;
          p.dates = false;
          p.category = true;
          p.categoryEmpty = S("商品类型");
          p.textLabel = S("商品信息：");
          p.picker = customerPicker(false, "客户名称：", "可以输入客户编号、名称、简码查询");
          return p;
      }(), parent)
{
    AdvComboBox1 = warehouseFilter(this, frame_, session().UseWareList);
    SpeedButton1 = frame_->addButton("SpeedButton1", S("图表分析"));
    auto* byMenu = new QMenu(this);
    byMenu->addAction(S("按金额显示"), this, [this] { showChart(false); });
    byMenu->addAction(S("按数量显示"), this, [this] { showChart(true); });
    // Opens the menu directly under the button: the point (0, height) is its lower left corner,
    // mapped to screen coordinates because popup expects global ones.
    connect(SpeedButton1, &QPushButton::clicked, this, [this, byMenu] { byMenu->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });

    static const char* const months[] = {"一月份", "二月份", "三月份", "四月份", "五月份", "六月份", "七月份", "八月份", "九月份", "十月份", "十一月份", "十二月份"};
    std::vector<GridColumn> cols{countLabel("spid", "商品信息|商品编码", 90), count("spmc", "商品信息|商品名称", 140), col("dw", "商品信息|单位", 40),
                                 col("gg", "商品信息|规格", 70), sum("zsl", "本年总额|数量", 60, "0"), sum("zje", "本年总额|金额", 80)};
    // Six fixed columns take the indexes 0 to 5, then each month adds a quantity and an amount
    // column. March (m = 3) gets the fields sl3 and je3 at indexes 10 and 11. A new fixed column
    // shifts all of these.
    for (int m = 1; m <= 12; ++m) {
        const QByteArray sl = "sl" + QByteArray::number(m), je = "je" + QByteArray::number(m);
        const QByteArray month = QByteArray(months[m - 1]);
        cols.push_back(sum(sl.constData(), (month + "|数量").constData(), 55, "0"));
        cols.push_back(sum(je.constData(), (month + "|金额").constData(), 75));
    }
    DBGridEh1 = mainGrid(this, frame_, cols);
    // The months of the year so far.
    const int now = periodToday().month();
    // Hides the column pairs of the months still to come, by the same index rule. In March the
    // loop runs from 4 to 12 and hides the columns 12 to 29; in December it does not run.
    for (int m = now + 1; m <= 12; ++m) {
        DBGridEh1->setColumnVisible(6 + 2 * (m - 1), false);
        DBGridEh1->setColumnVisible(7 + 2 * (m - 1), false);
    }
    QMenu* menu = frame_->addGridMenu(DBGridEh1);
    menu->addSeparator();
    QMenu* charts = menu->addMenu(S("图表分析"));
    charts->addAction(S("按金额"), this, [this] { showChart(false); });
    charts->addAction(S("按数量"), this, [this] { showChart(true); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { showChart(false); });
    frame_->setQuery([this] { query(); });
}

void TF_s_xsyfx::query()
{
    ReportFilter f = frame_->filter();
    f.warehouse = chosen(AdvComboBox1);
    // The date pickers are switched off for this screen, so the period is always the year of
    // periodToday().
    DBGridEh1->setResultSet(GoodsAnalyses::monthlySales(db_, f, periodToday().year()));
}

bool TF_s_xsyfx::chartOf(bool quantities, QString& title, std::vector<ChartPoint>& points) const
{
    // With an empty table both output arguments stay untouched, and showChart then opens nothing.
    if (DBGridEh1->rowCount() == 0) return false;
    // Without a current row the first one is selected, so that the title and the points below are
    // read from a real row. This moves the selection in the grid although the method is const.
    if (DBGridEh1->currentRow() < 0) DBGridEh1->setCurrent(0);
    title = S("商品月分析图(商品名称：") + DBGridEh1->currentValue(QStringLiteral("spmc")).toString() + QLatin1Char(')');
    // The lambda reads the current row by field name, so the points come from the values already
    // loaded, without another database call.
    points = GoodsAnalyses::monthPoints([this](const QString& f) { return DBGridEh1->currentValue(f).toMoney(); }, quantities);
    return true;
}

void TF_s_xsyfx::showChart(bool quantities)
{
    QString title;
    std::vector<ChartPoint> points;
    if (chartOf(quantities, title, points)) showTrendChart(title, points, this);
}

// ---- 滞销商品查询 -----------------------------------------------------------

TF_s_zxsptj::TF_s_zxsptj(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_zxsptj", S("滞销商品查询"), [] {
          ReportFrame::Parts p;
          p.dates = false;
          p.partner = false;
          p.textLabel = S("商品编码：");
          return p;
      }(), parent)
{
    AdvComboBox1 = warehouseFilter(this, frame_, session().UseWareList);
    DBGridEh1 = mainGrid(this, frame_, {countLabel("p_id", "商品编号", 100), count("p_name", "商品名称", 180), col("P_Unit", "单位", 50),
                                        sum("jhsl", "进货数量", 90, "0"), sum("xssl", "销售数量", 90, "0"), sum("kcsl", "库存数量", 90, "0"),
                                        col("bl", "周转比率", 90)});
    DBGridEh1->setFrozenColumns(2);
    frame_->addGridMenu(DBGridEh1);
    frame_->setQuery([this] { DBGridEh1->setResultSet(GoodsAnalyses::slowMovers(db_, chosen(AdvComboBox1), frame_->AdvEdit1->text())); });
}

// ---- 商品销售分析 -----------------------------------------------------------

TF_spxsfx::TF_spxsfx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_spxsfx", S("商品销售分析"), [] {
          ReportFrame::Parts p;
          p.dates = false;
          p.text = false;
          p.partner = false;
          return p;
      }(), parent)
{
    // The group makes the two radio buttons exclude each other whatever parent the frame gives
    // them. One is checked from the start, so the query needs to test only RadioButton1.
    auto* g = new QButtonGroup(this);
    RadioButton1 = new QRadioButton(S("显示最后一次进货后"), this);
    RadioButton2 = new QRadioButton(S("进货后一直未销售的商品"), this);
    g->addButton(RadioButton1);
    g->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    AdvEdit1 = new QLineEdit(QStringLiteral("0"), this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // Allows whole numbers from 0 to 99999. With a validator set, Qt sends returnPressed only for
    // acceptable input, so Enter in an empty box starts no query.
    AdvEdit1->setValidator(new QIntValidator(0, 99999, AdvEdit1));
    AdvEdit1->setMaximumWidth(60);
    frame_->addFilter(RadioButton1);
    frame_->addFilter(AdvEdit1);
    frame_->addFilter(new QLabel(S("天内未销售的商品"), this));
    frame_->addFilter(RadioButton2);
    connect(AdvEdit1, &QLineEdit::returnPressed, frame_, &ReportFrame::runQuery);
    DBGridEh1 = mainGrid(this, frame_, {countLabel("p_id", "商品编号", 100), count("p_name", "商品名称", 160), col("dw", "单位", 45),
                                        col("gg", "规格", 80), sum("kcsl", "库存数量", 80, "0"), col("jhrq", "最后进货日期", 140),
                                        col("xsrq", "最后销售日期", 140), col("dwname", "最后进货单位", 140), col("bz", "备注", 160)});
    frame_->addGridMenu(DBGridEh1);
    frame_->setQuery([this] {
        // The days are handed over in both modes. An empty box counts as 0, because toInt()
        // returns 0 for text that is no number.
        const auto mode = RadioButton1->isChecked() ? GoodsAnalyses::Unsold::WithinDays : GoodsAnalyses::Unsold::SincePurchase;
        DBGridEh1->setResultSet(GoodsAnalyses::unsoldAfterPurchase(db_, mode, AdvEdit1->text().toInt()));
    });
}

void registerGoodsAnalysisScreens()
{
    // Only the factories are stored here. A screen is created, and the connection fetched from the
    // data module, when a request opens it.
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_s_xsyfx"), [](const OpenRequest& q) -> QWidget* { return new TF_s_xsyfx(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_s_zxsptj"), [](const OpenRequest& q) -> QWidget* { return new TF_s_zxsptj(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_spxsfx"), [](const OpenRequest& q) -> QWidget* { return new TF_spxsfx(DM()->ADOConnection1(), q.parent); });
}

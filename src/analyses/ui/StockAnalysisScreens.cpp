/*
 * Builds three stock analysis screens on the shared report frame and registers them under their
 * form names. Each constructor lays out filters and grids, then gives the frame a target callback
 * for the current grid and title and a query callback that refills the grid from the filters. The
 * movement and serial screens hold one grid and keep its column layout between openings, while the
 * distribution screen has two tabs and lets the tab in front decide which query runs. Its pie is
 * drawn from the rows already in the grid, so the summary query must fill that grid first.
 */
#include "StockAnalysisScreens.h"

#include "core/Messages.h"
#include "db/StockSummary.h"
#include "inventory/StockViews.h"
#include "inventory/ui/StockQuery.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "kit/ui/ChartPanel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace analysis;

namespace {

// Decodes the literal as UTF-8, so the Chinese captions do not depend on the local 8-bit encoding.
QString S(const char* t) { return QString::fromUtf8(t); }

// Starts from the default Parts, switches the partner filter off and takes the date range and the
// text label from the arguments. Settings not named here keep their defaults.
ReportFrame::Parts textOnly(const char* textLabel, bool dates)
{
    ReportFrame::Parts p;
    p.dates = dates;
    p.textLabel = S(textLabel);
    p.partner = false;
    return p;
}

// A row of a tab's own filters.
QHBoxLayout* filterRow(QVBoxLayout* page)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    // The page layout takes ownership of the row, so callers can go on filling it and must not
    // delete it.
    page->addLayout(row);
    return row;
}

// The group makes its buttons exclusive among themselves, but the parent widget owns them, not the
// group.
QRadioButton* radio(QWidget* parent, QButtonGroup* group, const char* text)
{
    auto* r = new QRadioButton(S(text), parent);
    group->addButton(r);
    return r;
}

}  // namespace

// ---- 进销存变动情况 ---------------------------------------------------------

TF_kc_jxcbdqk::TF_kc_jxcbdqk(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_kc_jxcbdqk", S("进销存变动情况"), textOnly("商品编码或名称：", true), parent)
{
    AdvComboBox1 = warehouseFilter(this, frame_, session().UseWareList);
    SpeedButton1 = frame_->addButton("SpeedButton1", S("查看明细"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(StockUi::movementColumns());
    DBGridEh1->setFrozenColumns(3);
    // Read back under the object name that closeEvent saves with, and after the columns and the
    // frozen count are set, so those defaults do not overwrite the saved layout.
    DBGridEh1->restoreLayout(objectName());
    frame_->body()->addWidget(DBGridEh1, 1);
    QMenu* menu = frame_->addGridMenu(DBGridEh1);
    auto* detail = new QAction(S("查看明细"), menu);
    connect(detail, &QAction::triggered, this, &TF_kc_jxcbdqk::showDetail);
    // Makes the entry the third in the frame's menu. With fewer than three entries value(2) gives
    // null, and insertAction then appends.
    menu->insertAction(menu->actions().value(2), detail);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_kc_jxcbdqk::showDetail);
    // The row number can be ignored because makeDetail reads the grid's current row, as it also
    // does for the button and the menu entry.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { showDetail(); });
    frame_->setTarget([this] { return DBGridEh1; }, [this] { return windowTitle(); });
    frame_->setQuery([this] { query(); });
}

// Takes the filters as they stand when the query runs, with both dates as zero-padded text in
// year-month-day order. movementRows shapes the summary for the columns from movementColumns, so
// the field names of the two must agree.
void TF_kc_jxcbdqk::query()
{
    const TStockBD rq{frame_->DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")),
                      frame_->DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")), chosen(AdvComboBox1),
                      frame_->AdvEdit1->text()};
    DBGridEh1->setResultSet(StockUi::movementRows(StockMovementSummary(db_, rq, periodToday())));
}

// Fills the dialog from the current row and this screen's filters, then runs the dialog's own
// search. The caller must delete the result, even though this screen is its Qt parent; showDetail
// does so through a unique_ptr.
TF_KC_MX* TF_kc_jxcbdqk::makeDetail()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* d = new TF_KC_MX(db_, this);
    d->SpID = DBGridEh1->currentValue(QStringLiteral("spid")).toString();
    // The warehouse is carried over by position, so both combo boxes must list the same warehouses
    // in the same order.
    d->AdvComboBox4->setCurrentIndex(AdvComboBox1->currentIndex());
    d->Label4->setText(DBGridEh1->currentValue(QStringLiteral("spmc")).toString());
    d->Label6->setText(DBGridEh1->currentValue(QStringLiteral("qmsl")).toMoney().toString());
    d->DateTimePicker1->setDate(frame_->DateTimePicker1->date());
    d->DateTimePicker2->setDate(frame_->DateTimePicker2->date());
    // If the search throws, the wait cursor must come off Qt's cursor stack and the dialog must go
    // before the exception travels on. Otherwise the cursor would stay busy and the unseen dialog
    // would live as long as this screen.
    try {
        d->SpeedButton6Click();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        delete d;
        throw;
    }
    QApplication::restoreOverrideCursor();
    return d;
}

// exec blocks until the dialog is closed. The unique_ptr then deletes it, which also removes it
// from its parent's children, so it is not deleted twice.
void TF_kc_jxcbdqk::showDetail()
{
    std::unique_ptr<TF_KC_MX> d(makeDetail());
    if (d) d->exec();
}

// This class saves the layout nowhere else, so a screen destroyed without a close event loses its
// column changes.
void TF_kc_jxcbdqk::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(objectName());
    e->accept();
}

// ---- 库存分布情况 -----------------------------------------------------------

TF_kc_kcfbqk::TF_kc_kcfbqk(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_kc_kcfbqk", S("库存分布情况"), [] {
          // Text, dates and partner are all switched off because each tab brings its own filters.
          // The lambda is needed since the settings must be ready before the base class is
          // constructed.
          ReportFrame::Parts p = textOnly("", false);
          p.text = false;
          return p;
      }(), parent)
{
    // The names feed both warehouse lists and the pivot's columns. They are read once, so a
    // warehouse added later appears only when the screen is opened again.
    const ResultSet wares = db.select(QStringLiteral("select W_Name, id from WareBasic"));
    for (int i = 0; i < wares.rowCount(); ++i) names_ << wares.at(i, 0).toString();
    frame_->BitBtn1->hide();  // each tab has its own 查询

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    frame_->body()->addWidget(PageControl1, 1);

    auto* first = new QWidget(PageControl1);
    auto* fl = new QVBoxLayout(first);
    fl->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = filterRow(fl);
    AdvComboBox1 = choiceList(first, "AdvComboBox1", S("所有仓库"), names_);
    BitBtn2 = makeButton(first, "BitBtn2", S("查询"));
    auto* shown = new QButtonGroup(first);
    RadioButton1 = radio(first, shown, "表格显示");
    RadioButton2 = radio(first, shown, "图表显示");
    RadioButton1->setChecked(true);
    row->addWidget(new QLabel(S("仓库名称："), first));
    row->addWidget(AdvComboBox1);
    row->addWidget(BitBtn2);
    row->addSpacing(16);
    row->addWidget(RadioButton1);
    row->addWidget(RadioButton2);
    row->addStretch();
    // The table goes in first as page 0 and the chart second as page 1; the handler of
    // RadioButton2 switches by these numbers.
    book = new QStackedWidget(first);
    DBGridEh1 = new DataGrid(book);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({countLabel("w_name", "仓库名称", 160), sum("zsl", "库存数量", 110), sum("zcb", "库存总成本", 130),
                           sum("zje", "库存销售总值", 130)});
    DBGridEh1->setFilterRowVisible(true);
    book->addWidget(DBGridEh1);
    auto* chartPage = new QWidget(book);
    auto* cl = new QVBoxLayout(chartPage);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* by = new QButtonGroup(chartPage);
    RadioButton3 = radio(chartPage, by, "按库存数量显示");
    RadioButton4 = radio(chartPage, by, "按成本总值显示");
    RadioButton5 = radio(chartPage, by, "按销售总值显示");
    RadioButton3->setChecked(true);
    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(6, 2, 6, 2);
    for (QRadioButton* r : {RadioButton3, RadioButton4, RadioButton5}) modes->addWidget(r);
    modes->addStretch();
    cl->addLayout(modes);
    chart = makeChartPanel(S("库存分布图表"), chartPage);
    cl->addWidget(chart, 1);
    book->addWidget(chartPage);
    fl->addWidget(book, 1);
    PageControl1->addTab(first, S("库存分布情况"));

    auto* second = new QWidget(PageControl1);
    auto* sl = new QVBoxLayout(second);
    sl->setContentsMargins(0, 0, 0, 0);
    row = filterRow(sl);
    AdvComboBox2 = choiceList(second, "AdvComboBox2", S("所有仓库"), names_);
    AdvEdit2 = makeEdit(second, "AdvEdit2");
    AdvEdit2->setMaximumWidth(200);
    BitBtn3 = makeButton(second, "BitBtn3", S("查询"));
    row->addWidget(new QLabel(S("仓库名称："), second));
    row->addWidget(AdvComboBox2);
    row->addWidget(new QLabel(S("商品编码或名称："), second));
    row->addWidget(AdvEdit2);
    row->addWidget(BitBtn3);
    row->addStretch();
    DBGridEh2 = new DataGrid(second);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // These three goods columns are the fixed head of the pivot. queryPivot keeps exactly the
    // first three, so a column added here needs the count changed there.
    DBGridEh2->setColumns({countLabel("P_ID", "商品信息|商品编码", 100), count("P_Name", "商品信息|商品名称", 150),
                           col("P_Unit", "商品信息|单位", 45)});
    DBGridEh2->setFilterRowVisible(true);
    DBGridEh2->setFrozenColumns(3);
    sl->addWidget(DBGridEh2, 1);
    PageControl1->addTab(second, S("库存分布明细"));

    // activated fires only when the user picks an entry, so setting the index from code starts no
    // query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    connect(BitBtn2, &QPushButton::clicked, frame_, &ReportFrame::runQuery);
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    connect(BitBtn3, &QPushButton::clicked, frame_, &ReportFrame::runQuery);
    connect(AdvEdit2, &QLineEdit::returnPressed, frame_, &ReportFrame::runQuery);
    connect(RadioButton2, &QRadioButton::toggled, book, [this](bool on) { book->setCurrentIndex(on ? 1 : 0); });
    // A change of choice toggles two buttons, one off and one on. Testing the flag redraws the pie
    // once instead of twice.
    for (QRadioButton* r : {RadioButton3, RadioButton4, RadioButton5})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) fillPie();
        });
    frame_->addGridMenu(DBGridEh1);
    frame_->addGridMenu(DBGridEh2);
    frame_->setTarget([this] { return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2; },
                      [this] { return PageControl1->tabText(PageControl1->currentIndex()); });
    // Both tabs can share runQuery because a tab's button and edits are reachable only while that
    // tab is in front.
    frame_->setQuery([this] { PageControl1->currentIndex() == 0 ? querySummary() : queryPivot(); });
}

// An empty choice is replaced by the session's UseWareList, while a chosen warehouse becomes a
// list of one. The pie is refilled even while the table is showing, so switching to the chart
// needs no new query.
void TF_kc_kcfbqk::querySummary()
{
    const QString w = chosen(AdvComboBox1);
    DBGridEh1->setResultSet(StockViews::warehouseTotals(db_, w.isEmpty() ? session().UseWareList : QStringList{w}));
    fillPie();
}

// Makes one slice per grid row without going to the database. With RadioButton4 checked, rows
// whose zcb is 30 and 10 give slices of 30 and 10 in chart colours 0 and 1. Money becomes double
// for the drawing only; the grid keeps its own values.
void TF_kc_kcfbqk::fillPie()
{
    const QString field = RadioButton4->isChecked() ? QStringLiteral("zcb") : RadioButton5->isChecked() ? QStringLiteral("zje") : QStringLiteral("zsl");
    const GridModel* m = DBGridEh1->model();
    std::vector<ChartItem> slices;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        slices.push_back({m->value(r, QStringLiteral("w_name")).toString(), m->value(r, field).toMoney().toDouble(), chartColor(r)});
    chart->showPie(slices);
}

void TF_kc_kcfbqk::queryPivot()
{
    // Without warehouses there would be no columns to spread the stock over, so the grid is left
    // as it is.
    if (names_.isEmpty()) return;
    // Entry 0 is the one for all warehouses, so only a higher index narrows the pivot to one name.
    const QStringList names = AdvComboBox2->currentIndex() > 0 ? QStringList{AdvComboBox2->currentText()} : names_;
    // The columns are rebuilt for each query because the warehouses vary. Taking only the first
    // three drops those of the previous query: going from three warehouses to one must not leave
    // two stale columns.
    DBGridEh2->setColumns(StockUi::distributionColumns({DBGridEh2->columns().begin(), DBGridEh2->columns().begin() + 3}, names));
    // One more than the constructor froze, so the column after the three goods columns also stays
    // in place while scrolling.
    DBGridEh2->setFrozenColumns(4);
    // A failed query ends in a message instead of leaving this method as an exception. The columns
    // have already been changed by then.
    try {
        DBGridEh2->setResultSet(StockViews::buildDistribution(db_, session().UseID, names, AdvEdit2->text()));
    } catch (const std::exception& e) {
        messages().info(S("查询出错：") + QString::fromUtf8(e.what()));
    }
}

// ---- 串号库存情况 -----------------------------------------------------------

TF_kc_chkcqk::TF_kc_chkcqk(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_kc_chkcqk", S("串号库存情况"), textOnly("商品编码或串号：", false), parent)
{
    AdvComboBox1 = warehouseFilter(this, frame_, session().UseWareList);
    SpeedButton1 = frame_->addButton("SpeedButton1", S("修改"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(StockUi::serialColumns());
    // Auto_ID identifies a serial's row, and edit() uses it to find the row again after a reload.
    DBGridEh1->model()->setKeyField(QStringLiteral("Auto_ID"));
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    // Columns are hidden by their position in serialColumns, so inserting one there before these
    // shifts which are hidden. restoreLayout comes later, so these remain defaults.
    DBGridEh1->setColumnVisible(4, false);   // 商品编码
    DBGridEh1->setColumnVisible(15, false);  // 经办人
    DBGridEh1->setColumnVisible(16, false);  // 备注
    DBGridEh1->restoreLayout(objectName());
    frame_->body()->addWidget(DBGridEh1, 1);
    QMenu* menu = frame_->addGridMenu(DBGridEh1);
    menu->addSeparator();
    menu->addAction(S("复制串号"), this, &TF_kc_chkcqk::copySerial);
    menu->addSeparator();
    menu->addAction(S("修改信息"), this, &TF_kc_chkcqk::edit);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_kc_chkcqk::edit);
    frame_->setTarget([this] { return DBGridEh1; }, [this] { return windowTitle(); });
    frame_->setQuery([this] { query(); });
}

void TF_kc_chkcqk::query()
{
    DBGridEh1->setResultSet(StockViews::serialsInStock(db_, chosen(AdvComboBox1), frame_->AdvEdit1->text(), QString(), periodToday()));
}

// A result of 0 means there is nothing to refresh. Otherwise the list is read again and the row
// found by key: a result of 57 selects the row whose Auto_ID is 57. If the filters no longer match
// that serial, the loop selects nothing.
void TF_kc_chkcqk::edit()
{
    const int64_t edited = StockUi::editSerialRow(db_, DBGridEh1, this);
    if (edited == 0) return;
    query();
    for (int row = 0; row < DBGridEh1->rowCount(); ++row)
        if (DBGridEh1->model()->value(row, QStringLiteral("Auto_ID")).toInt() == edited) DBGridEh1->setCurrent(row);
}

void TF_kc_chkcqk::copySerial()
{
    // Leaving before the clear keeps the user's clipboard when there is no serial to copy.
    if (DBGridEh1->rowCount() == 0) return;
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(DBGridEh1->currentValue(QStringLiteral("CH")).toString());
}

void TF_kc_chkcqk::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(objectName());
    e->accept();
}

// The lambdas fetch the connection when a screen is opened, not at registration, so this can run
// before the data module is ready. Each call builds a new screen with the requested parent.
void registerStockAnalysisScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_kc_jxcbdqk"), [](const OpenRequest& q) -> QWidget* { return new TF_kc_jxcbdqk(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_kc_kcfbqk"), [](const OpenRequest& q) -> QWidget* { return new TF_kc_kcfbqk(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_kc_chkcqk"), [](const OpenRequest& q) -> QWidget* { return new TF_kc_chkcqk(DM()->ADOConnection1(), q.parent); });
}

/*
 * Runs one query screen in two modes, fixed at construction: damage and overage documents when the
 * flag is set, stock transfers otherwise. The constructor builds the filters and grid, restores
 * the saved grid layout and runs the first query. SpeedButton6Click turns the filter boxes into a
 * result set and puts it into the grid, and viewing, exporting and printing then work from that
 * grid rather than querying for themselves. Toolbar buttons, context menu and keys lead to the
 * same methods.
 */
#include "StockQueryScreens.h"

#include "core/Messages.h"
#include "inventory/StockQueries.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The captions are Chinese text in UTF-8 bytes, so they are decoded as such; a Latin-1 conversion
// would garble them.
QLabel* label(QWidget* parent, const char* text) { return new QLabel(QString::fromUtf8(text), parent); }

// Both ends of the range start at today, so the query run by the constructor covers one day only.
QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setDate(periodToday());
    return d;
}

}  // namespace

// formName_ differs by mode and serves both as object name and as the key for the grid layout, so
// the two modes keep separate column settings.
StockQueryScreen::StockQueryScreen(DbConnection& db, bool damage, QWidget* parent)
    : QWidget(parent), db_(db), damage_(damage), formName_(damage ? QStringLiteral("F_BsByCX") : QStringLiteral("F_KC_ChangeCX"))
{
    const QString title = damage ? QStringLiteral("报损报溢查询") : QStringLiteral("库存调拔查询");
    setObjectName(formName_);
    setWindowTitle(title);

    SpeedButton10 = makeButton(this, "SpeedButton10", QStringLiteral("导出"));
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12 = makeButton(this, "SpeedButton12", QStringLiteral("打印"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton3 = makeButton(this, "SpeedButton3", QStringLiteral("查看单据"));
    SpeedButton3->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton13 = makeButton(this, "SpeedButton13", QStringLiteral("退出"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}) bar->addWidget(b);
    bar->addStretch();

    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("▼"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    SpeedButton1->setFixedWidth(28);
    PeriodMenu = new QMenu(this);
    // The lambda copies p, since the loop variable is gone by the time an entry is clicked. The
    // query is handed to applyPeriod as a callback along with the two date boxes.
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        PeriodMenu->addAction(periodCaption(p), this, [this, p] { applyPeriod(p, DateTimePicker1, DateTimePicker2, [this] { SpeedButton6Click(); }); });
    // popup takes screen coordinates, so the button's lower left corner is mapped first: with a
    // button 24 pixels high, the menu opens at the point (0, 24) of the button.
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { PeriodMenu->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // Needs both boxes above to exist, because fillLists fills them through their pointers.
    fillLists();
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    // The order matters: SpeedButton6Click reads the index, with 1 for 报损单 and 2 for 报溢单.
    AdvComboBox2->addItems({QStringLiteral("所有"), QStringLiteral("报损单"), QStringLiteral("报溢单")});
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("查询"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(label(this, "查询日期："));
    filters->addWidget(DateTimePicker1);
    filters->addWidget(label(this, "至"));
    filters->addWidget(DateTimePicker2);
    filters->addWidget(SpeedButton1);
    filters->addWidget(label(this, "仓库名称："));
    filters->addWidget(AdvComboBox4);
    filters->addWidget(label(this, "经办人："));
    filters->addWidget(AdvComboBox1);
    QLabel* typeCaption = label(this, "类型：");
    filters->addWidget(typeCaption);
    filters->addWidget(AdvComboBox2);
    filters->addWidget(BitBtn1);
    filters->addStretch();
    // In transfer mode the type box is hidden but still created, so the signal connections below
    // can treat all three lists alike.
    typeCaption->setVisible(damage);
    AdvComboBox2->setVisible(damage);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(title);
    GridColumn id = GridColumn::of("id", "单据号", 170);
    // The footer spans two columns: the caption stands under the document number and the row count
    // under the date, so twelve rows read as 记录数： followed by 12.
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn date = GridColumn::of("Date_Time", damage ? "日期" : "调拔日期", 140);
    date.footer = GridColumn::Footer::Count;
    GridColumn zsl = GridColumn::of("zsl", damage ? "数量" : "调拔数量", 80, "0.00");
    zsl.footer = GridColumn::Footer::Sum;
    GridColumn zje = GridColumn::of("zje", "总金额", 100, "0.00");
    zje.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({id, date, GridColumn::of("ztsm", "说明", 90), GridColumn::of("W_Name", "仓库名称", 100),
                           GridColumn::of("Personnel_Name", "经办人", 90), zsl, zje});
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { viewDocument(); });
    auto* menu = new QMenu(this);
    // The right is checked when the entry is clicked, not when the menu is built.
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    menu->addAction(QStringLiteral("导    出"), this, &StockQueryScreen::exportList);
    menu->addAction(QStringLiteral("打    印"), this, &StockQueryScreen::printList);
    menu->addAction(QStringLiteral("查看单据"), this, &StockQueryScreen::viewDocument);
    // The view is a scroll area, which reports the requested position in viewport coordinates;
    // mapping from the view itself would shift the menu by the header's size.
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    StatusBar1 = new QLabel(QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出"), this);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(filters);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(StatusBar1);
    resize(900, 560);

    connect(BitBtn1, &QPushButton::clicked, this, &StockQueryScreen::SpeedButton6Click);
    connect(SpeedButton10, &QPushButton::clicked, this, &StockQueryScreen::exportList);
    connect(SpeedButton12, &QPushButton::clicked, this, &StockQueryScreen::printList);
    connect(SpeedButton3, &QPushButton::clicked, this, &StockQueryScreen::viewDocument);
    connect(SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    // The lists run the query at once; the dates wait for 查询.
    for (QComboBox* box : {AdvComboBox4, AdvComboBox1, AdvComboBox2})
        connect(box, &QComboBox::activated, this, [this](int) { SpeedButton6Click(); });
    // The shortcuts act while the focus is in this screen or one of its children, so another open
    // screen can use the same keys.
    makeShortcut(this, Qt::Key_F2, [this] { exportList(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { printList(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { viewDocument(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);

    // Comes after setColumns, as the saved layout applies to existing columns; closeEvent saves it
    // under the same name.
    DBGridEh1->restoreLayout(formName_);
    SpeedButton6Click();
}

// Refilling does not start a query by itself, because the boxes are connected through activated,
// which Qt emits only on a user's choice. Callers run the query afterwards.
void StockQueryScreen::fillLists()
{
    refillFilterList(AdvComboBox4, QStringLiteral("所有仓库"), session().UseWareList);
    refillFilterList(AdvComboBox1, QStringLiteral("所有员工"), Operators::activeClerks(db_));
}

// The lists are refilled first because the query reads its warehouse and handler from them.
void StockQueryScreen::setChanged()
{
    fillLists();
    SpeedButton6Click();
}

// Index 0 of the warehouse and handler boxes is the entry for all, so f.warehouse or f.handler is
// set only from index 1 on, and then by the displayed name. An empty box has index -1 and does not
// restrict either.
void StockQueryScreen::SpeedButton6Click()
{
    WaitCursor wait;
    StockQueries::Filter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    if (AdvComboBox4->currentIndex() > 0) f.warehouse = AdvComboBox4->currentText();
    if (AdvComboBox1->currentIndex() > 0) f.handler = AdvComboBox1->currentText();
    ResultSet rs;
    if (damage_) {
        // Index 1 gives Damage, 2 gives Overage, and everything else, such as 0 for 所有, gives All.
        const int t = AdvComboBox2->currentIndex();
        rs = StockQueries::damagesAndOverages(db_, f,
                                              t == 1   ? StockQueries::DamageType::Damage
                                              : t == 2 ? StockQueries::DamageType::Overage
                                                       : StockQueries::DamageType::All);
    } else {
        rs = StockQueries::transfers(db_, f);
    }
    DBGridEh1->setResultSet(std::move(rs));
    // Selecting the first row lets 查看单据 work right after a query; an empty result has no row to
    // select, and viewDocument then returns at once.
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(0);
}

// Opens the document of the current row, also on a double click, whose row argument is ignored.
// Without rows or a current row it does nothing.
void StockQueryScreen::viewDocument()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    ReportRoutines::Routine r = ReportRoutines::Routine::DBD;
    // In damage mode the row's zt picks the routine: 9 opens BSD, any other value BYD. The result
    // set must therefore supply zt although the grid has no column for it.
    if (damage_) r = DBGridEh1->currentValue(QStringLiteral("zt")).toInt() == 9 ? ReportRoutines::Routine::BSD : ReportRoutines::Routine::BYD;
    ReportHost host(window());
    showDocument(host, r, db_, id);
}

// An empty grid ends the call silently, before any export starts.
void StockQueryScreen::exportList()
{
    if (DBGridEh1->rowCount() == 0) return;
    exportGrid(*DBGridEh1, this);  // says "导出完成！" itself
}

void StockQueryScreen::printList()
{
    GridPrintOptions o;
    o.title = damage_ ? QStringLiteral("报损报溢查询") : QStringLiteral("库存调拔查询");
    GridPrinter::preview(*DBGridEh1, o, this);
}

// Handles the same keys as the shortcuts when they arrive as plain key events. Handled keys are
// accepted so that they don't travel on to the parent; the default branch returns before that and
// leaves the decision to QWidget.
void StockQueryScreen::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: exportList(); break;
    case Qt::Key_F3: printList(); break;
    case Qt::Key_F4: viewDocument(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// The exit button and Esc both go through close(), so the layout is saved here for either way out.
void StockQueryScreen::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(formName_);
    e->accept();
}

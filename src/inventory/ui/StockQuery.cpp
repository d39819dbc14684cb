/*
 * Shows the stock of the shop from several angles in a seven-tab screen, and opens small dialogs
 * from it for one goods item, its movements, its serials, its spread over warehouses or its
 * average cost. The tab number indexes the parallel arrays of grids, warehouse boxes, category
 * choosers and text boxes, and query(tab) turns those filters into a StockViews call whose result
 * fills the tab's grid. The row commands read the current row, fill a dialog's public labels and
 * fields, and then call its load method, so that filling must come first. Changes to a cost or a
 * serial are posted through StockViews, after which the tab is queried again and the edited row is
 * found anew. The last part holds the column lists, row conversion and serial editing that other
 * stock screens share through StockUi.
 */
#include "StockQuery.h"

#include "StockScreenParts.h"

#include "core/Messages.h"
#include "db/StockSummary.h"
#include "inventory/StockViews.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "reports/ui/ReportHost.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace StockUi;

namespace {

// Several zt values share one routine: 4 and 6 both give XS, 7 and 8 both give DBD. The result
// means something only when known comes back true, so callers must test that flag before using it.
ReportRoutines::Routine routineOf(int zt, bool& known)
{
    // Set before the switch so that the cases can return directly; the default branch alone turns
    // it back to false.
    known = true;
    switch (zt) {
    case 1: case 2: return ReportRoutines::Routine::RK;
    case 3: return ReportRoutines::Routine::TH;
    case 4: case 6: return ReportRoutines::Routine::XS;
    case 5: return ReportRoutines::Routine::XSTH;
    case 7: case 8: return ReportRoutines::Routine::DBD;
    case 9: return ReportRoutines::Routine::BSD;
    case 10: return ReportRoutines::Routine::BYD;
    // RK is returned here just because the function needs some value. A zt of 11, for instance,
    // gives RK with known false, and the caller must not open it as an RK document.
    default: known = false; return ReportRoutines::Routine::RK;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CategoryChooser::CategoryChooser(DbConnection& db, QWidget* parent) : QWidget(parent)
{
    // The box is read-only because the filter is the code list built in choose(), which typed text
    // would not change.
    box = makeEdit(this, "splx");
    box->setReadOnly(true);
    box->setText(S("所有类型"));
    box->setMinimumWidth(110);
    button = makeButton(this, "splxButton", QStringLiteral("…"));
    button->setFixedWidth(26);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(box);
    lay->addWidget(button);

    // Qt::Popup makes the panel a window of its own that closes on a click outside it. It is a
    // child of the window found at construction, so parent must not be null, and that window
    // deletes it.
    panel = new QFrame(parent->window(), Qt::Popup);
    panel->setFrameShape(QFrame::StyledPanel);
    tree = new QTreeWidget(panel);
    tree->setHeaderHidden(true);
    // The categories are read once, here. One added to Part_Class later does not appear until the
    // chooser is built again.
    CategoryTree t;
    t.load(db.select(QStringLiteral("select ID, Father_Num, Child_Num, NoteName from Part_Class order by ID")));
    fillCategoryTree(tree, t);
    if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
    QPushButton* ok = makeButton(panel, "Button1", S("确定"));
    QPushButton* no = makeButton(panel, "Button2", S("取消"));
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(tree);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(no);
    pl->addLayout(row);
    panel->resize(260, 300);
    connect(button, &QPushButton::clicked, this, [this] {
        // The position is worked out at each click, since the window may have moved. The offset of
        // the box height puts the panel directly under the box.
        panel->move(box->mapToGlobal(QPoint(0, box->height())));
        panel->show();
        tree->setFocus();
    });
    // The OK button and a double click on the tree both end in choose(), while cancel just hides
    // the panel and leaves the earlier choice in force.
    connect(ok, &QPushButton::clicked, this, [this] { choose(tree->currentItem()); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { choose(i); });
    connect(no, &QPushButton::clicked, panel, &QWidget::hide);
}

// Turns the chosen node into a quoted, comma-separated list of codes covering the node and its
// whole subtree. With A over B and C, and D under B, the list becomes 'B','D','C','A': descendants
// in depth-first order, the node itself last.
void CategoryChooser::choose(QTreeWidgetItem* item)
{
    // OK can be pressed with nothing selected. The earlier choice then stays and the panel remains
    // open.
    if (!item) return;
    // Cleared before the test, so choosing 所有类型 leaves the list empty rather than holding the
    // codes of the last choice.
    list_.clear();
    if (item->text(0) != S("所有类型")) {
        box->setText(item->text(0));
        QStringList codes;
        // A std::function rather than a plain auto lambda, because the body calls itself by name.
        // It adds a node's children and not the node, which is why the chosen item's own code is
        // appended afterwards.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
            for (int i = 0; i < n->childCount(); ++i) {
                codes << QLatin1Char('\'') + n->child(i)->data(0, Qt::UserRole).toString() + QLatin1Char('\'');
                walk(n->child(i));
            }
        };
        walk(item);
        codes << QLatin1Char('\'') + item->data(0, Qt::UserRole).toString() + QLatin1Char('\'');
        list_ = codes.join(QLatin1Char(','));
    } else {
        box->setText(S("所有类型"));
    }
    panel->hide();
    // Emitted last, when the list and the box text are both in place, because the stock screen
    // answers this signal by running its query straight away.
    emit chosen();
}

// ---------------------------------------------------------------------------

TF_KC_MX::TF_KC_MX(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Builds the dialog without querying. The caller sets SpID, the labels, the warehouse and the
    // dates, and then calls SpeedButton6Click() before exec().
    setObjectName(QStringLiteral("F_KC_MX"));
    setWindowTitle(S("商品明细"));
    QPushButton* exp = toolButton(this, "SpeedButton10", "导出", "F2");
    QPushButton* prt = toolButton(this, "SpeedButton12", "打印", "F3");
    QPushButton* doc = toolButton(this, "SpeedButton3", "查看单据", "F4");
    QPushButton* quit = toolButton(this, "SpeedButton13", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {exp, prt, doc, quit}) bar->addWidget(b);
    bar->addStretch();

    Label4 = new QLabel(this);
    Label6 = new QLabel(this);
    auto* info = new QHBoxLayout;
    info->addWidget(label(this, "商品名称："));
    info->addWidget(Label4);
    info->addSpacing(20);
    info->addWidget(label(this, "库存数量："));
    info->addWidget(Label6);
    info->addStretch();

    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    // The entry for all warehouses comes first, so index 0 means no warehouse filter wherever this
    // box is read.
    refillFilterList(AdvComboBox4, S("所有仓库"), session().UseWareList);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The index of the chosen entry, not its text, goes to movementDetail(), so this box must keep
    // the order in which movementKinds() returns the entries.
    AdvComboBox1->addItems(StockViews::movementKinds());
    QPushButton* search = makeButton(this, "SpeedButton6", S("查询"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(label(this, "查询日期："));
    filters->addWidget(DateTimePicker1);
    filters->addWidget(label(this, "至"));
    filters->addWidget(DateTimePicker2);
    periodButton(this, filters, DateTimePicker1, DateTimePicker2, [this] { SpeedButton6Click(); }, "SpeedButton1");
    filters->addWidget(label(this, "仓库名称："));
    filters->addWidget(AdvComboBox4);
    filters->addWidget(label(this, "单据类型："));
    filters->addWidget(AdvComboBox1);
    filters->addWidget(search);
    filters->addStretch();

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(S("库存明细查询"));
    std::vector<GridColumn> cols{firstColumn("id", "单据号", 125),
                                 countColumn("Date_Time", "日期", 130),
                                 column("W_Name", "仓库名称", 80),
                                 column("ztsm", "单据说明", 80),
                                 column("P_ID", "商品编码", 90),
                                 column("p_name", "商品名称", 120),
                                 column("P_Unit", "单位", 45),
                                 column("ch", "串号", 110),
                                 sumColumn("rsl", "入库数量", 65),
                                 sumColumn("csl", "出库数量", 65),
                                 column("sj", "单价", 70, "0.00"),
                                 sumColumn("zje", "总金额", 85),
                                 column("U_Name", "操作员", 70),
                                 column("Personnel_Name", "经办人", 70),
                                 column("bz", "备注", 100)};
    DBGridEh1->setColumns(cols);
    DBGridEh1->restoreLayout(QStringLiteral("F_KC_MX"));
    // These are positions in the column list above: P_ID, U_Name, Personnel_Name and bz. Inserting
    // or moving a column means adjusting them. Hiding follows restoreLayout() so that a stored
    // layout does not undo it.
    for (int c : {4, 12, 13, 14}) DBGridEh1->hideForNow(c);
    auto* menu = new QMenu(this);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, true); });
    menu->addAction(S("导    出"), this, [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); });
    menu->addAction(S("打    印"), this, [this] {
        GridPrintOptions o;
        o.title = S("库存明细查询");
        // SpID is read when the user prints, not when the menu is built, since the caller assigns
        // it only after construction.
        o.subtitle = S("商品编码：") + SpID;
        GridPrinter::preview(*DBGridEh1, o, this);
    });
    menu->addAction(S("查看单据"), this, &TF_KC_MX::viewDocument);
    popupMenu(DBGridEh1, menu);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(info);
    lay->addLayout(filters);
    lay->addWidget(DBGridEh1, 1);
    resize(1020, 560);

    connect(search, &QPushButton::clicked, this, &TF_KC_MX::SpeedButton6Click);
    // activated is sent for choices made by the user and not for setCurrentIndex(), so the caller
    // can preset the box without starting a query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this](int) { SpeedButton6Click(); });
    // The warehouse box has its own handler because the quantity in the heading depends on the
    // warehouse too, unlike the document type.
    connect(AdvComboBox4, &QComboBox::activated, this, [this](int) { warehouseChanged(); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { viewDocument(); });
    // The export and print buttons trigger menu entries by position: 0 is the column setup, 1
    // export, 2 print. An entry inserted before them would change what both the buttons and F2 or
    // F3 do.
    connect(exp, &QPushButton::clicked, menu->actions().at(1), &QAction::trigger);
    connect(prt, &QPushButton::clicked, menu->actions().at(2), &QAction::trigger);
    connect(doc, &QPushButton::clicked, this, &TF_KC_MX::viewDocument);
    // There is no shortcut for Esc here, because QDialog itself rejects on that key.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    makeShortcut(this, Qt::Key_F2, [exp] { exp->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [prt] { prt->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { viewDocument(); }, Qt::WidgetWithChildrenShortcut);
}

// Runs the search with the filters as they stand. Index 0 of the warehouse box, or no selection,
// is passed as an empty name rather than as the text 所有仓库.
void TF_KC_MX::SpeedButton6Click()
{
    WaitCursor wait;
    const QString w = AdvComboBox4->currentIndex() > 0 ? AdvComboBox4->currentText() : QString();
    DBGridEh1->setResultSet(StockViews::movementDetail(db_, w, SpID, DateTimePicker1->date(), DateTimePicker2->date(),
                                                       AdvComboBox1->currentIndex(), session().ChainID));
}

// Reads the heading quantity again for the chosen warehouse before the list is refreshed. Without
// this the label would keep the figure the caller took from its grid, which belongs to the
// warehouse chosen there.
void TF_KC_MX::warehouseChanged()
{
    const QString w = AdvComboBox4->currentIndex() > 0 ? AdvComboBox4->currentText() : QString();
    Label6->setText(StockViews::stockQuantity(db_, SpID, w).toString());
    SpeedButton6Click();
}

// Opens the document behind the current row. The zt value that selects the routine is not among
// the grid's columns, so movementDetail() has to keep returning that field although nobody sees
// it.
void TF_KC_MX::viewDocument()
{
    // Covers an empty grid as well as one with rows but no current row; the menu, the button and
    // F4 can all arrive here in either state.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    bool known = false;
    const ReportRoutines::Routine r = routineOf(int(DBGridEh1->currentValue(QStringLiteral("zt")).toInt()), known);
    // A row whose zt has no routine is passed over without a message.
    if (!known) return;
    ReportHost host(window());
    showDocument(host, r, db_, DBGridEh1->currentValue(QStringLiteral("id")).toString());
}

// QDialog sends accept, reject and closing the window through done(), so this one place stores the
// column layout for each of them. The key must equal the one given to restoreLayout() in the
// constructor.
void TF_KC_MX::done(int r)
{
    DBGridEh1->saveLayout(QStringLiteral("F_KC_MX"));
    QDialog::done(r);
}

// ---------------------------------------------------------------------------

TF_KC_FB::TF_KC_FB(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Two panes side by side: the stock per warehouse on the left, the figures built by OpenDate()
    // on the right. Nothing is loaded until the caller has set SpID and called that method.
    setObjectName(QStringLiteral("F_KC_FB"));
    setWindowTitle(S("商品分布"));
    Label2 = new QLabel(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({firstColumn("w_name", "库存名称", 120), sumColumn("Part_SL", "库存数量", 80), column("Part_CB", "成本价", 80, "0.00"),
                           sumColumn("zje", "库存总额", 90)});
    StringGrid1 = new DataGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // The field names label and value are the link to the result set made in OpenDate(); renaming
    // one side alone would leave the grid without its data.
    StringGrid1->setColumns({GridColumn::of("label", "", 120), GridColumn::of("value", "", 110)});
    auto* left = new QGroupBox(S("库存分布情况"), this);
    (new QVBoxLayout(left))->addWidget(DBGridEh1);
    auto* right = new QGroupBox(S("统计信息"), this);
    (new QVBoxLayout(right))->addWidget(StringGrid1);
    auto* panes = new QHBoxLayout;
    panes->addWidget(left, 3);
    panes->addWidget(right, 2);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(label(this, "商品名称："));
    top->addWidget(Label2);
    top->addStretch();
    lay->addLayout(top);
    lay->addLayout(panes, 1);
    resize(680, 420);
    makeShortcut(this, Qt::Key_Escape, [this] { reject(); }, Qt::WidgetWithChildrenShortcut);
}

// Fills both panes for SpID. The spread covers the warehouses in the session's UseWareList, while
// the sales figures are asked for by ChainID without a warehouse list, so the two panes need not
// cover the same ground.
void TF_KC_FB::OpenDate()
{
    WaitCursor wait;
    ResultSet spread = StockViews::goodsSpread(db_, SpID, session().UseWareList);
    // The stock totals are added up from the fetched rows. This has to happen before the result
    // set is moved into the grid below, after which it must not be read again.
    Money sl, je;
    for (int r = 0; r < spread.rowCount(); ++r) {
        sl += spread.at(r, "Part_SL").toMoney();
        je += spread.at(r, "zje").toMoney();
    }
    DBGridEh1->setResultSet(std::move(spread));
    const StockViews::GoodsSales s = StockViews::goodsSales(db_, SpID, session().ChainID);
    ResultSet stats({Column::of("label"), Column::of("value")});
    const auto yuan = [](Money m) { return S("￥") + m.format(2); };
    // The pointers and the captions in names run in step: day, month, year. Changing the order of
    // one without the other would put figures under the wrong caption.
    const StockViews::SalesFigures* f[] = {&s.day, &s.month, &s.year};
    const char* const names[] = {"本日", "本月", "本年"};
    // Three lines for each of three periods make nine rows, and the two stock totals that follow
    // bring the list to eleven.
    for (int i = 0; i < 3; ++i) {
        stats.addRow({S(names[i]) + S("销售数量："), f[i]->quantity.toString()});
        stats.addRow({S(names[i]) + S("销售总额："), yuan(f[i]->amount)});
        stats.addRow({S(names[i]) + S("销售利润："), yuan(f[i]->profit)});
    }
    stats.addRow({S("库存总数量："), sl.toString()});
    stats.addRow({S("库存总金额："), yuan(je)});
    StringGrid1->setResultSet(std::move(stats));
}

// ---------------------------------------------------------------------------

TF_Batch::TF_Batch(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Like the movement dialog, this one is built empty. Its three labels are filled by the
    // caller, and load() then takes its search values from two of them.
    setObjectName(QStringLiteral("F_Batch"));
    setWindowTitle(S("商品串号查询"));
    QPushButton* exp = toolButton(this, "SpeedButton10", "导出", "F2");
    QPushButton* prt = toolButton(this, "SpeedButton12", "打印", "F3");
    QPushButton* doc = toolButton(this, "SpeedButton3", "查看单据", "F4");
    QPushButton* quit = toolButton(this, "SpeedButton13", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {exp, prt, doc, quit}) bar->addWidget(b);
    bar->addStretch();
    Label2 = new QLabel(this);
    Label4 = new QLabel(this);
    Label6 = new QLabel(this);
    auto* info = new QHBoxLayout;
    info->addWidget(label(this, "仓库名称："));
    info->addWidget(Label2);
    info->addSpacing(16);
    info->addWidget(label(this, "商品编号："));
    info->addWidget(Label4);
    info->addSpacing(16);
    info->addWidget(label(this, "商品名称："));
    info->addWidget(Label6);
    info->addStretch();
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(S("商品批次查询"));
    DBGridEh1->setColumns({firstColumn("id", "单据号", 150), countColumn("Date_Time", "日期", 135), column("W_Name", "仓库名称", 80),
                           column("T_P_Unit", "单位", 45), column("Dj", "单价", 75, "0.00"), sumColumn("sl", "数量", 60), sumColumn("zje", "总金额", 85),
                           column("ch", "串号", 130), column("ys", "颜色", 60), column("pz", "配置", 100)});
    DBGridEh1->restoreLayout(QStringLiteral("F_Batch"));
    // Position 9 is the last column, pz. It is hidden after the layout is restored so that a
    // stored layout does not bring it back.
    DBGridEh1->hideForNow(9);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(info);
    lay->addWidget(DBGridEh1, 1);
    resize(860, 480);
    // Export and print are named once and handed to the menu, the button and the shortcut alike.
    // They capture just the dialog pointer, so the connected copies stay valid after the
    // constructor returns.
    const auto exportIt = [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); };
    const auto printIt = [this] {
        GridPrintOptions o;
        o.title = S("商品批次查询");
        GridPrinter::preview(*DBGridEh1, o, this);
    };
    auto* menu = new QMenu(this);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, true); });
    menu->addAction(S("导出"), this, exportIt);
    menu->addAction(S("打印"), this, printIt);
    menu->addAction(S("查看单据"), this, &TF_Batch::viewDocument);
    popupMenu(DBGridEh1, menu);
    connect(exp, &QPushButton::clicked, this, exportIt);
    connect(prt, &QPushButton::clicked, this, printIt);
    connect(doc, &QPushButton::clicked, this, &TF_Batch::viewDocument);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { viewDocument(); });
    makeShortcut(this, Qt::Key_F2, exportIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, printIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { viewDocument(); }, Qt::WidgetWithChildrenShortcut);
}

// The labels are the input here: Label4 holds the goods code and Label2 the warehouse name, so
// their texts must stay free of decoration. The text 所有仓库 is turned into an empty name, which
// stands for no warehouse.
void TF_Batch::load()
{
    const QString w = Label2->text() == S("所有仓库") ? QString() : Label2->text();
    DBGridEh1->setResultSet(StockViews::serialBatches(db_, Label4->text(), w));
}

// Opens just two kinds of row, zt 2 as RK and zt 5 as XSTH, the same pairing as in routineOf().
// Other values are ignored, even 1, which the movement dialog would open as RK.
void TF_Batch::viewDocument()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const int zt = int(DBGridEh1->currentValue(QStringLiteral("zt")).toInt());
    if (zt != 2 && zt != 5) return;
    ReportHost host(window());
    showDocument(host, zt == 2 ? ReportRoutines::Routine::RK : ReportRoutines::Routine::XSTH, db_,
                 DBGridEh1->currentValue(QStringLiteral("id")).toString());
}

void TF_Batch::done(int r)
{
    // Stored under the key the constructor restores from, whichever way the dialog is closed.
    DBGridEh1->saveLayout(QStringLiteral("F_Batch"));
    QDialog::done(r);
}

// ---------------------------------------------------------------------------

TF_ChangeCB::TF_ChangeCB(QWidget* parent) : QDialog(parent)
{
    // A plain input form that never touches the database. The caller fills the labels and the edit
    // box, and after an accepted exec() reads the new cost from AdvEdit1 and posts it.
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(S("调整均价"));
    auto* group = new QGroupBox(S("商品信息"), this);
    auto* form = new QFormLayout(group);
    Label2 = new QLabel(group);
    Label4 = new QLabel(group);
    Label6 = new QLabel(group);
    Label8 = new QLabel(group);
    form->addRow(S("商品编码："), Label2);
    form->addRow(S("商品名称："), Label4);
    form->addRow(S("所在仓库："), Label6);
    form->addRow(S("成本均价："), Label8);
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    QPushButton* ok = makeButton(this, "Button1", S("确定"));
    QPushButton* no = makeButton(this, "Button2", S("取消"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addWidget(label(this, "输入新的成本均价："));
    row->addWidget(AdvEdit1);
    lay->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the cost field accepts the dialog just as the OK button does, so the caller has to
    // treat the text as final at that point.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &QDialog::accept);
}

// ---------------------------------------------------------------------------

TF_xgxx::TF_xgxx(DbConnection& db, QWidget* parent) : QDialog(parent)
{
    // Offers the editable details of one serial. The database is used just to fill the two
    // drop-down lists; the row's values are put in, and read out again, by
    // StockUi::editSerialRow().
    setObjectName(QStringLiteral("F_xgxx"));
    setWindowTitle(S("修改信息"));
    Label2 = new QLabel(this);
    Label4 = new QLabel(this);
    Label6 = new QLabel(this);
    AdvEdit6 = makeEdit(this, "AdvEdit6");
    AdvEdit6->setReadOnly(true);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // Editable, so that a colour missing from the setup list can still be shown and entered. On a
    // fixed list setCurrentText() would do nothing for a text it does not contain. The same goes
    // for the configuration box.
    AdvComboBox1->setEditable(true);
    CheckListEdit1 = new QComboBox(this);
    CheckListEdit1->setObjectName(QStringLiteral("CheckListEdit1"));
    CheckListEdit1->setEditable(true);
    // The fields are read by position below: 2 is p_ys for the colours, 0 is p_pz for the
    // configurations. Changing the order of the select list would swap the drop-downs. Without a
    // setup row both lists stay empty and can still be typed into.
    const ResultSet setup = db.select(QStringLiteral("select p_pz, p_gn, p_ys from Sys_Setup limit 1"));
    if (!setup.isEmpty()) {
        // One text field holds the whole list, one entry per line. A run of line breaks counts as
        // one separator, so the text A, two line breaks and B gives two entries without a blank
        // one between them.
        for (const QString& l : setup.at(0, 2).toString().trimmed().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            AdvComboBox1->addItem(l.trimmed());
        // Configurations are offered in square brackets: a line reading 8G becomes [8G]. The
        // brackets are part of the text that is taken from the box on saving.
        for (const QString& l : setup.at(0, 0).toString().trimmed().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            CheckListEdit1->addItem(QLatin1Char('[') + l.trimmed() + QLatin1Char(']'));
    }
    AdvEdit4 = new MoneyEdit(this, 2);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("同时修改本商品所有串号"));
    CheckBox1->setToolTip(S("不选中时只修改本串号，选中时修改本商品所有串号。"));
    auto* form = new QFormLayout;
    form->addRow(S("商品编码："), Label2);
    form->addRow(S("商品名称："), Label4);
    form->addRow(S("商品功能："), Label6);
    form->addRow(S("串号："), AdvEdit6);
    form->addRow(S("颜色："), AdvComboBox1);
    form->addRow(S("配置："), CheckListEdit1);
    form->addRow(S("成本单价："), AdvEdit4);
    QPushButton* save = makeButton(this, "Button1", S("保存(F5)"));
    QPushButton* quit = makeButton(this, "Button2", S("退出(Esc)"));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    lay->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    makeShortcut(this, Qt::Key_F5, [this] { accept(); }, Qt::WidgetWithChildrenShortcut);
}

// ---------------------------------------------------------------------------

TF_KC_Stock::TF_KC_Stock(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    // Builds the tabs first, then fills the warehouse boxes, sets the columns, restores the
    // layouts, hides columns and adds the menus, and finally queries tab 0. Later steps use the
    // widgets and columns of earlier ones, so the order matters.
    setObjectName(QStringLiteral("F_KC_Stock"));
    setWindowTitle(S("库存综合查询"));
    QPushButton* exp = toolButton(this, "SpeedButton10", "导出", "F2");
    QPushButton* prt = toolButton(this, "SpeedButton12", "打印", "F3");
    QPushButton* detail = toolButton(this, "SpeedButton3", "查看明细", "F4");
    QPushButton* serials = toolButton(this, "SpeedButton4", "串号查询", "F5");
    QPushButton* spread = toolButton(this, "SpeedButton5", "商品分布", "F6");
    SpeedButton1 = toolButton(this, "SpeedButton1", "调整均价", "F7");
    QPushButton* quit = toolButton(this, "SpeedButton13", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {exp, prt, detail, serials, spread, SpeedButton1, quit}) bar->addWidget(b);
    bar->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* const captions[] = {"库存情况", "库存分布情况", "进销存变动情况", "仓库分类汇总", "商品分类汇总", "串号库存情况", "串号变动情况"};
    // The index t is the tab number that the whole class uses. A tab without a certain filter gets
    // no widget for it, so code that takes an arbitrary tab must test the ware, category or text
    // slot before using it.
    for (int t = 0; t < 7; ++t) {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        auto* f = new QHBoxLayout;
        v->addLayout(f);
        grid[t] = new DataGrid(page);
        grid[t]->setObjectName(QStringLiteral("DBGridEh%1").arg(t + 1));
        grid[t]->setTitle(S(captions[t]));
        v->addWidget(grid[t], 1);
        PageControl1->addTab(page, S(captions[t]));
        // These three helpers capture the loop's locals by reference and are called only within
        // the same pass. The slots connected inside them take t by value instead, since they run
        // long after the loop has ended.
        const auto addWare = [&] {
            ware[t] = new QComboBox(page);
            ware[t]->setObjectName(QStringLiteral("AdvComboBox%1").arg(t + 1));
            ware[t]->setMinimumWidth(100);
            f->addWidget(label(page, "仓库名称："));
            f->addWidget(ware[t]);
        };
        const auto addCategory = [&] {
            category[t] = new CategoryChooser(db_, page);
            f->addWidget(label(page, "商品类型："));
            f->addWidget(category[t]);
            connect(category[t], &CategoryChooser::chosen, this, [this, t] { query(t); });
        };
        const auto addText = [&](const char* caption) {
            text[t] = makeEdit(page, "AdvEdit1");
            text[t]->setObjectName(QStringLiteral("AdvEdit%1").arg(t + 1));
            text[t]->setMaxLength(100);
            text[t]->setMinimumWidth(120);
            f->addWidget(label(page, caption));
            f->addWidget(text[t]);
            connect(text[t], &QLineEdit::returnPressed, this, [this, t] { query(t); });
        };
        // The widgets join the filter row in the order in which they are created, so the dates of
        // tab 2 are made before the warehouse box to stand in front of it.
        if (t == 2) {
            DateTimePicker1 = dateBox(page, "DateTimePicker1");
            DateTimePicker2 = dateBox(page, "DateTimePicker2");
            f->addWidget(label(page, "查询日期："));
            f->addWidget(DateTimePicker1);
            f->addWidget(label(page, "至"));
            f->addWidget(DateTimePicker2);
            periodButton(page, f, DateTimePicker1, DateTimePicker2, [this] { query(2); }, "SpeedButton7");
        }
        // Warehouse boxes go to tabs 0, 1, 2, 3 and 5, categories to 0, 4 and 5, text boxes to 0,
        // 1, 2, 5 and 6. query() uses these widgets without testing them, so a filter removed here
        // must be removed there as well.
        if (t <= 3 || t == 5) addWare();
        if (t == 0 || t == 4 || t == 5) addCategory();
        if (t == 0 || t == 1 || t == 2) addText("商品编码或名称：");
        if (t == 5) addText("商品编码或串号：");
        if (t == 6) addText("输入串号信息：");
        if (t == 0) {
            CheckBox1 = makeCheck(page, "CheckBox1", S("隐藏0库存商品"));
            f->addWidget(CheckBox1);
            // clicked is sent when the user operates the box, not when code calls setChecked(), so
            // presetting it would not start a query.
            connect(CheckBox1, &QCheckBox::clicked, this, [this] { query(0); });
        }
        QPushButton* go = makeButton(page, "BitBtn1", S("查询"));
        go->setObjectName(QStringLiteral("BitBtn%1").arg(t + 1));
        f->addWidget(go);
        f->addStretch();
        connect(go, &QPushButton::clicked, this, [this, t] { query(t); });
    }
    // Must follow the loop, because it fills the boxes the loop has created, and precede the first
    // query, which reads them.
    fillWarehouses();
    // Tab 1 is left out: choosing a warehouse there does not query by itself. The user starts that
    // one with the button or with Enter in the text box.
    for (int t : {0, 2, 3, 5})
        connect(ware[t], &QComboBox::activated, this, [this, t](int) { query(t); });

    using F = GridColumn::Footer;
    grid[0]->setColumns({firstColumn("P_ID", "商品编码", 100), countColumn("P_Name", "商品名称", 160), column("P_Unit", "单位", 45),
                         column("NoteName", "商品类型", 80), sumColumn("zsl", "库存数量", 75), column("Unit_SL", "库存数量(单位)", 100),
                         column("cb", "成本均价", 80, "0.0000"), sumColumn("zje", "成本总值", 90), column("P_RetailPrice", "销售价", 75, "0.00"),
                         sumColumn("xsze", "销售总值", 90)});
    // Just the three fixed columns. Each query of tab 1 keeps these and appends a fresh set for
    // the warehouses asked for, so their number is tied to the 3 used in query().
    grid[1]->setColumns({GridColumn::of("P_ID", "商品信息|商品编码", 100), GridColumn::of("P_Name", "商品信息|商品名称", 150),
                         GridColumn::of("P_Unit", "商品信息|单位", 45)});
    grid[2]->setColumns(movementColumns());
    grid[3]->setColumns({firstColumn("w_name", "仓库名称", 140), sumColumn("zsl", "库存数量", 90), sumColumn("zcb", "库存成本", 110), sumColumn("zje", "库存总值", 110)});
    grid[4]->setColumns({column("P_Specifications", "类别编号", 90), firstColumn("NoteName", "类别名称", 140), sumColumn("zsl", "库存数量", 90),
                         sumColumn("zcb", "库存成本", 110), sumColumn("zje", "库存总值", 110)});
    grid[5]->setColumns(serialColumns());
    grid[6]->setColumns({firstColumn("id", "单据号", 150), countColumn("Date_Time", "单据日期", 135), column("ztsm", "单据说明", 80),
                         column("dw_name", "往来单位", 110), column("p_id", "商品编码", 90), column("p_name", "商品名称", 140), column("P_Unit", "单位", 45),
                         column("w_name", "仓库名称", 80), column("ch", "串号", 130), column("ys", "颜色", 60), column("pz", "配置", 90),
                         column("dj", "单价", 75, "0.00"), column("U_Name", "操作员", 70), column("Personnel_Name", "经办人", 70), column("bz", "备注", 100)});
    grid[5]->model()->setKeyField(QStringLiteral("Auto_ID"));
    (void)F::None;

    // Layouts: per operator, tab 2 under the form alone; tab 1 is built at run time.
    const QString own = QStringLiteral("F_KC_Stock") + session().UseName;
    // These keys and tab groups must match closeEvent(); a tab restored under one key and saved
    // under another would lose the user's settings.
    for (int t : {0, 3, 4, 5, 6}) grid[t]->restoreLayout(own);
    grid[2]->restoreLayout(QStringLiteral("F_KC_Stock"));
    // In the serial list 4 is P_ID, 15 is Personnel_Name and 16 is bz; on tab 6 position 14 is bz
    // as well. The numbers follow the order in serialColumns() and in the list above.
    for (int c : {4}) grid[5]->hideForNow(c);
    grid[5]->hideForNow(15);
    grid[5]->hideForNow(16);
    grid[6]->hideForNow(14);
    // Placed after the restores, since a layout stored while the cost columns were visible could
    // otherwise show them again.
    hideCosts();

    // Menus.
    for (int t = 0; t < 7; ++t) {
        auto* menu = new QMenu(this);
        QAction* chooser = menu->addAction(S("设置显示列"), this, [this, t] { SeTtitle(*grid[t], true); });
        // Tab 1 gets no column setup, because its columns are replaced at each query and its
        // layout is not stored.
        chooser->setEnabled(t != 1);
        menu->addAction(S("导    出"), this, &TF_KC_Stock::exportActive);
        menu->addAction(S("打    印"), this, &TF_KC_Stock::printActive);
        // On the first three tabs a double click opens the movements. Tab 5 uses the double click
        // for editing the serial instead, connected further down.
        if (t <= 2) {
            menu->addAction(S("查看明细"), this, &TF_KC_Stock::showDetail);
            menu->addAction(S("商品分布"), this, &TF_KC_Stock::showSpread);
            menu->addAction(t == 0 ? S("串号查询") : S("批次查询"), this, &TF_KC_Stock::showSerials);
            connect(grid[t], &DataGrid::rowDoubleClicked, this, [this](int) { showDetail(); });
        }
        if (t == 0) {
            menu->addAction(S("复制编号"), this, [this] {
                if (grid[0]->rowCount()) QApplication::clipboard()->setText(grid[0]->currentValue(QStringLiteral("P_ID")).toString());
            });
            menu->addAction(S("复制名称"), this, [this] {
                if (grid[0]->rowCount()) QApplication::clipboard()->setText(grid[0]->currentValue(QStringLiteral("P_Name")).toString());
            });
        }
        if (t == 5 || t == 6) {
            if (t == 5) {
                menu->addAction(S("修改信息"), this, &TF_KC_Stock::editSerial);
                connect(grid[5], &DataGrid::rowDoubleClicked, this, [this](int) { editSerial(); });
            }
            menu->addAction(S("复制串号"), this, [this, t] {
                // The serial field is spelled CH in the result of tab 5 and ch in that of tab 6,
                // so the name is chosen by tab.
                if (grid[t]->rowCount()) QApplication::clipboard()->setText(grid[t]->currentValue(t == 5 ? QStringLiteral("CH") : QStringLiteral("ch")).toString());
            });
            menu->addAction(S("串号查询"), this, &TF_KC_Stock::showSerials);
            menu->addAction(S("查看明细"), this, &TF_KC_Stock::showDetail);
            menu->addAction(S("商品分布"), this, &TF_KC_Stock::showSpread);
        }
        popupMenu(grid[t], menu);
    }

    auto* status = new QLabel(S("  F2-导出 F3-打印 F4-查看明细 F5-串号查询 F6-商品分布 F7-调整均价 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(PageControl1, 1);
    lay->addWidget(status);
    resize(1000, 620);

    connect(exp, &QPushButton::clicked, this, &TF_KC_Stock::exportActive);
    connect(prt, &QPushButton::clicked, this, &TF_KC_Stock::printActive);
    connect(detail, &QPushButton::clicked, this, &TF_KC_Stock::showDetail);
    connect(serials, &QPushButton::clicked, this, &TF_KC_Stock::showSerials);
    connect(spread, &QPushButton::clicked, this, &TF_KC_Stock::showSpread);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_KC_Stock::SpeedButton1Click);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int t) {
        // The cost adjustment works on the grid and the warehouse box of tab 0, so its button is
        // enabled only there. The F7 handlers test the button's state and thereby follow the same
        // rule.
        SpeedButton1->setEnabled(t == 0);
        // Qt reports -1 when a tab widget has no current page, hence the range test before the
        // array is read. Tabs 3 and 4 have no text box and leave the focus alone.
        if (t >= 0 && t < 7 && text[t]) text[t]->setFocus();
    });
    makeShortcut(this, Qt::Key_F2, [this] { exportActive(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { printActive(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { showDetail(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { showSerials(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F6, [this] { showSpread(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F7, [this] { if (SpeedButton1->isEnabled()) SpeedButton1Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    // Just the first tab is loaded on opening. The others stay empty until the user queries them,
    // which spares their cost and keeps the rights prompts of tabs 5 and 6 from appearing unasked.
    query(0);
}

// Fills the warehouse boxes from the list assigned to the operator in U_Ware. If that select fails
// or returns nothing, the whole of WareBasic is used instead, so an operator without entries is
// offered every warehouse there.
void TF_KC_Stock::fillWarehouses()
{
    // Declared outside the try block so that a failed select leaves it empty, and the fallback
    // below then covers a failure and an empty list alike. An error in the fallback itself is
    // passed on to the caller.
    ResultSet rs;
    try {
        rs = db_.select(QStringLiteral("select w.W_Name, w.id from U_Ware u join WareBasic w on w.W_Name = u.w_name where u.U_Name = :v0 order by u.id"),
                        {session().UseName});
    } catch (const std::exception&) {
    }
    if (rs.isEmpty()) rs = db_.select(QStringLiteral("select W_Name, id from WareBasic order by id"));
    QStringList names;
    // Rebuilt together with names, so both lists keep the same order. The boxes carry an extra
    // first entry, so box index 3 belongs to position 2 of WareIDList.
    WareIDList.clear();
    for (int r = 0; r < rs.rowCount(); ++r) {
        names << rs.at(r, 0).toString();
        WareIDList << rs.at(r, 1).toString();
    }
    // Tabs 4 and 6 have no warehouse box, and their empty slots are skipped.
    for (QComboBox* box : ware)
        if (box) refillFilterList(box, S("所有仓库"), names);
}

// Brings the warehouse lists up to date first, since the query that follows reads its filter from
// them. The hidden tabs keep their old rows until they are queried.
void TF_KC_Stock::setChanged()
{
    fillWarehouses();
    query(currentTab());
}

// Without the right Kc 15 the cost fields named below are hidden on their tabs. It works on the
// columns as they are at that moment, so it has to be called after setColumns().
void TF_KC_Stock::hideCosts()
{
    if (Rights::held(Rights::Kc, 15)) return;
    // Finds columns by field name instead of by position, so moving a column in the lists does not
    // break it. A name that a grid does not contain is simply not matched.
    const auto hide = [this](int t, std::initializer_list<const char*> fields) {
        const auto& cols = grid[t]->columns();
        for (int c = 0; c < int(cols.size()); ++c)
            for (const char* f : fields)
                if (cols[size_t(c)].field == QLatin1String(f)) grid[t]->hideForNow(c);
    };
    hide(0, {"cb", "zje"});
    hide(3, {"zcb", "zje"});
    hide(4, {"zcb", "zje"});
    hide(5, {"dj", "zje"});
    hide(6, {"dj"});
}

int TF_KC_Stock::currentTab() const { return PageControl1->currentIndex(); }

// Returns an empty text in three cases: the tab has no warehouse box, nothing is selected, or the
// first entry, all warehouses, is chosen.
QString TF_KC_Stock::wareOf(int tab) const
{
    if (!ware[tab] || ware[tab]->currentIndex() <= 0) return QString();
    return ware[tab]->currentText();
}

// Runs the query of one tab, which need not be the visible one. The tab must be between 0 and 6,
// because grid[tab] is read after the switch. The early returns leave the rows already shown as
// they are.
void TF_KC_Stock::query(int tab)
{
    WaitCursor wait;
    switch (tab) {
    case 0: {
        StockViews::StockFilter f;
        f.hideZero = CheckBox1->isChecked();
        f.warehouse = wareOf(0);
        f.text = text[0]->text();
        f.categories = category[0]->list();
        f.chainId = session().ChainID;
        grid[0]->setResultSet(StockViews::stockByGoods(db_, f));
        break;
    }
    case 1: {
        // One entry or none means that the box holds no real warehouse, so there is nothing to
        // build columns for.
        if (ware[1]->count() <= 1) return;
        // Either the chosen warehouse alone, or the names from index 1 on, which leaves out the
        // entry for all warehouses. The same list drives the columns and the data below, so that
        // the warehouse numbers in the field names agree.
        QStringList names;
        if (ware[1]->currentIndex() > 0)
            names << ware[1]->currentText();
        else
            for (int i = 1; i < ware[1]->count(); ++i) names << ware[1]->itemText(i);
        // Takes just the first three columns of the present set, since an earlier query has
        // already appended its own. With two warehouses the result is 3 fixed, 2 times 5 and 3
        // total columns, 16 in all.
        grid[1]->setColumns(distributionColumns({grid[1]->columns().begin(), grid[1]->columns().begin() + 3}, names));
        // The columns are already in place when the data is fetched. An error is reported here and
        // does not leave the method, so the user can change the filter and try again.
        try {
            grid[1]->setResultSet(StockViews::buildDistribution(db_, session().UseID, names, text[1]->text()));
        } catch (const std::exception& e) {
            messages().info(S("查询出错：") + QString::fromUtf8(e.what()));
        }
        grid[1]->setFrozenColumns(4);
        break;
    }
    case 2: {
        // The summary takes its dates as yyyy-MM-dd text. The search text is trimmed here, whereas
        // the other tabs hand theirs on as typed.
        TStockBD rq{DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")), DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")),
                    wareOf(2), text[2]->text().trimmed()};
        // Two steps: StockMovementSummary() returns plain records, and movementRows() lays them
        // out under the field names that the columns of this grid expect.
        grid[2]->setResultSet(movementRows(StockMovementSummary(db_, rq, periodToday())));
        break;
    }
    case 3: {
        const QString w = wareOf(3);
        // With no warehouse chosen the operator's own list is passed, not an empty text as on the
        // other tabs. A chosen one becomes a list with a single name.
        grid[3]->setResultSet(StockViews::warehouseTotals(db_, w.isEmpty() ? session().UseWareList : QStringList{w}));
        break;
    }
    case 4: grid[4]->setResultSet(StockViews::categoryTotals(db_, category[4]->list())); break;
    case 5:
        // The right is checked when the query runs, so the button, Enter, a changed warehouse and
        // a chosen category all pass through the same test.
        if (!CheckPopedom(Rights::Kc, 12)) return;
        grid[5]->setResultSet(StockViews::serialsInStock(db_, wareOf(5), text[5]->text(), category[5]->list(), periodToday()));
        break;
    case 6:
        if (!CheckPopedom(Rights::Sale, 34)) return;
        grid[6]->setResultSet(StockViews::serialMovements(db_, text[6]->text()));
        break;
    default: break;
    }
    // Makes the first row current so that the row commands have something to act on. Callers that
    // want another row must select it after query() returns.
    if (grid[tab]->rowCount()) grid[tab]->setCurrent(0);
}

// Reads the goods under the cursor on tabs 0 to 2, whose results name the fields differently: the
// quantity is zsl on tab 0, sl on tab 1 and qmsl on tab 2. It returns false on other tabs or
// without a current row, and then leaves the arguments untouched.
bool TF_KC_Stock::currentGoods(QString& code, QString& name, QString& quantity) const
{
    const int t = currentTab();
    if (t > 2 || grid[t]->rowCount() == 0 || grid[t]->currentRow() < 0) return false;
    code = grid[t]->currentValue(t == 2 ? QStringLiteral("spid") : QStringLiteral("P_ID")).toString();
    name = grid[t]->currentValue(t == 2 ? QStringLiteral("spmc") : QStringLiteral("P_Name")).toString();
    quantity = grid[t]->currentValue(t == 0 ? QStringLiteral("zsl") : t == 1 ? QStringLiteral("sl") : QStringLiteral("qmsl")).toMoney().toString();
    return true;
}

void TF_KC_Stock::showDetail()
{
    QString code, name, quantity;
    if (!currentGoods(code, name, quantity)) return;
    const int t = currentTab();
    TF_KC_MX dlg(db_, this);
    dlg.SpID = code;
    dlg.AdvComboBox4->setCurrentIndex(std::min(ware[t]->currentIndex(), dlg.AdvComboBox4->count() - 1));
    dlg.Label4->setText(name);
    // The heading shows the quantity from the grid row; the dialog reads it afresh only when the
    // user picks a warehouse there.
    dlg.Label6->setText(quantity);
    // Only tab 2 has a period of its own to hand over. From the other tabs the dialog keeps the
    // dates its date boxes start with.
    if (t == 2) {
        dlg.DateTimePicker1->setDate(DateTimePicker1->date());
        dlg.DateTimePicker2->setDate(DateTimePicker2->date());
    }
    // Called explicitly because setting the boxes from code does not fire their activated signals.
    // It has to come before exec(), which returns only when the dialog is closed.
    dlg.SpeedButton6Click();
    dlg.exec();
}

void TF_KC_Stock::showSerials()
{
    QString code, name, quantity;
    if (!currentGoods(code, name, quantity)) return;
    TF_Batch dlg(db_, this);
    // The box text is passed on unchanged, including 所有仓库, which load() recognises and turns into
    // an empty name. The labels must be set before load() because it searches by them.
    dlg.Label2->setText(ware[currentTab()]->currentText());
    dlg.Label4->setText(code);
    dlg.Label6->setText(name);
    dlg.load();
    dlg.exec();
}

void TF_KC_Stock::showSpread()
{
    QString code, name, quantity;
    if (!currentGoods(code, name, quantity)) return;
    TF_KC_FB dlg(db_, this);
    dlg.Label2->setText(name);
    // OpenDate() searches by SpID, so the code must be set before that call; the name is just for
    // display.
    dlg.SpID = code;
    dlg.OpenDate();
    dlg.exec();
}

// Changes the average cost of one goods item in one warehouse. The tests run in order: the right,
// a chosen warehouse, a current row. Only when they pass does the dialog open, and nothing is
// posted unless it is accepted.
void TF_KC_Stock::SpeedButton1Click()
{
    if (!CheckPopedom(Rights::Other, 5)) return;
    // The change is posted for a named warehouse, so the entry for all warehouses cannot be used,
    // and the focus is moved to the box that needs a choice.
    if (ware[0]->currentIndex() <= 0) {
        messages().info(S("请先选择仓库名称！"));
        ware[0]->setFocus();
        return;
    }
    if (grid[0]->rowCount() == 0 || grid[0]->currentRow() < 0) return;
    const QString code = grid[0]->currentValue(QStringLiteral("P_ID")).toString();
    const Money cb = grid[0]->currentValue(QStringLiteral("cb")).toMoney();
    TF_ChangeCB dlg(this);
    dlg.Label2->setText(code);
    dlg.Label4->setText(grid[0]->currentValue(QStringLiteral("P_Name")).toString());
    dlg.Label6->setText(ware[0]->currentText());
    dlg.Label8->setText(cb.toString() + S("元"));
    dlg.AdvEdit1->setText(cb.format(2));
    if (dlg.exec() != QDialog::Accepted) return;
    // The old and new cost are passed both as amounts and as the texts the operator saw. Quantity
    // and old cost come from the grid row, so they are as recent as the last query.
    StockViews::CostChange c;
    c.goods = code;
    c.warehouse = ware[0]->currentText();
    c.oldCost = cb;
    c.quantity = grid[0]->currentValue(QStringLiteral("zsl")).toMoney();
    c.newCost = Money::parse(dlg.AdvEdit1->text());
    c.oldCostLabel = dlg.Label8->text();
    c.newCostText = dlg.AdvEdit1->text();
    c.operatorName = session().UseName;
    // The call is wrapped in a lambda so that the wait cursor is gone again before a message box
    // below appears.
    const Posting::PostResult r = [&] {
        WaitCursor wait;
        return StockViews::changeAverageCost(db_, c);
    }();
    // Two ways to fail: a refusal carries its own text for the user, and anything else is reported
    // as a failed save. In both cases the grid is left as it was.
    if (!r.posted) {
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else messages().saveFailed(r.error);
        return;
    }
    // The query puts the cursor on the first row, so the goods item is looked up again by its
    // code. If the new result no longer contains it, the first row stays current.
    query(0);
    for (int row = 0; row < grid[0]->rowCount(); ++row)
        if (grid[0]->model()->value(row, QStringLiteral("P_ID")).toString() == code) grid[0]->setCurrent(row);
}

// A result of 0 means that nothing was saved and the grid can stay. Otherwise the tab is queried
// again and the row is found by Auto_ID, since its position may have changed.
void TF_KC_Stock::editSerial()
{
    const int64_t edited = editSerialRow(db_, grid[5], this);
    if (edited == 0) return;
    query(5);
    for (int row = 0; row < grid[5]->rowCount(); ++row)
        if (grid[5]->model()->value(row, QStringLiteral("Auto_ID")).toInt() == edited) grid[5]->setCurrent(row);
}

void TF_KC_Stock::exportActive()
{
    if (!CheckPopedom(Rights::Other, 4)) return;
    DataGrid* g = grid[currentTab()];
    // An empty grid is left without a message. The right is tested first, so an operator without
    // it is turned away even when there is nothing to export.
    if (g->rowCount() == 0) return;
    exportGrid(*g, this);
}

void TF_KC_Stock::printActive()
{
    if (!CheckPopedom(Rights::Other, 4)) return;
    const int t = currentTab();
    static const char* const titles[] = {"库存情况表", "库存分布情况", "进销存变动情况", "仓库分类汇总", "商品分类汇总", "串号库存情况", "串号变动情况"};
    // The subtitle names the filter of the printed tab: the warehouse where there is a box, the
    // category on tab 4, and none on tab 6. It is read now, so a filter changed since the last
    // query is printed with the older rows.
    GridPrintOptions o;
    o.title = S(titles[t]);
    if (ware[t]) o.subtitle = S("仓库名称：") + ware[t]->currentText();
    if (t == 4) o.subtitle = S("商品类型：") + category[4]->box->text();
    GridPrinter::preview(*grid[t], o, this);
}

// Handles the same keys as the shortcuts, for key events that reach the widget itself. Both routes
// call the same methods, so a new key has to be added in both places.
void TF_KC_Stock::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2: exportActive(); break;
    case Qt::Key_F3: printActive(); break;
    case Qt::Key_F4: showDetail(); break;
    case Qt::Key_F5: showSerials(); break;
    case Qt::Key_F6: showSpread(); break;
    case Qt::Key_F7: if (SpeedButton1->isEnabled()) SpeedButton1Click(); break;
    case Qt::Key_Escape: close(); break;
    // Other keys go to the base class and return before accept(), so that the decision to pass
    // them on remains with Qt. The keys handled above are accepted and stop here.
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// Stores the layouts under the same keys as the constructor reads: tab 2 under the form name
// alone, the others with the operator's name added. Tab 1 is missing because its columns depend on
// the last query.
void TF_KC_Stock::closeEvent(QCloseEvent* e)
{
    const QString own = QStringLiteral("F_KC_Stock") + session().UseName;
    for (int t : {0, 3, 4, 5, 6}) grid[t]->saveLayout(own);
    grid[2]->saveLayout(QStringLiteral("F_KC_Stock"));
    e->accept();
}

void registerStockQueryScreens()
{
    ScreenRegistry& r = screens();
    // The factory runs at each opening and fetches the connection only then, so registering does
    // not need an open database. The new screen is handed to the parent from the request.
    r.registerScreen(QStringLiteral("F_KC_Stock"), [](const OpenRequest& q) -> QWidget* { return new TF_KC_Stock(DM()->ADOConnection1(), q.parent); });
}

// ---------------------------------------------------------------------------
// What the stock screens of the analyses share with the stock query.

ResultSet StockUi::movementRows(const std::vector<StockSummaryRow>& rows)
{
    // The order here must be that of the values in addRow() below, because cells are matched by
    // position. The 32 names and the 3 text fields in front give 35 cells per row; a field added
    // to one list alone would shift the ones behind it.
    static const char* const money[] = {"qcsl", "qcje", "cgsl", "cgje", "xtsl", "xtje", "bysl", "byje", "drsl", "drje",
                                        "cfrksl", "cfrkje", "kbrksl", "kbrkje", "rkzsl", "rkzje", "xssl", "xsje", "ctsl", "ctje",
                                        "bssl", "bsje", "dcsl", "dcje", "cfcksl", "cfckje", "kbcksl", "kbckje", "ckzsl", "ckzje",
                                        "qmsl", "qmje"};
    std::vector<Column> cols{Column::of("spid"), Column::of("spmc"), Column::of("dw")};
    for (const char* m : money) cols.push_back(Column::of(m, true));
    ResultSet rs(std::move(cols));
    rs.reserve(rows.size());
    for (const StockSummaryRow& r : rows)
        rs.addRow({r.spid, r.spmc, r.dw, r.qcsl, r.qcje, r.cgsl, r.cgje, r.xtsl, r.xtje, r.bysl, r.byje, r.drsl, r.drje, r.cfrksl,
                   r.cfrkje, r.kbrksl, r.kbrkje, r.rkzsl, r.rkzje, r.xssl, r.xsje, r.ctsl, r.ctje, r.bssl, r.bsje, r.dcsl, r.dcje,
                   r.cfcksl, r.cfckje, r.kbcksl, r.kbckje, r.ckzsl, r.ckzje, r.qmsl, r.qmje});
    return rs;
}


std::vector<GridColumn> StockUi::movementColumns()
{
    // The first five columns are written out and 15 pairs follow, giving 35 columns whose field
    // names are those made by movementRows(). A name that differs between the two would leave its
    // column without data.
    std::vector<GridColumn> movement{firstColumn("spid", "商品信息|商品编码", 100), countColumn("spmc", "商品信息|商品名称", 150),
                                     column("dw", "商品信息|单位", 45), sumColumn("qcsl", "期初库存|数量", 60), sumColumn("qcje", "期初库存|总额", 80, "0.0000")};
    // Each line holds a quantity field with its title and an amount field with its title. The loop
    // makes the first a column of width 60 and the second one of width 80, both with a sum.
    const char* const pairs[][4] = {{"cgsl", "本期入库|采购数量", "cgje", "本期入库|采购总额"},   {"xtsl", "本期入库|销退数量", "xtje", "本期入库|销退总额"},
                                    {"bysl", "本期入库|报溢数量", "byje", "本期入库|报溢总额"},   {"drsl", "本期入库|调入数量", "drje", "本期入库|调入总额"},
                                    {"cfrksl", "本期入库|拆分入库", "cfrkje", "本期入库|拆分金额"}, {"kbrksl", "本期入库|捆绑入库", "kbrkje", "本期入库|捆绑金额"},
                                    {"rkzsl", "本期入库|入库总数", "rkzje", "本期入库|入库总额"}, {"xssl", "本期出库|销售数量", "xsje", "本期出库|销售总额"},
                                    {"ctsl", "本期出库|采退数量", "ctje", "本期出库|采退总额"},   {"bssl", "本期出库|报损数量", "bsje", "本期出库|报损总额"},
                                    {"dcsl", "本期出库|调出数量", "dcje", "本期出库|调出总额"},   {"cfcksl", "本期出库|拆分出库", "cfckje", "本期出库|拆分金额"},
                                    {"kbcksl", "本期出库|捆绑出库", "kbckje", "本期出库|捆绑金额"}, {"ckzsl", "本期出库|出库总数", "ckzje", "本期出库|出库总额"},
                                    {"qmsl", "期末库存|数量", "qmje", "期末库存|总额"}};
    for (const auto& p : pairs) {
        movement.push_back(sumColumn(p[0], p[1], 60));
        movement.push_back(sumColumn(p[2], p[3], 80));
    }
    return movement;
}

std::vector<GridColumn> StockUi::serialColumns()
{
    // The stock screen hides columns of this list by position (4, 15 and 16), so a column inserted
    // in front of them shifts what is hidden. Auto_ID and p_gn are used by editSerialRow() without
    // being shown here, and must still be in the result set.
    return {firstColumn("id", "单据号", 150), countColumn("Date_Time", "入库日期", 135), column("zl", "账龄(天)", 60, "0"),
                         column("ztsm", "单据说明", 80), column("P_ID", "商品编码", 90), column("p_name", "商品名称", 140), column("P_Unit", "单位", 45),
                         column("W_Name", "仓库名称", 80), column("CH", "串号", 130), column("YS", "颜色", 60), column("PZ", "配置", 90),
                         sumColumn("sl", "入库数量", 65), column("dj", "单价", 75, "0.00"), sumColumn("zje", "总金额", 85), column("U_Name", "操作员", 70),
                         column("Personnel_Name", "经办人", 70), column("bz", "备注", 100)};
}

std::vector<GridColumn> StockUi::distributionColumns(std::vector<GridColumn> cols, const QStringList& names)
{
    // Appends five columns per warehouse to the base columns, which arrive as a copy and can be
    // extended freely. The warehouses are numbered from 1 in the field names, so names must have
    // the same order as the list given to buildDistribution().
    for (int w = 0; w < names.size(); ++w) {
        const char* const parts[][2] = {{"sl", "数量"}, {"cb", "成本价"}, {"cbzj", "成本总额"}, {"xsj", "销售价"}, {"xszj", "销售总值"}};
        for (const auto& p : parts) {
            GridColumn c;
            c.field = StockViews::distributionField(w + 1, p[0]);
            c.title = names[w] + QLatin1Char('|') + S(p[1]);
            c.width = 51;
            c.format = QStringLiteral("0.00");
            cols.push_back(c);
        }
    }
    // The totals use the bare field names, without a warehouse number. currentGoods() reads sl on
    // tab 1 and so gets the total quantity. The unit prices cb and xsj have no total column, since
    // adding prices would say nothing.
    cols.push_back(sumColumn("sl", "合计|总数量", 51));
    cols.push_back(sumColumn("cbzj", "合计|成本总额", 51));
    cols.push_back(sumColumn("xszj", "合计|销售总值", 51));
    return cols;
}

// Edits the serial in the current row of any grid that supplies the fields read here. It returns
// the row's Auto_ID after a successful save and 0 when the right is missing, no row is current,
// the dialog is cancelled or the save fails.
int64_t StockUi::editSerialRow(DbConnection& db, DataGrid* grid, QWidget* parent)
{
    if (!CheckPopedom(Rights::Kc, 17)) return 0;
    if (grid->rowCount() == 0 || grid->currentRow() < 0) return 0;
    // A shorthand that reads the current row at each call. It is used again after the dialog
    // closes, so the grid must not be queried or moved in between.
    const auto v = [grid](const char* f) { return grid->currentValue(QString::fromLatin1(f)); };
    TF_xgxx dlg(db, parent);
    dlg.Label2->setText(v("P_ID").toString());
    dlg.Label4->setText(v("p_name").toString());
    dlg.Label6->setText(v("p_gn").toString());
    dlg.AdvEdit6->setText(v("CH").toString());
    // Puts the row's own value into the editable box even if the setup list does not contain it,
    // so saving without a change keeps that text.
    dlg.AdvComboBox1->setCurrentText(v("YS").toString());
    dlg.CheckListEdit1->setCurrentText(v("PZ").toString());
    const Money old = v("dj").toMoney();
    dlg.AdvEdit4->setText(old.format(2));
    if (dlg.exec() != QDialog::Accepted) return 0;
    // Identity and serial come from the grid row, the changed values from the dialog. The flag
    // from CheckBox1 widens the change from this one serial to the goods item's serials, which is
    // why the goods code is sent along.
    StockViews::SerialEdit e;
    e.autoId = v("Auto_ID").toInt();
    e.goods = v("P_ID").toString();
    e.serial = v("CH").toString();
    e.allOfGoods = dlg.CheckBox1->isChecked();
    e.colour = dlg.AdvComboBox1->currentText();
    e.config = dlg.CheckListEdit1->currentText();
    e.cost = Money::parse(dlg.AdvEdit4->text());
    // The old cost is taken from the amount kept before the dialog opened, and both costs are
    // passed as text next to the parsed new amount.
    e.oldCostText = old.toString();
    e.costText = dlg.AdvEdit4->text();
    e.operatorName = session().UseName;
    const Posting::PostResult r = StockViews::editSerialInfo(db, e);
    if (!r.posted) {
        // A refusal is shown in its own words, other errors as a failed save. The 0 returned
        // afterwards tells the caller not to refresh.
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else messages().saveFailed(r.error);
        return 0;
    }
    return e.autoId;
}

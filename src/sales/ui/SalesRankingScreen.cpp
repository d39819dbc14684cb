/*
 * Builds a tabbed screen that ranks goods, customers and employees by their sales in a period. A
 * page keeps its own dates and filters; its query method copies them into a filter or arguments,
 * runs the matching SalesRanking calls and hands the result sets to the page's grids. Export,
 * print and detail from the buttons act on whatever gridOnView returns, so the tab order built in
 * the constructor and the indexes tested there must agree. showDetail passes the period and the
 * current row's name on to the modal sales query. Column layouts are restored at the end of
 * construction and saved in the destructor under the same object name.
 */
#include "SalesRankingScreen.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "sales/SalesRanking.h"
#include "sales/ui/SalesQueryScreen.h"
#include "session/DataModule.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

GridColumn sum(const char* field, const char* title, const char* format = "0.00")
{
    GridColumn c = GridColumn::of(field, title, 90, format);
    c.footer = GridColumn::Footer::Sum;
    return c;
}

// Takes the leading columns by value and appends the four measures to that copy, so the
// identifying columns stay on the left, where makeGrid freezes the first two. The staff grid has a
// single leading column, so its second frozen column is 销售数量.
std::vector<GridColumn> withSums(std::vector<GridColumn> head)
{
    head.push_back(sum("xssl", "销售数量"));
    head.push_back(sum("xsje", "销售总额"));
    head.push_back(sum("xscb", "销售成本"));
    head.push_back(sum("lr", "利润"));
    return head;
}

// With textCount the footer of column 0 shows the label and that of column 1 the row count;
// without it column 0 shows the count itself. The count replaces the footer a column came with, so
// a grid with one leading column must pass false: with true, the staff grid would lose the total
// of xssl in column 1.
DataGrid* makeGrid(QWidget* parent, const char* name, const char* title, std::vector<GridColumn> cols, bool textCount)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTitle(QString::fromUtf8(title));
    if (!cols.empty()) {
        if (textCount) {
            cols[0].footer = GridColumn::Footer::Text;
            cols[0].footerText = QStringLiteral("记录数：");
            if (cols.size() > 1) cols[1].footer = GridColumn::Footer::Count;
        } else {
            cols[0].footer = GridColumn::Footer::Count;
        }
    }
    g->setColumns(cols);
    g->setFrozenColumns(2);
    g->setMultiSort(true);
    return g;
}

QDateEdit* dateBox(QWidget* parent)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The period row of a page: both dates, "查询" and "更多查询" with the
// period menu.
QHBoxLayout* periodRow(QWidget* page, QDateEdit* from, QDateEdit* to, const std::function<void()>& query)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查询日期："), page));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(to);
    auto* run = new QPushButton(QStringLiteral("查询"), page);
    auto* more = new QPushButton(QStringLiteral("更多查询"), page);
    // QPushButton::setMenu does not take ownership, so the menu is given the button as its parent
    // and goes away with it.
    auto* menu = new QMenu(more);
    for (const char* p : {"今天", "昨天", "本周", "本月", "本年", "所有"}) {
        const QString caption = QString::fromUtf8(p);
        // Captured by value because the action fires long after this function has returned; a
        // reference to caption or query would dangle by then. The page is the context object, so
        // the connection ends with it.
        menu->addAction(caption, page, [=] { applyPeriod(caption, from, to, query); });
    }
    more->setMenu(menu);
    QObject::connect(run, &QPushButton::clicked, page, query);
    row->addWidget(run);
    row->addWidget(more);
    return row;
}

}  // namespace

TF_S_XSPH::TF_S_XSPH(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_S_XSPH"));
    setWindowTitle(QStringLiteral("销售排行"));
    // Read once, before the controls are built: the category boxes are filled from these nodes,
    // and the queries later pass the same nodes to withDescendants. Changes made to the categories
    // while the screen is open do not show in it.
    goodsNodes_ = SalesRanking::treeNodes(db_, false);
    typeNodes_ = SalesRanking::treeNodes(db_, true);

    auto* tools = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setToolTip(QStringLiteral("快捷键是：F2"));
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    printButton->setToolTip(QStringLiteral("快捷键是：F3"));
    auto* detailButton = new QPushButton(QStringLiteral("查看明细"), this);
    detailButton->setToolTip(QStringLiteral("快捷键是：F4"));
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setToolTip(QStringLiteral("快捷键是：Esc"));
    for (QPushButton* b : {exportButton, printButton, detailButton, exitButton}) tools->addWidget(b);
    tools->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Goods page.
    auto* goods = new QWidget(PageControl1);
    GoodsFrom = dateBox(goods);
    GoodsTo = dateBox(goods);
    AdvEdit1 = new QLineEdit(goods);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvComboBox1 = new QComboBox(goods);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The order matters: queryGoods casts the index straight to SalesRanking::Kind, so 0, 1 and 2
    // must keep matching that enum.
    AdvComboBox1->addItems({QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")});
    AdvComboBox2 = new QComboBox(goods);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    // Index 0 stands for no restriction; queryGoods sets the warehouse from index 1 on. The
    // employee box below follows the same rule.
    AdvComboBox2->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItems(session().UseWareList);
    AdvComboBox4 = new QComboBox(goods);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    AdvComboBox4->addItem(QStringLiteral("所有员工"));
    try {
        AdvComboBox4->addItems(Operators::activeClerks(db_));
    } catch (const std::exception& e) {
        // The screen opens with 所有员工 only; the clerk is told why.
        messages().info(QString::fromUtf8(e.what()));
    }
    AdvEditBtn1 = new QComboBox(goods);
    AdvEditBtn1->setObjectName(QStringLiteral("AdvEditBtn1"));
    AdvEditBtn3 = new QLineEdit(goods);
    AdvEditBtn3->setObjectName(QStringLiteral("AdvEditBtn3"));
    AdvEditBtn3->setToolTip(QStringLiteral("可以输入客户或会员编号、名称、简码查询"));
    // Column 1 of a node is the caption and column 0 the code, which is kept as item data for
    // queryGoods.
    for (int r = 0; r < goodsNodes_.rowCount(); ++r) AdvEditBtn1->addItem(goodsNodes_.at(r, 1).toString(), goodsNodes_.at(r, 0).toString());
    // The nodes may already contain an entry of this name; one with an empty code is put in front
    // if they do not. As it can therefore stand at any index, it is selected by its text here and
    // recognised by its text in queryGoods, not by index 0.
    if (AdvEditBtn1->findText(QStringLiteral("所有类型")) < 0) AdvEditBtn1->insertItem(0, QStringLiteral("所有类型"), QString());
    AdvEditBtn1->setCurrentIndex(AdvEditBtn1->findText(QStringLiteral("所有类型")));
    auto* gf = new QGridLayout;
    gf->addLayout(periodRow(goods, GoodsFrom, GoodsTo, [this] { queryGoods(); }), 0, 0, 1, 6);
    // Running grid column shared by the putG calls through the reference capture. A call uses two
    // columns, one for the label and one for the field, so three calls fill columns 0 to 5, the
    // six that the period row spans. It must go back to 0 before the next row.
    int c = 0;
    auto putG = [&](int row, const char* caption, QWidget* w) {
        gf->addWidget(new QLabel(QString::fromUtf8(caption), goods), row, c++);
        gf->addWidget(w, row, c++);
    };
    putG(1, "商品编码：", AdvEdit1);
    putG(1, "单据类型：", AdvComboBox1);
    putG(1, "仓库名称：", AdvComboBox2);
    c = 0;
    putG(2, "经办人：", AdvComboBox4);
    putG(2, "商品类型：", AdvEditBtn1);
    putG(2, "客户/会员：", AdvEditBtn3);
    GoodsPages = new QTabWidget(goods);
    CategoryGrid = makeGrid(goods, "DBGridEh7", "商品分类销售排行",
                            withSums({GridColumn::of("P_Specifications", "类别编号", 90), GridColumn::of("NoteName", "类别名称", 140)}),
                            false);
    // The margin gets no footer sum, since percentages do not add up: rows of 10% and 30% do not
    // make a margin of 40%. It is appended after the sums for that reason, not through withSums.
    GridColumn ll = GridColumn::of("ll", "毛利率(%)", 80, "0.00");
    auto goodsCols = withSums({GridColumn::of("P_ID", "商品编码", 100), GridColumn::of("P_Name", "商品名称", 170),
                               GridColumn::of("T_P_Unit", "单位", 50), GridColumn::of("P_Type", "规格", 80),
                               GridColumn::of("NoteName", "商品类型", 100)});
    goodsCols.push_back(ll);
    GoodsGrid = makeGrid(goods, "DBGridEh5", "商品销售排行", goodsCols, true);
    // The category grid must be added first: gridOnView takes sub-page 0 for it and the other for
    // the goods grid.
    GoodsPages->addTab(CategoryGrid, QStringLiteral("商品分类排行"));
    GoodsPages->addTab(GoodsGrid, QStringLiteral("商品明细排行"));
    auto* gl = new QVBoxLayout(goods);
    gl->addLayout(gf);
    gl->addWidget(GoodsPages, 1);
    PageControl1->addTab(goods, QStringLiteral("商品销售排行"));
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { queryGoods(); });
    connect(AdvEditBtn3, &QLineEdit::returnPressed, this, [this] { queryGoods(); });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the
    // preselection above starts no query before the grids exist.
    for (QComboBox* b : {AdvComboBox1, AdvComboBox2, AdvComboBox4, AdvEditBtn1})
        connect(b, &QComboBox::activated, this, [this] { queryGoods(); });

    // Customer page.
    auto* customers = new QWidget(PageControl1);
    CustomerFrom = dateBox(customers);
    CustomerTo = dateBox(customers);
    AdvEditBtn2 = new QComboBox(customers);
    AdvEditBtn2->setObjectName(QStringLiteral("AdvEditBtn2"));
    AdvEditBtn2->addItem(QStringLiteral("所有客户"), QString());
    // The entry for all customers is already at index 0 with an empty code. A node of the same
    // name is skipped, because at a later index queryCustomers would take it for a real type and
    // filter by it.
    for (int r = 0; r < typeNodes_.rowCount(); ++r)
        if (typeNodes_.at(r, 1).toString() != QStringLiteral("所有客户"))
            AdvEditBtn2->addItem(typeNodes_.at(r, 1).toString(), typeNodes_.at(r, 0).toString());
    AdvEdit2 = new QLineEdit(customers);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    auto* cf = new QGridLayout;
    cf->addLayout(periodRow(customers, CustomerFrom, CustomerTo, [this] { queryCustomers(); }), 0, 0, 1, 4);
    cf->addWidget(new QLabel(QStringLiteral("客户类型："), customers), 1, 0);
    cf->addWidget(AdvEditBtn2, 1, 1);
    cf->addWidget(new QLabel(QStringLiteral("客户名称或电话："), customers), 1, 2);
    cf->addWidget(AdvEdit2, 1, 3);
    CustomerPages = new QTabWidget(customers);
    TypeGrid = makeGrid(customers, "DBGridEh8", "客户分类销售排行",
                        withSums({GridColumn::of("C_Type", "类别编号", 90), GridColumn::of("NoteName", "类别名称", 140)}), false);
    CustomerGrid = makeGrid(customers, "DBGridEh6", "客户销售排行",
                            withSums({GridColumn::of("DW_ID", "客户编号", 90), GridColumn::of("DW_Name", "客户名称", 170)}), true);
    CustomerPages->addTab(TypeGrid, QStringLiteral("客户分类排行"));
    CustomerPages->addTab(CustomerGrid, QStringLiteral("客户明细排行"));
    auto* cl = new QVBoxLayout(customers);
    cl->addLayout(cf);
    cl->addWidget(CustomerPages, 1);
    PageControl1->addTab(customers, QStringLiteral("客户销售排行"));
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { queryCustomers(); });
    connect(AdvEditBtn2, &QComboBox::activated, this, [this] { queryCustomers(); });

    // Employee page.
    auto* staff = new QWidget(PageControl1);
    StaffFrom = dateBox(staff);
    StaffTo = dateBox(staff);
    AdvEdit3 = new QLineEdit(staff);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    auto* sf = periodRow(staff, StaffFrom, StaffTo, [this] { queryStaff(); });
    sf->addWidget(new QLabel(QStringLiteral("员工名称或简码："), staff));
    sf->addWidget(AdvEdit3);
    sf->addStretch();
    StaffGrid = makeGrid(staff, "DBGridEh1", "员工销售排行", withSums({GridColumn::of("Personnel_Name", "员工姓名", 120)}), false);
    auto* sl = new QVBoxLayout(staff);
    sl->addLayout(sf);
    sl->addWidget(StaffGrid, 1);
    PageControl1->addTab(staff, QStringLiteral("员工销售排行"));
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { queryStaff(); });

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(tools);
    lay->addWidget(PageControl1, 1);

    // Grid menus, double clicks, layouts.
    for (DataGrid* g : {CategoryGrid, GoodsGrid, TypeGrid, CustomerGrid, StaffGrid}) {
        // Has to follow makeGrid, which sets the columns the layout applies to. The key is the
        // screen's object name, and the destructor saves under the same one.
        g->restoreLayout(objectName());
        auto* menu = new QMenu(g);
        // The right is looked up when the entry is chosen, not when the menu is built.
        menu->addAction(QStringLiteral("设置显示列"), this, [g] { SeTtitle(*g, CheckPopedom(Rights::Other, 9)); });
        // The menu entries for export and print are bound to their own grid, while the buttons ask
        // gridOnView at the moment of the click. Export does nothing on an empty grid in both
        // places.
        menu->addAction(QStringLiteral("导    出"), this, [this, g] {
            if (g->model()->rowCount() > 0) exportGrid(*g, this);
        });
        menu->addAction(QStringLiteral("打    印"), this, [this, g] { GridPrinter::preview(*g, {}, this); });
        if (g == GoodsGrid || g == CustomerGrid) menu->addAction(QStringLiteral("查看明细"), this, [this] { showDetail(); });
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports the position of a context menu request in viewport coordinates, so
        // it is mapped from the viewport; mapping from the view would shift the menu by the header
        // and frame.
        connect(g->view(), &QWidget::customContextMenuRequested, this,
                [g, menu](const QPoint& p) { menu->popup(g->view()->viewport()->mapToGlobal(p)); });
        // The two category grids are left out because their rows name a group, for which
        // showDetail fills no preset.
        if (g == GoodsGrid || g == CustomerGrid || g == StaffGrid)
            connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { showDetail(); });
    }
    connect(exportButton, &QPushButton::clicked, this, [this] {
        DataGrid* g = gridOnView();
        if (g->model()->rowCount() > 0) exportGrid(*g, this);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = gridOnView()->title();
        GridPrinter::preview(*gridOnView(), o, this);
    });
    connect(detailButton, &QPushButton::clicked, this, [this] { showDetail(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { close(); });
    // The keys click the buttons instead of calling the actions, so key and button share one path.
    new QShortcut(QKeySequence(Qt::Key_F2), this, exportButton, &QPushButton::click);
    new QShortcut(QKeySequence(Qt::Key_F3), this, printButton, &QPushButton::click);
    new QShortcut(QKeySequence(Qt::Key_F4), this, detailButton, &QPushButton::click);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, exitButton, &QPushButton::click);
    resize(980, 600);
    // Opening fills the goods page with today's figures, as dateBox starts at the current date.
    // The customer and staff grids stay empty until their own query is run.
    queryGoods();
}

// The grids are child widgets, which the QWidget base destructor deletes after this body, so they
// can still be read here.
TF_S_XSPH::~TF_S_XSPH()
{
    for (DataGrid* g : {CategoryGrid, GoodsGrid, TypeGrid, CustomerGrid, StaffGrid}) g->saveLayout(objectName());
}

// One filter feeds both goods grids, so the category ranking and the goods ranking cover the same
// documents. Fields left untouched mean no restriction. An error from either query ends in a
// message and the screen stays open.
void TF_S_XSPH::queryGoods()
{
    SalesRanking::GoodsFilter f;
    f.from = GoodsFrom->date();
    f.to = GoodsTo->date();
    f.partner = AdvEditBtn3->text().trimmed();
    f.goods = AdvEdit1->text().trimmed();
    const QString code = AdvEditBtn1->currentData().toString();
    // The chosen code goes through withDescendants, so a parent category takes in the ones below
    // it.
    if (AdvEditBtn1->currentText() != QStringLiteral("所有类型") && !code.isEmpty())
        f.categories = SalesRanking::withDescendants(goodsNodes_, code);
    // currentIndex is -1 when nothing is selected; max turns that into 0, all documents.
    f.kind = SalesRanking::Kind(std::max(0, AdvComboBox1->currentIndex()));
    if (AdvComboBox2->currentIndex() > 0) f.warehouse = AdvComboBox2->currentText();
    if (AdvComboBox4->currentIndex() > 0) f.handler = AdvComboBox4->currentText();
    try {
        // Lives inside the try block, so it is destroyed before the handler runs and is gone while
        // the message is shown.
        WaitCursor wait;
        GoodsGrid->setResultSet(SalesRanking::goods(db_, f));
        CategoryGrid->setResultSet(SalesRanking::goodsCategories(db_, f));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

void TF_S_XSPH::queryCustomers()
{
    SalesRanking::CustomerFilter f;
    f.from = CustomerFrom->date();
    f.to = CustomerTo->date();
    f.text = AdvEdit2->text().trimmed();
    // Index 0 is the entry for all customers and leaves types empty.
    if (AdvEditBtn2->currentIndex() > 0) f.types = SalesRanking::withDescendants(typeNodes_, AdvEditBtn2->currentData().toString());
    try {
        WaitCursor wait;
        CustomerGrid->setResultSet(SalesRanking::customers(db_, f));
        TypeGrid->setResultSet(SalesRanking::customerTypes(db_, f));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

void TF_S_XSPH::queryStaff()
{
    try {
        WaitCursor wait;
        StaffGrid->setResultSet(SalesRanking::employees(db_, StaffFrom->date(), StaffTo->date(), AdvEdit3->text().trimmed()));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

// Relies on the order in which the pages were added: 0 goods, 1 customers, and the remaining one
// staff. On the first two the inner tab decides between category grid at 0 and detail grid.
DataGrid* TF_S_XSPH::gridOnView() const
{
    switch (PageControl1->currentIndex()) {
    case 0: return GoodsPages->currentIndex() == 0 ? CategoryGrid : GoodsGrid;
    case 1: return CustomerPages->currentIndex() == 0 ? TypeGrid : CustomerGrid;
    default: return StaffGrid;
    }
}

void TF_S_XSPH::showDetail()
{
    DataGrid* g = gridOnView();
    // Reached from the button and F4 on any page, so the category grids have to be turned away
    // here; the call then does nothing, as it does without a current row.
    if (g != GoodsGrid && g != CustomerGrid && g != StaffGrid) return;
    if (g->model()->rowCount() == 0 || g->currentRow() < 0) return;
    // The sales query takes over the period and the current row's name.
    QDateEdit* from = g == StaffGrid ? StaffFrom : g == CustomerGrid ? CustomerFrom : GoodsFrom;
    QDateEdit* to = g == StaffGrid ? StaffTo : g == CustomerGrid ? CustomerTo : GoodsTo;
    TF_S_XS_TH::Preset p;
    p.from = from->date();
    p.to = to->date();
    // Just one of the three fields is set, by the name shown in the row and not by its code; the
    // other two stay empty.
    if (g == GoodsGrid) p.goodsText = g->currentValue(QStringLiteral("P_Name")).toString();
    if (g == CustomerGrid) p.customer = g->currentValue(QStringLiteral("DW_Name")).toString();
    if (g == StaffGrid) p.handler = g->currentValue(QStringLiteral("Personnel_Name")).toString();
    TF_S_XS_TH::showModal(db_, p, window());
}

void registerRankingScreens()
{
    // The lambda runs when the screen is opened, so DM() is asked for the connection then and not
    // at registration.
    screens().registerScreen(QStringLiteral("F_S_XSPH"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_S_XSPH(DM()->ADOConnection1(), q.parent); });
}

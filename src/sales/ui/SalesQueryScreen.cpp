/*
 * Lets the operator query sales and return documents on four tabs: documents with the lines of the
 * selected one, totals per goods item, the line flow, and totals per category. The filter controls
 * are gathered by filter() into one Sales::SalesFilter, and search() runs the query of the current
 * tab only, so the other tabs keep what they last showed. Rows lead onward: a document or goods
 * row can reopen the flow tab with its code as search text. Reversing and deleting go through a
 * DocumentCorrection and search again on success. The window runs docked or, through showModal(),
 * in a dialog with preset filters.
 */
#include "SalesQueryScreen.h"

#include "SalesScreens.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "goods/Goods.h"
#include "goods/ui/LineDialogs.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/DocumentCorrection.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ReverseDialogs.h"
#include "sales/SaleCorrections.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Takes string literals only, because QStringLiteral builds its data at compile time. Names that
// arrive as char pointers, as in button() and grid(), go through fromLatin1 instead.
#define S(x) QStringLiteral(x)

namespace {

// Also the layout key: grid() hands it to keepLayout and closeEvent() hands it to saveLayout, so
// both must go on using the same value.
const QString kForm = S("F_S_XS_TH");

GridColumn col(const char* field, const char* title, int width, const char* format = "", GridColumn::Footer footer = GridColumn::Footer::None)
{
    GridColumn c = GridColumn::of(field, title, width, format);
    c.footer = footer;
    return c;
}
// The default format suits money. Quantity columns pass "0.##" instead, which drops trailing
// zeros, so 3 pieces do not show as 3.00.
GridColumn sum(const char* field, const char* title, int width = 80, const char* format = "0.00")
{
    return col(field, title, width, format, GridColumn::Footer::Sum);
}
GridColumn counted(const char* field, const char* title, int width)
{
    GridColumn c = col(field, title, width);
    c.footer = GridColumn::Footer::Count;
    return c;
}
// Puts a fixed caption in the footer instead of a figure. In the document, summary and flow grids
// the next column is a counted() one, so caption and number read as one phrase across the two
// cells.
GridColumn labelled(const char* field, const char* title, int width)
{
    GridColumn c = col(field, title, width);
    c.footer = GridColumn::Footer::Text;
    c.footerText = S("记录数：");
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = QString())
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    // In a QDialog, push buttons are auto-default, and Return in a line edit would then click one
    // of them. Under showModal() that would clash with the Return handling of Edit1 and Edit3.
    b->setAutoDefault(false);
    return b;
}

// Name, title and columns are set before keepLayout, so the grid is fully described when its
// layout key is given. The title is used again by printView() as the heading of the printout.
DataGrid* grid(QWidget* parent, const char* name, const QString& title, std::vector<GridColumn> cols)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTitle(title);
    g->setColumns(std::move(cols));
    g->keepLayout(kForm);
    return g;
}

// A category list "'a','b'" as codes.
QStringList codesOf(const QString& list)
{
    QStringList codes;
    // Splits at each comma, so a code must not contain one itself. For "'01', '02',," the empty
    // parts are skipped, the blank before the second code is trimmed and the quotes come off,
    // which leaves 01 and 02.
    for (QString c : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c = c.trimmed();
        // The length test stops a lone quote from counting as both the opening and the closing
        // one. An entry of just two quotes becomes empty here and is dropped by the next line.
        if (c.size() >= 2 && c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\''))) c = c.mid(1, c.size() - 2);
        if (!c.isEmpty()) codes << c;
    }
    return codes;
}

// salesByCategory() returns structs while the grid takes a ResultSet, so the rows are rewrapped
// here. The column names must stay in the same order as the values passed to addRow, and must
// match the fields DBGridEh5 is built with.
ResultSet categoryResult(const std::vector<Sales::CategoryRow>& rows)
{
    std::vector<Column> cols;
    for (const char* name : {"splx", "xssl", "xsje", "thsl", "thje", "zsl", "zje"}) {
        Column c;
        c.name = QString::fromLatin1(name);
        cols.push_back(c);
    }
    ResultSet rs(std::move(cols));
    for (const auto& r : rows)
        rs.addRow({Value(r.splx), Value(r.xssl), Value(r.xsje), Value(r.thsl), Value(r.thje), Value(r.zsl), Value(r.zje)});
    return rs;
}

}  // namespace

// The order matters: build() creates the controls that fillLists() fills, and the dates must be
// set before search() reads them, since a new QDateEdit starts at 2000-01-01.
TF_S_XS_TH::TF_S_XS_TH(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(kForm);
    setWindowTitle(S("销售及退货查询"));
    build();
    fillLists();
    // activated fires only when the operator picks an entry, not on setCurrentIndex. setChanged()
    // and preset() can therefore set the boxes without starting a search for each one.
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3})
        connect(b, qOverload<int>(&QComboBox::activated), this, [this] { search(); });
    DateTimePicker1->setDate(periodToday());
    DateTimePicker2->setDate(periodToday());
    // Called by hand because the first tab became current inside build(), before currentChanged
    // was connected, so no signal has set the buttons yet.
    viewChanged();
    search();
}

TF_S_XS_TH::~TF_S_XS_TH() = default;

void TF_S_XS_TH::build()
{
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    SpeedButton1 = button(this, "SpeedButton1", S("导出"), S("快捷键是：F2"));
    SpeedButton2 = button(this, "SpeedButton2", S("打印"), S("快捷键是：F3"));
    SpeedButton3 = button(this, "SpeedButton3", S("查看单据"), S("快捷键是：F4"));
    SpeedButton5 = button(this, "SpeedButton5", S("反结账"));
    SpeedButton6 = button(this, "SpeedButton6", S("删除单据"));
    SpeedButton4 = button(this, "SpeedButton4", S("退出"), S("快捷键是：Esc"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton5, SpeedButton6, SpeedButton4}) bar->addWidget(b);
    bar->addStretch();
    auto* title = new QLabel(S("销售及退货查询"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    title->setFont(f);
    bar->addWidget(title);
    lay->addLayout(bar);

    auto* filters = new QGridLayout;
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker2 = new QDateEdit(this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(S("yyyy-MM-dd"));
    }
    MoreButton = button(this, "MoreButton", S("▼"), S("更多查询"));
    auto* periods = new QMenu(MoreButton);
    // p is captured by value because the loop variable is gone by the time the menu entry is used.
    // The search is handed over as a callback, to run once the period has been applied to the two
    // date boxes.
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        periods->addAction(periodCaption(p), this, [this, p] { applyPeriod(p, DateTimePicker1, DateTimePicker2, [this] { search(); }); });
    MoreButton->setMenu(periods);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(S("Edit1"));
    Edit1->setToolTip(S("也可以输入其它的相关信息进行查询"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(S("ComboBox2"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(S("ComboBox3"));
    Edit2 = new QLineEdit(S("商品类型"), this);
    Edit2->setObjectName(S("Edit2"));
    Edit2->setReadOnly(true);
    CategoryButton = button(this, "CategoryButton", S("..."));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(S("Edit3"));
    Edit3->setToolTip(S("可以输入客户或会员编号、名称、简码查询"));
    PartnerButton = button(this, "PartnerButton", S("▼"));
    SpeedButton7 = button(this, "SpeedButton7", S("查询"));

    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) d->setMinimumWidth(110);
    MoreButton->setFixedWidth(36);
    PartnerButton->setFixedWidth(28);
    CategoryButton->setFixedWidth(28);
    Edit1->setMinimumWidth(180);
    Edit3->setMinimumWidth(140);
    Edit2->setMinimumWidth(110);
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3}) b->setMinimumWidth(110);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(S("查询日期："), this));
    row1->addWidget(DateTimePicker1);
    row1->addWidget(new QLabel(S("至"), this));
    row1->addWidget(DateTimePicker2);
    row1->addWidget(MoreButton);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(S("单据号/商品："), this));
    row1->addWidget(Edit1, 2);
    row1->addSpacing(12);
    row1->addWidget(new QLabel(S("客户/会员："), this));
    row1->addWidget(Edit3, 1);
    row1->addWidget(PartnerButton);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(S("所属分店："), this));
    row2->addWidget(ComboBox1);
    row2->addSpacing(12);
    row2->addWidget(new QLabel(S("仓库名称："), this));
    row2->addWidget(ComboBox2);
    row2->addSpacing(12);
    row2->addWidget(new QLabel(S("经办人："), this));
    row2->addWidget(ComboBox3);
    row2->addSpacing(12);
    row2->addWidget(new QLabel(S("商品类型："), this));
    row2->addWidget(Edit2);
    row2->addWidget(CategoryButton);
    row2->addSpacing(12);
    row2->addWidget(SpeedButton7);
    row2->addStretch();
    filters->addLayout(row1, 0, 0);
    filters->addLayout(row2, 1, 0);
    lay->addLayout(filters);

    // The category panel and the customer/member list drop below the bar.
    CategoryPanel = new QWidget(this, Qt::Popup);
    {
        auto* pl = new QVBoxLayout(CategoryPanel);
        RzTreeView1 = new QTreeWidget(CategoryPanel);
        RzTreeView1->setObjectName(S("RzTreeView1"));
        RzTreeView1->setHeaderHidden(true);
        pl->addWidget(RzTreeView1);
        auto* row = new QHBoxLayout;
        auto* ok = button(CategoryPanel, "CategoryOk", S("确定"));
        auto* cancel = button(CategoryPanel, "CategoryCancel", S("取消"));
        row->addStretch();
        row->addWidget(ok);
        row->addWidget(cancel);
        pl->addLayout(row);
        connect(ok, &QPushButton::clicked, this, [this] { categoryChosen(false); });
        connect(cancel, &QPushButton::clicked, CategoryPanel, &QWidget::hide);
        connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { categoryChosen(false); });
        CategoryPanel->resize(260, 320);
    }
    // Qt::Popup makes the panel a window of its own that closes on a click outside it. It is still
    // a child of this screen and is destroyed with it, but it has to be positioned in screen
    // coordinates.
    PartnerPanel = new QWidget(this, Qt::Popup);
    {
        auto* pl = new QVBoxLayout(PartnerPanel);
        PartnerGrid = new DataGrid(PartnerPanel);
        PartnerGrid->setObjectName(S("PartnerGrid"));
        PartnerGrid->setColumns({col("bh", "编号", 80), col("mc", "名称", 140), col("lx", "类型", 50), col("dh", "联系电话", 100),
                                 col("dz", "联系地址", 160)});
        pl->addWidget(PartnerGrid);
        auto* row = new QHBoxLayout;
        auto* ok = button(PartnerPanel, "PartnerOk", S("选中"));
        auto* cancel = button(PartnerPanel, "PartnerCancel", S("取消"));
        row->addStretch();
        row->addWidget(ok);
        row->addWidget(cancel);
        pl->addLayout(row);
        connect(ok, &QPushButton::clicked, this, [this] { partnerChosen(); });
        connect(cancel, &QPushButton::clicked, PartnerPanel, &QWidget::hide);
        connect(PartnerGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { partnerChosen(); });
        PartnerPanel->resize(560, 300);
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    // 1. Documents and the current one's lines.
    auto* docs = new QWidget(PageControl1);
    {
        auto* dl = new QVBoxLayout(docs);
        DBGridEh1 = grid(docs, "DBGridEh1", S("销售单据表"),
                         {labelled("id", "单据号", 150), counted("Date_Time", "销售日期", 140), col("C_Name", "客户/会员", 120),
                          col("W_Name", "仓库名称", 90), col("Personnel_Name", "经办人", 70), sum("YS_je", "应收金额"),
                          sum("SS_je", "实收金额"), sum("YH_je", "优惠金额"), sum("yfk_je", "预付款扣除"), sum("qk", "欠款金额"),
                          sum("FK_xj", "现金"), sum("FK_czk", "储值卡"), sum("FK_xyk", "信用卡"), sum("FK_djq", "代金券"),
                          sum("lr", "利润"), col("Settlement", "付款方式", 80), col("InvoiceNO", "发票号", 80),
                          col("U_Name", "操作员", 70), col("bz", "备注", 160)});
        // Keeps the first two columns, document number and date, in view while the many amount
        // columns scroll sideways.
        DBGridEh1->setFrozenColumns(2);
        dl->addWidget(DBGridEh1, 3);
        auto* box = new QGroupBox(S("该单据商品明细"), docs);
        auto* bl = new QVBoxLayout(box);
        auto* idRow = new QHBoxLayout;
        idRow->addWidget(new QLabel(S("单据号码："), box));
        DetailId = new QLabel(box);
        DetailId->setObjectName(S("Label9"));
        idRow->addWidget(DetailId);
        idRow->addStretch();
        bl->addLayout(idRow);
        DBGridEh2 = grid(box, "DBGridEh2", S("该单据商品明细"),
                         {labelled("id", "单据号", 150), col("Date_Time", "日期", 140), col("W_Name", "仓库名称", 90),
                          col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150), col("P_Unit", "单位", 50),
                          col("Dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "0.00"), sum("sl", "销售数量", 70, "0.##"),
                          sum("zje", "总金额"), col("ch", "串号", 130), col("ys", "颜色", 60), col("pz", "配置", 80),
                          col("bz", "备注", 120)});
        bl->addWidget(DBGridEh2);
        dl->addWidget(box, 2);
    }
    PageControl1->addTab(docs, S("销退货单查询"));
    DBGridEh3 = grid(PageControl1, "DBGridEh3", S("销售汇总表"),
                     {labelled("P_ID", "商品编码", 100), counted("P_Name", "商品名称", 180), col("T_P_Unit", "单位", 50),
                      col("P_Type", "规格", 90), col("NoteName", "商品类型", 100), sum("xssl", "销售数量", 80, "0.##"),
                      sum("xscb", "销售成本"), sum("xsje", "销售总额"), sum("lr", "利润")});
    PageControl1->addTab(DBGridEh3, S("销退货汇总查询"));
    DBGridEh4 = grid(PageControl1, "DBGridEh4", S("销售流水表"),
                     {labelled("id", "单据号", 150), counted("Date_Time", "日期", 140), col("DW_Name", "客户名称", 110),
                      col("W_Name", "仓库名称", 90), col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150),
                      col("T_P_Unit", "单位", 50), col("Dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "0.00"),
                      sum("Sl", "销售数量", 70, "0.##"), sum("zje", "总金额"), sum("lr", "利润"), col("ch", "串号", 130),
                      col("ys", "颜色", 60), col("pz", "配置", 80), col("bz", "备注", 120), col("U_Name", "操作员", 70)});
    PageControl1->addTab(DBGridEh4, S("销退货流水查询"));
    DBGridEh5 = grid(PageControl1, "DBGridEh5", S("销售分类表"),
                     {labelled("splx", "商品类型", 140), sum("xssl", "销售数量", 80, "0.##"), sum("xsje", "销售总额"),
                      sum("thsl", "退货数量", 80, "0.##"), sum("thje", "退货总额"), sum("zsl", "数量合计", 80, "0.##"),
                      sum("zje", "金额合计")});
    PageControl1->addTab(DBGridEh5, S("销售分类查询"));
    lay->addWidget(PageControl1, 1);
    auto* status = new QLabel(S("  F2-导出 F3-打印 F4-查看单据 Esc-退出"), this);
    status->setObjectName(S("StatusBar1"));
    lay->addWidget(status);

    // Context menus.
    auto menuOf = [this](DataGrid* g) {
        // The menu belongs to its grid and is also the context object of the connection, so both
        // go away together. It is returned so that callers can append their own entries; the
        // detail grid keeps just the column chooser.
        auto* m = new QMenu(g);
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g->view(), &QWidget::customContextMenuRequested, m, [m](const QPoint&) { m->popup(QCursor::pos()); });
        // The right is checked on each click rather than when the menu is built, so the answer is
        // the one that holds at that moment.
        m->addAction(S("设置显示列"), this, [this, g] { SeTtitle(*g, CheckPopedom(Rights::Other, 9)); });
        return m;
    };
    QMenu* m1 = menuOf(DBGridEh1);
    m1->addAction(S("导    出"), this, [this] { exportView(); });
    m1->addAction(S("打    印"), this, [this] { printView(); });
    m1->addAction(S("反 结 账"), this, [this] { reversePosting(); });
    m1->addAction(S("查看单据"), this, [this] { showDocument(); });
    // Opens the flow tab (index 2) with the document number as search text, which lists the lines
    // through the normal query instead of a separate one.
    m1->addAction(S("查看本单明细"), this, [this] {
        if (DBGridEh1->currentRow() >= 0) searchFor(DBGridEh1->currentValue(S("id")).toString(), 2);
    });
    menuOf(DBGridEh2);
    QMenu* m3 = menuOf(DBGridEh3);
    m3->addAction(S("导    出"), this, [this] { exportView(); });
    m3->addAction(S("打    印"), this, [this] { printView(); });
    // Shown but disabled: a summary row adds up a goods item over many documents, so there is no
    // single one to open. showDocument() ignores this tab for the same reason.
    m3->addAction(S("查看单据"))->setEnabled(false);
    // Shared by the menu entry and the double click. It carries the goods code of the summary row
    // over to the flow tab; the other filters stay as they are.
    auto goodsDetail = [this] {
        if (DBGridEh3->currentRow() >= 0) searchFor(DBGridEh3->currentValue(S("P_ID")).toString(), 2);
    };
    m3->addAction(S("查看该商品明细"), this, goodsDetail);
    QMenu* m4 = menuOf(DBGridEh4);
    m4->addAction(S("导    出"), this, [this] { exportView(); });
    m4->addAction(S("打    印"), this, [this] { printView(); });
    m4->addAction(S("查看单据"), this, [this] { showDocument(); });

    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { showDocument(); });
    connect(DBGridEh3->view(), &QAbstractItemView::doubleClicked, this, goodsDetail);
    auto flowGoods = [this] {
        if (DBGridEh4->currentRow() < 0) return;
        Edit1->setText(DBGridEh4->currentValue(S("P_ID")).toString());
        search();
    };
    connect(DBGridEh4->view(), &QAbstractItemView::doubleClicked, this, flowGoods);
    connect(DBGridEh5->view(), &QAbstractItemView::doubleClicked, this, flowGoods);
    // Bound to the selection model the view has at this moment. Giving the view another model
    // would make Qt create a new selection model, and moving between rows would no longer refresh
    // the lines.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showLines(); });

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { exportView(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { printView(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { showDocument(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { reversePosting(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { deleteDocument(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { leave(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { search(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(Edit3, &QLineEdit::returnPressed, this, [this] { partnerEntered(); });
    // The button passes no search text, whatever Edit3 holds, while Return in Edit3 goes through
    // partnerEntered() and filters by what was typed.
    connect(PartnerButton, &QPushButton::clicked, this, [this] {
        filterPartners(QString());
        PartnerPanel->move(Edit3->mapToGlobal(QPoint(0, Edit3->height())));
        PartnerPanel->show();
    });
    connect(CategoryButton, &QPushButton::clicked, this, [this] {
        // The tree is rebuilt at each opening, so it follows changes in the goods categories.
        // Clearing also drops the previous selection, and confirming without a new one does
        // nothing.
        RzTreeView1->clear();
        auto* all = new QTreeWidgetItem(RzTreeView1, {S("所有类型")});
        // The empty code marks the entry for all types; categoryChosen() turns it into an empty
        // category list, meaning no restriction.
        all->setData(0, Qt::UserRole, QString());
        fillCategoryTree(RzTreeView1, goodsCategoryTree());
        // Item 0 is the entry for all types added above, so the first real category is item 1. The
        // count check covers an empty category tree.
        if (RzTreeView1->topLevelItemCount() > 1) RzTreeView1->topLevelItem(1)->setExpanded(true);
        CategoryPanel->move(Edit2->mapToGlobal(QPoint(0, Edit2->height())));
        CategoryPanel->show();
    });
    // Connected after the tabs were added, so viewChanged() does not run during construction. A
    // tab change only enables or disables controls; the new tab is not queried until a search is
    // started.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { viewChanged(); });

    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, [this] { exportView(); });
    keys->bind(Qt::Key_F3, [this] { printView(); });
    keys->bind(Qt::Key_F4, [this] { showDocument(); });
    keys->bind(Qt::Key_Escape, [this] { leave(); });
}

void TF_S_XS_TH::fillLists()
{
    // Filling the lists runs no search; a change by the operator does.
    ComboBox1->clear();
    ComboBox1->addItem(S("所有分店"));
    // Runs parallel to ComboBox1: position n holds the id of the branch shown at n, and position 0
    // is empty for the entry covering all branches. With two branches the list has three entries,
    // and choosing the last one reads chainIds_ at 2.
    chainIds_ = {QString()};
    const ResultSet branches = Sales::activeBranches(db_);
    for (int r = 0; r < branches.rowCount(); ++r) {
        ComboBox1->addItem(branches.at(r, 1).toString());
        chainIds_ << branches.at(r, 0).toString();
    }
    // The caption for all entries has to stay at index 0 in both lists, because filter() treats
    // index 0 as no restriction.
    refillFilterList(ComboBox2, S("所有仓库"), session().UseWareList);
    refillFilterList(ComboBox3, S("所有员工"), Operators::activeClerks(db_));
}

// Reloads the lists after outside data has changed. The branch, the dates and the text in Edit1
// are kept, while the category and partner filters are dropped before the new search.
void TF_S_XS_TH::setChanged()
{
    const QString branch = ComboBox1->currentText();
    fillLists();
    // The branch is found again by name because its position may have moved. If it is gone,
    // findText gives -1 and qMax turns that into 0, the entry for all branches.
    ComboBox1->setCurrentIndex(qMax(0, ComboBox1->findText(branch)));
    Edit2->clear();
    // Must be cleared together with Edit2: the box only displays the category name, while
    // categories_ is what filters. Clearing one alone would show a filter other than the one in
    // force.
    categories_.clear();
    Edit3->clear();
    PartnerPanel->hide();
    CategoryPanel->hide();
    search();
}

// An empty string or list stands for no restriction. The branch is passed by id through chainIds_,
// but warehouse and handler by the text shown, so their entries must be the bare names the query
// compares with.
Sales::SalesFilter TF_S_XS_TH::filter() const
{
    Sales::SalesFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.text = Edit1->text();
    f.chainId = ComboBox1->currentIndex() > 0 ? chainIds_.value(ComboBox1->currentIndex()) : QString();
    f.warehouse = ComboBox2->currentIndex() > 0 ? ComboBox2->currentText() : QString();
    f.handler = ComboBox3->currentIndex() > 0 ? ComboBox3->currentText() : QString();
    f.categories = categories_;
    f.partner = Edit3->text().trimmed();
    return f;
}

// Must follow the order in which build() adds the tabs. DBGridEh2 is left out because it holds the
// lines below the documents, so tab 1 maps to DBGridEh3, and the default covers the last tab.
DataGrid* TF_S_XS_TH::currentGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh3;
    case 2: return DBGridEh4;
    default: return DBGridEh5;
    }
}

// The document query ignores categories, so the category controls are off on the first tab.
// Reversing and deleting act on a row of the document grid, so they are on only there.
void TF_S_XS_TH::viewChanged()
{
    const bool documents = PageControl1->currentIndex() == 0;
    Edit2->setEnabled(!documents);
    CategoryButton->setEnabled(!documents);
    SpeedButton5->setEnabled(documents);
    SpeedButton6->setEnabled(documents);
}

// Fills just the grid of the current tab. The query runs before setResultSet, so if it throws, the
// message appears and the grid keeps its previous rows.
void TF_S_XS_TH::search()
{
    WaitCursor wait;
    Sales::SalesFilter f = filter();
    try {
        switch (PageControl1->currentIndex()) {
        case 0:
            // Clears the local copy only; categories_ stays set and applies again when one of the
            // other tabs is searched.
            f.categories.clear();
            DBGridEh1->setResultSet(Sales::salesDocuments(db_, f));
            showLines();
            break;
        case 1: DBGridEh3->setResultSet(Sales::salesSummary(db_, f)); break;
        case 2: DBGridEh4->setResultSet(Sales::salesFlow(db_, f)); break;
        default: DBGridEh5->setResultSet(categoryResult(Sales::salesByCategory(db_, f))); break;
        }
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// Runs on each row change and at the end of a document search. Without a current row it empties
// both the number and the lines, so lines of an earlier document do not linger under an empty
// list.
void TF_S_XS_TH::showLines()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) {
        DetailId->clear();
        DBGridEh2->setResultSet(ResultSet());
        return;
    }
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    DetailId->setText(id);
    // Has its own handler because it is also called straight from a selection signal, and Qt does
    // not support exceptions that leave a slot.
    try {
        DBGridEh2->setResultSet(Sales::salesDocumentLines(db_, id));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// The tab is switched first because search() queries whichever tab is current. The explicit search
// is needed because switching runs no query, and no signal comes at all if that tab is already
// open.
void TF_S_XS_TH::searchFor(const QString& text, int view)
{
    Edit1->setText(text);
    PageControl1->setCurrentIndex(view);
    search();
}

void TF_S_XS_TH::categoryChosen(bool all)
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    // With nothing selected, only a call with all set goes on; it then removes the category filter
    // and shows the caption for all types.
    if (!item && !all) return;
    const QString code = item ? item->data(0, Qt::UserRole).toString() : QString();
    const CategoryNode* node = code.isEmpty() ? nullptr : goodsCategoryTree().find(code);
    // categoryList() gives the quoted, comma-separated form, which codesOf() breaks into plain
    // codes. An empty code, or one the tree does not find, leaves the list empty and so lifts the
    // restriction.
    categories_ = node ? codesOf(Goods::categoryList(*node)) : QStringList();
    Edit2->setText(item ? item->text(0) : S("所有类型"));
    CategoryPanel->hide();
    search();
    Edit1->setFocus();
}

void TF_S_XS_TH::filterPartners(const QString& text)
{
    try {
        PartnerGrid->setResultSet(Sales::partnersAndMembers(db_, text));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// Handles Return in Edit3 by the number of matches. One match is taken at once; several open the
// list with the first row current; none opens an empty list, or leaves an open one as it is. Empty
// text with the list closed simply searches, which is how the partner filter is removed.
void TF_S_XS_TH::partnerEntered()
{
    const QString text = Edit3->text().trimmed();
    if (text.isEmpty() && !PartnerPanel->isVisible()) {
        search();
        return;
    }
    filterPartners(text);
    if (PartnerGrid->rowCount() == 1) {
        PartnerGrid->setCurrent(0);
        partnerChosen();
        return;
    }
    if (PartnerGrid->rowCount() == 0 && PartnerPanel->isVisible()) return;
    // The panel is a window of its own, so the point just below Edit3 is converted to screen
    // coordinates.
    PartnerPanel->move(Edit3->mapToGlobal(QPoint(0, Edit3->height())));
    PartnerPanel->show();
    if (PartnerGrid->rowCount() > 1) {
        PartnerGrid->setCurrent(0);
        // Moves the focus into the list so that the operator can go on with the arrow keys.
        PartnerGrid->view()->setFocus();
    }
}

void TF_S_XS_TH::partnerChosen()
{
    if (PartnerGrid->currentRow() < 0) return;
    // The partner is carried over as its name, not its number, and filter() reads it back from
    // this box. Setting the text does not emit returnPressed, so partnerEntered() is not run
    // again.
    Edit3->setText(PartnerGrid->currentValue(S("mc")).toString());
    PartnerPanel->hide();
    search();
    Edit3->setFocus();
}

void TF_S_XS_TH::exportView()
{
    DataGrid* g = currentGrid();
    if (g->rowCount() == 0) return;
    exportGrid(*g, this);
}

void TF_S_XS_TH::printView()
{
    GridPrintOptions o;
    o.title = currentGrid()->title();
    o.fitToWidth = true;
    GridPrinter::preview(*currentGrid(), o, this);
}

void TF_S_XS_TH::showDocument()
{
    const int view = PageControl1->currentIndex();
    // Only the document tab and the flow tab have rows that belong to one document; on the other
    // two g is null and nothing opens.
    DataGrid* g = view == 0 ? DBGridEh1 : view == 2 ? DBGridEh4 : nullptr;
    if (!g || g->rowCount() == 0 || g->currentRow() < 0) return;
    const QString id = g->currentValue(S("id")).toString();
    // The two queries code the kind differently: Dj_zt is 1 for a sale and 2 for a return, Zt is 4
    // and 5. A flow row with Zt 5 therefore opens the return report XSTH. Neither field is a
    // listed column, so both queries must go on returning them.
    const int kind = int(g->currentValue(view == 0 ? S("Dj_zt") : S("Zt")).toInt());
    const bool sale = view == 0 ? kind == 1 : kind == 4;
    const bool giveBack = view == 0 ? kind == 2 : kind == 5;
    // Rows of another kind have no report here and are passed over without a message.
    if (!sale && !giveBack) return;
    // The leading :: in the call below is needed: without it the name would find this member
    // function, which hides the free one.
    try {
        ReportHost host(window());
        ::showDocument(host, sale ? ReportRoutines::Routine::XS : ReportRoutines::Routine::XSTH, db_, id);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

void TF_S_XS_TH::reversePosting()
{
    if (PageControl1->currentIndex() != 0) return;
    // The steps are only described here; run() carries them out. The lambdas refer to the local c,
    // so run() has to be finished with them before this method returns.
    DocumentCorrection c;
    c.group = Rights::Sale;
    c.pos = 19;
    // Without a current row the id stays empty. It is set before run(), because the refusal check,
    // the dialog and the posting all read it from c.
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0) c.id = DBGridEh1->currentValue(S("id")).toString();
    c.doneText = S("反结账完成！");
    c.failCaption = S("反结账失败");
    c.refusal = [&] { return Sales::correctionRefusal(db_, c.id, Sales::Correction::Reverse); };
    c.ask = [&] {
        TF_wx_fjz confirm(this);
        confirm.Label3->setText(c.id);
        confirm.Label5->setText(DBGridEh1->currentValue(S("Date_Time")).toString());
        confirm.Label7->setText(DBGridEh1->currentValue(S("C_Name")).toString());
        return confirm.exec() == QDialog::Accepted;
    };
    // The list is searched again only when run() reports success, so after a refusal or a cancel
    // the grid and its current row stay put.
    if (c.run([&] { return Sales::reversePosting(db_, c.id, session().UseName, QDateTime::currentDateTime()); })) search();
}

void TF_S_XS_TH::deleteDocument()
{
    if (PageControl1->currentIndex() != 0) return;
    DocumentCorrection c;
    c.group = Rights::Sale;
    c.pos = 21;
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0) c.id = DBGridEh1->currentValue(S("id")).toString();
    c.doneText = S("删除单据完成！");
    c.failCaption = S("删除单据失败");
    c.refusal = [&] { return Sales::correctionRefusal(db_, c.id, Sales::Correction::Delete); };
    // Declared outside the dialog step because the dialog is gone once that step ends. The text is
    // copied out on confirmation and read by the delete call, so asking has to come before
    // deleting.
    QString reason;
    c.ask = [&] {
        TF_Delete_dj confirm(this);
        // The labels are laid out differently from the reversal dialog: the number goes into
        // Label5 here but into Label3 there, where Label5 takes the date.
        confirm.Label5->setText(c.id);
        confirm.Label6->setText(DBGridEh1->currentValue(S("C_Name")).toString());
        confirm.Label7->setText(DBGridEh1->currentValue(S("Date_Time")).toString());
        confirm.Label8->setText(DBGridEh1->currentValue(S("W_Name")).toString());
        if (confirm.exec() != QDialog::Accepted) return false;
        reason = confirm.Memo1->toPlainText();
        return true;
    };
    if (c.run([&] { return Sales::deleteDocument(db_, c.id, reason, session().UseName, QDateTime::currentDateTime()); })) search();
}

// Applies a caller's filters and shows the flow tab. Goods and customer text are overwritten even
// when empty, while an empty handler or an invalid date leaves the present setting alone.
void TF_S_XS_TH::preset(const Preset& p)
{
    Edit1->setText(p.goodsText);
    Edit3->setText(p.customer);
    if (!p.handler.isEmpty()) {
        const int i = ComboBox3->findText(p.handler);
        // The list holds active clerks only. A handler missing from it is added, so that the
        // filter can still be set to that name; otherwise findText would give -1 and filter()
        // would drop the restriction.
        if (i < 0) ComboBox3->addItem(p.handler);
        ComboBox3->setCurrentIndex(ComboBox3->findText(p.handler));
    }
    if (p.from.isValid()) DateTimePicker1->setDate(p.from);
    if (p.to.isValid()) DateTimePicker2->setDate(p.to);
    PageControl1->setCurrentIndex(2);
    search();
}

void TF_S_XS_TH::showModal(DbConnection& db, const Preset& p, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(kForm + S("_Modal"));
    d.setWindowTitle(S("销售及退货查询"));
    auto* lay = new QVBoxLayout(&d);
    lay->setContentsMargins(0, 0, 0, 0);
    // The dialog must be the direct parent, because leave() looks at parentWidget() to tell
    // whether it runs in a dialog. It also owns the screen, which is destroyed when d goes out of
    // scope.
    auto* screen = new TF_S_XS_TH(db, &d);
    lay->addWidget(screen);
    // The constructor has already searched once with today's dates; this second search replaces
    // the view with the preset one before the dialog is shown.
    screen->preset(p);
    d.resize(1000, 640);
    d.exec();
}

// Ends the screen in whichever way it was opened: a dialog is rejected, which returns from exec()
// in showModal(), and a docked form is closed through the screen registry.
void TF_S_XS_TH::leave()
{
    if (auto* dialog = qobject_cast<QDialog*>(parentWidget())) {
        dialog->reject();
        return;
    }
    screens().CloseDockForm(this);
}

void TF_S_XS_TH::closeEvent(QCloseEvent* e)
{
    // Covers the detail grid as well as the four tab grids, under the key that grid() gave to
    // keepLayout.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5}) g->saveLayout(kForm);
    QWidget::closeEvent(e);
}

void registerSalesQueryScreens()
{
    // The connection is fetched when a screen is opened, not at registration, so registering needs
    // no database yet. Both names below share this factory and open the same screen.
    const ScreenFactory make = [](const OpenRequest& q) -> QWidget* { return new TF_S_XS_TH(DM()->ADOConnection1(), q.parent); };
    screens().registerScreen(S("F_S_XS_TH"), make);
    screens().registerScreen(S("TF_S_XS_TH"), make);
}

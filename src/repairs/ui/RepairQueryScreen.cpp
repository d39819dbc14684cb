/*
 * Builds the query dialog and keeps its four tabs working from one shared array, tabs. buildTab()
 * creates a tab's filters, grid and menu and stores the widgets in its entry; filter() later reads
 * them into a query filter, and runQuery() hands that to the matching Repairs query and puts the
 * rows into the grid. The jump methods write into another tab's filters, run its query and then
 * show it. A tab must therefore be built before it is queried or jumped to.
 */
#include "RepairQueryScreen.h"

#include "RepairWidgets.h"

#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ReportFrame.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "session/Operators.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace RepairWidgets;
using Footer = GridColumn::Footer;

namespace {

// The caption for no restriction sits at index 0 and is preselected. filter() passes the current
// text on as it stands, so the query receives this very caption, such as 所有员工, when nothing was
// chosen.
QComboBox* choice(QWidget* parent, const QString& all, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setMinimumWidth(100);
    c->addItem(all);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

// Columns shown only through the column chooser.
const QStringList& hiddenFields(TF_wx_cx::Page page)
{
    static const QStringList orders{"W_Name", "pj_je", "wx_je", "Other_je"}, labour{"P_ID"}, parts{"W_Name"}, none;
    switch (page) {
    case TF_wx_cx::Orders: return orders;
    case TF_wx_cx::Labour: return labour;
    case TF_wx_cx::Parts: return parts;
    default: return none;
    }
}

// On the three document tabs the first column's footer holds the caption 记录数： (set by col()) and
// the second one's the row count, so the two read as one text. Unit prices carry no footer sum.
std::vector<GridColumn> columnsOf(TF_wx_cx::Page page)
{
    switch (page) {
    case TF_wx_cx::Orders:
        return {col("id", "单据号", 150, "", Footer::Text), col("Date_Time", "维修日期", 140, "", Footer::Count), col("C_Name", "客户名称", 120),
                col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 70), col("CarNO", "车牌号码", 80),
                col("CType", "品牌车型", 80), col("pj_je", "配件费用", 80, "0.00", Footer::Sum),
                col("wx_je", "维修费用", 80, "0.00", Footer::Sum), col("Other_je", "其它费用", 80, "0.00", Footer::Sum),
                col("YS_je", "应收金额", 80, "0.00", Footer::Sum), col("SS_je", "实收金额", 80, "0.00", Footer::Sum),
                col("YH_je", "优惠金额", 70, "0.00", Footer::Sum), col("qk", "欠款金额", 80, "0.00", Footer::Sum),
                col("HK_Date_Time", "还款日期", 90), col("lr", "本单利润", 80, "0.00", Footer::Sum), col("Settlement", "付款方式", 70),
                col("InvoiceNO", "发票号", 80), col("bz", "备注", 120)};
    case TF_wx_cx::Labour:
        return {col("id", "单据号", 150, "", Footer::Text), col("Date_Time", "维修日期", 140, "", Footer::Count), col("DW_Name", "客户名称", 120),
                col("P_ID", "项目编码", 80), col("R_Name", "维修项目名称", 140), col("sl", "标准工时", 70, "0.00", Footer::Sum),
                col("ze", "工时费", 80, "0.00", Footer::Sum), col("Personnel_Name_wx", "主修人", 70), col("CarNO", "车牌号码", 80),
                col("CType", "品牌车型", 80)};
    case TF_wx_cx::Parts:
        return {col("id", "单据号", 150, "", Footer::Text), col("Date_Time", "维修日期", 140, "", Footer::Count), col("DW_Name", "客户名称", 120),
                col("W_Name", "仓库名称", 80), col("P_ID", "配件编码", 90), col("P_Name", "配件名称", 140), col("P_Unit", "单位", 50),
                col("dj", "售价", 70, "0.00"), col("sl", "销售数量", 70, "0", Footer::Sum), col("zje", "总金额", 80, "0.00", Footer::Sum),
                col("lr", "利润", 80, "0.00", Footer::Sum), col("Personnel_Name", "经办人", 70), col("CarNO", "车牌号码", 80),
                col("CType", "品牌车型", 80)};
    case TF_wx_cx::Performance:
        return {col("Personnel_Name_wx", "维修员工", 120), col("cs", "维修次数", 80, "0", Footer::Sum),
                col("zsl", "标准工时", 90, "0.00", Footer::Sum), col("zje", "工时费", 90, "0.00", Footer::Sum),
                col("tcje", "提成金额", 90, "0.00", Footer::Sum)};
    }
    return {};
}

}  // namespace

TF_wx_cx::TF_wx_cx(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Set before the tabs are built, because buildTab() passes this name to the grids'
    // keepLayout().
    setObjectName(S("F_wx_cx"));
    setWindowTitle(S("维修查询"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    // Built in the order of the Page values: the jumps use a Page as the tab index in
    // PageControl1.
    buildTab(Orders, "维修单查询");
    buildTab(Labour, "维修项目查询");
    buildTab(Parts, "维修用料查询");
    buildTab(Performance, "维修员工业绩");
    (new QVBoxLayout(this))->addWidget(PageControl1);
    resize(1100, 600);
    // Runs last, since it reads the widgets of the Orders tab, CheckBox1 among them.
    runQuery(Orders);
}

void TF_wx_cx::buildTab(Page page, const char* title)
{
    auto* w = new QWidget(PageControl1);
    ReportFrame::Parts parts;
    parts.text = false;
    parts.partner = false;
    Tab& t = tabs[page];
    t.frame = new ReportFrame(db_, parts, w);
    const QDate today = QDate::currentDate();
    t.frame->DateTimePicker1->setDate(today);
    t.frame->DateTimePicker2->setDate(today);
    auto label = [&](const char* text) { t.frame->addFilter(new QLabel(S(text), w)); };
    auto edit = [&](const char* text, const char* hint = nullptr) {
        label(text);
        auto* e = new QLineEdit(w);
        e->setMaximumWidth(130);
        if (hint) e->setToolTip(S(hint));
        t.frame->addFilter(e);
        connect(e, &QLineEdit::returnPressed, this, [this, page] { runQuery(page); });
        return e;
    };
    auto pick = [&](const char* text, const QString& all, const QStringList& items) {
        label(text);
        QComboBox* c = choice(w, all, items);
        t.frame->addFilter(c);
        // Connected only after choice() has filled the box. Filling an empty combo box moves its
        // index to 0, and that signal would run the query while t.grid is still null.
        connect(c, &QComboBox::currentIndexChanged, this, [this, page] { runQuery(page); });
        return c;
    };
    const QString allStaff = S("所有员工"), allModels = S("所有类型");
    // This tab gets a technician box only; its other filter pointers stay null, which filter()
    // tests for.
    if (page == Performance) {
        t.person = pick("维修员工：", allStaff, Repairs::repairTechnicians(db_));
    } else {
        t.person = pick(page == Labour ? "主修人：" : "经办人：", allStaff,
                        page == Labour ? Repairs::repairTechnicians(db_) : Operators::activeClerks(db_));
        label("客户名称：");
        t.customer = new QComboBox(w);
        t.customer->setEditable(true);
        t.customer->setMinimumWidth(120);
        t.customer->addItems(Repairs::activeCustomerNames(db_));
        // Filling the list selects its first name; clearing index and text keeps the tab from
        // opening with one customer preset.
        t.customer->setCurrentIndex(-1);
        t.customer->setEditText(QString());
        if (page != Orders) t.customer->setToolTip(S("可以输入客户编号、名称、名称简码进行查询"));
        t.frame->addFilter(t.customer);
        // lineEdit() exists only once the box is editable, so this must follow setEditable(true).
        connect(t.customer->lineEdit(), &QLineEdit::returnPressed, this, [this, page] { runQuery(page); });
        t.plate = edit("车牌号码：");
        t.number = edit(page == Orders ? "单据号码：" : "维修单号：");
        t.model = pick("品牌车型：", allModels, Repairs::repairModels(db_));
        if (page == Labour) t.goods = edit("维修项目：", "可以输入维修项目编码、名称、名称简码查询");
        if (page == Parts) t.goods = edit("配件名称：", "可以输入配件编码、名称、名称简码查询");
        if (page == Orders) {
            CheckBox1 = makeCheck(w, "CheckBox1", S("显示所有欠款单据"));
            t.frame->addFilter(CheckBox1);
            connect(CheckBox1, &QCheckBox::clicked, this, [this] { runQuery(Orders); });
        }
    }
    t.grid = new DataGrid(w);
    t.grid->setObjectName(QStringLiteral("DBGridEh%1").arg(int(page) + 1));
    t.grid->setColumns(columnsOf(page));
    // Reads the columns back from the grid, so it must follow setColumns(). On Orders it hides
    // indexes 3, 7, 8 and 9.
    for (size_t c = 0; c < t.grid->columns().size(); ++c)
        if (hiddenFields(page).contains(t.grid->columns()[c].field)) t.grid->setColumnVisible(int(c), false);
    if (page != Performance) t.grid->setFrozenColumns(2);
    t.grid->setFilterRowVisible(true);
    t.grid->setTitle(S(title));
    t.grid->keepLayout(objectName());
    t.frame->body()->addWidget(t.grid, 1);
    (new QVBoxLayout(w))->addWidget(t.frame);
    PageControl1->addTab(w, S(title));

    // With no rows the frame gets a null grid. title is captured as a bare pointer, so buildTab()
    // needs text that outlives the dialog, as the string literals in the constructor do.
    t.frame->setTarget([g = t.grid] { return g->rowCount() > 0 ? g : nullptr; }, [title] { return S(title); });
    t.frame->setQuery([this, page] { runQuery(page); });
    connect(t.frame->SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);
    QMenu* menu = t.frame->addGridMenu(t.grid);
    // A Performance row sums up one technician and has no id column, so there is no single order
    // to show.
    if (page != Performance) {
        QPushButton* b = t.frame->addButton("ViewButton", S("查看单据"));
        connect(b, &QPushButton::clicked, this, [this, page] { view(page); });
        menu->addAction(S("查看单据"), this, [this, page] { view(page); });
        connect(t.grid, &DataGrid::rowDoubleClicked, this, [this, page](int) { view(page); });
    }
    // A tab offers no jump to itself: Orders leads to both line tabs, Labour to Parts and Parts to
    // Labour.
    if (page == Orders || page == Parts)
        menu->addAction(S("查看该单的维修项目"), this, [this, page] { showOrderLines(page, Labour); });
    if (page == Orders || page == Labour)
        menu->addAction(S("查看该单的用料"), this, [this, page] { showOrderLines(page, Parts); });
    if (page == Performance) {
        menu->addAction(S("查看该员工的维修项目"), this, &TF_wx_cx::showTechnicianLabour);
        connect(t.grid, &DataGrid::rowDoubleClicked, this, [this](int) { showTechnicianLabour(); });
    }
}

Repairs::RepairQueryFilter TF_wx_cx::filter(Page page) const
{
    const Tab& t = tabs[page];
    Repairs::RepairQueryFilter f;
    f.from = t.frame->DateTimePicker1->date();
    f.to = t.frame->DateTimePicker2->date();
    f.person = t.person->currentText();
    if (t.customer) f.customer = t.customer->currentText();
    if (t.plate) f.plate = t.plate->text();
    if (t.number) f.number = t.number->text();
    if (t.model) f.model = t.model->currentText();
    if (t.goods) f.goods = t.goods->text();
    // CheckBox1 belongs to Orders; the page is tested first so that the box's state does not reach
    // the other tabs' queries.
    f.debtsOnly = page == Orders && CheckBox1->isChecked();
    return f;
}

void TF_wx_cx::runQuery(Page page)
{
    const Repairs::RepairQueryFilter f = filter(page);
    DataGrid* g = tabs[page].grid;
    switch (page) {
    case Orders: g->setResultSet(Repairs::repairOrders(db_, f)); break;
    case Labour: g->setResultSet(Repairs::repairLabour(db_, f)); break;
    case Parts: g->setResultSet(Repairs::repairParts(db_, f)); break;
    case Performance: g->setResultSet(Repairs::repairPerformance(db_, f)); break;
    }
    // view() and the jumps need a current row, so the first is chosen when the new rows come
    // without one.
    if (g->rowCount() > 0 && g->currentRow() < 0) g->setCurrent(0);
}

void TF_wx_cx::view(Page page)
{
    DataGrid* g = tabs[page].grid;
    if (page == Performance || g->rowCount() == 0 || g->currentRow() < 0) return;
    ReportHost host(window());
    // On the Labour and Parts tabs id is the number of the order the line belongs to, so the same
    // call prints the whole order from any of the three tabs.
    host.load(ReportRoutines::gather(ReportRoutines::Routine::WXD, db_, g->currentValue(S("id")).toString()));
    // gather() sets no 操作员 for a repair order, so it is added here, before the report is shown.
    host.setVariable(S("操作员"), session().UseName);
    host.ShowReport();
}

// The target must have a number box, so Performance cannot be passed as to: its number pointer is
// null. The target's other filters keep their values and still apply.
void TF_wx_cx::showOrderLines(Page from, Page to)
{
    DataGrid* g = tabs[from].grid;
    if (g->rowCount() == 0 || g->currentRow() < 0) return;
    Tab& t = tabs[to];
    // setText() does not emit returnPressed, so this line starts no query; the one below runs when
    // the period is set too.
    t.number->setText(g->currentValue(S("id")).toString());
    t.frame->DateTimePicker1->setDate(tabs[from].frame->DateTimePicker1->date());
    t.frame->DateTimePicker2->setDate(tabs[from].frame->DateTimePicker2->date());
    runQuery(to);
    PageControl1->setCurrentIndex(to);
}

void TF_wx_cx::showTechnicianLabour()
{
    DataGrid* g = tabs[Performance].grid;
    if (g->rowCount() == 0 || g->currentRow() < 0) return;
    Tab& t = tabs[Labour];
    t.frame->DateTimePicker1->setDate(tabs[Performance].frame->DateTimePicker1->date());
    t.frame->DateTimePicker2->setDate(tabs[Performance].frame->DateTimePicker2->date());
    {
        // Changing the index would otherwise run the Labour query at once through the slot pick()
        // connected. The block ends with these braces, before the one query that is wanted.
        const QSignalBlocker block(t.person);
        const int i = t.person->findText(g->currentValue(S("Personnel_Name_wx")).toString());
        // A technician no longer in the list: no entry matches, nothing is found.
        if (i >= 0) t.person->setCurrentIndex(i);
        else {
            // An editable box can hold a name its list lacks, and filter() then reads that name
            // through currentText(). setCurrentIndex(-1) clears the text, so setEditText() comes
            // last. The box stays editable afterwards.
            t.person->setEditable(true);
            t.person->setCurrentIndex(-1);
            t.person->setEditText(g->currentValue(S("Personnel_Name_wx")).toString());
        }
    }
    runQuery(Labour);
    PageControl1->setCurrentIndex(Labour);
}

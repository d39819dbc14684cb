/*
 * Finds saved documents, shows the lines of the current one and passes a chosen or deleted one to
 * the OpenSheet functions, which return a refusal text or nothing. Commands start from the visible
 * tab: its index becomes an OpenSheet::Tab, and that picks both the grid to read and the query to
 * run. A search refills the held list and the visible list, then the shared detail grid. A
 * successful choice either closes the dialog or opens the line chooser on the same id, whose
 * acceptance closes both. The constructor runs no search, so DocZt can still be set before the
 * first one.
 */
#include "OpenTempSheet.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/PeriodShortcuts.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

using OpenSheet::Tab;

namespace {

// Kept as a function-local static, so it is built on first use and shared by every sheet dialog in
// the process. An empty function means the chooser runs modally.
std::function<void(QDialog&)>& chooserHook()
{
    static std::function<void(QDialog&)> hook;
    return hook;
}

// A Text footer gets the caption for a record count. The lists put it under their first column and
// a Count footer under the second, so the two cells read as one phrase, such as the caption
// followed by 12.
GridColumn col(const char* field, const char* title, int width, const char* format = "", GridColumn::Footer footer = GridColumn::Footer::None)
{
    GridColumn c = GridColumn::of(field, title, width, format);
    c.footer = footer;
    if (footer == GridColumn::Footer::Text) c.footerText = S("记录数：");
    return c;
}

constexpr auto kText = GridColumn::Footer::Text;
constexpr auto kCount = GridColumn::Footer::Count;
constexpr auto kSum = GridColumn::Footer::Sum;

// The parent widget owns the grid. The key field is id because showDetail, choose and remove all
// read the document number of a row under that name.
DataGrid* grid(QWidget* parent, const char* name, std::vector<GridColumn> cols)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumns(std::move(cols));
    g->model()->setKeyField(S("id"));
    return g;
}

QDateEdit* dateBox(QWidget* parent)
{
    auto* d = new QDateEdit(periodToday(), parent);
    d->setDisplayFormat(S("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    // Starts disabled to match the unticked CheckBox1; its toggled handler enables both date boxes
    // and the period menu together.
    d->setEnabled(false);
    // Room for the whole date beside the drop-down arrow.
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(S("0000-00-00")) + 36);
    return d;
}

}  // namespace

// Replaces the hook for all later choices; passing an empty function brings the modal chooser
// back.
void TF_OpenTempSheet::setChooserHook(std::function<void(QDialog&)> hook) { chooserHook() = std::move(hook); }

TF_OpenTempSheet::TF_OpenTempSheet(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_OpenTempSheet"));
    setWindowTitle(S("打开单据"));
    auto* lay = new QVBoxLayout(this);

    SpeedButton6 = makeButton(this, "SpeedButton6", S("查询"));
    SpeedButton6->setToolTip(S("快捷键是：F2"));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("选中"));
    SpeedButton1->setToolTip(S("快捷键是：F3"));
    SpeedButton2 = makeButton(this, "SpeedButton2", S("删除"));
    SpeedButton2->setToolTip(S("快捷键是：F4"));
    SpeedButton3 = makeButton(this, "SpeedButton3", S("退出"));
    SpeedButton3->setToolTip(S("快捷键是：Esc"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton3}) bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);

    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    PartnerLabel = new QLabel(S("供货商："), this);
    ComboBox1 = new QComboBox(this);
    // The boxes are editable and filter() reads their current text, so a typed name works even
    // when it is not in the list.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(130);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(90);
    CheckBox1 = makeCheck(this, "CheckBox1", S("查询时间"));
    DateTimePicker1 = dateBox(this);
    DateTimePicker2 = dateBox(this);
    MoreButton = makeButton(this, "SpeedButton4", S("更多查询"));
    MoreButton->setEnabled(false);
    auto* periods = new QMenu(MoreButton);
    for (const QString& p : {S("今天"), S("昨天"), S("本周"), S("本月"), S("本年"), S("所有")})
        periods->addAction(p, this, [this, p] {
            // The "all" entry is still a date range, 2000-01-01 to today, because the menu is
            // enabled only while CheckBox1 is ticked and filter() then sets byDate. The other
            // entries let applyPeriod set the two dates and hand it the search as a callback.
            if (p == S("所有")) {
                DateTimePicker1->setDate(QDate(2000, 1, 1));
                DateTimePicker2->setDate(periodToday());
                SpeedButton6Click();
                return;
            }
            applyPeriod(p, DateTimePicker1, DateTimePicker2, [this] { SpeedButton6Click(); });
        });
    MoreButton->setMenu(periods);
    CheckBox2 = makeCheck(this, "CheckBox2", S("显示已过账单据"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("单据号："), this));
    row->addWidget(Edit1);
    row->addWidget(PartnerLabel);
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(S("经办人："), this));
    row->addWidget(ComboBox2);
    lay->addLayout(row);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(CheckBox1);
    row2->addWidget(DateTimePicker1);
    row2->addWidget(new QLabel(S("至"), this));
    row2->addWidget(DateTimePicker2);
    row2->addWidget(MoreButton);
    row2->addWidget(CheckBox2);
    row2->addStretch();
    lay->addLayout(row2);

    PageControl1 = new QTabWidget(this);
    // Built apart from the others because its editor has to be changed to a check box before the
    // column goes into the list.
    GridColumn posted = col("SaveZT", "是否已过账", 70);
    posted.editor = GridColumn::Editor::Check;
    DBGridEh1 = grid(this, "DBGridEh1",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "日期", 130, "", kCount), col("Provide_Name", "供货商名称", 130),
                      col("Personnel_Name", "经办人", 60), col("zsl", "商品总数", 70, "0.00", kSum), col("zje", "单据总额", 90, "0.00", kSum),
                      posted, col("dj_bz", "备注", 100)});
    DBGridEh2 = grid(this, "DBGridEh2",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "进货日期", 130, "", kCount), col("Provide_Name", "供货商名称", 130),
                      col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 60), col("bz", "备注", 100)});
    DBGridEh3 = grid(this, "DBGridEh3",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "进货日期", 130, "", kCount), col("C_Name", "客户名称", 130),
                      col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 60), col("bz", "备注", 100)});
    DBGridEh4 = grid(this, "DBGridEh4",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "日期", 130, "", kCount), col("C_Name", "客户名称", 110),
                      col("CarNO", "车牌号码", 80), col("C_Type", "车型", 60), col("Personnel_Name", "经办人", 60),
                      col("pj_je", "商品估价", 70, "0.00", kSum), col("wx_je", "维修估价", 70, "0.00", kSum),
                      col("Other_je", "其它费用", 70, "0.00", kSum), col("zje", "费用合计", 80, "0.00", kSum)});
    DBGridEh5 = grid(this, "DBGridEh5",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "日期", 130, "", kCount), col("Provide_Name", "供货商名称", 120),
                      col("W_Name", "收货仓库", 80), col("Personnel_Name", "经办人", 60), col("zsl", "商品总数", 70, "0.00", kSum),
                      col("zje", "订货总额", 90, "0.00", kSum), col("yfje", "预付金额", 80, "0.00", kSum), col("dj_bz", "备注", 90)});
    DBGridEh7 = grid(this, "DBGridEh7",
                     {col("id", "单据号", 130, "", kText), col("Date_Time", "日期", 130, "", kCount), col("C_Name", "客户名称", 120),
                      col("W_Name", "出货仓库", 80), col("Personnel_Name", "经办人", 60), col("zsl", "商品总数", 70, "0.00", kSum),
                      col("zje", "订货总额", 90, "0.00", kSum), col("yfje", "预付金额", 80, "0.00", kSum), col("dj_bz", "备注", 90)});
    // The order of these calls must match the Page enum and the table in currentTab(), since both
    // work by tab index. Index 4 is DBGridEh5 and index 5 is DBGridEh7; DBGridEh6 is skipped
    // because it shows the lines below the tabs.
    PageControl1->addTab(DBGridEh1, S("临时保存单据"));
    PageControl1->addTab(DBGridEh2, S("进货单"));
    PageControl1->addTab(DBGridEh3, S("销售单"));
    PageControl1->addTab(DBGridEh4, S("估价单"));
    PageControl1->addTab(DBGridEh5, S("采购订单"));
    PageControl1->addTab(DBGridEh7, S("销售订单"));
    // The two order pages stay hidden until a caller shows them through setPageVisible.
    PageControl1->setTabVisible(PurchaseOrders, false);
    PageControl1->setTabVisible(SalesOrders, false);
    lay->addWidget(PageControl1, 3);

    DetailBox = new QGroupBox(S("临时保存单据明细"), this);
    auto* dl = new QVBoxLayout(DetailBox);
    DetailId = new QLabel(DetailBox);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(S("单据号："), DetailBox));
    idRow->addWidget(DetailId, 1);
    dl->addLayout(idRow);
    // One grid shows the lines for whichever tab is current, so its columns do not change with the
    // tab.
    DBGridEh6 = grid(DetailBox, "DBGridEh6",
                     {col("P_ID", "商品编号", 80, "", kText), col("P_Name", "商品名称", 150, "", kCount), col("P_Unit", "单位", 40),
                      col("ys", "颜色", 50), col("ch", "串号", 120), col("dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "1.000"),
                      col("sl", "数量", 60, "0.00", kSum), col("zje", "总金额", 80, "0.00", kSum)});
    dl->addWidget(DBGridEh6);
    lay->addWidget(DetailBox, 2);
    auto* status = new QLabel(S("  F2-查询 F3-选中 F4-删除 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status);
    resize(860, 600);

    // The six list grids are wired alike, and their handlers act on the current tab instead of the
    // grid that sent the signal. A new list grid has to be added here as well as in list() and
    // currentTab().
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh7}) {
        connect(g, &DataGrid::currentRowChanged, this, [this] { showDetail(); });
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
        auto* m = new QMenu(this);
        m->addAction(S("选中"), this, &TF_OpenTempSheet::choose);
        m->addAction(S("删除"), this, &TF_OpenTempSheet::remove);
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports this position in viewport coordinates, so it is mapped through the
        // viewport; mapping through the view would shift the menu by the header sizes.
        connect(g->view(), &QWidget::customContextMenuRequested, this, [g, m](const QPoint& p) { m->popup(g->view()->viewport()->mapToGlobal(p)); });
    }
    // Connected only after the pages were added and hidden. Adding the first tab already changes
    // the current index, and a search at that point would reach showDetail() while DetailBox is
    // still null.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        SpeedButton6Click();
    });
    // Uses toggled, which also fires when code sets the box, so the date controls follow it in
    // either case.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
        MoreButton->setEnabled(on);
    });
    // Uses clicked, which fires for the user only, so code can preset this box without starting a
    // search.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_OpenTempSheet::SpeedButton6Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_OpenTempSheet::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_OpenTempSheet::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_OpenTempSheet::remove);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({Edit1, ComboBox1, ComboBox2}, SpeedButton6, this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, [this] { SpeedButton6Click(); });
    keys->bind(Qt::Key_F3, [this] { choose(); });
    keys->bind(Qt::Key_F4, [this] { remove(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

void TF_OpenTempSheet::setPageVisible(Page page, bool visible) { PageControl1->setTabVisible(page, visible); }

// Changes captions only: the column keeps its field Provide_Name. Index 2 relies on the column
// order given to DBGridEh1 in the constructor, so a column inserted before it would receive the
// customer title instead.
void TF_OpenTempSheet::setCustomerCaptions()
{
    PartnerLabel->setText(S("客户名称："));
    std::vector<GridColumn> cols = DBGridEh1->columns();
    cols[2].title = S("客户名称");
    DBGridEh1->setColumns(cols);
}

OpenSheet::Tab TF_OpenTempSheet::currentTab() const
{
    static const Tab tabs[] = {Tab::Held, Tab::Receipts, Tab::Sales, Tab::Quotations, Tab::PurchaseOrders, Tab::SalesOrders};
    // currentIndex() is -1 when no tab is current; the clamp turns that into 0, the held list, and
    // keeps the index inside the table of six.
    return tabs[std::clamp(PageControl1->currentIndex(), 0, 5)];
}

DataGrid* TF_OpenTempSheet::list(Tab tab) const
{
    switch (tab) {
    case Tab::Held: return DBGridEh1;
    case Tab::Receipts: return DBGridEh2;
    case Tab::Sales: return DBGridEh3;
    case Tab::Quotations: return DBGridEh4;
    case Tab::PurchaseOrders: return DBGridEh5;
    case Tab::SalesOrders: return DBGridEh7;
    }
    // Reached only by a value outside the enumerators; it keeps the result a valid grid.
    return DBGridEh1;
}

DataGrid* TF_OpenTempSheet::currentList() const { return list(currentTab()); }

// Takes a snapshot of the search controls. The dates are filled in even when the date box is
// unticked, so byDate has to be consulted before from and to are used. The chain comes from the
// session, not from a control.
OpenSheet::Filter TF_OpenTempSheet::filter() const
{
    OpenSheet::Filter f;
    f.id = Edit1->text();
    f.partner = ComboBox1->currentText();
    f.clerk = ComboBox2->currentText();
    f.byDate = CheckBox1->isChecked();
    f.from = DateTimePicker1->date().toString(S("yyyy-MM-dd"));
    f.to = DateTimePicker2->date().toString(S("yyyy-MM-dd"));
    f.withPosted = CheckBox2->isChecked();
    f.chainId = session().ChainID;
    return f;
}

// Refreshes the held list whatever tab is showing, then the visible list if it is another one. On
// the sales tab this means two queries with the same filter, one into DBGridEh1 and one into
// DBGridEh3. The remaining lists keep their old rows until their tab is selected, which runs the
// search again.
void TF_OpenTempSheet::SpeedButton6Click()
{
    WaitCursor wait;
    const OpenSheet::Filter f = filter();
    try {
        DBGridEh1->setResultSet(OpenSheet::search(db_, Tab::Held, DocZt, f));
        // Hidden tabs stay empty.
        const Tab shown = currentTab();
        if (shown != Tab::Held && PageControl1->isTabVisible(PageControl1->currentIndex()))
            list(shown)->setResultSet(OpenSheet::search(db_, shown, DocZt, f));
    } catch (const std::exception& e) {
        // If the held query throws, the second one is skipped and both grids keep their previous
        // rows; if the second throws, the held list is already new.
        messages().info(QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the lines shown belong to the row that is current now.
    showDetail();
}

void TF_OpenTempSheet::showDetail()
{
    const Tab tab = currentTab();
    DataGrid* g = currentList();
    DetailBox->setTitle(OpenSheet::detailTitle(tab));
    // Quotations are listed without a line view, so the whole box disappears on that tab.
    DetailBox->setVisible(tab != Tab::Quotations);
    // An empty list or no current row gives an empty id, which skips the query below and clears
    // the detail grid instead of leaving the lines of the former row.
    const QString id = g->rowCount() && g->currentRow() >= 0 ? g->currentValue(S("id")).toString() : QString();
    const ResultSet lines = id.isEmpty() ? ResultSet() : OpenSheet::detail(db_, tab, id);
    DBGridEh6->setResultSet(lines);
    // The number appears only together with lines; a selected document without any leaves the
    // label blank.
    DetailId->setText(lines.rowCount() ? id : QString());
}

// Runs in two stages: OpenSheet::choose may refuse the row, and only then are its lines offered in
// the chooser. Accepting the chooser accepts this dialog; cancelling it returns to the list so
// another document can be picked.
void TF_OpenTempSheet::choose()
{
    const Tab tab = currentTab();
    DataGrid* g = currentList();
    const ResultSetPtr rows = g->model()->resultSet();
    // The result set is indexed by its own rows, not by the grid's, so the current row is
    // translated first. With nothing selected the row is -1.
    const int row = g->rowCount() && g->currentRow() >= 0 ? g->model()->sourceRow(g->currentRow()) : -1;
    // Called even with row -1, so the answer for a missing selection can come from the same place
    // as the other refusals.
    const QString refusal = OpenSheet::choose(db_, tab, DocZt, rows ? *rows : ResultSet(), row, session().UseName);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // On the held tab the cursor goes back to the document number, ready for another search.
        if (tab == Tab::Held) Edit1->setFocus();
        return;
    }
    // Covers the case of no selection and no refusal; past this point the row is a valid index for
    // rows->at.
    if (row < 0) return;
    // A quotation has no line selection and is taken whole.
    if (tab == Tab::Quotations) {
        accept();
        return;
    }
    TF_OpenTempSP chooser(db_, session().UseName, rows->at(row, S("id")).toString(), this);
    int result;
    if (chooserHook()) {
        // The hook has to call accept() or reject() on the dialog it gets. If it calls neither,
        // result() is still 0, which equals Rejected and counts as a cancel.
        chooserHook()(chooser);
        result = chooser.result();
    } else {
        result = chooser.exec();
    }
    if (result == QDialog::Accepted) accept();
}

void TF_OpenTempSheet::remove()
{
    const Tab tab = currentTab();
    DataGrid* g = currentList();
    QString refusal;
    // These three tabs are sent on without an id, a rights check or a question. The text that
    // comes back is shown at the end, and the lists are not reloaded.
    if (tab == Tab::Receipts || tab == Tab::Sales || tab == Tab::Quotations) {
        refusal = OpenSheet::remove(db_, tab, DocZt, QString());
    } else {
        if (g->rowCount() == 0 || g->currentRow() < 0) return;
        const OpenSheet::Right right = OpenSheet::deleteRight(tab, DocZt);
        // The right is checked before the question, so an operator without it is not asked to
        // confirm something that would then be denied.
        if (right.needed() && !Rights::held(right.group, right.pos)) {
            messages().info(Rights::deniedText());
            return;
        }
        if (!messages().question(OpenSheet::deleteQuestion(tab))) return;
        refusal = OpenSheet::remove(db_, tab, DocZt, g->currentValue(S("id")).toString());
        // A new search follows only a successful deletion; after a refusal the row stays selected
        // under the message.
        if (refusal.isEmpty()) SpeedButton6Click();
    }
    if (!refusal.isEmpty()) messages().info(refusal);
}

// ---------------------------------------------------------------------------

TF_OpenTempSP::TF_OpenTempSP(DbConnection& db, const QString& useName, const QString& id, QWidget* parent)
    : QDialog(parent), db_(db), useName_(useName), id_(id)
{
    setObjectName(S("F_OpenTempSP"));
    setWindowTitle(S("选择要打开的商品信息"));
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(S("要下边列表中选择要打开的商品，并且可以修改商品的数量"), this);
    auto* bl = new QVBoxLayout(box);
    // Select_zt and t_sl are the two columns opened for editing here. commit() treats any field
    // other than Select_zt as a quantity, so making a further column editable needs its own branch
    // there.
    GridColumn tick = col("Select_zt", "选择", 40);
    tick.editor = GridColumn::Editor::Check;
    tick.readOnly = false;
    GridColumn qty = col("t_sl", "数量", 70, "0.00", kSum);
    qty.readOnly = false;
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({tick, col("P_ID", "商品编号", 80, "", kText), col("P_Name", "商品名称", 150, "", kCount), col("T_P_Unit", "单位", 40),
                           col("ys", "颜色", 50), col("ch", "串号", 120), col("DJ", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "1.000"), qty,
                           col("zje", "总金额", 80, "0.00", kSum)});
    // Chooser lines are keyed by Auto_ID, which is why this grid is not made with grid(), where
    // the key would be id.
    DBGridEh1->model()->setKeyField(S("Auto_ID"));
    DBGridEh1->view()->setStyleSheet(QString());
    DBGridEh1->setCommitHandler([this](const GridEdit& e) { return commit(e); });
    DBGridEh1->setReloadHandler([this] { reload(); });
    bl->addWidget(DBGridEh1);
    CheckBox1 = makeCheck(box, "CheckBox1", S("全部选中"));
    // Set before the connection below, which moreover listens to clicked, so the initial tick
    // writes nothing to the database.
    CheckBox1->setChecked(true);
    bl->addWidget(CheckBox1);
    lay->addWidget(box, 1);
    auto* row = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", S("确定(F5)"));
    Button2 = makeButton(this, "Button2", S("取消(Ecs)"));
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Writes the new state for the operator's lines first and then reloads, so the grid shows what
    // was stored. Ticking single lines does not change this box.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        OpenSheet::tickAll(db_, useName_, on);
        reload();
    });
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { accept(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    resize(780, 420);
    // Comes last because the columns, key field and handlers must be in place before rows arrive.
    reload();
}

// Reads the lines of this operator and this document again, replacing whatever the grid was
// showing.
void TF_OpenTempSP::reload() { DBGridEh1->setResultSet(OpenSheet::chooserLines(db_, useName_, id_)); }

// Stores one edited cell at once, so the lines are already up to date when the dialog is accepted.
// Returns true only if the value was stored; a refusal or an exception shows a message and returns
// false.
bool TF_OpenTempSP::commit(const GridEdit& e)
{
    try {
        if (e.field == S("Select_zt")) {
            OpenSheet::tick(db_, e.autoId.toInt(), e.value.toInt() != 0);
            return true;
        }
        // Passes the text as typed instead of a parsed number, so setQuantity can judge the input
        // and explain a refusal.
        const QString refusal = OpenSheet::setQuantity(db_, e.autoId.toInt(), e.text);
        if (!refusal.isEmpty()) {
            messages().info(refusal);
            // Puts the stored quantity back in place of the refused one.
            reload();
            return false;
        }
        return true;
    } catch (const std::exception& ex) {
        messages().info(QString::fromUtf8(ex.what()));
        return false;
    }
}

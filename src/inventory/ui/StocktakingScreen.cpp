/*
 * Takes a stock count from a new sheet to the corrected stock. The warehouse, date and number in
 * three labels of TF_KcPd identify the open sheet: setHeader writes them, header() reads them
 * back, and OpenPDD loads the rows that belong to them. Dialogs that create, open or import a
 * sheet work on the screen through a pointer, and must set the header before they call OpenPDD.
 * Typed counts go to the database at once, whereas handler and note wait for saving, closing or
 * posting. Saving, voiding and posting end by clearing the screen. A second tab queries earlier
 * sheets.
 */
#include "StocktakingScreen.h"

#include "StockScreenParts.h"

#include "core/Messages.h"
#include "goods/ui/GoodsPickers.h"
#include "kit/Spreadsheet.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "session/DataModule.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace StockUi;

namespace {


// Returns an empty box. Qt selects the first entry when items are added to an empty list, so a
// caller that wants no choice at the start has to set index -1 after addItems.
QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(100);
    return c;
}

// The ten columns of a sheet's rows, as both grids show them.
std::vector<GridColumn> rowColumns()
{
    const auto sum = [](const char* f, const char* t, int w) { return sumColumn(f, t, w); };
    // The counted quantity is the one column opened for typing. The commit handler in TF_KcPd
    // relies on this: it stores an edited value as the count without looking at the column, so a
    // second editable column would need a check there.
    GridColumn count = sum("PD_SL", "盘点数量", 75);
    count.readOnly = false;
    // The footer caption under the first column belongs to the row count under the second, so
    // these two should stay next to each other.
    return {firstColumn("P_ID", "商品编码", 100),
            countColumn("P_Name", "商品名称", 160),
            GridColumn::of("T_P_Unit", "单位", 45),
            GridColumn::of("P_Type", "型号", 80),
            sum("Part_SL", "库存数量", 75),
            GridColumn::of("Part_CB", "单价", 70, "0.00"),
            sum("Part_zje", "库存总额", 85),
            count,
            sum("yk_sl", "盈亏数量", 75),
            sum("yk_je", "盈亏金额", 85)};
}

}  // namespace

// ---------------------------------------------------------------------------

TF_kcpd_kpdd::TF_kcpd_kpdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_kcpd_kpdd"));
    setWindowTitle(S("生成空盘点单"));
    auto* lay = new QVBoxLayout(this);
    for (const char* line : {"系统将会生成空盘点单，用户可以通过“导入商品”、", "“添加商品”按钮，或在条码框后输入商品的条码，", "来添加要盘点的商品。"})
        lay->addWidget(label(this, line));
    AdvComboBox1 = combo(this, "AdvComboBox1");
    // The first warehouse is selected by this, so the box is empty just when the session's list
    // has no entry.
    AdvComboBox1->addItems(session().UseWareList);
    auto* row = new QHBoxLayout;
    row->addWidget(label(this, "选择盘点的仓库名称："));
    row->addWidget(AdvComboBox1, 1);
    lay->addLayout(row);
    QPushButton* ok = makeButton(this, "Button1", S("确定"));
    QPushButton* no = makeButton(this, "Button2", S("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    lay->addLayout(buttons);
    // OK goes through Button1Click and not straight to accept(), so N14Click can use the warehouse
    // of an accepted dialog without testing it again.
    connect(ok, &QPushButton::clicked, this, &TF_kcpd_kpdd::Button1Click);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_kcpd_kpdd::Button1Click()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(S("请先选择盘点仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_PdNew::TF_PdNew(DbConnection& db, TF_KcPd* screen) : QDialog(screen), db_(db), screen_(screen)
{
    setObjectName(QStringLiteral("F_PdNew"));
    setWindowTitle(S("新增盘点单"));
    AdvComboBox1 = combo(this, "AdvComboBox1");
    AdvComboBox1->addItems(session().UseWareList);
    AdvEdit12 = makeEdit(this, "AdvEdit12");
    AdvEdit12->setToolTip(S("可以输入商品编号、名称、名称简码"));
    AdvEdit12->setMaxLength(50);
    AdvComboBox2 = combo(this, "AdvComboBox2");
    // The box shows NoteName and codes_ keeps Child_Num in the same row order, so the box's index
    // also finds the code: the third entry, index 2, belongs to codes_[2]. Sorting or inserting in
    // one of them alone would break the pairing.
    const ResultSet classes = db.select(QStringLiteral("select NoteName, Child_Num from Part_Class order by ID"));
    for (int r = 0; r < classes.rowCount(); ++r) {
        AdvComboBox2->addItem(classes.at(r, 0).toString());
        codes_ << classes.at(r, 1).toString();
    }
    CheckBox1 = makeCheck(this, "CheckBox1", S("库存数量"));
    AdvComboBox3 = combo(this, "AdvComboBox3");
    // Button2Click passes on the index of the chosen entry, not its text, so the order of
    // comparisons() carries the meaning.
    AdvComboBox3->addItems(Stocktaking::comparisons());
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("库存金额"));
    AdvComboBox4 = combo(this, "AdvComboBox4");
    AdvComboBox4->addItems(Stocktaking::comparisons());
    AdvEdit2 = new MoneyEdit(this, 2);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    // toggled is emitted on a change only, so the starting state that matches unticked boxes has
    // to be set by hand.
    for (QWidget* w : {static_cast<QWidget*>(AdvComboBox3), static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvComboBox4),
                       static_cast<QWidget*>(AdvEdit2)})
        w->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        AdvComboBox3->setEnabled(on);
        AdvEdit1->setEnabled(on);
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        AdvComboBox4->setEnabled(on);
        AdvEdit2->setEnabled(on);
    });
    auto* grid = new QGridLayout;
    grid->addWidget(label(this, "仓库名称："), 0, 0);
    grid->addWidget(AdvComboBox1, 0, 1, 1, 2);
    grid->addWidget(label(this, "商品编号："), 1, 0);
    grid->addWidget(AdvEdit12, 1, 1, 1, 2);
    grid->addWidget(label(this, "商品类型："), 2, 0);
    grid->addWidget(AdvComboBox2, 2, 1, 1, 2);
    grid->addWidget(CheckBox1, 3, 0);
    grid->addWidget(AdvComboBox3, 3, 1);
    grid->addWidget(AdvEdit1, 3, 2);
    grid->addWidget(CheckBox2, 4, 0);
    grid->addWidget(AdvComboBox4, 4, 1);
    grid->addWidget(AdvEdit2, 4, 2);
    QPushButton* empty = makeButton(this, "Button1", S("空盘点单"));
    empty->setToolTip(S("创建一个空白的盘点单"));
    QPushButton* ok = makeButton(this, "Button2", S("确定"));
    ok->setToolTip(S("创建满足以上条件的所有商品的盘点单"));
    QPushButton* no = makeButton(this, "Button3", S("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(empty);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    connect(empty, &QPushButton::clicked, this, &TF_PdNew::Button1Click);
    connect(ok, &QPushButton::clicked, this, &TF_PdNew::Button2Click);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

// Guards both creating buttons. It has to come before Stocktaking::newSheet, which takes the
// warehouse name.
bool TF_PdNew::warehouseChosen()
{
    if (!AdvComboBox1->currentText().isEmpty()) return true;
    messages().info(S("请先选择盘点仓库！"));
    AdvComboBox1->setFocus();
    return false;
}

// Starts a sheet without goods; the conditions in the dialog are not read, and the range is shown
// as all types.
void TF_PdNew::Button1Click()
{
    if (!warehouseChosen()) return;
    screen_->setHeader(Stocktaking::newSheet(db_, AdvComboBox1->currentText()));
    screen_->AdvEdit12->setText(S("所有类型"));
    screen_->OpenPDD();
    accept();
}

// Creates the sheet, puts its header on the screen, and then adds the warehouse's goods that meet
// the conditions. The rows are added under the header just returned, so newSheet has to come
// first.
void TF_PdNew::Button2Click()
{
    if (!warehouseChosen()) return;
    const Stocktaking::Header h = Stocktaking::newSheet(db_, AdvComboBox1->currentText());
    screen_->setHeader(h);
    Stocktaking::NewConditions c;
    c.text = AdvEdit12->text().trimmed();
    // value() returns an empty string for an index outside the list, for example -1 when no
    // category is selected, where operator[] would be invalid.
    c.category = codes_.value(AdvComboBox2->currentIndex());
    // With the box unticked, operator and quantity keep the defaults of NewConditions, so a number
    // left in the disabled field does not take part. The cost condition below works the same way.
    if (CheckBox1->isChecked()) {
        c.quantityOp = AdvComboBox3->currentIndex();
        c.quantity = AdvEdit1->value();
    }
    if (CheckBox2->isChecked()) {
        c.costOp = AdvComboBox4->currentIndex();
        c.cost = AdvEdit2->value();
    }
    // The readable form of the conditions goes into the screen's range field, from where it is
    // saved with the sheet.
    screen_->AdvEdit12->setText(Stocktaking::rangeText(AdvComboBox2->currentText(), c));
    try {
        // Declared inside the try block so that it is destroyed before the catch handler shows its
        // message.
        WaitCursor wait;
        Stocktaking::addWarehouseGoods(db_, h, c, session().ChainID);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        // The dialog stays open after a failure; neither the reload nor accept() is reached.
        return;
    }
    screen_->OpenPDD();
    accept();
}

// ---------------------------------------------------------------------------

TF_OpenPD::TF_OpenPD(DbConnection& db, TF_KcPd* screen) : QDialog(screen), db_(db), screen_(screen)
{
    setObjectName(QStringLiteral("F_OpenPD"));
    setWindowTitle(S("打开盘点单"));
    AdvComboBox1 = combo(this, "AdvComboBox1");
    // The first entry of each filter list stands for no restriction, which is why the query tests
    // for an index above 0.
    refillFilterList(AdvComboBox1, S("所有仓库"), session().UseWareList);
    AdvComboBox2 = combo(this, "AdvComboBox2");
    refillFilterList(AdvComboBox2, S("所有"), Operators::names(db));
    CheckBox1 = makeCheck(this, "CheckBox1", S("盘点时间"));
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    auto* filters = new QHBoxLayout;
    filters->addWidget(label(this, "盘点仓库："));
    filters->addWidget(AdvComboBox1);
    filters->addWidget(label(this, "操作员："));
    filters->addWidget(AdvComboBox2);
    filters->addWidget(CheckBox1);
    filters->addWidget(DateTimePicker1);
    filters->addWidget(label(this, "至"));
    filters->addWidget(DateTimePicker2);
    periodButton(this, filters, DateTimePicker1, DateTimePicker2, [this] { SpeedButton6Click(); });
    // The period button is the item periodButton has just added to the row. It must be fetched
    // before addStretch, since the last item would then be a spacer and widget() would return
    // null.
    QWidget* more = filters->itemAt(filters->count() - 1)->widget();
    filters->addStretch();
    // The dates count only while the box is ticked, so they and the period button start disabled
    // and follow it.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2), more}) w->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, this, [this, more](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
        more->setEnabled(on);
    });
    QPushButton* list = toolButton(this, "SpeedButton6", "查询", "F2");
    QPushButton* del = toolButton(this, "SpeedButton4", "删除", "F3");
    QPushButton* open = toolButton(this, "SpeedButton2", "选中", "F4");
    QPushButton* quit = toolButton(this, "SpeedButton3", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {list, del, open, quit}) bar->addWidget(b);
    bar->addStretch();
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn::of("PD_ID", "单据号", 150), GridColumn::of("Date_Time", "日期", 90), GridColumn::of("W_Name", "盘点仓库", 100),
                           GridColumn::of("U_Name", "操作员", 80), GridColumn::of("Personnel_Name", "经办人", 80)});
    auto* menu = new QMenu(this);
    menu->addAction(S("选中"), this, &TF_OpenPD::SpeedButton2Click);
    menu->addAction(S("删除"), this, &TF_OpenPD::SpeedButton4Click);
    popupMenu(DBGridEh1, menu);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    auto* group = new QLabel(S("查询条件"), this);
    lay->addWidget(group);
    lay->addLayout(filters);
    lay->addWidget(DBGridEh1, 1);
    resize(820, 420);
    connect(list, &QPushButton::clicked, this, &TF_OpenPD::SpeedButton6Click);
    connect(del, &QPushButton::clicked, this, &TF_OpenPD::SpeedButton4Click);
    connect(open, &QPushButton::clicked, this, &TF_OpenPD::SpeedButton2Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { SpeedButton2Click(); });
    // activated reports a choice by the user, not a change made by code, so filling the lists
    // starts no query.
    for (QComboBox* c : {AdvComboBox1, AdvComboBox2}) connect(c, &QComboBox::activated, this, [this](int) { SpeedButton6Click(); });
    // The keys are bound to this dialog and its children, because TF_KcPd gives F2 to F4 other
    // actions.
    makeShortcut(this, Qt::Key_F2, [this] { SpeedButton6Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { SpeedButton4Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { SpeedButton2Click(); }, Qt::WidgetWithChildrenShortcut);
    // Opens the dialog with a list already shown; it has to stay last, as the query reads the
    // filters and fills the grid built above.
    SpeedButton6Click();
}

// Fills a filter with just the restrictions the user has set; fields that are not set keep the
// defaults of SheetFilter. The chain number is passed in every case.
void TF_OpenPD::SpeedButton6Click()
{
    Stocktaking::SheetFilter f;
    if (AdvComboBox1->currentIndex() > 0) f.warehouse = AdvComboBox1->currentText();
    if (AdvComboBox2->currentIndex() > 0) f.operatorName = AdvComboBox2->currentText();
    if (CheckBox1->isChecked()) {
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
    }
    f.chainId = session().ChainID;
    DBGridEh1->setResultSet(Stocktaking::openSheets(db_, f));
    // Choosing and deleting act on the current row, so the first one is selected at once; an empty
    // result has none to select.
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(0);
}

// Moves the selected sheet onto the main screen: header, handler, then rows. The range and note
// fields are not touched.
void TF_OpenPD::SpeedButton2Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    WaitCursor wait;
    // The braces fill Header by position as warehouse, date and number, the order that header()
    // uses as well.
    screen_->setHeader({DBGridEh1->currentValue(QStringLiteral("W_Name")).toString(), DBGridEh1->currentValue(QStringLiteral("Date_Time")).toString(),
                        DBGridEh1->currentValue(QStringLiteral("PD_ID")).toString()});
    // The screen's list holds active clerks. For a name that is not in it findText gives -1, and
    // the sheet opens with no handler selected.
    const int h = screen_->AdvComboBox2->findText(DBGridEh1->currentValue(QStringLiteral("Personnel_Name")).toString());
    screen_->AdvComboBox2->setCurrentIndex(h);
    screen_->OpenPDD();
    accept();
}

void TF_OpenPD::SpeedButton4Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该单据?"))) return;
    Stocktaking::remove(db_, DBGridEh1->currentValue(QStringLiteral("PD_ID")).toString());
    // The query is run again so that the deleted sheet leaves the list; it also moves the
    // selection to the first row.
    SpeedButton6Click();
}

// ---------------------------------------------------------------------------

TF_KcPd_in::TF_KcPd_in(DbConnection& db, TF_KcPd* screen) : QDialog(screen), db_(db), screen_(screen)
{
    setObjectName(QStringLiteral("F_KcPd_in"));
    setWindowTitle(S("导入商品"));
    // The first page asks for warehouse, file and columns; the second shows the result of the
    // import. Button1Click moves from one to the other.
    pages = new QStackedWidget(this);
    auto* one = new QWidget(pages);
    AdvComboBox1 = combo(one, "AdvComboBox1");
    AdvComboBox1->addItems(session().UseWareList);
    // No warehouse is preset, so the user has to pick one unless SpeedButton9Click selects that of
    // the open sheet.
    AdvComboBox1->setCurrentIndex(-1);
    AdvEdit1 = makeEdit(one, "AdvEdit1");
    // The path is not typed: openBook sets it, because the title lists have to be read from the
    // same file.
    AdvEdit1->setReadOnly(true);
    QPushButton* choose = makeButton(one, "SpeedButton1", QStringLiteral("…"));
    choose->setFixedWidth(28);
    AdvComboBox2 = combo(one, "AdvComboBox2");
    AdvComboBox3 = combo(one, "AdvComboBox3");
    // Both lists stay disabled until openBook has titles to offer.
    AdvComboBox2->setEnabled(false);
    AdvComboBox3->setEnabled(false);
    auto* note = new QLabel(S("选择商品编码、盘点\n数量与Excel文件中\n对应的字段。"), one);
    note->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    auto* g = new QGridLayout(one);
    g->addWidget(label(one, "选择盘点仓库："), 0, 0);
    g->addWidget(AdvComboBox1, 0, 1, 1, 2);
    g->addWidget(label(one, "选择导入文件："), 1, 0);
    g->addWidget(AdvEdit1, 1, 1);
    g->addWidget(choose, 1, 2);
    g->addWidget(label(one, "商品编码对应字段："), 2, 0);
    g->addWidget(AdvComboBox2, 2, 1, 1, 2);
    g->addWidget(label(one, "盘点数量对应字段："), 3, 0);
    g->addWidget(AdvComboBox3, 3, 1, 1, 2);
    g->addWidget(note, 2, 3, 2, 1);
    QPushButton* start = makeButton(one, "Button1", S("开始导入"));
    QPushButton* quit = makeButton(one, "Button2", S("退出(Esc)"));
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(start);
    b1->addWidget(quit);
    g->addLayout(b1, 4, 0, 1, 4);
    pages->addWidget(one);
    auto* two = new QWidget(pages);
    Memo1 = new QPlainTextEdit(two);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QPushButton* quit2 = makeButton(two, "Button4", S("退出(Esc)"));
    auto* v2 = new QVBoxLayout(two);
    v2->addWidget(Memo1, 1);
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(quit2);
    v2->addLayout(b2);
    pages->addWidget(two);
    (new QVBoxLayout(this))->addWidget(pages);
    resize(560, 300);
    connect(choose, &QPushButton::clicked, this, &TF_KcPd_in::SpeedButton1Click);
    connect(start, &QPushButton::clicked, this, &TF_KcPd_in::Button1Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(quit2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_KcPd_in::SpeedButton1Click()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), S("*.xls;*.xlsx (*.xls *.xlsx)"));
    // Cancelling the file dialog gives an empty path and leaves the earlier choice as it was.
    if (!path.isEmpty()) openBook(path);
}

// Reads the column titles of the workbook into both field lists and preselects the columns that
// countTitles recognised. An unreadable file is reported and gives false.
bool TF_KcPd_in::openBook(const QString& path)
{
    AdvEdit1->setText(path);
    int code = 0, quantity = 0;
    QStringList titles;
    try {
        titles = Stocktaking::countTitles(path, &code, &quantity);
    } catch (const std::exception& e) {
        messages().show(S("打开EXCEL文件失败,错误信息:") + QString::fromUtf8(e.what()), S("系统提示"), MessageService::Icon::Error);
        return false;
    }
    // At most thirty columns are offered; mid() copes with a shorter list.
    titles = titles.mid(0, 30);
    for (QComboBox* c : {AdvComboBox2, AdvComboBox3}) {
        c->clear();
        c->addItems(titles);
        c->setEnabled(true);
    }
    // countTitles counts columns from 1, the box from 0: column 3 selects index 2. With 0, or with
    // 31 and above, which lies beyond the shortened list, nothing is selected and the user has to
    // choose.
    AdvComboBox2->setCurrentIndex(code > 0 && code <= 30 ? code - 1 : -1);
    AdvComboBox3->setCurrentIndex(quantity > 0 && quantity <= 30 ? quantity - 1 : -1);
    return true;
}

// Checks the three choices in the order they appear, then imports and writes the outcome to the
// second page.
void TF_KcPd_in::Button1Click()
{
    const auto refuse = [](QComboBox* c, const char* text) {
        messages().info(S(text));
        // The field lists are disabled until a file has been read, and a disabled box cannot take
        // the focus.
        if (c->isEnabled()) c->setFocus();
    };
    if (AdvComboBox1->currentIndex() < 0) return refuse(AdvComboBox1, "请选择盘点仓库！");
    if (AdvComboBox2->currentIndex() < 0) return refuse(AdvComboBox2, "请选商品编码对应字段！");
    if (AdvComboBox3->currentIndex() < 0) return refuse(AdvComboBox3, "请选择盘点数量对应字段！");
    WaitCursor wait;
    // Nothing leads back to the first page, so one opening of the dialog runs one import.
    pages->setCurrentIndex(1);
    // An enabled warehouse box means that no sheet is open, since SpeedButton9Click locks it
    // otherwise. In that case a new sheet is created first; with a locked box the counts go to the
    // sheet already on the screen.
    if (AdvComboBox1->isEnabled()) {
        screen_->setHeader(Stocktaking::newSheet(db_, AdvComboBox1->currentText()));
        screen_->AdvEdit12->setText(S("所有类型"));
    }
    try {
        // The header is read from the labels, which are set by now in both cases. The box indexes
        // are turned back into columns counted from 1, so index 2 is passed as column 3.
        const Stocktaking::CountImport out = Stocktaking::importCounts(db_, screen_->header(), AdvEdit1->text(), AdvComboBox2->currentIndex() + 1,
                                                                       AdvComboBox3->currentIndex() + 1, session().ChainID, session().UseName);
        Memo1->setPlainText(out.lines.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        Memo1->setPlainText(S("打开EXCEL文件失败,错误信息:") + QString::fromUtf8(e.what()));
    }
    // Runs after a failure as well, so the grid shows what the database holds for the sheet.
    screen_->OpenPDD();
}

// ---------------------------------------------------------------------------

TF_KcPd::TF_KcPd(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_KcPd"));
    setWindowTitle(S("库存盘点"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 商品盘点
    auto* page = new QWidget(PageControl1);
    QPushButton* newButton = toolButton(page, "SpeedButton10", "新建", "F2");
    QPushButton* open = toolButton(page, "SpeedButton12", "打开", "F3");
    QPushButton* import = toolButton(page, "SpeedButton9", "导入商品", "F4");
    QPushButton* add = toolButton(page, "SpeedButton3", "添加商品", "F5");
    QPushButton* save = toolButton(page, "SpeedButton13", "保存", "F6");
    QPushButton* post = toolButton(page, "SpeedButton1", "修正库存", "F7");
    QPushButton* voidIt = toolButton(page, "SpeedButton2", "作废", "F8");
    QPushButton* print = toolButton(page, "SpeedButton4", "打印", "F9");
    QPushButton* exp = toolButton(page, "dc", "导出", "");
    QPushButton* quit = toolButton(page, "SpeedButton11", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {newButton, open, import, add, save, post, voidIt, print, exp, quit}) bar->addWidget(b);
    bar->addStretch();
    auto* newMenu = new QMenu(this);
    newMenu->addAction(S("空盘点单"), this, &TF_KcPd::N14Click);
    newMenu->addAction(S("带商品盘点单"), this, &TF_KcPd::N15Click);
    // The button does nothing but open the menu under itself; the two entries decide between a
    // blank sheet and one filled with goods.
    connect(newButton, &QPushButton::clicked, this, [newButton, newMenu] { newMenu->popup(newButton->mapToGlobal(QPoint(0, newButton->height()))); });

    // These labels are more than display: their texts are the open sheet's identity, which
    // header() reads for loading, saving and posting.
    Label2 = new QLabel(page);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(page);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label6 = new QLabel(page);
    Label6->setObjectName(QStringLiteral("Label6"));
    for (QLabel* l : {Label2, Label4, Label6}) l->setMinimumWidth(120);
    AdvEdit12 = makeEdit(page, "AdvEdit12");
    AdvEdit1 = makeEdit(page, "AdvEdit1");
    AdvComboBox2 = combo(page, "AdvComboBox2");
    AdvComboBox2->addItems(Operators::activeClerks(db));
    // No handler is preset; saving and posting pass on the text of this box and can send the focus
    // back to it.
    AdvComboBox2->setCurrentIndex(-1);
    AdvEdit2 = makeEdit(page, "AdvEdit2");
    AdvEdit2->setMaxLength(50);
    AdvEdit3 = new MoneyEdit(page, 3);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit3->setValue(Money());
    auto* head = new QGridLayout;
    head->addWidget(label(page, "盘点仓库："), 0, 0);
    head->addWidget(Label2, 0, 1);
    head->addWidget(label(page, "盘点日期："), 0, 2);
    head->addWidget(Label4, 0, 3);
    head->addWidget(label(page, "盘点单号："), 0, 4);
    head->addWidget(Label6, 0, 5);
    head->addWidget(label(page, "经办人："), 0, 6);
    head->addWidget(AdvComboBox2, 0, 7);
    head->addWidget(label(page, "盘点范围："), 1, 0);
    head->addWidget(AdvEdit12, 1, 1, 1, 3);
    head->addWidget(label(page, "盘点说明："), 1, 4);
    head->addWidget(AdvEdit1, 1, 5, 1, 3);
    head->addWidget(label(page, "条码："), 2, 0);
    head->addWidget(AdvEdit2, 2, 1, 1, 3);
    head->addWidget(label(page, "数量："), 2, 4);
    head->addWidget(AdvEdit3, 2, 5);
    head->setColumnStretch(8, 1);
    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(S("库存盘点单"));
    DBGridEh1->setColumns(rowColumns());
    // The row's id reaches the commit handler as autoId, so an edit is written to the right row
    // whatever its position.
    DBGridEh1->model()->setKeyField(QStringLiteral("id"));
    // Each committed count is written at once, without waiting for the save button.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        Stocktaking::setCount(db_, e.autoId.toInt(), e.value.toMoney());
        return true;
    });
    // Remembers the row number across the reload. If row 9 was current and just 8 rows are left,
    // the check fails and no row is restored.
    DBGridEh1->setReloadHandler([this] {
        const int row = DBGridEh1->currentRow();
        OpenPDD();
        if (row >= 0 && row < DBGridEh1->rowCount()) DBGridEh1->setCurrent(row);
    });
    auto* menu = new QMenu(this);
    menu->addAction(S("新建空盘点单"), this, &TF_KcPd::N14Click);
    menu->addAction(S("打开"), this, &TF_KcPd::SpeedButton12Click);
    menu->addAction(S("添加商品"), this, &TF_KcPd::SpeedButton3Click);
    menu->addAction(S("删除商品"), this, &TF_KcPd::N13Click);
    menu->addAction(S("保存"), this, &TF_KcPd::SpeedButton13Click);
    menu->addAction(S("修正库存"), this, &TF_KcPd::SpeedButton1Click);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, true); });
    popupMenu(DBGridEh1, menu);
    auto* v = new QVBoxLayout(page);
    v->addLayout(bar);
    v->addLayout(head);
    v->addWidget(DBGridEh1, 1);
    PageControl1->addTab(page, S("商品盘点"));

    // 历史盘点单
    auto* hist = new QWidget(PageControl1);
    QPushButton* hexp = toolButton(hist, "SpeedButton6", "导出", "F2");
    QPushButton* hprt = toolButton(hist, "SpeedButton7", "打印", "F3");
    QPushButton* hquit = toolButton(hist, "SpeedButton8", "退出", "Esc");
    auto* hbar = new QHBoxLayout;
    for (QPushButton* b : {hexp, hprt, hquit}) hbar->addWidget(b);
    hbar->addStretch();
    DateTimePicker1 = dateBox(hist, "DateTimePicker1");
    DateTimePicker2 = dateBox(hist, "DateTimePicker2");
    AdvComboBox1 = combo(hist, "AdvComboBox1");
    AdvComboBox3 = combo(hist, "AdvComboBox3");
    auto* hf = new QHBoxLayout;
    hf->addWidget(label(hist, "盘点日期："));
    hf->addWidget(DateTimePicker1);
    hf->addWidget(label(hist, "至"));
    hf->addWidget(DateTimePicker2);
    periodButton(hist, hf, DateTimePicker1, DateTimePicker2, [this] { SpeedButton14Click(); });
    hf->addWidget(label(hist, "盘点仓库："));
    hf->addWidget(AdvComboBox1);
    hf->addWidget(label(hist, "操作员："));
    hf->addWidget(AdvComboBox3);
    QPushButton* hgo = makeButton(hist, "SpeedButton14", S("查询"));
    hf->addWidget(hgo);
    hf->addStretch();
    DBGridEh2 = new DataGrid(hist);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitle(S("历史盘点查询"));
    std::vector<GridColumn> hc{GridColumn::of("PD_ID", "盘点单号", 150), GridColumn::of("Date_Time", "盘点日期", 90),
                               GridColumn::of("W_Name", "盘点仓库", 90)};
    // Reuses the sheet's columns but locks them, as past counts are not to be typed over. c is a
    // copy, so the change does not reach the columns of the first grid.
    for (GridColumn c : rowColumns()) {
        c.readOnly = true;
        hc.push_back(c);
    }
    hc.push_back(GridColumn::of("U_Name", "操作员", 70));
    DBGridEh2->setColumns(hc);
    auto* hv = new QVBoxLayout(hist);
    hv->addLayout(hbar);
    hv->addLayout(hf);
    hv->addWidget(DBGridEh2, 1);
    PageControl1->addTab(hist, S("历史盘点单"));
    // Fills the two history filters, so it has to follow their creation. During construction this
    // virtual call runs TF_KcPd's own version.
    setChanged();

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    resize(1000, 600);

    // Layouts are restored after setColumns and under two names, the second with the suffix 2, so
    // that the grids do not overwrite each other. closeEvent saves under the same names.
    DBGridEh1->restoreLayout(QStringLiteral("F_KcPd"));
    DBGridEh2->restoreLayout(QStringLiteral("F_KcPd") + QStringLiteral("2"));

    connect(open, &QPushButton::clicked, this, &TF_KcPd::SpeedButton12Click);
    connect(import, &QPushButton::clicked, this, &TF_KcPd::SpeedButton9Click);
    connect(add, &QPushButton::clicked, this, &TF_KcPd::SpeedButton3Click);
    connect(save, &QPushButton::clicked, this, &TF_KcPd::SpeedButton13Click);
    connect(post, &QPushButton::clicked, this, &TF_KcPd::SpeedButton1Click);
    connect(voidIt, &QPushButton::clicked, this, &TF_KcPd::SpeedButton2Click);
    // Shared by the print button and F9, so both give the same title and preview.
    const auto printSheet = [this] {
        GridPrintOptions o;
        o.title = S("库存盘点单");
        GridPrinter::preview(*DBGridEh1, o, this);
    };
    connect(print, &QPushButton::clicked, this, printSheet);
    // An empty grid is not exported, and no dialog opens for it.
    connect(exp, &QPushButton::clicked, this, [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(hexp, &QPushButton::clicked, this, [this] { if (DBGridEh2->rowCount()) exportGrid(*DBGridEh2, this); });
    connect(hprt, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = S("历史盘点查询");
        GridPrinter::preview(*DBGridEh2, o, this);
    });
    connect(hquit, &QPushButton::clicked, this, &QWidget::close);
    connect(hgo, &QPushButton::clicked, this, &TF_KcPd::SpeedButton14Click);
    for (QComboBox* c : {AdvComboBox1, AdvComboBox3}) connect(c, &QComboBox::activated, this, [this](int) { SpeedButton14Click(); });
    // Enter in the barcode field proposes a quantity, and Enter in the quantity field stores the
    // row, so goods can be counted one after another without the mouse.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_KcPd::barcodeEntered);
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_KcPd::quantityEntered);

    // Keys are bound to the whole screen, so each action asks which tab is in front. F2 opens the
    // new menu on the first tab and exports on the second; F4 to F9 do nothing on the history tab.
    const auto onSheet = [this] { return PageControl1->currentIndex() == 0; };
    makeShortcut(this, Qt::Key_F2, [this, onSheet, newButton, hexp] { onSheet() ? newButton->click() : hexp->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this, onSheet, hprt] { if (onSheet()) SpeedButton12Click(); else hprt->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this, onSheet] { if (onSheet()) SpeedButton9Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this, onSheet] { if (onSheet()) SpeedButton3Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F6, [this, onSheet] { if (onSheet()) SpeedButton13Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F7, [this, onSheet] { if (onSheet()) SpeedButton1Click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F8, [this, onSheet] { if (onSheet()) SpeedButton2Click(); }, Qt::WidgetWithChildrenShortcut);
    // printSheet is captured by value because the local lambda ends with the constructor, while
    // the shortcut lives on.
    makeShortcut(this, Qt::Key_F9, [onSheet, printSheet] { if (onSheet()) printSheet(); }, Qt::WidgetWithChildrenShortcut);
    // close() passes through closeEvent, so Esc asks about an unsaved count just as the quit
    // buttons do.
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
}

// Rebuilds the history filters from the lists now in the session and the database; the sheet on
// the first tab is left alone.
void TF_KcPd::setChanged()
{
    refillFilterList(AdvComboBox1, S("所有仓库"), session().UseWareList);
    refillFilterList(AdvComboBox3, S("所有操作员"), Operators::names(db_));
}

Stocktaking::Header TF_KcPd::header() const { return {Label2->text(), Label4->text(), Label6->text()}; }

// Changes the labels but not the grid, so OpenPDD has to follow for the rows to match. An empty
// Header closes the sheet on the screen, as clearSheet does.
void TF_KcPd::setHeader(const Stocktaking::Header& h)
{
    Label2->setText(h.warehouse);
    Label4->setText(h.date);
    Label6->setText(h.number);
}

// Rows are always read afresh from the database, which makes this the closing step of each action
// that adds or removes some.
void TF_KcPd::OpenPDD()
{
    DBGridEh1->setResultSet(Stocktaking::rows(db_, header()));
}

// Empties the labels, so that needSheet refuses further work, and the grid, so that closeEvent has
// no reason to ask. The handler stays selected for the next sheet.
void TF_KcPd::clearSheet()
{
    setHeader({});
    AdvEdit12->clear();
    AdvEdit1->clear();
    DBGridEh1->setResultSet(ResultSet());
}

// Reports whether a sheet is open, with a message if not. Actions that add goods call it first,
// because they need the warehouse and the number.
bool TF_KcPd::needSheet()
{
    if (Label2->text().isEmpty()) {
        messages().info(S("盘点仓库不能为空，请先新建盘点单！"));
        return false;
    }
    if (Label6->text().isEmpty()) {
        messages().info(S("请先新建盘点单！"));
        return false;
    }
    return true;
}

void TF_KcPd::N14Click()
{
    // Asks just when rows are shown; the new header would replace the sheet they belong to on the
    // screen.
    if (DBGridEh1->rowCount() > 0 && !messages().question(S("有商品正在盘点是否要生成新的盘点单吗？"))) return;
    TF_kcpd_kpdd dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    setHeader(Stocktaking::newSheet(db_, dlg.AdvComboBox1->currentText()));
    AdvEdit12->setText(S("所有类型"));
    OpenPDD();
}

void TF_KcPd::N15Click()
{
    TF_PdNew dlg(db_, this);
    // The result is ignored because the dialog sets the header and reloads the rows itself before
    // it closes.
    dlg.exec();
}

void TF_KcPd::SpeedButton12Click()
{
    TF_OpenPD dlg(db_, this);
    dlg.exec();
}

void TF_KcPd::SpeedButton9Click()
{
    TF_KcPd_in dlg(db_, this);
    // With a sheet open, its warehouse is selected and the box locked. The lock also tells the
    // dialog to import into this sheet and not to create a new one.
    if (!Label6->text().isEmpty()) {
        dlg.AdvComboBox1->setCurrentIndex(dlg.AdvComboBox1->findText(Label2->text()));
        dlg.AdvComboBox1->setEnabled(false);
    }
    dlg.exec();
}

// Lets the user pick goods of the sheet's warehouse. The picker works under the sheet number, and
// addPicked turns the choice into rows of the sheet once it is accepted.
void TF_KcPd::SpeedButton3Click()
{
    if (!needSheet()) return;
    const Stocktaking::Header h = header();
    TF_SelectSP1 picker(db_, this);
    picker.setWindowTitle(S("选择商品 当前仓库(") + h.warehouse + QLatin1Char(')'));
    picker.DocID = h.number;
    picker.WName = h.warehouse;
    picker.Tag = 4;
    picker.fields.UseName = session().UseName;
    for (QTabWidget* pages : {picker.PageControl1, picker.PageControl2})
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == S("该商品退货记录") || pages->tabText(i) == S("该供货商退货记录")) pages->setTabVisible(i, false);
    // Both calls depend on DocID, WName and Tag, so they come after those and before exec().
    picker.SpeedButton6Click();
    picker.reloadStaged();
    if (picker.exec() == QDialog::Accepted) Stocktaking::addPicked(db_, h, session().ChainID);
    // Reloads after a cancelled picker too, where the rows come back unchanged.
    OpenPDD();
}

// Looks the barcode up in the sheet's warehouse and proposes the book quantity as the count. It is
// selected, so Enter confirms it and typing replaces it.
void TF_KcPd::barcodeEntered()
{
    if (!needSheet()) return;
    if (AdvEdit2->text().isEmpty()) return;
    const std::optional<Money> book = Stocktaking::bookOfBarcode(db_, Label2->text(), AdvEdit2->text());
    // Tests whether a value is present, not whether it is zero: goods with a book quantity of 0
    // pass and are proposed with 0, while an unknown barcode is refused.
    if (!book) {
        messages().info(S("商品不存在，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    AdvEdit3->setValue(*book);
    AdvEdit3->setFocus();
    AdvEdit3->selectAll();
}

// The barcode is read from its field again and not remembered from barcodeEntered, so the text
// standing there now decides which goods are added.
void TF_KcPd::quantityEntered()
{
    if (!needSheet()) return;
    if (!Stocktaking::addByBarcode(db_, header(), AdvEdit2->text(), AdvEdit3->value(), session().ChainID)) {
        messages().info(S("商品不存在，请重新输入！"));
        AdvEdit2->clear();
        AdvEdit2->setFocus();
        return;
    }
    OpenPDD();
    // Shows the last row as the one just entered, which relies on the rows being listed in the
    // order they were added.
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
    AdvEdit2->clear();
    // Quantity back to zero and focus on the barcode, ready for the next item.
    AdvEdit3->setValue(Money());
    AdvEdit2->setFocus();
}

void TF_KcPd::N13Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该商品信息?"))) return;
    // The row is removed by its database id, not by its position in the grid.
    Stocktaking::removeRow(db_, DBGridEh1->currentValue(QStringLiteral("id")).toInt());
    OpenPDD();
}

void TF_KcPd::SpeedButton13Click()
{
    Posting::Focus focus = Posting::Focus::None;
    // An empty text means that nothing stands against saving; otherwise focus tells whether the
    // handler box needs attention.
    const QString refusal = Stocktaking::saveRefusal(db_, header(), AdvComboBox2->currentText(), &focus);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        if (focus == Posting::Focus::Handler) AdvComboBox2->setFocus();
        return;
    }
    // The values are passed by position: handler, range, note, operator, chain.
    Stocktaking::save(db_, Label6->text(), {AdvComboBox2->currentText(), AdvEdit12->text(), AdvEdit1->text(), session().UseName, session().ChainID});
    clearSheet();
}

void TF_KcPd::SpeedButton2Click()
{
    Stocktaking::remove(db_, Label6->text());
    // Without this the removed number would stay in the labels, and later actions would still use
    // it.
    clearSheet();
}

// Corrects the stock from the count: right, preparation, questions, posting. Each stage can stop
// the process, and the sheet is cleared only after a successful posting.
void TF_KcPd::SpeedButton1Click()
{
    if (!CheckPopedom(Rights::Kc, 5)) return;
    Stocktaking::Sheet s;
    s.header = header();
    s.handler = AdvComboBox2->currentText();
    s.note = AdvEdit1->text();
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    // The time is taken once, so preparation and posting work with the same moment.
    s.now = QDateTime::currentDateTime();
    const Posting::Preparation p = Stocktaking::prepare(db_, s);
    if (!p.ok()) {
        messages().info(p.refusal);
        if (p.focus == Posting::Focus::Handler) AdvComboBox2->setFocus();
        return;
    }
    Posting::Answers a;
    // Every question has to be answered with yes; one no leaves before post() is called. If there
    // are no questions, the loop is skipped and the posting counts as confirmed.
    for (const QString& q : p.questions)
        if (!messages().question(q)) return;
    a.confirmed = true;
    // The lambda is called on the spot to limit the wait cursor to the posting, so it has ended
    // before a message appears.
    const Posting::PostResult r = [&] {
        WaitCursor wait;
        return Stocktaking::post(db_, s, a);
    }();
    if (!r.posted) {
        // A refusal is shown as plain information and takes precedence over an error, which is
        // reported as a failed save. In both cases the sheet stays on the screen.
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else if (!r.error.isEmpty()) messages().saveFailed(r.error);
        return;
    }
    messages().info(S("修正库存完成！"));
    clearSheet();
}

// The dates always apply here, whereas TF_OpenPD sends them just when its box is ticked. Index 0
// in the lists means no restriction.
void TF_KcPd::SpeedButton14Click()
{
    Stocktaking::SheetFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    if (AdvComboBox1->currentIndex() > 0) f.warehouse = AdvComboBox1->currentText();
    if (AdvComboBox3->currentIndex() > 0) f.operatorName = AdvComboBox3->currentText();
    f.chainId = session().ChainID;
    DBGridEh2->setResultSet(Stocktaking::history(db_, f));
}

// Asks when rows are shown. Cancel keeps the screen open; No closes without storing handler, range
// and note, though typed counts were already written by the commit handler. No is also the default
// button.
void TF_KcPd::closeEvent(QCloseEvent* e)
{
    if (DBGridEh1->rowCount() > 0) {
        const auto answer = QMessageBox::question(this, S("系统提示"), S("有商品正在盘点是否保存数据?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            const QString refusal = Stocktaking::saveRefusal(db_, header(), AdvComboBox2->currentText());
            if (!refusal.isEmpty()) {
                messages().info(refusal);
                // The event must be ignored here, or the screen would close although the save was
                // refused.
                e->ignore();
                return;
            }
            Stocktaking::saveOnClose(db_, Label6->text(), AdvComboBox2->currentText(), AdvEdit12->text(), AdvEdit1->text());
        }
    }
    // Reached only when the screen really closes, so a cancelled close stores no layout.
    DBGridEh1->saveLayout(QStringLiteral("F_KcPd"));
    DBGridEh2->saveLayout(QStringLiteral("F_KcPd") + QStringLiteral("2"));
    e->accept();
}

void registerStocktakingScreens()
{
    screens().registerScreen(QStringLiteral("F_KcPd"), [](const OpenRequest& q) -> QWidget* { return new TF_KcPd(DM()->ADOConnection1(), q.parent); });
}

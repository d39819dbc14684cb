/*
 * Lists, adds, edits and deletes expense and income records with one dialog and one list window,
 * both steered by the record kind. The kind selects the wording, the item names, the rights to
 * check and the records that are read or written. The list opens the dialog for adding and
 * editing; the dialog closes as accepted only once the record is posted, and the list then refills
 * its filter and queries again. The item filter and the two date pickers feed both the summary and
 * the detail grid, and drilling down from a summary row works by setting that same filter.
 */
#include "RecordScreens.h"

#include "AccountScreens.h"
#include "MoneyWidgets.h"

#include "money/Accounts.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace MoneyUi;
using MoneyRecords::Expense;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The texts of the screens that differ between the twins.
struct ScreenTexts {
    // The two tables below fill these members by position. They are all plain strings, so the
    // compiler would not notice two swapped texts; a new member needs its text at the same place
    // in both tables.
    const char *form, *caption, *dialogForm, *dialogNew, *dialogEdit, *group;
    const char *itemLabel, *amountLabel, *accountLabel;
    const char *add, *edit, *remove, *status, *summaryPage, *detailPage;
    const char *itemTitle, *amountTitle, *accountTitle, *summaryPrint, *detailPrint;
};
// The tables are static, so the reference and the strings in it stay valid after the call. A kind
// other than Expense gets the income texts.
const ScreenTexts& screenTexts(MoneyRecords::Kind k)
{
    static const ScreenTexts out{"F_Money_Out", "费用支出", "F_Money_OutAdd", "添加支出费用", "修改费用支出", "支出费用",
                                 "费用名称：", "付款金额：", "付款方式：", "添加支出", "修改支出", "删除支出",
                                 "  F2-添加支出 F3-导出 F4-打印 Esc-退出", "费用汇总", "费用明细", "费用名称", "付款金额",
                                 "付款方式", "费用汇总表", "费用明细表"};
    static const ScreenTexts in{"F_Money_In", "其它收入", "F_Money_InAdd", "添加其它收入", "修改其它收入", "其它收入",
                                "收入名称：", "收款金额：", "收款方式：", "添加收入", "修改收入", "删除收入",
                                "  F2-添加收入 F3-导出 F4-打印 Esc-退出", "收入汇总", "收入明细", "收入名称", "收款金额",
                                "收款方式", "收入汇总表", "收入明细表"};
    return k == Expense ? out : in;
}


}  // namespace

MoneyRecordDialog::MoneyRecordDialog(DbConnection& db, MoneyRecords::Kind kind, QWidget* parent)
    : QDialog(parent), db_(db), kind_(kind)
{
    const ScreenTexts& t = screenTexts(kind);
    setObjectName(S(t.dialogForm));
    // The title for a new record is the default; editClick replaces it before the dialog runs.
    setWindowTitle(S(t.dialogNew));
    GroupBox1 = new QGroupBox(S(t.group), this);
    AdvComboBox1 = choice(this, "AdvComboBox1", MoneyRecords::itemNames(db, kind));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("..."));
    SpeedButton1->setFixedWidth(28);
    AdvEdit1 = new MoneyEdit(this);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    AdvComboBox2 = choice(this, "AdvComboBox2", MoneyRecords::activeEmployees(db));
    AdvComboBox3 = choice(this, "AdvComboBox3", Accounts::names(db));
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));

    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(AdvComboBox1, 1);
    itemRow->addWidget(SpeedButton1);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(S(t.itemLabel), itemRow);
    form->addRow(S(t.amountLabel), AdvEdit1);
    form->addRow(S("经办人："), AdvComboBox2);
    form->addRow(S(t.accountLabel), AdvComboBox3);
    form->addRow(S("备注信息："), AdvEdit2);
    form->addRow(S("日    期："), DateTimePicker1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addLayout(buttons);

    rememberControls(this, {AdvComboBox1, AdvComboBox2, AdvComboBox3});
    // The boxes stand here in the order of the form's rows; the date picker is not among them.
    new EnterChain({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvComboBox3, AdvEdit2}, Button1, this);
    connect(Button1, &QPushButton::clicked, this, &MoneyRecordDialog::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The item names may have changed while the list was open, so the box is refilled however it
    // was closed. The chosen item stays selected if its name still exists; otherwise the box ends
    // up with no selection.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        TF_Set_Fy_Sr list(db_, MoneyRecords::texts(kind_).itemWord, this);
        list.exec();
        refill(AdvComboBox1, MoneyRecords::itemNames(db_, kind_));
    });
    // Takes the size the layout asks for, but at least 340 pixels in width: a hint of 300 becomes
    // 340, one of 400 stays.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

// Gathers the controls into a record and leaves checking it to saveRecord. A refusal or an error
// keeps the dialog open with the input intact, so the clerk can correct it and save again.
void MoneyRecordDialog::save()
{
    MoneyRecords::Record r;
    // editClick sets Tag to the id of the row being edited; addClick leaves it at its default.
    r.id = Tag;
    r.kind = kind_;
    r.item = AdvComboBox1->currentText();
    r.employee = AdvComboBox2->currentText();
    r.account = AdvComboBox3->currentText();
    r.remark = AdvEdit2->text();
    r.amount = AdvEdit1->value();  // an empty box is 0
    r.date = DateTimePicker1->date();
    r.operatorName = session().UseName;
    const MoneyRecords::KindTexts& t = MoneyRecords::texts(kind_);
    // Finds the box to correct by comparing the refusal with the known texts, so these must be the
    // very strings saveRecord refuses with. A refusal that matches none of them leaves the focus
    // where it is.
    const auto focusFor = [&](const QString& refusal) {
        if (refusal == t.emptyItem) AdvComboBox1->setFocus();
        else if (refusal == MoneyRecords::emptyEmployeeText()) AdvComboBox2->setFocus();
        else if (refusal == t.emptyAccount) AdvComboBox3->setFocus();
    };
    // Declared outside the block so that the result outlives the wait cursor, which is gone before
    // shown() opens a message box.
    Posting::PostResult res;
    {
        WaitCursor wait;
        res = MoneyRecords::saveRecord(db_, r, QDateTime::currentDateTime());
    }
    if (!shown(res)) {
        focusFor(res.refusal);
        return;
    }
    // Reached only after a successful posting; addClick and editClick rely on this to decide
    // whether to reload.
    accept();
}

// ---------------------------------------------------------------------------

MoneyRecordList::MoneyRecordList(DbConnection& db, MoneyRecords::Kind kind, QWidget* parent) : QDialog(parent), db_(db), kind_(kind)
{
    const ScreenTexts& t = screenTexts(kind);
    setObjectName(S(t.form));
    setWindowTitle(S(t.caption));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(toolBar(this, {{"ToolButton1", t.add, Qt::Key_F2, "F2", [this] { addClick(); }},
                                  {"ToolButton2", "导出", Qt::Key_F3, "F3", [this] { exportClick(); }},
                                  {"ToolButton3", "打印", Qt::Key_F4, "F4", [this] { printClick(); }},
                                  {"ToolButton4", "退出", Qt::Key_Escape, "Esc", [this] { reject(); }}}));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    auto* row = new QHBoxLayout;
    periodBar(this, row, DateTimePicker1, DateTimePicker2, [this] { query(); });
    row->addWidget(new QLabel(S(t.itemLabel), this));
    // Created empty; refillFilter puts the names in further down.
    ComboBox1 = choice(this, "ComboBox1");
    row->addWidget(ComboBox1);
    BitBtn1 = makeButton(this, "BitBtn1", S("查询"));
    row->addWidget(BitBtn1);
    row->addStretch();
    lay->addLayout(row);

    PageControl1 = new QTabWidget(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn::of("mc", t.itemTitle, 200),
                           footed(GridColumn::of("zje", "发生金额", 140, "0.00"), GridColumn::Footer::Sum)});
    DBGridEh1->setTitle(S(t.summaryPrint));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setColumns({GridColumn::of("mc", t.itemTitle, 120), footed(GridColumn::of("rq", "日期", 150), GridColumn::Footer::Count),
                           footed(GridColumn::of("je", t.amountTitle, 100, "0.00"), GridColumn::Footer::Sum),
                           GridColumn::of("Personnel_Name", "经办人", 80), GridColumn::of("Settlement", t.accountTitle, 90),
                           GridColumn::of("bz", "备注", 160)});
    DBGridEh2->setTitle(S(t.detailPrint));
    // Both grids pass the form's name as their layout key, which differs between expenses and
    // income.
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->setFilterRowVisible(true);
        g->keepLayout(S(t.form));
        g->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // The page order matters: shownGrid takes page 0 for the summary, and itemDetail switches to
    // page 1 for the detail.
    PageControl1->addTab(DBGridEh1, S(t.summaryPage));
    PageControl1->addTab(DBGridEh2, S(t.detailPage));
    lay->addWidget(PageControl1, 1);
    lay->addWidget(statusLine(this, t.status));

    // Binds this window as the receiver, so the entries below name only the grid, the text and the
    // action.
    const auto action = [this](DataGrid* g, const char* text, std::function<void()> f) { gridAction(this, g, text, std::move(f)); };
    action(DBGridEh1, t.add, [this] { addClick(); });
    action(DBGridEh1, "导    出", [this] { exportClick(); });
    action(DBGridEh1, "打    印", [this] { printClick(); });
    action(DBGridEh1, "查看明细", [this] { itemDetail(); });
    action(DBGridEh2, "设置显示列", [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    action(DBGridEh2, t.add, [this] { addClick(); });
    // Edit and delete are offered on the detail grid alone, because both handlers work on its
    // current row; a summary row stands for an item's sum.
    action(DBGridEh2, t.edit, [this] { editClick(); });
    action(DBGridEh2, t.remove, [this] { deleteClick(); });
    action(DBGridEh2, "导    出", [this] { exportClick(); });
    action(DBGridEh2, "打    印", [this] { printClick(); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { itemDetail(); });
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { query(); });
    // Expenses follow the item filter at once; income at the next 查询.
    if (kind_ == Expense) connect(ComboBox1, &QComboBox::activated, this, [this] { query(); });

    // The filter needs its entries before index 0 can be selected, and the first query reads that
    // selection. Setting the index from code does not emit activated, so the expense window does
    // not query twice here.
    refillFilter();
    ComboBox1->setCurrentIndex(0);
    query();
    resize(720, 480);
    // Freezes the size just set by resize, so the window cannot be resized by the user.
    setFixedSize(size());
}

void MoneyRecordList::refillFilter() { refillFilterList(ComboBox1, S("所有"), MoneyRecords::itemNames(db_, kind_)); }

void MoneyRecordList::query()
{
    WaitCursor wait;
    // The first entry, or no selection at all, means no item filter and is passed as an empty
    // string; from index 1 on, the entry's text is passed. The position is tested, so the wording
    // of the first entry does not matter here.
    const QString item = ComboBox1->currentIndex() <= 0 ? QString() : ComboBox1->currentText();
    // Both grids get the same dates and item, so that they describe the same records. They are
    // loaded one after the other: if the second call throws, the summary already shows the new
    // result while the detail keeps the old one.
    try {
        DBGridEh1->setResultSet(MoneyRecords::recordSummary(db_, kind_, DateTimePicker1->date(), DateTimePicker2->date(), item));
        DBGridEh2->setResultSet(MoneyRecords::recordDetail(db_, kind_, DateTimePicker1->date(), DateTimePicker2->date(), item));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

void MoneyRecordList::addClick()
{
    MoneyRecordDialog dlg(db_, kind_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // Items can be changed from inside the dialog, so the filter is refilled before query reads
    // it.
    refillFilter();
    query();
}

void MoneyRecordList::editClick()
{
    // The right is checked before anything else, and which one it is depends on the kind.
    if (!CheckPopedom(Rights::MoneyFlow, MoneyRecords::texts(kind_).editRight)) return;
    const int row = DBGridEh2->currentRow();
    if (DBGridEh2->rowCount() == 0 || row < 0) return;
    MoneyRecordDialog dlg(db_, kind_, this);
    dlg.setWindowTitle(S(screenTexts(kind_).dialogEdit));
    // The boxes are matched by text. The employee box offers active employees only, so a record of
    // someone no longer among them opens with that box unselected.
    selectText(dlg.AdvComboBox1, DBGridEh2->currentValue(S("mc")).toString());
    selectText(dlg.AdvComboBox2, DBGridEh2->currentValue(S("Personnel_Name")).toString());
    selectText(dlg.AdvComboBox3, DBGridEh2->currentValue(S("Settlement")).toString());
    dlg.AdvEdit1->setValue(DBGridEh2->currentValue(S("je")).toMoney());
    dlg.AdvEdit2->setText(DBGridEh2->currentValue(S("bz")).toString());
    // Only the date part is parsed: "2024-03-05 14:20:00" is cut to "2024-03-05". If that is not a
    // valid date, the picker stays on today.
    const QDate d = QDate::fromString(DBGridEh2->currentValue(S("rq")).toString().left(10), S("yyyy-MM-dd"));
    if (d.isValid()) dlg.DateTimePicker1->setDate(d);
    // The id has no column in the grid, so the result of recordDetail must supply the field.
    // Setting it makes save refer to this record.
    dlg.Tag = DBGridEh2->currentValue(S("id")).toInt();
    if (dlg.exec() != QDialog::Accepted) return;
    refillFilter();
    query();
}

void MoneyRecordList::deleteClick()
{
    if (!CheckPopedom(Rights::MoneyFlow, MoneyRecords::texts(kind_).deleteRight)) return;
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    // Asked only once the right and a current row are certain; answering no leaves everything as
    // it was.
    if (!messages().question(MoneyRecords::texts(kind_).deleteQuestion)) return;
    const qint64 id = DBGridEh2->currentValue(S("id")).toInt();
    // The grids are reloaded only if the deletion was posted; otherwise shown() has reported the
    // reason and the row stays in view.
    if (shown(MoneyRecords::deleteRecord(db_, kind_, id, session().UseName, QDateTime::currentDateTime()))) query();
}

void MoneyRecordList::itemDetail()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    // An item missing from the filter gives -1, which qMax turns into 0, the entry for all items;
    // one found at index 4 stays 4.
    ComboBox1->setCurrentIndex(qMax(0, ComboBox1->findText(DBGridEh1->currentValue(S("mc")).toString())));
    // Needed because setting the index from code does not emit activated, and the income window
    // does not listen to that signal at all.
    query();
    PageControl1->setCurrentIndex(1);
}

// Export and print follow the page in front: the summary grid on the first page, the detail grid
// on the second.
void MoneyRecordList::exportClick() { exportShown(PageControl1, DBGridEh1, DBGridEh2, this); }

void MoneyRecordList::printClick() { printShown(PageControl1, DBGridEh1, DBGridEh2, this); }

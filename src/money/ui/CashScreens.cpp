/*
 * Shows the money movements of the cash and bank accounts over a period, and lets the user enter,
 * change and delete them. The main window keeps a summary grid and a statement grid, which query
 * fills from the same dates and account filter. Two editors collect a single movement or a
 * transfer, hand it to MoneyRecords and close as accepted only when it was posted; the window then
 * queries again. When a line is edited, its T_ID travels through the editor's Hint, and the prefix
 * of that id decides which editor opens.
 */
#include "CashScreens.h"

#include "AccountScreens.h"
#include "MoneyWidgets.h"

#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "money/Accounts.h"
#include "money/MoneyRecords.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace MoneyUi;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The stretch comes first and pushes both buttons to the right. The row is returned without a
// parent, so the caller has to add it to a layout, which then owns it.
QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    return row;
}


}  // namespace

// Starts as the withdrawal form; setDeposit turns it into the deposit form. The time of opening is
// kept in created, because save takes the time of day from it.
TF_Money_Yh_Crk::TF_Money_Yh_Crk(DbConnection& db, QWidget* parent) : QDialog(parent), created(QDateTime::currentDateTime()), db_(db)
{
    setObjectName(S("F_Money_Yh_Crk"));
    setWindowTitle(S("出款"));
    GroupBox1 = new QGroupBox(S("出款金额"), this);
    AdvComboBox1 = choice(this, "AdvComboBox1", Accounts::names(db));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("..."));
    SpeedButton1->setFixedWidth(28);
    AdvEdit1 = new MoneyEdit(this);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    AdvComboBox2 = choice(this, "AdvComboBox2", MoneyRecords::activeEmployees(db));
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker1->setDate(created.date());
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    Label2 = new QLabel(S("出款金额："), this);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(AdvComboBox1, 1);
    accountRow->addWidget(SpeedButton1);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(S("账户名称："), accountRow);
    form->addRow(Label2, AdvEdit1);
    form->addRow(S("经办人："), AdvComboBox2);
    form->addRow(S("备注信息："), AdvEdit2);
    form->addRow(S("日    期："), DateTimePicker1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addLayout(buttonRow(Button1, Button2));
    rememberControls(this, {AdvComboBox1, AdvComboBox2});
    new EnterChain({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvEdit2}, Button1, this);
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Crk::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The account list is closed by its leave action, which rejects, so its result says nothing
    // about changes. The names are therefore read again each time, and the movement being typed is
    // kept.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (!CheckPopedom(Rights::Setup, 21)) return;
        TF_Set_Settlement list(db_, this);
        list.exec();
        refill(AdvComboBox1, Accounts::names(db_));
    });
    // Fixed at the size the layout asks for, but at least 320 wide; the 0 leaves the height to the
    // layout.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

// Switches the captions and the Tag that save reads, nothing else. The amount is typed as a
// positive figure in both forms, so the direction rests on Tag alone. Call it before exec.
void TF_Money_Yh_Crk::setDeposit()
{
    Tag = 2;
    setWindowTitle(S("入款"));
    GroupBox1->setTitle(S("入款金额"));
    Label2->setText(S("入款金额："));
}

// Collects the boxes into one movement and posts it. A refusal keeps the dialog open with the
// input in place.
void TF_Money_Yh_Crk::save()
{
    MoneyRecords::Movement m;
    // Set by the edit command to the id of the line being changed; for a new movement it stays as
    // the dialog was created.
    m.tId = Hint;
    m.deposit = Tag == 2;
    m.account = AdvComboBox1->currentText();
    m.employee = AdvComboBox2->currentText();
    m.remark = AdvEdit2->text();
    m.amount = AdvEdit1->value();
    // The picker gives the day and the opening of the dialog gives the time: opened at 14:30:05
    // and set back to the 3rd, the movement is dated the 3rd at 14:30:05.
    m.when = QDateTime(DateTimePicker1->date(), created.time());
    m.operatorName = session().UseName;
    Posting::PostResult r;
    {
        // The block ends the wait cursor before shown can put up a message.
        WaitCursor wait;
        r = MoneyRecords::saveMovement(db_, m, QDateTime::currentDateTime());
    }
    // The refusal is told apart by its text: a missing employee puts the focus on the employee
    // box, any other refusal on the account box.
    if (!shown(r)) {
        (r.refusal == MoneyRecords::emptyEmployeeText() ? AdvComboBox2 : AdvComboBox1)->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_Money_Yh_Zz::TF_Money_Yh_Zz(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Both account boxes get the same list of names, so nothing on the form itself keeps the user
    // from choosing one account twice; that case is left to saveTransfer.
    setObjectName(S("F_Money_Yh_Zz"));
    setWindowTitle(S("转账"));
    auto* group = new QGroupBox(S("转账金额"), this);
    AdvComboBox1 = choice(this, "AdvComboBox1", Accounts::names(db));
    AdvComboBox3 = choice(this, "AdvComboBox3", Accounts::names(db));
    AdvEdit1 = new MoneyEdit(this);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    AdvComboBox2 = choice(this, "AdvComboBox2", MoneyRecords::activeEmployees(db));
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* form = new QFormLayout(group);
    form->addRow(S("出款账户："), AdvComboBox1);
    form->addRow(S("入款账户："), AdvComboBox3);
    form->addRow(S("出款金额："), AdvEdit1);
    form->addRow(S("经办人："), AdvComboBox2);
    form->addRow(S("备注信息："), AdvEdit2);
    form->addRow(S("日    期："), DateTimePicker1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addLayout(buttonRow(Button1, Button2));
    rememberControls(this, {AdvComboBox2});
    new EnterChain({AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2, AdvEdit2}, Button1, this);
    connect(Button1, &QPushButton::clicked, this, &TF_Money_Yh_Zz::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

// Works like the save of a single movement, but posts both accounts in one record. It passes only
// a date, not a time of day.
void TF_Money_Yh_Zz::save()
{
    MoneyRecords::Transfer t;
    t.tId = Hint;
    t.from = AdvComboBox1->currentText();
    t.to = AdvComboBox3->currentText();
    t.employee = AdvComboBox2->currentText();
    t.remark = AdvEdit2->text();
    t.amount = AdvEdit1->value();
    t.date = DateTimePicker1->date();
    t.operatorName = session().UseName;
    Posting::PostResult r;
    {
        WaitCursor wait;
        r = MoneyRecords::saveTransfer(db_, t, QDateTime::currentDateTime());
    }
    if (!shown(r)) {
        // The literal must match the refusal text character for character; if that wording
        // changes, the focus falls through to the paying account. The refusal for the employee is
        // compared through its function instead.
        if (r.refusal == S("入款账户不能为空，请选择！")) AdvComboBox3->setFocus();
        else if (r.refusal == MoneyRecords::emptyEmployeeText()) AdvComboBox2->setFocus();
        else AdvComboBox1->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_Money_Yh::TF_Money_Yh(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Money_Yh"));
    setWindowTitle(S("现金银行"));
    auto* lay = new QVBoxLayout(this);
    // Each entry ties together the object name, caption, key, hint and action of one button. The
    // status line further down repeats the keys by hand.
    lay->addLayout(toolBar(this, {{"ToolButton1", "入款", Qt::Key_F2, "F2", [this] { depositClick(true); }},
                                  {"ToolButton2", "出款", Qt::Key_F3, "F3", [this] { depositClick(false); }},
                                  {"ToolButton3", "转账", Qt::Key_F4, "F4", [this] { transferClick(); }},
                                  {"ToolButton4", "导出", Qt::Key_F5, "F5", [this] { exportClick(); }},
                                  {"ToolButton5", "打印", Qt::Key_F6, "F6", [this] { printClick(); }},
                                  {"ToolButton6", "退出", Qt::Key_Escape, "Esc", [this] { reject(); }}}));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    auto* row = new QHBoxLayout;
    // The period controls get query as their callback. It reads ComboBox1 and both grids, which
    // are only created further down, so it must not run before the constructor has got that far.
    periodBar(this, row, DateTimePicker1, DateTimePicker2, [this] { query(); });
    row->addWidget(new QLabel(S("账户名称："), this));
    ComboBox1 = choice(this, "ComboBox1");
    row->addWidget(ComboBox1);
    BitBtn1 = makeButton(this, "BitBtn1", S("查询"));
    row->addWidget(BitBtn1);
    row->addStretch();
    lay->addLayout(row);

    PageControl1 = new QTabWidget(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn::of("Settlement", "账户名称", 200),
                           footed(GridColumn::of("je", "发生金额", 140, "0.00"), GridColumn::Footer::Sum)});
    DBGridEh1->setTitle(S("账户情况汇总表"));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setColumns({GridColumn::of("Settlement", "账户名称", 90), footed(GridColumn::of("rq", "发生日期", 140), GridColumn::Footer::Count),
                           footed(GridColumn::of("zje", "发生金额", 90, "0.00"), GridColumn::Footer::Sum),
                           GridColumn::of("dqje", "当前余额", 90, "0.00"), GridColumn::of("Personnel_Name", "经办人", 70),
                           GridColumn::of("sm", "说明", 180), GridColumn::of("bz", "备注", 120)});
    DBGridEh2->setTitle(S("账户情况明细表"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->setFilterRowVisible(true);
        g->keepLayout(S("F_Money_Yh"));
        // With this policy Qt builds the right-click menu from the actions attached to the grid
        // itself.
        g->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    PageControl1->addTab(DBGridEh1, S("账户情况汇总"));
    PageControl1->addTab(DBGridEh2, S("账户情况明细"));
    lay->addWidget(PageControl1, 1);
    lay->addWidget(statusLine(this, "  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出"));

    const auto action = [this](DataGrid* g, const char* text, std::function<void()> f) { gridAction(this, g, text, std::move(f)); };
    // The right is tested at each click, and its result is passed on as an argument instead of
    // blocking the command.
    action(DBGridEh2, "设置显示列", [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        action(g, "入    款", [this] { depositClick(true); });
        action(g, "出    款", [this] { depositClick(false); });
        action(g, "转    账", [this] { transferClick(); });
        // Edit and delete work on a single statement line, so the summary, with one total per
        // account, doesn't offer them.
        if (g == DBGridEh2) {
            action(g, "修    改", [this] { editClick(); });
            action(g, "删    除", [this] { deleteClick(); });
        }
        action(g, "导    出", [this] { exportClick(); });
        action(g, "打    印", [this] { printClick(); });
    }
    action(DBGridEh1, "查看账户明细", [this] { accountDetail(); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { accountDetail(); });
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { query(); });
    // The activated signal comes only from a choice by the user. Code that sets the index has to
    // call query itself, as accountDetail does.
    connect(ComboBox1, &QComboBox::activated, this, [this] { query(); });

    // Has to come before the first query, which takes the account from this box.
    refillFilterList(ComboBox1, S("所有"), Accounts::names(db_));
    query();
    // The size is set first and then frozen, so the window opens at 820 by 500 and can't be
    // resized.
    resize(820, 500);
    setFixedSize(size());
}

// Reads the account names again after a dialog that may have changed them, and keeps the current
// choice by its text, as its position may have moved. The grids are not queried again here.
void TF_Money_Yh::refillFilter()
{
    // A choice no longer in the list leaves none selected.
    const QString was = ComboBox1->currentText();
    // Clearing and filling change the current index several times; the blocker keeps those signals
    // from reaching any receiver until the function returns.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(S("所有"));
    ComboBox1->addItems(Accounts::names(db_));
    ComboBox1->setCurrentIndex(ComboBox1->findText(was));
}

// Loads both grids with the same period and account, so that the summary and the statement belong
// together.
void TF_Money_Yh::query()
{
    WaitCursor wait;
    // Entry 0 is 所有, which is passed on as an empty account and not as its caption.
    const QString account = ComboBox1->currentIndex() == 0 ? QString() : ComboBox1->currentText();
    try {
        // The two results are set one after the other: if the statement call throws, the summary
        // is already the new one while the statement still shows the old lines.
        DBGridEh1->setResultSet(MoneyRecords::cashSummary(db_, DateTimePicker1->date(), DateTimePicker2->date(), account));
        DBGridEh2->setResultSet(MoneyRecords::cashStatement(db_, DateTimePicker1->date(), DateTimePicker2->date(), account));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// One command for both directions; without setDeposit the dialog stays a withdrawal.
void TF_Money_Yh::depositClick(bool deposit)
{
    TF_Money_Yh_Crk dlg(db_, this);
    if (deposit) dlg.setDeposit();
    if (dlg.exec() == QDialog::Accepted) query();
    // Runs after a cancel too, because accounts can be changed through the dialog's small button
    // without saving a movement.
    refillFilter();
}

// The transfer dialog has no way into the account list, so the filter needn't be filled again.
void TF_Money_Yh::transferClick()
{
    TF_Money_Yh_Zz dlg(db_, this);
    if (dlg.exec() == QDialog::Accepted) query();
}

// Opens the editor that fits the selected statement line. An id starting with ZZ is a transfer, CR
// a single movement; a line without an id gets a message, and other ids are passed over silently.
// The values are read from the grid first, as query replaces its content.
void TF_Money_Yh::editClick()
{
    if (!CheckPopedom(Rights::MoneyFlow, 9)) return;
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    const QString tId = DBGridEh2->currentValue(S("T_ID")).toString();
    const Money zje = DBGridEh2->currentValue(S("zje")).toMoney();
    const QString employee = DBGridEh2->currentValue(S("Personnel_Name")).toString();
    const QString remark = DBGridEh2->currentValue(S("bz")).toString();
    // A text in another form gives an invalid date-time; the date picker then keeps the date it
    // was created with.
    const QDateTime when = QDateTime::fromString(DBGridEh2->currentValue(S("rq")).toString(), S("yyyy-MM-dd hh:mm:ss"));
    if (tId.isEmpty()) {
        messages().info(MoneyRecords::notEditableText());
        return;
    }
    if (tId.startsWith(S("ZZ"))) {
        TF_Money_Yh_Zz dlg(db_, this);
        // The grid line shows only one side of the transfer, so both sides are read by their
        // common id.
        const ResultSet legs = db_.select(S("select mc, je from Xj_Yh_jl where T_ID = :v0"), {tId});
        // The sign gives the side: with A at -100 and B at 100, A goes into the paying box and B
        // into the receiving box. An amount of 0 counts as receiving.
        for (int i = 0; i < legs.rowCount(); ++i)
            selectText(legs.at(i, 1).toMoney() >= Money() ? dlg.AdvComboBox3 : dlg.AdvComboBox1, legs.at(i, 0).toString());
        // The selected line may be either side, so its sign is dropped; -100 and 100 both load as
        // 100.
        dlg.AdvEdit1->setValue(abs(zje));
        selectText(dlg.AdvComboBox2, employee);
        dlg.AdvEdit2->setText(remark);
        if (when.isValid()) dlg.DateTimePicker1->setDate(when.date());
        dlg.Hint = tId;
        if (dlg.exec() == QDialog::Accepted) query();
        return;
    }
    // From here on the line is a single movement.
    if (!tId.startsWith(S("CR"))) return;
    TF_Money_Yh_Crk dlg(db_, this);
    // The direction isn't stored in the dialog's amount, so it has to be set from the sign before
    // that is dropped below: -80 opens as a withdrawal of 80, while 80 or 0 opens as a deposit.
    if (zje >= Money()) dlg.setDeposit();
    dlg.AdvEdit1->setValue(abs(zje));
    dlg.OldAmount = abs(zje);
    // Done after construction, so the line's own account and employee replace whatever the dialog
    // had preset.
    selectText(dlg.AdvComboBox1, DBGridEh2->currentValue(S("Settlement")).toString());
    selectText(dlg.AdvComboBox2, employee);
    dlg.AdvEdit2->setText(remark);
    // The line's date with the time of day of this edit.
    if (when.isValid()) dlg.DateTimePicker1->setDate(when.date());
    // Without the id, save would hand over the movement with nothing to link it to the line being
    // edited.
    dlg.Hint = tId;
    if (dlg.exec() == QDialog::Accepted) query();
    refillFilter();
}

// Passes the line's account and amount together with its id. There is no branch on the prefix
// here, so transfers and single movements take the same call.
void TF_Money_Yh::deleteClick()
{
    if (!CheckPopedom(Rights::MoneyFlow, 10)) return;
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    const QString tId = DBGridEh2->currentValue(S("T_ID")).toString();
    if (tId.isEmpty()) {
        messages().info(MoneyRecords::notEditableText());
        return;
    }
    if (!messages().question(S("是否要删除该出入款记录?"))) return;
    // The grids are read again only when the deletion went through; after a refusal they keep
    // their rows and selection.
    if (shown(MoneyRecords::deleteMovement(db_, tId, DBGridEh2->currentValue(S("Settlement")).toString(),
                                           DBGridEh2->currentValue(S("zje")).toMoney(), session().UseName,
                                           QDateTime::currentDateTime())))
        query();
}

// Goes from a summary row to its statement: sets the account filter, queries and changes the tab.
// The name is read before query, which replaces the summary rows.
void TF_Money_Yh::accountDetail()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    // Setting the index by code doesn't send activated, hence the explicit query that follows. A
    // name missing from the filter list gives -1, which leaves nothing selected.
    ComboBox1->setCurrentIndex(ComboBox1->findText(DBGridEh1->currentValue(S("Settlement")).toString()));
    query();
    // Page 1 is the statement, by the order of the addTab calls in the constructor.
    PageControl1->setCurrentIndex(1);
}

// Takes the tab control along with both grids, in tab order, as the printing below does; a change
// to the pages affects both calls.
void TF_Money_Yh::exportClick() { exportShown(PageControl1, DBGridEh1, DBGridEh2, this); }

void TF_Money_Yh::printClick() { printShown(PageControl1, DBGridEh1, DBGridEh2, this); }

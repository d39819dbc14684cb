/*
 * Runs four modal dialogs: a list of payment accounts and a list of income or expense items, each
 * with a small editor. A list opens its editor on the stack, presets the public fields for an
 * edit, and reads its grid again once the editor closes as accepted. An editor closes as accepted
 * only after its save went through; on a refusal or an exception it stays open with the input
 * kept. Deletion first tests whether the entry is in use, then asks, and still handles a refusal
 * from the delete call itself.
 */
#include "AccountScreens.h"

#include "money/Accounts.h"
#include "money/Items.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ShellLook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The four tool buttons of the small lists, with keys and hints.
void toolBar(QDialog* d, QPushButton* (&buttons)[4], QVBoxLayout* lay, const std::function<void()> (&actions)[4])
{
    // The three arrays and the caller's actions run in parallel: index 2 is 删除, F4 and the delete
    // action together. A change of order has to be made in all of them and in both lists.
    const char* captions[4] = {"添加", "修改", "删除", "退出"};
    const char* keys[4] = {"F2", "F3", "F4", "Esc"};
    const Qt::Key codes[4] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape};
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // The names run from ToolButton1 to ToolButton4, one above the array index. The Latin-1
        // bytes are a temporary that lives only until this statement ends.
        buttons[i] = makeButton(d, QStringLiteral("ToolButton%1").arg(i + 1).toLatin1().constData(), S(captions[i]));
        buttons[i]->setToolTip(S("快捷键是：") + QLatin1String(keys[i]));
        bar->addWidget(buttons[i]);
        // The dialog is the context object, so the connection ends with it and an action can't run
        // on a destroyed list.
        QObject::connect(buttons[i], &QPushButton::clicked, d, actions[i]);
    }
    bar->addStretch();
    auto* keysPreview = new KeyPreview(d);
    // Each key runs the same function as its button, so both ways pass the same checks.
    for (int i = 0; i < 4; ++i) keysPreview->bind(codes[i], actions[i]);
    lay->addLayout(bar);
}

// The text repeats the keys bound in toolBar by hand; the two have to be changed together.
QLabel* statusBar(QWidget* parent)
{
    auto* l = new QLabel(S("  F2-添加 F3-修改 F4-删除 Esc-退出"), parent);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------

TF_Set_SettlementAdd::TF_Set_SettlementAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_SettlementAdd"));
    setWindowTitle(S("付款方式"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    limitToColumn(AdvEdit1, db_, S("Settlement"), S("Settlement"));
    AdvEdit2 = new MoneyEdit(this);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    // Zero is the start value for a new account; for an edit the list overwrites it before the
    // dialog is shown.
    AdvEdit2->setValue(Money());
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* form = new QFormLayout;
    form->addRow(S("付款方式："), AdvEdit1);
    form->addRow(S("期初金额："), AdvEdit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    // Connected to save and not to accept, so the dialog can't close as accepted without having
    // stored something.
    connect(Button1, &QPushButton::clicked, this, &TF_Set_SettlementAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({AdvEdit1, AdvEdit2}, Button1, this);
    setFixedWidth(320);
}

// Reads the box at the time of the call, so it is the stored name only after save has succeeded.
QString TF_Set_SettlementAdd::savedName() const { return AdvEdit1->text().trimmed(); }

// Checks the name, stores the account and closes. Each way out before accept leaves the dialog
// open, and the callers rely on that: Accepted means that the account was written.
void TF_Set_SettlementAdd::save()
{
    // An empty text means that the name is acceptable; otherwise it is the message to show.
    const QString refusal = Accounts::checkName(AdvEdit1->text());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        AdvEdit1->setFocus();
        return;
    }
    Accounts::SaveResult r;
    try {
        // The wait cursor object ends with the try block, also when an exception leaves it, so it
        // is gone before a message box opens.
        WaitCursor wait;
        // Mode 1 adds; any other value edits. The edit finds the account by OldName, since the
        // name in the box may be the new one.
        r = Mode == 1 ? Accounts::addAccount(db_, AdvEdit1->text(), AdvEdit2->value())
                      : Accounts::editAccount(db_, OldName, AdvEdit1->text(), AdvEdit2->value());
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (r != Accounts::SaveResult::Saved) {
        // Empty reuses the text that checkName gives for an empty name; every other unsaved result
        // is reported as a name that already exists.
        messages().info(r == Accounts::SaveResult::Empty ? Accounts::checkName(QString()) : Accounts::existsMessage());
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

// The grid must exist before reopen fills it, so that call comes last.
TF_Set_Settlement::TF_Set_Settlement(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_Settlement"));
    setWindowTitle(S("付款方式(现金银行)设置"));
    auto* lay = new QVBoxLayout(this);
    // In the order of the captions in toolBar: add, edit, delete, leave.
    const std::function<void()> actions[4] = {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); },
                                              [this] { reject(); }};
    toolBar(this, ToolButton, lay, actions);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn::of("Settlement", "付款方式", 190), GridColumn::of("S_Money", "期初金额", 120, "0.00")});
    DBGridEh1->setFilterRowVisible(true);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(statusBar(this));
    setFixedSize(360, 380);
    reopen();
}

// Replaces the grid's whole content, so the current row should be read before this call and not
// after it.
void TF_Set_Settlement::reopen() { DBGridEh1->setResultSet(Accounts::listAccounts(db_)); }

void TF_Set_Settlement::addClick()
{
    TF_Set_SettlementAdd dlg(db_, this);
    dlg.Mode = 1;
    if (dlg.exec() != QDialog::Accepted) return;
    reopen();
    // Moves to the last row of the fresh list; the test avoids asking for row -1 when the grid
    // shows none.
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

void TF_Set_Settlement::editClick()
{
    // F3 and the button work without a selected row too, so this is tested before a value is read.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_Set_SettlementAdd dlg(db_, this);
    {
        // The inner block ends the wait cursor before the dialog starts to wait for the user.
        WaitCursor wait;
        dlg.Mode = 2;
        dlg.OldName = DBGridEh1->currentValue(S("Settlement")).toString();
        dlg.AdvEdit1->setText(dlg.OldName);
        dlg.AdvEdit2->setValue(DBGridEh1->currentValue(S("S_Money")).toMoney());
        // The opening amount is locked once the account has movements, while the name can still be
        // changed. The locked box keeps the loaded amount, and save passes it on unchanged.
        dlg.AdvEdit2->setEnabled(!Accounts::usedByMovements(db_, dlg.OldName));
    }
    if (dlg.exec() == QDialog::Accepted) reopen();
}

// The name is the key for both the check and the deletion. The first check spares the user a
// pointless question.
void TF_Set_Settlement::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString name = DBGridEh1->currentValue(S("Settlement")).toString();
    if (Accounts::usedByMovements(db_, name)) {
        messages().info(S("该付款方式已经在使用，不能删除！"));
        return;
    }
    if (!messages().question(S("是否要删除该付款方式吗?"))) return;
    try {
        // False is handled like the check above, because the account may have come into use while
        // the question was open.
        if (!Accounts::deleteAccount(db_, name)) messages().info(S("该付款方式已经在使用，不能删除！"));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    // Runs after a refusal or an error as well, so the list shows what is really stored.
    reopen();
}

// ---------------------------------------------------------------------------

TF_Fy_Sr::TF_Fy_Sr(DbConnection& db, const QString& kind, QWidget* parent) : QDialog(parent), Kind(kind), db_(db)
{
    setObjectName(S("F_Fy_Sr"));
    setWindowTitle(kind + S("设置"));
    // Mind the numbers: AdvEdit2 is the name and comes first on the form, AdvEdit1 is the remark.
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    limitToColumn(AdvEdit2, db_, S("Fy_Sr"), S("mc"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* form = new QFormLayout;
    form->addRow(kind + S("名称："), AdvEdit2);
    form->addRow(S("备    注："), AdvEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_Fy_Sr::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({AdvEdit2, AdvEdit1, Button1}, nullptr, this);
    setFixedWidth(340);
}

// Has no name check of its own: saveItem returns the reason for a refusal and saveMessage turns it
// into text for this kind.
void TF_Fy_Sr::save()
{
    Items::SaveResult r;
    try {
        // ItemId chooses the case: 0 adds an item, another value changes the item with that id.
        r = Items::saveItem(db_, Kind, ItemId, AdvEdit2->text(), AdvEdit1->text());
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (r != Items::SaveResult::Saved) {
        messages().info(Items::saveMessage(r, Kind));
        AdvEdit2->setFocus();
        return;
    }
    accept();
}

// One class serves both kinds. Only the captions depend on the comparison with incomeKind; Kind
// itself goes unchanged into each call on Items.
TF_Set_Fy_Sr::TF_Set_Fy_Sr(DbConnection& db, const QString& kind, QWidget* parent) : QDialog(parent), Kind(kind), db_(db)
{
    setObjectName(S("F_Set_Fy_Sr"));
    setWindowTitle(kind == Items::incomeKind() ? S("收入设置") : S("费用设置"));
    auto* lay = new QVBoxLayout(this);
    const std::function<void()> actions[4] = {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); },
                                              [this] { reject(); }};
    toolBar(this, ToolButton, lay, actions);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({GridColumn::of("mc", kind == Items::incomeKind() ? "收入名称" : "费用名称", 150), GridColumn::of("bz", "备注", 170)});
    DBGridEh1->setFilterRowVisible(true);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(statusBar(this));
    setFixedSize(380, 380);
    reopen();
}

void TF_Set_Fy_Sr::reopen() { DBGridEh1->setResultSet(Items::listItems(db_, Kind)); }

void TF_Set_Fy_Sr::addClick()
{
    // ItemId keeps its 0 here, which makes the editor add.
    TF_Fy_Sr dlg(db_, Kind, this);
    if (dlg.exec() == QDialog::Accepted) reopen();
}

void TF_Set_Fy_Sr::editClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_Fy_Sr dlg(db_, Kind, this);
    dlg.AdvEdit2->setText(DBGridEh1->currentValue(S("mc")).toString());
    dlg.AdvEdit1->setText(DBGridEh1->currentValue(S("bz")).toString());
    // The id is not among the displayed columns, but the result of listItems must carry it:
    // without it the editor would get 0 and add a second item instead of changing this one.
    dlg.ItemId = DBGridEh1->currentValue(S("id")).toInt();
    if (dlg.exec() == QDialog::Accepted) reopen();
}

void TF_Set_Fy_Sr::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString name = DBGridEh1->currentValue(S("mc")).toString();
    const qint64 id = DBGridEh1->currentValue(S("id")).toInt();
    // Use is tested by kind and name, whereas the deletion below gets the id as well.
    if (Items::inUse(db_, Kind, name)) {
        messages().info(Items::inUseMessage(Kind));
        return;
    }
    if (!messages().question(S("是否要删除该信息吗?"))) return;
    try {
        if (!Items::deleteItem(db_, Kind, id, name)) messages().info(Items::inUseMessage(Kind));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    reopen();
}

/*
 * Shows the branches in a grid and adds, edits, deletes, exports and prints them. TF_Chain owns
 * the grid and reloads it through reopen() after a change, then puts the cursor back on the branch
 * concerned by its Chain_ID. Adding and editing share the dialog TF_ChainAdd, which starts in add
 * mode and is switched to edit mode by loadForEdit before exec. The dialog writes through the
 * Branches functions itself; the list only learns of it from the dialog's result or from
 * onContinue.
 */
#include "BranchScreens.h"

#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ShellLook.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TF_ChainAdd::TF_ChainAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_ChainAdd"));
    setWindowTitle(S("添加分店"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    AdvEdit3 = makeEdit(this, "AdvEdit3");
    AdvEdit4 = makeEdit(this, "AdvEdit4");
    AdvEdit5 = makeEdit(this, "AdvEdit5");
    limitToColumn(AdvEdit1, db_, S("Chain"), S("Chain_id"));
    limitToColumn(AdvEdit2, db_, S("Chain"), S("Chain_Name"));
    limitToColumn(AdvEdit3, db_, S("Chain"), S("Chain_Tel"));
    limitToColumn(AdvEdit4, db_, S("Chain"), S("Chain_Address"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("是否停止使用"));
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    // Ticked unless a remembered state says otherwise, so this has to come before rememberControls
    // at the end of the constructor.
    CheckBox3->setChecked(true);
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));

    auto* form = new QFormLayout;
    form->addRow(S("分店编号："), AdvEdit1);
    form->addRow(S("分店名称："), AdvEdit2);
    form->addRow(S("联系电话："), AdvEdit3);
    form->addRow(S("联系地址："), AdvEdit4);
    form->addRow(S("备注信息："), AdvEdit5);
    form->addRow(QString(), CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_ChainAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { save(); });
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5}, Button1, this);
    rememberControls(this, {CheckBox3});
    setFixedWidth(400);
}

// The disabled id box is itself the mode flag. Enabling or disabling AdvEdit1 for another reason
// would switch save() between adding and updating.
bool TF_ChainAdd::editing() const { return !AdvEdit1->isEnabled(); }

void TF_ChainAdd::loadForEdit(const Branches::Record& r)
{
    AdvEdit1->setText(r.Chain_id);
    AdvEdit2->setText(r.Chain_Name);
    AdvEdit3->setText(r.Chain_Tel);
    AdvEdit4->setText(r.Chain_Address);
    AdvEdit5->setText(r.Chain_bz);
    CheckBox1->setChecked(r.Chain_Stop);
    // From here on editing() is true and save() updates instead of adding.
    AdvEdit1->setEnabled(false);
    setWindowTitle(S("修改分店"));
    CheckBox3->hide();
    // Kept apart from AdvEdit2, which the user may change, so that update gets both the old and
    // the new name.
    oldName_ = r.Chain_Name;
}

// Collects the boxes into a record and writes it by mode. A refusal or an exception leaves the
// dialog open with the input intact; success either closes it or empties it for the next branch.
void TF_ChainAdd::save()
{
    Branches::Record r;
    r.Chain_id = AdvEdit1->text();
    r.Chain_Name = AdvEdit2->text();
    r.Chain_Tel = AdvEdit3->text();
    r.Chain_Address = AdvEdit4->text();
    r.Chain_bz = AdvEdit5->text();
    r.Chain_Stop = CheckBox1->isChecked();
    Branches::SaveResult result;
    try {
        WaitCursor wait;
        result = editing() ? Branches::update(db_, r, oldName_) : Branches::add(db_, r);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (result != Branches::SaveResult::Saved) {
        messages().info(Branches::saveMessage(result));
        // The focus goes to the box to be corrected: the name for EmptyName, the id for the other
        // refusals. HeadOfficeStopped concerns the tick and not a text box, so the focus stays
        // where it is.
        if (result == Branches::SaveResult::EmptyName) AdvEdit2->setFocus();
        else if (result != Branches::SaveResult::HeadOfficeStopped) AdvEdit1->setFocus();
        return;
    }
    // isVisibleTo tells whether the box itself was hidden, whether or not the dialog is on screen.
    // loadForEdit hides it, so an edit closes after saving even though the box is still ticked.
    if (!CheckBox3->isVisibleTo(this) || !CheckBox3->isChecked()) {
        accept();
        return;
    }
    // Only the path that keeps the dialog open clears the boxes. After accept() they still hold
    // the saved values, and TF_Chain reads the id from them.
    for (QLineEdit* box : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5}) box->clear();
    CheckBox1->setChecked(false);
    AdvEdit1->setFocus();
    // The callback is optional, and calling an empty std::function would throw.
    if (onContinue) onContinue();
}

// ---------------------------------------------------------------------------

TF_Chain::TF_Chain(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Chain"));
    setWindowTitle(S("分店设置"));
    const char* captions[6] = {"添加分店", "修改分店", "删除分店", "导出分店", "打印", "退出"};
    const char* keyNames[6] = {"F2", "F3", "F4", "F5", "F6", "Esc"};
    // The captions, key names, key codes and actions are matched by index, so a new command needs
    // an entry at the same place in each array. Index 0, for example, gives ToolButton1, F2 and
    // addClick.
    const Qt::Key codes[6] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_Escape};
    const std::function<void()> actions[6] = {[this] { addClick(); },    [this] { editClick(); },  [this] { deleteClick(); },
                                              [this] { exportClick(); }, [this] { printClick(); }, [this] { reject(); }};
    auto* bar = new QHBoxLayout;
    auto* keys = new KeyPreview(this);
    for (int i = 0; i < 6; ++i) {
        ToolButton[i] = makeButton(this, QStringLiteral("ToolButton%1").arg(i + 1).toLatin1().constData(), S(captions[i]));
        ToolButton[i]->setToolTip(S("快捷键是：") + QLatin1String(keyNames[i]));
        bar->addWidget(ToolButton[i]);
        connect(ToolButton[i], &QPushButton::clicked, this, actions[i]);
        keys->bind(codes[i], actions[i]);
    }
    bar->addStretch();
    CheckBox1 = makeCheck(this, "CheckBox1", S("显示禁用分店"));
    bar->addWidget(CheckBox1);
    // clicked comes only from the user, so setting the box from code does not reload the list;
    // such code has to call reopen() itself.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        WaitCursor wait;
        reopen();
    });

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("分店信息表"));
    GridColumn id = GridColumn::of("Chain_ID", "分店编号", 80);
    id.footer = GridColumn::Footer::Text;
    id.footerText = S("记录数：");
    GridColumn name = GridColumn::of("Chain_Name", "分店名称", 140);
    name.footer = GridColumn::Footer::Count;
    GridColumn stop = GridColumn::of("Chain_Stop", "是否停用", 64);
    stop.editor = GridColumn::Editor::Check;
    stop.readOnly = true;
    DBGridEh1->setColumns({id, name, GridColumn::of("Chain_Tel", "联系电话", 110), GridColumn::of("Chain_Address", "联系地址", 200),
                           stop, GridColumn::of("Chain_bz", "备注", 160)});
    DBGridEh1->model()->setKeyField(S("Chain_ID"));
    // The row number is not needed because editClick works on the grid's current row.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });

    auto* menu = new QMenu(this);
    // The right is checked each time the menu item is chosen and not once when the window is
    // built.
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    menu->addSeparator();
    menu->addAction(S("添加分店"), this, &TF_Chain::addClick);
    menu->addAction(S("修改分店"), this, &TF_Chain::editClick);
    menu->addAction(S("删除分店"), this, &TF_Chain::deleteClick);
    menu->addSeparator();
    menu->addAction(S("导    出"), this, &TF_Chain::exportClick);
    menu->addAction(S("打    印"), this, &TF_Chain::printClick);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in the coordinates of its viewport, so it is the
    // viewport that maps it to the screen. Mapping through the view would shift the menu by the
    // size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    StatusBar = new QLabel(S("  F2-添加分店 F3-修改分店 F4-删除分店 F5-导出分店 F6-打印 Esc-退出"), this);
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(StatusBar);

    DBGridEh1->keepLayout(S("F_Chain"));
    resize(820, 460);
    reopen();
}

// Reads the list again with the present state of CheckBox1, which decides whether stopped branches
// are included. Callers that care about the cursor set it afterwards.
void TF_Chain::reopen() { DBGridEh1->setResultSet(Branches::list(db_, CheckBox1->isChecked())); }

void TF_Chain::goTo(const QString& id)
{
    // A negative row means that the id is not in the list, for instance a branch just stopped
    // while stopped ones are hidden; the cursor is then left alone.
    const int r = DBGridEh1->model()->findRow(S("Chain_ID"), Value(id));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_Chain::addClick()
{
    TF_ChainAdd dlg(db_, this);
    // Refreshes the list behind the open dialog after each branch saved with the box ticked.
    // Leaving with Esc afterwards therefore needs no reload, although the dialog then counts as
    // rejected.
    dlg.onContinue = [this] { reopen(); };
    if (dlg.exec() != QDialog::Accepted) return;
    reopen();
    // The branch just added; the last row when it is not shown (stopped).
    if (DBGridEh1->model()->findRow(S("Chain_ID"), Value(dlg.AdvEdit1->text().trimmed())) >= 0) goTo(dlg.AdvEdit1->text().trimmed());
    else if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

void TF_Chain::editClick()
{
    // An empty grid or one without a current row has nothing to edit. This also covers the double
    // click and the menu, which lead here too.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    Branches::Record r;
    // The record is filled from the grid row and not read again from the database, so the dialog
    // starts from the values as last loaded by reopen().
    r.Chain_id = DBGridEh1->currentValue(S("Chain_ID")).toString();
    r.Chain_Name = DBGridEh1->currentValue(S("Chain_Name")).toString();
    r.Chain_Tel = DBGridEh1->currentValue(S("Chain_Tel")).toString();
    r.Chain_Address = DBGridEh1->currentValue(S("Chain_Address")).toString();
    r.Chain_bz = DBGridEh1->currentValue(S("Chain_bz")).toString();
    r.Chain_Stop = DBGridEh1->currentValue(S("Chain_Stop")).toBool();
    TF_ChainAdd dlg(db_, this);
    dlg.loadForEdit(r);
    if (dlg.exec() != QDialog::Accepted) return;
    reopen();
    goTo(dlg.AdvEdit1->text().trimmed());
}

void TF_Chain::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("Chain_ID")).toString();
    // Asked before the question, so that the user is not made to confirm a deletion that is
    // refused anyway.
    Branches::RemoveResult why = Branches::check(db_, id);
    if (why != Branches::RemoveResult::Removed) {
        messages().info(Branches::removeMessage(why));
        return;
    }
    if (!messages().question(S("是否要删除该分店信息吗?"))) return;
    try {
        // remove gives its own verdict, and that one counts: things may have changed while the
        // question was open.
        why = Branches::remove(db_, id);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (why != Branches::RemoveResult::Removed) messages().info(Branches::removeMessage(why));
    // Reached after a refusal as well, so the list then shows the present state. Only an exception
    // skips the reload.
    reopen();
}

void TF_Chain::exportClick()
{
    if (DBGridEh1->rowCount() == 0) return;
    exportGrid(*DBGridEh1, this);
}

GridPrintOptions TF_Chain::printOptions()
{
    GridPrintOptions o;
    o.title = S("分店信息表");
    return o;
}

void TF_Chain::printClick() { GridPrinter::preview(*DBGridEh1, printOptions(), this); }

/*
 * Keeps the list of warehouses: a grid window with add, change and delete, and a small name dialog
 * that serves both adding and renaming. The list window sets the name dialog's mode and old name,
 * runs it, and rereads the grid only if it was accepted. The database work and the rules on
 * duplicate or used names sit in Warehouses; the code here turns its answers into messages.
 * Leaving the list window refreshes the operator's usable warehouses in the data module.
 */
#include "WarehouseScreens.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ShellLook.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "settings/Warehouses.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The constructor doesn't know whether it serves an addition or a change. The caller sets Mode,
// and OldName for a change, before exec().
TF_Set_Ware_Add::TF_Set_Ware_Add(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_Ware_Add"));
    setWindowTitle(S("仓库设置"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    limitToColumn(AdvEdit1, db_, S("WareBasic"), S("W_Name"));
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* form = new QFormLayout;
    form->addRow(S("仓库名称："), AdvEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Ware_Add::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({AdvEdit1}, Button1, this);
    setFixedWidth(300);
}

// Accepts only after the database call has succeeded, so an Accepted result tells the caller that
// the name is stored. On an empty name, a duplicate or an error the dialog stays open with the
// text kept for correction.
void TF_Set_Ware_Add::save()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        messages().info(Warehouses::emptyMessage());
        AdvEdit1->setFocus();
        return;
    }
    Warehouses::SaveResult r;
    try {
        WaitCursor wait;
        // Mode 1 adds; any other value renames OldName to the text entered.
        r = Mode == 1 ? Warehouses::add(db_, AdvEdit1->text()) : Warehouses::rename(db_, OldName, AdvEdit1->text());
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    // A duplicate name comes back as a result, not as an exception, so it gets its own message and
    // the cursor returns to the name.
    if (r == Warehouses::SaveResult::NameExists) {
        messages().info(Warehouses::existsMessage());
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

TF_Set_WareHouse::TF_Set_WareHouse(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_WareHouse"));
    setWindowTitle(S("仓库设置"));
    auto* lay = new QVBoxLayout(this);
    const char* captions[4] = {"添加仓库", "修改仓库", "删除仓库", "退出"};
    const char* keys[4] = {"F2", "F3", "F4", "Esc"};
    const Qt::Key codes[4] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape};
    // The four arrays run in parallel: index 1 is 修改仓库, F3 and editClick(). Button and key share
    // one action, so a change in the order has to be made in all four.
    const std::function<void()> actions[4] = {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); },
                                              [this] { reject(); }};
    auto* bar = new QHBoxLayout;
    auto* keysPreview = new KeyPreview(this);
    for (int i = 0; i < 4; ++i) {
        // The object names count from 1 while the array counts from 0, so ToolButton[0] is named
        // ToolButton1. The temporary bytes behind constData() live until the end of this
        // statement, long enough for the call.
        ToolButton[i] = makeButton(this, QStringLiteral("ToolButton%1").arg(i + 1).toLatin1().constData(), S(captions[i]));
        ToolButton[i]->setToolTip(S("快捷键是：") + QLatin1String(keys[i]));
        bar->addWidget(ToolButton[i]);
        connect(ToolButton[i], &QPushButton::clicked, this, actions[i]);
        keysPreview->bind(codes[i], actions[i]);
    }
    bar->addStretch();
    lay->addLayout(bar);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    GridColumn name = GridColumn::of("W_Name", "仓库名称", 330);
    name.footer = GridColumn::Footer::Count;
    name.footerText = S("记录数：");
    DBGridEh1->setColumns({name});
    // The row number passed along is ignored; editClick() works on the grid's current row.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    lay->addWidget(DBGridEh1, 1);
    auto* status = new QLabel(S("  F2-添加仓库 F3-修改仓库 F4-删除仓库 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status);
    setFixedSize(380, 380);
    reopen();
}

// Rereads the whole list, then looks for the given name. The name is trimmed first because callers
// pass the raw text of the edit box: " A " is looked up as "A". With an empty name or no match the
// row is -1 and the current row is left to the grid.
void TF_Set_WareHouse::reopen(const QString& current)
{
    DBGridEh1->setResultSet(Warehouses::list(db_));
    // The warehouse just added or changed stays current.
    const int r = current.isEmpty() ? -1 : DBGridEh1->model()->findRow(S("W_Name"), Value(current.trimmed()));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_Set_WareHouse::addClick()
{
    TF_Set_Ware_Add dlg(db_, this);
    dlg.Mode = 1;
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text());
}

void TF_Set_WareHouse::editClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_Set_Ware_Add dlg(db_, this);
    dlg.Mode = 2;
    // The old name is taken before the dialog opens and identifies the warehouse to rename,
    // whatever is typed afterwards.
    dlg.OldName = DBGridEh1->currentValue(S("W_Name")).toString();
    dlg.AdvEdit1->setText(dlg.OldName);
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text());
}

// A warehouse in use is refused before the question is asked. After a yes, remove() can still
// refuse by returning false, which shows the same message.
void TF_Set_WareHouse::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString name = DBGridEh1->currentValue(S("W_Name")).toString();
    if (Warehouses::inUse(db_, name)) {
        messages().info(Warehouses::inUseMessage());
        return;
    }
    if (!messages().question(S("是否要删除该仓库吗?"))) return;
    try {
        // The use check goes by name, the removal by the id of the current row.
        if (!Warehouses::remove(db_, DBGridEh1->currentValue(S("id")).toString())) messages().info(Warehouses::inUseMessage());
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
    }
    // Runs after a refusal or an error too, so the grid shows what the database holds.
    reopen();
}

// QDialog's accept() and reject() both end here, so the refresh covers the exit button and Esc
// alike. It runs before the base call, so the new list is in place when the dialog reports its
// end.
void TF_Set_WareHouse::done(int r)
{
    // The operator's usable warehouses, as the database now has them.
    if (TDM* dm = DM()) Login::LoadUserWarehouses(*dm);
    QDialog::done(r);
}

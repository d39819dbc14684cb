/*
 * Maintains the operators through a list dialog, an editor for name, password, branch and
 * warehouses, and a rights editor made of check trees. TF_Set_Use opens the other two and, after
 * an accepted dialog, reads the list again and restores the position. Data is read and written
 * through Operators on the connection of the shared TDM, which has to outlive the dialogs. Rights
 * travel as strings with one character per right, turned into check boxes by loadTree and back by
 * treeStrings, so the order of groups and names fixes their meaning. Saving the session's own
 * operator also updates the session and calls the rename hook.
 */
#include "OperatorScreens.h"

#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ShellLook.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "settings/ui/BranchScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

void shortcut(QWidget* w, Qt::Key key, const std::function<void()>& f) { makeShortcut(w, key, f); }

// A check tree: one node per group with its rights as children.
void buildTree(QTreeWidget* tree, const std::vector<Rights::GroupDef>& groups)
{
    // Positions are the storage key: group g belongs to string g and child i to character i, so
    // reordering the names in Rights would give stored strings another meaning. The group node
    // gets no state here, since ItemIsAutoTristate derives it from the children; each child needs
    // a first state, as Qt draws no check box for an item without one.
    tree->clear();
    tree->setHeaderHidden(true);
    for (const auto& g : groups) {
        auto* node = new QTreeWidgetItem(tree, {g.caption});
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString& name : g.names) {
            auto* item = new QTreeWidgetItem(node, {name});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    tree->expandAll();
}

// Only '1' ticks a right. For a group of four, "101" ticks the first and third, clears the second,
// and clears the fourth because the string is too short. value(g) yields an empty string when the
// list has fewer entries than groups, which clears that whole group.
void loadTree(QTreeWidget* tree, const QStringList& strings)
{
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* node = tree->topLevelItem(g);
        const QString s = strings.value(g);
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setCheckState(0, i < s.size() && s[i] == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
    }
}

// The reverse of loadTree: the child states are collected in order and encoded by
// Rights::fromChecks. A group without ticks still adds its entry, so the positions line up on the
// next load.
QStringList treeStrings(QTreeWidget* tree)
{
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* node = tree->topLevelItem(g);
        std::vector<bool> checks;
        for (int i = 0; i < node->childCount(); ++i) checks.push_back(node->child(i)->checkState(0) == Qt::Checked);
        out << Rights::fromChecks(checks);
    }
    return out;
}

// One slot for the whole program, empty until setOperatorRenamedHook fills it. A function-local
// static is ready at its first use, whatever the initialization order of other files.
std::function<void(const QString&)>& operatorRenamed()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace

// A later hook replaces the earlier one, and an empty function switches the call off, since
// TF_Set_UseAdd::save tests the slot first.
void setOperatorRenamedHook(std::function<void(const QString&)> hook) { operatorRenamed() = std::move(hook); }

// ---------------------------------------------------------------------------

TF_Set_Use::TF_Set_Use(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));
    resize(560, 400);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn name{QStringLiteral("U_Name"), QStringLiteral("操作员名称"), 160};
    GridColumn ht{QStringLiteral("U_Ht"), QStringLiteral("后台权限"), 80};
    ht.editor = GridColumn::Editor::Check;
    // Copied after the editor is set, so both further columns inherit the check editor and the
    // width of 80.
    GridColumn qt = ht;
    qt.field = QStringLiteral("U_Qt");
    qt.title = QStringLiteral("前台权限");
    GridColumn mob = ht;
    mob.field = QStringLiteral("U_Mobile");
    mob.title = QStringLiteral("手机端权限");
    DBGridEh1->setColumns({name, ht, qt, mob});
    DBGridEh1->model()->setKeyField(QStringLiteral("id"));

    auto* add = makeButton(this, "Button1", QStringLiteral("添加(F2)"));
    auto* mod = makeButton(this, "Button2", QStringLiteral("修改(F3)"));
    auto* del = makeButton(this, "Button3", QStringLiteral("删除(F4)"));
    auto* qx = makeButton(this, "Button4", QStringLiteral("授权(F5)"));
    auto* quit = makeButton(this, "Button5", QStringLiteral("退出(Esc)"));
    connect(add, &QPushButton::clicked, this, &TF_Set_Use::addClick);
    connect(mod, &QPushButton::clicked, this, &TF_Set_Use::modifyClick);
    connect(del, &QPushButton::clicked, this, &TF_Set_Use::deleteClick);
    connect(qx, &QPushButton::clicked, this, &TF_Set_Use::rightsClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { modifyClick(); });
    // Esc needs no entry here, as QDialog itself rejects on that key.
    shortcut(this, Qt::Key_F2, [this] { addClick(); });
    shortcut(this, Qt::Key_F3, [this] { modifyClick(); });
    shortcut(this, Qt::Key_F4, [this] { deleteClick(); });
    shortcut(this, Qt::Key_F5, [this] { rightsClick(); });

    auto* buttons = new QHBoxLayout;
    for (auto* b : {add, mod, del, qx, quit}) buttons->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(buttons);
    reload();
}

// Reads the list afresh and picks the current row. last wins over positionOnId: with five rows it
// selects index 4. An id that is not found gives a negative row, and then no row is selected here.
void TF_Set_Use::reload(const QString& positionOnId, bool last)
{
    DBGridEh1->setResultSet(Operators::list(dm_.ADOConnection1()));
    if (last && DBGridEh1->rowCount() > 0) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
    else if (!positionOnId.isEmpty()) {
        const int r = DBGridEh1->model()->findRow(QStringLiteral("id"), Value(positionOnId));
        if (r >= 0) DBGridEh1->setCurrent(r);
    }
}

void TF_Set_Use::addClick()
{
    TF_Set_UseAdd dlg(dm_, QString(), this);
    // The new id is not read back from the dialog; the last row is taken to be the new operator,
    // which rests on the order of Operators::list.
    if (dlg.exec() == QDialog::Accepted) reload(QString(), true);
}

void TF_Set_Use::modifyClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    TF_Set_UseAdd dlg(dm_, id, this);
    if (dlg.exec() == QDialog::Accepted) reload(id);
}

void TF_Set_Use::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    if (DBGridEh1->currentValue(QStringLiteral("U_Name")).toString() == QLatin1String("admin")) {
        messages().info(QStringLiteral("admin为系统管理员不能删除！"));
        return;
    }
    if (!messages().question(QStringLiteral("是否要删除该操作员?"))) return;
    try {
        Operators::remove(dm_.ADOConnection1(), *dm_.rmoHelper(), id);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the grid shows what the table really holds.
    reload();
}

void TF_Set_Use::rightsClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    if (OpenRightsEditor(dm_, id, this)) reload(id);
}

// ---------------------------------------------------------------------------

TF_Set_UseAdd::TF_Set_UseAdd(TDM& dm, const QString& id, QWidget* parent) : QDialog(parent), dm_(dm), id_(id)
{
    // An empty id means adding. It decides the title, what is loaded below and, through id_, the
    // id handed to Operators::save.
    setObjectName(QStringLiteral("F_Set_UseAdd"));
    setWindowTitle(id.isEmpty() ? QStringLiteral("添加操作员") : QStringLiteral("修改操作员"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    limitToColumn(Edit1, dm_.ADOConnection1(), QStringLiteral("Users"), QStringLiteral("U_Name"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox(QStringLiteral("后台操作权限"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("前台操作权限"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("手机端操作权限"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(QStringLiteral("连锁店或手机端操作员，请选择所属分店。"));
    Button1 = makeButton(this, "Button1", QStringLiteral("保存(F5)"));
    auto* quit = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    auto* addChain = makeButton(this, "Button3", QStringLiteral("添加分店"));
    connect(addChain, &QPushButton::clicked, this, &TF_Set_UseAdd::addChain);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_UseAdd::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    shortcut(this, Qt::Key_F5, [this] { save(); });

    // Warehouses and branches are listed before the operator is loaded, since the ticks and the
    // branch selection below are matched against these entries by name.
    DbConnection& db = dm_.ADOConnection1();
    for (const QString& ware : Operators::warehouseNames(db)) {
        auto* item = new QListWidgetItem(ware, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    loadChains();
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);

    if (id.isEmpty()) {
        CheckBox1->setChecked(true);
    } else {
        const Operators::OperatorRow u = Operators::load(db, id);
        if (u.found) {
            // Kept for save, which compares it with the session; it stays empty for a new
            // operator.
            oldName_ = u.name;
            Edit1->setText(oldName_);
            // deleteClick and OpenRightsEditor recognise this account by its name, so the name box
            // is locked.
            Edit1->setEnabled(oldName_ != QLatin1String("admin"));
            // The stored password never comes back into a box (the POS front
            // end needs it as typed, so it is kept in the clear): both boxes
            // stay empty and masked, and it changes only when one is typed.
            for (QLineEdit* box : {Edit2, Edit3}) box->setPlaceholderText(QStringLiteral("不修改密码请留空"));
            CheckBox1->setChecked(u.ht);
            CheckBox2->setChecked(u.qt);
            CheckBox3->setChecked(u.mobile);
            const int c = ComboBox1->findText(u.chainName);
            // A branch name that is not in the list falls back to the first entry, or to no
            // selection when there are no branches.
            ComboBox1->setCurrentIndex(c >= 0 ? c : (ComboBox1->count() ? 0 : -1));
        }
        const QStringList& ticked = u.warehouses;
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            QListWidgetItem* item = CheckListBox1->item(i);
            // An empty stored list stands for every warehouse. With A, B and C listed, a stored B
            // ticks only B, while nothing stored ticks all three.
            item->setCheckState(ticked.isEmpty() || ticked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), Edit1);
    form->addRow(QStringLiteral("操作员密码："), Edit2);
    form->addRow(QStringLiteral("请确认密码："), Edit3);
    auto* chainRow = new QHBoxLayout;
    chainRow->addWidget(ComboBox1, 1);
    chainRow->addWidget(addChain);
    form->addRow(QStringLiteral("所属分店："), chainRow);
    auto* checks = new QHBoxLayout;
    for (auto* c : {CheckBox1, CheckBox2, CheckBox3}) checks->addWidget(c);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(checks);
    lay->addWidget(new QLabel(QStringLiteral("选择该操作员可操作的仓库"), this));
    lay->addWidget(CheckListBox1, 1);
    lay->addLayout(buttons);
}

// Keeps chainIds_ parallel to the combo box: entry n of one belongs to item n of the other, so
// both are cleared and filled together. save relies on this to turn the chosen index into an id.
void TF_Set_UseAdd::loadChains()
{
    ComboBox1->clear();
    chainIds_.clear();
    for (const Operators::Named& chain : Operators::branches(dm_.ADOConnection1())) {
        ComboBox1->addItem(chain.name);
        chainIds_ << chain.id;
    }
}

void TF_Set_UseAdd::addChain()
{
    // One branch: the dialog closes after its save; the new branch joins
    // the list and is selected.
    TF_ChainAdd dlg(dm_.ADOConnection1(), this);
    dlg.CheckBox3->hide();
    if (dlg.exec() != QDialog::Accepted) return;
    const QString id = dlg.AdvEdit1->text().trimmed();
    const QString name = dlg.AdvEdit2->text().trimmed();
    // Appended to both lists in step, so the new last index leads to the right id.
    ComboBox1->addItem(name);
    chainIds_ << id;
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

// Collects the boxes into one OperatorEdit, has it validated, stores it and then brings the
// session up to date. The dialog closes only after a successful save; a refusal or an exception
// leaves it open with the input in place.
void TF_Set_UseAdd::save()
{
    Operators::OperatorEdit e;
    e.id = id_;
    e.oldName = oldName_;
    e.name = Edit1->text();
    e.password = Edit2->text();
    e.confirm = Edit3->text();
    e.ht = CheckBox1->isChecked();
    e.qt = CheckBox2->isChecked();
    e.mobile = CheckBox3->isChecked();
    e.chainName = ComboBox1->currentText();
    // With no branch selected the index is -1 and value returns an empty id.
    e.chainId = chainIds_.value(ComboBox1->currentIndex());
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) e.warehouses << CheckListBox1->item(i)->text();
    const QString why = Operators::validate(e);
    if (!why.isEmpty()) {
        messages().info(why);
        // The focus follows the opening words of the message, so these prefixes must match the
        // texts of Operators::validate; any other message leads to the password box.
        if (why.startsWith(QStringLiteral("操作员名称"))) Edit1->setFocus();
        else if (why.startsWith(QStringLiteral("选择了手机端"))) ComboBox1->setFocus();
        else Edit2->setFocus();
        return;
    }
    WaitCursor wait;
    try {
        id_ = Operators::save(dm_.ADOConnection1(), *dm_.rmoHelper(), e);
    } catch (const std::exception& ex) {
        messages().saveFailed(QString::fromUtf8(ex.what()));
        return;
    }
    SessionState& s = session();
    // oldName_ is compared because the session still holds the name from before the edit. The hook
    // runs after each successful save of that operator, even if the name is unchanged.
    if (!oldName_.isEmpty() && oldName_ == s.UseName) {
        s.UseName = e.name.trimmed();
        s.UseWareList = e.warehouses;
        // Same reading as the check boxes on loading: none ticked means all, so the session gets
        // every listed warehouse.
        if (s.UseWareList.isEmpty())
            for (int i = 0; i < CheckListBox1->count(); ++i) s.UseWareList << CheckListBox1->item(i)->text();
        if (operatorRenamed()) operatorRenamed()(s.UseName);
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_Set_Use_qx::TF_Set_Use_qx(TDM& dm, const QString& id, QWidget* parent) : QDialog(parent), dm_(dm), id_(id)
{
    setObjectName(QStringLiteral("F_Set_Use_qx"));
    resize(420, 520);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TreeBack = new QTreeWidget(this);
    TreeBack->setObjectName(QStringLiteral("RzCheckTree1"));
    TreeFront = new QTreeWidget(this);
    TreeFront->setObjectName(QStringLiteral("RzCheckTree2"));
    TreeMobile = new QTreeWidget(this);
    TreeMobile->setObjectName(QStringLiteral("RzCheckTree3"));
    buildTree(TreeBack, Rights::backOffice());
    buildTree(TreeFront, {Rights::frontEnd()});
    buildTree(TreeMobile, Rights::mobile());

    DbConnection& db = dm_.ADOConnection1();
    const Operators::StoredRights u = Operators::loadRights(db, id);
    setWindowTitle(QStringLiteral("[%1]的权限").arg(u.name));
    // An operator that was not found still gets this tab. A tree without a tab remains a child of
    // the dialog and has to be hidden, or it would be shown outside the layout.
    if (!u.found || u.ht) PageControl1->addTab(TreeBack, QStringLiteral("后台操作权限"));
    else TreeBack->hide();
    frontVisible_ = u.found && u.qt;
    mobileVisible_ = u.found && u.mobile;

    auto* front = new QWidget(this);
    ComboBox1 = new QComboBox(front);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The first entry, and so the fallback at index 0 for a clerk who is not in the active list.
    ComboBox1->addItem(QStringLiteral("无"));
    ComboBox1->addItems(Operators::activeClerks(db));
    Edit1 = new MoneyEdit(front, 2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* frontForm = new QFormLayout;
    frontForm->addRow(QStringLiteral("默认营业员："), ComboBox1);
    frontForm->addRow(QStringLiteral("前台最高优惠："), Edit1);
    auto* frontLay = new QVBoxLayout(front);
    frontLay->addWidget(TreeFront, 1);
    frontLay->addLayout(frontForm);
    if (frontVisible_) PageControl1->addTab(front, QStringLiteral("前台操作权限"));
    else front->hide();
    if (mobileVisible_) PageControl1->addTab(TreeMobile, QStringLiteral("手机端权限"));
    else TreeMobile->hide();

    // Comes after the trees are built and mobileVisible_ is set, as loadFrom uses both. Passing
    // true fills the mobile tree even when its tab is hidden, so save reads back the operator's
    // own rights and not cleared ones.
    loadFrom(id, true);
    if (u.found) {
        const int c = ComboBox1->findText(u.clerk);
        ComboBox1->setCurrentIndex(c >= 0 ? c : 0);
        Edit1->setValue(u.discount);
    }

    Button1 = makeButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button3 = makeButton(this, "Button3", QStringLiteral("复制权限"));
    Button3->setToolTip(QStringLiteral("复制其它操作员的权限"));
    auto* menu = new QMenu(Button3);
    for (const Operators::Named& other : Operators::others(db, id)) {
        // Copied for the lambda, as the list of other operators is gone when the menu is used.
        const QString otherId = other.id;
        menu->addAction(QStringLiteral("操作员：[%1]").arg(other.name), this, [this, otherId] { copyFrom(otherId); });
    }
    Button3->setMenu(menu);
    auto* quit = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Use_qx::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    shortcut(this, Qt::Key_F5, [this] { save(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1, 1);
    lay->addLayout(buttons);
}

// Replaces the ticks with the stored rights of the given operator. The front end has a single
// group, so its one string is wrapped in a list for loadTree. With all false, a hidden mobile tree
// is left untouched.
void TF_Set_Use_qx::loadFrom(const QString& id, bool all)
{
    const Operators::StoredRights u = Operators::loadRights(dm_.ADOConnection1(), id);
    loadTree(TreeBack, u.backOffice);
    loadTree(TreeFront, {u.pos});
    if (mobileVisible_ || all) loadTree(TreeMobile, u.mobileRights);
}

// Changes only the ticks on screen; nothing is stored until save. The clerk and the discount stay
// those of the operator being edited, and false keeps the other operator's mobile rights out of a
// hidden tree.
void TF_Set_Use_qx::copyFrom(const QString& otherId) { loadFrom(otherId, false); }

// Hidden trees are read as well; frontEndVisible and mobileVisible tell saveRights which of those
// two sections had a tab. A failed write leaves the dialog open with its ticks.
void TF_Set_Use_qx::save()
{
    WaitCursor wait;
    Operators::RightsEdit r;
    r.id = id_;
    r.backOffice = treeStrings(TreeBack);
    r.frontEndVisible = frontVisible_;
    r.pos = treeStrings(TreeFront).value(0);
    r.clerk = ComboBox1->currentText();
    r.discount = Edit1->value();
    r.mobileVisible = mobileVisible_;
    r.mobile = treeStrings(TreeMobile);
    try {
        Operators::saveRights(dm_.ADOConnection1(), *dm_.rmoHelper(), r);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

bool OpenRightsEditor(TDM& dm, const QString& id, QWidget* parent)
{
    // The account is refused by the id 01 as well as by its name. A refusal returns false just
    // like a cancelled dialog, so rightsClick reloads only after rights were saved.
    const QString name = Operators::nameOf(dm.ADOConnection1(), id);
    if (id == QLatin1String("01") || name == QLatin1String("admin")) {
        messages().info(QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！"));
        return false;
    }
    TF_Set_Use_qx dlg(dm, id, parent);
    return dlg.exec() == QDialog::Accepted;
}

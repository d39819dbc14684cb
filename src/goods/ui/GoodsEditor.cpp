/*
 * Builds the add and edit dialog for a goods record, together with the category tree and the unit
 * list dialog that it opens. The widgets hold the record while it is edited: the constructor
 * prepares a new one, loadForEdit replaces that with a stored row and locks the code, and record()
 * gathers the widgets and the hidden fields back for checking and saving. Category trees register
 * themselves in one shared set, so a change made in one copy reloads the shared tree and then
 * redraws the open copies. The unit dialog writes to the database first and then reports each
 * change to the editor, which patches its own combo box.
 */
#include "GoodsEditor.h"

#include "core/Gbk.h"
#include "core/Messages.h"
#include "core/Pinyin.h"
#include "db/DbConnection.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/CategoryTree.h"
#include "session/Login.h"
#include "session/Session.h"

#include "kit/ui/CategoryTreeView.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <set>

namespace {

// Table name handed to the category add, rename and delete calls, so those calls work on the same
// tree that goodsCategoryTree() holds.
const QString kTreeTable = QStringLiteral("Part_Class");
// renameCurrent will not open an editor on the node with this code, and onItemChanged puts its old
// text back if it changes anyway.
const QString kRootCode = QStringLiteral("00000001");
const QString kInfoCaption = QStringLiteral("信息提示");

// Live trees, entered by the constructor and removed by the destructor. The pointers are not
// owned; a tree left here after its destruction would be dereferenced by the next rebuild.
std::set<GoodsCategoryTree*>& openTrees()
{
    static std::set<GoodsCategoryTree*> trees;
    return trees;
}

// After a change: the program's tree again from the table, and every open
// copy rebuilt from it.
void treeChanged(DbConnection& db)
{
    // The shared tree must be reloaded first, because rebuild() fills each view from it and not
    // from the database.
    Goods::reloadCategoryTree(db);
    for (GoodsCategoryTree* t : openTrees()) t->rebuild();
}


// The lower bound is negative whatever max is, so these boxes accept values below zero. setValue
// clamps to the range: with max 9999, a stored 12000 would show as 9999.
QSpinBox* spin(QWidget* parent, const char* name, int max = 99999999)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(-99999999, max);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return s;
}

QListWidget* checkList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setMaximumHeight(58);
    return l;
}

// Gives each entry of items a row and ticks those also found in ticked. A ticked name that is not
// among items gets no row, so ticked() will not return it later.
void fillCheckList(QListWidget* l, const QStringList& items, const QStringList& ticked)
{
    l->clear();
    for (const QString& s : items) {
        // Passing the list as parent both appends the item and makes the list its owner, so
        // clear() deletes it on the next fill.
        auto* it = new QListWidgetItem(s, l);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(ticked.contains(s) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns the checked texts in list order, not in the order in which the user ticked them.
QStringList ticked(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) out << l->item(i)->text();
    return out;
}

// Turns a stored quantity into the int a spin box needs: null gives 0, and a value with decimals
// is rounded to whole units before the cast.
int whole(const Value& v) { return v.isNull() ? 0 : int(v.toMoney().roundToUnits()); }

}  // namespace

// ---------------------------------------------------------------------------

GoodsCategoryTree::GoodsCategoryTree(DbConnection& db, QWidget* parent) : QTreeWidget(parent), db_(db)
{
    // Sets up the menu and signals, registers the tree and fills it. itemChanged is connected
    // before the first fill, which is harmless because rebuild() raises building_ while it creates
    // items.
    setObjectName(QStringLiteral("RzTreeView1"));
    setHeaderHidden(true);
    // With no edit triggers, a double click or key press does not open the inline editor. Editing
    // begins only through the explicit editItem calls in add() and renameCurrent(), which leaves
    // the double click free for choosing a category.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    menu_ = new QMenu(this);
    QAction* root = menu_->addAction(QStringLiteral("增加根类型"), this, &GoodsCategoryTree::addRoot);
    root->setVisible(false);
    menu_->addAction(QStringLiteral("增加子类型"), this, &GoodsCategoryTree::addChild);
    menu_->addAction(QStringLiteral("修改类型"), this, &GoodsCategoryTree::renameCurrent);
    menu_->addAction(QStringLiteral("删除类型"), this, &GoodsCategoryTree::deleteCurrent);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt reports this position in viewport coordinates, so it has to be
    // mapped from the viewport and not from the tree widget itself.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menu_->popup(viewport()->mapToGlobal(p)); });
    connect(this, &QTreeWidget::itemChanged, this, &GoodsCategoryTree::onItemChanged);
    openTrees().insert(this);
    rebuild();
    if (topLevelItemCount()) topLevelItem(0)->setExpanded(true);
}

// Must run before the object is gone, since treeChanged() and the queued rebuild walk through
// openTrees().
GoodsCategoryTree::~GoodsCategoryTree() { openTrees().erase(this); }

// Refills the view from the shared tree and restores what the user had open and selected. Both are
// remembered by code because clear() deletes the items, so item pointers would not survive.
void GoodsCategoryTree::rebuild()
{
    const QString keep = currentCode();
    rebuilding_ = true;
    // Blocks onItemChanged during the fill; otherwise the texts being set could be taken for
    // renames typed by the user.
    building_ = true;
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded()) expanded.insert((*it)->data(0, Qt::UserRole).toString());
    clear();
    fillCategoryTree(this, goodsCategoryTree(), true);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (expanded.contains((*it)->data(0, Qt::UserRole).toString())) (*it)->setExpanded(true);
    building_ = false;
    // A code that has disappeared, such as a category just deleted, is not found, and the view is
    // left without the earlier selection.
    if (!keep.isEmpty()) selectCode(keep);
    rebuilding_ = false;
}

// Gives an empty string when nothing is selected, which rebuild() uses to mean that there is no
// selection to restore.
QString GoodsCategoryTree::currentCode() const { return currentItem() ? currentItem()->data(0, Qt::UserRole).toString() : QString(); }
QString GoodsCategoryTree::currentName() const { return currentItem() ? currentItem()->text(0) : QString(); }

// Walks the whole tree and stops at the first item holding the code. When there is none it returns
// false and leaves the current item as it was.
bool GoodsCategoryTree::selectCode(const QString& code)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == code) {
            setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// Same search by visible text. If two categories share a name, the first in tree order is
// selected.
bool GoodsCategoryTree::selectName(const QString& name)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->text(0) == name) {
            setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// Creates a node under parentCode, refreshes the open trees, then opens the inline editor on the
// new item so that the user can name it at once. The name typed there reaches the table through
// onItemChanged.
void GoodsCategoryTree::add(const QString& parentCode)
{
    TTree_NodeDate node;
    if (!CategoryTreeDb::addNode(db_, kTreeTable, parentCode, node)) {
        messages().show(QStringLiteral("添加类型失败!"), kInfoCaption, MessageService::Icon::Information);
        return;
    }
    treeChanged(db_);
    // The item exists only after the rebuild, so it is looked up by the code that addNode wrote
    // into node.
    if (selectCode(node.Child_Num)) {
        scrollToItem(currentItem());
        editItem(currentItem(), 0);
    }
}

void GoodsCategoryTree::addChild()
{
    // An empty tree is explained to the user, whereas a filled tree without a selection just
    // ignores the command.
    if (topLevelItemCount() == 0) {
        messages().show(QStringLiteral("请先添加根类型!"), kInfoCaption, MessageService::Icon::Error);
        return;
    }
    if (!currentItem()) return;
    add(currentCode());
}

// "0" is passed as the parent code for a top-level node, where addChild passes the code of the
// selected item.
void GoodsCategoryTree::addRoot() { add(QStringLiteral("0")); }

void GoodsCategoryTree::renameCurrent()
{
    if (!currentItem() || currentCode() == kRootCode) return;
    editItem(currentItem(), 0);
}

// Stores a finished inline edit. Qt also sends this signal when code changes an item, so changes
// made by this class are wrapped in building_ and leave at the first test.
void GoodsCategoryTree::onItemChanged(QTreeWidgetItem* item, int)
{
    if (building_) return;
    const QString code = item->data(0, Qt::UserRole).toString();
    // The item already shows the new text, so the old name has to come from the shared tree, which
    // still holds the state before the edit.
    const CategoryNode* node = goodsCategoryTree().find(code);
    const QString old = node ? node->data.NoteName : QString();
    const QString name = item->text(0);
    if (code == kRootCode || name == old) {
        // setText emits itemChanged again before it returns; the flag stops that nested call from
        // being handled as another edit.
        building_ = true;
        item->setText(0, old);
        building_ = false;
        return;
    }
    // Items carry two keys: the category code under UserRole, and under UserRole + 1 the number
    // that rename() uses to find the row.
    if (!CategoryTreeDb::rename(db_, kTreeTable, item->data(0, Qt::UserRole + 1).toInt(), name)) {
        building_ = true;
        item->setText(0, old);
        building_ = false;
        messages().show(QStringLiteral("修改类型失败!"), kInfoCaption, MessageService::Icon::Error);
        return;
    }
    // The views are rebuilt once this change signal has returned: rebuilding
    // now would delete the item whose edit is still on the stack.
    Goods::reloadCategoryTree(db_);
    QMetaObject::invokeMethod(
        this, [] { for (GoodsCategoryTree* t : openTrees()) t->rebuild(); }, Qt::QueuedConnection);
}

void GoodsCategoryTree::deleteCurrent()
{
    if (!currentItem()) return;
    if (!CategoryTreeDb::confirmDelete()) return;
    // The pointer leads into the shared tree, which treeChanged() reloads, so it must not be used
    // after that call.
    const CategoryNode* node = goodsCategoryTree().find(currentCode());
    if (!node) return;
    try {
        const CategoryTreeDb::CategoryOutcome outcome = CategoryTreeDb::deleteNode(db_, kTreeTable, *node);
        CategoryTreeDb::report(outcome);
        // When the deletion is refused the table is unchanged, so the views are left alone after
        // the outcome has been reported.
        if (!outcome.ok) return;
    } catch (const std::exception& e) {
        // Control goes on to treeChanged() after the message, so that after an error the views
        // show what the table really contains.
        messages().info(QString::fromUtf8(e.what()));
    }
    treeChanged(db_);
}

// ---------------------------------------------------------------------------

TF_PartBasic::TF_PartBasic(DbConnection& db, QWidget* parent, int tag) : QDialog(parent), db_(db), tag_(tag)
{
    // Builds the dialog in its state for adding: empty fields, a suggested code and a warranty of
    // 12 months. For editing, loadForEdit has to be called afterwards; it relies on the widgets
    // and on the configuration and function lists loaded at the end here.
    setObjectName(QStringLiteral("F_PartBasic"));
    setWindowTitle(QStringLiteral("添加商品信息"));

    auto* group = new QGroupBox(QStringLiteral("基本信息"), this);
    auto* g = new QGridLayout(group);
    auto label = [&](const char* text, int r, int c) { g->addWidget(new QLabel(QString::fromUtf8(text), group), r, c); };
    Edit1 = makeEdit(group, "Edit1");
    Edit1->setMaxLength(50);
    Edit2 = makeEdit(group, "Edit2");
    Edit2->setMaxLength(200);
    Edit3 = makeEdit(group, "Edit3");
    Edit3->setReadOnly(true);
    SpeedButton1 = makeButton(group, "SpeedButton1", QStringLiteral("..."));
    SpeedButton1->setFixedWidth(28);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    SpeedButton2 = makeButton(group, "SpeedButton2", QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("编辑规格"));
    SpeedButton2->setFixedWidth(28);
    Edit4 = makeEdit(group, "Edit4");
    Edit4->setMaxLength(100);
    Edit5 = makeEdit(group, "Edit5");
    Edit5->setMaxLength(200);
    SpinUp = spin(group, "SpinUp");
    SpinDown = spin(group, "SpinDown");
    CheckListPz = checkList(group, "CheckListPz");
    CheckListGn = checkList(group, "CheckListGn");
    auto* editPz = makeButton(group, "Button3", QStringLiteral("编辑内容"));
    auto* editGn = makeButton(group, "Button4", QStringLiteral("编辑内容"));
    RadioStock = new QRadioButton(QStringLiteral("库存商品"), group);
    RadioStock->setObjectName(QStringLiteral("RadioButton5"));
    RadioStock->setToolTip(QStringLiteral("在库存中实际存在的商品。"));
    RadioStock->setChecked(true);
    RadioNoStock = new QRadioButton(QStringLiteral("不计库存"), group);
    RadioNoStock->setObjectName(QStringLiteral("RadioButton6"));
    RadioNoStock->setToolTip(QStringLiteral("不计库存数量，库存中不存在该商品，例如服务类或调别人的商品。"));
    Edit6 = makeEdit(group, "Edit6");
    Edit6->setMaxLength(50);
    SpinBxq = spin(group, "SpinBxq", 9999);
    SpinBxq->setValue(12);
    Edit7 = makeEdit(group, "Edit7");
    CheckBox1 = makeCheck(group, "CheckBox1", QStringLiteral("是否禁用"));

    // Puts two widgets in one grid cell, the first taking the spare width. The layout makes the
    // wrapper their parent, which is why positions inside the dialog are later computed with
    // mapTo.
    auto pair = [&](QWidget* a, QWidget* b) {
        auto* w = new QWidget(group);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(a, 1);
        h->addWidget(b);
        return w;
    };
    label("商品编码：", 0, 0);
    g->addWidget(Edit1, 0, 1);
    label("商品名称：", 0, 2);
    g->addWidget(Edit2, 0, 3);
    label("商品类别：", 1, 0);
    g->addWidget(pair(Edit3, SpeedButton1), 1, 1);
    label("单    位：", 1, 2);
    g->addWidget(pair(ComboBox1, SpeedButton2), 1, 3);
    label("名称简码：", 2, 0);
    g->addWidget(Edit4, 2, 1);
    label("生产厂商：", 2, 2);
    g->addWidget(Edit5, 2, 3);
    label("库存上限：", 3, 0);
    g->addWidget(SpinUp, 3, 1);
    label("库存下限：", 3, 2);
    g->addWidget(SpinDown, 3, 3);
    label("基本配置：", 4, 0);
    g->addWidget(pair(CheckListPz, editPz), 4, 1);
    label("主要功能：", 4, 2);
    g->addWidget(pair(CheckListGn, editGn), 4, 3);
    label("商品条码：", 5, 0);
    g->addWidget(Edit6, 5, 1);
    label("保 修 期：", 5, 2);
    g->addWidget(pair(SpinBxq, new QLabel(QStringLiteral("个月"), group)), 5, 3);
    label("备注信息：", 6, 0);
    g->addWidget(Edit7, 6, 1, 1, 3);
    // Both stock buttons end up with this widget as parent. Qt makes radio buttons exclusive among
    // siblings, so they switch each other off without disturbing the commission buttons on the
    // other page.
    auto* kinds = new QWidget(group);
    auto* kh = new QHBoxLayout(kinds);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->addWidget(RadioStock);
    kh->addWidget(RadioNoStock);
    kh->addStretch();
    kh->addWidget(CheckBox1);
    g->addWidget(kinds, 7, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* prices = new QWidget;
    auto* pg = new QGridLayout(prices);
    for (int i = 0; i < Goods::kPriceCount; ++i) {
        Price[i] = new MoneyEdit(prices, 2);
        Price[i]->setObjectName(QStringLiteral("Price%1").arg(i + 1));
        // Three prices per row, each using a label column and a field column. Index 4 goes to row
        // 4 / 3 = 1, with its label in column (4 % 3) * 2 = 2 and its field in column 3.
        pg->addWidget(new QLabel(Goods::priceNames()[i] + QStringLiteral("："), prices), i / 3, (i % 3) * 2);
        pg->addWidget(Price[i], i / 3, (i % 3) * 2 + 1);
    }
    PageControl1->addTab(prices, QStringLiteral("价格信息"));
    auto* tcPage = new QWidget;
    auto* tg = new QGridLayout(tcPage);
    const char* tcCaptions[4] = {"该商品没有提成", "该商品消费一件提成", "该商品按销售额提", "该商品按销售利润提"};
    EditTc1 = new MoneyEdit(tcPage, 2);
    EditTc1->setObjectName(QStringLiteral("EditTc1"));
    EditTc2 = new MoneyEdit(tcPage, 2);
    EditTc2->setObjectName(QStringLiteral("EditTc2"));
    EditTc3 = new MoneyEdit(tcPage, 2);
    EditTc3->setObjectName(QStringLiteral("EditTc3"));
    // Indexed by commission mode. Mode 0 means no commission, so its slot is null and users of the
    // table have to test for that.
    MoneyEdit* amounts[4] = {nullptr, EditTc1, EditTc2, EditTc3};
    const char* units[4] = {"", "元", "%", "%"};
    for (int i = 0; i < 4; ++i) {
        RadioTc[i] = new QRadioButton(QString::fromUtf8(tcCaptions[i]), tcPage);
        RadioTc[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        tg->addWidget(RadioTc[i], i, 0);
        if (amounts[i]) {
            tg->addWidget(amounts[i], i, 1);
            tg->addWidget(new QLabel(QString::fromUtf8(units[i]), tcPage), i, 2);
        }
        // toggled also fires for the button being switched off, so only the one switched on sets
        // the mode.
        connect(RadioTc[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) setCommissionMode(i);
        });
    }
    CheckBox2 = makeCheck(tcPage, "CheckBox2", QStringLiteral("该类别商品都按该提成模式"));
    tg->addWidget(CheckBox2, 4, 0, 1, 3);
    auto* note = new QLabel(QStringLiteral("该商品的提成方式，只有在员工提成设置中选择“按商品销售提成”时起使用。\n"
                                           "员工的提成方式在：系统设置-->员工设置-->员工提成 中设置"),
                            tcPage);
    note->setStyleSheet(QStringLiteral("color: #0000a0"));
    tg->addWidget(note, 0, 3, 5, 1, Qt::AlignTop);
    tg->setColumnStretch(3, 1);
    PageControl1->addTab(tcPage, QStringLiteral("提成设置"));
    RadioTc[0]->setChecked(true);
    setCommissionMode(0);

    CheckBox3 = makeCheck(this, "CheckBox3", QStringLiteral("保存后继续添加"));
    CheckBox3->setChecked(true);
    Button1 = makeButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox3);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addWidget(PageControl1);
    lay->addLayout(bottom);

    // Category panel over the dialog.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    // This copy registers itself like any other tree, so categories edited inside the panel also
    // appear in the other open trees.
    RzTreeView1 = new GoodsCategoryTree(db_, Panel1);
    auto* ok = makeButton(Panel1, "Button5", QStringLiteral("确定"));
    auto* cancel = makeButton(Panel1, "Button6", QStringLiteral("取消"));
    auto* edit = makeButton(Panel1, "Button7", QStringLiteral("编辑"));
    // The button shares the tree's own context menu, so both offer the same commands acting on the
    // same selected item.
    edit->setMenu(RzTreeView1->menu());
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(4, 4, 4, 4);
    p1->addWidget(RzTreeView1, 1);
    auto* p1b = new QHBoxLayout;
    p1b->addWidget(ok);
    p1b->addWidget(cancel);
    p1b->addWidget(edit);
    p1->addLayout(p1b);
    Panel1->hide();
    connect(ok, &QPushButton::clicked, this, &TF_PartBasic::takeCategory);
    // Cancelling only hides the panel; ClassNum and Edit3 change in takeCategory alone, so the
    // earlier category stays in force. Categories already added, renamed or deleted here are not
    // undone.
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { takeCategory(); });
    auto* treeKeys = new KeyPreview(RzTreeView1);
    treeKeys->bind(Qt::Key_Return, [this] { takeCategory(); });

    // List text panel.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    static_cast<QFrame*>(Panel2)->setFrameShape(QFrame::Box);
    Panel2->setAutoFillBackground(true);
    Panel2Title = new QLabel(Panel2);
    Panel2Hint = new QLabel(Panel2);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* saveList = makeButton(Panel2, "Button8", QStringLiteral("保存"));
    auto* quitList = makeButton(Panel2, "Button9", QStringLiteral("退出"));
    auto* p2 = new QGridLayout(Panel2);
    p2->addWidget(Panel2Title, 0, 0, 1, 2);
    p2->addWidget(Memo1, 1, 0, 3, 1);
    p2->addWidget(Panel2Hint, 1, 1, Qt::AlignTop);
    p2->addWidget(saveList, 2, 1);
    p2->addWidget(quitList, 3, 1);
    Panel2->hide();
    connect(saveList, &QPushButton::clicked, this, &TF_PartBasic::saveListPanel);
    connect(quitList, &QPushButton::clicked, Panel2, &QWidget::hide);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_PartBasic::openCategoryPanel);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_PartBasic::openUnitList);
    connect(editPz, &QPushButton::clicked, this, [this] { openListPanel(Goods::SetupList::Configuration); });
    connect(editGn, &QPushButton::clicked, this, [this] { openListPanel(Goods::SetupList::Function); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Finishing an edit of the name overwrites the short code, including one typed by hand.
    // setText does not emit editingFinished, so loadForEdit can fill in the name and keep the
    // stored short code.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { Edit4->setText(PinyinInitials(Edit2->text(), 0, 50)); });
    // A change of price 6 is copied to price 8, while a change of price 8 stays where it is. The
    // copy therefore lasts only until price 8 is set on its own.
    connect(Price[6], &MoneyEdit::valueChanged, this, [this](Money m) { Price[8]->setValue(m); });
    // A read-only edit still emits textChanged on setText, so both loadForEdit and takeCategory
    // refresh the checkbox caption through this connection.
    connect(Edit3, &QLineEdit::textChanged, this, &TF_PartBasic::categoryTextChanged);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    new EnterChain({Edit1, Edit2, ComboBox1, Edit3, Edit4, Edit5, SpinUp, SpinDown, CheckListPz, CheckListGn, Edit6, Edit7},
                   Button1, this);
    new EnterChain({SpinBxq, Edit5}, nullptr, this);
    new EnterChain({Price[7], Price[8]}, Button1, this);

    // Creation.
    PageControl1->setCurrentIndex(0);
    rememberControls(this, {CheckBox3});
    ComboBox1->addItems(Goods::units(db_));
    auxUnits_ = Goods::units(db_);
    // Adding items to an empty combo box selects the first one. Clearing the index keeps a new
    // record from taking that unit without the user choosing it.
    ComboBox1->setCurrentIndex(-1);
    // Kept as members because loadForEdit matches the stored ticks against these lists and
    // openListPanel shows them for editing.
    pzItems_ = Goods::setupList(db_, Goods::SetupList::Configuration);
    gnItems_ = Goods::setupList(db_, Goods::SetupList::Function);
    fillCheckList(CheckListPz, pzItems_, {});
    fillCheckList(CheckListGn, gnItems_, {});
    costMode_ = 0;
    Edit1->setText(GetNewPID());
    resize(720, sizeHint().height());
}

// The mode is not stored separately: an enabled code field means adding, and loadForEdit disables
// it. isEnabled() is also false while a parent widget is disabled, so disabling the group or the
// dialog would make a new record look like an edit.
bool TF_PartBasic::adding() const { return Edit1->isEnabled(); }

QString TF_PartBasic::GetNewPID()
{
    return textOrSaid([this] { return Goods::nextGoodsCode(db_, session().SysParameter.SPid != 0); });
}

// The combo box is editable, so its text may be a new unit. This runs on each save that passes the
// checks, and so also with units already in the list.
void TF_PartBasic::UpdateBasic() { Goods::addUnit(db_, ComboBox1->currentText()); }

// Enables only the amount box belonging to mode and moves the focus there; mode 0 disables all
// three. mode indexes the table directly and must lie between 0 and 3.
void TF_PartBasic::setCommissionMode(int mode)
{
    MoneyEdit* amounts[4] = {nullptr, EditTc1, EditTc2, EditTc3};
    for (int i = 1; i < 4; ++i) amounts[i]->setEnabled(i == mode);
    if (amounts[mode]) amounts[mode]->setFocus();
}

void TF_PartBasic::categoryTextChanged(const QString& name)
{
    const QString caption = name.isEmpty() ? QStringLiteral("该类别商品都按该提成模式")
                                           : QStringLiteral("\"") + name + QStringLiteral("\"类商品都按该提成模式");
    CheckBox2->setText(caption);
    // Estimates the width from the GBK length, where a Chinese character takes two bytes and an
    // ASCII one takes one. The default caption has 12 Chinese characters: 24 bytes * 6 + 15 = 159
    // pixels.
    CheckBox2->setMinimumWidth(int(Gbk::encode(caption).size()) * 6 + 15);
}

// Fills the widgets from one result row and switches the dialog to editing. Values without a
// widget, such as the brand, the second barcode, the second unit and the costing mode, go into
// members so that record() can write them back unchanged.
void TF_PartBasic::loadForEdit(const ResultSet& rows, int row)
{
    // Both readers check that the column exists first, so a query lacking some of these columns
    // yields empty text or a null value in their place.
    auto t = [&](const char* f) { return rows.indexOf(QLatin1String(f)) >= 0 ? rows.at(row, QLatin1String(f)).toString() : QString(); };
    auto v = [&](const char* f) { return rows.indexOf(QLatin1String(f)) >= 0 ? rows.at(row, QLatin1String(f)) : Value(); };
    Edit1->setText(t("P_ID"));
    Edit2->setText(t("P_Name"));
    Edit4->setText(t("P_NameShort"));
    type_ = t("P_Type");
    Edit3->setText(t("cx"));
    // The category is held twice: ClassNum has the code that is saved, Edit3 only the name shown
    // to the user. The two must change together.
    ClassNum = t("P_Specifications");
    Edit6->setText(t("P_Tm"));
    auxBarcode_ = t("P_Tm1");
    brand_ = t("P_Brand");
    ComboBox1->setCurrentText(t("P_Unit"));
    auxUnit_ = t("P_A_Unit");
    relation_ = whole(v("Unit_Connec"));
    // An unknown costing name gives -1, which record() turns back into an empty string.
    costMode_ = int(Goods::costModes().indexOf(t("P_Costing")));
    SpinUp->setValue(whole(v("P_StockUp")));
    SpinDown->setValue(whole(v("P_StockDown")));
    SpinBxq->setValue(int(v("P_Useful_Life").toInt()));
    // A warranty in bxq takes precedence over P_Useful_Life. With 24 in bxq and 12 in the other
    // column the box shows 24; with bxq null or absent it shows 12.
    if (!v("bxq").isNull()) SpinBxq->setValue(int(v("bxq").toInt()));
    Edit5->setText(t("P_Address"));
    Edit7->setText(t("P_BZ"));
    fillCheckList(CheckListPz, pzItems_, Goods::checkListItems(t("p_pz"), pzItems_));
    fillCheckList(CheckListGn, gnItems_, Goods::checkListItems(t("p_gn"), gnItems_));
    // Runs in index order, so price 8 is set after price 6 and its stored value replaces anything
    // copied over by the price 6 connection.
    for (int i = 0; i < Goods::kPriceCount; ++i) Price[i]->setValue(v(Goods::priceColumns()[i].toLatin1().constData()).toMoney());
    CheckBox1->setChecked(v("P_StopUse").toBool());
    (v("Kc_SP").toInt() == 1 ? RadioNoStock : RadioStock)->setChecked(true);
    const int tc = int(v("tc").toInt());
    // A mode outside 0 to 3 falls back to no commission, and the amount is then not loaded. A
    // stored mode of 2 checks RadioTc[2] and puts Tc_Money into EditTc2, the percentage of sales.
    RadioTc[tc >= 0 && tc < 4 ? tc : 0]->setChecked(true);
    MoneyEdit* amounts[4] = {nullptr, EditTc1, EditTc2, EditTc3};
    if (tc > 0 && tc < 4) amounts[tc]->setValue(v("Tc_Money").toMoney());
    // This is what makes adding() false from here on, so the save is made as a change to an
    // existing code.
    Edit1->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(QStringLiteral("修改商品信息"));
}

// Mirror of loadForEdit: collects the widgets and the hidden members into one record without
// checking anything. A field added to one of the two usually needs its counterpart in the other.
Goods::PartBasicRecord TF_PartBasic::record() const
{
    Goods::PartBasicRecord r;
    r.P_ID = Edit1->text();
    r.P_Name = Edit2->text();
    r.P_NameShort = Edit4->text();
    r.P_Type = type_;
    r.P_Specifications = ClassNum;
    r.P_Tm = Edit6->text();
    r.P_Tm1 = auxBarcode_;
    r.P_Brand = brand_;
    r.P_Unit = ComboBox1->currentText();
    r.P_A_Unit = auxUnit_;
    r.Unit_Connec = relation_;
    // The range test guards the list access, since costMode_ is -1 after a row whose costing name
    // was not recognised.
    r.P_Costing = costMode_ >= 0 && costMode_ < 3 ? Goods::costModes()[costMode_] : QString();
    r.P_StockUp = SpinUp->value();
    r.P_StockDown = SpinDown->value();
    r.bxq = SpinBxq->value();
    r.P_Address = Edit5->text();
    r.P_BZ = Edit7->text();
    r.P_StopUse = CheckBox1->isChecked();
    for (int i = 0; i < Goods::kPriceCount; ++i) r.prices[size_t(i)] = Price[i]->value();
    MoneyEdit* amounts[4] = {nullptr, EditTc1, EditTc2, EditTc3};
    for (int i = 0; i < 4; ++i)
        if (RadioTc[i]->isChecked()) r.tc = i;
    // Only the amount of the chosen mode is kept; figures left in the other boxes are dropped, and
    // mode 0 stores a zero amount.
    r.Tc_Money = amounts[r.tc] ? amounts[r.tc]->value() : Money();
    r.p_pz = Goods::checkListText(ticked(CheckListPz));
    r.p_gn = Goods::checkListText(ticked(CheckListGn));
    r.Kc_SP = RadioStock->isChecked() ? 0 : 1;
    return r;
}

// Checks, saves, then either clears the form for the next item or closes the dialog. Returns true
// only when the record was saved; on each failure the dialog stays open with the input intact.
bool TF_PartBasic::Button1Click()
{
    const Goods::PartBasicRecord r = record();
    const Goods::Refusal refusal = Goods::checkRecord(r);
    if (refusal.refused()) {
        messages().info(refusal.message);
        // Refusals number the boxes: 0 is the code, 1 the name, and from kFirstPriceBox on the
        // prices, so kFirstPriceBox + 2 selects Price[2]. Any other number leads to the category
        // field.
        if (refusal.box >= Goods::kFirstPriceBox) {
            MoneyEdit* box = Price[refusal.box - Goods::kFirstPriceBox];
            box->setFocus();
            box->selectAll();
            return false;
        }
        (refusal.box == 0 ? static_cast<QWidget*>(Edit1) : refusal.box == 1 ? static_cast<QWidget*>(Edit2) : Edit3)->setFocus();
        return false;
    }
    Goods::SaveResult result;
    {
        // The enclosing block limits the wait cursor to the database work, so it has ended before
        // the message about an existing code appears.
        WaitCursor wait;
        try {
            // Inside the try block so that a failure to store the unit also stops the goods record
            // from being saved.
            UpdateBasic();
            result = Goods::saveRecord(db_, r, adding(), CheckBox2->isChecked());
        } catch (const std::exception& e) {
            messages().saveFailed(QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (result == Goods::SaveResult::CodeExists) {
        messages().info(QStringLiteral("该商品编码已经存在，请重新输入！"));
        Edit1->setFocus();
        return false;
    }
    // Taken before resetForNext(), which puts the next suggested code into Edit1.
    savedCode_ = r.P_ID.trimmed();
    // adding() is needed here because loadForEdit only hides CheckBox3, which may still be
    // checked. Without the test, saving an edited record would clear the form instead of closing
    // it.
    if (adding() && CheckBox3->isChecked()) {
        resetForNext();
        if (onContinue) onContinue();
        return true;
    }
    accept();
    return true;
}

// Clears what belongs to a single item. The category with its code, the unit, the ticked lists and
// the commission settings are left, so similar goods can be entered one after another.
void TF_PartBasic::resetForNext()
{
    type_.clear();
    brand_.clear();
    // Has to follow the save, so that the next code is worked out with the record just stored
    // taken into account.
    Edit1->setText(GetNewPID());
    for (MoneyEdit* p : Price) p->setValue(Money());
    RadioStock->setChecked(true);
    Edit6->clear();
    Edit2->clear();
    Edit4->clear();  // the short code goes with the name
    auxUnit_.clear();
    Edit7->clear();
    Edit5->clear();
    auxBarcode_.clear();
    relation_ = 0;
    costMode_ = 0;
    SpinUp->setValue(0);
    SpinDown->setValue(0);
    SpinBxq->setValue(0);
    Edit1->setFocus();
}

// Opens the tree at the category shown in the form, or expands the first root when none has been
// chosen yet.
void TF_PartBasic::openCategoryPanel()
{
    if (!Edit3->text().isEmpty()) RzTreeView1->selectName(Edit3->text());
    else if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
    // Edit3 sits inside nested containers, so its lower left corner is mapped to dialog
    // coordinates to place the panel directly beneath it.
    const QPoint at = Edit3->mapTo(this, QPoint(0, Edit3->height()));
    Panel1->setGeometry(at.x(), at.y(), 260, 300);
    Panel1->show();
    Panel1->raise();
    RzTreeView1->setFocus();
}

// Shared by the OK button, a double click and the Return key. The top entry stands for all
// categories and is recognised by its text; choosing it, or nothing, leaves the panel open and the
// form unchanged.
void TF_PartBasic::takeCategory()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item || item->text(0) == QStringLiteral("所有类型")) return;
    ClassNum = item->data(0, Qt::UserRole).toString();
    Edit3->setText(item->text(0));
    Panel1->hide();
}

void TF_PartBasic::openListPanel(Goods::SetupList which)
{
    // The panel serves both lists, so saveListPanel relies on this to know which one the text
    // belongs to.
    listEdited_ = which;
    const bool pz = which == Goods::SetupList::Configuration;
    Panel2Title->setText(pz ? QStringLiteral("编辑基本配置") : QStringLiteral("编辑主要功能"));
    Panel2Hint->setText(pz ? QStringLiteral("请在左边框中\n编辑，每个配\n置写成一行。") : QStringLiteral("请在左边框中\n编辑，每个功\n能写成一行。"));
    Memo1->setPlainText((pz ? pzItems_ : gnItems_).join(QLatin1Char('\n')));
    Panel2->setGeometry(20, 40, 360, 240);
    Panel2->show();
    Panel2->raise();
    Memo1->setFocus();
}

void TF_PartBasic::saveListPanel()
{
    try {
        // The list returned by the save is used from here on, not the raw text, so the form shows
        // the entries as they were stored.
        const QStringList items = Goods::saveSetupList(db_, listEdited_, Memo1->toPlainText());
        if (listEdited_ == Goods::SetupList::Configuration) {
            pzItems_ = items;
            fillCheckList(CheckListPz, items, {});
        } else {
            gnItems_ = items;
            fillCheckList(CheckListGn, items, {});
        }
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        // Leaves the panel open with the user's text, so nothing typed is lost when saving fails.
        return;
    }
    Panel2->hide();
}

void TF_PartBasic::openUnitList()
{
    // The editor passes itself in so that unit changes reach its combo box while the modal dialog
    // is still open.
    TF_Unit dlg(db_, this, this);
    dlg.exec();
}

// A unit added from the list dialog is also selected, on the assumption that it was created for
// the goods being edited.
void TF_PartBasic::unitAdded(const QString& unit)
{
    ComboBox1->addItem(unit);
    auxUnits_ << unit;
    ComboBox1->setCurrentText(unit);
}

void TF_PartBasic::unitRenamed(const QString& from, const QString& to)
{
    const int i = ComboBox1->findText(from);
    const QString current = ComboBox1->currentText();
    if (i >= 0) ComboBox1->removeItem(i);
    ComboBox1->addItem(to);
    ComboBox1->setCurrentText(current);
    auxUnits_.removeOne(from);
    auxUnits_ << to;
}

void TF_PartBasic::unitDeleted(const QString& unit)
{
    // Removing the selected row would also change the visible text, so the text is saved first and
    // put back afterwards.
    const QString current = ComboBox1->currentText();
    const int i = ComboBox1->findText(unit);
    if (i >= 0) ComboBox1->removeItem(i);
    ComboBox1->setCurrentText(current);
    auxUnits_.removeOne(unit);
}

// ---------------------------------------------------------------------------

TF_Unit::TF_Unit(DbConnection& db, TF_PartBasic* editor, QWidget* parent) : QDialog(parent), db_(db), editor_(editor)
{
    // Builds a list of units with one input row used for both adding and renaming; adding_ tells
    // saveClick which is meant. editor may be null, in which case changes go to the database only.
    setObjectName(QStringLiteral("F_Unit"));
    setWindowTitle(QStringLiteral("编辑信息"));
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget;
    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn unit;
    unit.field = QStringLiteral("P_Unit");
    unit.title = QStringLiteral("单位");
    unit.width = 180;
    unit.footer = GridColumn::Footer::Text;
    unit.footerText = QStringLiteral("记录数：");
    DBGridEh1->setColumns({unit});
    auto* pl = new QVBoxLayout(page);
    pl->addWidget(DBGridEh1);
    pages->addTab(page, QStringLiteral("单位信息"));

    Panel1 = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("单位信息："), Panel1);
    Edit1 = makeEdit(Panel1, "Edit1");
    Edit1->setMaxLength(50);
    auto* save = makeButton(Panel1, "Button5", QStringLiteral("保存"));
    auto* cancel = makeButton(Panel1, "Button6", QStringLiteral("取消"));
    auto* ph = new QHBoxLayout(Panel1);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->addWidget(Label1);
    ph->addWidget(Edit1, 1);
    ph->addWidget(save);
    ph->addWidget(cancel);
    Panel1->hide();

    auto* add = makeButton(this, "Button1", QStringLiteral("添加"));
    auto* edit = makeButton(this, "Button2", QStringLiteral("修改"));
    auto* del = makeButton(this, "Button3", QStringLiteral("删除"));
    auto* quit = makeButton(this, "Button4", QStringLiteral("退出"));
    auto* side = new QVBoxLayout;
    for (auto* b : {add, edit, del, quit}) side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(pages, 1);
    top->addLayout(side);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(Panel1);
    connect(add, &QPushButton::clicked, this, &TF_Unit::addClick);
    connect(edit, &QPushButton::clicked, this, &TF_Unit::editClick);
    connect(del, &QPushButton::clicked, this, &TF_Unit::deleteClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &TF_Unit::saveClick);
    // Cancelling just hides the input row. adding_ and old_ keep their values, which does no harm
    // because addClick and editClick set what they need before showing the row again.
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Unit::saveClick);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    resize(340, 380);
    WaitCursor wait;
    reload();
}

void TF_Unit::reload() { DBGridEh1->setResultSet(Goods::unitList(db_)); }

void TF_Unit::addClick()
{
    Edit1->clear();
    adding_ = true;
    Label1->setText(QStringLiteral("单位信息："));
    Panel1->show();
    Edit1->setFocus();
}

void TF_Unit::editClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    // The old name is captured when the row opens. Moving to another grid row before saving
    // therefore does not change which unit is renamed.
    old_ = DBGridEh1->currentValue(QStringLiteral("P_Unit")).toString();
    Edit1->setText(old_);
    adding_ = false;
    Label1->setText(QStringLiteral("单位信息："));
    Panel1->show();
    Edit1->setFocus();
}

void TF_Unit::saveClick()
{
    const QString text = Edit1->text();
    // Trimming serves only to reject blank input; the text itself is passed on as typed.
    if (text.trimmed().isEmpty()) {
        messages().info(QStringLiteral("请输入要保存的内容！"));
        Edit1->setFocus();
        return;
    }
    try {
        if (adding_) Goods::addUnit(db_, text);
        else Goods::renameUnit(db_, old_, text);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        // Returning here keeps the input row open for another try and leaves the editor's combo
        // box untouched, since nothing was stored.
        return;
    }
    if (adding_) {
        if (editor_) editor_->unitAdded(text);
        reload();
        if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
    } else {
        if (editor_) editor_->unitRenamed(old_, text);
        reload();
        const int r = DBGridEh1->model()->findRow(QStringLiteral("P_Unit"), Value(old_));
        if (r >= 0) DBGridEh1->setCurrent(r);
    }
    Panel1->hide();
}

void TF_Unit::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(QStringLiteral("是否要删除该单位信息?"))) return;
    // Read before the deletion and the reload, because afterwards the current grid row no longer
    // holds this unit.
    const QString unit = DBGridEh1->currentValue(QStringLiteral("P_Unit")).toString();
    try {
        Goods::deleteUnit(db_, unit);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    // Told only after the database accepted the deletion, so a refused one leaves the unit
    // selectable in the editor.
    if (editor_) editor_->unitDeleted(unit);
    reload();
}

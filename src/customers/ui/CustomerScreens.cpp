/*
 * Holds the screens for maintaining customers and for collecting what they owe. The customer list
 * pairs a type tree with a grid and remembers its last query, so it can repeat it after a change.
 * The accounts screen runs one query per tab from a shared filter and opens the receipt voucher or
 * the payment history for the selected row. In the voucher, model_ holds the amounts and ticks,
 * and the grid is redrawn from it after a change. The type tree widgets are copies of the shared
 * customerTypeTree(), so a change to the types has to reload that tree before a widget is rebuilt.
 */
#include "CustomerScreens.h"

#include "money/Accounts.h"
#include "session/Operators.h"
#include "CustomerImportDialog.h"
#include "SelectKh.h"

#include "reports/ui/DocumentPrints.h"
#include "reports/ui/ReportHost.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "customers/Customers.h"
#include "goods/Goods.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "money/ui/MoneyScreens.h"
#include "session/CategoryTree.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
const char* const kTypes = "Customer_Type";

GridColumn col(const char* field, const char* title, int width, const char* format = "")
{
    return GridColumn::of(field, title, width, format);
}
GridColumn sum(const char* field, const char* title, int width = 80)
{
    GridColumn c = GridColumn::of(field, title, width, "0.00");
    c.footer = GridColumn::Footer::Sum;
    return c;
}
// Puts the record count label in the footer of the leading column. The customer list sets a Count
// footer on the column beside it, so the two read as one phrase.
GridColumn first(const char* field, const char* title, int width)
{
    GridColumn c = GridColumn::of(field, title, width);
    c.footer = GridColumn::Footer::Text;
    c.footerText = S("记录数：");
    return c;
}
// A check column serves for display as it comes; the voucher clears readOnly on its own copy to
// let the user tick documents.
GridColumn check(const char* field, const char* title)
{
    GridColumn c = GridColumn::of(field, title, 60);
    c.editor = GridColumn::Editor::Check;
    return c;
}

// Kinds outside 1 to 4 and empty ids do nothing, so callers can pass 0 for a row that has no
// printable document.
void printDocument(int kind, const QString& id)
{
    DocumentPrints* f = documentPrints();
    if (!f || id.isEmpty()) return;
    switch (kind) {
    case 1: f->PrintXS(id); break;
    case 2: f->PrintXSTH(id); break;
    case 3: f->PrintSKD(id); break;
    case 4: f->PrintWXD(id); break;
    default: break;
    }
}

// The grid menu every list of these screens has.
void gridMenu(DataGrid* grid, QWidget* owner, const std::vector<std::pair<QString, std::function<void()>>>& extra = {})
{
    // The menu belongs to owner but its actions keep a plain pointer to grid, so the grid has to
    // live as long as owner.
    auto* menu = new QMenu(owner);
    menu->addAction(S("设置显示列"), owner, [grid] { SeTtitle(*grid, CheckPopedom(Rights::Other, 9)); });
    // An entry with empty text becomes a separator and its function is not used.
    for (const auto& [text, f] : extra) {
        if (text.isEmpty())
            menu->addSeparator();
        else
            menu->addAction(text, owner, f);
    }
    // The position in this signal is relative to the viewport for a scrolling view, so it is
    // mapped through the viewport; mapping through the view would shift the menu by the header.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, owner,
                     [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
}

// Returns the list of categories for a node. The root and unknown codes give an empty string,
// which the customer list uses to show all customers when the root is selected.
QString typeListOf(const QString& code)
{
    const CategoryNode* node = customerTypeTree().find(code);
    return code == QLatin1String(CategoryTreeDb::kRootCode) || !node ? QString() : Goods::categoryList(*node);
}

}  // namespace

// Refreshes the shared tree in memory only. Tree widgets filled earlier keep their old items until
// rebuildTree or fillCategoryTree runs again.
void reloadCustomerTypes(DbConnection& db) { customerTypeTree().load(db.select(S("select * from Customer_Type order by ID"))); }

// ---------------------------------------------------------------------------
// The customer list.

TF_Set_Customer::TF_Set_Customer(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_Set_Customer"));
    setWindowTitle(S("客户信息"));
    const char* names[7] = {"SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton10", "SpeedButton12", "SpeedButton11", "SpeedButton13"};
    const char* captions[7] = {"添加", "修改", "删除", "导出", "打印", "导入", "退出"};
    // names, captions and actions share one index, so an entry must be added or moved in all
    // three. The grid menu further down also picks actions[3] and actions[4] by position.
    const std::function<void()> actions[7] = {
        [this] { addClick(); },
        [this] { editClick(); },
        [this] { deleteClick(); },
        [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); },
        [this] {
            GridPrintOptions o;
            o.title = S("客户信息");
            GridPrinter::preview(*DBGridEh1, o, this);
        },
        [this] {
            // The list is not re-read afterwards.
            TF_InputCustomer dlg(db_, this);
            dlg.exec();
        },
        [this] { close(); }};
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = makeButton(this, names[i], S(captions[i]));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, actions[i]);
    }
    bar->addStretch();
    auto* keys = new KeyPreview(this);
    const int fkeys[5] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    // F2 to F6 take the first five actions in order. Import, at index 5, has no key, and Escape
    // takes index 6.
    for (int i = 0; i < 5; ++i) keys->bind(fkeys[i], actions[i]);
    keys->bind(Qt::Key_Escape, actions[6]);

    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    CheckBox1 = makeCheck(this, "CheckBox1", S("显示禁用客户"));
    auto* find = makeButton(this, "BitBtn1", S("查询"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(S("客户编号或名称："), this));
    search->addWidget(AdvEdit1);
    search->addWidget(find);
    search->addWidget(CheckBox1);
    search->addStretch();
    connect(find, &QPushButton::clicked, this, &TF_Set_Customer::SpeedButton6Click);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Set_Customer::SpeedButton6Click);
    // clicked is not emitted by setChecked, so only a real click reloads the list. The reload is a
    // search by the text box, even if a type was shown before.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Customer::SpeedButton6Click);

    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* tb = new QHBoxLayout;
    auto* addT = makeButton(left, "SpeedButton1", S("增加"));
    auto* renT = makeButton(left, "SpeedButton2", S("修改"));
    auto* delT = makeButton(left, "SpeedButton3", S("删除"));
    for (QPushButton* b : {addT, renT, delT}) tb->addWidget(b);
    ll->addLayout(tb);
    RzTreeView1 = new QTreeWidget(left);
    RzTreeView1->setObjectName(S("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    ll->addWidget(RzTreeView1);
    // Fills the tree before its signals are connected and before the grid exists.
    // RzTreeView1Change needs DBGridEh1, so the first load of customers waits until the end of the
    // constructor.
    rebuildTree(QString());
    connect(addT, &QPushButton::clicked, this, &TF_Set_Customer::addType);
    connect(renT, &QPushButton::clicked, this, [this] {
        // The root is not a stored type that can be renamed here, so editing starts for other
        // nodes only.
        if (QTreeWidgetItem* it = RzTreeView1->currentItem(); it && it->data(0, Qt::UserRole).toString() != CategoryTreeDb::kRootCode)
            RzTreeView1->editItem(it, 0);
    });
    connect(delT, &QPushButton::clicked, this, &TF_Set_Customer::deleteType);
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        // The current item becomes null when the tree loses its items; there is nothing to list
        // then.
        if (now) RzTreeView1Change();
    });
    connect(RzTreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const QString code = item->data(0, Qt::UserRole).toString();
        const CategoryNode* node = customerTypeTree().find(code);
        // itemChanged reports changes of any item data, not just names. Comparing with the name in
        // the shared tree lets a real rename through and stops the rest, including an edit that
        // ended with the same text.
        if (!node || node->data.NoteName == item->text(0)) return;
        // The item holds two keys: the type code under UserRole, used to find the node, and an
        // integer under UserRole + 1, used to address the row to rename.
        const auto out = CategoryTreeDb::renameNode(db_, S(kTypes), item->data(0, Qt::UserRole + 1).toInt(), item->text(0));
        CategoryTreeDb::report(out);
        reloadCustomerTypes(db_);
        // rebuildTree deletes the item whose change is still being signalled, so it must wait
        // until the handler has returned. The code is captured by value because the item will be
        // gone by then.
        QMetaObject::invokeMethod(this, [this, code] { rebuildTree(code); }, Qt::QueuedConnection);
    });
    auto* treeMenu = new QMenu(this);
    treeMenu->addAction(S("增加子类型"), this, &TF_Set_Customer::addType);
    // Goes through the button so that the check for the root applies to the menu as well.
    treeMenu->addAction(S("修改类型"), renT, &QPushButton::click);
    treeMenu->addAction(S("删除类型"), this, &TF_Set_Customer::deleteType);
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this, [this, treeMenu](const QPoint& p) {
        // A right click selects the node under the pointer first, because the menu's actions work
        // on the current item.
        if (QTreeWidgetItem* it = RzTreeView1->itemAt(p)) RzTreeView1->setCurrentItem(it);
        treeMenu->popup(RzTreeView1->viewport()->mapToGlobal(p));
    });

    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("客户信息"));
    GridColumn name = col("C_Name", "客户名称", 150);
    name.footer = GridColumn::Footer::Count;
    DBGridEh1->setColumns({first("C_ID", "客户编号", 80), name, col("NoteName", "客户类型", 80), col("C_Linkman", "联系人", 70),
                           col("xszk", "销售折扣", 70, "1.000"), col("C_Tel", "联系电话", 100), col("C_Personnel_Name", "业务员", 60),
                           col("C_Address", "联系地址", 150), col("mrsjbz", "默认售价", 70), check("mr", "默认客户"),
                           check("C_Stop", "是否禁用"), col("C_BZ", "备注", 120)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->model()->setKeyField(S("C_ID"));
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    gridMenu(DBGridEh1, this,
             {{QString(), {}},
              {S("添加客户"), [this] { addClick(); }},
              {S("修改客户"), [this] { editClick(); }},
              {S("删除客户"), [this] { deleteClick(); }},
              {QString(), {}},
              {S("导    出"), actions[3]},
              {S("打    印"), actions[4]}});
    split->addWidget(left);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 760});

    auto* status = new QLabel(S("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(search);
    lay->addWidget(split, 1);
    lay->addWidget(status);
    DBGridEh1->keepLayout(S("F_Set_Customer"));
    resize(960, 560);
    // The list opens on the root: every customer.
    rebuildTree(S(CategoryTreeDb::kRootCode));
    // rebuildTree blocks the tree's signals, so selecting the root does not load the grid and the
    // call is made by hand.
    RzTreeView1Change();
}

// Refills the widget from the shared tree and selects the node with the given code. Signals are
// blocked throughout, so neither clearing nor selecting queries customers and the fill is not
// taken for renames. A code that matches no node, such as an empty string, selects nothing.
void TF_Set_Customer::rebuildTree(const QString& select)
{
    const QSignalBlocker block(RzTreeView1);
    RzTreeView1->clear();
    fillCategoryTree(RzTreeView1, customerTypeTree(), true);
    if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
    for (QTreeWidgetItemIterator it(RzTreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == select) {
            RzTreeView1->setCurrentItem(*it);
            break;
        }
}

void TF_Set_Customer::RzTreeView1Change()
{
    QTreeWidgetItem* it = RzTreeView1->currentItem();
    if (!it) return;
    WaitCursor wait;
    // The type list and the flag are kept so that reopen can repeat this query after an add, edit
    // or delete.
    lastTypes_ = typeListOf(it->data(0, Qt::UserRole).toString());
    lastWasType_ = true;
    DBGridEh1->setResultSet(Customers::listByType(db_, lastTypes_, CheckBox1->isChecked()));
}

void TF_Set_Customer::SpeedButton6Click()
{
    WaitCursor wait;
    lastWasType_ = false;
    DBGridEh1->setResultSet(Customers::search(db_, AdvEdit1->text(), CheckBox1->isChecked()));
}

// Runs the last kind of query again, by type or by search, and puts the cursor back on the given
// customer. The type list is the remembered one, but the search text and the check box are read as
// they stand now.
void TF_Set_Customer::reopen(const QString& id)
{
    DBGridEh1->setResultSet(lastWasType_ ? Customers::listByType(db_, lastTypes_, CheckBox1->isChecked())
                                         : Customers::search(db_, AdvEdit1->text(), CheckBox1->isChecked()));
    // A negative result means the customer is not in the refreshed list, for example after a
    // delete or when it was disabled and such customers are hidden; no row is selected then.
    const int r = DBGridEh1->model()->findRow(S("C_ID"), Value(id));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_Set_Customer::addClick()
{
    TF_Set_CustomerAdd dlg(db_, this);
    // With "save and continue" the dialog stays open over several saves, and this refreshes the
    // list after each one. If the user then leaves with exit, exec is not accepted, but the list
    // is already up to date.
    dlg.onContinue = [this](const QString& id) { reopen(id); };
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Set_Customer::editClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_Set_CustomerAdd dlg(db_, this);
    // The grid's row order can differ from that of the result set, so the current row is
    // translated before the record is read.
    dlg.loadForEdit(*DBGridEh1->model()->resultSet(), DBGridEh1->model()->sourceRow(DBGridEh1->currentRow()));
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Set_Customer::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("C_ID")).toString();
    // Asked before the confirmation, so the user is not made to confirm a delete that will be
    // refused anyway. deleteCustomer can still report a refusal of its own, which is shown below.
    const QString refusal = Customers::deleteRefusal(db_, id);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("是否要删除该客户信息吗?"))) return;
    const Customers::DeleteOutcome out = Customers::deleteCustomer(db_, id);
    if (!out.refusal.isEmpty()) messages().info(out.refusal);
    if (!out.error.isEmpty()) messages().info(out.error);
    // The list is read again on failure too, since a late refusal can mean that the rows on screen
    // are out of date.
    reopen(id);
}

void TF_Set_Customer::addType()
{
    const QTreeWidgetItem* it = RzTreeView1->currentItem();
    // With no node chosen the new type goes under the root.
    const CategoryNode* parent = customerTypeTree().find(it ? it->data(0, Qt::UserRole).toString() : S(CategoryTreeDb::kRootCode));
    // With nodes on screen, a missing parent means the selected code is not in the shared tree, so
    // nothing is added. An empty tree passes with a null parent, which allows the first type to be
    // created.
    if (RzTreeView1->topLevelItemCount() && !parent) return;
    TTree_NodeDate node;
    const auto out = CategoryTreeDb::addChild(db_, S(kTypes), parent, node);
    CategoryTreeDb::report(out);
    if (!out.ok) return;
    reloadCustomerTypes(db_);
    // addChild fills node, and its Child_Num is used to select the new entry. The shared tree has
    // to be reloaded first, or the rebuilt widget would not contain it.
    rebuildTree(node.Child_Num);
    // Opens the new node for naming at once. The typed name is saved through the itemChanged
    // handler, like any other rename.
    if (QTreeWidgetItem* added = RzTreeView1->currentItem()) RzTreeView1->editItem(added, 0);
}

void TF_Set_Customer::deleteType()
{
    const QTreeWidgetItem* it = RzTreeView1->currentItem();
    if (!it) return;
    if (!CategoryTreeDb::confirmDelete()) return;
    // The node is looked up after the confirmation and used before the reload, so the pointer does
    // not have to survive a change of the shared tree.
    const CategoryNode* node = customerTypeTree().find(it->data(0, Qt::UserRole).toString());
    if (!node) return;
    // Failures arrive in two ways: an outcome that is not ok, which report shows, or an exception,
    // shown here. Both leave the tree as it was.
    try {
        const auto out = CategoryTreeDb::deleteNode(db_, S(kTypes), *node);
        CategoryTreeDb::report(out);
        if (!out.ok) return;
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        return;
    }
    reloadCustomerTypes(db_);
    rebuildTree(QString());
}

// ---------------------------------------------------------------------------
// The receipt voucher.

TF_SK_SKD::TF_SK_SKD(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The dialog's inputs write to model_, and showList redraws the grid and the totals from it.
    // New inputs should follow that path instead of changing grid cells, which the next redraw
    // replaces.
    setObjectName(S("F_SK_SKD"));
    setWindowTitle(S("收款单"));
    auto ro = [&](const char* name) {
        QLineEdit* e = makeEdit(this, name);
        e->setReadOnly(true);
        return e;
    };
    AdvEdit1 = ro("AdvEdit1");
    SpeedButton1 = makeButton(this, "SpeedButton1", S("..."));
    SpeedButton1->setFixedWidth(28);
    AdvEdit2 = ro("AdvEdit2");
    AdvEdit3 = ro("AdvEdit3");
    AdvEdit4 = ro("AdvEdit4");
    AdvEdit5 = ro("AdvEdit5");
    AdvEdit6 = ro("AdvEdit6");
    AdvEdit13 = ro("AdvEdit13");
    AdvEdit7 = ro("AdvEdit7");
    BalanceLabel = new QLabel(S("客户欠款："), this);
    auto* cust = new QGroupBox(S("客户信息"), this);
    auto* cg = new QGridLayout(cust);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(AdvEdit1, 1);
    nameRow->addWidget(SpeedButton1);
    cg->addWidget(new QLabel(S("客户名称："), cust), 0, 0);
    cg->addLayout(nameRow, 0, 1);
    cg->addWidget(new QLabel(S("联系电话："), cust), 0, 2);
    cg->addWidget(AdvEdit2, 0, 3);
    cg->addWidget(new QLabel(S("联系人："), cust), 0, 4);
    cg->addWidget(AdvEdit3, 0, 5);
    cg->addWidget(new QLabel(S("应收金额："), cust), 1, 0);
    cg->addWidget(AdvEdit4, 1, 1);
    cg->addWidget(new QLabel(S("实收金额："), cust), 1, 2);
    cg->addWidget(AdvEdit5, 1, 3);
    cg->addWidget(new QLabel(S("优惠金额："), cust), 1, 4);
    cg->addWidget(AdvEdit6, 1, 5);
    cg->addWidget(new QLabel(S("预付款扣除："), cust), 2, 0);
    cg->addWidget(AdvEdit13, 2, 1);
    cg->addWidget(BalanceLabel, 2, 2);
    cg->addWidget(AdvEdit7, 2, 3);

    auto* vg = new QGroupBox(S("收款单内容"), this);
    auto* g = new QGridLayout(vg);
    AdvEdit8 = new MoneyEdit(vg);
    AdvEdit8->setObjectName(S("AdvEdit8"));
    AdvEdit9 = new MoneyEdit(vg);
    AdvEdit9->setObjectName(S("AdvEdit9"));
    AdvComboBox3 = new QComboBox(vg);
    AdvComboBox3->setObjectName(S("AdvComboBox3"));
    // The blank first entry keeps a payment method from being preselected by the list itself; the
    // handler box below works the same way.
    AdvComboBox3->addItem(QString());
    AdvComboBox3->addItems(Accounts::names(db_));
    AdvComboBox2 = new QComboBox(vg);
    AdvComboBox2->setObjectName(S("AdvComboBox2"));
    AdvComboBox2->addItem(QString());
    AdvComboBox2->addItems(Operators::activeClerks(db_));
    AdvComboBox2->setMinimumWidth(120);
    AdvEdit10 = makeEdit(vg, "AdvEdit10");
    AdvEdit10->setMaxLength(200);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), vg);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(S("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    g->addWidget(new QLabel(S("收款金额："), vg), 0, 0);
    g->addWidget(AdvEdit8, 0, 1);
    g->addWidget(new QLabel(S("付款方式："), vg), 0, 2);
    g->addWidget(AdvComboBox3, 0, 3);
    g->addWidget(new QLabel(S("经办人："), vg), 0, 4);
    g->addWidget(AdvComboBox2, 0, 5);
    g->addWidget(new QLabel(S("优惠金额："), vg), 1, 0);
    g->addWidget(AdvEdit9, 1, 1);
    g->addWidget(new QLabel(S("附加内容："), vg), 1, 2);
    g->addWidget(AdvEdit10, 1, 3);
    g->addWidget(new QLabel(S("收款日期："), vg), 1, 4);
    g->addWidget(DateTimePicker1, 1, 5);

    CheckBox3 = makeCheck(this, "CheckBox3", S("选择全部欠款单据"));
    CountLabel = new QLabel(S("共选择了0个单据"), this);
    TotalLabel = new QLabel(S("0.00元"), this);
    auto* listBox = new QGroupBox(S("该客户有欠款的单据"), this);
    auto* lb = new QVBoxLayout(listBox);
    auto* lh = new QHBoxLayout;
    lh->addWidget(CheckBox3);
    lh->addStretch();
    lh->addWidget(CountLabel);
    lh->addWidget(new QLabel(S("需要还款的金额合计："), this));
    lh->addWidget(TotalLabel);
    lb->addLayout(lh);
    DBGridEh1 = new DataGrid(listBox);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    GridColumn tick = check("fk_zt", "状态");
    tick.readOnly = false;
    GridColumn qk = sum("qk", "欠款");
    DBGridEh1->setColumns({tick, first("id", "单据号", 140), col("Date_Time", "日期", 130), sum("YS_je", "应收金额"), sum("T_SS_je", "实收金额"),
                           sum("T_YH_je", "优惠金额"), sum("yfk_je", "预付款扣除"), sum("T_QK_je", "欠款金额"), col("Settlement", "结算方式", 70),
                           col("BZ", "备注", 100), qk});
    // Columns count from 0, so index 10 is qk, the last of the eleven. A column inserted before it
    // would shift this number.
    DBGridEh1->setColumnVisible(10, false);
    DBGridEh1->model()->setKeyField(S("id"));
    // Accepts edits of the tick column only. The edited document is found by its id, then its grid
    // row is translated to the source row that model_ counts by.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        if (e.field != S("fk_zt")) return false;
        const int row = DBGridEh1->model()->findRow(S("id"), e.autoId);
        if (row < 0) return false;
        model_.tick(DBGridEh1->model()->sourceRow(row), e.value.toInt() != 0);
        // showList replaces the rows the grid is still committing an edit to, so it is queued
        // until this handler has returned.
        QMetaObject::invokeMethod(this, [this, row] { showList(); DBGridEh1->setCurrent(row); }, Qt::QueuedConnection);
        return true;
    });
    lb->addWidget(DBGridEh1);

    CheckBox2 = makeCheck(this, "CheckBox2", S("自动分配收款金额"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("保存后打印付款单"));
    CheckBox1->setChecked(true);
    auto* design = makeButton(this, "Button1", S("设计收款单"));
    Button2 = makeButton(this, "Button2", S("保存(F5)"));
    Button3 = makeButton(this, "Button3", S("取消(Esc)"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox2);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(design);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(cust);
    lay->addWidget(vg);
    lay->addWidget(listBox, 1);
    lay->addLayout(bottom);
    resize(900, 600);
    rememberControls(this, {CheckBox1, AdvComboBox2, AdvComboBox3});

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SK_SKD::SpeedButton1Click);
    connect(AdvEdit8, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the box is merely left or Enter is pressed. Without this
        // comparison, tabbing through would set the same amount in the model again and redraw the
        // list.
        if (model_.receipt() == AdvEdit8->value()) return;
        model_.setReceipt(AdvEdit8->value());
        showList();
    });
    connect(AdvEdit9, &QLineEdit::editingFinished, this, [this] {
        if (model_.discount() == AdvEdit9->value()) return;
        model_.setDiscount(AdvEdit9->value());
        showList();
    });
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        model_.selectAll(on);
        showList();
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        model_.setAutomatic(on);
        showList();
    });
    connect(design, &QPushButton::clicked, this, [] { screens().run(S("menu.Report")); });
    connect(Button2, &QPushButton::clicked, this, &TF_SK_SKD::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({AdvEdit8, AdvComboBox3, AdvComboBox2, AdvEdit9, AdvEdit10}, Button2, this);
    auto* keys = new KeyPreview(this);
    // F5 saves as its button says; the focus moves first so that the box
    // being typed in is taken as it stands.
    keys->bind(Qt::Key_F5, [this] {
        Button2->setFocus();
        Button2Click();
    });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    // Run once with no customer so that the grid gets its columns and the labels show the model's
    // empty totals.
    showList();
}

// Switches the voucher to another customer and starts its amounts from zero. An id that is not in
// CustomerBasic returns early and leaves the current customer in place. Button2Click also uses it
// to refresh after a refused posting.
void TF_SK_SKD::setCustomer(const QString& id)
{
    const ResultSet c = db_.select(S("select C_Name, C_Tel, C_Linkman from CustomerBasic where C_id = :v0"), {id});
    if (c.isEmpty()) return;
    CustomerID = id;
    AdvEdit1->setText(c.at(0, 0).toString());
    AdvEdit2->setText(c.at(0, 1).toString());
    AdvEdit3->setText(c.at(0, 2).toString());
    const Receipts::Totals t = Receipts::customerTotals(db_, id);
    AdvEdit4->setText(t.ys.format(2));
    AdvEdit5->setText(t.ss.format(2));
    AdvEdit6->setText(t.yh.format(2));
    AdvEdit13->setText(t.yfk.format(2));
    // The caption is derived from the signed balance while the amount is shown without its sign,
    // so a balance of -50 appears as 50.00 and the caption must tell which way it goes.
    BalanceLabel->setText(Receipts::balanceCaption(t.balance()));
    AdvEdit7->setText(abs(t.balance()).format(2));
    AdvEdit8->setValue(Money());
    AdvEdit9->setValue(Money());
    // setValue on the boxes does not reach the model, which is updated through editingFinished, so
    // both amounts are reset here as well. Otherwise the old customer's receipt would meet the new
    // customer's documents.
    model_.setReceipt(Money());
    model_.setDiscount(Money());
    model_.load(Receipts::openDocuments(db_, id));
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    showList();
    AdvEdit8->setFocus();
}

void TF_SK_SKD::SpeedButton1Click()
{
    TF_SelectKh picker(db_, this);
    // Runs the picker's query before it is shown, so it opens with a filled list.
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted) return;
    setCustomer(picker.chosenValue(S("C_ID")).toString());
}

// Turns the model's documents into a result set for the grid. The column names here and the values
// in addRow are matched by position, so both lists must keep the same order.
void TF_SK_SKD::showList()
{
    std::vector<Column> cols;
    for (const char* c : {"fk_zt", "id", "Date_Time", "YS_je", "T_SS_je", "T_YH_je", "yfk_je", "T_QK_je", "Settlement", "BZ", "qk"}) {
        Column k;
        k.name = S(c);
        // Amounts are recognised by name: everything ending in "_je", plus qk, is typed as money
        // and the rest as text. A new amount column needs that suffix or its own test here.
        const bool amount = k.name.endsWith(S("_je")) || k.name == S("qk");
        k.declType = amount ? S("MONEY") : S("TEXT");
        cols.push_back(k);
    }
    // Received and discount amounts include this voucher's share, so the user sees the effect
    // before saving: with 30 already received and 20 allocated now, the row shows 50.
    ResultSet rs(std::move(cols));
    for (const Receipts::OpenDocument& d : model_.documents())
        rs.addRow({d.ticked ? 1 : 0, d.id, d.dateTime, d.ys, d.ss + d.shareReceived, d.yh + d.shareDiscount, d.yfk, d.open(), d.settlement,
                   d.note, d.owed()});
    // The cursor is restored by position, since a redraw after a tick or an amount lists the same
    // documents. The range check covers a change to a customer with fewer documents.
    const int current = DBGridEh1->currentRow();
    DBGridEh1->setResultSet(std::move(rs));
    if (current >= 0 && current < DBGridEh1->rowCount()) DBGridEh1->setCurrent(current);
    CountLabel->setText(model_.tickedText());
    TotalLabel->setText(model_.tickedTotal().format(2) + S("元"));
}

// Builds the voucher, checks it, asks for confirmation and posts it. A "no" to the question or a
// failed save returns with the entries intact; a refusal by the posting step reloads the customer,
// which clears the amounts.
void TF_SK_SKD::Button2Click()
{
    // Amounts typed but not yet left count as they stand.
    if (model_.receipt() != AdvEdit8->value()) model_.setReceipt(AdvEdit8->value());
    if (model_.discount() != AdvEdit9->value()) model_.setDiscount(AdvEdit9->value());
    Receipts::Voucher v;
    v.customerId = CustomerID;
    v.date = DateTimePicker1->date();
    v.settlement = AdvComboBox3->currentText().trimmed();
    v.handler = AdvComboBox2->currentText().trimmed();
    v.note = AdvEdit10->text().trimmed();
    v.receipt = AdvEdit8->value();
    v.discount = AdvEdit9->value();
    // Read after both amounts have been passed to the model above; taken earlier, the allocations
    // could belong to an older receipt or discount.
    v.allocations = model_.allocations();
    v.operatorName = session().UseName;
    const QString check = Receipts::checkVoucher(v);
    if (!check.isEmpty()) {
        messages().info(check);
        // Without a customer the focus goes to the name box. Otherwise the wording decides: a
        // message containing "不能" sends it to the amount, so changing the texts of checkVoucher
        // can change where the focus lands.
        if (v.customerId.isEmpty()) AdvEdit1->setFocus();
        else if (check.contains(S("不能"))) AdvEdit8->setFocus();
        return;
    }
    // Reads the name again so that the box behind the question shows what the database holds at
    // this moment.
    AdvEdit1->setText(db_.scalar(S("select C_Name from CustomerBasic where C_id = :v0"), {CustomerID}).toString());
    if (!messages().question(Receipts::confirmText(v))) return;
    Receipts::PostResult r;
    {
        WaitCursor wait;
        r = Receipts::postReceipt(db_, v, QDateTime::currentDateTime());
    }
    if (!r.refusal.isEmpty()) {
        messages().info(r.refusal);
        setCustomer(CustomerID);  // the list as it stands now
        return;
    }
    if (!r.error.isEmpty()) {
        messages().saveFailed(r.error);
        return;
    }
    if (CheckBox1->isChecked()) {
        // The report is loaded by the number the posting returned, and the receipt date is then
        // set from the picker, so the printout carries the date chosen for the voucher.
        const QString date = DateTimePicker1->date().toString(S("yyyy-MM-dd"));
        printAfterSave(this, [&](ReportHost& host) {
            host.load(ReportRoutines::gather(ReportRoutines::Routine::SKD, db_, r.number));
            host.setVariable(S("收款日期"), date);
        });
    }
    accept();
}

// ---------------------------------------------------------------------------
// The payment history of a document.

TF_SK_Procedure::TF_SK_Procedure(DbConnection& db, const QString& documentId, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SK_Procedure"));
    setWindowTitle(S("收款过程"));
    const ResultSet h = Statement::header(db_, documentId);
    auto* g = new QGridLayout;
    auto field = [&](const char* label, const QString& text, int r, int c) {
        g->addWidget(new QLabel(S(label), this), r, c);
        auto* e = new QLineEdit(text, this);
        e->setReadOnly(true);
        g->addWidget(e, r, c + 1);
    };
    // An unknown document gives an empty header; these two helpers then return empty text, so the
    // dialog opens with blank fields instead of reading a row that is not there.
    auto money = [&](const char* f) { return h.isEmpty() ? QString() : h.at(0, QString::fromLatin1(f)).toMoney().format(2); };
    auto text = [&](const char* f) { return h.isEmpty() ? QString() : h.at(0, QString::fromLatin1(f)).toString(); };
    field("客户名称：", text("C_Name"), 0, 0);
    field("单据日期：", text("Date_Time"), 0, 2);
    field("单据号：", text("id"), 1, 0);
    field("备注信息：", text("bz"), 1, 2);
    field("应收金额：", money("YS_je"), 2, 0);
    field("实收金额：", money("SS_je"), 2, 2);
    field("优惠金额：", money("YH_je"), 3, 0);
    field("欠款金额：", money("qk"), 3, 2);
    auto* box = new QGroupBox(S("收款过程记录"), this);
    auto* bl = new QVBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({first("Fk_ID", "收款单号", 140), col("Date_Time", "收款日期", 130), sum("Fk_je", "收款金额"), sum("Yh_je", "优惠金额"),
                           col("Settlement", "付款方式", 80)});
    DBGridEh1->setResultSet(Statement::paymentRecords(db_, documentId));
    bl->addWidget(DBGridEh1);
    auto* show = makeButton(this, "Button1", S("查看单据"));
    auto* quit = makeButton(this, "Button2", S("退出(Esc)"));
    auto view = [this] {
        if (DBGridEh1->currentRow() < 0) return;
        // zt has no column in the grid, but it must be in the rows of paymentRecords, because it
        // tells printDocument which kind of document to show.
        printDocument(int(DBGridEh1->currentValue(S("zt")).toInt()), DBGridEh1->currentValue(S("Fk_ID")).toString());
    };
    connect(show, &QPushButton::clicked, this, view);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, view);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(show);
    bottom->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(box, 1);
    lay->addLayout(bottom);
    resize(640, 420);
}

// ---------------------------------------------------------------------------
// The receivables statement.

TF_SK::TF_SK(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_SK"));
    setWindowTitle(S("收款账务"));
    auto* bar = new QHBoxLayout;
    const char* names[5] = {"SpeedButton2", "SpeedButton10", "SpeedButton12", "SpeedButton3", "SpeedButton13"};
    const char* captions[5] = {"收款", "导出", "打印", "查看单据", "退出"};
    // The first four actions are bound to F2 to F5 in this order and the last to Escape. That last
    // one rejects the surrounding dialog when the screen is embedded in one, as
    // openCustomerAccounts does; closing just the widget would leave an empty dialog open.
    const std::function<void()> actions[5] = {
        [this] { SpeedButton2Click(); },
        [this] { if (currentGrid()->rowCount()) exportGrid(*currentGrid(), this); },
        [this] {
            // Indexed by the current tab, so the titles must follow the order in which the pages
            // are added below.
            static const char* titles[4] = {"应收款统计", "应收应付明细", "应收单明细", "应收款对帐表"};
            GridPrintOptions o;
            o.title = S(titles[PageControl1->currentIndex()]);
            GridPrinter::preview(*currentGrid(), o, this);
        },
        [this] { SpeedButton3Click(); },
        [this] { if (QWidget* w = window(); w != this && qobject_cast<QDialog*>(w)) static_cast<QDialog*>(w)->reject(); else close(); }};
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = makeButton(this, names[i], S(captions[i]));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, actions[i]);
    }
    bar->addStretch();
    auto* keys = new KeyPreview(this);
    const int fkeys[4] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (int i = 0; i < 4; ++i) keys->bind(fkeys[i], actions[i]);
    keys->bind(Qt::Key_Escape, actions[4]);

    DateTimePicker1 = new QDateEdit(periodToday(), this);
    DateTimePicker2 = new QDateEdit(periodToday(), this);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    auto* more = makeButton(this, "SpeedButton1", S("▼"));
    more->setToolTip(S("更多查询"));
    more->setFixedWidth(28);
    // Choosing a period passes both date boxes to applyPeriod along with the query to run, so no
    // separate click on the query button is needed.
    auto* periods = new QMenu(this);
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        periods->addAction(periodCaption(p), this, [this, p] { applyPeriod(p, DateTimePicker1, DateTimePicker2, [this] { BitBtn1Click(); }); });
    more->setMenu(periods);
    AdvEditBtn1 = makeEdit(this, "AdvEditBtn1");
    AdvEditBtn1->setMaxLength(200);
    AdvEditBtn2 = makeEdit(this, "AdvEditBtn2");
    // The box only displays the type's name. Queries use typeList_, which starts empty and changes
    // in the type dialog below.
    AdvEditBtn2->setReadOnly(true);
    AdvEditBtn2->setText(S("所有客户"));
    auto* custButton = makeButton(this, "AdvEditBtn1Button", S("..."));
    custButton->setFixedWidth(28);
    auto* typeButton = makeButton(this, "AdvEditBtn2Button", S("..."));
    typeButton->setFixedWidth(28);
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(S("AdvComboBox4"));
    // filter() passes on the text of the selected entry, this caption included, so the wording is
    // part of what Statement receives.
    AdvComboBox4->addItem(S("所有员工"));
    AdvComboBox4->addItems(Operators::activeClerks(db_));
    auto* query = makeButton(this, "BitBtn1", S("查询"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("显示所有账务"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("显示所有欠款客户"));
    CheckBox3 = makeCheck(this, "CheckBox3", S("显示所有欠款单据"));
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(S("查询日期："), this), 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(S("至"), this));
    dates->addWidget(DateTimePicker2);
    dates->addWidget(more);
    top->addLayout(dates, 0, 1);
    top->addWidget(new QLabel(S("客户名称："), this), 0, 2);
    auto* cb = new QHBoxLayout;
    cb->addWidget(AdvEditBtn1);
    cb->addWidget(custButton);
    top->addLayout(cb, 0, 3);
    top->addWidget(new QLabel(S("客户类型："), this), 1, 0);
    auto* tb = new QHBoxLayout;
    tb->addWidget(AdvEditBtn2);
    tb->addWidget(typeButton);
    top->addLayout(tb, 1, 1);
    top->addWidget(new QLabel(S("经办人："), this), 1, 2);
    top->addWidget(AdvComboBox4, 1, 3);
    top->addWidget(query, 0, 4);
    top->setColumnStretch(5, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto page = [&](const char* caption) {
        auto* w = new QWidget;
        PageControl1->addTab(w, S(caption));
        return w;
    };
    auto grid = [&](QWidget* parent, const char* name) {
        auto* g = new DataGrid(parent);
        g->setObjectName(S(name));
        return g;
    };
    // Page 0.
    QWidget* p0 = page("应收款统计");
    auto* l0 = new QVBoxLayout(p0);
    auto* r0 = new QHBoxLayout;
    r0->addWidget(CheckBox1);
    r0->addWidget(CheckBox2);
    auto* hint0 = new QLabel(S("显示所有账务是统计出客户所有的应收、实收、优惠、欠款金额，与查询条件中的日期无关。应收余额=欠款金额-客户预付+预付款扣除。"), p0);
    hint0->setWordWrap(true);
    r0->addWidget(hint0, 1);
    l0->addLayout(r0);
    Grid0 = grid(p0, "DBGridEh1");
    Grid0->setColumns({first("C_id", "客户编号", 80), col("C_Name", "客户名称", 140), sum("YS", "应收金额"), sum("SS", "实收金额"), sum("YH", "优惠金额"),
                       sum("yfk", "预付款扣除"), sum("qk", "欠款金额"), sum("t_yf", "客户预付"), sum("je", "应收余额")});
    DetailCaption = new QLabel(p0);
    Detail0 = grid(p0, "DBGridEh2");
    // Shared by the customer's detail grid on page 0 and the document grid on page 1, so a change
    // here shows up in both.
    const std::vector<GridColumn> headerCols{first("id", "单据号", 140),      col("Date_Time", "日期", 130),      col("Sm", "单据说明", 200),
                                             col("Personnel_Name", "经办人", 60), sum("YS_je", "应收金额"),          sum("SS_je", "实收金额"),
                                             sum("YH_je", "优惠金额"),           sum("yfk_je", "预付款扣除"),        sum("qk", "欠款金额"),
                                             sum("yf", "客户预付"),              col("HK_Date_Time", "还款日期", 80), col("BZ", "备注", 100)};
    Detail0->setColumns(headerCols);
    auto* split0 = new QSplitter(Qt::Vertical, p0);
    split0->addWidget(Grid0);
    auto* d0 = new QWidget(split0);
    auto* d0l = new QVBoxLayout(d0);
    d0l->setContentsMargins(0, 0, 0, 0);
    d0l->addWidget(new QLabel(S("客户帐务明细"), d0));
    d0l->addWidget(DetailCaption);
    d0l->addWidget(Detail0);
    split0->addWidget(d0);
    l0->addWidget(split0, 1);
    // Page 1.
    QWidget* p1 = page("应收实收明细账");
    auto* l1 = new QVBoxLayout(p1);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(CheckBox3);
    r1->addWidget(new QLabel(S("显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。"), p1), 1);
    l1->addLayout(r1);
    Grid1 = grid(p1, "DBGridEh3");
    Grid1->setColumns(headerCols);
    Detail1 = grid(p1, "DBGridEh4");
    Detail1->setColumns({first("id", "单据号", 140), col("Date_Time", "日期", 130), col("W_Name", "仓库名称", 80), col("P_ID", "商品编码", 80),
                         col("P_Name", "商品名称", 150), col("T_P_Unit", "单位", 50), col("Dj", "单价", 70, "0.00"), col("dzl", "折扣率", 60, "1.000"),
                         sum("sl", "销售数量", 70), sum("zje", "总金额"), col("ch", "串号", 120), col("ys", "颜色", 60), col("pz", "配置", 60)});
    auto* split1 = new QSplitter(Qt::Vertical, p1);
    split1->addWidget(Grid1);
    auto* d1 = new QWidget(split1);
    auto* d1l = new QVBoxLayout(d1);
    d1l->setContentsMargins(0, 0, 0, 0);
    d1l->addWidget(new QLabel(S("该单据商品明细"), d1));
    d1l->addWidget(Detail1);
    split1->addWidget(d1);
    l1->addWidget(split1, 1);
    // Page 2.
    QWidget* p2 = page("应收单明细");
    auto* l2 = new QVBoxLayout(p2);
    Grid2 = grid(p2, "DBGridEh5");
    Grid2->setColumns({first("ID", "单据号", 140), col("Date_Time", "日期", 130), col("C_Name", "客户名称", 140), col("Personnel_Name", "经办人", 60),
                       sum("ss", "付款金额"), sum("yh", "优惠金额"), col("Settlement", "付款方式", 80)});
    l2->addWidget(Grid2);
    // Page 3.
    QWidget* p3 = page("应收款对账");
    auto* l3 = new QVBoxLayout(p3);
    Grid3 = grid(p3, "DBGridEh6");
    Grid3->setColumns({first("id", "单据号", 140), col("Date_Time", "日期", 130), col("DW_Name", "客户名称", 120), col("Ztsm", "单据类型", 70),
                       col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 150), col("T_P_Unit", "单位", 50), col("Dj", "单价", 70, "0.00"),
                       col("dzl", "折扣率", 60, "1.000"), col("ch", "串号", 120), sum("sl", "销售数量", 70), sum("zje", "总金额"),
                       col("ys", "颜色", 60), col("pz", "配置", 60)});
    // Counting from 0, 12 and 13 are ys and pz, the last two columns. Inserting a column before
    // them means adjusting these numbers.
    Grid3->setColumnVisible(12, false);
    Grid3->setColumnVisible(13, false);
    l3->addWidget(Grid3);

    auto* status = new QLabel(S("  F2-收款 F3-导出 F4-打印 F5-查看单据 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(top);
    lay->addWidget(PageControl1, 1);
    lay->addWidget(status);

    // Carries the selected customer's name into the filter and opens another tab. The tab has to
    // change before the query, because BitBtn1Click fills just the page that is showing.
    auto toPage = [this](int page) {
        if (Grid0->currentRow() < 0) return;
        AdvEditBtn1->setText(Grid0->currentValue(S("C_Name")).toString());
        PageControl1->setCurrentIndex(page);
        BitBtn1Click();
    };
    gridMenu(Grid0, this, {{S("查看应收实收明细"), [toPage] { toPage(1); }}, {S("查看应收单明细"), [toPage] { toPage(2); }}});
    connect(Grid0, &DataGrid::rowDoubleClicked, this, [toPage](int) { toPage(1); });
    // The document kind chosen here stays in kind1_ and applies to later queries of page 1 until
    // another entry is picked; 0 stands for all documents.
    gridMenu(Grid1, this,
             {{S("收款过程"), [this] { showProcedure(); }},
              {S("查看单据"), [this] { SpeedButton3Click(); }},
              {S("单据过滤：所有单据"), [this] { kind1_ = 0; BitBtn1Click(); }},
              {S("单据过滤：销售单"), [this] { kind1_ = 1; BitBtn1Click(); }},
              {S("单据过滤：退货单"), [this] { kind1_ = 2; BitBtn1Click(); }},
              {S("单据过滤：收款单"), [this] { kind1_ = 3; BitBtn1Click(); }}});
    for (DataGrid* g : {Detail0, Detail1, Grid2, Grid3}) gridMenu(g, this, {{S("查看单据"), [this] { SpeedButton3Click(); }}});
    for (DataGrid* g : {Grid1, Grid2, Grid3, Detail1}) connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { SpeedButton3Click(); });
    // Moving through the rows reloads the lower grid, so each step on these two pages runs a
    // query.
    connect(Grid0, &DataGrid::currentRowChanged, this, [this](int) { showDetail0(); });
    connect(Grid1, &DataGrid::currentRowChanged, this, [this](int) { showDetail1(); });
    connect(query, &QPushButton::clicked, this, &TF_SK::BitBtn1Click);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) connect(c, &QCheckBox::clicked, this, &TF_SK::BitBtn1Click);
    connect(AdvComboBox4, &QComboBox::activated, this, [this](int) { BitBtn1Click(); });
    connect(AdvEditBtn1, &QLineEdit::returnPressed, this, &TF_SK::BitBtn1Click);
    connect(custButton, &QPushButton::clicked, this, [this] {
        TF_SelectKh picker(db_, this);
        picker.SpeedButton6Click();
        if (picker.exec() != QDialog::Accepted) return;
        AdvEditBtn1->setText(picker.chosenValue(S("C_Name")).toString());
        BitBtn1Click();
        AdvEditBtn1->setFocus();
    });
    connect(typeButton, &QPushButton::clicked, this, [this] {
        QDialog dlg(this);
        dlg.setWindowTitle(S("客户类型"));
        auto* tree = new QTreeWidget(&dlg);
        tree->setHeaderHidden(true);
        fillCategoryTree(tree, customerTypeTree());
        if (tree->topLevelItemCount()) tree->topLevelItem(0)->setExpanded(true);
        auto* ok = makeButton(&dlg, "BitBtn3", S("确定"));
        auto* cancel = makeButton(&dlg, "BitBtn4", S("取消"));
        connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        connect(tree, &QTreeWidget::itemDoubleClicked, &dlg, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
        auto* l = new QVBoxLayout(&dlg);
        l->addWidget(tree);
        auto* b = new QHBoxLayout;
        b->addWidget(ok);
        b->addWidget(cancel);
        l->addLayout(b);
        // The tree belongs to the local dialog, which is still alive here, so its selection can be
        // read after exec. Accepting without a selected node changes nothing.
        if (dlg.exec() != QDialog::Accepted || !tree->currentItem()) return;
        const QString code = tree->currentItem()->data(0, Qt::UserRole).toString();
        // Code and caption come from the same item: typeList_ drives the queries while AdvEditBtn2
        // just shows the name, so both are set before querying.
        typeList_ = typeListOf(code);
        AdvEditBtn2->setText(tree->currentItem()->text(0));
        BitBtn1Click();
        AdvEditBtn1->setFocus();
    });
    // The layout section is built from the grid's object name. Renaming a grid would detach it
    // from its saved column layout, and two grids with one name would share a section.
    for (DataGrid* g : {Grid0, Detail0, Grid1, Detail1, Grid2, Grid3}) g->keepLayout(DataGrid::layoutSection(this, g->objectName()));
    resize(1000, 620);
}

// Reads the controls afresh on each call, so the detail queries follow the controls as they stand
// and not the values used for the last main query.
Statement::Filter TF_SK::filter() const
{
    Statement::Filter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.allTime = CheckBox1->isChecked();
    f.customerName = AdvEditBtn1->text().trimmed();
    f.handler = AdvComboBox4->currentText();
    f.typeList = typeList_;
    return f;
}

DataGrid* TF_SK::currentGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 1: return Grid1;
    case 2: return Grid2;
    case 3: return Grid3;
    default: return Grid0;
    }
}

// Queries the visible page only; the other grids keep their earlier rows. Changing the tab does
// not query by itself, so a page may show results of an older filter until the query is run there.
void TF_SK::BitBtn1Click()
{
    WaitCursor wait;
    const Statement::Filter f = filter();
    switch (PageControl1->currentIndex()) {
    case 0:
        Grid0->setResultSet(Statement::customerBalances(db_, f, CheckBox2->isChecked()));
        if (Grid0->rowCount()) Grid0->setCurrent(0);
        // Called explicitly because an empty result has no row to become current, and the lower
        // grid would otherwise keep the previous customer's documents. Page 1 does the same below.
        showDetail0();
        break;
    case 1:
        Grid1->setResultSet(Statement::documents(db_, f, CheckBox3->isChecked(), kind1_));
        if (Grid1->rowCount()) Grid1->setCurrent(0);
        showDetail1();
        break;
    case 2: Grid2->setResultSet(Statement::periodHeaders(db_, f)); break;
    default: Grid3->setResultSet(Statement::reconciliation(db_, f)); break;
    }
}

void TF_SK::showDetail0()
{
    // Without a current customer both the detail rows and their caption are cleared, so nothing of
    // the previous one remains.
    if (Grid0->rowCount() == 0 || Grid0->currentRow() < 0) {
        Detail0->setResultSet(ResultSet());
        DetailCaption->clear();
        return;
    }
    const Statement::Filter f = filter();
    Detail0->setResultSet(Statement::customerHeaders(db_, Grid0->currentValue(S("C_id")).toString(), f));
    DetailCaption->setText(Statement::detailCaption(Grid0->currentValue(S("C_Name")).toString(), f));
}

void TF_SK::showDetail1()
{
    if (Grid1->rowCount() == 0 || Grid1->currentRow() < 0) {
        Detail1->setResultSet(ResultSet());
        return;
    }
    // Goods lines are fetched by document id together with its Dj_zt value, so the rows of Grid1
    // must supply both although Dj_zt has no column of its own.
    Detail1->setResultSet(Statement::goodsLines(db_, Grid1->currentValue(S("id")).toString(), int(Grid1->currentValue(S("Dj_zt")).toInt())));
}

// Opens a voucher for the customer of the selected row once the user's right is confirmed. An
// empty id still opens it, without a customer. The page is queried again only if the voucher was
// saved.
void TF_SK::SpeedButton2Click()
{
    if (!CheckPopedom(Rights::Sale, 7)) return;
    DataGrid* g = currentGrid();
    if (g->rowCount() == 0 || g->currentRow() < 0) return;
    // The reconciliation page names its customer column DW_ID, while the other three use C_id.
    const QString id = g->currentValue(PageControl1->currentIndex() == 3 ? S("DW_ID") : S("C_id")).toString();
    TF_SK_SKD voucher(db_, this);
    if (!id.isEmpty()) voucher.setCustomer(id);
    if (voucher.exec() == QDialog::Accepted) BitBtn1Click();
}

void TF_SK::SpeedButton3Click()
{
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        // Page 0 lists customers, not documents, so a document opens only when the detail grid has
        // the focus and a current row.
        if (Detail0->currentRow() >= 0 && Detail0->hasFocus())
            printDocument(int(Detail0->currentValue(S("Dj_zt")).toInt()), Detail0->currentValue(S("id")).toString());
        return;
    }
    DataGrid* g = currentGrid();
    if (g->rowCount() == 0 || g->currentRow() < 0) return;
    if (page == 3) {
        const int zt = int(g->currentValue(S("Zt")).toInt());
        // This page numbers its documents differently and is translated to the kinds of
        // printDocument: 4 becomes 1, 5 becomes 2 and 6 becomes 4. Other values become 0, which
        // opens nothing.
        printDocument(zt == 4 ? 1 : zt == 5 ? 2 : zt == 6 ? 4 : 0, g->currentValue(S("id")).toString());
        return;
    }
    // The kind is read as dj_zt first and as Dj_zt if that gives 0, which covers both spellings
    // used by the result sets. The id field differs in the same way: ID on page 2, id on page 1.
    printDocument(int(g->currentValue(S("dj_zt")).toInt() ? g->currentValue(S("dj_zt")).toInt() : g->currentValue(S("Dj_zt")).toInt()),
                  g->currentValue(page == 2 ? S("ID") : S("id")).toString());
}

void TF_SK::showProcedure()
{
    if (Grid1->currentRow() < 0) return;
    TF_SK_Procedure dlg(db_, Grid1->currentValue(S("id")).toString(), this);
    dlg.exec();
}

// ---------------------------------------------------------------------------

void openCustomerAccounts(DbConnection& db, QWidget* parent, const QString& customerName)
{
    QDialog box(parent);
    box.setObjectName(S("F_SK"));
    // The screen is a child of the local dialog, so it is destroyed with it when this function
    // returns.
    auto* sk = new TF_SK(db, &box);
    box.setWindowTitle(sk->windowTitle());
    auto* lay = new QVBoxLayout(&box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(sk);
    sk->AdvEditBtn1->setText(customerName.trimmed());
    // Asks for the customer's whole history regardless of the dates. setChecked does not emit
    // clicked, so the query has to be started by hand, after both filter values are set.
    sk->CheckBox1->setChecked(true);
    sk->BitBtn1Click();
    box.resize(sk->size());
    box.exec();
}

// Stores factories only; a screen is created, and the connection fetched from DM(), when the
// screen is requested. The names registered here are the keys by which screens are opened.
void registerCustomerScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(S("F_Set_Customer"), [](const OpenRequest& q) -> QWidget* { return new TF_Set_Customer(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_SK"), [](const OpenRequest& q) -> QWidget* { return new TF_SK(DM()->ADOConnection1(), q.parent); });
}

/*
 * Shows the goods in a searchable grid, with the category tree on the left and the selected goods'
 * stock below, and changes prices in bulk from a second dialog. The search box and the tree both
 * load the grid through run(), which remembers its three parameters so that reopen() can repeat
 * the same query after a change. The add, edit, delete, batch price, export, import and print
 * commands ask for a right first and then work on the current row or on the loaded result. The
 * stock detail follows the current row while it is shown. TF_SetPrice gets the loaded goods codes
 * and turns its nine rows into price rules.
 */
#include "GoodsList.h"
#include "GoodsImportDialog.h"

#include "GoodsEditor.h"
#include "goods/BatchPrice.h"
#include "goods/Goods.h"

#include "core/Convert.h"
#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "session/CategoryTree.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The key works while the focus is in w or one of its children, so other pages of the same window
// can use the same function keys for themselves.
void shortcut(QWidget* w, Qt::Key key, const std::function<void()>& f) { makeShortcut(w, key, f, Qt::WidgetWithChildrenShortcut); }

// Position within the Setup rights, as used below: 2 add, 3 edit, 4 delete, 5 batch price, 6
// export, import and print.
bool allowed(int pos) { return CheckPopedom(Rights::Setup, pos); }

}  // namespace

// Builds the whole page and loads the first list at the end, because search() reads Edit1 and
// CheckBox1 and fills DBGridEh1, so these must exist by then.
TF_Part::TF_Part(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_Part"));
    setWindowTitle(QStringLiteral("商品信息"));

    // captions, actions and keys are parallel arrays: index i of each belongs to ToolButton[i]. A
    // command moved in one has to move in the other two, or a button will run something other than
    // its caption and key say.
    const char* captions[9] = {"隐藏类型(F2)", "添加商品(F3)", "修改商品(F4)", "删除商品(F5)", "批量调价(F6)",
                               "导出商品(F7)", "导入商品(F8)", "打印(F9)",     "退出(Esc)"};
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 9; ++i) {
        ToolButton[i] = makeButton(this, QStringLiteral("ToolButton%1").arg(i + 1).toLatin1().constData(), QString::fromUtf8(captions[i]));
        bar->addWidget(ToolButton[i]);
    }
    bar->addStretch();
    const std::function<void()> actions[9] = {[this] { toggleCategories(); }, [this] { addClick(); },     [this] { editClick(); },
                                              [this] { deleteClick(); },      [this] { batchPriceClick(); }, [this] { exportClick(); },
                                              [this] { importClick(); },      [this] { printClick(); },     [this] { close(); }};
    const Qt::Key keys[9] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_Escape};
    for (int i = 0; i < 9; ++i) {
        connect(ToolButton[i], &QPushButton::clicked, this, actions[i]);
        shortcut(this, keys[i], actions[i]);
    }

    auto* searchRow = new QHBoxLayout;
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    auto* find = makeButton(this, "Button1", QStringLiteral("查询"));
    CheckBox1 = makeCheck(this, "CheckBox1", QStringLiteral("显示禁用商品"));
    searchRow->addWidget(new QLabel(QStringLiteral("请输入商品编码或名称："), this));
    searchRow->addWidget(Edit1);
    searchRow->addWidget(find);
    searchRow->addWidget(CheckBox1);
    searchRow->addStretch();
    connect(find, &QPushButton::clicked, this, &TF_Part::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Part::search);
    // clicked comes from the operator and not from setChecked(), so setting the box in code does
    // not start a query.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Part::search);

    Panel1 = new QWidget(this);
    RzTreeView1 = new GoodsCategoryTree(db_, Panel1);
    auto* addNode = makeButton(Panel1, "Button2", QStringLiteral("增加"));
    auto* renameNode = makeButton(Panel1, "Button3", QStringLiteral("修改"));
    auto* deleteNode = makeButton(Panel1, "Button4", QStringLiteral("删除"));
    auto* pv = new QVBoxLayout(Panel1);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(RzTreeView1, 1);
    auto* pb = new QHBoxLayout;
    pb->addWidget(addNode);
    pb->addWidget(renameNode);
    pb->addWidget(deleteNode);
    pv->addLayout(pb);
    connect(addNode, &QPushButton::clicked, RzTreeView1, &GoodsCategoryTree::addChild);
    connect(renameNode, &QPushButton::clicked, RzTreeView1, &GoodsCategoryTree::renameCurrent);
    connect(deleteNode, &QPushButton::clicked, RzTreeView1, &GoodsCategoryTree::deleteCurrent);
    // A rebuild of the tree clears and restores its selection. Without the two tests each rebuild
    // would run a query of its own, and a cleared tree would report a null item.
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (now && !RzTreeView1->rebuilding()) categoryChanged();
    });

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(QStringLiteral("商品信息表"));
    GridColumn id = GridColumn::of("P_ID", "商品编码", 90);
    // The caption under the first column reads together with the row count under the second, so
    // these two columns belong side by side.
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 160);
    name.footer = GridColumn::Footer::Count;
    GridColumn stop = GridColumn::of("P_StopUse", "是否禁用", 60);
    stop.editor = GridColumn::Editor::Check;
    std::vector<GridColumn> cols{id, name, GridColumn::of("P_NameShort", "名称简码", 80), GridColumn::of("P_Unit", "单位", 50), GridColumn::of("cx", "商品类型", 90),
                                 GridColumn::of("p_pz", "基本配置", 100), GridColumn::of("p_gn", "主要功能", 100), stop};
    // Field name and title come from the same index of two lists, so priceColumns() and
    // priceNames() must keep the same order.
    for (int i = 0; i < Goods::kPriceCount; ++i) {
        GridColumn c = GridColumn::of("", "", 72);
        c.field = Goods::priceColumns()[i];
        c.title = Goods::priceNames()[i];
        c.format = QStringLiteral("0.00");
        cols.push_back(c);
    }
    cols.push_back(GridColumn::of("P_Address", "生产厂商", 100));
    cols.push_back(GridColumn::of("P_StockUp", "库存上限", 60, "0"));
    cols.push_back(GridColumn::of("P_StockDown", "库存下限", 60, "0"));
    cols.push_back(GridColumn::of("P_BZ", "备注", 120));
    DBGridEh1->setColumns(cols);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->model()->setKeyField(QStringLiteral("P_ID"));

    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    GridColumn did = GridColumn::of("P_ID", "商品编号", 90);
    did.footer = GridColumn::Footer::Text;
    did.footerText = QStringLiteral("记录数：");
    GridColumn dsl = GridColumn::of("Part_SL", "库存数量", 80, "0.00");
    dsl.footer = GridColumn::Footer::Sum;
    GridColumn dje = GridColumn::of("Part_ZJE", "库存总价", 90, "0.00");
    dje.footer = GridColumn::Footer::Sum;
    DBGridEh2->setColumns({did, GridColumn::of("W_Name", "所在仓库", 120), dsl, GridColumn::of("Part_CB", "成本价", 80, "0.00"), dje});
    // Hidden at the start, in step with the unchecked N_Detail; run() then skips the stock query
    // until the operator asks for the detail.
    DBGridEh2->hide();

    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("添加商品"), this, &TF_Part::addClick);
    menu->addAction(QStringLiteral("修改商品"), this, &TF_Part::editClick);
    menu->addAction(QStringLiteral("删除商品"), this, &TF_Part::deleteClick);
    menu->addAction(QStringLiteral("批量调价"), this, &TF_Part::batchPriceClick);
    menu->addSeparator();
    N_StopUse = menu->addAction(QStringLiteral("禁用商品"), this, &TF_Part::toggleStopUse);
    N_StopUse->setCheckable(true);
    N_Detail = menu->addAction(QStringLiteral("显示库存明细"));
    N_Detail->setCheckable(true);
    // triggered is not sent by setChecked(), so setDetailShown() can set the check mark itself
    // without being called again.
    connect(N_Detail, &QAction::triggered, this, [this](bool on) { setDetailShown(on); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("导出商品"), this, &TF_Part::exportClick);
    menu->addAction(QStringLiteral("导入商品"), this, &TF_Part::importClick);
    menu->addAction(QStringLiteral("打    印"), this, &TF_Part::printClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    auto* detailMenu = new QMenu(this);
    detailMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this, [this, detailMenu](const QPoint& p) {
        detailMenu->popup(DBGridEh2->view()->viewport()->mapToGlobal(p));
    });
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& p) {
        // A checkable action flips its own mark when it is chosen, so the mark is set again from
        // the current row before each popup. With no current row it is cleared.
        N_StopUse->setChecked(DBGridEh1->currentRow() >= 0 && DBGridEh1->currentValue(QStringLiteral("P_StopUse")).toBool());
        menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p));
    });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this](int) {
        if (DBGridEh2->isVisibleTo(this)) loadDetail();
    });

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(DBGridEh1);
    right->addWidget(DBGridEh2);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(Panel1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});

    StatusBar = new QLabel(QStringLiteral("  F2-隐藏类型 F3-添加商品 F4-修改商品 F5-删除商品 F6-批量调价 F7-导出商品 F8-导入商品 F9-打印 Esc-退出"),
                           this);
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(searchRow);
    lay->addWidget(split, 1);
    lay->addWidget(StatusBar);

    DBGridEh1->keepLayout(QStringLiteral("F_Part"));
    DBGridEh2->keepLayout(QStringLiteral("F_Part"));
    resize(1000, 600);
    search();
}

// Puts the cursor in the search box each time the page is shown, so a code can be typed at once.
void TF_Part::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Edit1->setFocus();
}

// Empty when no row is current; loadDetail() relies on this to clear the stock grid.
QString TF_Part::currentCode() const
{
    return DBGridEh1->currentRow() >= 0 ? DBGridEh1->currentValue(QStringLiteral("P_ID")).toString() : QString();
}

// The one place that fills the goods grid. The parameters are stored before the query, so a later
// reopen() repeats this request even if the query itself throws.
void TF_Part::run(bool withDisabled, const QString& categories, const QString& text)
{
    WaitCursor wait;
    lastDisabled_ = withDisabled;
    lastCategories_ = categories;
    lastText_ = text;
    opened_ = true;
    DBGridEh1->setResultSet(Goods::listGoods(db_, withDisabled, categories, text));
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(0);
    // Called here as well as on a row change, because an empty result sets no current row and the
    // stock of the goods shown before would otherwise stay. isVisibleTo() also gives the right
    // answer while the page itself is not yet shown.
    if (DBGridEh2->isVisibleTo(this)) loadDetail();
}

// Passes no categories, so the text is looked for in the whole goods list, whatever node of the
// tree is selected.
void TF_Part::search() { run(CheckBox1->isChecked(), QString(), Edit1->text()); }

// The code 00000001 stands for no category filter: the search text is cleared and the full list
// loaded. For another node its category list is the filter and the text in Edit1 is left out of
// the query. A code that the program's tree does not know leaves the list as it is.
void TF_Part::categoryChanged()
{
    const QString code = RzTreeView1->currentCode();
    if (code == QLatin1String("00000001")) {
        Edit1->clear();
        search();
        return;
    }
    const CategoryNode* node = goodsCategoryTree().find(code);
    if (!node) return;
    run(CheckBox1->isChecked(), Goods::categoryList(*node), QString());
}

// Repeats the last query, not what the boxes hold now: text typed into Edit1 but not yet searched
// for has no effect. If the code is missing from the new result, or none is given, the first row
// that run() chose stays current.
void TF_Part::reopen(const QString& code)
{
    run(lastDisabled_, lastCategories_, lastText_);
    if (!code.isEmpty()) {
        const int r = DBGridEh1->model()->findRow(QStringLiteral("P_ID"), Value(code));
        if (r >= 0) DBGridEh1->setCurrent(r);
    }
}

// isVisibleTo(this) asks whether the panel itself is hidden, even while the whole page is not on
// screen. The button's caption names what the next press will do.
void TF_Part::toggleCategories()
{
    const bool hide = Panel1->isVisibleTo(this);
    Panel1->setVisible(!hide);
    ToolButton[0]->setText(hide ? QStringLiteral("显示类型(F2)") : QStringLiteral("隐藏类型(F2)"));
}

void TF_Part::addClick()
{
    if (!allowed(2)) return;
    TF_PartBasic dlg(db_, this, 0);
    // Runs while the dialog is still open for the next goods, so the list already holds the saved
    // ones if the operator then cancels. Capturing dlg by reference holds because the callback
    // belongs to dlg itself.
    dlg.onContinue = [this, &dlg] { reopen(dlg.savedCode()); };
    if (dlg.exec() == QDialog::Accepted) {
        // A new search drops a category filter that might leave out the new goods. The text in
        // Edit1 still applies, so the goods may be missing from the result; the first row is
        // current then.
        search();
        const int r = DBGridEh1->model()->findRow(QStringLiteral("P_ID"), Value(dlg.savedCode()));
        if (r >= 0) DBGridEh1->setCurrent(r);
    }
}

void TF_Part::editClick()
{
    if (!allowed(3)) return;
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const ResultSetPtr rows = DBGridEh1->model()->resultSet();
    // Shown rows and result rows differ once the grid is filtered: shown row 0 may be row 7 of the
    // result. The editor reads the result set, so the row is translated first.
    const int row = DBGridEh1->model()->sourceRow(DBGridEh1->currentRow());
    std::unique_ptr<TF_PartBasic> dlg;
    {
        // This block ends before exec(), so the wait cursor is gone when the dialog opens.
        WaitCursor wait;
        dlg = std::make_unique<TF_PartBasic>(db_, this, 0);
        dlg->loadForEdit(*rows, row);
    }
    if (dlg->exec() == QDialog::Accepted) reopen(dlg->savedCode());
}

void TF_Part::deleteClick()
{
    if (!allowed(4)) return;
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString code = currentCode();
    // Asked before the question, so the operator does not confirm a deletion that is then refused.
    // deleteGoods() reports its own result, which is shown too, since the data can change while
    // the question is open.
    const Goods::DeleteResult refusal = Goods::refusalToDelete(db_, code);
    if (refusal != Goods::DeleteResult::Deleted) {
        messages().info(Goods::deleteMessage(refusal));
        return;
    }
    if (!messages().question(QStringLiteral("是否要删除该商品信息?"))) return;
    try {
        const Goods::DeleteResult r = Goods::deleteGoods(db_, code);
        if (r != Goods::DeleteResult::Deleted) messages().info(Goods::deleteMessage(r));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    // Reached after a refusal by deleteGoods() or an exception as well, so the grid shows what the
    // database now holds.
    reopen();
}

void TF_Part::toggleStopUse()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    WaitCursor wait;
    const QString code = currentCode();
    // The new state is the opposite of the row's stored value, not the menu's check mark. When the
    // list leaves out disabled goods, the row just disabled is gone after reopen() and the first
    // row becomes current.
    Goods::setStopUse(db_, code, !DBGridEh1->currentValue(QStringLiteral("P_StopUse")).toBool());
    reopen(code);
}

// Sets the check mark too, so a call from code keeps the menu in step. The detail is loaded on
// showing because row changes are ignored while it is hidden.
void TF_Part::setDetailShown(bool shown)
{
    N_Detail->setChecked(shown);
    DBGridEh2->setVisible(shown);
    if (shown) loadDetail();
}

void TF_Part::loadDetail()
{
    const QString code = currentCode();
    DBGridEh2->setResultSet(code.isEmpty() ? ResultSet() : Goods::stockOf(db_, code));
}

void TF_Part::batchPriceClick()
{
    if (!allowed(5)) return;
    if (DBGridEh1->rowCount() == 0) return;
    QStringList codes;
    const ResultSetPtr rows = DBGridEh1->model()->resultSet();
    const int c = rows->indexOf(QStringLiteral("P_ID"));
    // Reads the query's own result in its order, so goods hidden by the grid's filter row are
    // among the codes handed to the price dialog.
    for (int r = 0; r < rows->rowCount(); ++r) codes << rows->at(r, c).toString();
    TF_SetPrice dlg(db_, codes, this);
    if (dlg.exec() == QDialog::Accepted) reopen(currentCode());
}

void TF_Part::exportClick()
{
    if (!allowed(6)) return;
    if (DBGridEh1->rowCount() == 0) return;
    exportGrid(*DBGridEh1, this);
}

void TF_Part::importClick()
{
    if (!allowed(6)) return;
    TF_M_Input_new d(db_, this);
    d.exec();
    // Reloads however the dialog was closed, because an import may have run before that.
    reopen();
}

void TF_Part::printClick()
{
    if (!allowed(6)) return;
    GridPrintOptions o;
    o.title = QStringLiteral("商品信息表");
    o.orientation = QPageLayout::Landscape;
    GridPrinter::preview(*DBGridEh1, o, this);
}

// ---------------------------------------------------------------------------

TF_SetPrice::TF_SetPrice(DbConnection& db, QStringList goods, QWidget* parent) : QDialog(parent), db_(db), goods_(std::move(goods))
{
    setObjectName(QStringLiteral("F_SetPrice"));
    setWindowTitle(QStringLiteral("批量调价"));
    auto* group = new QGroupBox(QStringLiteral("本功能可以把查询出的商品按百分比调整"), this);
    auto* g = new QGridLayout(group);
    // The blank first entry makes the list index equal to the price number: index 0 is no source,
    // index 1 the first price, and so on. apply() passes this index on unchanged.
    QStringList sources{QString()};
    sources += Goods::priceNames();
    for (int i = 0; i < 9; ++i) {
        Source[i] = new QComboBox(group);
        Source[i]->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        Source[i]->addItems(sources);
        Source[i]->setMinimumWidth(110);
        Percent[i] = new QSpinBox(group);
        Percent[i]->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        Percent[i]->setRange(-100000, 100000);
        // 100 percent stands for the source price as it is.
        Percent[i]->setValue(100);
        g->addWidget(new QLabel(Goods::priceNames()[i] + QStringLiteral("："), group), i, 0);
        g->addWidget(new QLabel(QStringLiteral("="), group), i, 1);
        g->addWidget(Source[i], i, 2);
        g->addWidget(new QLabel(QStringLiteral("X"), group), i, 3);
        g->addWidget(Percent[i], i, 4);
        g->addWidget(new QLabel(QStringLiteral("%"), group), i, 5);
    }
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_SetPrice::apply);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the nine rows into rules of target, source and percent, with prices counted from 1.
// Choosing the second price at 90 in the first row gives {1, 2, 90}. The dialog is accepted after
// success alone; on an error it stays open with its settings, and the caller does not reload.
void TF_SetPrice::apply()
{
    if (!messages().question(QStringLiteral("您确定要对当前选中的") + QString::number(goods_.size()) + QStringLiteral("个商品进行调价吗？")))
        return;
    std::vector<BatchPrice::Rule> rules;
    for (int i = 0; i < 9; ++i) rules.push_back({i + 1, Source[i]->currentIndex(), Percent[i]->value()});
    try {
        // Declared inside the try block, so the normal cursor is back before the error message
        // opens.
        WaitCursor wait;
        BatchPrice::apply(db_, goods_, rules, session().UseName, TDMConv::dateTimeText(QDateTime::currentDateTime()));
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), QStringLiteral("调价失败"), MessageService::Icon::Information);
        return;
    }
    accept();
}

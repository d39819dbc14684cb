/*
 * Lets the operator pick goods for a sale, purchase or stock-out sheet and collects them as staged
 * lines until they are saved. GoodsPicker holds the shared window: search, category filter, goods
 * lists, history pages and the grid of staged lines. Its pick() hands the chosen row to the
 * subclass's pickRow(), which asks for price, quantity or serials in a dialog and passes the
 * result to stage(). Staged lines are stored in the database under fields.DocID, so that must be
 * set before anything is picked. save() moves them on and closes the window, while quit() drops
 * them after a question.
 */
#include "GoodsPickers.h"

#include "core/Messages.h"
#include "db/RmoHelper.h"
#include "goods/Goods.h"
#include "GoodsEditor.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "LineDialogs.h"
#include "kit/ui/Popedom.h"
#include "session/CategoryTree.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"

#include "kit/ui/CategoryTreeView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

using namespace Pickers;

namespace {

// A static inside the function exists from the first call on, so the hook can be set at any point
// of program start. It begins empty, which execDialog() takes as no hook.
std::function<void(QDialog&)>& dialogHook()
{
    static std::function<void(QDialog&)> hook;
    return hook;
}

GridColumn col(const char* field, const char* title, int width, const char* format = "")
{
    return GridColumn::of(field, title, width, format);
}

// This and the next two helpers take the column by value and return the changed copy, so they can
// be wrapped around col() inside a column list.
GridColumn counted(GridColumn c)
{
    c.footer = GridColumn::Footer::Count;
    return c;
}

GridColumn summed(GridColumn c)
{
    c.footer = GridColumn::Footer::Sum;
    return c;
}

GridColumn caption(GridColumn c)
{
    c.footer = GridColumn::Footer::Text;
    c.footerText = S("记录数：");
    return c;
}


void contextMenu(DataGrid* grid, QMenu* menu)
{
    // The custom policy makes the view send the signal instead of handling the menu itself. The
    // position it sends is relative to the viewport, so the viewport and not the grid maps it to
    // the screen.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, grid,
                     [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
}

}  // namespace

// An empty function brings back the normal modal dialogs.
void GoodsPicker::setDialogHook(std::function<void(QDialog&)> hook) { dialogHook() = std::move(hook); }

// Builds the window for one side; the side decides columns, captions, tabs and commands. The goods
// lists stay empty here, since a search depends on fields that the opener sets later. The subclass
// constructors add their object name and layout key.
GoodsPicker::GoodsPicker(DbConnection& db, Side side, QWidget* parent) : QDialog(parent), db_(db), side_(side)
{
    setWindowTitle(S("选择商品"));
    // The user name is taken from the session here; DocID, DwID, WName and Tag are left to whoever
    // opens the picker.
    fields.UseName = session().UseName;
    auto* lay = new QVBoxLayout(this);

    SpeedButton6 = makeButton(this, "SpeedButton6", S("查询"));
    SpeedButton6->setToolTip(S("快捷键是：F3"));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("选中"));
    SpeedButton1->setToolTip(side == Side::StockOut ? S("快捷键F8") : S("快捷键是：F8"));
    SpeedButton4 = makeButton(this, "SpeedButton4", S("新增"));
    SpeedButton4->setToolTip(S("快捷键是：F9"));
    SpeedButton2 = makeButton(this, "SpeedButton2", S("保存"));
    SpeedButton2->setToolTip(side == Side::StockOut ? S("快捷键F5") : S("快捷键是：F5"));
    SpeedButton3 = makeButton(this, "SpeedButton3", S("退出"));
    SpeedButton3->setToolTip(side == Side::StockOut ? S("快捷键Esc") : S("快捷键是：Esc"));
    // New goods can be added from the purchase picker alone, and its F9 key and menu entry are
    // likewise made for that side only.
    SpeedButton4->setVisible(side == Side::Purchase);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton4, SpeedButton2, SpeedButton3}) bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);

    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit1->setToolTip(side == Side::Purchase ? S("可以输入商品编码、名称、条码、拼音简码查询。快捷键是：F2")
                                                : S("可以输入商品编码、名称、拼音简码查询。快捷键是：F2"));
    Edit2 = makeEdit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setText(S("所有类型"));
    CategoryButton = makeButton(this, "Button1", S(">"));
    CategoryButton->setMaximumWidth(28);
    CheckBox1 = makeCheck(this, "CheckBox1", S("隐藏0库存商品"));
    CheckBox1->setVisible(side != Side::Purchase);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("商品编码或名称："), this));
    row->addWidget(AdvEdit1, 1);
    row->addWidget(new QLabel(S("商品类型："), this));
    row->addWidget(Edit2);
    row->addWidget(CategoryButton);
    row->addWidget(CheckBox1);
    lay->addLayout(row);

    PageControl1 = new QTabWidget(this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    std::vector<GridColumn> goods{caption(col("P_ID", "商品编码", 90)), counted(col("P_Name", "商品名称", 170)), col("P_Unit", "单位", 40)};
    // Sales show trade and retail prices with the stock quantity. The other sides show the planned
    // purchase prices, followed by the quantity for stock out, or by producer, stock limits and
    // note for a purchase.
    if (side == Side::Sale) {
        for (GridColumn c : {col("p_pz", "基本配置", 110), col("p_gn", "主要功能", 110), col("cx", "商品类型", 80),
                             col("P_TradePrice1", "批发价格1", 70, "0.00"), col("P_RetailPrice", "零售价格", 70, "0.00")})
            goods.push_back(c);
        goods.push_back(summed(col("Part_SL", "库存数量", 70, "0.00")));
    } else {
        for (GridColumn c : {col("p_pz", "基本配置", 110), col("p_gn", "主要功能", 110), col("cx", "商品类型", 80),
                             col("P_PurchasePrice1", "计划进价1", 70, "0.00"), col("P_PurchasePrice2", "计划进价2", 70, "0.00"),
                             col("P_PurchasePrice3", "计划进价3", 70, "0.00")})
            goods.push_back(c);
        if (side == Side::StockOut) goods.push_back(summed(col("Part_SL", "库存数量", 70, "0.00")));
        else
            for (GridColumn c : {col("P_Address", "产地", 70), col("P_StockUp", "库存上限", 60, "0"), col("P_StockDown", "库存下限", 60, "0"),
                                 col("P_BZ", "备注", 80)})
                goods.push_back(c);
    }
    DBGridEh1->setColumns(goods);
    DBGridEh1->model()->setKeyField(S("P_ID"));
    // Added after DBGridEh1 has taken its columns, so the date of the last dealing appears in the
    // partner's list alone.
    goods.push_back(col("rq", side == Side::Sale ? "最后销售日期" : side == Side::Purchase ? "最后供货日期" : "最后进货日期", 130));
    DBGridEh2->setColumns(goods);
    DBGridEh2->model()->setKeyField(S("P_ID"));
    PageControl1->addTab(DBGridEh1, S("所有商品"));
    PageControl1->addTab(DBGridEh2, side == Side::Sale ? S("该客户销售过的商品") : S("该供货商供过货的商品"));
    // The tab is hidden, not left out, so index 1 means the partner list on each side and
    // currentList() needs no special case. A stock out simply never gets there by a click.
    if (side == Side::StockOut) PageControl1->setTabVisible(1, false);

    PageControl2 = new QTabWidget(this);
    DBGridEh3 = new DataGrid(this);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    DBGridEh4 = new DataGrid(this);
    DBGridEh4->setObjectName(S("DBGridEh4"));
    DBGridEh5 = new DataGrid(this);
    DBGridEh5->setObjectName(S("DBGridEh5"));
    // Gives DBGridEh3 its columns, so the grid must exist already. The window has no object name
    // yet, so the layout step inside is skipped.
    setPriceReadOnly(false, false);
    DBGridEh3->setCommitHandler([this](const GridEdit& e) { return editStaged(e); });
    DBGridEh3->setReloadHandler([this] { reloadStaged(); });
    // The ellipsis button exists in the price column alone, which is why the handler ignores the
    // column it is given.
    DBGridEh3->setEllipsisHandler([this](int row, int) { choosePrice(row); });
    // The side's verb is joined with each title: a sale turns 日期 into 销售日期 and 数量 into 销售数量.
    const char* what = side == Side::Sale ? "销售" : side == Side::Purchase ? "进货" : "退货";
    DBGridEh4->setColumns({col("P_ID", "商品编号", 80), col("Date_Time", (QString::fromUtf8(what) + S("日期")).toUtf8().constData(), 130),
                           col("W_Name", (QString::fromUtf8(what) + S("仓库")).toUtf8().constData(), 80),
                           col("dj", (QString::fromUtf8(what) + S("价格")).toUtf8().constData(), 70, "0.00"),
                           summed(col("sl", (QString::fromUtf8(what) + S("数量")).toUtf8().constData(), 70, "0.00")),
                           summed(col("zje", "总金额", 80, "0.00"))});
    DBGridEh5->setColumns({col("P_ID", "商品编号", 80), col("P_Name", "商品名称", 150), col("Date_Time", "日期", 130),
                           col("dj", "价格", 70, "0.00"), summed(col("sl", "数量", 70, "0.00")), summed(col("zje", "总金额", 80, "0.00")),
                           col("bz", "备注", 80)});
    PageControl2->addTab(DBGridEh3, S("已选择的商品"));
    // StockGrid is made for purchases only, and it shifts the pages after it by one. Code that
    // needs to know the open page therefore compares widgets, while index 0 is the staged lines on
    // each side.
    if (side == Side::Purchase) {
        StockGrid = new DataGrid(this);
        StockGrid->setObjectName(S("DBGridEh6"));
        StockGrid->setColumns({col("P_ID", "商品编号", 80), col("W_Name", "所在仓库", 90), summed(col("Part_SL", "库存数量", 70, "0.00")),
                               col("Part_CB", "成本价", 70, "0.00"), summed(col("Part_ZJE", "库存总价", 90, "0.00"))});
        PageControl2->addTab(StockGrid, S("该商品的详细库存"));
    }
    PageControl2->addTab(DBGridEh4, side == Side::Sale ? S("该商品销售记录") : side == Side::Purchase ? S("该商品进货记录") : S("该商品退货记录"));
    PageControl2->addTab(DBGridEh5, side == Side::Sale ? S("该客户销售记录") : side == Side::Purchase ? S("该供货商进货记录") : S("该供货商退货记录"));

    lay->addWidget(PageControl1, 3);
    lay->addWidget(PageControl2, 2);
    StatusBar1 = new QLabel(side == Side::Purchase ? S("  F2-输入商品编码 F3-查询 F8-选中 F9-新增 F5-保存 Esc-退出")
                                                   : S("  F2-输入商品编码 F3-查询 F8-选中 F5-保存 Esc-退出"),
                            this);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(StatusBar1);

    // The category panel, over the lists.
    CategoryPanel = new QFrame(this);
    static_cast<QFrame*>(CategoryPanel)->setFrameShape(QFrame::Box);
    CategoryPanel->setAutoFillBackground(true);
    auto* cp = new QVBoxLayout(CategoryPanel);
    RzTreeView1 = new QTreeWidget(CategoryPanel);
    RzTreeView1->setHeaderHidden(true);
    cp->addWidget(RzTreeView1);
    auto* cpb = new QHBoxLayout;
    auto* ok = makeButton(CategoryPanel, "Button2", S("确定"));
    auto* cancel = makeButton(CategoryPanel, "Button3", S("取消"));
    cpb->addWidget(ok);
    cpb->addWidget(cancel);
    cp->addLayout(cpb);
    // The panel is in no layout and keeps this fixed place over the lists; opening it also raises
    // it above its siblings.
    CategoryPanel->setGeometry(50, 34, 240, 300);
    CategoryPanel->hide();
    buildCategories();
    connect(CategoryButton, &QPushButton::clicked, this, [this] {
        CategoryPanel->show();
        CategoryPanel->raise();
        RzTreeView1->setFocus();
    });
    connect(ok, &QPushButton::clicked, this, &GoodsPicker::categoryChosen);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { categoryChosen(); });
    connect(cancel, &QPushButton::clicked, CategoryPanel, &QWidget::hide);

    auto listMenu = [this, side](DataGrid* grid) {
        auto* m = new QMenu(this);
        m->addAction(S("设置显示列"), this, [grid] { SeTtitle(*grid, CheckPopedom(Rights::Other, 9)); });
        m->addAction(S("选    中"), this, &GoodsPicker::pick);
        if (side == Side::Purchase) {
            // The cast relies on the purchase side being built by TF_SelectSP alone. It runs when
            // the entry is chosen, long after the subclass is fully constructed.
            m->addAction(S("新    增"), this, [this] { static_cast<TF_SelectSP*>(this)->addGoods(); });
            m->addAction(S("保    存"), this, &GoodsPicker::save);
        } else if (side == Side::StockOut) {
            m->addAction(S("新    增"), this, &GoodsPicker::save);
        }
        m->addAction(S("退    出"), this, &GoodsPicker::quit);
        contextMenu(grid, m);
    };
    listMenu(DBGridEh1);
    listMenu(DBGridEh2);
    auto* stagedMenu = new QMenu(this);
    stagedMenu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh3, CheckPopedom(Rights::Other, 9)); });
    stagedMenu->addAction(S("删除该商品"), this, &GoodsPicker::deleteStaged);
    contextMenu(DBGridEh3, stagedMenu);
    // A loop variable captured by value gives each menu its own grid.
    for (DataGrid* g : {DBGridEh4, DBGridEh5}) {
        auto* m = new QMenu(this);
        m->addAction(S("设置显示列"), this, [g] { SeTtitle(*g, CheckPopedom(Rights::Other, 9)); });
        contextMenu(g, m);
    }

    connect(SpeedButton6, &QPushButton::clicked, this, &GoodsPicker::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &GoodsPicker::pick);
    connect(SpeedButton2, &QPushButton::clicked, this, &GoodsPicker::save);
    connect(SpeedButton3, &QPushButton::clicked, this, &GoodsPicker::quit);
    connect(CheckBox1, &QCheckBox::clicked, this, &GoodsPicker::SpeedButton6Click);
    // A change of goods list, of history page or of row all lead to the same refresh, because each
    // can change which goods the open history page should show.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { currentGoodsChanged(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { currentGoodsChanged(); });
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        connect(g, &DataGrid::currentRowChanged, this, [this] { currentGoodsChanged(); });
        connect(g, &DataGrid::rowDoubleClicked, this, [this] { pick(); });
    }
    connectPickerSearch(AdvEdit1, [this] { SpeedButton6Click(); }, [this] { return currentList(); }, [this] { pick(); });
    // Qt asks the filter installed last first, so eventFilter() below sees Space and the arrow
    // keys before a filter set up by the call above.
    AdvEdit1->installEventFilter(this);

    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, [this] { AdvEdit1->setFocus(); });
    keys->bind(Qt::Key_F3, [this] { SpeedButton6Click(); });
    keys->bind(Qt::Key_F8, [this] { pick(); });
    keys->bind(Qt::Key_F5, [this] { save(); });
    // Escape has to go through quit(); QDialog's own handling would reject at once and leave the
    // staged lines without the question.
    keys->bind(Qt::Key_Escape, [this] { quit(); });
    if (side == Side::Purchase) keys->bind(Qt::Key_F9, [this] { static_cast<TF_SelectSP*>(this)->addGoods(); });
    resize(900, 600);
}

void GoodsPicker::buildCategories()
{
    // Clearing first lets the tree be built again without doubling its nodes.
    RzTreeView1->clear();
    fillCategoryTree(RzTreeView1, goodsCategoryTree());
    if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
}

// Takes over the selected node, closes the panel and searches. With nothing selected the earlier
// filter and caption stay as they were.
void GoodsPicker::categoryChosen()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (item) {
        Edit2->setText(item->text(0));
        const CategoryNode* node = goodsCategoryTree().find(item->data(0, Qt::UserRole).toString());
        // An empty list means no category filter. It is used for the entry 所有类型, recognised by its
        // text, and also for a code that the program's tree does not contain.
        categoryList_ = item->text(0) != S("所有类型") && node ? Goods::categoryList(*node) : QString();
    }
    CategoryPanel->hide();
    SpeedButton6Click();
    AdvEdit1->setFocus();
}

// Builds the columns of the staged grid anew and remembers both flags, which choosePrice() and the
// subclasses' pickRow() check as well. It can be called again at any time after the grids exist.
void GoodsPicker::setPriceReadOnly(bool priceReadOnly, bool discountReadOnly)
{
    priceReadOnly_ = priceReadOnly;
    discountReadOnly_ = discountReadOnly;
    GridColumn price = col("dj", "单价", 70, "0.00");
    price.readOnly = priceReadOnly;
    // The ellipsis editor opens choosePrice(); a read-only price gets a plain text column, so the
    // price list is not offered either.
    price.editor = priceReadOnly ? GridColumn::Editor::Text : GridColumn::Editor::Ellipsis;
    GridColumn qty = summed(col("sl", "数量", 60, "0.00"));
    qty.readOnly = false;
    GridColumn dzl = col("dzl", "折扣率", 60, "1.000");
    dzl.readOnly = discountReadOnly;
    GridColumn ys = col("ys", "颜色", 60), pz = col("pz", "基本配置", 100), bz = col("bz", "备注", 100);
    ys.readOnly = pz.readOnly = bz.readOnly = false;
    std::vector<GridColumn> cols{caption(col("P_ID", "商品编号", 80)), counted(col("P_Name", "商品名称", 150)), col("T_P_Unit", "单位", 40),
                                 ys, col("ch", "串号", 120), pz, price, qty};
    // The discount rate is a column of sales only; purchase lines are staged with a rate of 1.
    if (side_ == Side::Sale) cols.push_back(dzl);
    cols.push_back(summed(col("zje", "总金额", 80, "0.00")));
    cols.push_back(bz);
    DBGridEh3->setColumns(cols);
    // The line's own id is the key, because the same goods can be staged more than once and P_ID
    // would not tell those lines apart.
    DBGridEh3->model()->setKeyField(S("Auto_ID"));
    // Fresh columns lose the operator's widths and order, so the stored layout is applied again.
    // The name is empty while the base constructor runs, and there is no layout to look up at that
    // point.
    if (!objectName().isEmpty()) DBGridEh3->restoreLayout(objectName());
}

// The partner's history comes from outside and does not depend on the selected goods, so
// currentGoodsChanged() leaves this page alone.
void GoodsPicker::setPartnerHistory(ResultSet rows) { DBGridEh5->setResultSet(std::move(rows)); }

DataGrid* GoodsPicker::currentList() const { return PageControl1->currentIndex() == 1 ? DBGridEh2 : DBGridEh1; }

void GoodsPicker::SpeedButton6Click()
{
    WaitCursor wait;
    try {
        // Tested on each search and not in the constructor, since the mode depends on fields that
        // are filled in after construction.
        if (side_ == Side::Sale && returnMode(fields)) CheckBox1->hide();
        if (PageControl1->currentIndex() == 1)
            DBGridEh2->setResultSet(partnerGoods(db_, side_, fields.DwID, categoryList_, AdvEdit1->text()));
        else
            DBGridEh1->setResultSet(searchGoods(db_, side_, fields, categoryList_, AdvEdit1->text(), CheckBox1->isChecked()));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    // Runs after a failed search too; the list then still holds its former rows, and the history
    // page is matched to them.
    currentGoodsChanged();
}

// Loads just the page that is open, so moving through the goods costs one query at most. A page
// opened later is filled by the tab's change signal. With no current row the goods code is empty
// and the page is emptied instead of showing the history of the goods before.
void GoodsPicker::currentGoodsChanged()
{
    DataGrid* list = currentList();
    const QString goods = list->rowCount() && list->currentRow() >= 0 ? list->currentValue(S("P_ID")).toString() : QString();
    QWidget* page = PageControl2->currentWidget();
    if (page == DBGridEh4) DBGridEh4->setResultSet(goods.isEmpty() ? ResultSet() : goodsHistory(db_, side_, goods));
    if (StockGrid && page == StockGrid) StockGrid->setResultSet(goods.isEmpty() ? ResultSet() : Goods::stockOf(db_, goods));
}

void GoodsPicker::reloadStaged() { DBGridEh3->setResultSet(stagedLines(db_, fields.DocID)); }

// Writes one edited cell of a staged line to the database, addressed by its id. Returns true once
// the value is stored and false when it was refused or failed.
bool GoodsPicker::editStaged(const GridEdit& e)
{
    const int64_t id = e.autoId.toInt();
    using SheetLines::Field;
    using SheetLines::TextField;
    try {
        if (e.field == S("ys") || e.field == S("pz") || e.field == S("bz")) {
            SheetLines::setLineText(db_, SheetLines::Table::Staged, id,
                                    e.field == S("ys") ? TextField::Colour : e.field == S("pz") ? TextField::Configuration : TextField::Note,
                                    e.text);
            return true;
        }
        // Any field not named before ends up as the discount, so a further editable column needs
        // its own branch here.
        const Field f = e.field == S("dj") ? Field::Price : e.field == S("sl") ? Field::Quantity : Field::Discount;
        const SheetLines::EditResult r = SheetLines::editLine(db_, SheetLines::Table::Staged, id, f, e.text);
        // The message is shown whatever the outcome, since a value that was written can carry a
        // notice too.
        if (!r.message.isEmpty()) messages().info(r.message);
        if (r.outcome != SheetLines::EditOutcome::Written) {
            // The grid still shows the typed value that was not stored; reading the lines again
            // puts the old one back.
            reloadStaged();
            return false;
        }
        return true;
    } catch (const std::exception& ex) {
        messages().info(QString::fromUtf8(ex.what()));
        return false;
    }
}

// Offers the known prices of the line's goods and writes the chosen one. The row check guards
// against a call for a row that is not there, and a cancelled choice changes nothing.
void GoodsPicker::choosePrice(int row)
{
    if (priceReadOnly_ || row < 0 || row >= DBGridEh3->rowCount()) return;
    const int64_t id = DBGridEh3->model()->value(row, S("Auto_ID")).toInt();
    const QString goods = DBGridEh3->model()->value(row, S("P_ID")).toString();
    Money price;
    if (!TF_SelectPrice::choose(this, priceEntries(db_, side_, goods, fields.DwID), price)) return;
    SheetLines::setLineValue(db_, SheetLines::Table::Staged, id, SheetLines::Field::Price, price);
    reloadStaged();
    // Reloading resets the current row, so the line is found again by its id, which holds even if
    // its position has changed.
    const int r = DBGridEh3->model()->findRow(S("Auto_ID"), Value(id));
    if (r >= 0) DBGridEh3->setCurrent(r);
}

void GoodsPicker::deleteStaged()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该商品信息?"))) return;
    // Deletes by line id, so another staged line of the same goods stays.
    SheetLines::deleteStagedLine(db_, DBGridEh3->currentValue(S("Auto_ID")).toInt());
    reloadStaged();
}

// With a hook set, the dialog is handed to it instead of being run modally. The hook must finish
// with accept() or reject(), or done(), because the result is read from the dialog afterwards; a
// dialog left untouched counts as rejected.
int GoodsPicker::execDialog(QDialog& d)
{
    if (dialogHook()) {
        dialogHook()(d);
        return d.result();
    }
    return d.exec();
}

void GoodsPicker::pick()
{
    DataGrid* list = currentList();
    if (list->rowCount() == 0) return;
    // With no current row currentRow() is negative and the first row is taken, so a search
    // followed by F8 picks the top hit. The shown row is then translated to the row of the result
    // set, which is what pickRow() reads.
    const int row = list->model()->sourceRow(std::max(list->currentRow(), 0));
    const ResultSetPtr rows = list->model()->resultSet();
    if (!rows) return;
    pickRow(*rows, row);
    AdvEdit1->setFocus();
}

void GoodsPicker::stage(const Picked& p)
{
    WaitCursor wait;
    try {
        // The namespace is needed: a plain stage() would find this method itself.
        Pickers::stage(db_, fields, p);
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    // Also done after an error, so the grid shows what is really stored for the document.
    reloadStaged();
}

// Moves the staged lines on and closes with accept(). With nothing staged it says so, turns to the
// staged page and stays open. If the move throws, the window stays open as well, so the operator
// can try again.
void GoodsPicker::save()
{
    if (!SheetLines::hasStaged(db_, fields.DocID)) {
        messages().info(nothingStagedText());
        PageControl2->setCurrentIndex(0);
        AdvEdit1->setFocus();
        return;
    }
    WaitCursor wait;
    try {
        // Purchase side and stock out always move the lines.
        Pickers::save(db_, fields.DocID, side_ == Side::Sale ? fields.Tag : 0);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    closingBySave_ = true;
    accept();
}

// Leaves at once when nothing is staged. Otherwise the operator is asked, and a yes removes the
// document's staged lines from the database before closing; a no keeps the window and the lines.
void GoodsPicker::quit()
{
    if (!SheetLines::hasStaged(db_, fields.DocID)) {
        reject();
        return;
    }
    if (!messages().question(exitQuestion())) return;
    SheetLines::dropStaged(db_, fields.DocID);
    reject();
}

void GoodsPicker::closeEvent(QCloseEvent* e)
{
    // The close box keeps the staged lines.
    QDialog::closeEvent(e);
}

// Lets the operator work the list without leaving the search box: Space picks and the arrow keys
// move the row. Returning true swallows the key, so a space never gets into the search text.
bool GoodsPicker::eventFilter(QObject* o, QEvent* e)
{
    if (o == AdvEdit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        DataGrid* list = currentList();
        if (k->key() == Qt::Key_Space) {
            pick();
            return true;
        }
        // The row count test is needed for the clamp below, whose upper bound would be -1 and lie
        // under the lower bound for an empty list.
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && list->rowCount()) {
            // Stops at both ends: with 10 rows, Down on row 9 stays at 9 and Up on row 0 stays at
            // 0. With no current row either key leads to row 0.
            const int r = std::clamp(list->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, list->rowCount() - 1);
            list->setCurrent(r);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------

TF_SelectSPck::TF_SelectSPck(DbConnection& db, QWidget* parent) : GoodsPicker(db, Side::Sale, parent)
{
    // Set before setPriceReadOnly() can be called from outside, which restores the staged grid's
    // layout under this name.
    setObjectName(S("F_SelectSPck"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5}) g->keepLayout(S("F_SelectSPck"));
}

// Asks for price, discount, quantity or serials of a sale and stages the answer. Leaving the
// dialog by cancel, or refusing a question about a serial, stages nothing.
void TF_SelectSPck::pickRow(const ResultSet& rows, int row)
{
    const QString goods = rows.at(row, S("P_ID")).toString();
    TF_Temp_SL2 dlg(this);
    // The column p_gn is looked up first because not each of the two goods lists has to bring it;
    // a missing one gives an empty text.
    dlg.setGoods({goods, rows.at(row, S("P_Name")).toString(), rows.indexOf(S("p_gn")) >= 0 ? rows.at(row, S("p_gn")).toString() : QString()});
    std::vector<SerialRow> serials;
    // Tag 4 lends goods out: price and discount are locked, the price choice is off and the
    // serials are shown without a price.
    if (fields.Tag == 4) {
        dlg.AdvEdit1->setEnabled(false);
        dlg.SpeedButton1->setEnabled(false);
        dlg.AdvEdit2->setEnabled(false);
        dlg.Label7->setText(S("在下面表格中选择要借出的序列号"));
        dlg.setPriceColumnVisible(false);
    } else {
        // Has to be in the box before the serials are read further down, because serialsInStock()
        // takes its price from there.
        dlg.AdvEdit1->setValue(levelPrice(db_, goods, fields.PriceLevel, fields.DwID));
        dlg.AdvEdit2->setValue(fields.DefaultDzl);
        dlg.Label7->setText(returnMode(fields) ? S("在下面表格中选择要退回的序列号") : S("在下面表格中选择要销售的序列号"));
        const auto prices = priceEntries(db_, Side::Sale, goods, fields.DwID);
        for (const auto& e : prices) dlg.addPriceEntry(e.name + S("："), e.price);
        // The same locks as in the staged grid, so a price that is read-only there cannot be
        // entered here instead.
        dlg.AdvEdit1->setEnabled(!priceReadOnly_);
        dlg.AdvEdit2->setEnabled(!discountReadOnly_);
    }
    // Handsets leaving the warehouse start at the price of the box, not at 0.
    serials = returnMode(fields) ? serialsSold(db_, goods) : serialsInStock(db_, goods, fields.WName, dlg.AdvEdit1->value());
    dlg.setSerials(std::move(serials));
    if (execDialog(dlg) != QDialog::Accepted) return;
    Picked p = dlg.picked();
    // The dialog knows the entered values but not the goods code and unit to store, so these are
    // filled in from the row.
    p.goods = goods;
    p.unit = rows.at(row, S("P_Unit")).toString();
    // A serial taken back from another customer is asked about first.
    if (p.serialPart)
        for (const SerialRow& r : p.serials) {
            if (!r.xz) continue;
            const QString q = otherCustomerQuestion(r, fields.DwID);
            // An empty question means there is nothing to ask. One refusal gives up the whole
            // pick, including serials already agreed to.
            if (!q.isEmpty() && !messages().question(q)) return;
        }
    stage(p);
}

// ---------------------------------------------------------------------------

TF_SelectSP::TF_SelectSP(DbConnection& db, QWidget* parent) : GoodsPicker(db, Side::Purchase, parent)
{
    setObjectName(S("F_SelectSP"));
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectSP::addGoods);
    // Lists goods as soon as the window is made. The first tab is current, so this is the search
    // over goods and not the partner's list, which would need DwID.
    SpeedButton6Click();
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5}) g->keepLayout(S("F_SelectSP"));
}

void TF_SelectSP::addGoods()
{
    // The same right that the goods list asks for before adding goods.
    if (!CheckPopedom(Rights::Setup, 2)) return;
    TF_PartBasic editor(db_, this, 1);
    // The new goods show up in the list only if they match the search text and category still in
    // force.
    if (execDialog(editor) == QDialog::Accepted) SpeedButton6Click();
}

// Asks for the purchase price and quantity or serials, starting from a price taken from the chosen
// row, and stages the answer.
void TF_SelectSP::pickRow(const ResultSet& rows, int row)
{
    const QString goods = rows.at(row, S("P_ID")).toString();
    TF_Temp_SL1 dlg(db_, this);
    dlg.setGoods({goods, rows.at(row, S("P_Name")).toString(), rows.at(row, S("p_gn")).toString()});
    dlg.AdvEdit1->setValue(Pickers::purchaseStartPrice(rows, row));
    dlg.AdvEdit2->setValue(Money(1));
    if (fields.Tag == 1) dlg.setOverage();
    for (const auto& e : priceEntries(db_, Side::Purchase, goods, fields.DwID)) dlg.addPriceEntry(e.name + S("："), e.price);
    dlg.AdvEdit1->setEnabled(!priceReadOnly_);
    // Goods that had serials before start with the serial box ticked, others without.
    dlg.CheckBox1->setChecked(hasSerialHistory(db_, goods));
    if (execDialog(dlg) != QDialog::Accepted) return;
    Picked p = dlg.picked();
    p.goods = goods;
    p.unit = rows.at(row, S("P_Unit")).toString();
    // A purchase has no discount, so the rate is 1 and the price counts in full.
    p.dzl = Money(1);
    stage(p);
}

// ---------------------------------------------------------------------------

TF_SelectSP1::TF_SelectSP1(DbConnection& db, QWidget* parent) : GoodsPicker(db, Side::StockOut, parent)
{
    // Names the window so that setPriceReadOnly() can later restore the layout kept under the same
    // name.
    setObjectName(S("F_SelectSP1"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5}) g->keepLayout(S("F_SelectSP1"));
}

// fields.Tag is the kind of stock out: 0 a return to the supplier, 1 a loss, 3 a transfer and 4 a
// stock count. It decides the prompt, which boxes can be used and whether serials are offered.
void TF_SelectSP1::pickRow(const ResultSet& rows, int row)
{
    const QString goods = rows.at(row, S("P_ID")).toString();
    const int mode = fields.Tag;
    TF_Temp_SL2 dlg(this);
    dlg.setGoods({goods, rows.at(row, S("P_Name")).toString(), rows.at(row, S("p_gn")).toString()});
    const Money price = stockOutPrice(db_, goods, mode, fields.WName);
    dlg.AdvEdit1->setValue(price);
    dlg.AdvEdit2->setValue(Money(1));
    static const char* const prompts[] = {"在下面表格中选择要退货的序列号", "在下面表格中选择要报损的序列号", "", "在下面表格中选择要调拨的序列号"};
    // The range test protects the array index. Mode 2 has an empty prompt and mode 4 none, so the
    // dialog keeps its own label text for both.
    if (mode >= 0 && mode <= 3 && mode != 2) dlg.Label7->setText(QString::fromUtf8(prompts[mode]));
    for (const auto& e : priceEntries(db_, Side::StockOut, goods, fields.DwID)) dlg.addPriceEntry(e.name + S("："), e.price);
    // The list of known prices can be opened for a return to the supplier alone.
    dlg.SpeedButton1->setVisible(mode == 0);
    if (mode == 4) dlg.PriceLabel->setText(S("盘点单价："));
    // A transfer locks price and discount whatever priceReadOnly_ says; the other modes follow
    // that flag for the price.
    if (mode == 3) {
        dlg.AdvEdit1->setEnabled(false);
        dlg.AdvEdit2->setEnabled(false);
        dlg.setPriceColumnVisible(false);
    } else if (priceReadOnly_) {
        dlg.AdvEdit1->setEnabled(false);
    }
    std::vector<SerialRow> serials;
    // A stock count loads no serials, so its quantity is typed. For a transfer the serials start
    // at a price of zero, otherwise at the price in the box.
    if (mode != 4) serials = serialsInStock(db_, goods, fields.WName, mode == 3 ? Money() : price);
    // Must come before the move on the next line, which leaves the vector without its rows. With
    // serials to choose from the quantity cannot be typed.
    dlg.setQuantityReadOnly(!serials.empty());
    dlg.setSerials(std::move(serials));
    if (execDialog(dlg) != QDialog::Accepted) return;
    Picked p = dlg.picked();
    p.goods = goods;
    p.unit = rows.at(row, S("P_Unit")).toString();
    // A transfer moves at no price, whatever the box says.
    if (mode == 3) p.priceBoxEnabled = true;
    stage(p);
}

/*
 * Lets the operator edit nine prices per goods in a grid over a work table of their own. Shortly
 * after the first show the work table is built; search() and chooseCategory() then load rows from
 * it. An edited cell is written back through the grid's commit handler, which also notes the goods
 * code in changed_. save() passes those codes on and clears them on success, and reject() asks
 * before leaving while some remain.
 */
#include "PriceSheetDialog.h"

#include "GoodsImportDialog.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "goods/PriceSheet.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Read with the same index as PriceSheet::priceColumns() in the constructor, so both lists must
// keep the same order; otherwise a price would be edited under another price's heading.
const char* const kTitles[9] = {"进价信息|计划进价1", "进价信息|计划进价2", "进价信息|计划进价3", "售价信息|批发价格1", "售价信息|批发价格2",
                                "售价信息|批发价格3", "售价信息|零售价",   "售价信息|会员价",   "售价信息|最低售价"};
}

// The user id is copied here, so the sheet stays on the same work table for as long as it lives.
TF_Sptj::TF_Sptj(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db), useId_(session().UseID)
{
    setObjectName(QStringLiteral("F_Sptj"));
    setWindowTitle(QStringLiteral("商品调价"));
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setToolTip(QStringLiteral("快捷键是：F2"));
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    printButton->setToolTip(QStringLiteral("快捷键是：F3"));
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setToolTip(QStringLiteral("快捷键是：Esc"));
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {exportButton, printButton, exitButton}) tools->addWidget(b);
    tools->addStretch();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SearchButton = new QPushButton(QStringLiteral("查询"), this);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("商品编号或名称："), this));
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(SearchButton);
    searchRow->addWidget(SaveButton);

    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setMaximumWidth(200);
    {
        const ResultSet nodes = PriceSheet::categories(db_);
        QHash<QString, QTreeWidgetItem*> byCode;
        // The rows may list a child before its father. The first pass places the root and the
        // nodes whose father is already in the tree; the second takes what was skipped. With a
        // child of 00000001 listed ahead of it, pass 0 skips the child and places the root, and
        // pass 1 hangs the child below it.
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 0; r < nodes.rowCount(); ++r) {
                const QString code = nodes.at(r, 0).toString(), father = nodes.at(r, 2).toString();
                // Keeps the second pass from adding a placed node again; of two rows with one code
                // the first wins.
                if (byCode.contains(code)) continue;
                QTreeWidgetItem* parentItem = byCode.value(father);
                if (!parentItem && pass == 0 && code != QStringLiteral("00000001")) continue;
                // A node whose father is not in the tree by the second pass goes to the top level,
                // so it still shows.
                auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(RzTreeView1);
                item->setText(0, nodes.at(r, 1).toString());
                item->setData(0, Qt::UserRole, code);
                byCode.insert(code, item);
            }
        if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    }

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(QStringLiteral("商品调价表"));
    GridColumn id = GridColumn::of("P_ID", "商品编码", 100);
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 170);
    name.footer = GridColumn::Footer::Count;
    std::vector<GridColumn> cols{id, name, GridColumn::of("P_Unit", "单位", 50), GridColumn::of("P_Specifications", "商品类型", 90),
                                 GridColumn::of("Lately_PurchasePrice", "最近进价", 70, "0.00")};
    for (int i = 0; i < 9; ++i) {
        GridColumn c = GridColumn::of(PriceSheet::priceColumns()[i].toLatin1().constData(), kTitles[i], 51, "0.00");
        c.readOnly = false;
        cols.push_back(c);
    }
    DBGridEh1->setColumns(cols);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->model()->setKeyField(QStringLiteral("P_ID"));
    // Runs when a cell edit is committed. False rejects the edit, for text that is no amount as
    // well as for a failed update. e.autoId is taken as the goods code, which is why the key field
    // above must stay P_ID.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        Money v;
        if (!Money::tryParse(e.text, v, true)) return false;
        const QString goods = e.autoId.toString();
        try {
            PriceSheet::updatePrice(db_, useId_, goods, e.field, v);
        } catch (const std::exception& ex) {
            // The row stays as it was; the operator sees why.
            messages().info(QString::fromUtf8(ex.what()));
            return false;
        }
        // Marked after the update went through, so a rejected edit leaves no mark; several edits
        // of one goods count once.
        changed_.insert(goods);
        return true;
    });
    DBGridEh1->setReloadHandler([] {});

    BuildPanel = new QLabel(QStringLiteral("正在更新商品信息......"), this);
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    BuildPanel->hide();
    Progress->hide();

    auto* body = new QHBoxLayout;
    body->addWidget(RzTreeView1);
    auto* right = new QVBoxLayout;
    right->addLayout(searchRow);
    right->addWidget(BuildPanel);
    right->addWidget(Progress);
    right->addWidget(DBGridEh1, 1);
    body->addLayout(right, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(tools);
    lay->addLayout(body, 1);
    resize(1100, 620);

    connect(Edit1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) { chooseCategory(n); });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (DBGridEh1->model()->rowCount() > 0) exportGrid(*DBGridEh1, this);
    });
    connect(printButton, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = QStringLiteral("商品调价表");
        GridPrinter::preview(*DBGridEh1, o, this);
    });
    // Goes through the override, so the button asks the same question about unsaved prices as Esc,
    // which QDialog also routes to reject().
    connect(exitButton, &QPushButton::clicked, this, &TF_Sptj::reject);
}

void TF_Sptj::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The delay lets the sheet paint before the build blocks the event loop. built_ is tested
    // again when the timer fires, because a second show within 500 ms starts a second timer.
    if (!built_) QTimer::singleShot(500, this, [this] {
            if (!built_) buildWorkTable();
        });
}

void TF_Sptj::buildWorkTable()
{
    // Set before the work starts, so a failed build is reported once and not started again by the
    // next show.
    built_ = true;
    WaitCursor wait;
    BuildPanel->show();
    Progress->show();
    setEnabled(false);
    Progress->setValue(10);
    try {
        PriceSheet::build(db_, useId_);
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    Progress->setValue(100);
    changed_.clear();
    setEnabled(true);
    BuildPanel->hide();
    Progress->hide();
}

void TF_Sptj::search()
{
    try {
        // If the query throws, the grid keeps the rows it had.
        DBGridEh1->setResultSet(PriceSheet::search(db_, useId_, Edit1->text()));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

void TF_Sptj::chooseCategory(QTreeWidgetItem* node)
{
    if (!node) return;
    // The root stands for the whole tree and goes through search(), so the text in Edit1 still
    // applies there; for other nodes it is ignored.
    if (node->data(0, Qt::UserRole).toString() == QStringLiteral("00000001")) return search();
    QStringList names;
    // A std::function, because the lambda has to call itself. It gathers the names below the node
    // depth first: for A with children B and D, and C under B, the list becomes B, C, D, and A is
    // added after the walk.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            names << n->child(i)->text(0);
            walk(n->child(i));
        }
    };
    walk(node);
    names << node->text(0);
    try {
        DBGridEh1->setResultSet(PriceSheet::inCategories(db_, useId_, names));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

bool TF_Sptj::save()
{
    if (!messages().question(QStringLiteral("确定要保存已修改过的价格信息吗?"))) return false;
    WaitCursor wait;
    try {
        // Hands over the marked codes in no particular order, since they come from a hash set.
        PriceSheet::save(db_, useId_, QStringList(changed_.begin(), changed_.end()));
    } catch (const std::exception& e) {
        // The marks stay, so that a later save writes them again.
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    changed_.clear();
    messages().info(QStringLiteral("保存成功！"));
    return true;
}

void TF_Sptj::reject()
{
    // Answering no keeps the sheet open with its marks intact.
    if (!changed_.isEmpty() && !messages().question(QStringLiteral("价格信息有变动是否确定要退出?"))) return;
    QDialog::reject();
}

void registerPriceScreens()
{
    ScreenRegistry& r = screens();
    // The factory makes a new dialog per call and gives it to q.parent; without a parent the
    // caller has to delete it.
    r.registerScreen(QStringLiteral("F_Sptj"), [](const OpenRequest& q) -> QWidget* { return new TF_Sptj(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_M_Input_new"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_M_Input_new(DM()->ADOConnection1(), q.parent); });
}

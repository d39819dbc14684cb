/*
 * Lets the operator find a customer by typed text or by customer type, add or edit one, and pick
 * the current row. Both kinds of query fill the same grid and record in lastWasType_ which ran
 * last, so that reopen() can repeat it once the editor has saved. Each query passes Mode, so a
 * caller has to set it before the first one runs. Picking only accepts the dialog; chosen() and
 * chosenValue() then read the grid's current row, which means the dialog must still exist at that
 * point.
 */
#include "SelectKh.h"

#include "CustomerEditor.h"

#include "kit/ui/ScreenRegistry.h"
#include "customers/CustomerPicker.h"
#include "goods/Goods.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/CategoryTree.h"
#include "session/Login.h"

#include "kit/ui/CategoryTreeView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

namespace {

GridColumn col(const char* field, const char* title, int width)
{
    return GridColumn::of(field, title, width);
}


}  // namespace

TF_SelectKh::TF_SelectKh(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SelectKh"));
    setWindowTitle(S("选择客户"));
    auto* lay = new QVBoxLayout(this);
    SpeedButton6 = makeButton(this, "SpeedButton6", S("查询"));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("选中"));
    SpeedButton2 = makeButton(this, "SpeedButton2", S("新增"));
    SpeedButton4 = makeButton(this, "SpeedButton4", S("修改"));
    SpeedButton3 = makeButton(this, "SpeedButton3", S("退出"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3}) bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit1->setToolTip(S("可以输入客户编号、名称或名称简拼查询。快捷键是：F2"));
    AdvEdit1->installEventFilter(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("客户编号或名称："), this));
    row->addWidget(AdvEdit1, 1);
    lay->addLayout(row);

    auto* split = new QSplitter(this);
    RzTreeView1 = new QTreeWidget(split);
    RzTreeView1->setHeaderHidden(true);
    // The tree is filled before its currentItemChanged signal is connected below, so filling it
    // starts no query while the caller has yet to set Mode.
    fillCategoryTree(RzTreeView1, customerTypeTree());
    if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    GridColumn id = col("C_ID", "客户编号", 80);
    // The label under the number column and the count under the name column read together as one
    // footer text.
    id.footer = GridColumn::Footer::Text;
    id.footerText = S("记录数：");
    GridColumn name = col("C_Name", "客户名称", 150);
    name.footer = GridColumn::Footer::Count;
    DBGridEh1->setColumns({id, name, col("NoteName", "客户类型", 80), col("C_Linkman", "联系人", 70), col("C_Tel", "联系电话", 100),
                           col("C_Personnel_Name", "业务员", 60), col("C_Address", "联系地址", 150), col("mrsjbz", "默认售价", 70),
                           col("C_BZ", "备注", 100)});
    DBGridEh1->model()->setKeyField(S("C_ID"));
    split->addWidget(RzTreeView1);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 640});
    lay->addWidget(split, 1);
    auto* status = new QLabel(S("  F2-输入客户编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status);
    resize(820, 520);

    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectKh::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectKh::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectKh::addCustomer);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectKh::editCustomer);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
    // The signal also comes with a null item when the tree loses its current one; the grid then
    // keeps its rows.
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (now) RzTreeView1Change();
    });
    connectPickerSearch(AdvEdit1, [this] { SpeedButton6Click(); }, [this] { return DBGridEh1; }, [this] { choose(); });
    DBGridEh1->view()->installEventFilter(this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, [this] { AdvEdit1->setFocus(); });
    keys->bind(Qt::Key_F3, [this] { SpeedButton6Click(); });
    keys->bind(Qt::Key_F4, [this] { choose(); });
    keys->bind(Qt::Key_F5, [this] { addCustomer(); });
    keys->bind(Qt::Key_F6, [this] { editCustomer(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

// Index 5 puts the plate number after C_Tel and before C_Personnel_Name, so the position depends
// on the column order set in the constructor. Each call inserts another column, and Mode is left
// as it is.
void TF_SelectKh::addCarColumn()
{
    std::vector<GridColumn> cols = DBGridEh1->columns();
    cols.insert(cols.begin() + 5, col("CarNO", "车牌号码", 80));
    DBGridEh1->setColumns(cols);
    AdvEdit1->setToolTip(S("可以输入客户编号、名称、名称简拼、车牌号码查询"));
}

void TF_SelectKh::SpeedButton6Click()
{
    WaitCursor wait;
    lastWasType_ = false;
    DBGridEh1->setResultSet(CustomerPicker::search(db_, AdvEdit1->text(), Mode));
}

// The root code 00000001, or a code the type tree does not know, gives a null type list; other
// nodes give the list built from the node. The list is kept in lastTypes_ so that reopen() does
// not depend on the tree's selection.
void TF_SelectKh::RzTreeView1Change()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item) return;
    const QString code = item->data(0, Qt::UserRole).toString();
    const CategoryNode* node = customerTypeTree().find(code);
    lastTypes_ = code == S("00000001") || !node ? QString() : Goods::categoryList(*node);
    lastWasType_ = true;
    WaitCursor wait;
    DBGridEh1->setResultSet(CustomerPicker::byType(db_, lastTypes_, Mode));
}

// With an empty grid the dialog stays open.
void TF_SelectKh::choose()
{
    if (DBGridEh1->rowCount() == 0) return;
    accept();
}

// Runs the last kind of query again so the grid shows what the editor saved. A text search takes
// the box's present text, a type query the stored list. The saved customer may fall outside the
// result, for example when its type is not the one listed; findRow is then negative and no row is
// selected here.
void TF_SelectKh::reopen(const QString& current)
{
    DBGridEh1->setResultSet(lastWasType_ ? CustomerPicker::byType(db_, lastTypes_, Mode) : CustomerPicker::search(db_, AdvEdit1->text(), Mode));
    const int r = DBGridEh1->model()->findRow(S("C_ID"), Value(current));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_SelectKh::addCustomer()
{
    TF_Set_CustomerAdd dlg(db_, this);
    dlg.CheckBox3->hide();
    if (dlg.exec() != QDialog::Accepted) return;
    EditedID = dlg.AdvEdit1->text().trimmed();
    reopen(EditedID);
}

void TF_SelectKh::editCustomer()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_Set_CustomerAdd dlg(db_, this);
    // The grid's row number is translated to the row of the result set, since the two can differ:
    // if the second row shown is result row 7, the editor must get 7.
    dlg.loadForEdit(*DBGridEh1->model()->resultSet(), DBGridEh1->model()->sourceRow(DBGridEh1->currentRow()));
    if (dlg.exec() != QDialog::Accepted) return;
    // The number comes from the editor's box rather than from the old row, so reopen() looks for
    // it as it stood when the editor was accepted.
    EditedID = dlg.AdvEdit1->text().trimmed();
    reopen(EditedID);
}

// Returns a new set with the same columns and just the current row, or one without columns or rows
// when there is nothing to pick, so callers have to check for a row before reading.
ResultSet TF_SelectKh::chosen() const
{
    ResultSet out;
    const ResultSetPtr rows = DBGridEh1->model()->resultSet();
    if (!rows || DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return out;
    out = ResultSet(rows->columns());
    out.addRow(rows->row(DBGridEh1->model()->sourceRow(DBGridEh1->currentRow())));
    return out;
}

Value TF_SelectKh::chosenValue(const QString& field) const { return DBGridEh1->rowCount() ? DBGridEh1->currentValue(field) : Value(); }

bool TF_SelectKh::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Space picks the row instead of being typed, and is swallowed even when the grid is
        // empty.
        if (o == AdvEdit1 && k->key() == Qt::Key_Space) {
            choose();
            return true;
        }
        // Up and Down move the grid's current row while the focus stays in the search box. The
        // clamp stops at both ends: with 10 rows, Down on row 9 gives 10 and is held at 9. The row
        // count test is needed because an empty grid would make the upper bound -1, below the
        // lower one, which std::clamp does not allow.
        if (o == AdvEdit1 && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && DBGridEh1->rowCount()) {
            DBGridEh1->setCurrent(std::clamp(DBGridEh1->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, DBGridEh1->rowCount() - 1));
            return true;
        }
        // Covers both the main Enter key and the keypad's; returning true keeps the key from the
        // view's own handling.
        if (o == DBGridEh1->view() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

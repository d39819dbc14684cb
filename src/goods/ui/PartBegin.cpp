/*
 * Lists the opening stock of one warehouse and records quantity and cost for a single item, either
 * as two numbers or as a table of serial lines. The list dialog refuses an item that already has
 * business, then copies the current row into the entry dialog. In serial mode the table is the
 * source: changes to serials or costs are recounted into the quantity, cost and total boxes. The
 * flag filling_ holds the cell handler back while code writes cells. After a successful save the
 * list is read again and the item selected.
 */
#include "PartBegin.h"

#include "goods/Goods.h"

#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

void shortcut(QWidget* w, Qt::Key key, const std::function<void()>& f) { makeShortcut(w, key, f); }

// Column positions of the serial table. The header labels and the cell order in loadLines() follow
// the same sequence, so a change has to be made in all three.
enum { kSerial, kCost, kColour, kConfig };

// The colour cells choose from the colour list, the configuration cells
// tick items of the configuration list.
class SerialGridDelegate : public QStyledItemDelegate {
public:
    SerialGridDelegate(QStringList colours, QStringList configurations, QObject* parent)
        : QStyledItemDelegate(parent), colours_(std::move(colours)), configurations_(std::move(configurations))
    {
    }
    // Serial and cost cells fall through to the standard editor. The colour box is editable, so a
    // colour outside the list can be entered too.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        if (index.column() == kColour) {
            auto* c = new QComboBox(parent);
            c->setEditable(true);
            c->addItems(colours_);
            return c;
        }
        if (index.column() == kConfig) {
            auto* l = new QListWidget(parent);
            for (const QString& item : configurations_) {
                auto* it = new QListWidgetItem(item, l);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                // An item shows a check box only once it has a check state, so it is set here;
                // setEditorData then ticks the ones named in the cell.
                it->setCheckState(Qt::Unchecked);
            }
            return l;
        }
        return QStyledItemDelegate::createEditor(parent, o, index);
    }
    // The type of the editor tells the columns apart: only the configuration cell uses a list
    // widget. Its text is split into names, and an item is ticked when its text equals one of
    // them. The base class fills the colour box and the plain editors.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* l = qobject_cast<QListWidget*>(editor)) {
            const QStringList on = Goods::checkListItems(index.data().toString(), configurations_);
            for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(on.contains(l->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Joins the ticked names in list order, whatever order they were ticked in. Writing the cell
    // reaches TF_PartBeginAdd::cellChanged, which does nothing for this column.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* l = qobject_cast<QListWidget*>(editor)) {
            QStringList on;
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->checkState() == Qt::Checked) on << l->item(i)->text();
            model->setData(index, Goods::checkListText(on));
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        QRect r = o.rect;
        // The tick list needs more room than a table row: a row 30 high gives an editor 100 high
        // that covers the rows below, while a row of 140 keeps its 140.
        if (index.column() == kConfig) r.setHeight(std::max(r.height(), 100));
        editor->setGeometry(r);
    }

private:
    QStringList colours_, configurations_;
};

}  // namespace

TF_PartBegin::TF_PartBegin(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("F_PartBegin"));
    setWindowTitle(QStringLiteral("商品期初建账"));
    auto* entry = makeButton(this, "ToolButton1", QStringLiteral("期初建账(F2)"));
    auto* exp = makeButton(this, "ToolButton2", QStringLiteral("导出(F3)"));
    auto* print = makeButton(this, "ToolButton3", QStringLiteral("打印(F4)"));
    auto* quit = makeButton(this, "ToolButton4", QStringLiteral("退出(Esc)"));
    auto* bar = new QHBoxLayout;
    for (auto* b : {entry, exp, print, quit}) bar->addWidget(b);
    bar->addStretch();
    connect(entry, &QPushButton::clicked, this, &TF_PartBegin::entryClick);
    connect(exp, &QPushButton::clicked, this, &TF_PartBegin::exportClick);
    connect(print, &QPushButton::clicked, this, &TF_PartBegin::printClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Only F2 to F4 are bound; Esc already rejects a QDialog by default.
    shortcut(this, Qt::Key_F2, [this] { entryClick(); });
    shortcut(this, Qt::Key_F3, [this] { exportClick(); });
    shortcut(this, Qt::Key_F4, [this] { printClick(); });

    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(120);
    auto* find = makeButton(this, "Button1", QStringLiteral("查询"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请输入商品编码或名称："), this));
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("选择建账仓库："), this));
    row->addWidget(ComboBox1);
    row->addWidget(find);
    row->addStretch();
    connect(find, &QPushButton::clicked, this, &TF_PartBegin::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_PartBegin::search);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(QStringLiteral("期初建帐表"));
    GridColumn id = GridColumn::of("P_ID", "商品编码", 90);
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 180);
    name.footer = GridColumn::Footer::Count;
    GridColumn sl = GridColumn::of("Part_SL", "库存数量", 80, "0.00");
    sl.footer = GridColumn::Footer::Sum;
    GridColumn je = GridColumn::of("Part_ZJE", "库存总额", 100, "0.00");
    je.footer = GridColumn::Footer::Sum;
    DBGridEh1->setColumns({id, name, GridColumn::of("P_Unit", "单位", 50), GridColumn::of("cx", "商品类型", 100), sl, GridColumn::of("Part_CB", "成本价", 80, "0.00"), je});
    DBGridEh1->model()->setKeyField(QStringLiteral("P_ID"));
    // The row number is dropped because entryClick() works on the current row.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { entryClick(); });
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("期初建账"), this, &TF_PartBegin::entryClick);
    menu->addAction(QStringLiteral("导    出"), this, &TF_PartBegin::exportClick);
    menu->addAction(QStringLiteral("打    印"), this, &TF_PartBegin::printClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    auto* status = new QLabel(QStringLiteral("  F2-期初建账 F3-导出 F4-打印 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(row);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(status);
    resize(820, 520);

    ComboBox1->addItems(session().UseWareList);
    // Without any warehouse the box stays empty; the list is then queried with an empty name and
    // entryClick() asks for a warehouse.
    if (ComboBox1->count()) ComboBox1->setCurrentIndex(0);
    // Connected after the box was filled, so selecting the first warehouse does not start a search
    // of its own; the call below does the first load.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { search(); });
    search();
    DBGridEh1->keepLayout(QStringLiteral("F_PartBegin"));
}

void TF_PartBegin::search()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(OpeningStock::list(db_, ComboBox1->currentText(), Edit1->text()));
}

// Opens the entry dialog for the current row, with all its starting values taken from the grid.
// The checks run from cheap to costly: a row, a warehouse, then a database query.
void TF_PartBegin::entryClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString ware = ComboBox1->currentText();
    if (ware.isEmpty()) {
        messages().info(QStringLiteral("请先选择期初建账的仓库！"));
        ComboBox1->setFocus();
        return;
    }
    const QString code = DBGridEh1->currentValue(QStringLiteral("P_ID")).toString();
    // Business is looked up for the item in this warehouse, so the same item may still be open for
    // entry in another.
    if (OpeningStock::hasBusiness(db_, code, ware)) {
        messages().info(QStringLiteral("该商品已经发生过业务，不能期初建帐！"));
        return;
    }
    TF_PartBeginAdd dlg(db_, ware, code, DBGridEh1->currentValue(QStringLiteral("P_Name")).toString(), this);
    const Money qty = DBGridEh1->currentValue(QStringLiteral("Part_SL")).toMoney();
    // These calls do not emit textEdited, so the total keeps the value from the list and is not
    // multiplied out again until the user types.
    dlg.AdvEdit1->setValue(qty);
    dlg.AdvEdit2->setValue(DBGridEh1->currentValue(QStringLiteral("Part_CB")).toMoney());
    dlg.AdvEdit3->setValue(DBGridEh1->currentValue(QStringLiteral("Part_ZJE")).toMoney());
    // The configuration text that cellChanged() puts into a row when a serial is typed, so it has
    // to be set before the dialog runs.
    dlg.PartPz = DBGridEh1->currentValue(QStringLiteral("p_pz")).toString();
    if (!qty.isZero()) {
        const auto lines = OpeningStock::entryLines(db_, code, ware);
        // The first stored line decides the mode: with a serial the dialog opens on the table,
        // without one it stays with the plain numbers. An item with zero stock is not looked up at
        // all.
        if (!lines.empty() && !lines.front().serial.isEmpty()) {
            // Ticking the box calls setSerialMode(), which recounts the still empty table.
            // loadLines() then recounts the filled one, so the boxes end up with figures from the
            // lines and not with the values set above.
            dlg.CheckBox1->setChecked(true);
            dlg.loadLines(lines);
        }
    }
    if (dlg.exec() == QDialog::Accepted) {
        search();
        // The reload replaces the rows, so the item is found again by its code. The result is
        // negative when it no longer appears in the list, and the selection is then left alone.
        const int r = DBGridEh1->model()->findRow(QStringLiteral("P_ID"), Value(code));
        if (r >= 0) DBGridEh1->setCurrent(r);
    }
}

void TF_PartBegin::exportClick()
{
    if (DBGridEh1->rowCount() == 0) return;
    exportGrid(*DBGridEh1, this);
}

void TF_PartBegin::printClick()
{
    GridPrintOptions o;
    o.title = QStringLiteral("期初建帐表");
    GridPrinter::preview(*DBGridEh1, o, this);
}

// ---------------------------------------------------------------------------

TF_PartBeginAdd::TF_PartBeginAdd(DbConnection& db, const QString& warehouse, const QString& goods, const QString& name,
                                 QWidget* parent)
    : QDialog(parent), db_(db), warehouse_(warehouse), goods_(goods)
{
    setObjectName(QStringLiteral("F_PartBeginAdd"));
    setWindowTitle(QStringLiteral("期初库存录入"));
    Label2 = new QLabel(goods, this);
    Label4 = new QLabel(name, this);
    AdvEdit1 = new MoneyEdit(this, 3);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit2 = new MoneyEdit(this, 2);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit3 = new MoneyEdit(this, 2);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    // The total is derived from the other two boxes, so it cannot be typed.
    AdvEdit3->setReadOnly(true);
    CheckBox1 = makeCheck(this, "CheckBox1", QStringLiteral("输入串号"));
    Button1 = makeButton(this, "Button1", QStringLiteral("保存"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品编号："), Label2);
    form->addRow(QStringLiteral("商品名称："), Label4);
    form->addRow(QStringLiteral("期初数量："), AdvEdit1);
    form->addRow(QStringLiteral("成本价格："), AdvEdit2);
    form->addRow(QStringLiteral("库存总值："), AdvEdit3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    colours_ = Goods::setupList(db_, Goods::SetupList::Colour);
    configurations_ = Goods::setupList(db_, Goods::SetupList::Configuration);
    StringGrid1 = new QTableWidget(10, 4, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("手机串号"), QStringLiteral("成本价"), QStringLiteral("颜色"), QStringLiteral("基本配置")});
    StringGrid1->setColumnWidth(kSerial, 160);
    StringGrid1->setColumnWidth(kCost, 80);
    StringGrid1->setColumnWidth(kColour, 80);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setItemDelegate(new SerialGridDelegate(colours_, configurations_, StringGrid1));
    // Lets eventFilter() see the table's key presses before the table does, for Ctrl+Delete.
    StringGrid1->installEventFilter(this);
    StringGrid1->setMinimumWidth(520);
    StringGrid1->hide();

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(StringGrid1, 1);
    lay->addLayout(buttons);
    // Ties the dialog to its size hint, so it grows and shrinks by itself when the serial table is
    // shown or hidden.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited reports typing only, so values set by entryClick() or Getcbjsl() do not come back
    // through here. In serial mode the cost box is disabled and Getcbjsl() supplies the total.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this] {
        if (AdvEdit2->isEnabled()) updateTotal();
    });
    connect(AdvEdit2, &QLineEdit::textEdited, this, [this] { updateTotal(); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_PartBeginAdd::save);
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_PartBeginAdd::setSerialMode);
    connect(StringGrid1, &QTableWidget::cellChanged, this, &TF_PartBeginAdd::cellChanged);
    // Keeps blank rows available below the cursor. Row index 7 gives 8 > 8 and adds nothing; index
    // 8 gives 9 > 8, so a table of 10 rows becomes 11. Further moves at or below that row, even
    // between its columns, each add one more. The flag keeps a table being filled from growing.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row + 1 > 8 && !filling_) StringGrid1->insertRow(StringGrid1->rowCount());
    });
    connect(Button1, &QPushButton::clicked, this, &TF_PartBeginAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Quantity times cost, for example 3 at 12.50 gives 37.50.
void TF_PartBeginAdd::updateTotal() { AdvEdit3->setValue(AdvEdit1->value() * AdvEdit2->value()); }

// Switches between typed numbers and the serial table, with the number boxes locked while the
// table supplies them.
void TF_PartBeginAdd::setSerialMode(bool on)
{
    AdvEdit1->setEnabled(!on);
    AdvEdit2->setEnabled(!on);
    StringGrid1->setVisible(on);
    if (!on) {
        // Leaving serial mode clears the cost but keeps the quantity, so a count of 3 stays 3 and
        // the total becomes 0. The table is only hidden: ticking the box again recounts the same
        // lines.
        AdvEdit2->setValue(Money());
        updateTotal();
    } else {
        Getcbjsl();
    }
}

void TF_PartBeginAdd::loadLines(const std::vector<OpeningStock::SerialLine>& lines)
{
    // Each setItem below emits cellChanged. Without the flag every loaded serial would trigger the
    // default cost and configuration as well as a recount of a half-filled table.
    filling_ = true;
    // Leaves two blank rows after the data, so 5 lines give 7 rows.
    StringGrid1->setRowCount(int(lines.size()) + 2);
    for (int r = 0; r < int(lines.size()); ++r) {
        const auto& l = lines[size_t(r)];
        const QString cells[4] = {l.serial, l.cost, l.colour, l.configuration};
        for (int c = 0; c < 4; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    filling_ = false;
    // One recount for all lines, after the flag is cleared.
    Getcbjsl();
}

// Returns one entry for each table row, blank rows included, so the receiving OpeningStock
// functions have to deal with entries that have no serial.
std::vector<OpeningStock::SerialLine> TF_PartBeginAdd::lines() const
{
    std::vector<OpeningStock::SerialLine> out;
    auto cell = [&](int r, int c) {
        const QTableWidgetItem* it = StringGrid1->item(r, c);
        // A cell that was never filled has no item object and reads as empty text.
        return it ? it->text() : QString();
    };
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        out.push_back({cell(r, kSerial), cell(r, kCost), cell(r, kColour), cell(r, kConfig)});
    return out;
}

// Overwrites the quantity and cost boxes with figures from the table, so in serial mode they
// always have to be read after this call.
void TF_PartBeginAdd::Getcbjsl()
{
    const OpeningStock::Count c = OpeningStock::recount(lines());
    AdvEdit1->setValue(c.quantity);
    AdvEdit2->setValue(c.cost);
    updateTotal();
}

void TF_PartBeginAdd::cellChanged(int row, int column)
{
    // Cells written by loadLines() or by the branch below must not be taken for user input.
    if (filling_) return;
    if (column == kSerial) {
        // set() emits cellChanged again for this row; the flag stops that nested call, so the
        // recount happens once, when the row is complete.
        filling_ = true;
        auto set = [&](int c, const QString& text) { StringGrid1->setItem(row, c, new QTableWidgetItem(text)); };
        // A serial brings defaults with it: the item's configuration and the cost of the row
        // above. With 800 in row 0, a serial typed in row 1 gets 800 as well; row 0 has nothing
        // above it and keeps its own cost. Changing an existing serial applies the defaults again,
        // and blanking it empties the other three cells.
        if (!StringGrid1->item(row, kSerial)->text().trimmed().isEmpty()) {
            set(kConfig, PartPz);
            if (row >= 1) {
                const QTableWidgetItem* above = StringGrid1->item(row - 1, kCost);
                set(kCost, above ? above->text() : QString());
            }
        } else {
            set(kCost, QString());
            set(kColour, QString());
            set(kConfig, QString());
        }
        filling_ = false;
        // Runs after the defaults are in place, so a copied cost is already counted. Colour and
        // configuration changes need no recount, as they affect neither quantity nor cost.
        Getcbjsl();
    } else if (column == kCost) {
        Getcbjsl();
    }
}

void TF_PartBeginAdd::deleteRow(int row)
{
    // currentRow() is -1 when no cell is current, and that must not reach removeRow.
    if (row < 0 || row >= StringGrid1->rowCount()) return;
    StringGrid1->removeRow(row);
    // Removing a row does not emit cellChanged, so the figures have to be recounted here.
    Getcbjsl();
}

bool TF_PartBeginAdd::eventFilter(QObject* o, QEvent* e)
{
    if (o == StringGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl must be held, so a plain Delete still goes to the table. Returning true ends the
        // handling of the key press.
        if (k->key() == Qt::Key_Delete && k->modifiers() & Qt::ControlModifier) {
            deleteRow(StringGrid1->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Collects the entry and closes the dialog only when OpeningStock::save returns no refusal. After
// a refusal or an exception the dialog stays open with the input intact.
void TF_PartBeginAdd::save()
{
    OpeningStock::Entry e;
    e.warehouse = warehouse_;
    e.goods = goods_;
    e.serials = CheckBox1->isChecked();
    if (e.serials) {
        // Recounts before the quantity and cost are read below, so the stored figures agree with
        // the lines sent along. In plain mode the lines stay empty and the typed numbers are used.
        Getcbjsl();
        e.lines = lines();
    }
    e.quantity = AdvEdit1->value();
    e.cost = AdvEdit2->value();
    e.useName = session().UseName;
    e.chainId = session().ChainID;
    e.at = QDateTime::currentDateTime();
    QString refusal;
    try {
        // Declared inside the try block, so it is destroyed before any message is shown.
        WaitCursor wait;
        refusal = OpeningStock::save(db_, e);
    } catch (const std::exception& ex) {
        messages().saveFailed(QString::fromUtf8(ex.what()));
        return;
    }
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    // The accepted result is what makes entryClick() reload the list.
    accept();
}

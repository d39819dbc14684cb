/*
 * Lets the user search, add, change, disable, delete, export and print suppliers, and pick one for
 * another screen. The list and the picker each own a grid filled by a query, and both open the
 * same edit dialog, which hands its fields to the Purchasing functions. These answer with a
 * refusal text, where an empty text means the work was done. After an accepted dialog the caller
 * reads the code from it, runs its query again and moves to that row. The dialog can also refresh
 * the list itself, through its listScreen pointer or the shared pointer to the most recently
 * opened list.
 */
#include "SupplierScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Popedom.h"
#include "purchasing/Suppliers.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Works on string literals only, because QStringLiteral builds the QString data at compile time;
// text held in a variable needs QString::fromLatin1 or fromUtf8.
#define S(x) QStringLiteral(x)

namespace {

// The check flag gives the column a check box editor, used below for the yes/no fields.
GridColumn col(const char* field, const char* title, int width, bool check = false)
{
    GridColumn c = GridColumn::of(field, title, width);
    if (check) c.editor = GridColumn::Editor::Check;
    return c;
}

// Both grids share these columns; only the list screen asks for the two flag columns. Field names
// must match the columns of the result sets loaded later.
std::vector<GridColumn> supplierColumns(bool withFlags)
{
    GridColumn id = col("Provide_id", "供货商编号", 80);
    // The first two footers read as one phrase: the label sits under the code column and the
    // record count under the name column.
    id.footer = GridColumn::Footer::Text;
    id.footerText = S("记录数：");
    GridColumn name = col("Provide_Name", "供货商名称", 160);
    name.footer = GridColumn::Footer::Count;
    std::vector<GridColumn> cols{id, name, col("Provide_Linkman", "联系人", 80), col("Provide_Tel", "联系电话", 100),
                                 col("Provide_Address", "联系地址", 180)};
    if (withFlags) {
        cols.push_back(col("mr", "默认供货商", 70, true));
        cols.push_back(col("Provide_Stop", "是否禁用", 60, true));
    }
    // Added after the optional flags so that the remark stays the last column in both layouts.
    cols.push_back(col("Provide_BZ", "备注", 120));
    return cols;
}

// QPointer resets itself to null when the widget is destroyed, so a closed and deleted list is
// never reached through it. There is one slot: a newly built list replaces the former one.
QPointer<TF_Set_Provide>& openList()
{
    static QPointer<TF_Set_Provide> p;
    return p;
}

// Opens the dialog for one supplier row of a grid; true on OK.
bool editRow(DbConnection& db, QWidget* parent, DataGrid* grid, QString& code)
{
    // Without a current row nothing opens and code stays untouched, so callers use it only after a
    // true result.
    if (grid->rowCount() == 0 || grid->currentRow() < 0) return false;
    const ResultSetPtr rows = grid->model()->resultSet();
    TF_Set_ProvideAdd d(db, parent);
    // The grid's row number is translated to a row of the result set, since the two can differ
    // once the grid shows a filtered view.
    d.loadForEdit(*rows, grid->model()->sourceRow(grid->currentRow()));
    if (d.exec() != QDialog::Accepted) return false;
    // Still the code that was loaded, because loadForEdit disables this field.
    code = d.AdvEdit1->text().trimmed();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

TF_Set_ProvideAdd::TF_Set_ProvideAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_ProvideAdd"));
    setWindowTitle(S("添加供货商"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    AdvEdit2->setMaxLength(200);
    AdvEdit3 = makeEdit(this, "AdvEdit3");
    AdvEdit3->setMaxLength(100);
    AdvEdit4 = makeEdit(this, "AdvEdit4");
    AdvEdit4->setMaxLength(100);
    AdvEdit5 = makeEdit(this, "AdvEdit5");
    AdvEdit5->setMaxLength(200);
    AdvEdit6 = makeEdit(this, "AdvEdit6");
    AdvEdit6->setText(S("0"));
    // Digits, one point with at most two decimals, one leading sign.
    AdvEdit6->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[+-]?\\d*(\\.\\d{0,2})?")), AdvEdit6));
    AdvEdit7 = makeEdit(this, "AdvEdit7");
    form->addRow(S("供货商编号："), AdvEdit1);
    form->addRow(S("供货商名称："), AdvEdit2);
    form->addRow(S("联系人："), AdvEdit3);
    form->addRow(S("联系电话："), AdvEdit4);
    form->addRow(S("联系地址："), AdvEdit5);
    form->addRow(S("期初欠款："), AdvEdit6);
    form->addRow(S("备    注："), AdvEdit7);
    lay->addLayout(form);
    auto* checks = new QHBoxLayout;
    CheckBox1 = makeCheck(this, "CheckBox1", S("禁用该供货商"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("默认供货商"));
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) checks->addWidget(c);
    lay->addLayout(checks);
    auto* bar = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    lay->addLayout(bar);

    // The tick is remembered between dialogs and starts as on when the setting has not been stored
    // yet.
    CheckBox3->setChecked(IniFile::sysSetup().ReadBool(S("F_Set_ProvideAdd"), S("CheckBox3"), true));
    // Listens to clicked rather than toggled, so the setChecked call above does not write the
    // setting back; only a click by the user does.
    connect(CheckBox3, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(S("F_Set_ProvideAdd"), S("CheckBox3"), on);
        ini.save();
    });
    // Proposes a code for a new supplier. The field stays enabled, so the user may type another
    // one; loadForEdit replaces it in modify mode.
    AdvEdit1->setText(Purchasing::GetProvideID(db_));
    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    makeShortcut(this, Qt::Key_F5, [this] { save(); });
    // Needed for the Enter handling in eventFilter; a field left out here would not pass its keys
    // through it.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7}) e->installEventFilter(this);
}

// The mode has no flag of its own: it is read from whether the code field is enabled. Enabling or
// disabling AdvEdit1 elsewhere would therefore change which branch save() takes.
bool TF_Set_ProvideAdd::addMode() const { return AdvEdit1->isEnabled(); }

// Call it after construction and before exec(). It overwrites the proposed code and turns the
// dialog from add mode to modify mode.
void TF_Set_ProvideAdd::loadForEdit(const ResultSet& rows, int row)
{
    const auto v = [&](const char* f) { return rows.at(row, QString::fromLatin1(f)); };
    AdvEdit1->setText(v("Provide_id").toString());
    AdvEdit2->setText(v("Provide_Name").toString());
    AdvEdit3->setText(v("Provide_Linkman").toString());
    AdvEdit4->setText(v("Provide_Tel").toString());
    AdvEdit5->setText(v("Provide_Address").toString());
    AdvEdit6->setText(v("Provide_Qcje").toMoney().format(2));
    AdvEdit7->setText(v("Provide_BZ").toString());
    CheckBox1->setChecked(v("Provide_Stop").toBool());
    CheckBox2->setChecked(v("mr").toBool());
    // Kept apart from the name field, which the user may change, because modifySupplier takes the
    // former name as well as the new one.
    OldProvideName = v("Provide_Name").toString();
    // This is what switches addMode() to false; it also keeps the key of the row from being
    // changed.
    AdvEdit1->setEnabled(false);
    CheckBox3->hide();
    setWindowTitle(S("修改供货商"));
    // The opening debt can be edited only while it equals Provide_Money. With 500.00 in both the
    // field is open; with 500.00 against 300.00 it is locked.
    AdvEdit6->setEnabled(v("Provide_Qcje").toMoney() == v("Provide_Money").toMoney());
}

// Runs from the button, F5 and Enter in the remark. On false the dialog stays open with the
// entries kept; on true it has either closed or been cleared for the next supplier.
bool TF_Set_ProvideAdd::save()
{
    Purchasing::SupplierValues v;
    v.code = AdvEdit1->text();
    v.name = AdvEdit2->text();
    v.linkman = AdvEdit3->text();
    v.tel = AdvEdit4->text();
    v.address = AdvEdit5->text();
    v.remark = AdvEdit7->text();
    // The validator lets an empty text pass, so it becomes 0 before the amount is parsed.
    if (AdvEdit6->text().trimmed().isEmpty()) AdvEdit6->setText(S("0"));
    v.opening = Money::parse(AdvEdit6->text());
    v.stopped = CheckBox1->isChecked();
    v.isDefault = CheckBox2->isChecked();
    QString refusal;
    // An exception and a refusal are separate failures: the first is shown as a failed save with
    // its message, the second as plain information from the Purchasing function.
    try {
        WaitCursor wait;
        const QDateTime now = QDateTime::currentDateTime();
        // The enabled state of the opening debt goes along to modifySupplier, so it knows whether
        // that amount was open to change.
        refusal = addMode() ? Purchasing::addSupplier(db_, v, session().UseName, now)
                            : Purchasing::modifySupplier(db_, v, OldProvideName, AdvEdit6->isEnabled(), session().UseName, now);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // Focus goes to the first missing field, code before name. For other refusals it stays
        // where it was.
        if (v.code.trimmed().isEmpty()) AdvEdit1->setFocus();
        else if (v.name.trimmed().isEmpty()) AdvEdit2->setFocus();
        return false;
    }
    // Continuing applies only to adding; a modified supplier always closes the dialog.
    if (addMode() && CheckBox3->isChecked()) {
        // Taken before the next line puts a new proposed code into the field, since the list must
        // be positioned on the supplier just saved.
        const QString saved = v.code.trimmed();
        AdvEdit1->setText(Purchasing::GetProvideID(db_));
        for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7}) e->clear();
        CheckBox1->setChecked(false);
        CheckBox2->setChecked(false);
        AdvEdit6->setText(S("0"));
        AdvEdit1->setFocus();
        // When the caller set no listScreen, as the picker does not, an open list is still
        // refreshed through the shared pointer; with neither, this step is skipped.
        TF_Set_Provide* list = listScreen ? listScreen : openList().data();
        if (list) list->reopenAt(saved);
        return true;
    }
    // The fields are left filled, because callers read the code from AdvEdit1 after exec()
    // returns.
    accept();
    return true;
}

// Enter moves to the next field, and in the remark it saves. Returning true consumes the key, so
// it does not also reach the dialog's own Enter handling.
bool TF_Set_ProvideAdd::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == AdvEdit7) {
                save();
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    // An opening debt left empty shows as 0.00 when focus leaves. The event then continues to the
    // base class, as the field still needs its own focus handling.
    if (e->type() == QEvent::FocusOut && o == AdvEdit6 && AdvEdit6->text().trimmed().isEmpty()) AdvEdit6->setText(S("0.00"));
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------

TF_Set_Provide::TF_Set_Provide(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_Set_Provide"));
    setWindowTitle(S("供货商设置"));
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(S("供货商编号或名称："), this));
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    Edit1->setMinimumWidth(180);
    bar->addWidget(Edit1);
    CheckBox1 = makeCheck(this, "CheckBox1", S("显示禁用供货商"));
    bar->addWidget(CheckBox1);
    SpeedButton1 = makeButton(this, "SpeedButton1", S("查询"));
    SpeedButton2 = makeButton(this, "SpeedButton2", S("添加"));
    SpeedButton3 = makeButton(this, "SpeedButton3", S("修改"));
    SpeedButton4 = makeButton(this, "SpeedButton4", S("删除"));
    SpeedButton5 = makeButton(this, "SpeedButton5", S("导出"));
    SpeedButton6 = makeButton(this, "SpeedButton6", S("打印"));
    SpeedButton7 = makeButton(this, "SpeedButton7", S("退出"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7})
        bar->addWidget(b);
    bar->addStretch();
    lay->addLayout(bar);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns(supplierColumns(true));
    // reopenAt looks rows up by this same field.
    DBGridEh1->model()->setKeyField(S("Provide_id"));
    DBGridEh1->setFilterRowVisible(true);
    lay->addWidget(DBGridEh1, 1);
    auto* status = new QLabel(S("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status);
    resize(900, 560);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Set_Provide::query);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Set_Provide::addSupplier);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_Set_Provide::editSupplier);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_Set_Provide::deleteSupplier);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_Set_Provide::exportList);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_Set_Provide::printList);
    connect(SpeedButton7, &QPushButton::clicked, this, &QWidget::close);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Set_Provide::query);
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Provide::query);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { editSupplier(); });
    // The shortcuts work only while focus is in this widget or its children, so other screens in
    // the same window can use the same keys.
    makeShortcut(this, Qt::Key_F2, [this] { addSupplier(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { editSupplier(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { deleteSupplier(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { exportList(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F6, [this] { printList(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    // Comes after setColumns, since a stored layout applies to existing columns. The object name
    // is the key under which the destructor saves it.
    DBGridEh1->restoreLayout(objectName());
    openList() = this;
    query();
}

TF_Set_Provide::~TF_Set_Provide()
{
    DBGridEh1->saveLayout(objectName());
}

void TF_Set_Provide::query()
{
    WaitCursor wait;
    // Column filters are dropped before the new rows arrive; otherwise a former filter could hide
    // them, including the row reopenAt wants to find.
    DBGridEh1->model()->clearFilters();
    DBGridEh1->setResultSet(Purchasing::supplierList(db_, Edit1->text(), CheckBox1->isChecked()));
}

void TF_Set_Provide::reopenAt(const QString& code)
{
    query();
    const int r = DBGridEh1->model()->findRow(S("Provide_id"), Value(code));
    // The code may be absent from the new list, for instance when the search text does not match
    // it; the grid then keeps its own position.
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_Set_Provide::addSupplier()
{
    TF_Set_ProvideAdd d(db_, this);
    d.listScreen = this;
    // Covers a save that closes the dialog. While the user keeps adding, save() refreshes this
    // list through listScreen, and leaving with Esc needs no further refresh.
    if (d.exec() == QDialog::Accepted) reopenAt(d.AdvEdit1->text().trimmed());
}

void TF_Set_Provide::editSupplier()
{
    QString code;
    if (editRow(db_, this, DBGridEh1, code)) reopenAt(code);
}

void TF_Set_Provide::deleteSupplier()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString code = DBGridEh1->currentValue(S("Provide_id")).toString();
    // Checked before the question, so the user is not asked to confirm a deletion that will be
    // refused.
    const QString refusal = Purchasing::deleteRefusal(db_, code);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("是否要删除该供货商信息吗?"))) return;
    Purchasing::deleteSupplier(db_, code);
    query();
}

void TF_Set_Provide::exportList()
{
    if (DBGridEh1->rowCount() > 0) exportGrid(*DBGridEh1, this);
}

void TF_Set_Provide::printList()
{
    GridPrintOptions o;
    o.title = S("供货商信息表");
    GridPrinter::preview(*DBGridEh1, o, this);
}

// ---------------------------------------------------------------------------

TF_SelectGhs::TF_SelectGhs(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SelectGhs"));
    setWindowTitle(S("选择供货商"));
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
    AdvEdit1->setToolTip(S("可以输入供货商编号、名称或名称简拼查询。快捷键是：F2"));
    AdvEdit1->installEventFilter(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("供货商编号或名称："), this));
    row->addWidget(AdvEdit1, 1);
    lay->addLayout(row);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns(supplierColumns(false));
    DBGridEh1->model()->setKeyField(S("Provide_id"));
    DBGridEh1->setFilterRowVisible(true);
    lay->addWidget(DBGridEh1, 1);
    auto* status = new QLabel(S("  F2-输入供货商编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出"), this);
    status->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(status);
    resize(780, 480);

    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectGhs::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectGhs::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectGhs::addSupplier);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectGhs::editSupplier);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this] { choose(); });
    // The grid is handed over through a function, as are the search and choose actions.
    connectPickerSearch(AdvEdit1, [this] { SpeedButton6Click(); }, [this] { return DBGridEh1; }, [this] { choose(); });
    // Installed on the inner view, which receives the grid's key presses, so that eventFilter sees
    // Enter there.
    DBGridEh1->view()->installEventFilter(this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, [this] { AdvEdit1->setFocus(); });
    keys->bind(Qt::Key_F3, [this] { SpeedButton6Click(); });
    keys->bind(Qt::Key_F4, [this] { choose(); });
    keys->bind(Qt::Key_F5, [this] { addSupplier(); });
    keys->bind(Qt::Key_F6, [this] { editSupplier(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

void TF_SelectGhs::SpeedButton6Click()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(db_.select(S("exec p_S_SelectGhs :Provide_id"), {AdvEdit1->text()}));
    // Focus returns to the search field so that typing, the arrow keys and Space work straight
    // after each query.
    AdvEdit1->setFocus();
}

// Closes the picker only with a current row, so an accepted picker has a row to read; otherwise it
// stays open.
void TF_SelectGhs::choose()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    accept();
}

// Repeats the query with the text now in the search field, so a supplier that does not match it is
// not found and the position is left alone.
void TF_SelectGhs::reopen(const QString& code)
{
    SpeedButton6Click();
    const int r = DBGridEh1->model()->findRow(S("Provide_id"), Value(code));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_SelectGhs::addSupplier()
{
    TF_Set_ProvideAdd d(db_, this);
    if (d.exec() == QDialog::Accepted) reopen(d.AdvEdit1->text().trimmed());
}

void TF_SelectGhs::editSupplier()
{
    QString code;
    if (editRow(db_, this, DBGridEh1, code)) reopen(code);
}

Value TF_SelectGhs::chosenValue(const QString& field) const
{
    // Without a current row the result is a default Value, so callers need not check the grid
    // first.
    return DBGridEh1->rowCount() && DBGridEh1->currentRow() >= 0 ? DBGridEh1->currentValue(field) : Value();
}

QString TF_SelectGhs::pick(DbConnection& db, QWidget* parent)
{
    TF_SelectGhs picker(db, parent);
    // Runs before exec(), so the dialog opens with its rows already loaded.
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted) return {};
    return picker.chosenValue(S("Provide_id")).toString();
}

bool TF_SelectGhs::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Space chooses the current row, so it cannot be typed into the search text.
        if (o == AdvEdit1 && k->key() == Qt::Key_Space) {
            choose();
            return true;
        }
        // The row count test also protects the clamp below: with no rows its upper bound would be
        // -1, under the lower bound 0, which std::clamp does not allow.
        if (o == AdvEdit1 && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && DBGridEh1->rowCount()) {
            // Moves the grid's row while focus stays in the search field. With 5 rows, Down on row
            // 4 gives 5 and is held at 4; with no current row (-1), Down gives 0.
            DBGridEh1->setCurrent(std::clamp(DBGridEh1->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, DBGridEh1->rowCount() - 1));
            return true;
        }
        if (o == DBGridEh1->view() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            choose();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

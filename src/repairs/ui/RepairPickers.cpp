/*
 * Runs three modal dialogs over one database connection: an editor for new repair items, a picker
 * that stages items for a document, and a staff picker. In the item picker, a search fills the
 * upper grid, choosing a row opens an entry panel, and confirming it stages a line under DocID,
 * which the lower grid then shows; saving hands over everything staged for that DocID. DocID
 * therefore has to be set before anything is staged, reloaded or saved. Both pickers send key
 * presses through an event filter, and both can open an editor and then move the cursor to the
 * record just saved.
 */
#include "RepairPickers.h"

#include "RepairWidgets.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "money/ui/StaffScreens.h"
#include "repairs/RepairItems.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace RepairWidgets;

// ---------------------------------------------------------------------------

TF_SetItemsAdd::TF_SetItemsAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SetItemsAdd"));
    setWindowTitle(S("添加维修项目"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    AdvEdit2->setMaxLength(200);
    AdvEdit3 = amount(this, "AdvEdit3", false, 0);
    // Hours start at 1, so the total equals the hourly charge until the hours are changed.
    AdvEdit3->setValue(Money(1));
    AdvEdit4 = amount(this, "AdvEdit4");
    AdvEdit5 = amount(this, "AdvEdit5");
    AdvEdit6 = makeEdit(this, "AdvEdit6");
    AdvEdit7 = amount(this, "AdvEdit7", true);
    AdvEdit7->setReadOnly(true);
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* g = new QGridLayout;
    int r = 0;
    // The row counter advances only with the second addWidget, so each caption shares a row with
    // its box.
    for (auto [text, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"维修代码：", AdvEdit1}, {"维修名称：", AdvEdit2}, {"标准工时：", AdvEdit3}, {"每工时收费：", AdvEdit4},
             {"提成金额：", AdvEdit5}, {"备    注：", AdvEdit6}, {"维修总费用：", AdvEdit7}}) {
        g->addWidget(caption(this, text), r, 0);
        g->addWidget(w, r++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttons);
    setMinimumWidth(360);

    IniFile ini(IniFile::sysSetup());
    // The box is ticked when the ini file holds no choice yet. The handler below listens to
    // clicked, which setChecked does not emit, so only a user's click writes the setting back.
    CheckBox3->setChecked(ini.ReadBool(S("F_SetItemsAdd"), S("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        IniFile ini(IniFile::sysSetup());
        ini.WriteBool(S("F_SetItemsAdd"), S("CheckBox3"), on);
    });
    // The total is the product of hours and hourly charge, such as 1.5 x 80 = 120. It is for
    // display only: save() does not put it in the item.
    const auto total = [this] { AdvEdit7->setValue(AdvEdit3->value() * AdvEdit4->value()); };
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, total);
    connect(AdvEdit4, &MoneyEdit::valueChanged, this, total);
    connect(Button1, &QPushButton::clicked, this, &TF_SetItemsAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the note, the last box to fill in, moves to the save button without pressing it, so
    // a further key press is needed to save.
    connect(AdvEdit6, &QLineEdit::returnPressed, Button1, [this] { Button1->setFocus(); });
    makeShortcut(this, QKeySequence(Qt::Key_F5), [this] { save(); });
}

void TF_SetItemsAdd::save()
{
    Repairs::NewItem item;
    item.code = AdvEdit1->text();
    item.name = AdvEdit2->text();
    item.hours = AdvEdit3->value();
    item.charge = AdvEdit4->value();
    item.commission = AdvEdit5->value();
    item.note = AdvEdit6->text();
    // addItem reports trouble in two ways: an exception is shown as a failed save, while a
    // non-empty text is a refusal shown as it stands. Either way the dialog stays open with the
    // input intact.
    QString refusal;
    try {
        refusal = Repairs::addItem(db_, item);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (!refusal.isEmpty()) {
        // After the message the focus goes to the name box if the refusal text mentions 名称,
        // otherwise to the code box. Rewording the refusals in addItem can therefore change which
        // box gets the focus.
        messages().info(refusal);
        (refusal.contains(S("名称")) ? AdvEdit2 : AdvEdit1)->setFocus();
        return;
    }
    // The trimmed code is kept because the item picker compares it exactly with R_ID to find the
    // new row.
    saved_ = item.code.trimmed();
    // For the next item only hours, commission and note are reset; code, name and hourly charge
    // stay as typed. The callback runs here because the dialog does not close, so a caller waiting
    // on exec() would not yet know of the save.
    if (CheckBox3->isChecked()) {
        AdvEdit3->setValue(Money(1));
        AdvEdit5->setValue(Money());
        AdvEdit6->clear();
        AdvEdit1->setFocus();
        if (onContinue) onContinue(saved_);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_SelectItems::TF_SelectItems(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SelectItems"));
    setWindowTitle(S("选择维修项目"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setToolTip(S("可以输入维修编号、名称或名称简拼查询"));
    AdvEdit1->setMaxLength(50);
    SpeedButton6 = button(this, "SpeedButton6", "查询");
    SpeedButton1 = button(this, "SpeedButton1", "选中", "快捷键F8");
    SpeedButton4 = button(this, "SpeedButton4", "新增", "快捷键F9");
    SpeedButton3 = button(this, "SpeedButton3", "退出", "快捷键Esc");
    SpeedButton2 = button(this, "SpeedButton2", "保存", "快捷键F5");
    QHBoxLayout* top = searchBar(this, "维修编号或名称：", AdvEdit1, {SpeedButton6, SpeedButton1, SpeedButton4, SpeedButton3, SpeedButton2});

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("维修项目"));
    DBGridEh1->setColumns({col("R_ID", "维修项目代码", 100, "", GridColumn::Footer::Text), col("R_Name", "维修项目名称", 180, "", GridColumn::Footer::Count),
                           col("R_NameShort", "维修简拼", 90), col("Man_Haur", "标准工时", 70, "0.00"), col("R_Expense", "每工时收费", 90, "0.00"),
                           col("R_BZ", "备注", 160)});

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGridEh2 = new DataGrid(PageControl1);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    // The three columns given a final true, sl, ze and bz, are the ones commitStaged knows how to
    // store.
    DBGridEh2->setColumns({col("P_ID", "维修项目代码", 100, "", GridColumn::Footer::Text), col("R_Name", "维修项目名称", 180, "", GridColumn::Footer::Count),
                           col("sl", "标准工时", 80, "0.00", GridColumn::Footer::Sum, true), col("ze", "工时费", 90, "0.00", GridColumn::Footer::Sum, true),
                           col("bz", "备注", 160, "", GridColumn::Footer::None, true)});
    // Auto_ID identifies a staged line; commitStaged and deleteStaged both address lines by it
    // rather than by item code.
    DBGridEh2->model()->setKeyField(S("Auto_ID"));
    DBGridEh2->setCommitHandler([this](const GridEdit& e) { return commitStaged(e); });
    DBGridEh2->setReloadHandler([this] { reloadStaged(); });
    DBGridEh3 = new DataGrid(PageControl1);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    DBGridEh3->setColumns({col("P_ID", "维修项目编号", 100), col("R_Name", "维修项目名称", 160), col("Date_Time", "销售日期", 130),
                           col("Dj", "销售价格", 80, "0.00"), col("Sl", "销售数量", 70, "0.00"), col("ze", "总金额", 80, "0.00"),
                           col("bz", "备注", 120)});
    PageControl1->addTab(DBGridEh2, S("已选择的维修项目"));
    PageControl1->addTab(DBGridEh3, S("该客户维修记录"));
    auto* staged = new QAction(S("删除该项目"), DBGridEh2);
    DBGridEh2->view()->addAction(staged);
    // With this policy Qt builds the right-click menu from the actions added to the view, so the
    // delete action needs no menu code of its own.
    DBGridEh2->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(staged, &QAction::triggered, this, &TF_SelectItems::deleteStaged);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setAutoFillBackground(true);
    AdvEdit2 = amount(Panel1, "AdvEdit2");
    AdvEdit3 = amount(Panel1, "AdvEdit3");
    AdvEdit4 = amount(Panel1, "AdvEdit4");
    AdvEdit4->setReadOnly(true);
    auto* ok = makeButton(Panel1, "Button1", S("确定"));
    auto* cancel = makeButton(Panel1, "Button2", S("取消"));
    auto* ph = new QHBoxLayout(Panel1);
    ph->addWidget(new QLabel(S("标准工时："), Panel1));
    ph->addWidget(AdvEdit2);
    ph->addWidget(new QLabel(S("每工时收费："), Panel1));
    ph->addWidget(AdvEdit3);
    ph->addWidget(new QLabel(S("工时费："), Panel1));
    ph->addWidget(AdvEdit4);
    ph->addWidget(ok);
    ph->addWidget(cancel);
    // The entry panel stays hidden until choose() fills it for a row.
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 3);
    v->addWidget(Panel1);
    v->addWidget(PageControl1, 2);
    resize(780, 560);

    DBGridEh1->keepLayout(S("F_SelectItems"));
    DBGridEh2->keepLayout(S("F_SelectItems"));
    DBGridEh3->keepLayout(S("F_SelectItems"));

    // Recomputes the fee whenever hours or charge change, such as 2 x 60 = 120. The fee box is
    // read-only, so what confirmEntry passes on follows from the other two boxes.
    const auto fee = [this] { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit3->value()); };
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, fee);
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, fee);
    connect(ok, &QPushButton::clicked, this, &TF_SelectItems::confirmEntry);
    // Cancelling only hides the panel. Nothing has been staged yet, and the next choose()
    // overwrites the boxes.
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectItems::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectItems::choose);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectItems::addItem);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectItems::save);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { choose(); });
    makeShortcut(this, QKeySequence(Qt::Key_F8), [this] { choose(); });
    makeShortcut(this, QKeySequence(Qt::Key_F5), [this] { save(); });
    // These filters feed eventFilter below. For the grid the filter sits on its inner view, the
    // widget that receives the keys.
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);
    AdvEdit3->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
}

TF_SelectItems::~TF_SelectItems() = default;

// Closes both ways to change a fee: the charge box in the panel and the ze column of the staged
// grid. Hours stay editable. The columns are copied, changed and set again as a whole. With the
// charge box disabled, Enter in the hours box confirms at once.
void TF_SelectItems::setFeeLocked(bool locked)
{
    feeLocked_ = locked;
    AdvEdit3->setEnabled(!locked);
    std::vector<GridColumn> cols = DBGridEh2->columns();
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("ze")) c.readOnly = locked;
    DBGridEh2->setColumns(cols);
}

void TF_SelectItems::setCustomerHistory(const QString& customerName)
{
    // A blank name leaves the history grid as it is and runs no query.
    if (customerName.trimmed().isEmpty()) return;
    // The inner join drops lines whose item is no longer in RepairBasic. The newest lines come
    // first, and at most 200 are fetched.
    DBGridEh3->setResultSet(db_.select(S("select s.P_ID, r.R_Name, s.Date_Time, s.Dj, s.Sl, s.ze, s.bz from StockChange s"
                                         " join RepairBasic r on r.R_ID = s.P_ID where s.Zt = 6 and s.wx_zt = 1 and s.DW_Name = :v0"
                                         " order by s.Date_Time desc LIMIT 200"),
                                       {customerName.trimmed()}));
}

void TF_SelectItems::SpeedButton6Click()
{
    DBGridEh1->setResultSet(Repairs::searchItems(db_, AdvEdit1->text()));
    // Making the first hit current lets it be chosen straight away, while the focus returns to the
    // search box for another query.
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrent(0);
    AdvEdit1->setFocus();
}

void TF_SelectItems::reloadStaged()
{
    // The cursor is restored by position, not by key. With five lines, deleting the one at index 2
    // puts the cursor on the line that moved up into index 2; deleting the one at index 4 leaves
    // four rows, so the bounds check skips the restore.
    const int row = DBGridEh2->currentRow();
    DBGridEh2->setResultSet(Repairs::stagedItems(db_, DocID));
    if (row >= 0 && row < DBGridEh2->rowCount()) DBGridEh2->setCurrent(row);
}

void TF_SelectItems::choose()
{
    if (DBGridEh1->currentRow() < 0) return;
    AdvEdit2->setValue(DBGridEh1->currentValue(S("Man_Haur")).toMoney());
    AdvEdit3->setValue(DBGridEh1->currentValue(S("R_Expense")).toMoney());
    // Sets the fee directly as well, so it is right even if neither setValue above reports a
    // change.
    AdvEdit4->setValue(AdvEdit2->value() * AdvEdit3->value());
    Panel1->show();
    AdvEdit2->setFocus();
    AdvEdit2->selectAll();
}

void TF_SelectItems::confirmEntry()
{
    if (DBGridEh1->currentRow() < 0) return;
    try {
        Repairs::stageItem(db_, DocID, DBGridEh1->currentValue(S("R_ID")).toString(), AdvEdit2->value(), AdvEdit3->value(),
                           AdvEdit4->value(), session().UseName);
    } catch (const std::exception& e) {
        // On failure the panel stays open with its values, so the entry can be corrected and
        // confirmed again.
        messages().info(QString::fromUtf8(e.what()));
        return;
    }
    reloadStaged();
    // Comes after reloadStaged, which would otherwise leave the cursor on the line that was
    // current before.
    DBGridEh2->setCurrent(DBGridEh2->rowCount() - 1);
    Panel1->hide();
    AdvEdit1->setFocus();
}

void TF_SelectItems::addItem()
{
    if (!CheckPopedom(Rights::Setup, 8)) return;
    TF_SetItemsAdd editor(db_, this);
    // While the editor stays open for more items, each save refreshes the search behind it.
    // Leaving it afterwards with Esc returns at the next check, which is fine because the list is
    // already up to date.
    editor.onContinue = [this](const QString&) { SpeedButton6Click(); };
    if (editor.exec() != QDialog::Accepted) return;
    SpeedButton6Click();
    // currentValue reads only the current row, so the search has to move the cursor along. It
    // stops on the saved code; if the present search text does not bring that item up, the cursor
    // ends on the last row visited.
    for (int r = 0; r < DBGridEh1->model()->shownCount(); ++r) {
        DBGridEh1->setCurrent(r);
        if (DBGridEh1->currentValue(S("R_ID")).toString() == editor.savedCode()) break;
    }
}

void TF_SelectItems::deleteStaged()
{
    if (DBGridEh2->rowCount() == 0) return;
    if (!messages().question(S("是否要删除该维修项目?"))) return;
    Repairs::deleteStaged(db_, DBGridEh2->currentValue(S("Auto_ID")).toInt());
    reloadStaged();
}

// Stores one edited cell of the staged grid. Hours and fee are passed as money values, and every
// other field is taken as the note, so a further editable column needs its own branch before the
// else.
bool TF_SelectItems::commitStaged(const GridEdit& e)
{
    const int64_t key = e.autoId.toInt();
    if (e.field == QLatin1String("sl")) Repairs::setStagedHours(db_, key, e.value.toMoney());
    else if (e.field == QLatin1String("ze")) Repairs::setStagedFee(db_, key, e.value.toMoney());
    else Repairs::setStagedNote(db_, key, e.text);
    return true;
}

void TF_SelectItems::save()
{
    // The lambda folds three outcomes into one string: empty means saved, "-" means an exception
    // whose message has already been shown, and other text is a refusal still to be shown. Both
    // returns must have the same type for the lambda to compile.
    const QString refusal = [&] {
        try {
            return Repairs::saveStaged(db_, DocID, session().UseName);
        } catch (const std::exception& e) {
            messages().saveFailed(QString::fromUtf8(e.what()));
            return QString(S("-"));
        }
    }();
    if (refusal == QLatin1String("-")) return;
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // A refusal brings the staged list to the front, in case the history tab is open, and puts
        // the cursor in the search box.
        PageControl1->setCurrentIndex(0);
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

bool TF_SelectItems::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // The shared search and grid keys are tried first; only keys they leave alone reach the
        // panel boxes.
        if (pickerKey(o, k, AdvEdit1, DBGridEh1, [this] { SpeedButton6Click(); }, [this] { choose(); })) return true;
        // Enter walks from hours to charge and then confirms, skipping the charge box when it is
        // locked. Returning true uses up the key, which could otherwise go on to the dialog and
        // press a default button.
        if (o == AdvEdit2 && enter) {
            if (AdvEdit3->isEnabled()) AdvEdit3->setFocus();
            else confirmEntry();
            return true;
        } else if (o == AdvEdit3 && enter) {
            confirmEntry();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------

TF_SelectYG::TF_SelectYG(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_SelectYG"));
    setWindowTitle(S("选择员工"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setToolTip(S("可以输入员工编号、名称或名称简拼查询。快捷键是：F2"));
    AdvEdit1->setMaxLength(50);
    AdvEdit1->setMinimumWidth(160);
    SpeedButton6 = button(this, "SpeedButton6", "查询", "快捷键是：F3");
    SpeedButton1 = button(this, "SpeedButton1", "选中", "快捷键是：F4");
    SpeedButton2 = button(this, "SpeedButton2", "新增", "快捷键是：F5");
    SpeedButton4 = button(this, "SpeedButton4", "修改", "快捷键是：F6");
    SpeedButton3 = button(this, "SpeedButton3", "退出", "快捷键是：Esc");
    QHBoxLayout* top = searchBar(this, "员工编号或名称：", AdvEdit1, {SpeedButton6, SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3});
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("员工"));
    DBGridEh1->setColumns({col("Personnel_id", "员工编号", 90, "", GridColumn::Footer::Text),
                           col("Personnel_Name", "员工姓名", 110, "", GridColumn::Footer::Count), col("Personnel_Section", "所在部门", 110),
                           col("Personnel_Group", "班组", 90), col("Personnel_BZ", "备注", 160)});
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 1);
    resize(640, 420);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_SelectYG::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SelectYG::choose);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_SelectYG::addStaff);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_SelectYG::editStaff);
    connect(SpeedButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { choose(); });
    // F5 adds an employee here, whereas in the other two dialogs it saves.
    makeShortcut(this, QKeySequence(Qt::Key_F2), [this] { AdvEdit1->setFocus(); });
    makeShortcut(this, QKeySequence(Qt::Key_F3), [this] { SpeedButton6Click(); });
    makeShortcut(this, QKeySequence(Qt::Key_F4), [this] { choose(); });
    makeShortcut(this, QKeySequence(Qt::Key_F5), [this] { addStaff(); });
    makeShortcut(this, QKeySequence(Qt::Key_F6), [this] { editStaff(); });
    AdvEdit1->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
}

void TF_SelectYG::SpeedButton6Click()
{
    DBGridEh1->setResultSet(Repairs::searchStaff(db_, AdvEdit1->text()));
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrent(0);
    AdvEdit1->setFocus();
}

// Runs the search again with the text still in the box, then steps the cursor to the given id. An
// employee the search text does not match is not found, and the cursor then rests on the last row.
void TF_SelectYG::reloadAt(const QString& id)
{
    SpeedButton6Click();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        DBGridEh1->setCurrent(r);
        if (DBGridEh1->currentValue(S("Personnel_id")).toString() == id) return;
    }
}

void TF_SelectYG::choose()
{
    // Closing with OK needs at least one row, since chosenName() reads the grid's current row
    // after the dialog has closed.
    if (DBGridEh1->rowCount() > 0) accept();
}

QString TF_SelectYG::chosenName() const { return DBGridEh1->currentValue(S("Personnel_Name")).toString(); }

void TF_SelectYG::addStaff()
{
    TF_Set_PersonnelAdd dialog(db_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog object outlives exec(), so its number box can still be read; it is trimmed before
    // being compared with the ids in the grid.
    reloadAt(dialog.AdvEdit1->text().trimmed());
}

void TF_SelectYG::editStaff()
{
    if (DBGridEh1->rowCount() == 0) return;
    const QString id = DBGridEh1->currentValue(S("Personnel_id")).toString();
    // The record is read afresh because the grid has no Personnel_Stop column. If the employee has
    // been deleted in the meantime, the result is empty and the method ends quietly.
    const ResultSet row = db_.select(S("select Personnel_id, Personnel_Name, Personnel_Section, Personnel_Stop, Personnel_BZ"
                                       " from PersonnelBasic where Personnel_id = :v0"),
                                     {id});
    if (row.isEmpty()) return;
    TF_Set_PersonnelAdd dialog(db_, this);
    dialog.loadForEdit(row, 0);
    // The same dialog serves for adding and editing, so its check box is hidden and its title
    // replaced for an edit.
    dialog.CheckBox3->hide();
    dialog.setWindowTitle(S("修改员工"));
    // Takes the name as stored before the edit; it has to be set before exec() for the dialog to
    // have it while saving.
    dialog.OldName = row.at(0, "Personnel_Name").toString();
    if (dialog.exec() != QDialog::Accepted) return;
    reloadAt(id);
}

bool TF_SelectYG::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (pickerKey(o, k, AdvEdit1, DBGridEh1, [this] { SpeedButton6Click(); }, [this] { choose(); })) return true;
    }
    return QDialog::eventFilter(o, e);
}

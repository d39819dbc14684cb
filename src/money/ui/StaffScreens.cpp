/*
 * Lets the user maintain employees: a searchable list opens one dialog to add or change an
 * employee and another to set how that employee earns commission. The list passes the dialogs a
 * result set and a source row, they write through Staff and Commission, and after an accepted
 * dialog the list queries again and looks for the same employee number. Control state doubles as
 * program state: a disabled number box means editing, and the current page of the stack is the
 * commission mode. Tiers are edited in memory and reach the database only when the commission
 * dialog is saved.
 */
#include "StaffScreens.h"

#include "money/Staff.h"

#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ShellLook.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>


namespace {

// The literals here hold Chinese text, so they are decoded explicitly as UTF-8 instead of relying
// on a default conversion.
QString S(const char* s) { return QString::fromUtf8(s); }

QLabel* label(QWidget* parent, const char* text) { return new QLabel(S(text), parent); }

}  // namespace

// ---------------------------------------------------------------------------
// The employee dialog.

TF_Set_PersonnelAdd::TF_Set_PersonnelAdd(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_PersonnelAdd"));
    setWindowTitle(S("添加员工"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    AdvEdit3 = makeEdit(this, "AdvEdit3");
    AdvEdit5 = makeEdit(this, "AdvEdit5");
    limitToColumn(AdvEdit1, db_, S("PersonnelBasic"), S("Personnel_id"));
    limitToColumn(AdvEdit2, db_, S("PersonnelBasic"), S("Personnel_Name"));
    limitToColumn(AdvEdit3, db_, S("PersonnelBasic"), S("Personnel_Section"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("是否禁用该员工"));
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    AdvComboBox1->setEditable(true);
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    CheckBox3->setChecked(true);
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));

    auto* form = new QFormLayout;
    form->addRow(S("员工编号："), AdvEdit1);
    form->addRow(S("员工姓名："), AdvEdit2);
    form->addRow(S("所在部门："), AdvEdit3);
    // Kept as a member because showBranch() has to hide the caption together with its combo box;
    // hiding the box alone would leave the caption standing in the form.
    branchLabel = label(this, "所属分店：");
    form->addRow(branchLabel, AdvComboBox1);
    form->addRow(QString(), CheckBox1);
    form->addRow(S("备    注："), AdvEdit5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    // While the branch row is hidden, save() takes the branch from the session instead of the
    // combo box.
    showBranch(false);

    connect(Button1, &QPushButton::clicked, this, &TF_Set_PersonnelAdd::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { save(); });
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, AdvComboBox1, AdvEdit5}, Button1, this);

    rememberControls(this, {CheckBox3});
    // A new record starts with a proposed number. loadForEdit() overwrites it when the dialog is
    // used for an existing employee.
    AdvEdit1->setText(textOrSaid([this] { return Staff::NextPersonnelId(db_); }));
    setFixedWidth(380);
}

// The enabled state of the number box is the only record of the dialog's mode. loadForEdit()
// disables the box, and save() passes the negated result to Staff::saveRecord() as its new-record
// flag, so disabling the box for some other reason would turn an addition into a change.
bool TF_Set_PersonnelAdd::editing() const { return !AdvEdit1->isEnabled(); }

// Visibility is also the switch that loadForEdit() and save() test before using the combo box, so
// call this before loadForEdit(); a branch shown later would not have been filled from the row.
void TF_Set_PersonnelAdd::showBranch(bool shown)
{
    AdvComboBox1->setVisible(shown);
    branchLabel->setVisible(shown);
}

// Turns the add dialog into an edit dialog for one employee. The row counts in the result set, not
// in the grid as displayed, so callers convert it with sourceRow() first.
void TF_Set_PersonnelAdd::loadForEdit(const ResultSet& rows, int row)
{
    AdvEdit1->setText(rows.at(row, "Personnel_id").toString());
    AdvEdit2->setText(rows.at(row, "Personnel_Name").toString());
    AdvEdit3->setText(rows.at(row, "Personnel_Section").toString());
    CheckBox1->setChecked(rows.at(row, "Personnel_Stop").toBool());
    AdvEdit5->setText(rows.at(row, "Personnel_BZ").toString());
    // isVisibleTo() asks whether the box would show once the dialog does. isVisible() would be
    // false here, because loading happens before exec() puts the dialog on screen.
    if (AdvComboBox1->isVisibleTo(this)) AdvComboBox1->setCurrentText(rows.at(row, "Chain_Name").toString());
    // Besides locking the key of the record, this is what makes editing() return true.
    AdvEdit1->setEnabled(false);
    // Hiding the box also switches off the continue branch in save(), which tests visibility as
    // well as the tick, so a change always ends by closing the dialog.
    CheckBox3->hide();
    setWindowTitle(S("修改员工"));
    // The name box may be edited, so the name as loaded is kept apart and handed to
    // Staff::saveRecord() along with the new one.
    OldName = rows.at(row, "Personnel_Name").toString();
}

// Works in stages: collect the boxes, let Staff::checkRecord() refuse, write, then either prepare
// the next employee or close. Each failure shows a message and returns with the dialog open and
// the input intact.
void TF_Set_PersonnelAdd::save()
{
    Staff::PersonnelRecord r;
    r.Personnel_id = AdvEdit1->text();
    r.Personnel_Name = AdvEdit2->text();
    r.Personnel_Section = AdvEdit3->text();
    r.Personnel_Stop = CheckBox1->isChecked();
    r.Personnel_BZ = AdvEdit5->text();
    const bool branchShown = AdvComboBox1->isVisibleTo(this);
    r.Chain_Name = branchShown ? AdvComboBox1->currentText().trimmed() : session().ChainName;
    const Staff::Refusal refusal = Staff::checkRecord(r, branchShown);
    // The order must match the box index in the refusal: 0 is the number, 1 the name, 2 the
    // branch. A refusal with box 1 therefore puts the focus on the name.
    QWidget* boxes[3] = {AdvEdit1, AdvEdit2, AdvComboBox1};
    if (refusal.refused()) {
        messages().info(refusal.message);
        boxes[refusal.box]->setFocus();
        return;
    }
    Staff::SaveResult result;
    try {
        // Scoped to the try block, so the wait cursor object is destroyed before the handler below
        // shows its message.
        WaitCursor wait;
        result = Staff::saveRecord(db_, r, !editing(), OldName);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    // A result other than Saved is an answer, not an exception. IdExists sends the user back to
    // the number box; other results send them to the name box.
    if (result != Staff::SaveResult::Saved) {
        messages().info(Staff::saveMessage(result));
        (result == Staff::SaveResult::IdExists ? AdvEdit1 : AdvEdit2)->setFocus();
        return;
    }
    if (CheckBox3->isVisibleTo(this) && CheckBox3->isChecked()) {
        // Copied before the next line replaces the number box with a fresh proposal; the list
        // needs the number just saved to find its row.
        const QString saved = r.Personnel_id.trimmed();
        AdvEdit1->setText(textOrSaid([this] { return Staff::NextPersonnelId(db_); }));
        // Department and branch are left as they are, so several people of one department can be
        // entered in a row.
        AdvEdit2->clear();
        AdvEdit5->clear();
        CheckBox1->setChecked(false);
        AdvEdit1->setFocus();
        // Lets the list refresh while this dialog stays open. The callback is optional, hence the
        // test.
        if (onContinue) onContinue(saved);
        return;
    }
    // The number box still holds the saved number here, and the list reads it from the dialog
    // after exec() returns.
    accept();
}

// ---------------------------------------------------------------------------
// Commission settings.

namespace {

const char* const kModePages[5] = {"该员工不参与任何提成", nullptr, nullptr, nullptr, nullptr};

// Both tier lists share these columns and differ only in the heading of the value column. The
// field names must stay equal to those showTiers() gives its result set.
DataGrid* tierList(QWidget* parent, const char* name, const char* valueTitle)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(S(name));
    g->setColumns({GridColumn::of("Tc_SX", "等级上限", 90, "0.00"), GridColumn::of("Tc_XX", "等级下限", 90, "0.00"),
                   GridColumn::of("Tc_JE", valueTitle, 90, "0.00"), GridColumn::of("Tc_bz", "提成说明", 220)});
    return g;
}

}  // namespace

TF_ygtc::TF_ygtc(DbConnection& db, const ResultSet& rows, int row, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_ygtc"));
    setWindowTitle(S("员工提成设置"));
    // Number and name are copied out of the row because save() needs them later, while the result
    // set is only a constructor argument.
    id_ = rows.at(row, "Personnel_id").toString();
    name_ = rows.at(row, "Personnel_Name").toString();

    auto* info = new QGroupBox(S("员工信息"), this);
    Label4 = new QLabel(id_, info);
    Label5 = new QLabel(name_, info);
    Label6 = new QLabel(rows.at(row, "Personnel_Section").toString(), info);
    auto* ig = new QHBoxLayout(info);
    ig->addWidget(label(info, "员工编号："));
    ig->addWidget(Label4);
    ig->addSpacing(20);
    ig->addWidget(label(info, "员工姓名："));
    ig->addWidget(Label5);
    ig->addSpacing(20);
    ig->addWidget(label(info, "所在部分："));
    ig->addWidget(Label6);
    ig->addStretch();

    auto* radios = new QGridLayout;
    // Display order of the buttons, not the numeric order of the modes: tier amount (mode 4) comes
    // before profit percent (mode 3).
    const int order[5] = {Commission::StaffTcNone, Commission::StaffTcByGoods, Commission::StaffTcTierPercent,
                          Commission::StaffTcTierAmount, Commission::StaffTcProfitPercent};
    // Buttons are stored under their mode but placed by position, three to a row. At i = 3 the
    // mode is 4, so the button is Radio[4], named RadioButton5, and sits in row 1, column 0.
    for (int i = 0; i < 5; ++i) {
        const int m = order[i];
        Radio[m] = new QRadioButton(Commission::modeCaption(m), this);
        Radio[m]->setObjectName(QStringLiteral("RadioButton%1").arg(m + 1));
        radios->addWidget(Radio[m], i / 3, i % 3);
        // toggled fires for the button being switched off as well, so only the one switched on
        // sets the mode.
        connect(Radio[m], &QRadioButton::toggled, this, [this, m](bool on) {
            if (on) setMode(m);
        });
    }

    GroupBox2 = new QGroupBox(this);
    Pages = new QStackedWidget(GroupBox2);
    auto* gl = new QVBoxLayout(GroupBox2);
    gl->addWidget(Pages);
    // Mode 0.
    auto* none = new QWidget(Pages);
    auto* nl = new QVBoxLayout(none);
    nl->addWidget(label(none, kModePages[0]));
    nl->addStretch();
    // Mode 1.
    auto* goods = new QWidget(Pages);
    auto* gdl = new QVBoxLayout(goods);
    auto* explain = label(goods,
                          "按商品销售提成是指：在添加商品基本信息的时候，可以对该商品进行提成设置，\n"
                          "提成的方式有 不提成、按消费件数提成、按消费额提成、按消费利润提成。\n"
                          "当该员工销售了该商品就可以根据相应的提成方式得到提成。\n"
                          "该提成方式是根据不同的商品可以有不同的提成，比较灵活的特点。");
    gdl->addWidget(explain);
    gdl->addWidget(label(goods, "商品的提成方式在：系统设置-->商品设置-->添加或修改商品中设置"));
    gdl->addStretch();
    // Modes 2 and 4: tier lists with their buttons.
    auto tierPage = [this](DataGrid*& grid, const char* name, const char* title, int kind) {
        auto* page = new QWidget(Pages);
        grid = tierList(page, name, title);
        // Gives the grid an empty result set at once, since only the list of the stored mode is
        // filled when the dialog opens.
        grid->setResultSet(ResultSet());
        auto* add = makeButton(page, kind == 0 ? "Button3" : "Button6", S("添加"));
        auto* change = makeButton(page, kind == 0 ? "Button4" : "Button7", S("修改"));
        auto* del = makeButton(page, kind == 0 ? "Button5" : "Button8", S("删除"));
        auto* bl = new QVBoxLayout;
        bl->addWidget(add);
        bl->addWidget(change);
        bl->addWidget(del);
        bl->addStretch();
        auto* pl = new QHBoxLayout(page);
        pl->addWidget(grid, 1);
        pl->addLayout(bl);
        // Both pages connect to the same three slots. These work out which list is meant from the
        // visible page through tierKind(), so no kind is passed along.
        connect(add, &QPushButton::clicked, this, &TF_ygtc::addTier);
        connect(change, &QPushButton::clicked, this, &TF_ygtc::changeTier);
        connect(del, &QPushButton::clicked, this, &TF_ygtc::deleteTier);
        connect(grid, &DataGrid::rowDoubleClicked, this, [this](int) { changeTier(); });
        return page;
    };
    QWidget* percent = tierPage(PercentGrid, "DBGridEh1", "提成比例(%)", Commission::TierPercent);
    // Mode 3.
    auto* profit = new QWidget(Pages);
    auto* prl = new QHBoxLayout(profit);
    ProfitRate = new MoneyEdit(profit);
    ProfitRate->setObjectName(S("AdvEdit1"));
    ProfitRate->setMaximumWidth(90);
    prl->addWidget(label(profit, "按销售利润的"));
    prl->addWidget(ProfitRate);
    prl->addWidget(label(profit, "%提成"));
    prl->addStretch();
    QWidget* amount = tierPage(AmountGrid, "DBGridEh2", "提成金额", Commission::TierAmount);
    // The order of adding fixes the page index, and that index is the mode: none 0, goods 1,
    // percent 2, profit 3, amount 4. Inserting or swapping a page would change what mode() returns
    // and what save() stores.
    Pages->addWidget(none);
    Pages->addWidget(goods);
    Pages->addWidget(percent);
    Pages->addWidget(profit);
    Pages->addWidget(amount);

    // The tier panel, over the page while a tier is entered.
    Panel1 = new QFrame(GroupBox2);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setAutoFillBackground(true);
    auto* pg = new QGridLayout(Panel1);
    const char* captions[2] = {"等级上限：", "等级下限："};
    for (int i = 0; i < 3; ++i) {
        TierEdit[i] = new MoneyEdit(Panel1);
        TierEdit[i]->setObjectName(QStringLiteral("AdvEdit%1").arg(i + 2));
        // The first two captions are fixed. The third label is kept in TierValueLabel because its
        // text depends on the kind of tier being entered.
        pg->addWidget(i < 2 ? label(Panel1, captions[i]) : (TierValueLabel = label(Panel1, "提成比例：")), i, 0);
        pg->addWidget(TierEdit[i], i, 1);
    }
    TierUnitLabel = label(Panel1, "%");
    pg->addWidget(TierUnitLabel, 2, 2);
    auto* tierSave = makeButton(Panel1, "Button9", S("保存"));
    auto* tierCancel = makeButton(Panel1, "Button10", S("取消"));
    pg->addWidget(tierSave, 3, 0);
    pg->addWidget(tierCancel, 3, 1);
    Panel1->hide();
    connect(tierSave, &QPushButton::clicked, this, &TF_ygtc::saveTier);
    connect(tierCancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    new EnterChain({TierEdit[0], TierEdit[1], TierEdit[2]}, tierSave, this);
    // Moving the focus elsewhere in this dialog abandons the tier being entered. A null widget
    // (the application lost focus) or one in another window, such as a message box, leaves the
    // panel open, so a refusal in saveTier() does not discard the input.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Panel1->isVisible() && now && now->window() == this && !Panel1->isAncestorOf(now)) Panel1->hide();
    });

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this, &TF_ygtc::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { save(); });

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addLayout(radios);
    lay->addWidget(GroupBox2, 1);
    lay->addLayout(buttons);

    // The stored mode and its tiers or rate.
    const int stored = std::clamp(int(rows.at(row, "Personnel_Tc").toInt()), 0, 4);
    if (stored == Commission::StaffTcTierPercent || stored == Commission::StaffTcTierAmount) {
        const int kind = stored == Commission::StaffTcTierPercent ? Commission::TierPercent : Commission::TierAmount;
        // Only the list of the stored mode is read. The other one starts empty if the user
        // switches to it.
        tiers_[kind] = Commission::tiersOf(db_, id_);
        showTiers(kind);
    }
    if (stored == Commission::StaffTcProfitPercent) ProfitRate->setValue(rows.at(row, "Personnel_Tc_Je").toMoney());
    setMode(stored);
    Radio[stored]->setChecked(true);
    resize(680, 400);
}

// The stack's current page is the one place where the mode is held; tierKind() and save() read it
// from here.
int TF_ygtc::mode() const { return Pages->currentIndex(); }

// Reached from the radio buttons and from the constructor, and brings page, title and button into
// line.
void TF_ygtc::setMode(int m)
{
    Pages->setCurrentIndex(m);
    GroupBox2->setTitle(Commission::modeCaption(m));
    // Checking the button emits toggled, which calls this method once more. The test ends the
    // round there, because by then the button is already checked.
    if (!Radio[m]->isChecked()) Radio[m]->setChecked(true);
    // A panel left open would otherwise apply its values to the list of the newly chosen mode,
    // since saveTier() asks for the kind only when it runs.
    Panel1->hide();
}

// Modes without tiers also give TierPercent, so the answer means something only while one of the
// two tier pages is showing.
int TF_ygtc::tierKind() const { return mode() == Commission::StaffTcTierAmount ? Commission::TierAmount : Commission::TierPercent; }

// Rebuilds the grid from tiers_ in vector order. Row n of the result set is therefore element n of
// tiers_[kind], which changeTier() and deleteTier() depend on; call this after every change to the
// vector.
void TF_ygtc::showTiers(int kind)
{
    ResultSet rs({{S("Tc_SX"), S("MONEY")}, {S("Tc_XX"), S("MONEY")}, {S("Tc_JE"), S("MONEY")}, {S("Tc_bz"), S("TEXT")}});
    for (const Commission::Tier& t : tiers_[kind]) rs.addRow({Value(t.Tc_SX), Value(t.Tc_XX), Value(t.Tc_JE), Value(t.Tc_bz)});
    tierGrid(kind)->setResultSet(std::move(rs));
}

void TF_ygtc::showPanel(bool changing)
{
    const bool percent = tierKind() == Commission::TierPercent;
    TierValueLabel->setText(percent ? S("提成比例：") : S("提成金额："));
    TierUnitLabel->setText(percent ? S("%") : S("元"));
    // The new captions can change the size the panel needs, so it is resized before being centred.
    // In a group box 600 wide, a panel 240 wide lands at x = (600 - 240) / 2 = 180.
    Panel1->adjustSize();
    Panel1->move((GroupBox2->width() - Panel1->width()) / 2, (GroupBox2->height() - Panel1->height()) / 2);
    Panel1->show();
    Panel1->raise();
    // Takes the focus into the panel, so the focus handler in the constructor sees a child of the
    // panel and leaves it open.
    TierEdit[0]->setFocus();
    TierEdit[0]->selectAll();
    (void)changing;
}

void TF_ygtc::addTier()
{
    // -1 marks a new tier, which saveTier() appends to the list.
    changing_ = -1;
    for (MoneyEdit* e : TierEdit) e->setValue(Money());
    showPanel(false);
}

void TF_ygtc::changeTier()
{
    DataGrid* grid = tierGrid(tierKind());
    if (grid->currentRow() < 0) return;
    // The grid's current row is mapped to the source row, because that is the position in tiers_.
    // saveTier() later writes back to this index.
    changing_ = grid->model()->sourceRow(grid->currentRow());
    const Commission::Tier& t = tiers_[tierKind()][size_t(changing_)];
    TierEdit[0]->setValue(t.Tc_SX);
    TierEdit[1]->setValue(t.Tc_XX);
    TierEdit[2]->setValue(t.Tc_JE);
    showPanel(true);
}

// Removes the tier from the in-memory list without asking. Leaving the dialog with Esc or the exit
// button discards the removal, as nothing is stored before save().
void TF_ygtc::deleteTier()
{
    const int kind = tierKind();
    DataGrid* grid = tierGrid(kind);
    if (grid->currentRow() < 0) return;
    tiers_[kind].erase(tiers_[kind].begin() + grid->model()->sourceRow(grid->currentRow()));
    showTiers(kind);
}

// Takes the panel's values into the in-memory list. Commission::checkTier() sees only the two
// limits; if it refuses, the panel stays open for correction.
void TF_ygtc::saveTier()
{
    const QString refusal = Commission::checkTier(TierEdit[0]->value(), TierEdit[1]->value());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        TierEdit[0]->setFocus();
        return;
    }
    const int kind = tierKind();
    const Commission::Tier t = Commission::makeTier(TierEdit[0]->value(), TierEdit[1]->value(), TierEdit[2]->value(),
                                                    Commission::TierKind(kind));
    // An index inside the list replaces that tier; -1, or a position the list no longer has,
    // appends. With three tiers, 2 replaces the last one and 3 would add a fourth.
    if (changing_ >= 0 && changing_ < int(tiers_[kind].size()))
        tiers_[kind][size_t(changing_)] = t;
    else
        tiers_[kind].push_back(t);
    showTiers(kind);
    Panel1->hide();
}

// Stores mode, rate and tiers in one call. On an exception the dialog stays open with its tiers
// still in memory, so the user can try again.
void TF_ygtc::save()
{
    const int m = mode();
    try {
        WaitCursor wait;
        // The rate and a tier list are passed whatever the mode is. Mode 4 sends tiers_[1], the
        // amounts; the other modes send tiers_[0], the percentages.
        Commission::save(db_, id_, name_, m, ProfitRate->value(), m == Commission::StaffTcTierAmount ? tiers_[1] : tiers_[0]);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------
// The employee list.

TF_Set_Personnel::TF_Set_Personnel(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_Set_Personnel"));
    setWindowTitle(S("员工设置"));

    // Captions, actions and keys are parallel arrays joined by index, so a new button needs an
    // entry at the same position in each, and the array sizes and loop limit must follow.
    const char* captions[7] = {"添加员工(F2)", "修改员工(F3)", "删除员工(F4)", "导出员工(F5)", "打印(F6)", "设置提成(F7)", "退出(Esc)"};
    const std::function<void()> actions[7] = {[this] { addClick(); },    [this] { editClick(); },       [this] { deleteClick(); },
                                              [this] { exportClick(); }, [this] { printClick(); },      [this] { commissionClick(); },
                                              [this] { close(); }};
    const Qt::Key keys[7] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_Escape};
    auto* bar = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        ToolButton[i] = makeButton(this, QStringLiteral("ToolButton%1").arg(i + 1).toLatin1().constData(), S(captions[i]));
        bar->addWidget(ToolButton[i]);
        connect(ToolButton[i], &QPushButton::clicked, this, actions[i]);
        // The shortcut works only while the focus is in this widget or one of its children, so
        // other windows can use the same function keys.
        makeShortcut(this, keys[i], actions[i], Qt::WidgetWithChildrenShortcut);
    }
    bar->addStretch();

    auto* searchRow = new QHBoxLayout;
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    Edit1->setMinimumWidth(180);
    CheckBox1 = makeCheck(this, "CheckBox1", S("显示禁用员工"));
    auto* find = makeButton(this, "Button1", S("查询"));
    searchRow->addWidget(label(this, "员工编号或名称："));
    searchRow->addWidget(Edit1);
    searchRow->addWidget(CheckBox1);
    searchRow->addWidget(find);
    searchRow->addStretch();
    connect(find, &QPushButton::clicked, this, &TF_Set_Personnel::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Set_Personnel::search);
    // clicked rather than toggled, so the query runs on a user's click and not when code sets the
    // box.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Personnel::search);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("员工信息表"));
    GridColumn id = GridColumn::of("Personnel_id", "员工编号", 90);
    // The first two footers read together as one line: the caption here, the number of records
    // under the name column.
    id.footer = GridColumn::Footer::Text;
    id.footerText = S("记录数：");
    GridColumn name = GridColumn::of("Personnel_Name", "员工姓名", 110);
    name.footer = GridColumn::Footer::Count;
    GridColumn stop = GridColumn::of("Personnel_Stop", "是否禁用", 70);
    stop.editor = GridColumn::Editor::Check;
    // The tick only displays the state. It is changed through the menu, which runs toggleStop(),
    // or in the edit dialog.
    stop.readOnly = true;
    DBGridEh1->setColumns({id, name, GridColumn::of("Personnel_Section", "所在部门", 110), stop,
                           GridColumn::of("Chain_Name", "所属分店", 110), GridColumn::of("Personnel_BZ", "备注", 220)});
    // Counted from 0, column 4 is the branch, Chain_Name. Reordering the columns above means
    // adjusting this index.
    DBGridEh1->setColumnVisible(4, false);
    DBGridEh1->model()->setKeyField(S("Personnel_id"));
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });

    auto* menu = new QMenu(this);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    menu->addSeparator();
    menu->addAction(S("添加员工"), this, &TF_Set_Personnel::addClick);
    menu->addAction(S("修改员工"), this, &TF_Set_Personnel::editClick);
    menu->addAction(S("删除员工"), this, &TF_Set_Personnel::deleteClick);
    menu->addAction(S("提成设置"), this, &TF_Set_Personnel::commissionClick);
    N_Stop = menu->addAction(S("是否禁用"), this, &TF_Set_Personnel::toggleStop);
    N_Stop->setCheckable(true);
    menu->addSeparator();
    menu->addAction(S("导    出"), this, &TF_Set_Personnel::exportClick);
    menu->addAction(S("打    印"), this, &TF_Set_Personnel::printClick);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& p) {
        // The menu is built once and reused, so the tick is set from the current row each time it
        // opens; with no row it is cleared.
        N_Stop->setChecked(DBGridEh1->currentRow() >= 0 && DBGridEh1->currentValue(S("Personnel_Stop")).toBool());
        menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p));
    });

    StatusBar = new QLabel(S("  F2-添加员工 F3-修改员工 F4-删除员工 F5-导出员工 F6-打印 F7-设置提成 Esc-退出"), this);
    StatusBar->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(searchRow);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(StatusBar);

    DBGridEh1->keepLayout(S("F_Set_Personnel"));
    resize(900, 560);
    // Comes last because it reads the search box and the check box and fills the grid, which must
    // exist by then.
    search();
}

// Returns an empty string when no row is current.
QString TF_Set_Personnel::currentId() const
{
    return DBGridEh1->currentRow() >= 0 ? DBGridEh1->currentValue(S("Personnel_id")).toString() : QString();
}

void TF_Set_Personnel::search()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(Staff::listEmployees(db_, CheckBox1->isChecked(), Edit1->text()));
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(0);
}

// Queries again with the present filter, then returns to the given employee. If the filter now
// leaves that employee out, findRow() gives a negative result and the first row chosen by search()
// stays current.
void TF_Set_Personnel::reopen(const QString& id)
{
    search();
    const int r = DBGridEh1->model()->findRow(S("Personnel_id"), Value(id));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_Set_Personnel::addClick()
{
    TF_Set_PersonnelAdd dlg(db_, this);
    // Runs after each save with the continue box ticked, while the dialog is still open. Leaving
    // the dialog afterwards counts as a rejection, so the refresh cannot wait for exec() to
    // return.
    dlg.onContinue = [this](const QString& id) {
        if (DBGridEh1->rowCount()) reopen(id);
    };
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Set_Personnel::editClick()
{
    if (DBGridEh1->currentRow() < 0) return;
    const ResultSetPtr rows = DBGridEh1->model()->resultSet();
    TF_Set_PersonnelAdd dlg(db_, this);
    // The grid may show rows in another order than the result set, so the current row is
    // translated before it is used as an index.
    dlg.loadForEdit(*rows, DBGridEh1->model()->sourceRow(DBGridEh1->currentRow()));
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Set_Personnel::deleteClick()
{
    if (DBGridEh1->currentRow() < 0) return;
    // Number and name are read before the question and the deletion, and stay fixed until the list
    // is queried again.
    const QString id = currentId();
    const QString name = DBGridEh1->currentValue(S("Personnel_Name")).toString();
    // Use is looked up by name, not number. Asking first spares the user a confirmation for an
    // employee who cannot be deleted.
    if (Staff::usedByMovements(db_, name)) {
        messages().info(S("该员工已经发生过业务，不能删除！"));
        return;
    }
    if (!messages().question(S("是否要删除该员工信息吗?"))) return;
    try {
        // Staff::deleteEmployee() can still refuse after the confirmation by returning false,
        // which gets the same message as the early check.
        if (!Staff::deleteEmployee(db_, id, name)) messages().info(S("该员工已经发生过业务，不能删除！"));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
    // The list is read again whether the deletion succeeded, was refused or threw, so it shows
    // what the database now holds.
    search();
}

void TF_Set_Personnel::toggleStop()
{
    if (DBGridEh1->currentRow() < 0) return;
    // Taken before the change, because reopen() replaces the rows and needs the number to find the
    // employee again.
    const QString id = currentId();
    Staff::toggleStop(db_, id);
    reopen(id);
}

void TF_Set_Personnel::commissionClick()
{
    if (DBGridEh1->currentRow() < 0) return;
    const ResultSetPtr rows = DBGridEh1->model()->resultSet();
    const QString id = currentId();
    TF_ygtc dlg(db_, *rows, DBGridEh1->model()->sourceRow(DBGridEh1->currentRow()), this);
    // The commission dialog does not hand back a number, so the one read before it opened is used
    // to return to the row.
    if (dlg.exec() == QDialog::Accepted) reopen(id);
}

void TF_Set_Personnel::exportClick()
{
    if (DBGridEh1->rowCount() == 0) return;
    exportGrid(*DBGridEh1, this);
}

void TF_Set_Personnel::printClick()
{
    GridPrintOptions o;
    o.title = S("员工信息表");
    GridPrinter::preview(*DBGridEh1, o, this);
}

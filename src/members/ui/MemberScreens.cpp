/*
 * Builds the member management window and its dialogs, and turns clicks and function keys into
 * calls on the Members, TopUp, Points and MemberImport functions. The main window holds one tab
 * per subject; a handler typically takes the current grid row, runs a modal dialog and, once that
 * is accepted, queries again and selects the row concerned. Rows are therefore never patched in
 * place: what a grid shows is what the last query returned. Posting functions hand back a result
 * that told() turns into messages, and callers go on only when it reports success if a later step
 * depends on it. The screens work on the one connection they were opened with, stored as db_ and
 * passed on to their dialogs.
 */
#include "MemberScreens.h"

#include "MemberTypeDialog.h"
#include "PointsScreens.h"
#include "TopUpScreens.h"
#include "MemberControls.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "devices/ReceiptPrinter.h"
#include "devices/SmsSend.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/SheetImportUi.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Decodes a literal as UTF-8, so the Chinese captions come out right only while this source is
// saved and compiled as UTF-8.
QString S(const char* s) { return QString::fromUtf8(s); }
using namespace MemberControls;

// Tests one position of the Member rights string. The handlers that use it call it first and
// return at once on false, before any dialog opens or any query runs.
bool memberRight(int pos) { return CheckPopedom(Rights::Member, pos); }

// The outcome of a posting as the screens tell it; true when posted.
bool told(const Members::PostResult& r)
{
    // A result that is not posted may carry a refusal, an error, both or neither. Each text
    // present gets its own message; with neither, the caller just gets false and the user sees
    // nothing.
    if (r.posted) return true;
    if (!r.refusal.isEmpty()) messages().info(r.refusal);
    if (!r.error.isEmpty()) messages().saveFailed(r.error);
    return false;
}

QLabel* statusLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// Chooses the hint line by the IC switch in sys_Setup(), which is a different accessor from the
// sysSetup() used for remembered choices. The switch changes the text alone: the TF_Member
// constructor binds F12 either way.
QString statusText()
{
    const bool ic = IniFile::sys_Setup().ReadBool(S("IC"), S("ICzt"), false);
    return ic ? S("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印  F12-读IC卡 Esc-退出")
              : S("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印 Esc-退出");
}

}  // namespace

// Puts a card number into the box and selects it, so that the next typing or card read replaces
// it. When Read_IC fails, the box keeps its text and the caller gets false, which callers use to
// skip their follow-up step.
bool readCardInto(QLineEdit* box)
{
    QString number;
    if (!Read_IC(number)) return false;
    box->setText(number);
    box->selectAll();
    return true;
}

// Ties screen names to factories. DM()->ADOConnection1() is evaluated inside each factory, so the
// connection is looked up when a screen is opened, not when it is registered. F_member_hycz is the
// one that also receives the variant of the request.
void registerMemberScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(S("F_Member"), [](const OpenRequest& q) -> QWidget* { return new TF_Member(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_member_hylx"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_member_hylx(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_member_hycz"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_member_hycz(DM()->ADOConnection1(), q.variant, q.parent); });
    r.registerScreen(S("F_ic"), [](const OpenRequest& q) -> QWidget* { return new TF_ic(DM()->ADOConnection1(), q.parent); });
}

// ---------------------------------------------------------------------------
// The member list.

TF_Member::TF_Member(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_Member"));
    setWindowTitle(S("会员信息"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* page = new QWidget(PageControl1);

    // A button's object name, its caption and its handler. The three button tables of this
    // constructor share the type, and connect copies the std::function, so the handlers outlive
    // these local arrays.
    struct B {
        const char *name, *caption;
        std::function<void()> f;
    };
    // The order of this table matters twice further down: the function keys are matched to it by
    // index, and the pop-up menu takes its first seven entries.
    const B bs[] = {{"SpeedButton1", "添加会员", [this] { addClick(); }},   {"SpeedButton2", "修改会员", [this] { editClick(); }},
                    {"SpeedButton3", "删除会员", [this] { deleteClick(); }}, {"SpeedButton4", "会员交费", [this] { topUpClick(); }},
                    {"SpeedButton5", "导出会员", [this] { exportClick(); }}, {"SpeedButton6", "导入会员", [this] { importClick(); }},
                    {"SpeedButton7", "打印", [this] { printClick(); }},      {"SpeedButton8", "退出", [this] { close(); }}};
    auto* bar = new QHBoxLayout;
    for (const B& b : bs) {
        QPushButton* button = makeButton(page, b.name, S(b.caption));
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.f);
    }
    bar->addStretch();
    auto* keys = new KeyPreview(this);
    const int fkeys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_Escape};
    // Pairs key i with button i: F2 runs SpeedButton1 (添加会员), F5 runs SpeedButton4 (会员交费) and
    // Escape runs SpeedButton8, which closes the window. Inserting a button in bs without a key at
    // the same place in fkeys would shift every later key, and the bound of 8 must follow the two
    // arrays.
    for (int i = 0; i < 8; ++i) keys->bind(fkeys[i], bs[i].f);
    keys->bind(Qt::Key_F12, [this] { readCard(); });

    AdvEdit1 = makeEdit(page, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvComboBox1 = new QComboBox(page);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(120);
    refillFilterList(AdvComboBox1, Members::allTypes(), Members::typeNames(db_));
    CheckBox1 = makeCheck(page, "CheckBox1", S("显示禁用会员"));
    auto* find = makeButton(page, "BitBtn1", S("查询"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(S("会员编号或姓名："), page));
    searchRow->addWidget(AdvEdit1);
    searchRow->addWidget(find);
    searchRow->addWidget(new QLabel(S("会员类型："), page));
    searchRow->addWidget(AdvComboBox1);
    searchRow->addWidget(CheckBox1);
    searchRow->addStretch();
    connect(find, &QPushButton::clicked, this, &TF_Member::search);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Member::search);
    // activated, like clicked on the check box below, fires on a user's action and not on changes
    // made by code. The type handlers can therefore add and remove filter entries without starting
    // a search each time.
    connect(AdvComboBox1, &QComboBox::activated, this, &TF_Member::search);
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Member::search);

    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("会员信息"));
    GridColumn state = col("M_State", "会员状态", 60);
    // Shows the state as a check box instead of the number stored in M_State.
    state.editor = GridColumn::Editor::Check;
    DBGridEh1->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("M_Type", "会员类型", 80),
                           col("M_Integral", "会员积分", 70, "0"), sum("M_Money", "卡内金额"), sum("M_Consume", "累计消费"), state,
                           col("Add_RQ", "加入日期", 80), col("M_Sex", "性别", 40), col("M_Birthday", "会员生日", 60),
                           col("End_Data", "到期日期", 80), col("M_Tel", "联系电话", 100), col("M_Credentials", "证件号码", 120),
                           col("M_Address", "联系地址", 150), col("M_Bz", "备注", 120)});
    DBGridEh1->model()->setKeyField(S("M_ID"));
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    auto* menu = new QMenu(this);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    menu->addSeparator();
    // Stops at seven so that the eighth entry, 退出, stays out of the pop-up menu.
    for (int i = 0; i < 7; ++i) menu->addAction(S(bs[i].caption), this, bs[i].f);
    menu->addSeparator();
    menu->addAction(S("积分增加"), this, [this] { pointsClick(false); });
    menu->addAction(S("积分减少"), this, [this] { pointsClick(true); });
    menu->addAction(S("会员换卡"), this, &TF_Member::cardChangeClick);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as this view, Qt reports the position in viewport coordinates, hence
    // the mapping through viewport() and not through the view itself. Otherwise the menu would
    // open shifted by the header.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });

    auto* pl = new QVBoxLayout(page);
    pl->addLayout(bar);
    pl->addLayout(searchRow);
    pl->addWidget(DBGridEh1, 1);
    PageControl1->addTab(page, S("会员信息"));

    // The top-up history, with the receipt reprinted from it.
    TopUpHistory = new HistoryPage(S("会员交费记录"),
                                   [this](const QDate& f, const QDate& t, const QString& x) { return TopUp::records(db_, f, t, x); },
                                   false, PageControl1);
    TopUpHistory->setObjectName(S("TopUpHistory"));
    TopUpHistory->Grid->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("M_DataTime", "交费日期", 130),
                                    sum("M_M_Money", "交费金额"), sum("M_Yh_Money", "优惠金额"), sum("zje", "实际存入"),
                                    col("Settlement", "收款账户", 80), col("U_Name", "操作员", 70), col("M_M_bz", "备注", 150)});
    connect(TopUpHistory->Quit, &QPushButton::clicked, this, &QWidget::close);
    auto* topUpMenu = new QMenu(this);
    topUpMenu->addAction(S("导出"), TopUpHistory, &HistoryPage::exportClick);
    topUpMenu->addAction(S("打印"), TopUpHistory, &HistoryPage::printClick);
    topUpMenu->addAction(S("补打小票"), this, &TF_Member::reprintClick);
    TopUpHistory->Grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TopUpHistory->Grid->view(), &QWidget::customContextMenuRequested, this, [this, topUpMenu](const QPoint& p) {
        topUpMenu->popup(TopUpHistory->Grid->view()->viewport()->mapToGlobal(p));
    });
    PageControl1->addTab(TopUpHistory, S("会员交费记录"));

    PointsHistory = new HistoryPage(S("会员积分记录"),
                                    [this](const QDate& f, const QDate& t, const QString& x) { return Points::history(db_, f, t, x); },
                                    true, PageControl1);
    PointsHistory->setObjectName(S("PointsHistory"));
    PointsHistory->Grid->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("Date_Time", "日期", 130),
                                     sum("Integral", "积分变动"), col("U_Name", "操作员", 70), col("Integral_bz", "备注", 200)});
    connect(PointsHistory->Quit, &QPushButton::clicked, this, &QWidget::close);
    PageControl1->addTab(PointsHistory, S("会员积分记录"));

    // The member types beside the bonus tiers the top-up proposes from.
    auto* kinds = new QWidget(PageControl1);
    auto* typeBox = new QGroupBox(S("会员类型"), kinds);
    typeBox->setObjectName(S("GroupBox1"));
    TypeGrid = new DataGrid(typeBox);
    TypeGrid->setObjectName(S("DBGridEh4"));
    TypeGrid->setColumns({first("M_T_Name", "会员类型名称", 110), col("Dzl", "折扣率", 60, "0.000"), col("M_T_Jf", "多少元积一分", 90, "0.00"),
                          col("sjbz", "升级区间", 160)});
    TypeGrid->model()->setKeyField(S("id"));
    connect(TypeGrid, &DataGrid::rowDoubleClicked, this, [this](int) { editTypeClick(); });
    auto* tyb = new QHBoxLayout;
    const B tys[] = {{"SpeedButton25", "添加", [this] { addTypeClick(); }},
                     {"SpeedButton26", "修改", [this] { editTypeClick(); }},
                     {"SpeedButton27", "删除", [this] { deleteTypeClick(); }}};
    for (const B& b : tys) {
        QPushButton* button = makeButton(typeBox, b.name, S(b.caption));
        tyb->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.f);
    }
    tyb->addStretch();
    auto* tyl = new QVBoxLayout(typeBox);
    tyl->addLayout(tyb);
    tyl->addWidget(TypeGrid, 1);
    auto* tierBox = new QGroupBox(S("储值优惠"), kinds);
    TierGrid = new DataGrid(tierBox);
    TierGrid->setObjectName(S("DBGridEh5"));
    TierGrid->setColumns({first("mc", "优惠名称", 120), sum("czje", "储值金额", 90), sum("yhje", "赠送金额", 90), col("bz", "备注", 200)});
    TierGrid->model()->setKeyField(S("id"));
    connect(TierGrid, &DataGrid::rowDoubleClicked, this, [this](int) { editTierClick(); });
    auto* tb = new QHBoxLayout;
    const B ts[] = {{"SpeedButton21", "添加", [this] { addTierClick(); }},
                    {"SpeedButton22", "修改", [this] { editTierClick(); }},
                    {"SpeedButton23", "删除", [this] { deleteTierClick(); }},
                    {"SpeedButton24", "退出", [this] { close(); }}};
    for (const B& b : ts) {
        QPushButton* button = makeButton(tierBox, b.name, S(b.caption));
        tb->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.f);
    }
    tb->addStretch();
    auto* tl = new QVBoxLayout(tierBox);
    tl->addWidget(new QLabel(S("储值优惠：会员交费时按实收金额自动计算赠送金额。"), tierBox));
    tl->addLayout(tb);
    tl->addWidget(TierGrid, 1);
    auto* kl = new QHBoxLayout(kinds);
    kl->addWidget(typeBox, 1);  // the types take half the width
    kl->addWidget(tierBox, 1);
    PageControl1->addTab(kinds, S("会员类型及储值优惠"));

    // Must be built before the first reloadTypes() at the end of this constructor, because that
    // call also refreshes the panel's grades.
    SchemePanel = new PointsSchemePanel(db_, true, PageControl1);
    PageControl1->addTab(SchemePanel, S("会员积分方案"));

    // The card settings, embedded without their "退出".
    auto* cardTab = new QWidget(PageControl1);
    CardSettings = new TF_ic(db_, cardTab);
    // Qt::Widget clears window flags that would make the settings open as a window of their own,
    // so they are laid out inside the tab.
    CardSettings->setWindowFlags(Qt::Widget);
    CardSettings->Button2->hide();
    auto* cl = new QVBoxLayout(cardTab);
    cl->addWidget(CardSettings, 0, Qt::AlignLeft | Qt::AlignTop);
    cl->addStretch();
    PageControl1->addTab(cardTab, S("会员IC卡设置"));

    StatusBar1 = statusLabel(this, statusText());
    StatusBar1->setObjectName(S("StatusBar1"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1, 1);
    lay->addWidget(StatusBar1);
    DBGridEh1->keepLayout(S("F_Member"));
    resize(980, 580);
    TopUpHistory->Grid->keepLayout(S("F_Member"));
    PointsHistory->Grid->keepLayout(S("F_Member"));
    TypeGrid->keepLayout(S("F_Member"));
    // The first load comes last on purpose. reloadTypes() needs TypeGrid and SchemePanel, and
    // search() reads AdvEdit1, AdvComboBox1 and CheckBox1, so those must exist by now.
    reloadTiers();
    reloadTypes();
    search();
}

TF_Member::~TF_Member() = default;

// Runs the query with the filter as it stands in the search row and replaces the grid's rows. It
// does not choose a row itself; a caller that wants one selected uses reopen().
void TF_Member::search()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(Members::search(db_, AdvEdit1->text(), AdvComboBox1->currentText(), CheckBox1->isChecked()));
}

// Searches again and then selects the member with this number. If the number is empty, or the
// current filter leaves that member out, the last row is chosen: with 12 rows and no match that is
// row 11. An empty grid is left without a selection.
void TF_Member::reopen(const QString& id)
{
    search();
    const int r = id.isEmpty() ? -1 : DBGridEh1->model()->findRow(S("M_ID"), Value(id));
    if (r >= 0)
        DBGridEh1->setCurrent(r);
    else if (DBGridEh1->rowCount())
        DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

// The M_ID of the current row, or an empty string when the grid has no rows or none is current.
// Handlers take the empty string to mean that there is nothing to act on.
QString TF_Member::currentId() const
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return {};
    return DBGridEh1->currentValue(S("M_ID")).toString();
}

// Adds a type to the search filter unless it is already listed. It is also called by
// TF_MemberBasic when a type is created from within the member editor.
void TF_Member::typeAdded(const QString& name)
{
    if (AdvComboBox1->findText(name) < 0) AdvComboBox1->addItem(name);
}

void TF_Member::addClick()
{
    if (!memberRight(Members::kAdd)) return;
    TF_MemberBasic dlg(db_, this);
    // Called after each save while the dialog stays open for the next member. TF_MemberBasic
    // passes an empty id there, so reopen() refreshes the list behind the dialog and goes to its
    // last row.
    dlg.onContinue = [this](const QString& id) { reopen(id); };
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Member::editClick()
{
    if (!memberRight(Members::kEdit)) return;
    const QString id = currentId();
    if (id.isEmpty()) return;
    // The row is read again from the database because the editor needs fields that the grid has no
    // column for, such as M_Pass, BirState and zdsj. An empty result means the member is no longer
    // there, and nothing opens.
    const ResultSet row = Members::member(db_, id);
    if (row.isEmpty()) return;
    TF_MemberBasic dlg(db_, this);
    dlg.loadForEdit(row, 0);
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Member::deleteClick()
{
    if (!memberRight(Members::kDelete)) return;
    const QString id = currentId();
    if (id.isEmpty()) return;
    // The refusal is asked for before the question, so the user is not made to confirm a deletion
    // that cannot be done.
    const QString refusal = Members::deleteRefusal(db_, id);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("是否要删除该会员信息?"))) return;
    // The result is not tested: told() reports a failure, and the list is read again in either
    // case. The empty id sends the selection to the last row.
    told(Members::deleteMember(db_, id, session().UseName));
    reopen(QString());
}

void TF_Member::topUpClick()
{
    if (!memberRight(Members::kStoredValue)) return;
    const QString id = currentId();
    if (id.isEmpty()) return;
    TF_M_Money dlg(db_, this);
    // The dialog is given the name, type, balance and phone from the grid row, that is, as they
    // were at the last search. After an accepted top-up, reopen() queries again and so brings in
    // the new balance.
    dlg.setMember(id, DBGridEh1->currentValue(S("M_Name")).toString(), DBGridEh1->currentValue(S("M_Type")).toString(),
                  DBGridEh1->currentValue(S("M_Money")).toMoney(), DBGridEh1->currentValue(S("M_Tel")).toString());
    if (dlg.exec() == QDialog::Accepted) reopen(id);
}

void TF_Member::exportClick()
{
    if (!memberRight(Members::kImportExport)) return;
    // The completion message needs both a non-empty grid and a true result from exportGrid; in the
    // other cases this handler says nothing.
    if (DBGridEh1->rowCount() && exportGrid(*DBGridEh1, this)) messages().info(S("导出完成！"));
}

void TF_Member::importClick()
{
    if (!memberRight(Members::kImportExport)) return;
    TF_M_InputMerber_New dlg(db_, this);
    dlg.exec();
}

void TF_Member::printClick()
{
    // Printing is guarded by the same right as import and export.
    if (!memberRight(Members::kImportExport)) return;
    GridPrintOptions o;
    o.title = S("会员信息");
    GridPrinter::preview(*DBGridEh1, o, this);
}

void TF_Member::cardChangeClick()
{
    if (!memberRight(Members::kCardChange)) return;
    const QString id = currentId();
    if (id.isEmpty()) return;
    // M_Integral is read as Money and rounded to whole units because the dialog takes the points
    // as an integer.
    TF_M_Change dlg(db_, id, DBGridEh1->currentValue(S("M_Name")).toString(), DBGridEh1->currentValue(S("M_Money")).toMoney(),
                    DBGridEh1->currentValue(S("M_Integral")).toMoney().roundToUnits(), this);
    // The member is now found under the new number, so the list is reopened with the text of the
    // dialog and not with id.
    if (dlg.exec() == QDialog::Accepted) reopen(dlg.AdvEdit1->text().trimmed());
}

void TF_Member::readCard()
{
    // F12 is bound for the whole window, but the number belongs in the search box of the first
    // tab. Index 0 is that tab because it is added first; a tab inserted before it would need this
    // test changed.
    if (PageControl1->currentIndex() != 0) return;
    if (readCardInto(AdvEdit1)) search();
}

// Adds points, or takes them off when deduct is true. The heavy part is in changePoints, which
// gets the member's consumption and whole points from the grid row; the list is read again only
// when it returns true.
void TF_Member::pointsClick(bool deduct)
{
    const QString id = currentId();
    if (id.isEmpty()) return;
    if (changePoints(db_, this, deduct, id, DBGridEh1->currentValue(S("M_Name")).toString(), DBGridEh1->currentValue(S("M_Consume")).toMoney(),
                     DBGridEh1->currentValue(S("M_Integral")).toMoney().roundToUnits()))
        reopen(id);
}

void TF_Member::reprintClick()
{
    DataGrid* g = TopUpHistory->Grid;
    if (g->rowCount() == 0 || g->currentRow() < 0) return;
    // The payment itself, including its operator, account and note, comes from the history row
    // selected, while db_ is passed so that reprintOf can look up the rest.
    PrintTopUpReceipt(TopUp::reprintOf(db_, g->currentValue(S("M_ID")).toString(), g->currentValue(S("M_DataTime")).toString(),
                                       g->currentValue(S("M_M_Money")).toMoney(), g->currentValue(S("M_Yh_Money")).toMoney(),
                                       g->currentValue(S("U_Name")).toString(), g->currentValue(S("Settlement")).toString(),
                                       g->currentValue(S("M_M_bz")).toString()));
}

// Reloads the types and, with them, the grades of the points scheme panel, so both tabs agree
// after a type is added, renamed or deleted. With an empty name, or one not found, no row is
// chosen here.
void TF_Member::reloadTypes(const QString& name)
{
    TypeGrid->setResultSet(Members::typeList(db_));
    SchemePanel->reloadGrades();
    const int r = name.isEmpty() ? -1 : TypeGrid->model()->findRow(S("M_T_Name"), Value(name));
    if (r >= 0) TypeGrid->setCurrent(r);
}

void TF_Member::addTypeClick()
{
    if (!memberRight(Members::kTypes)) return;
    TF_M_TypeBasic dlg(db_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    typeAdded(dlg.AdvEdit1->text().trimmed());
    reloadTypes(dlg.AdvEdit1->text().trimmed());
}

void TF_Member::editTypeClick()
{
    if (!memberRight(Members::kTypes)) return;
    if (TypeGrid->rowCount() == 0 || TypeGrid->currentRow() < 0) return;
    // Taken before the dialog runs: after a rename the grid row is reloaded, and the old name is
    // still needed to find the filter entry.
    const QString old = TypeGrid->currentValue(S("M_T_Name")).toString();
    TF_M_TypeBasic dlg(db_, this);
    // The dialog reads a row of the result set, so the grid's current row is first translated by
    // sourceRow().
    dlg.loadForEdit(*TypeGrid->model()->resultSet(), TypeGrid->model()->sourceRow(TypeGrid->currentRow()));
    if (dlg.exec() != QDialog::Accepted) return;
    // The new name goes to the end of the filter.
    const int at = AdvComboBox1->findText(old);
    // The test is above 0, not at least 0: findText gives -1 for a name that is not listed, and
    // the entry at index 0 must stay whatever its text is. A type saved under its old name is also
    // removed here and then added again at the end.
    if (at > 0) AdvComboBox1->removeItem(at);
    typeAdded(dlg.AdvEdit1->text().trimmed());
    reloadTypes(dlg.AdvEdit1->text().trimmed());
}

void TF_Member::deleteTypeClick()
{
    if (!memberRight(Members::kTypes)) return;
    if (TypeGrid->rowCount() == 0 || TypeGrid->currentRow() < 0) return;
    const QString name = TypeGrid->currentValue(S("M_T_Name")).toString();
    const QString refusal = Members::typeDeleteRefusal(db_, name);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("是否要删除该会员类型?"))) return;
    // Unlike the member deletion, a failure ends the handler here, so the filter entry of a type
    // that still exists is not removed.
    if (!told(Members::deleteType(db_, name, session().UseName))) return;
    const int at = AdvComboBox1->findText(name);
    if (at > 0) AdvComboBox1->removeItem(at);
    reloadTypes();
}

// With an id above 0 the matching tier is selected, otherwise the last row. Three tiers give row
// 2; an empty list gives -1, which the test below turns into no selection.
void TF_Member::reloadTiers(int64_t id)
{
    TierGrid->setResultSet(TopUp::tiers(db_));
    const int r = id > 0 ? TierGrid->model()->findRow(S("id"), Value(id)) : TierGrid->rowCount() - 1;
    if (r >= 0) TierGrid->setCurrent(r);
}

void TF_Member::addTierClick()
{
    TF_hyczyh dlg(db_, this);
    if (dlg.exec() == QDialog::Accepted) reloadTiers();
}

void TF_Member::editTierClick()
{
    if (TierGrid->rowCount() == 0 || TierGrid->currentRow() < 0) return;
    TF_hyczyh dlg(db_, this);
    // The id of the row goes into the dialog together with its values and is used again after
    // saving to select the same tier.
    dlg.tierId = TierGrid->currentValue(S("id")).toInt();
    dlg.AdvEdit1->setText(TierGrid->currentValue(S("mc")).toString());
    dlg.AdvEdit2->setValue(TierGrid->currentValue(S("czje")).toMoney());
    dlg.AdvEdit3->setValue(TierGrid->currentValue(S("yhje")).toMoney());
    if (dlg.exec() == QDialog::Accepted) reloadTiers(dlg.tierId);
}

void TF_Member::deleteTierClick()
{
    if (TierGrid->rowCount() == 0 || TierGrid->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该储值优惠?"))) return;
    TopUp::deleteTier(db_, TierGrid->currentValue(S("id")).toInt());
    reloadTiers();
}

// ---------------------------------------------------------------------------
// The joining fee.

TF_M_BasicMoney::TF_M_BasicMoney(DbConnection& db, const QString& id, const QString& name, const QString& type, Money stored,
                                 QWidget* parent)
    : QDialog(parent), db_(db)
{
    setObjectName(S("F_M_BasicMoney"));
    setWindowTitle(S("收费确认"));
    auto* info = new QGroupBox(S("会员信息"), this);
    auto* ig = new QGridLayout(info);
    // The stored amount appears here and in the title of the group below, while the amount
    // actually received is entered separately and may differ from it.
    const std::pair<const char*, QString> rows[] = {
        {"会员编号：", id}, {"会员姓名：", name}, {"会员类型：", type}, {"存入金额：", stored.format(2) + S("元")}};
    int r = 0;
    for (const auto& [label, value] : rows) {
        ig->addWidget(new QLabel(S(label), info), r, 0);
        auto* v = new QLabel(value, info);
        // Numbers the value labels evenly: the rows r = 0 to 3 give Label2, Label4, Label6 and
        // Label8. It must run before the r++ in the next statement.
        v->setObjectName(QStringLiteral("Label%1").arg(2 * r + 2));
        ig->addWidget(v, r++, 1);
    }
    auto* fee = new QGroupBox(S("实际存入") + stored.format(2) + S("元，请输入实收金额和收款账户"), this);
    auto* fg = new QGridLayout(fee);
    AdvEdit1 = new MoneyEdit(fee);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    // Proposes the full stored amount as the amount received, so the usual case needs no typing.
    AdvEdit1->setValue(stored);
    AdvComboBox1 = new QComboBox(fee);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    fillAccounts(db_, AdvComboBox1, S("F_M_BasicMoney"));
    QPushButton* addAccount = accountAdder(db_, fee, "SpeedButton1", AdvComboBox1);
    fg->addWidget(new QLabel(S("实收金额："), fee), 0, 0);
    fg->addWidget(AdvEdit1, 0, 1, 1, 2);
    fg->addWidget(new QLabel(S("收款账户："), fee), 1, 0);
    fg->addWidget(AdvComboBox1, 1, 1);
    fg->addWidget(addAccount, 1, 2);
    Button1 = makeButton(this, "Button1", S("确定"));
    Button2 = makeButton(this, "Button2", S("退出"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    new EnterChain({AdvEdit1, AdvComboBox1}, Button1, this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addWidget(fee);
    lay->addLayout(buttons);
}

// An account is the one thing this dialog insists on. The amount received is not tested here, so
// zero passes; the caller reads it through received() once the dialog is accepted.
void TF_M_BasicMoney::Button1Click()
{
    if (AdvComboBox1->currentText().trimmed().isEmpty()) {
        messages().info(S("请先选择收款帐户！"));
        AdvComboBox1->setFocus();
        return;
    }
    accept();
}

Money TF_M_BasicMoney::received() const { return AdvEdit1->value(); }
QString TF_M_BasicMoney::account() const { return AdvComboBox1->currentText().trimmed(); }

// ---------------------------------------------------------------------------
// The member editor.

TF_MemberBasic::TF_MemberBasic(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_MemberBasic"));
    setWindowTitle(S("添加会员信息"));
    // The helpers below create the fields with their object names and limits. A field created with
    // secret = true is passed to makeEdit as such, as for the two password boxes.
    auto edit = [&](const char* name, int len, bool secret = false) {
        QLineEdit* e = makeEdit(this, name, secret);
        e->setMaxLength(len);
        return e;
    };
    auto money = [&](const char* name) {
        auto* e = new MoneyEdit(this);
        e->setObjectName(S(name));
        return e;
    };
    auto date = [&](const char* name, const QDate& d) {
        auto* e = new QDateEdit(d, this);
        e->setObjectName(S(name));
        e->setDisplayFormat(S("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    // QSpinBox clamps both typed and assigned values to this range: with a maximum of 99,
    // setValue(120) leaves 99. Whether a month or day is a real one is thus not settled by the
    // control.
    auto spin = [&](const char* name, int max) {
        auto* s = new QSpinBox(this);
        s->setObjectName(S(name));
        s->setRange(0, max);
        return s;
    };
    AdvEdit1 = edit("AdvEdit1", 50);
    AdvEdit2 = edit("AdvEdit2", 100);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("+"));
    SpeedButton1->setFixedWidth(28);
    SpeedButton1->setToolTip(S("设置会员类型"));
    AdvEdit3 = spin("AdvEdit3", 999999999);
    AdvEdit4 = money("AdvEdit4");
    AdvEdit5 = money("AdvEdit5");
    AdvEdit6 = edit("AdvEdit6", 50, true);
    AdvEdit7 = edit("AdvEdit7", 50, true);
    DateTimePicker1 = date("DateTimePicker1", QDate::currentDate());
    RadioButton1 = new QRadioButton(S("可用"), this);
    RadioButton1->setObjectName(S("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(S("禁用"), this);
    RadioButton2->setObjectName(S("RadioButton2"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("到期日期"));
    // A year ahead is only a proposal. The date counts once CheckBox1 is ticked, because input()
    // leaves the expiry unset otherwise.
    DateTimePicker2 = date("DateTimePicker2", QDate::currentDate().addDays(365));
    DateTimePicker2->setEnabled(false);
    // Uses toggled and not clicked, so the date box also follows when loadForEdit() or
    // clearForNext() sets the check box from code.
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(S("AdvComboBox2"));
    AdvComboBox2->addItems({S("男"), S("女")});
    AdvComboBox3 = new QComboBox(this);
    AdvComboBox3->setObjectName(S("AdvComboBox3"));
    AdvComboBox3->addItems({S("公历"), S("农历")});
    AdvEdit8 = spin("AdvEdit8", 99);
    AdvEdit9 = spin("AdvEdit9", 99);
    CheckBox2 = makeCheck(this, "CheckBox2", S("该会员根据消费金额自动升级"));
    AdvEdit10 = edit("AdvEdit10", 100);
    AdvEdit11 = edit("AdvEdit11", 100);
    AdvEdit12 = edit("AdvEdit12", 200);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setFixedHeight(56);
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    // The choice is remembered per machine and starts as true when the ini file has no entry. The
    // clicked signal writes it back on a user's click only.
    CheckBox3->setChecked(IniFile::sysSetup().ReadBool(S("F_MemberBasic"), S("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(S("F_MemberBasic"), S("CheckBox3"), on);
        ini.save();
    });
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));

    auto* base = new QGroupBox(S("基本信息"), this);
    auto* g = new QGridLayout(base);
    // Places a label at column c and its field at c + 1, so fields of a row go to columns 0 and 2.
    // With an extra widget, both share the cell, the field taking the spare width.
    auto put = [&](int r, int c, const char* label, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(S(label), base), r, c);
        if (!extra) {
            g->addWidget(w, r, c + 1);
            return;
        }
        auto* h = new QHBoxLayout;
        h->addWidget(w, 1);
        h->addWidget(extra);
        g->addLayout(h, r, c + 1);
    };
    put(0, 0, "会员编号：", AdvEdit1);
    put(0, 2, "会员姓名：", AdvEdit2);
    put(1, 0, "会员类型：", AdvComboBox1, SpeedButton1);
    put(1, 2, "会员积分：", AdvEdit3);
    put(2, 0, "卡内金额：", AdvEdit4);
    put(2, 2, "累计消费：", AdvEdit5);
    put(3, 0, "消费密码：", AdvEdit6);
    put(3, 2, "确认密码：", AdvEdit7);
    put(4, 0, "加入日期：", DateTimePicker1);
    auto* state = new QHBoxLayout;
    state->addWidget(RadioButton1);
    state->addWidget(RadioButton2);
    state->addStretch();
    g->addWidget(new QLabel(S("会员状态："), base), 4, 2);
    g->addLayout(state, 4, 3);
    g->addWidget(CheckBox1, 5, 0);
    g->addWidget(DateTimePicker2, 5, 1);
    put(5, 2, "性    别：", AdvComboBox2);
    g->addWidget(CheckBox2, 6, 0, 1, 4);
    auto* hint = new QLabel(S("在会员等级中必须设置消费金额的下限和上限。"), base);
    hint->setStyleSheet(S("color: #0000c0;"));
    g->addWidget(hint, 7, 0, 1, 4);

    auto* more = new QGroupBox(S("其它信息"), this);
    auto* mg = new QGridLayout(more);
    auto* birth = new QHBoxLayout;
    birth->addWidget(AdvComboBox3);
    birth->addWidget(AdvEdit8);
    birth->addWidget(new QLabel(S("月"), more));
    birth->addWidget(AdvEdit9);
    birth->addWidget(new QLabel(S("日"), more));
    birth->addStretch();
    mg->addWidget(new QLabel(S("会员生日："), more), 0, 0);
    mg->addLayout(birth, 0, 1, 1, 3);
    mg->addWidget(new QLabel(S("联系电话："), more), 1, 0);
    mg->addWidget(AdvEdit10, 1, 1);
    mg->addWidget(new QLabel(S("证件号码："), more), 1, 2);
    mg->addWidget(AdvEdit11, 1, 3);
    mg->addWidget(new QLabel(S("联系地址："), more), 2, 0);
    mg->addWidget(AdvEdit12, 2, 1, 1, 3);
    mg->addWidget(new QLabel(S("备注信息："), more), 3, 0, Qt::AlignTop);
    mg->addWidget(Memo1, 3, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(base);
    lay->addWidget(more);
    lay->addLayout(buttons);

    // The fields of the first group lead to Button1. The second group is a chain of its own with
    // no button at its end.
    new EnterChain({AdvEdit1, AdvEdit2, AdvComboBox1, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, DateTimePicker1, AdvComboBox2},
                   Button1, this);
    new EnterChain({AdvComboBox3, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit12}, nullptr, this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    keys->bind(Qt::Key_F12, [this] {
        // When an existing member is edited, AdvEdit1 is disabled, and this test keeps a card read
        // from replacing the number that identifies the row.
        if (AdvEdit1->isEnabled() && readCardInto(AdvEdit1)) AdvEdit2->setFocus();
    });
    connect(Button1, &QPushButton::clicked, this, &TF_MemberBasic::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_MemberBasic::addType);
    fillTypes();
    // Proposes the next free number for an added member. For an edited one, loadForEdit() runs
    // after the constructor and overwrites it.
    AdvEdit1->setText(Members::NextMemberNo(db_, session().SysParameter.MemberID));
}

// Fills the list and selects a type, falling back to the first entry when none is asked for or the
// name is not found. It clears the list first, so any earlier choice is lost unless passed in
// select.
void TF_MemberBasic::fillTypes(const QString& select)
{
    AdvComboBox1->clear();
    // The visible text carries the discount as well, so the bare name is stored as item data.
    // Lookups and input() must use findData and currentData; the text would not match a type name.
    for (const Members::TypeChoice& t : Members::types(db_))
        AdvComboBox1->addItem(t.name + S("  ") + t.dzl.format(2) + S("折"), t.name);
    const int i = select.isEmpty() ? 0 : AdvComboBox1->findData(select);
    AdvComboBox1->setCurrentIndex(i >= 0 ? i : 0);
}

void TF_MemberBasic::addType()
{
    TF_M_TypeBasic dlg(db_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    const QString name = dlg.AdvEdit1->text().trimmed();
    fillTypes(name);
    // Lets the member list behind the dialog offer the new type in its filter too. Opened with
    // another kind of parent, the cast gives null and the step is skipped.
    if (auto* list = qobject_cast<TF_Member*>(parentWidget())) list->typeAdded(name);
}

// Switches the dialog to editing and fills it from one row of the result set. It is called once,
// before exec(), and editing_ later decides that the save updates, that no joining fee is asked
// for and that the dialog closes afterwards.
void TF_MemberBasic::loadForEdit(const ResultSet& rs, int row)
{
    editing_ = true;
    setWindowTitle(S("修改会员信息"));
    auto v = [&](const char* c) { return rs.at(row, S(c)); };
    AdvEdit1->setText(v("M_ID").toString());
    // The number stays fixed while editing. A disabled box still returns its text, so input()
    // reads the id from it as usual.
    AdvEdit1->setEnabled(false);
    AdvEdit2->setText(v("M_Name").toString());
    const QString type = v("M_Type").toString();
    // A member may carry a type that is no longer in the list. It is added with itself as item
    // data, since with no entry selected input() would return an empty type.
    if (AdvComboBox1->findData(type) < 0) AdvComboBox1->addItem(type, type);
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findData(type));
    AdvEdit3->setValue(int(v("M_Integral").toMoney().roundToUnits()));
    AdvEdit4->setValue(v("M_Money").toMoney());
    // The balance is shown but not editable here in any case, whereas points and consumption are
    // locked further down only if the member has business.
    AdvEdit4->setReadOnly(true);
    AdvEdit5->setValue(v("M_Consume").toMoney());
    AdvEdit6->setText(v("M_Pass").toString());
    AdvEdit7->setText(v("M_Pass").toString());
    // Keeps the date part of a stored date and time: "2024-03-05 10:20:00" becomes "2024-03-05".
    // Text that does not parse shows today's date.
    const QDate joined = QDate::fromString(v("Add_RQ").toString().left(10), S("yyyy-MM-dd"));
    DateTimePicker1->setDate(joined.isValid() ? joined : QDate::currentDate());
    (v("M_State").toInt() == 1 ? RadioButton2 : RadioButton1)->setChecked(true);
    const QString end = v("End_Data").toString();
    const QDate expiry = QDate::fromString(end.left(10), S("yyyy-MM-dd"));
    CheckBox1->setChecked(!end.isEmpty());
    DateTimePicker2->setDate(expiry.isValid() ? expiry : QDate::currentDate());
    AdvComboBox2->setCurrentIndex(qMax(0, AdvComboBox2->findText(v("M_Sex").toString())));
    AdvComboBox3->setCurrentIndex(v("BirState").toInt() == 1 ? 1 : 0);
    const QString b = v("M_Birthday").toString();
    // Month and day are cut out by position: "05-12" gives 5 from the first two characters and 12
    // from the fourth and fifth. An empty birthday gives 0 and 0, the same values that
    // clearForNext() sets for no birthday.
    AdvEdit8->setValue(b.mid(0, 2).toInt());
    AdvEdit9->setValue(b.mid(3, 2).toInt());
    CheckBox2->setChecked(v("zdsj").toBool());
    AdvEdit10->setText(v("M_Tel").toString());
    AdvEdit11->setText(v("M_Credentials").toString());
    AdvEdit12->setText(v("M_Address").toString());
    Memo1->setPlainText(v("M_Bz").toString());
    // Once the member has business, points and consumption are read-only here, so that an edit
    // cannot set them apart from what has been recorded.
    const bool business = Members::hasBusiness(db_, AdvEdit1->text());
    AdvEdit3->setReadOnly(business);
    AdvEdit5->setReadOnly(business);
    // Adding another member makes no sense after an edit, and Button1Click() also tests that this
    // box is visible.
    CheckBox3->hide();
}

// Collects the fields without judging them; checkMember() does that next. Only the number is
// trimmed here, while the other texts are passed as typed.
Members::MemberInput TF_MemberBasic::input() const
{
    Members::MemberInput m;
    m.id = AdvEdit1->text().trimmed();
    m.name = AdvEdit2->text();
    m.type = AdvComboBox1->currentData().toString();
    m.points = AdvEdit3->value();
    m.money = AdvEdit4->value();
    m.consume = AdvEdit5->value();
    m.pass = AdvEdit6->text();
    m.passConfirm = AdvEdit7->text();
    m.joined = DateTimePicker1->date();
    m.disabled = RadioButton2->isChecked();
    // When the box is not ticked, expiry keeps its default value, which stands for no end date.
    if (CheckBox1->isChecked()) m.expiry = DateTimePicker2->date();
    m.sex = AdvComboBox2->currentText();
    m.autoUpgrade = CheckBox2->isChecked();
    // The index is the stored code: 0 for 公历 and 1 for 农历, as loadForEdit() reads it back from
    // BirState. The order of the two list entries must not change.
    m.birthCalendar = AdvComboBox3->currentIndex();
    m.birthMonth = AdvEdit8->value();
    m.birthDay = AdvEdit9->value();
    m.tel = AdvEdit10->text();
    m.credentials = AdvEdit11->text();
    m.address = AdvEdit12->text();
    m.note = Memo1->toPlainText();
    return m;
}

// Checks the input, asks for the joining fee if one is due, saves, and then either empties the
// form for the next member or closes. Each refusal returns with the dialog open and what was typed
// still in place.
void TF_MemberBasic::Button1Click()
{
    const Members::MemberInput m = input();
    const Members::Check c = Members::checkMember(m);
    if (!c.ok()) {
        messages().info(c.text);
        // Indexed by the numeric value of the field that the check reports, so the order must
        // match that enumeration. Entry 0 is null for a finding with no field to go to; a new
        // field needs an entry here, or the index runs past the array.
        QWidget* focus[] = {nullptr, AdvEdit1, AdvEdit2, AdvComboBox1, AdvEdit6, AdvEdit8, AdvEdit3, AdvEdit5};
        if (QWidget* w = focus[int(c.field)]) w->setFocus();
        return;
    }
    // Starts with an empty fee, which is what an edit or a new card without money posts.
    Members::JoiningFee fee = Members::editorFee(Money(), QString());
    // Money put on a new card has been paid for, so the amount received and its account are asked
    // for first. Nothing has been written yet, so cancelling the fee dialog simply returns to the
    // editor.
    if (!editing_ && !m.money.isZero()) {
        TF_M_BasicMoney dlg(db_, m.id, m.name, m.type, m.money, this);
        if (dlg.exec() != QDialog::Accepted) return;
        fee = Members::editorFee(dlg.received(), dlg.account());
    }
    Members::PostResult r;
    {
        WaitCursor wait;
        r = Members::saveMember(db_, m, !editing_, fee, session().UseName, session().ChainID, QDateTime::currentDateTime());
    }
    if (!told(r)) {
        // Recognises a duplicate number by the exact refusal text. If the wording changes where
        // the refusal is made, the focus no longer moves, though the message still appears.
        if (r.refusal == S("该会员编号已经存在，请重新输入！")) AdvEdit1->setFocus();
        return;
    }
    if (!editing_ && CheckBox3->isVisible() && CheckBox3->isChecked()) {
        // The form is emptied only after the save, so that the number proposed next takes the
        // member just added into account.
        clearForNext();
        if (onContinue) onContinue(QString());
        return;
    }
    accept();
}

// Prepares the form for the next member. The member type, the joining date, the automatic upgrade
// box and the date in DateTimePicker2 are not touched, so they carry over from the member just
// saved.
void TF_MemberBasic::clearForNext()
{
    AdvEdit1->setText(Members::NextMemberNo(db_, session().SysParameter.MemberID));
    AdvEdit3->setValue(0);
    AdvEdit4->setValue(Money());
    AdvEdit5->setValue(Money());
    for (QLineEdit* e : {AdvEdit2, AdvEdit6, AdvEdit7, AdvEdit10, AdvEdit11, AdvEdit12}) e->clear();
    Memo1->clear();
    RadioButton1->setChecked(true);
    // Fires toggled, which disables the expiry date box again.
    CheckBox1->setChecked(false);
    AdvComboBox2->setCurrentIndex(0);
    AdvComboBox3->setCurrentIndex(0);
    AdvEdit8->setValue(0);
    AdvEdit9->setValue(0);
    AdvEdit1->setFocus();
}

// ---------------------------------------------------------------------------
// Member types.

TF_member_hylx::TF_member_hylx(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_member_hylx"));
    setWindowTitle(S("会员类型设置"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    GridColumn lower = col("sx", "会员升级下限(元)", 110, "0.00");
    GridColumn upper = col("xx", "会员升级上限(元)", 110, "0.00");
    DBGridEh1->setColumns({first("M_T_Name", "会员类型名称", 120), col("Dzl", "折扣率", 70, "0.00"), col("M_T_Jf", "多少元积一分", 90, "0.00"),
                           lower, upper, col("sjbz", "升级区间", 260)});
    // Columns 3 and 4 are lower and upper. They are hidden by index, so inserting a column before
    // them means changing both numbers; the range remains visible as text in the last column.
    DBGridEh1->setColumnVisible(3, false);
    DBGridEh1->setColumnVisible(4, false);
    DBGridEh1->model()->setKeyField(S("M_T_Name"));
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    auto* bar = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> bs[] = {
        {"添加", [this] { addClick(); }}, {"修改", [this] { editClick(); }}, {"删除", [this] { deleteClick(); }}, {"退出", [this] { close(); }}};
    int i = 0;
    for (const auto& [caption, f] : bs) {
        // The pre-increment numbers the buttons SpeedButton1 to SpeedButton4. The temporary byte
        // array lives until the end of this statement, so the pointer is valid for the call to
        // makeButton and not after it.
        QPushButton* b = makeButton(this, QStringLiteral("SpeedButton%1").arg(++i).toLatin1().constData(), S(caption));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, f);
    }
    bar->addStretch();
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(DBGridEh1, 1);
    DBGridEh1->keepLayout(S("F_member_hylx"));
    resize(760, 480);
    reload();
}

// Queries the types again and selects the one named. An empty name, as after a deletion, or a name
// not found leaves the selection alone.
void TF_member_hylx::reload(const QString& name)
{
    DBGridEh1->setResultSet(Members::typeList(db_));
    const int r = name.isEmpty() ? -1 : DBGridEh1->model()->findRow(S("M_T_Name"), Value(name));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

void TF_member_hylx::addClick()
{
    TF_M_TypeBasic dlg(db_, this);
    if (dlg.exec() == QDialog::Accepted) reload(dlg.AdvEdit1->text().trimmed());
}

void TF_member_hylx::editClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    TF_M_TypeBasic dlg(db_, this);
    // As in TF_Member, the grid row is translated to its row in the result set, which is what the
    // dialog reads from.
    dlg.loadForEdit(*DBGridEh1->model()->resultSet(), DBGridEh1->model()->sourceRow(DBGridEh1->currentRow()));
    if (dlg.exec() == QDialog::Accepted) reload(dlg.AdvEdit1->text().trimmed());
}

void TF_member_hylx::deleteClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString name = DBGridEh1->currentValue(S("M_T_Name")).toString();
    if (const QString refusal = Members::typeDeleteRefusal(db_, name); !refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("是否要删除该会员类型?"))) return;
    // A failure is reported by told(), and the list is read again whether or not the type was
    // deleted.
    told(Members::deleteType(db_, name, session().UseName));
    reload();
}

// ---------------------------------------------------------------------------
// Card change.

TF_M_Change::TF_M_Change(DbConnection& db, const QString& id, const QString& name, Money balance, int64_t points, QWidget* parent)
    : QDialog(parent), db_(db)
{
    setObjectName(S("F_M_Change"));
    setWindowTitle(S("会员换卡"));
    auto* info = new QGroupBox(S("会员信息"), this);
    auto* ig = new QGridLayout(info);
    // Holds the bare old number, because Button1Click() reads the card to change from this label.
    // Adding a prefix or a unit to its text would break the posting.
    Label2 = new QLabel(id, info);
    Label2->setObjectName(S("Label2"));
    const std::pair<const char*, QString> rows[] = {
        {"会员卡号：", id}, {"会员姓名：", name}, {"卡内余额：", balance.format(2) + S("元")}, {"会员积分：", QString::number(points) + S("分")}};
    int r = 0;
    ig->addWidget(new QLabel(S("原卡号："), info), r, 0);
    ig->addWidget(Label2, r++, 1);
    for (const auto& [label, value] : rows) {
        ig->addWidget(new QLabel(S(label), info), r, 0);
        ig->addWidget(new QLabel(value, info), r++, 1);
    }
    auto* change = new QGroupBox(S("换卡信息"), this);
    auto* cg = new QGridLayout(change);
    AdvEdit1 = makeEdit(change, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = makeEdit(change, "AdvEdit2");
    AdvEdit2->setMaxLength(200);
    cg->addWidget(new QLabel(S("新卡号："), change), 0, 0);
    cg->addWidget(AdvEdit1, 0, 1);
    cg->addWidget(new QLabel(S("备  注："), change), 1, 0);
    cg->addWidget(AdvEdit2, 1, 1);
    Button1 = makeButton(this, "Button1", S("确定"));
    Button2 = makeButton(this, "Button2", S("取消"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    new EnterChain({AdvEdit1, AdvEdit2}, Button1, this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addWidget(change);
    lay->addLayout(buttons);
    setMinimumWidth(340);
}

void TF_M_Change::Button1Click()
{
    Members::PostResult r;
    {
        WaitCursor wait;
        // The new number goes over as typed; judging it is left to changeCard, whose refusal
        // told() shows.
        r = Members::changeCard(db_, Label2->text(), AdvEdit1->text(), AdvEdit2->text(), session().UseName,
                                QDateTime::currentDateTime());
    }
    if (!told(r)) {
        // Keeps the dialog open after a refusal with the cursor in the new number, so another card
        // can be tried.
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------
// Import.

TF_M_InputMerber_New::TF_M_InputMerber_New(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_M_InputMerber_New"));
    setWindowTitle(S("导入会员信息"));
    Pages = new QStackedWidget(this);
    auto* one = new QWidget(Pages);
    AdvEdit1 = makeEdit(one, "AdvEdit1");
    AdvEdit1->setReadOnly(true);
    auto* browse = makeButton(one, "SpeedButton1", S("..."));
    browse->setFixedWidth(32);
    Mapping = new QTableWidget(MemberImport::kFields, 2, one);
    Mapping->setObjectName(S("StringGrid1"));
    Mapping->setHorizontalHeaderLabels({S("数据库中的字段"), S("Excel中的字段")});
    Mapping->verticalHeader()->hide();
    Mapping->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int i = 0; i < MemberImport::kFields; ++i) {
        auto* item = new QTableWidgetItem(MemberImport::fieldCaptions()[i]);
        item->setFlags(Qt::ItemIsEnabled);
        Mapping->setItem(i, 0, item);
        auto* box = new QComboBox(Mapping);
        // Each box starts with 无 at index 0, which means that the field is not imported. The
        // workbook's columns therefore count from 1: choosing the second title stores 2.
        box->addItem(S("无"));
        Mapping->setCellWidget(i, 1, box);
        // activated reports a user's choice only, so filling the boxes in openFile() does not call
        // setMapping() back.
        connect(box, &QComboBox::activated, this, [this, i](int index) { setMapping(i, index); });
    }
    ImportButton = makeButton(one, "Button1", S("导入"));
    auto* exit = makeButton(one, "Button2", S("退出"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(S("请选择文件："), one));
    fileRow->addWidget(AdvEdit1, 1);
    fileRow->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    buttons->addWidget(exit);
    auto* ol = new QVBoxLayout(one);
    ol->addWidget(new QLabel(S("第一步：选择要导入的Excel文件"), one));
    ol->addLayout(fileRow);
    ol->addWidget(new QLabel(S("第二步：选择Excel文件中的字段与数据库中对应的字段"), one));
    ol->addWidget(Mapping, 1);
    ol->addLayout(buttons);
    Pages->addWidget(one);
    auto* two = new QWidget(Pages);
    Memo1 = new QPlainTextEdit(two);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setReadOnly(true);
    Button3 = makeButton(two, "Button3", S("完成"));
    auto* tl = new QVBoxLayout(two);
    tl->addWidget(new QLabel(S("第三步：导入完成"), two));
    tl->addWidget(new QLabel(S("导入信息"), two));
    tl->addWidget(Memo1, 1);
    auto* done = new QHBoxLayout;
    done->addStretch();
    done->addWidget(Button3);
    tl->addLayout(done);
    Pages->addWidget(two);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Pages);
    resize(520, 520);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), S("*.xls *.xlsx"));
        if (!f.isEmpty()) openFile(f);
    });
    connect(ImportButton, &QPushButton::clicked, this, &TF_M_InputMerber_New::importClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    new KeyPreview(this);
}

// Opens a workbook, proposes a mapping from its titles and shows it in the boxes. Returns false
// after a failure, when the error has already been shown.
bool TF_M_InputMerber_New::openFile(const QString& path)
{
    AdvEdit1->setText(path);
    try {
        book_ = MemberImport::open(path);
    } catch (const std::exception& e) {
        // Drops the workbook and mapping of an earlier choice, so that no data from it remains
        // behind the path now displayed.
        book_ = {};
        map_ = {};
        broken_ = true;
        ImportButton->setEnabled(false);
        messages().show(S("打开EXCEL失败,错误信息:") + QString::fromUtf8(e.what()), S("系统提示"), MessageService::Icon::Error);
        return false;
    }
    // A workbook that could not be opened keeps the import off while the
    // dialog is open.
    ImportButton->setEnabled(!broken_);
    map_ = MemberImport::autoMap(book_.titles);
    // The boxes are set from map_, so the screen and the mapping used for the import start out
    // equal; setMapping() keeps them so afterwards.
    SheetImportUi::fillMapBoxes(Mapping, book_.titles, std::vector<int>(map_.begin(), map_.end()));
    return true;
}

// Accepts 0 for no column up to the number of titles: a workbook with 3 titles allows 0 to 3.
// Anything outside, or an unknown field, is ignored and leaves the mapping as it was.
void TF_M_InputMerber_New::setMapping(int field, int column)
{
    if (field < 0 || field >= MemberImport::kFields || column < 0 || column > book_.titles.size()) return;
    map_[size_t(field)] = column;
}

void TF_M_InputMerber_New::importClick()
{
    // Guards a direct call as well as a click, since after a failed opening there is no workbook
    // to read.
    if (!ImportButton->isEnabled()) return;
    // The mapping is checked before any row is read, and a refusal leaves the user on the first
    // page to correct it.
    const QString refusal = MemberImport::check(map_);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    MemberImport::Outcome out;
    {
        WaitCursor wait;
        out = MemberImport::run(db_, book_, map_, session().UseName, session().ChainID);
    }
    Memo1->setPlainText(out.lines.join(QLatin1Char('\n')));
    // Page 1 shows the lines of the outcome and offers only 完成, so this dialog runs one import
    // each time it is opened.
    Pages->setCurrentIndex(1);
}

/*
 * Lets the user choose, create, edit and delete account sets. The dialogs gather and check the
 * input, while AccountSets does the registry work over the connection given to each constructor.
 * The chooser and the management list both open the same three-step wizard; afterwards the chooser
 * appends a row from the wizard's params(), whereas the list reads the registry again. Both refuse
 * to delete the last set or the one in use before they ask for confirmation.
 */
#include "AccountDialogs.h"

#include "core/Messages.h"
#include "devices/ProcessExit.h"
#include "db/RmoHelper.h"
#include "session/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ShellLook.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "session/Rights.h"

namespace {



// Covers both the main Enter key and the one on the keypad. The type is tested first because the
// cast is valid only for key events.
bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// Gives an empty name when there is no data module or no connection, even if the session still
// holds a database name. The delete handlers take empty as no set being in use.
QString accountSetInUse()
{
    TDM* dm = DM();
    return dm && dm->connected() ? session().DataBaseName : QString();
}

// Shows the chooser modally over the active window. The two output strings are written only when a
// set was chosen, so on false the caller's values are unchanged.
bool AccountChooserDialog::ChooseAccount(int tag, const std::vector<AccountSetRow>& rows, QString& dataBaseName,
                                         QString& accountName)
{
    TF_Account dlg(DM()->ADObasicDB(), tag, QApplication::activeWindow());
    dlg.setRows(rows);
    if (dlg.exec() != QDialog::Accepted) return false;
    dataBaseName = dlg.chosenDataBaseName();
    accountName = dlg.chosenAccountName();
    return true;
}

// ---------------------------------------------------------------- chooser

TF_Account::TF_Account(DbConnection& registry, int tag, QWidget* parent)
    : QDialog(parent), Tag(tag), registry_(registry)
{
    setObjectName(QStringLiteral("F_Account"));
    setWindowTitle(QStringLiteral("选择账套"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // The column order matters: chooseClick and deleteClick read the set's name from column 0 and
    // its database name from column 1.
    AdvStringGrid1 = new QTableWidget(0, 3, this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels({QStringLiteral("帐套名称"), QStringLiteral("数据库名称"), QStringLiteral("帐套说明")});
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
    AdvStringGrid1->verticalHeader()->hide();
    // Key presses reach the table before the dialog, so eventFilter can turn Enter into a choice
    // there.
    AdvStringGrid1->installEventFilter(this);
    layout->addWidget(AdvStringGrid1);
    auto* note = new QLabel(QStringLiteral("提示：如果不移动光标，系统默认选择第一个账套；在这里也可以新增和删除账套。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* row = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", QStringLiteral("确定(F5)"));
    Button2 = makeButton(this, "Button2", QStringLiteral("新增"));
    Button3 = makeButton(this, "Button3", QStringLiteral("删除"));
    Button4 = makeButton(this, "Button4", QStringLiteral("退出(Esc)"));
    for (auto* b : {Button1, Button2, Button3, Button4}) row->addWidget(b);
    layout->addLayout(row);
    resize(480, 320);

    connect(Button1, &QPushButton::clicked, this, &TF_Account::chooseClick);
    connect(Button2, &QPushButton::clicked, this, &TF_Account::addClick);
    connect(Button3, &QPushButton::clicked, this, &TF_Account::deleteClick);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { chooseClick(); });
    // The captions promise F5 and Esc. F5 needs this shortcut, while QDialog itself rejects on
    // Esc.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_Account::chooseClick);
}

// Replaces the whole table and selects the first row, which is what the note under the table
// promises a user who does not move the cursor.
void TF_Account::setRows(const std::vector<AccountSetRow>& rows)
{
    AdvStringGrid1->setRowCount(0);
    for (const auto& r : rows) appendRow(r.DB_Name, r.S_Name, r.DB_Bz);
    if (!rows.empty()) AdvStringGrid1->setCurrentCell(0, 0);
}

void TF_Account::appendRow(const QString& name, const QString& dbName, const QString& description)
{
    const int r = AdvStringGrid1->rowCount();
    AdvStringGrid1->insertRow(r);
    AdvStringGrid1->setItem(r, 0, new QTableWidgetItem(name));
    AdvStringGrid1->setItem(r, 1, new QTableWidgetItem(dbName));
    AdvStringGrid1->setItem(r, 2, new QTableWidgetItem(description));
    // A row added to a table without a selection becomes the current one, so a set created from an
    // empty list can be chosen at once.
    if (AdvStringGrid1->currentRow() < 0) AdvStringGrid1->setCurrentCell(r, 0);
}

// Copies the names out before accept, because ChooseAccount reads them after the dialog has
// closed. With no rows or no current row the dialog stays open.
void TF_Account::chooseClick()
{
    const int r = AdvStringGrid1->currentRow();
    if (AdvStringGrid1->rowCount() == 0 || r < 0) {
        messages().info(QStringLiteral("没有可供选择的账套！"));
        return;
    }
    chosenName_ = AdvStringGrid1->item(r, 0)->text();
    chosenDb_ = AdvStringGrid1->item(r, 1)->text();
    accept();
}

// The wizard's widgets still exist after exec returns, so params() can be read from them. The row
// is appended from that input without reading the registry again.
void TF_Account::addClick()
{
    TF_AccountAddSQL wizard(registry_, 0, this);
    if (wizard.exec() != QDialog::Accepted) return;
    const NewAccountSetParams p = wizard.params();
    appendRow(p.DB_Name, p.S_Name.trimmed(), p.DB_Bz);
}

// The refusals come in order: no sets, the last set, the set in use, then the missing right. Only
// after these is the user asked to confirm.
void TF_Account::deleteClick()
{
    const int n = AdvStringGrid1->rowCount();
    if (n == 0) {
        messages().info(QStringLiteral("没有账套可以删除！"));
        return;
    }
    if (n == 1) {
        messages().info(QStringLiteral("剩余最后一部账套，不能被删除！"));
        return;
    }
    // Without a current row the index is -1, and max turns it into 0, so the first set is taken,
    // as when choosing.
    const int r = std::max(0, AdvStringGrid1->currentRow());
    const QString db = AdvStringGrid1->item(r, 1)->text();
    const QString inUse = accountSetInUse();
    // Spaces at the ends and case are ignored, so Shop1 and shop1 count as the same database. An
    // empty inUse skips the test, as no set is open then.
    if (!inUse.isEmpty() && db.trimmed().compare(inUse.trimmed(), Qt::CaseInsensitive) == 0) {
        messages().info(AccountSets::inUseText());
        return;
    }
    // The core refuses it too; asked first, a refusal does not end the program.
    if (!CheckPopedom(Rights::Other, Rights::kAccountSets)) return;
    if (!messages().question(QStringLiteral("确认要删除该账套吗?"))) return;
    try {
        AccountSets::remove(registry_, db, inUse);
        // Reached only once remove has returned, so a failed deletion leaves the set in the table.
        AdvStringGrid1->removeRow(r);
    } catch (const std::exception& e) {
        messages().info(QStringLiteral("删除账套失败：") + QString::fromUtf8(e.what()));
        // A failed deletion ends the program once the message is closed. The management list
        // differs: it reports the failure and reloads.
        EndProcess(1);
    }
}

// Returning true swallows the key, so the table does not also act on it. Other events take the
// normal route through QDialog.
bool TF_Account::eventFilter(QObject* o, QEvent* e)
{
    if (o == AdvStringGrid1 && isEnter(e)) {
        chooseClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ----------------------------------------------------------------- wizard

TF_AccountAddSQL::TF_AccountAddSQL(DbConnection& registry, int tag, QWidget* parent)
    : QDialog(parent), Tag(tag), registry_(registry)
{
    // All three pages are built at once, and the order in which they are added gives them the
    // indexes 0 to 2 that the step buttons switch to. Input on a page therefore survives moving
    // back and forth.
    setObjectName(QStringLiteral("F_AccountAddSQL"));
    setWindowTitle(QStringLiteral("新增账套"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    // The exit row sits outside the page stack, so it stays visible on every step. It joins the
    // outer layout only at the end of the constructor, which places it below the pages.
    auto* quit = makeButton(this, "Button_Exit", QStringLiteral("退出"));
    auto* quitRow = new QHBoxLayout;
    quitRow->addStretch();
    quitRow->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    // Step 1
    auto* p1 = new QWidget(PageControl1);
    p1->setObjectName(QStringLiteral("TabSheet1"));
    auto* g1 = new QGridLayout(p1);
    g1->addWidget(new QLabel(QStringLiteral("第一步：输入账套名称、数据库名称、账套说明"), p1), 0, 0, 1, 2);
    AdvEdit1 = makeEdit(p1, "AdvEdit1");
    AdvEdit2 = makeEdit(p1, "AdvEdit2");
    AdvEdit3 = makeEdit(p1, "AdvEdit3");
    // Each edit is tied to the DBSet column its text is meant for, so the limits follow the
    // registry table and not numbers written here.
    limitToColumn(AdvEdit1, registry_, QStringLiteral("DBSet"), QStringLiteral("DB_Name"));
    limitToColumn(AdvEdit2, registry_, QStringLiteral("DBSet"), QStringLiteral("S_Name"));
    limitToColumn(AdvEdit3, registry_, QStringLiteral("DBSet"), QStringLiteral("DB_Bz"));
    g1->addWidget(new QLabel(QStringLiteral("账套名称："), p1), 1, 0);
    g1->addWidget(AdvEdit1, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("数据库名称："), p1), 2, 0);
    g1->addWidget(AdvEdit2, 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("账套说明："), p1), 3, 0);
    g1->addWidget(AdvEdit3, 3, 1);
    CheckBox1 = makeCheck(p1, "CheckBox1", QStringLiteral("默认账套"));
    g1->addWidget(CheckBox1, 4, 1);
    auto* hint = new QLabel(QStringLiteral("数据库名称只能由字母、数字、下划线或汉字组成，最多50个字符。\n系统会自动把帐套数据库创建到程序目录的SQLData文件夹中。"), p1);
    hint->setWordWrap(true);
    g1->addWidget(hint, 5, 0, 1, 2);
    Panel1 = new QWidget(p1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* helpLayout = new QVBoxLayout(Panel1);
    auto* helpText = new QLabel(QStringLiteral("默认账套：程序启动时不再询问，直接打开该账套。\n账套信息可以在“系统设置”-->“账套管理”中修改。\n"
                                               "在主窗口状态栏上点击“点击更换账套”可以切换到其它账套。"), Panel1);
    helpText->setWordWrap(true);
    helpLayout->addWidget(helpText);
    auto* closeHelp = makeButton(Panel1, "Button_CloseHelp", QStringLiteral("关闭"));
    helpLayout->addWidget(closeHelp);
    // The help stays hidden until HelpButton shows it. It lies inside step 1, so it leaves the
    // screen with that page.
    Panel1->hide();
    g1->addWidget(Panel1, 6, 0, 1, 2);
    HelpButton = makeButton(p1, "HelpButton", QStringLiteral("帮助"));
    Step1Next = makeButton(p1, "Step1Next", QStringLiteral("下一步"));
    auto* b1 = new QHBoxLayout;
    b1->addWidget(HelpButton);
    b1->addStretch();
    b1->addWidget(Step1Next);
    g1->addLayout(b1, 7, 0, 1, 2);
    PageControl1->addWidget(p1);
    connect(HelpButton, &QPushButton::clicked, Panel1, &QWidget::show);
    connect(closeHelp, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(Step1Next, &QPushButton::clicked, this, &TF_AccountAddSQL::step1Next);
    connect(AdvEdit3, &QLineEdit::returnPressed, Step1Next, [this] { Step1Next->setFocus(); });

    // Step 2
    auto* p2 = new QWidget(PageControl1);
    p2->setObjectName(QStringLiteral("TabSheet2"));
    auto* g2 = new QGridLayout(p2);
    g2->addWidget(new QLabel(QStringLiteral("第二步：选择本账套的系统参数"), p2), 0, 0, 1, 3);
    CheckBox2 = makeCheck(p2, "CheckBox2", QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit4 = makeEdit(p2, "AdvEdit4");
    AdvEdit4->setText(QStringLiteral("0.00"));
    // Accepts up to 12 digits and at most two decimals: 1234.56 passes, 1.234 does not. Empty text
    // and a lone point pass as well, so params() must cope with text that is not a number.
    AdvEdit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), AdvEdit4));
    g2->addWidget(CheckBox2, 1, 0);
    g2->addWidget(AdvEdit4, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("元时弹出提示"), p2), 1, 2);
    CheckBox3 = makeCheck(p2, "CheckBox3", QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = makeCheck(p2, "CheckBox4", QStringLiteral("库存为零时允许出库"));
    CheckBox5 = makeCheck(p2, "CheckBox5", QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    CheckBox6 = makeCheck(p2, "CheckBox6", QStringLiteral("POS端销售时使用模糊查询"));
    g2->addWidget(CheckBox3, 2, 0, 1, 3);
    g2->addWidget(CheckBox4, 3, 0, 1, 3);
    g2->addWidget(CheckBox5, 4, 0, 1, 3);
    g2->addWidget(CheckBox6, 5, 0, 1, 3);
    AdvEdit5 = makeEdit(p2, "AdvEdit5");
    AdvEdit5->setText(QStringLiteral("0"));
    // Up to two digits, so the value lies between 0 and 99. The field may also be left empty.
    AdvEdit5->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), AdvEdit5));
    g2->addWidget(new QLabel(QStringLiteral("POS端结账时保留"), p2), 6, 0);
    g2->addWidget(AdvEdit5, 6, 1);
    g2->addWidget(new QLabel(QStringLiteral("位小数"), p2), 6, 2);
    CheckBox7 = makeCheck(p2, "CheckBox7", QStringLiteral("添加商品时自动编号"));
    CheckBox8 = makeCheck(p2, "CheckBox8", QStringLiteral("添加会员时自动编号"));
    g2->addWidget(CheckBox7, 7, 0, 1, 3);
    g2->addWidget(CheckBox8, 8, 0, 1, 3);
    auto* note = new QLabel(QStringLiteral("该参数在程序中的“系统设置”-->“其它设置”-->“参数设置”中也可以进行设置"), p2);
    note->setWordWrap(true);
    g2->addWidget(note, 9, 0, 1, 3);
    Step2Back = makeButton(p2, "Step2Back", QStringLiteral("上一步"));
    Step2Next = makeButton(p2, "Step2Next", QStringLiteral("下一步"));
    auto* b2 = new QHBoxLayout;
    b2->addStretch();
    b2->addWidget(Step2Back);
    b2->addWidget(Step2Next);
    g2->addLayout(b2, 10, 0, 1, 3);
    PageControl1->addWidget(p2);
    // Only the page changes, so the entries are kept. The way forward leads through step1Next
    // again, which repeats its checks on names edited meanwhile.
    connect(Step2Back, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(0); });
    connect(Step2Next, &QPushButton::clicked, this, &TF_AccountAddSQL::step2Next);

    // Step 3
    auto* p3 = new QWidget(PageControl1);
    p3->setObjectName(QStringLiteral("TabSheet3"));
    auto* g3 = new QGridLayout(p3);
    g3->addWidget(new QLabel(QStringLiteral("第三步：创建账套完成"), p3), 0, 0, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("请确认本账套信息："), p3), 1, 0, 1, 2);
    Label_Name = new QLabel(p3);
    Label_Name->setObjectName(QStringLiteral("Label_Name"));
    Label_DB = new QLabel(p3);
    Label_DB->setObjectName(QStringLiteral("Label_DB"));
    Label_Bz = new QLabel(p3);
    Label_Bz->setObjectName(QStringLiteral("Label_Bz"));
    g3->addWidget(new QLabel(QStringLiteral("账套名称："), p3), 2, 0);
    g3->addWidget(Label_Name, 2, 1);
    g3->addWidget(new QLabel(QStringLiteral("数据库名称："), p3), 3, 0);
    g3->addWidget(Label_DB, 3, 1);
    g3->addWidget(new QLabel(QStringLiteral("账套说明："), p3), 4, 0);
    g3->addWidget(Label_Bz, 4, 1);
    Step3Back = makeButton(p3, "Step3Back", QStringLiteral("上一步"));
    FinishButton = makeButton(p3, "FinishButton", QStringLiteral("完成"));
    auto* b3 = new QHBoxLayout;
    b3->addStretch();
    b3->addWidget(Step3Back);
    b3->addWidget(FinishButton);
    g3->addLayout(b3, 5, 0, 1, 2);
    PageControl1->addWidget(p3);
    // Coming forward again passes through step2Next, which refreshes the labels of the last page.
    connect(Step3Back, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    connect(FinishButton, &QPushButton::clicked, this, &TF_AccountAddSQL::finish);

    outer->addLayout(quitRow);
    PageControl1->setCurrentIndex(0);
}

// Lets the user go on only with a set name and a valid, unused database name. Each refusal shows a
// message, puts the focus on the edit concerned and stays on this page.
void TF_AccountAddSQL::step1Next()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        messages().info(QStringLiteral("账套名称不能为空！"));
        AdvEdit1->setFocus();
        return;
    }
    const QString db = AdvEdit2->text().trimmed();
    if (db.isEmpty()) {
        messages().info(QStringLiteral("数据库名称不能为空！"));
        AdvEdit2->setFocus();
        return;
    }
    // The name becomes a file name: only the safe characters.
    if (!AccountSets::isValidDatabaseName(db)) {
        messages().info(AccountSets::invalidNameText());
        AdvEdit2->setFocus();
        return;
    }
    // A name is taken if databaseExists finds it or the registry lists it. The registry is read
    // only when the first test finds nothing. Its comparison ignores case, so a registered Shop
    // blocks shop.
    bool known = AccountSets::databaseExists(db);
    if (!known) {
        for (const auto& r : AccountSets::list(registry_))
            if (r.S_Name.compare(db, Qt::CaseInsensitive) == 0) known = true;
    }
    if (known) {
        messages().info(QStringLiteral("数据库已经存在，请重新输入！"));
        AdvEdit2->setFocus();
        return;
    }
    PageControl1->setCurrentIndex(1);
}

// The confirmation labels are filled on the way into step 3, so they show the latest input. The
// database name is trimmed just as in params(), so the user confirms the name that will be used.
void TF_AccountAddSQL::step2Next()
{
    Label_Name->setText(AdvEdit1->text());
    Label_DB->setText(AdvEdit2->text().trimmed());
    Label_Bz->setText(AdvEdit3->text());
    PageControl1->setCurrentIndex(2);
}

// Reads the widgets afresh on each call and keeps no copy. finish() uses it to create the set, and
// TF_Account::addClick calls it again after the wizard has closed.
NewAccountSetParams TF_AccountAddSQL::params() const
{
    NewAccountSetParams p;
    p.DB_Name = AdvEdit1->text();
    // Trimmed because step1Next tested the trimmed name; the untrimmed text has not been through
    // those checks.
    p.S_Name = AdvEdit2->text().trimmed();
    p.DB_Bz = AdvEdit3->text();
    p.isDefault = CheckBox1->isChecked();
    Money amount;
    // Text that does not parse, such as an empty field, leaves PurchasePrice_TS at the default of
    // the structure.
    if (Money::tryParse(AdvEdit4->text(), amount)) p.PurchasePrice_TS = amount.rounded(2);
    p.P_MinimumPrice_TS = CheckBox3->isChecked();
    p.Fkc = CheckBox4->isChecked();
    p.CK_TS = CheckBox5->isChecked();
    p.SelectMH = CheckBox6->isChecked();
    // toInt gives 0 for an empty field, which is also the value the field starts with.
    p.POSws = AdvEdit5->text().toInt();
    p.SPid = CheckBox7->isChecked();
    p.MemberID = CheckBox8->isChecked();
    return p;
}

// Accepts only after create has returned, so an accepted wizard means the set was created. On
// failure the dialog stays open with its input, and the user can go back and correct it.
void TF_AccountAddSQL::finish()
{
    try {
        // The cursor object lives only inside the try block. It is destroyed before the handler
        // runs, so the error message does not appear under a wait cursor.
        WaitCursor wait;
        AccountSets::create(registry_, params());
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), QStringLiteral("增加账套失败"), MessageService::Icon::Information);
        return;
    }
    accept();
}

// ------------------------------------------------------- management list

TF_Set_Account::TF_Set_Account(DbConnection& registry, QWidget* parent) : QDialog(parent), registry_(registry)
{
    setObjectName(QStringLiteral("F_Set_Account"));
    setWindowTitle(QStringLiteral("账套管理"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Button1 = makeButton(this, "Button1", QStringLiteral("添加"));
    Button2 = makeButton(this, "Button2", QStringLiteral("修改"));
    Button3 = makeButton(this, "Button3", QStringLiteral("删除"));
    Button4 = makeButton(this, "Button4", QStringLiteral("退出"));
    for (auto* b : {Button1, Button2, Button3, Button4}) row->addWidget(b);
    row->addStretch();
    layout->addLayout(row);
    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setTitle(QStringLiteral("账套管理"));
    GridColumn name{QStringLiteral("DB_Name"), QStringLiteral("账套名称"), 140};
    // The footer reads as one phrase across two columns: the caption stands under the set name and
    // the count under the database name.
    name.footer = GridColumn::Footer::Text;
    name.footerText = QStringLiteral("记录数：");
    GridColumn db{QStringLiteral("S_Name"), QStringLiteral("数据库名称"), 110};
    db.footer = GridColumn::Footer::Count;
    GridColumn rq{QStringLiteral("rq"), QStringLiteral("添加日期"), 90};
    // DefaultText is not a registry field; reload() derives it from DB_ZT.
    GridColumn def{QStringLiteral("DefaultText"), QStringLiteral("默认账套"), 70};
    GridColumn bz{QStringLiteral("DB_Bz"), QStringLiteral("账套备注"), 200};
    DBGrid1->setColumns({name, db, rq, def, bz});
    // The database name identifies a set here; currentRow() maps a grid row back to its registry
    // row by it.
    DBGrid1->model()->setKeyField(QStringLiteral("S_Name"));
    layout->addWidget(DBGrid1);
    resize(640, 360);

    connect(Button1, &QPushButton::clicked, this, &TF_Set_Account::addClick);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Account::editClick);
    connect(Button3, &QPushButton::clicked, this, &TF_Set_Account::deleteClick);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, [this](int) { editClick(); });
    // Comes last because the grid must have its columns before rows are put into it.
    reload();
}

// Reads the registry into rows_ and the grid, then picks the row to select. With three sets the
// default is row 0, last gives row 2, and a currentDb found at index 1 gives row 1, since a name
// found overrides last. With no sets the target is -1 and nothing is selected.
void TF_Set_Account::reload(const QString& currentDb, bool last)
{
    rows_ = AccountSets::list(registry_);
    ResultSet rs({Column{QStringLiteral("DB_Name"), {}}, Column{QStringLiteral("S_Name"), {}}, Column{QStringLiteral("rq"), {}},
                  Column{QStringLiteral("DefaultText"), {}}, Column{QStringLiteral("DB_Bz"), {}}});
    for (const auto& r : rows_)
        rs.addRow({r.DB_Name, r.S_Name, r.rq, r.DB_ZT == 1 ? QStringLiteral("是") : QStringLiteral("否"), r.DB_Bz});
    DBGrid1->setResultSet(std::move(rs));
    const int n = int(rows_.size());
    int target = n > 0 ? 0 : -1;
    if (last) target = n - 1;
    if (!currentDb.isEmpty()) {
        for (int i = 0; i < n; ++i)
            if (rows_[size_t(i)].S_Name.compare(currentDb, Qt::CaseInsensitive) == 0) target = i;
    }
    if (target >= 0) DBGrid1->setCurrent(target, 0);
}

int TF_Set_Account::currentRow() const
{
    // The row in grid order, mapped back to the registry row by its name.
    const int r = DBGrid1->currentRow();
    // Without a selection the first set is used, so edit and delete act on that one. An empty list
    // gives -1.
    if (r < 0) return rows_.empty() ? -1 : 0;
    const QString db = DBGrid1->currentValue(QStringLiteral("S_Name")).toString();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].S_Name == db) return int(i);
    // No registry row carries the name; the callers take -1 as nothing to do.
    return -1;
}

void TF_Set_Account::addClick()
{
    TF_AccountAddSQL wizard(registry_, 1, this);
    // Selects the last row, which is the new set only if AccountSets::list returns it at the end.
    if (wizard.exec() == QDialog::Accepted) reload(QString(), true);
}

void TF_Set_Account::editClick()
{
    const int r = currentRow();
    if (r < 0) return;
    // This must be a copy. reload() replaces rows_, so a name that still referred to an element of
    // it would be lost during the search for the row.
    const AccountSetRow row = rows_[size_t(r)];
    TF_Set_Account_M dlg(registry_, row, this);
    if (dlg.exec() == QDialog::Accepted) reload(row.S_Name);
}

void TF_Set_Account::deleteClick()
{
    const int r = currentRow();
    if (r < 0) return;
    // The last remaining set is refused before the test for the set in use, so with a single set
    // this is the message shown.
    if (rows_.size() == 1) {
        messages().info(QStringLiteral("剩余最后一部账套，不能被删除！"));
        return;
    }
    const QString db = rows_[size_t(r)].S_Name;
    const QString inUse = accountSetInUse();
    if (!inUse.isEmpty() && db.trimmed().compare(inUse.trimmed(), Qt::CaseInsensitive) == 0) {
        messages().info(AccountSets::inUseText());
        return;
    }
    if (!messages().question(QStringLiteral("确认要删除该账套吗?"))) return;
    try {
        // The name in use is passed along as well, so remove receives both names and not just the
        // one to delete.
        AccountSets::remove(registry_, db, inUse);
    } catch (const std::exception& e) {
        messages().info(QStringLiteral("删除账套失败：") + QString::fromUtf8(e.what()));
    }
    // Runs after a failure too, so the grid shows what the registry holds now. Without arguments
    // the selection goes to the first row.
    reload();
}

// ------------------------------------------------------------ edit dialog

TF_Set_Account_M::TF_Set_Account_M(DbConnection& registry, const AccountSetRow& row, QWidget* parent)
    : QDialog(parent), registry_(registry), sName_(row.S_Name)
{
    setObjectName(QStringLiteral("F_Set_Account_M"));
    setWindowTitle(QStringLiteral("修改账套信息"));
    setModal(true);
    auto* g = new QGridLayout(this);
    // The database name is only a label because it is the key the set is saved under; saveClick
    // passes the stored sName_, not text from the screen.
    Label_DB = new QLabel(row.S_Name, this);
    Label_DB->setObjectName(QStringLiteral("Label_DB"));
    Label_Date = new QLabel(row.rq, this);
    Label_Date->setObjectName(QStringLiteral("Label_Date"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    limitToColumn(AdvEdit1, registry_, QStringLiteral("DBSet"), QStringLiteral("DB_Name"));
    AdvEdit1->setText(row.DB_Name);
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    limitToColumn(AdvEdit2, registry_, QStringLiteral("DBSet"), QStringLiteral("DB_Bz"));
    AdvEdit2->setText(row.DB_Bz);
    CheckBox1 = makeCheck(this, "CheckBox1", QStringLiteral("默认账套"));
    // Mirrors the list, where a DB_ZT of 1 marks the default set.
    CheckBox1->setChecked(row.DB_ZT == 1);
    g->addWidget(new QLabel(QStringLiteral("数据库名称："), this), 0, 0);
    g->addWidget(Label_DB, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("添加日期："), this), 1, 0);
    g->addWidget(Label_Date, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("账套名称："), this), 2, 0);
    g->addWidget(AdvEdit1, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("账套备注："), this), 3, 0);
    g->addWidget(AdvEdit2, 3, 1);
    g->addWidget(CheckBox1, 4, 1);
    Button1 = makeButton(this, "Button1", QStringLiteral("保存"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button1);
    b->addWidget(Button2);
    g->addLayout(b, 5, 0, 1, 2);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Account_M::saveClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the last field saves directly, by the same path and with the same checks as the
    // button.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_Set_Account_M::saveClick);
}

// A name made only of spaces counts as empty and is refused. accept comes only after update has
// returned, so editClick reloads the list only for a saved change.
void TF_Set_Account_M::saveClick()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        messages().info(QStringLiteral("账套名称不能为空！"));
        AdvEdit1->setFocus();
        return;
    }
    try {
        AccountSets::update(registry_, sName_, AdvEdit1->text(), AdvEdit2->text(), CheckBox1->isChecked());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        // The dialog stays open after a failed update, so the input is not lost and can be saved
        // again.
        return;
    }
    accept();
}

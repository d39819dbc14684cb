/*
 * Builds the SMS window and its three helper dialogs; checking, sending and storing are left to
 * SmsCentre, and the code here moves values between it and the widgets. Numbers reach Memo5 by
 * typing, by import from a text or Excel file, from the member and customer lists, or through
 * runSmsCentre. From there send() passes them with the text of Memo6 to SmsCentre::sendBulk and
 * shows the reply in Memo7. Settings are loaded last in the constructor, with loading_ set so that
 * filling the check boxes stores nothing. Many calls return a struct whose message, refusal and
 * focus fields decide what the user sees next.
 */
#include "SmsScreens.h"

#include "MemberColumns.h"
#include "members/SmsCentre.h"

#include "core/Messages.h"
#include "kit/Spreadsheet.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/PeriodShortcuts.h"
#include "session/Login.h"
#include "session/Session.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace memberui;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Holds the receiver of the balance text; as a static inside the function it is ready at first
// use. It is empty until setSmsStatusHook fills it, which is why showBalance tests it before the
// call.
std::function<void(const QString&)>& statusHook()
{
    static std::function<void(const QString&)> h;
    return h;
}

// Tab moves on to the next control and does not put a tab character into a number list or a
// message text.
QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setTabChangesFocus(true);
    return m;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Word wrap lets the long notes follow the width of their box.
QLabel* hint(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(S("color: #1f5fa8;"));
    return l;
}

// Selects the first occurrence of `part` in the memo.
void selectIn(QPlainTextEdit* m, const QString& part, int at = -1)
{
    const QString text = m->toPlainText();
    // A position passed in at wins over the search, so the right one of several equal characters
    // can be picked; the default of -1 asks for the search.
    const int from = at >= 0 ? at : int(text.indexOf(part));
    // With nothing found or nothing to look for, cursor and focus stay where they are.
    if (from < 0 || part.isEmpty()) return;
    QTextCursor c = m->textCursor();
    // The first call sets the anchor, the second moves on with KeepAnchor, and the span between
    // the two becomes the selection.
    c.setPosition(from);
    c.setPosition(from + int(part.size()), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
    m->setFocus();
}

// The memo's text with every template placeholder explained.
const char* const kPlaceholders =
    "<会员卡号>\n<会员姓名>\n<交费金额>\n<消费金额>\n<累计消费>\n<本次积分>\n<当前积分>\n<卡内余额>\n<当前日期>\n"
    "<当前时间>\n<生日日期>\n<兑换积分>\n<客户名称>\n<应收金额>\n<实收金额>\n<优惠金额>\n<欠款金额>";

// A list screen's rows that have a phone.
ResultSet withPhone(const ResultSetPtr& rows, const QString& field)
{
    // Works on its own copy and leaves it to the caller to put the result into the grid. A null
    // pointer gives an empty set.
    ResultSet out = rows ? *rows : ResultSet();
    const int c = out.indexOf(field);
    // Runs from the last row to the first because removing a row shifts those below it: with rows
    // 1 and 2 both blank, counting forwards would remove row 1, move row 2 into its place and skip
    // it. A negative c, for a field the set does not have, removes nothing.
    for (int r = out.rowCount() - 1; r >= 0 && c >= 0; --r)
        if (out.at(r, c).toString().trimmed().isEmpty()) out.removeRow(r);
    return out;
}

}  // namespace

// Replaces an earlier hook; an empty function switches the report off.
void setSmsStatusHook(std::function<void(const QString&)> hook) { statusHook() = std::move(hook); }

// ---------------------------------------------------------------------------

TF_SMS::TF_SMS(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The tab order is tied to showCustomPage, which opens a page by index. loadSettings comes
    // last because it writes to widgets and to the templates list, and settingsPage creates both.
    setObjectName(S("F_SMS"));
    setWindowTitle(S("短信群发"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->addTab(settingsPage(), S("短信设置"));
    PageControl1->addTab(membersPage(), S("会员短信群发"));
    PageControl1->addTab(customersPage(), S("客户短信群发"));
    PageControl1->addTab(customPage(), S("自定义短信群发"));
    PageControl1->addTab(logPage(), S("短信发送查询"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(PageControl1);
    resize(1000, 650);
    PageControl1->setCurrentIndex(0);
    loadSettings();
}

// Replaces the whole list, one number to a line; the textChanged signal of Memo5 then updates the
// count.
void TF_SMS::setNumbers(const QStringList& numbers) { Memo5->setPlainText(numbers.join(QLatin1Char('\n'))); }

// Index 3, counted from 0, is the place of 自定义短信群发 in the constructor's addTab order.
void TF_SMS::showCustomPage() { PageControl1->setCurrentIndex(3); }

// Lays out the account, the test and the placeholder help, then makes the five template groups in
// a loop. No settings are read here. A check box changed by the user is stored at once, while a
// template text waits for its 保存 button.
QWidget* TF_SMS::settingsPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);

    auto* account = new QGroupBox(S("短信帐号"), page);
    auto* al = new QGridLayout(account);
    AdvEdit1 = makeEdit(account, "AdvEdit1");
    AdvEdit1->setMaxLength(100);
    AdvEdit2 = makeEdit(account, "AdvEdit2", true);
    AdvEdit2->setMaxLength(50);
    ComboBox1 = new QComboBox(account);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->addItems({S("网通用户"), S("电信用户")});
    CheckBox5 = makeCheck(account, "CheckBox5", S("软件启动时自动登录"));
    BitBtn1 = makeButton(account, "BitBtn1", S("登录"));
    BitBtn2 = makeButton(account, "BitBtn2", S("显示余额"));
    BitBtn4 = makeButton(account, "BitBtn4", S("修改密码"));
    Label6 = label(account, "Label6", S("0条"));
    PassState = label(account, "PassState", QString());
    PassState->setWordWrap(true);
    PassState->setStyleSheet(S("color: #c00000;"));
    // Stays hidden until loadSettings meets a stored password that could not be read.
    PassState->hide();
    al->addWidget(new QLabel(S("用户名称："), account), 0, 0);
    al->addWidget(AdvEdit1, 0, 1, 1, 2);
    al->addWidget(new QLabel(S("用户密码："), account), 1, 0);
    al->addWidget(AdvEdit2, 1, 1, 1, 2);
    al->addWidget(new QLabel(S("选择网络："), account), 2, 0);
    al->addWidget(ComboBox1, 2, 1, 1, 2);
    al->addWidget(CheckBox5, 3, 1, 1, 2);
    al->addWidget(BitBtn1, 4, 0);
    al->addWidget(BitBtn2, 4, 1);
    al->addWidget(BitBtn4, 4, 2);
    al->addWidget(new QLabel(S("剩余条数："), account), 5, 0);
    al->addWidget(Label6, 5, 1, 1, 2);
    al->addWidget(PassState, 6, 0, 1, 3);

    auto* test = new QGroupBox(S("短信测试"), page);
    auto* tl = new QGridLayout(test);
    AdvEdit3 = makeEdit(test, "AdvEdit3");
    AdvEdit3->setMaxLength(20);
    AdvEdit4 = makeEdit(test, "AdvEdit4");
    BitBtn3 = makeButton(test, "BitBtn3", S("发送"));
    Label10 = label(test, "Label10", QString());
    Label10->setWordWrap(true);
    tl->addWidget(new QLabel(S("手机号码："), test), 0, 0);
    tl->addWidget(AdvEdit3, 0, 1);
    tl->addWidget(new QLabel(S("发送内容："), test), 1, 0);
    tl->addWidget(AdvEdit4, 1, 1);
    tl->addWidget(BitBtn3, 2, 1, Qt::AlignRight);
    tl->addWidget(Label10, 3, 0, 1, 2);

    auto* help = new QGroupBox(S("参数说明"), page);
    auto* hl = new QVBoxLayout(help);
    auto* names = new QGridLayout;
    const QStringList all = S(kPlaceholders).split(QLatin1Char('\n'));
    // Puts three names in a row: the fifth, with i = 4, lands in row 1, column 1.
    for (int i = 0; i < all.size(); ++i) names->addWidget(new QLabel(all[i], help), i / 3, i % 3);
    hl->addLayout(names);
    hl->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(account);
    left->addWidget(test);
    left->addStretch();
    grid->addLayout(left, 0, 0, 3, 1);
    grid->addWidget(help, 2, 2);

    // The row order is shared by four other lists that use the same index: flags below, on and
    // texts in loadSettings, and kinds in saveTemplate. Changing one without the rest would tie a
    // text or a switch to the wrong event.
    struct Def {
        const char *check, *memo, *counter, *caption;
    } defs[] = {
        {"CheckBox1", "Memo1", "Label11", "会员生日提醒发送短信"}, {"CheckBox2", "Memo2", "Label12", "会员交费时发送短信"},
        {"CheckBox3", "Memo3", "Label13", "会员消费时发送短信"},   {"CheckBox4", "Memo8", "Label14", "会员兑换积分时发送短信"},
        {"CheckBox6", "Memo9", "Label15", "客户消费时发送短信"},
    };
    const QString groupHint = S("<>中的内容为系统参数，发送时系统会替换成相应的内容；短信内容中不要存在# % & [ ]等字符。");
    for (int i = 0; i < 5; ++i) {
        auto* g = new QGroupBox(page);
        auto* gl = new QGridLayout(g);
        TemplateBox b;
        b.check = makeCheck(g, defs[i].check, S(defs[i].caption));
        b.memo = memo(g, defs[i].memo);
        b.memo->setMinimumHeight(50);
        b.counter = label(g, defs[i].counter, S("您还可以输入60个汉字"));
        b.save = makeButton(g, "Save", S("保存"));
        b.clear = makeButton(g, "Clear", S("清空"));
        // Replaces the names given to makeButton, so that the five pairs can be told apart as
        // Save0 to Save4 and Clear0 to Clear4.
        b.save->setObjectName(S("Save%1").arg(i));
        b.clear->setObjectName(S("Clear%1").arg(i));
        gl->addWidget(b.check, 0, 0, 1, 3);
        gl->addWidget(b.memo, 1, 0, 1, 3);
        gl->addWidget(b.counter, 2, 0);
        gl->addWidget(b.save, 2, 1);
        gl->addWidget(b.clear, 2, 2);
        gl->addWidget(hint(g, groupHint), 3, 0, 1, 3);
        // The lambda below captures these two pointers by value, because b is a local that ends
        // with this pass of the loop.
        QPlainTextEdit* m = b.memo;
        QLabel* c = b.counter;
        connect(m, &QPlainTextEdit::textChanged, this, [m, c] { c->setText(SmsCentre::counterText(m->toPlainText())); });
        connect(b.save, &QPushButton::clicked, this, [this, i] { saveTemplate(i); });
        connect(b.clear, &QPushButton::clicked, m, &QPlainTextEdit::clear);
        static const SmsCentre::Flag flags[] = {SmsCentre::Flag::Birthday, SmsCentre::Flag::TopUp, SmsCentre::Flag::MemberSale,
                                                SmsCentre::Flag::Points, SmsCentre::Flag::CustomerSale};
        // Captured by value as well, so a check box keeps the flag of its own pass.
        const SmsCentre::Flag f = flags[i];
        // A setChecked call also emits toggled, and loading_ tells such a change from one made by
        // the user.
        connect(b.check, &QCheckBox::toggled, this, [this, f](bool on) {
            if (!loading_) SmsCentre::setFlag(db_, f, on);
        });
        // The struct holds pointers, so the stored copy refers to the same widgets that were wired
        // above.
        templates.push_back(b);
    }
    // The five groups in three rows of two beside the account, the help last.
    for (int i = 0; i < 5; ++i) grid->addWidget(templates[size_t(i)].memo->parentWidget(), i / 2, 1 + i % 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_) SmsCentre::setFlag(db_, SmsCentre::Flag::AutoLogin, on);
    });
    // qOverload<> selects the setFocus without arguments, since QWidget has a second one that
    // takes a focus reason.
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvEdit2, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_SMS::login);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_SMS::login);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_SMS::showBalance);
    connect(BitBtn3, &QPushButton::clicked, this, &TF_SMS::sendTest);
    connect(BitBtn4, &QPushButton::clicked, this, &TF_SMS::changePassword);
    return page;
}

// Copies the stored setup into the page. loading_ has to go up before the first setChecked and
// come down after the last, or the handlers would write the flags straight back to the database.
void TF_SMS::loadSettings()
{
    loading_ = true;
    bool autoLogin = false;
    const TSmsSetup m = Login::loadSmsSetup(db_, &autoLogin);
    AdvEdit1->setText(m.SMS_Name);
    AdvEdit2->setText(m.SMS_Pass);
    // A Net value other than 1 selects the first entry, 网通用户. login() hands the index back in the
    // same form, 0 or 1.
    ComboBox1->setCurrentIndex(m.Net == 1 ? 1 : 0);
    CheckBox5->setChecked(autoLogin);
    // Both arrays follow the group order of settingsPage, and the loop below uses one index for
    // box, text and counter.
    const bool on[] = {m.hysr, m.hyjf, m.hyxf, m.dhjf, m.khxf};
    const QString texts[] = {m.hysr_nr, m.hyjf_nr, m.hyxf_nr, m.dhjf_nr, m.khxf_nr};
    for (size_t i = 0; i < templates.size(); ++i) {
        templates[i].check->setChecked(on[i]);
        templates[i].memo->setPlainText(texts[i]);
        // The counter is set here directly, so it does not depend on textChanged; an empty text
        // shows the full allowance of 60.
        templates[i].counter->setText(texts[i].isEmpty() ? S("您还可以输入60个汉字") : SmsCentre::counterText(texts[i]));
    }
    // Runs in both cases, so a warning shown earlier is also withdrawn when the password could be
    // read.
    PassState->setVisible(m.passUnreadable);
    if (m.passUnreadable) PassState->setText(Login::smsPasswordUnreadableText());
    loading_ = false;
}

// Passes name, password and network index to SmsCentre::login and follows its answer: show the
// message, move the focus to the field it names, and go on to the balance when the login was
// stored. An exception ends in an error box and leaves the page as it is.
void TF_SMS::login()
{
    SmsCentre::LoginResult r;
    try {
        r = SmsCentre::login(db_, AdvEdit1->text(), AdvEdit2->text(), ComboBox1->currentIndex());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    if (!r.message.isEmpty()) messages().info(r.message);
    if (r.focus == SmsCentre::LoginResult::Focus::Name) AdvEdit1->setFocus();
    if (r.focus == SmsCentre::LoginResult::Focus::Password) AdvEdit2->setFocus();
    // Without a stored login the password warning keeps its state and no balance is asked for.
    if (!r.stored) return;
    PassState->hide();
    showBalance();
}

// A non-empty message takes the place of a balance, and then label and hook are left alone.
// Otherwise the figure goes to Label6 and, in its status form, to the hook if one is set.
void TF_SMS::showBalance()
{
    const SmsCentre::Balance b = SmsCentre::queryBalance();
    if (!b.message.isEmpty()) {
        messages().info(b.message);
        return;
    }
    Label6->setText(b.label());
    if (statusHook()) statusHook()(b.status());
}

void TF_SMS::sendTest()
{
    // The current user and time go along with the number and the text.
    const auto r = SmsCentre::sendTest(db_, AdvEdit3->text(), AdvEdit4->text(), session().UseName, QDateTime::currentDateTime());
    // On a refusal, focusNumber tells which of the two boxes the user returns to, and Label10
    // keeps the result of the test before.
    if (!r.refusal.isEmpty()) {
        messages().info(r.refusal);
        (r.focusNumber ? AdvEdit3 : AdvEdit4)->setFocus();
        return;
    }
    Label10->setText(r.result);
}

// index is the place of the group in both templates and kinds, so it must lie between 0 and 4, as
// the loop in settingsPage supplies it. The message is shown for success and refusal alike. After
// a refusal the memo gets the focus and, if a position is given, the character there is selected.
void TF_SMS::saveTemplate(int index)
{
    static const SmsCentre::Template kinds[] = {SmsCentre::Template::Birthday, SmsCentre::Template::TopUp,
                                                SmsCentre::Template::MemberSale, SmsCentre::Template::Points,
                                                SmsCentre::Template::CustomerSale};
    QPlainTextEdit* m = templates[size_t(index)].memo;
    SmsCentre::TemplateSave r;
    try {
        r = SmsCentre::saveTemplate(db_, kinds[index], m->toPlainText());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(r.message);
    if (r.saved) return;
    m->setFocus();
    if (r.selectAt >= 0) {
        // The position is in the trimmed text: find it in the memo's own.
        const QString full = m->toPlainText();
        const QString trimmed = full.trimmed();
        // lead is the number of blanks that trimming took from the front. For a memo with two
        // spaces followed by ab#c, trimmed is ab#c and lead is 2; a selectAt of 2 then becomes
        // position 4, where the # stands.
        const int lead = trimmed.isEmpty() ? 0 : int(full.indexOf(trimmed));
        // Passing the position keeps selectIn from marking an earlier copy of the same character.
        selectIn(m, full.mid(lead + r.selectAt, 1), lead + r.selectAt);
    }
}

void TF_SMS::changePassword()
{
    TF_SMS_Pass dlg(db_, this);
    dlg.exec();
    // Refilled whatever the dialog returned, so the box follows the password that the session
    // holds.
    AdvEdit2->setText(session().SmsSetup.SMS_Pass);
}

// ---------------------------------------------------------------------------

QWidget* TF_SMS::membersPage()
{
    // The grid starts empty; Enter, the button or a change of type starts a query. The combo box
    // is connected after it has been filled, so filling it runs none.
    auto* page = new QWidget(this);
    auto* top = new QHBoxLayout;
    Edit1 = makeEdit(page, "Edit1");
    Edit1->setPlaceholderText(S("请输入会员编号、会员姓名、姓名简码、电话号码等信息查询"));
    Edit1->setMinimumWidth(320);
    ComboBox2 = new QComboBox(page);
    ComboBox2->setObjectName(S("ComboBox2"));
    // queryMembers sends the text of the entry and not its index, so this caption is itself a
    // value that SmsCentre::members receives.
    ComboBox2->addItem(S("所有类型"));
    // The types are read once, while the page is built.
    ComboBox2->addItems(SmsCentre::memberTypes(db_));
    ComboBox2->setCurrentIndex(0);
    Button1 = makeButton(page, "Button1", S("查询"));
    Button3 = makeButton(page, "Button3", S("群发短信"));
    top->addWidget(new QLabel(S("输入查询内容："), page));
    top->addWidget(Edit1);
    top->addWidget(new QLabel(S("会员类型："), page));
    top->addWidget(ComboBox2);
    top->addWidget(Button1);
    top->addWidget(Button3);
    top->addStretch();
    DBGridEh1 = new DataGrid(page);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns(memberColumns(false));
    DBGridEh1->hideForNow(7);
    DBGridEh1->setTitle(S("会员短信群发"));
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addWidget(DBGridEh1, 1);

    // The customer page uses the same helper for its pop-up, double click and send button; the
    // grid, the phone field and the wording differ.
    addTakeMenu(DBGridEh1, Button3, S("M_Tel"), S("会员"));
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_SMS::queryMembers);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TF_SMS::queryMembers);
    connect(Button1, &QPushButton::clicked, this, &TF_SMS::queryMembers);
    return page;
}

// Laid out like the member page, but the type is chosen from a tree in a pop-up panel. Edit3 is
// read-only and shows the name of the choice, while the codes used by the query are kept in
// typeCodes_.
QWidget* TF_SMS::customersPage()
{
    auto* page = new QWidget(this);
    auto* top = new QHBoxLayout;
    Edit2 = makeEdit(page, "Edit2");
    Edit2->setPlaceholderText(S("请输入客户编号、客户姓名、姓名简码、电话号码等信息查询"));
    Edit2->setMinimumWidth(320);
    Edit3 = makeEdit(page, "Edit3");
    Edit3->setReadOnly(true);
    Edit3->setText(S("所有客户"));
    SpeedButton5 = makeButton(page, "SpeedButton5", S(">"));
    SpeedButton5->setMaximumWidth(28);
    Button10 = makeButton(page, "Button10", S("查询"));
    Button12 = makeButton(page, "Button12", S("群发短信"));
    top->addWidget(new QLabel(S("输入查询内容："), page));
    top->addWidget(Edit2);
    top->addWidget(new QLabel(S("客户类型："), page));
    top->addWidget(Edit3);
    top->addWidget(SpeedButton5);
    top->addWidget(Button10);
    top->addWidget(Button12);
    top->addStretch();
    DBGridEh3 = new DataGrid(page);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    DBGridEh3->setColumns({countLabel("C_ID", "客户编号", 90), count("C_Name", "客户名称", 160), col("NoteName", "客户类型", 100),
                           col("C_Linkman", "联系人", 80), col("xszk", "销售折扣", 70, "0.00"), col("C_Tel", "联系电话", 110),
                           col("C_Address", "联系地址", 200), col("C_Stop", "是否禁用", 60), col("C_BZ", "备注", 160)});
    DBGridEh3->setFrozenColumns(2);
    // Position 7, counted from 0, is C_Stop, so moving a column in the list above means changing
    // this number.
    DBGridEh3->hideForNow(7);
    DBGridEh3->setTitle(S("客户短信群发"));
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addWidget(DBGridEh3, 1);

    // The type picker: the customer-type tree under the type box.
    Panel1 = new QFrame(this, Qt::Popup);
    // Qt::Popup makes the panel a window of its own that closes on a click outside it; the dialog
    // still owns it.
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    TreeView1 = new QTreeWidget(Panel1);
    TreeView1->setObjectName(S("TreeView1"));
    TreeView1->setHeaderHidden(true);
    fillCategoryTree(TreeView1, customerTypeTree());
    // The count is tested first because an empty tree has no item 0 to expand.
    if (TreeView1->topLevelItemCount() > 0) TreeView1->topLevelItem(0)->setExpanded(true);
    auto* ok = makeButton(Panel1, "Button15", S("确定"));
    auto* cancel = makeButton(Panel1, "Button16", S("取消"));
    auto* pl = new QVBoxLayout(Panel1);
    pl->addWidget(TreeView1);
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(ok);
    pb->addWidget(cancel);
    pl->addLayout(pb);
    Panel1->resize(260, 300);
    connect(SpeedButton5, &QPushButton::clicked, this, [this] {
        // A pop-up is placed in screen coordinates, so the lower left corner of Edit3 is
        // translated with mapToGlobal. This is done at each opening, since the dialog may have
        // been moved.
        Panel1->move(Edit3->mapToGlobal(QPoint(0, Edit3->height())));
        Panel1->show();
    });
    connect(ok, &QPushButton::clicked, this, &TF_SMS::chooseType);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_SMS::chooseType);
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);

    addTakeMenu(DBGridEh3, Button12, S("C_Tel"), S("客户"));
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_SMS::queryCustomers);
    connect(Button10, &QPushButton::clicked, this, &TF_SMS::queryCustomers);
    return page;
}

// Wires one list for handing its numbers to the custom page. The lambdas capture by value, which
// copies phoneField and the pointers; a capture by reference would refer to parameters that are
// gone by the time of a click.
void TF_SMS::addTakeMenu(DataGrid* grid, QPushButton* sendAll, const QString& phoneField, const QString& who)
{
    auto* menu = new QMenu(grid);
    menu->addAction(S("给当前选中的%1发短信").arg(who), this, [=] { takeCurrent(grid, phoneField); });
    menu->addAction(S("给当前查到的所有%1发短信").arg(who), this, [=] { takeAll(grid, phoneField); });
    menu->addAction(S("只显示有电话的%1").arg(who), this, [=] { onlyWithPhone(grid, phoneField); });
    popupOn(grid, menu);
    connect(grid, &DataGrid::rowDoubleClicked, this, [=] { takeCurrent(grid, phoneField); });
    connect(sendAll, &QPushButton::clicked, this, [=] { takeAll(grid, phoneField); });
}

void TF_SMS::queryMembers()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(SmsCentre::members(db_, Edit1->text(), ComboBox2->currentText()));
}

// Uses the codes left by the last chooseType, so searching for another text keeps the chosen type.
void TF_SMS::queryCustomers()
{
    WaitCursor wait;
    DBGridEh3->setResultSet(SmsCentre::customers(db_, Edit2->text(), typeCodes_));
}

// Turns the marked tree item into the codes for queryCustomers. The codes are cleared first, so
// choosing 所有客户 leaves them empty; for another type they are built from the item's own code and
// CategoryDescendants of its node.
void TF_SMS::chooseType()
{
    typeCodes_.clear();
    if (QTreeWidgetItem* item = TreeView1->currentItem()) {
        const QString name = item->text(0);
        if (name != S("所有客户")) {
            // The code sits in the UserRole data of the item. If the category tree does not have
            // it, node is null and an empty descendants text is passed along with the code.
            const CategoryNode* node = customerTypeTree().find(item->data(0, Qt::UserRole).toString());
            typeCodes_ = SmsCentre::typeCodes(node ? CategoryDescendants(*node) : QString(), item->data(0, Qt::UserRole).toString());
            Edit3->setText(name);
        } else {
            Edit3->setText(S("所有客户"));
        }
    }
    // The panel is hidden before the query, so it does not stay over the list while that loads.
    Panel1->hide();
    queryCustomers();
    Edit2->setFocus();
}

// Sends the phones of the whole list through SmsCentre::mobileNumbers and puts the outcome in
// Memo5 in place of what was there. An empty list leaves both the numbers and the page unchanged.
void TF_SMS::takeAll(DataGrid* grid, const QString& phoneField)
{
    if (grid->rowCount() == 0) return;
    QStringList phones;
    for (int r = 0; r < grid->rowCount(); ++r) phones << grid->model()->value(r, phoneField).toString();
    setNumbers(SmsCentre::mobileNumbers(phones));
    showCustomPage();
}

// Takes a single row, whose phone is trimmed but does not pass through mobileNumbers as in
// takeAll. A row without a phone clears Memo5 and still switches to the custom page.
void TF_SMS::takeCurrent(DataGrid* grid, const QString& phoneField)
{
    if (grid->rowCount() == 0) return;
    // With a negative current row the first one is taken; it exists, because an empty grid has
    // returned already.
    const int r = qMax(0, grid->currentRow());
    const QString phone = grid->model()->value(r, phoneField).toString().trimmed();
    setNumbers(phone.isEmpty() ? QStringList() : QStringList{phone});
    showCustomPage();
}

// Narrows the rows on screen without asking the database, so the next query brings the others
// back.
void TF_SMS::onlyWithPhone(DataGrid* grid, const QString& phoneField)
{
    grid->setResultSet(withPhone(grid->model()->resultSet(), phoneField));
}

// ---------------------------------------------------------------------------

QWidget* TF_SMS::customPage()
{
    // The numbers stand on the left and a two-page stack on the right: index 0 holds the message
    // text, index 1 the reply. send() turns to 1 and 返回 goes back to 0, with numbers and text
    // kept.
    auto* page = new QWidget(this);
    auto* numbers = new QGroupBox(S("要发送的手机号"), page);
    auto* nl = new QVBoxLayout(numbers);
    nl->addWidget(hint(numbers, S("用户可以自己输入电话号码，一行一个号码；也可以用文本文件或EXCEL文件导入电话号码。")));
    auto* row = new QHBoxLayout;
    Label22 = label(numbers, "Label22", S("共有0个电话"));
    Button7 = makeButton(numbers, "Button7", S("导入文本文件"));
    Button8 = makeButton(numbers, "Button8", S("导入EXCEL文件"));
    // The link serves as a button: its target is not used, and linkActivated runs checkNumbers.
    Label24 = label(numbers, "Label24", S("<a href=\"check\">检查手机号</a>"));
    row->addWidget(Label22);
    row->addStretch();
    row->addWidget(Button7);
    row->addWidget(Button8);
    row->addWidget(Label24);
    nl->addLayout(row);
    Memo5 = memo(numbers, "Memo5");
    nl->addWidget(Memo5, 1);

    ContentArea = new QStackedWidget(page);
    ContentArea->setObjectName(S("ContentArea"));
    auto* content = new QGroupBox(S("发送内容"), ContentArea);
    auto* cl = new QVBoxLayout(content);
    cl->addWidget(hint(content, S("群发短信的内容请不要使用参数；不要存在# % & [ ]等字符。")));
    Label23 = label(content, "Label23", S("您还可以输入60个汉字"));
    cl->addWidget(Label23);
    Memo6 = memo(content, "Memo6");
    cl->addWidget(Memo6, 1);
    auto* result = new QGroupBox(S("返回信息"), ContentArea);
    auto* rl = new QVBoxLayout(result);
    Memo7 = memo(result, "Memo7");
    Memo7->setReadOnly(true);
    rl->addWidget(Memo7, 1);
    Button9 = makeButton(result, "Button9", S("返回"));
    rl->addWidget(Button9, 0, Qt::AlignRight);
    ContentArea->addWidget(content);
    ContentArea->addWidget(result);

    Button4 = makeButton(page, "Button4", S("发送"));
    Button5 = makeButton(page, "Button5", S("内容检查"));
    auto* quit = makeButton(page, "Button11", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    buttons->addWidget(quit);
    auto* body = new QHBoxLayout;
    body->addWidget(numbers, 2);
    body->addWidget(ContentArea, 3);
    auto* l = new QVBoxLayout(page);
    l->addLayout(body, 1);
    l->addLayout(buttons);

    // The count is worked out from the full text at each change, so typing, imports and setNumbers
    // all keep it up to date.
    connect(Memo5, &QPlainTextEdit::textChanged, this, [this] { Label22->setText(SmsCentre::countText(Memo5->toPlainText())); });
    connect(Memo6, &QPlainTextEdit::textChanged, this, [this] { Label23->setText(SmsCentre::counterText(Memo6->toPlainText())); });
    connect(Label24, &QLabel::linkActivated, this, &TF_SMS::checkNumbers);
    connect(Button7, &QPushButton::clicked, this, &TF_SMS::importText);
    connect(Button8, &QPushButton::clicked, this, &TF_SMS::importSheet);
    connect(Button9, &QPushButton::clicked, this, [this] { ContentArea->setCurrentIndex(0); });
    connect(Button4, &QPushButton::clicked, this, &TF_SMS::send);
    // Passes true because a user who asks for the check wants an answer for a good text as well.
    connect(Button5, &QPushButton::clicked, this, [this] { checkContent(true); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

// Reports the outcome and, for a bad number, selects its line. badLine is negative when there is
// no line to point at, and then the focus moves to the memo just when the box is blank.
void TF_SMS::checkNumbers()
{
    const auto r = SmsCentre::checkNumbers(Memo5->toPlainText());
    messages().info(r.message);
    if (r.badLine < 0) {
        if (Memo5->toPlainText().trimmed().isEmpty()) Memo5->setFocus();
        return;
    }
    // A block is one line of the memo, numbered from 0 like badLine. Moving to its end with
    // KeepAnchor marks the line without its line break.
    const QTextBlock b = Memo5->document()->findBlockByNumber(r.badLine);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Memo5->setTextCursor(c);
    Memo5->setFocus();
}

// Tests the text of Memo6 and selects the part that was objected to. tell decides whether a good
// result gets a message; a bad one is shown in either case.
bool TF_SMS::checkContent(bool tell)
{
    const auto c = SmsCentre::checkContent(Memo6->toPlainText());
    if (c.ok) {
        if (tell) messages().info(S("检查完成，输入内容全部合法！"));
        return true;
    }
    messages().info(c.message);
    selectIn(Memo6, c.part);
    return false;
}

// Reads both boxes once, asks about an overlong text, sends, and then sorts the outcome. A refusal
// returns to the box named by focus, a failed check selects the part in question, and a sent batch
// shows its memo on the reply page.
void TF_SMS::send()
{
    const QString numbers = Memo5->toPlainText(), text = Memo6->toPlainText();
    // The length question is put when both boxes have text; with a blank one the call goes
    // straight to sendBulk, whose refusal is then what the user sees. Declining the question
    // returns before sendBulk is called.
    if (!numbers.trimmed().isEmpty() && !text.trimmed().isEmpty() && SmsCentre::tooLong(text) &&
        !messages().question(S("短信内容过长，可能会导致内容接收不全，是否继续?")))
        return;
    const auto r = SmsCentre::sendBulk(db_, numbers, text, session().UseName, QDateTime::currentDateTime());
    if (!r.refusal.isEmpty()) {
        messages().info(r.refusal);
        (r.focus == SmsCentre::BulkSend::Focus::Numbers ? Memo5 : Memo6)->setFocus();
        return;
    }
    // Neither refused nor sent: the content check stopped the batch, so its message and part are
    // shown the way checkContent does it.
    if (!r.sent) {
        messages().info(r.check.message);
        selectIn(Memo6, r.check.part);
        return;
    }
    Memo7->setPlainText(r.memo);
    ContentArea->setCurrentIndex(1);
}

// Accepting replaces the number list with that of the dialog, and cancelling leaves it. Trimming
// takes blank lines off both ends.
void TF_SMS::importText()
{
    TF_SMS_Txt dlg(this);
    if (dlg.exec() == QDialog::Accepted) Memo5->setPlainText(dlg.listText().trimmed());
}

// Makes the same exchange as importText, with a sheet column as the source.
void TF_SMS::importSheet()
{
    TF_SMS_Excel dlg(this);
    if (dlg.exec() == QDialog::Accepted) Memo5->setPlainText(dlg.listText().trimmed());
}

// ---------------------------------------------------------------------------

QWidget* TF_SMS::logPage()
{
    // Both dates start at periodToday(), and the grid stays empty until the first query.
    auto* page = new QWidget(this);
    auto* top = new QHBoxLayout;
    DateTimePicker1 = new QDateEdit(periodToday(), page);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(periodToday(), page);
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    PeriodButton = makeButton(page, "SpeedButton1", S("▼"));
    PeriodButton->setMaximumWidth(28);
    auto* periods = new QMenu(PeriodButton);
    // p points to a string literal, which lasts for the whole run, so the lambda may keep the
    // pointer. applyPeriod gets both date boxes and queryLog as its callback.
    for (const char* p : {"今天", "本周", "本月", "本年", "所有"})
        periods->addAction(S(p), this, [this, p] { applyPeriod(S(p), DateTimePicker1, DateTimePicker2, [this] { queryLog(); }); });
    PeriodButton->setMenu(periods);
    Edit4 = makeEdit(page, "Edit4");
    Edit4->setPlaceholderText(S("可以输入电话号码、短信内容查询"));
    Edit4->setMinimumWidth(220);
    Button6 = makeButton(page, "Button6", S("查询"));
    Button13 = makeButton(page, "Button13", S("导出"));
    Button14 = makeButton(page, "Button14", S("清除"));
    top->addWidget(new QLabel(S("查询时间："), page));
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(S("至"), page));
    top->addWidget(DateTimePicker2);
    top->addWidget(PeriodButton);
    top->addWidget(new QLabel(S("查询条件："), page));
    top->addWidget(Edit4);
    top->addWidget(Button6);
    top->addWidget(Button13);
    top->addWidget(Button14);
    top->addStretch();
    DBGridEh2 = new DataGrid(page);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setColumns({col("Date_Time", "日期", 140), count("Tel", "电话号码", 120), col("nr", "发送内容", 300),
                           col("zt", "发送状态", 200), col("U_Name", "操作员", 80), col("bz", "短信类型", 90)});
    DBGridEh2->setTitle(S("短信发送查询"));
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addWidget(DBGridEh2, 1);
    auto* menu = new QMenu(DBGridEh2);
    menu->addAction(S("导出"), this, &TF_SMS::exportLog);
    menu->addAction(S("清除"), this, &TF_SMS::clearLog);
    popupOn(DBGridEh2, menu);
    connect(Edit4, &QLineEdit::returnPressed, this, &TF_SMS::queryLog);
    connect(Button6, &QPushButton::clicked, this, &TF_SMS::queryLog);
    connect(Button13, &QPushButton::clicked, this, &TF_SMS::exportLog);
    connect(Button14, &QPushButton::clicked, this, &TF_SMS::clearLog);
    return page;
}

// The period and the search text are read anew at each call, so clearLog can call it to refresh
// the list under the same filter.
void TF_SMS::queryLog()
{
    WaitCursor wait;
    DBGridEh2->setResultSet(SmsCentre::sendLog(db_, DateTimePicker1->date(), DateTimePicker2->date(), Edit4->text()));
}

void TF_SMS::exportLog() { exportGrid(*DBGridEh2, this); }

// Asks first, then has SmsCentre clear the log under the current user and time. The call takes no
// dates, so the period and text on the page do not limit it. After a refusal or an exception the
// rows stay as they are; otherwise the list is read again.
void TF_SMS::clearLog()
{
    if (!messages().question(S("是否要清除所有的短信记录?"))) return;
    SmsCentre::Clear c;
    try {
        c = SmsCentre::clearLog(db_, session().UseName, QDateTime::currentDateTime());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    if (!c.refusal.isEmpty()) {
        messages().info(c.refusal);
        return;
    }
    queryLog();
}

// Entry point for other screens: opens the window on the custom page with the numbers filled in
// and returns when it is closed. The message text is left for the user to write.
void runSmsCentre(DbConnection& db, const QStringList& numbers, QWidget* parent)
{
    TF_SMS* f = nullptr;
    {
        // The inner block destroys the WaitCursor before exec, so it spans the building of the
        // window and not the time the user spends in it.
        WaitCursor wait;
        f = new TF_SMS(db, parent);
        f->setNumbers(numbers);
        f->showCustomPage();
    }
    f->exec();
    // The parent may live on long after this call, so the window is deleted here and not left to
    // it.
    delete f;
}

// Leaves out rows whose phone is blank and returns the others as stored, untrimmed and without the
// mobileNumbers step of takeAll. Row order and duplicates are kept.
QStringList gridPhones(const DataGrid& grid, const QString& field)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QString t = grid.model()->value(r, field).toString();
        if (!t.trimmed().isEmpty()) out << t;
    }
    return out;
}

// ---------------------------------------------------------------------------

TF_SMS_Txt::TF_SMS_Txt(QWidget* parent) : QDialog(parent)
{
    // Loads a text file, splits it at the chosen separator and leaves the result in Memo1, which
    // the user can still edit. The caller reads it through listText after an accept.
    setObjectName(S("F_SMS_Txt"));
    setWindowTitle(S("导入手机号"));
    Button1 = makeButton(this, "Button1", S("选择文件"));
    Button2 = makeButton(this, "Button2", S("确定"));
    Button3 = makeButton(this, "Button3", S("退出"));
    Memo1 = memo(this, "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label2 = label(this, "Label2", S("共有0个电话"));
    RadioButton1 = new QRadioButton(S("回车"), this);
    RadioButton2 = new QRadioButton(S("逗号(,)"), this);
    RadioButton3 = new QRadioButton(S("分号(;)"), this);
    RadioButton4 = new QRadioButton(S("空格( )"), this);
    RadioButton5 = new QRadioButton(S("其它"), this);
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaximumWidth(60);
    RadioButton1->setChecked(true);
    auto* group = new QButtonGroup(this);
    int i = 1;
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) {
        b->setObjectName(S("RadioButton%1").arg(i++));
        group->addButton(b);
    }
    auto* seps = new QHBoxLayout;
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) seps->addWidget(b);
    seps->addWidget(Edit1);
    seps->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(S("选择手机号之间的分隔符："), this));
    l->addLayout(seps);
    l->addWidget(hint(this, S("您导入的文本文件中手机号之间是什么分隔的，系统会自动转换成回车。")));
    l->addWidget(Memo1, 1);
    l->addLayout(buttons);
    resize(460, 420);

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label2->setText(SmsCentre::countText(Memo1->toPlainText())); });
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { split(S("\n")); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { split(S(",")); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { split(S(";")); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { split(S(" ")); });
    // 其它 has no separator yet, so it moves to Edit1 and the split follows when that box is
    // finished.
    connect(RadioButton5, &QRadioButton::clicked, Edit1, qOverload<>(&QWidget::setFocus));
    // editingFinished comes on Enter and on loss of focus. The test keeps a leftover text in Edit1
    // from acting while another button is marked.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        if (RadioButton5->isChecked()) split(Edit1->text());
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(), S("*.txt"));
        if (!path.isEmpty()) load(path);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the file as it is and keeps a trimmed copy in raw_ for split. A file that cannot be opened
// gives an error and leaves the former text in place.
void TF_SMS_Txt::load(const QString& path)
{
    WaitCursor wait;
    QFile f(path);
    // Text mode turns Windows line ends into a plain newline, which is the separator RadioButton1
    // uses.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        messages().error(S("无法读取文件：") + path);
        return;
    }
    QTextStream in(&f);
    const QString text = in.readAll();
    Memo1->setPlainText(text);
    raw_ = text.trimmed();
}

// Works from raw_ and not from Memo1, so trying the comma after the semicolon starts from the
// file's text and not from the earlier result. An empty separator, as from a blank Edit1, changes
// nothing.
void TF_SMS_Txt::split(const QString& separator)
{
    if (separator.isEmpty()) return;
    Memo1->setPlainText(SmsCentre::splitNumbers(raw_, separator));
}

QString TF_SMS_Txt::listText() const { return Memo1->toPlainText(); }

// ---------------------------------------------------------------------------

struct TF_SMS_Excel::Book {
    // Holds the first sheet of the file read last, so that another column can be shown without
    // opening the file again.
    Spreadsheet::Sheet sheet;
};

TF_SMS_Excel::TF_SMS_Excel(QWidget* parent) : QDialog(parent)
{
    // Works like the text import, but the list is one column of a sheet. Picking a file or
    // changing the number in Edit1 refills Memo1.
    setObjectName(S("F_SMS_Excel"));
    setWindowTitle(S("导入手机号"));
    Button1 = makeButton(this, "Button1", S("选择文件"));
    Button2 = makeButton(this, "Button2", S("确定"));
    Button3 = makeButton(this, "Button3", S("退出"));
    Memo1 = memo(this, "Memo1");
    Label2 = label(this, "Label2", S("共有0个电话"));
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setText(S("1"));
    // The validator lets 0 through, and readColumn then ignores it.
    Edit1->setValidator(new QIntValidator(0, 256, Edit1));
    Edit1->setMaximumWidth(50);
    auto* col = new QHBoxLayout;
    col->addWidget(new QLabel(S("选择的EXCEL文件中第"), this));
    col->addWidget(Edit1);
    col->addWidget(new QLabel(S("列为要导入的手机号"), this));
    col->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* l = new QVBoxLayout(this);
    l->addLayout(col);
    l->addWidget(Memo1, 1);
    l->addLayout(buttons);
    resize(460, 420);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label2->setText(SmsCentre::countText(Memo1->toPlainText())); });
    // Fires at each keystroke, so typing 12 into an empty box shows column 1 first and column 12
    // next.
    connect(Edit1, &QLineEdit::textChanged, this, &TF_SMS_Excel::readColumn);
    connect(Button1, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(), S("*.xls *.xlsx"));
        if (!path.isEmpty()) load(path);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the first sheet into a new Book and puts it in place once the read has worked. On an
// exception the message is shown, book_ is dropped so that later column changes do nothing, and
// false is returned; Memo1 keeps its text.
bool TF_SMS_Excel::load(const QString& path)
{
    try {
        // Declared inside the try block, so it is destroyed before the error box appears.
        WaitCursor wait;
        auto b = std::make_shared<Book>();
        b->sheet = Spreadsheet::readFirstSheet(path);
        book_ = std::move(b);
    } catch (const std::exception& e) {
        messages().show(S("打开EXCEL失败,错误信息:") + QString::fromUtf8(e.what()), S("系统提示"), MessageService::Icon::Error);
        book_.reset();
        return false;
    }
    // Fills the list at once with the column number already in Edit1.
    readColumn();
    return true;
}

// Refills Memo1 from the sheet in memory. An empty box, a 0 or the lack of a sheet leaves the list
// as it was.
void TF_SMS_Excel::readColumn()
{
    const int column = Edit1->text().toInt();
    if (Edit1->text().isEmpty() || column == 0 || !book_) return;
    WaitCursor wait;
    Memo1->setPlainText(SmsCentre::sheetColumn(book_->sheet, column));
}

QString TF_SMS_Excel::listText() const { return Memo1->toPlainText(); }

// ---------------------------------------------------------------------------

TF_SMS_Pass::TF_SMS_Pass(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Enter leads from one field to the next and confirms in the last, just like the button. The
    // limit of 50 characters is the same as for the password box on the settings page.
    setObjectName(S("F_SMS_Pass"));
    setWindowTitle(S("修改密码"));
    Edit1 = makeEdit(this, "Edit1", true);
    Edit2 = makeEdit(this, "Edit2", true);
    Edit3 = makeEdit(this, "Edit3", true);
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->setMaxLength(50);
    Button5 = makeButton(this, "Button5", S("确认修改"));
    Button6 = makeButton(this, "Button6", S("退出"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(S("原始密码："), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(new QLabel(S("新密码："), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(S("确认密码："), this), 2, 0);
    g->addWidget(Edit3, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(hint(this, S("修改密码之前请先确认用户状态为已登录")));
    l->addLayout(buttons);
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, Edit3, qOverload<>(&QWidget::setFocus));
    connect(Edit3, &QLineEdit::returnPressed, this, &TF_SMS_Pass::confirm);
    connect(Button5, &QPushButton::clicked, this, &TF_SMS_Pass::confirm);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
}

// SmsCentre::changePassword compares and stores the three entries, and its answer is mapped to the
// message, the field to return to and the closing of the dialog. With close false the dialog stays
// open for another try, as it does after an exception.
void TF_SMS_Pass::confirm()
{
    SmsCentre::PasswordChange r;
    try {
        r = SmsCentre::changePassword(db_, Edit1->text(), Edit2->text(), Edit3->text());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(r.message);
    if (r.focus == SmsCentre::PasswordChange::Focus::Old) Edit1->setFocus();
    if (r.focus == SmsCentre::PasswordChange::Focus::New) Edit2->setFocus();
    // A stored password ends the dialog with accept, and a close without one ends it with reject.
    if (r.close) r.stored ? accept() : reject();
}

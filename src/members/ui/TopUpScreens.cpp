/*
 * Screens for members' stored value: a two-tab widget with the member list and the top-up records,
 * and dialogs for a top-up, a bonus tier, a single SMS and the card reader settings. The main path
 * starts at the current row of the member list, which fills the top-up dialog; that dialog
 * collects a payment, has it checked, confirmed and posted, then may send a message and print a
 * receipt. Once it is accepted, the list is queried again and the same member selected. Checking
 * and storing are left to TopUp and Members, whose refusal texts are shown here while the dialog
 * stays open. The session supplies the operator, the chain and the SMS settings.
 */
#include "TopUpScreens.h"

#include "MemberControls.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/Scramble.h"
#include "devices/CardReader.h"
#include "devices/ReceiptPrinter.h"
#include "devices/SmsSend.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "members/Members.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "reports/ui/PrintSetup.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using namespace MemberControls;

MoneyEdit* moneyBox(QWidget* parent, const char* name)
{
    auto* e = new MoneyEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// The small button with the period menu ("更多查询").
QToolButton* periodButton(QWidget* parent, QDateEdit* from, QDateEdit* to, const std::function<void()>& query)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(S("SpeedButton20"));
    b->setText(S("..."));
    b->setToolTip(S("更多查询"));
    // InstantPopup because the button has no action of its own: a click opens the menu straight
    // away.
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    // The lambda captures by value, so it holds its own copy of `query`. The parameter is a
    // reference and is gone by the time a menu entry is chosen. `from` and `to` are copied as
    // pointers, so both date boxes must outlive the menu.
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        menu->addAction(periodCaption(p), b, [=] { applyPeriod(p, from, to, query); });
    b->setMenu(menu);
    return b;
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(S(name));
    // The label has no text until a member is set; the minimum width keeps its column from
    // collapsing and the layout from jumping.
    l->setMinimumWidth(120);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// The top-up.

TF_M_Money::TF_M_Money(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_M_Money"));
    setWindowTitle(S("会员交费"));
    auto* info = new QGroupBox(S("会员信息"), this);
    auto* ig = new QGridLayout(info);
    Label2 = valueLabel(info, "Label2");
    Label4 = valueLabel(info, "Label4");
    Label6 = valueLabel(info, "Label6");
    Label8 = valueLabel(info, "Label8");
    const std::pair<const char*, QLabel*> rows[] = {
        {"会员编号：", Label2}, {"会员姓名：", Label4}, {"会员类型：", Label6}, {"卡内金额：", Label8}};
    // Lays four caption and value pairs out two to a row. For i = 3 the caption goes to row 1,
    // column 2 and its value to row 1, column 3.
    for (int i = 0; i < 4; ++i) {
        ig->addWidget(new QLabel(S(rows[i].first), info), i / 2, (i % 2) * 2);
        ig->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto* pay = new QGroupBox(S("交费情况"), this);
    auto* pg = new QGridLayout(pay);
    AdvEdit2 = moneyBox(pay, "AdvEdit2");
    AdvEdit1 = moneyBox(pay, "AdvEdit1");
    AdvEdit3 = moneyBox(pay, "AdvEdit3");
    // Disabled because the amount is derived: it is the sum of the two boxes above and is never
    // read back when the payment is built.
    AdvEdit3->setEnabled(false);
    AdvComboBox1 = new QComboBox(pay);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    fillAccounts(db_, AdvComboBox1, S("F_M_Money"));
    SpeedButton11 = accountAdder(db_, pay, "SpeedButton11", AdvComboBox1);
    AdvEdit4 = makeEdit(pay, "AdvEdit4");
    AdvEdit4->setMaxLength(200);
    CheckBox1 = makeCheck(pay, "CheckBox1", S("保存后打印小票"));
    Label9 = new QLabel(S("<a href=\"#\">打印设置</a>"), pay);
    Label9->setObjectName(S("Label9"));
    Label9->setCursor(Qt::PointingHandCursor);
    pg->addWidget(new QLabel(S("实收金额："), pay), 0, 0);
    pg->addWidget(AdvEdit2, 0, 1, 1, 2);
    pg->addWidget(new QLabel(S("赠送金额："), pay), 1, 0);
    pg->addWidget(AdvEdit1, 1, 1, 1, 2);
    pg->addWidget(new QLabel(S("实际存入："), pay), 2, 0);
    pg->addWidget(AdvEdit3, 2, 1, 1, 2);
    pg->addWidget(new QLabel(S("收款账户："), pay), 3, 0);
    pg->addWidget(AdvComboBox1, 3, 1);
    pg->addWidget(SpeedButton11, 3, 2);
    pg->addWidget(new QLabel(S("交费备注："), pay), 4, 0);
    pg->addWidget(AdvEdit4, 4, 1, 1, 2);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(CheckBox1);
    printRow->addStretch();
    printRow->addWidget(Label9);
    pg->addLayout(printRow, 5, 0, 1, 3);
    Button1 = makeButton(this, "Button1", S("确定(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addWidget(pay);
    lay->addLayout(buttons);
    setMinimumWidth(400);

    // The remembered choices of this machine.
    const IniFile ini = IniFile::sysSetup();
    CheckBox1->setChecked(ini.ReadBool(S("F_M_Money"), S("CheckBox1"), false));
    // The choice is written on the click itself, not on confirming, so it is remembered even when
    // the top-up is then cancelled.
    connect(CheckBox1, &QCheckBox::clicked, this, [](bool on) {
        IniFile w = IniFile::sysSetup();
        w.WriteBool(S("F_M_Money"), S("CheckBox1"), on);
        w.save();
    });
    // Keeps the credited amount equal to received plus bonus: 500 received and 50 bonus show 550.
    // It hangs on both boxes, so a bonus changed by hand counts as well as a proposed one.
    auto credited = [this] { AdvEdit3->setValue(AdvEdit2->value() + AdvEdit1->value()); };
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, credited);
    connect(AdvEdit1, &MoneyEdit::valueChanged, this, credited);
    // Finishing the received amount proposes a bonus and overwrites what the bonus box held. A
    // bonus set by hand therefore has to be entered after the received amount.
    connect(AdvEdit2, &QLineEdit::editingFinished, this, &TF_M_Money::AdvEdit2Exit);
    connect(AdvEdit1, &QLineEdit::editingFinished, this, [this] {
        if (AdvEdit1->text().isEmpty()) AdvEdit1->setText(S("0"));
    });
    connect(Label9, &QLabel::linkActivated, this, [this] {
        TF_Print_Setup dlg(this);
        dlg.exec();
    });
    // The order matters: the received amount comes before the bonus, since leaving it recalculates
    // the bonus.
    new EnterChain({AdvEdit2, AdvEdit1, AdvComboBox1, AdvEdit4}, Button1, this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
}

// Must be called before the dialog is shown. The labels are more than display: Button1Click reads
// the member number back from Label2 and the name from Label4. The phone is not shown, only kept
// for the message after the top-up.
void TF_M_Money::setMember(const QString& id, const QString& name, const QString& type, Money balance, const QString& tel)
{
    Label2->setText(id);
    Label4->setText(name);
    Label6->setText(type);
    Label8->setText(balance.format(2));
    M_Tel = tel;
}

// An empty box becomes "0" first, so that the bonus is looked up for a definite amount and the
// user sees what was used.
void TF_M_Money::AdvEdit2Exit()
{
    if (AdvEdit2->text().isEmpty()) AdvEdit2->setText(S("0"));
    AdvEdit1->setValue(TopUp::proposeBonus(db_, AdvEdit2->value()));
}

// Works in stages: build the payment, check it, ask the user, post it, then message and receipt. A
// stop at or before posting returns without closing, so the input stays for another try; accept()
// is reached only once the money is posted.
void TF_M_Money::Button1Click()
{
    TopUp::Payment p;
    p.memberId = Label2->text();
    p.received = AdvEdit2->value();
    p.bonus = AdvEdit1->value();
    // The account is passed by its shown name, not by an index. A blank name is what sends the
    // focus to the account box when the payment is refused.
    p.settlement = AdvComboBox1->currentText().trimmed();
    p.note = AdvEdit4->text();
    p.operatorName = session().UseName;
    p.chainId = session().ChainID;
    const QString refusal = TopUp::checkPayment(p);
    if (!refusal.isEmpty()) {
        // With no account chosen the focus goes to the account box; any other refusal puts it in
        // the bonus box.
        messages().info(refusal);
        (p.settlement.isEmpty() ? static_cast<QWidget*>(AdvComboBox1) : static_cast<QWidget*>(AdvEdit1))->setFocus();
        return;
    }
    // The confirmation quotes the texts of the two boxes, so blanks are turned into "0" before it
    // is built. The payment itself keeps the values read above.
    for (MoneyEdit* e : {AdvEdit1, AdvEdit2})
        if (e->text().isEmpty()) e->setText(S("0"));
    if (!messages().question(TopUp::confirmText(p, AdvEdit2->text(), AdvEdit1->text()))) return;
    // One time is taken for both the posting and the receipt, so the paper matches the record even
    // if the message dialog stays open for minutes in between. The message text takes its own,
    // later time.
    const QDateTime now = QDateTime::currentDateTime();
    TopUp::PostResult r;
    {
        // The inner block ends the wait cursor before a message box can appear.
        WaitCursor wait;
        r = TopUp::postTopUp(db_, p, now);
    }
    // A refusal and an error are reported differently: the first is a plain notice, the second
    // goes out as a failed save. Either way the method returns with the dialog still open and
    // nothing sent or printed.
    if (!r.posted) {
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        if (!r.error.isEmpty()) messages().saveFailed(r.error);
        return;
    }
    // The top-up stands whatever the message and the receipt do.
    const TopUp::Card card = TopUp::card(db_, p.memberId);
    const TSmsSetup& sms = session().SmsSetup;
    // The message needs its switch on, a phone for the member, and both a gateway account and
    // password. If one is lacking, the step is skipped without a notice and the receipt still
    // follows.
    if (sms.hyjf && !M_Tel.trimmed().isEmpty() && !sms.SMS_Name.isEmpty() && !sms.SMS_Pass.isEmpty()) {
        const QString text = TopUp::messageText(sms.hyjf_nr, p.memberId, Label4->text(), p.received, p.bonus, card.points,
                                                card.money, QDateTime::currentDateTime());
        sendConfirmedSms(db_, this, p.memberId, Label4->text(), M_Tel.trimmed(), text, S("会员交费"));
    }
    if (CheckBox1->isChecked()) PrintTopUpReceipt(TopUp::receiptOf(p, Label4->text(), card.money, now));
    accept();
}

// Edits one bonus tier: a name, the amount to be stored and the bonus given for it. Input is
// checked on saving, by TopUp::saveTier, not while typing.
TF_hyczyh::TF_hyczyh(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_hyczyh"));
    setWindowTitle(S("储值优惠"));
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit2 = moneyBox(this, "AdvEdit2");
    AdvEdit3 = moneyBox(this, "AdvEdit3");
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(S("优惠名称："), this), 0, 0);
    g->addWidget(AdvEdit1, 0, 1);
    g->addWidget(new QLabel(S("储值金额："), this), 1, 0);
    g->addWidget(AdvEdit2, 1, 1);
    g->addWidget(new QLabel(S("赠送金额："), this), 2, 0);
    g->addWidget(AdvEdit3, 2, 1);
    auto* hint = new QLabel(S("提示：在会员储值时，系统会自动计算出赠送\n金额。"), this);
    hint->setStyleSheet(S("color: #0000c0;"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(hint);
    lay->addLayout(buttons);
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3}, Button1, this);
}

void TF_hyczyh::Button1Click()
{
    // Amounts are handed over both as values and as the raw texts of their boxes, together with
    // `tierId`. An empty string in return means the tier was accepted; any other text is shown and
    // the dialog stays open.
    const QString refusal =
        TopUp::saveTier(db_, {AdvEdit1->text(), AdvEdit2->value(), AdvEdit3->value(), AdvEdit2->text(), AdvEdit3->text()}, tierId);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------
// The single SMS confirmation.

TF_Send_SMS::TF_Send_SMS(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The phone appears as a link-like label with a hidden edit box beside it in the same cell.
    // Label6 is the one place the number is finally taken from, so edits in the box have to be
    // copied back to it.
    setObjectName(S("F_Send_SMS"));
    setWindowTitle(S("发送短信"));
    GroupBox1 = new QGroupBox(S("会员信息"), this);
    GroupBox1->setObjectName(S("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    Label1 = new QLabel(S("会员卡号："), GroupBox1);
    Label2 = valueLabel(GroupBox1, "Label2");
    Label3 = new QLabel(S("会员姓名："), GroupBox1);
    Label4 = valueLabel(GroupBox1, "Label4");
    Label5 = new QLabel(S("联系电话："), GroupBox1);
    Label6 = valueLabel(GroupBox1, "Label6");
    Label6->setToolTip(S("点击修改联系电话"));
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->setStyleSheet(S("color: blue; text-decoration: underline;"));
    // QLabel has no clicked signal, so the click is caught through eventFilter.
    Label6->installEventFilter(this);
    AdvEdit1 = makeEdit(GroupBox1, "AdvEdit1");
    AdvEdit1->setMaxLength(100);
    AdvEdit1->hide();
    g->addWidget(Label1, 0, 0);
    g->addWidget(Label2, 0, 1);
    g->addWidget(Label3, 0, 2);
    g->addWidget(Label4, 0, 3);
    g->addWidget(Label5, 1, 0);
    auto* phone = new QHBoxLayout;
    phone->addWidget(Label6);
    phone->addWidget(AdvEdit1);
    g->addLayout(phone, 1, 1, 1, 3);
    auto* content = new QGroupBox(S("发送内容"), this);
    auto* cl = new QVBoxLayout(content);
    auto* Label7 = new QLabel(S("用户可以自己编辑发送内容，短信内容不要存在# % & [ ]等字符。"), content);
    Label7->setWordWrap(true);
    Label8 = new QLabel(S("您还可以输入60个汉字"), content);
    Label8->setObjectName(S("Label8"));
    Memo1 = new QPlainTextEdit(content);
    Memo1->setObjectName(S("Memo1"));
    cl->addWidget(Label7);
    cl->addWidget(Label8);
    cl->addWidget(Memo1, 1);
    Button1 = makeButton(this, "Button1", S("发送(F5)"));
    Button2 = makeButton(this, "Button2", S("取消(Esc)"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("不再显示该窗口"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addWidget(content, 1);
    lay->addLayout(buttons);
    resize(420, 340);

    // Counts down from 60 on the trimmed text, so blanks at either end cost nothing: 45 characters
    // leave 15. The count is only a hint; at 70 characters it shows -10 and typing goes on.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        Label8->setText(S("您还可以输入") + QString::number(60 - Memo1->toPlainText().trimmed().size()) + S("个字"));
    });
    connect(AdvEdit1, &QLineEdit::returnPressed, Memo1, qOverload<>(&QWidget::setFocus));
    // Brings the edited number back to Label6, which is what sendConfirmedSms reads.
    connect(AdvEdit1, &QLineEdit::editingFinished, this, [this] { Label6->setText(AdvEdit1->text()); });
    // The box means "do not show again" while the setting means "ask first", hence the negation.
    // It is stored in the database and also set in the session, so the next message in this run
    // already skips the dialog. It takes effect at the click, even if this message is cancelled.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        TopUp::setSmsConfirmation(db_, !on);
        session().SysParameter.SMS_TX = !on;
    });
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, &TF_Send_SMS::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Acts on the mouse release over the phone label and then hands the event on to the base class, so
// the label still handles it as usual.
bool TF_Send_SMS::eventFilter(QObject* o, QEvent* e)
{
    if (o == Label6 && e->type() == QEvent::MouseButtonRelease) Label6Click();
    return QDialog::eventFilter(o, e);
}

// Fills the dialog whether or not it will be shown, since sendConfirmedSms reads the number and
// text back from these widgets. Setting the text also brings the remaining-character count up to
// date.
void TF_Send_SMS::setRecipient(const QString& id, const QString& name, const QString& tel, const QString& text)
{
    Label2->setText(id);
    Label4->setText(name);
    Label6->setText(tel.trimmed());
    Memo1->setPlainText(text);
}

// The edit box starts from the number in the label and, once opened, stays visible; Button1Click
// takes that as the sign that the number may have been edited.
void TF_Send_SMS::Label6Click()
{
    AdvEdit1->setText(Label6->text());
    AdvEdit1->show();
    AdvEdit1->setFocus();
}

void TF_Send_SMS::Button1Click()
{
    // F5 leaves the focus where it is, so editingFinished may not have fired yet. Copying here
    // keeps a number still being typed from being lost.
    if (AdvEdit1->isVisible()) Label6->setText(AdvEdit1->text());
    const QString text = Memo1->toPlainText().trimmed();
    if (text.isEmpty()) {
        messages().info(S("短信内容不能为空,请重新输入！"));
        Memo1->setFocus();
        return;
    }
    // Looks for the characters in the order listed, not by their place in the text: in "50%#1" the
    // # at position 3 is reported before the % at position 2. One is reported per attempt.
    for (const QChar c : {QChar(u'#'), QChar(u'%'), QChar(u'&'), QChar(u'['), QChar(u']')}) {
        // Searches the untrimmed text, because the position is used for the cursor below; leading
        // blanks cut off would shift the selection.
        const int at = Memo1->toPlainText().indexOf(c);
        if (at < 0) continue;
        messages().info(S("短信内容中存在非法字符“") + c + S("”，请修改后再保存！"));
        Memo1->setFocus();
        QTextCursor cur = Memo1->textCursor();
        cur.setPosition(at);
        // Selects the offending character, so the next key typed replaces it.
        cur.setPosition(at + 1, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(cur);
        return;
    }
    accept();
}

bool sendConfirmedSms(DbConnection& db, QWidget* parent, const QString& id, const QString& name, const QString& tel,
                      const QString& text, const QString& bz)
{
    // The dialog is built even when confirmation is switched off, as its widgets carry the number
    // and text on both paths.
    TF_Send_SMS dlg(db, parent);
    dlg.setRecipient(id, name, tel, text);
    // With SMS_TX off, exec() is not evaluated and the message goes out without asking. With it
    // on, anything but acceptance returns false before anything is sent or recorded.
    if (session().SysParameter.SMS_TX && dlg.exec() != QDialog::Accepted) return false;
    const QString number = dlg.Label6->text().trimmed();
    const QString body = dlg.Memo1->toPlainText().trimmed();
    QString result;
    SMS_Send(number, body, result);
    // Recorded with whatever result the gateway call left, so failed attempts reach the log too.
    // True therefore means that sending was tried and recorded, not that the message arrived.
    TopUp::recordSms(db, number, body, name, result, session().UseName, bz, QDateTime::currentDateTime());
    return true;
}

// ---------------------------------------------------------------------------
// The stored-value screen.

TF_member_hycz::TF_member_hycz(DbConnection& db, int page, QWidget* parent) : QWidget(parent), db_(db)
{
    // Builds both tabs and wires them up, but runs no query: the grids stay empty until the user
    // searches. Export and print are local lambdas shared by the buttons and the context menus, so
    // both routes behave alike.
    setObjectName(S("F_member_hycz"));
    setWindowTitle(S("会员储值管理"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));

    auto* one = new QWidget(PageControl1);
    AdvEdit1 = makeEdit(one, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvEdit1->setToolTip(S("可以输入会员编号、姓名、姓名简码进行查询"));
    AdvComboBox1 = new QComboBox(one);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(120);
    refillFilterList(AdvComboBox1, Members::allTypes(), Members::typeNames(db_));
    auto* find1 = makeButton(one, "BitBtn1", S("查询"));
    auto* s1 = new QHBoxLayout;
    s1->addWidget(new QLabel(S("会员编号或姓名："), one));
    s1->addWidget(AdvEdit1);
    s1->addWidget(new QLabel(S("会员类型："), one));
    s1->addWidget(AdvComboBox1);
    s1->addWidget(find1);
    s1->addStretch();
    auto exportMembers = [this] {
        // The right is checked inside the lambda, so the button and the menu entry are held to the
        // same rule.
        if (!CheckPopedom(Rights::Member, Members::kImportExport)) return;
        // An empty list does nothing, and the completion message appears only when exportGrid
        // reports success.
        if (DBGridEh1->rowCount() && exportGrid(*DBGridEh1, this)) messages().info(S("导出完成！"));
    };
    auto printMembers = [this] {
        if (!CheckPopedom(Rights::Member, Members::kImportExport)) return;
        GridPrintOptions o;
        o.title = S("会员信息");
        GridPrinter::preview(*DBGridEh1, o, this);
    };
    auto* b1 = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> bs1[] = {
        {"会员储值", [this] { SpeedButton1Click(); }}, {"导出", exportMembers}, {"打印", printMembers}, {"退出", [this] { close(); }}};
    // The counter runs on into the second tab: the buttons here become SpeedButton1 to
    // SpeedButton4, those there SpeedButton5 to SpeedButton7, which keeps the object names
    // distinct.
    int n = 0;
    for (const auto& [caption, f] : bs1) {
        // The name is a temporary whose characters are valid only until this statement ends, which
        // covers the call.
        QPushButton* b = makeButton(one, QStringLiteral("SpeedButton%1").arg(++n).toLatin1().constData(), S(caption));
        b1->addWidget(b);
        connect(b, &QPushButton::clicked, this, f);
    }
    b1->addStretch();
    DBGridEh1 = new DataGrid(one);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("会员信息"));
    DBGridEh1->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("M_Type", "会员类型", 80),
                           col("M_Integral", "会员积分", 70, "0"), sum("M_Money", "卡内金额"), sum("M_Consume", "累计消费"),
                           col("M_Tel", "联系电话", 100), col("M_Credentials", "证件号码", 120), col("M_Address", "联系地址", 150),
                           col("M_Bz", "备注", 120)});
    DBGridEh1->model()->setKeyField(S("M_ID"));
    DBGridEh1->setFilterRowVisible(true);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { SpeedButton1Click(); });
    auto* menu1 = new QMenu(this);
    // The right does not block the entry here; its result is passed to SeTtitle as an argument.
    menu1->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    menu1->addAction(S("会员储值"), this, &TF_member_hycz::SpeedButton1Click);
    menu1->addAction(S("导出"), this, exportMembers);
    menu1->addAction(S("打印"), this, printMembers);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped through
    // the viewport. Mapping through the view would put the menu off by the header and frame.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu1](const QPoint& p) { menu1->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    auto* l1 = new QVBoxLayout(one);
    l1->addLayout(b1);
    l1->addLayout(s1);
    l1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(one, S("会员储值"));

    auto* two = new QWidget(PageControl1);
    // Both ends start at today, so the first query covers the current day unless the user changes
    // the dates.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), two);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), two);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(110);
    }
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    AdvEdit2 = makeEdit(two, "AdvEdit2");
    AdvEdit2->setMaxLength(50);
    AdvEdit2->setToolTip(S("可以输入会员编号、姓名、姓名简码进行查询"));
    auto* find2 = makeButton(two, "BitBtn2", S("查询"));
    auto* s2 = new QHBoxLayout;
    s2->addWidget(new QLabel(S("查询日期："), two));
    s2->addWidget(DateTimePicker1);
    s2->addWidget(new QLabel(S("至"), two));
    s2->addWidget(DateTimePicker2);
    // Choosing a period sets both dates and is given the query to run, so no extra click on the
    // search button is needed.
    s2->addWidget(periodButton(two, DateTimePicker1, DateTimePicker2, [this] { BitBtn2Click(); }));
    s2->addWidget(new QLabel(S("会员编号或姓名："), two));
    s2->addWidget(AdvEdit2);
    s2->addWidget(find2);
    s2->addStretch();
    auto exportRecords = [this] {
        if (DBGridEh2->rowCount() && exportGrid(*DBGridEh2, this)) messages().info(S("导出完成！"));
    };
    auto printRecords = [this] {
        GridPrintOptions o;
        o.title = S("会员储值记录");
        GridPrinter::preview(*DBGridEh2, o, this);
    };
    auto* b2 = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> bs2[] = {
        {"导出", exportRecords}, {"打印", printRecords}, {"退出", [this] { close(); }}};
    for (const auto& [caption, f] : bs2) {
        QPushButton* b = makeButton(two, QStringLiteral("SpeedButton%1").arg(++n).toLatin1().constData(), S(caption));
        b2->addWidget(b);
        connect(b, &QPushButton::clicked, this, f);
    }
    b2->addStretch();
    DBGridEh2 = new DataGrid(two);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setTitle(S("会员储值记录"));
    DBGridEh2->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("M_DataTime", "交费日期", 130),
                           sum("M_M_Money", "交费金额"), sum("M_Yh_Money", "优惠金额"), sum("zje", "实际存入"), col("Settlement", "收款账户", 80),
                           col("U_Name", "操作员", 70), col("M_M_bz", "备注", 150)});
    DBGridEh2->setFrozenColumns(2);
    DBGridEh2->setFilterRowVisible(true);
    auto* menu2 = new QMenu(this);
    menu2->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    menu2->addAction(S("导出"), this, exportRecords);
    menu2->addAction(S("打印"), this, printRecords);
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this,
            [this, menu2](const QPoint& p) { menu2->popup(DBGridEh2->view()->viewport()->mapToGlobal(p)); });
    auto* l2 = new QVBoxLayout(two);
    l2->addLayout(b2);
    l2->addLayout(s2);
    l2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(two, S("会员储值查询"));

    connect(find1, &QPushButton::clicked, this, &TF_member_hycz::BitBtn1Click);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_member_hycz::BitBtn1Click);
    // `activated` fires only when the user picks an entry, so filling or setting the list in code
    // does not start a query.
    connect(AdvComboBox1, &QComboBox::activated, this, &TF_member_hycz::BitBtn1Click);
    connect(find2, &QPushButton::clicked, this, &TF_member_hycz::BitBtn2Click);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_member_hycz::BitBtn2Click);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    // The layouts are tied in after the columns are defined, and under different names so that the
    // two grids do not share one.
    DBGridEh1->keepLayout(S("F_member_hycz"));
    DBGridEh2->keepLayout(S("F_member_hycz2"));
    resize(980, 580);
    // Only 1 opens the records tab; any other value falls back to the member list.
    PageControl1->setCurrentIndex(page == 1 ? 1 : 0);
}

TF_member_hycz::~TF_member_hycz() = default;

void TF_member_hycz::BitBtn1Click()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(TopUp::activeMembers(db_, AdvEdit1->text(), AdvComboBox1->currentText()));
}

void TF_member_hycz::BitBtn2Click()
{
    WaitCursor wait;
    DBGridEh2->setResultSet(TopUp::records(db_, DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit2->text()));
}

// Reached from the button, the menu and a double click, so the right and the selection are checked
// here rather than at those places. Without rows or a current row it returns silently.
void TF_member_hycz::SpeedButton1Click()
{
    if (!CheckPopedom(Rights::Member, Members::kStoredValue)) return;
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    // The number is copied out before the dialog opens, because the query afterwards replaces the
    // rows it came from.
    const QString id = DBGridEh1->currentValue(S("M_ID")).toString();
    TF_M_Money dlg(db_, this);
    // The details come from the grid, so the balance shown is that of the last query.
    dlg.setMember(id, DBGridEh1->currentValue(S("M_Name")).toString(), DBGridEh1->currentValue(S("M_Type")).toString(),
                  DBGridEh1->currentValue(S("M_Money")).toMoney(), DBGridEh1->currentValue(S("M_Tel")).toString());
    if (dlg.exec() != QDialog::Accepted) return;
    BitBtn1Click();
    // The member may sit on a different row after the new query, so it is looked up by number. If
    // it is no longer in the result, the row found is negative and the selection is left alone.
    const int r = DBGridEh1->model()->findRow(S("M_ID"), Value(id));
    if (r >= 0) DBGridEh1->setCurrent(r);
}

// ---------------------------------------------------------------------------
// The card settings.

TF_ic::TF_ic(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_ic"));
    setWindowTitle(S("会员IC卡设置"));
    auto* group = new QGroupBox(S("IC卡设置"), this);
    auto* g = new QGridLayout(group);
    CheckBox1 = makeCheck(group, "CheckBox1", S("启用IC卡"));
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(S("ComboBox1"));
    // The position in this list is what gets stored and what the key length check tests: 0 is the
    // 4442 card, 1 the M1 card. Reordering the entries would change the meaning of saved settings.
    ComboBox1->addItems({S("4442卡"), S("M1卡")});
    ComboBox2 = new QComboBox(group);
    ComboBox2->setObjectName(S("ComboBox2"));
    // Stored by position as well, 0 for COM1 up to 3 for USB; the upper bound used when loading
    // must follow the length of this list.
    ComboBox2->addItems({S("COM1"), S("COM2"), S("COM3"), S("USB")});
    Edit1 = makeEdit(group, "Edit1", true);
    Edit1->setMaxLength(50);
    auto* model = new QLabel(S("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是KRF-35。读卡快捷键为：F12"), group);
    model->setWordWrap(true);
    Label4 = new QLabel(S("原始密码为：ffffff，长度必须是6位。"), group);
    Label4->setObjectName(S("Label4"));
    g->addWidget(CheckBox1, 0, 0, 1, 2);
    g->addWidget(new QLabel(S("选择IC卡类型："), group), 1, 0);
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(new QLabel(S("读卡器端口："), group), 2, 0);
    g->addWidget(ComboBox2, 2, 1);
    g->addWidget(new QLabel(S("IC卡密码："), group), 3, 0);
    g->addWidget(Edit1, 3, 1);
    g->addWidget(Label4, 4, 0, 1, 2);
    g->addWidget(model, 5, 0, 1, 2);
    Button1 = makeButton(this, "Button1", S("保存"));
    Button2 = makeButton(this, "Button2", S("退出"));
    QHBoxLayout* buttons = buttonRow(this, Button1, Button2, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addLayout(buttons);
    setMinimumWidth(380);

    // Connected before the settings are loaded, so that a stored M1 card switches the hint too.
    // For the 4442 card the index does not change and the text set above already fits.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
        Label4->setText(i == 1 ? S("原始密码为：ffffffffffff，长度必须是12位。") : S("原始密码为：ffffff，长度必须是6位。"));
    });
    // Read from sys_Setup(), the same settings that Button1Click writes; the print choice of the
    // top-up dialog uses sysSetup() instead.
    const IniFile ini = IniFile::sys_Setup();
    CheckBox1->setChecked(ini.ReadBool(S("IC"), S("ICzt"), false));
    // Clamped to the entries of the list, so a stray number in the file still selects something: 7
    // becomes 1, -1 becomes 0.
    ComboBox1->setCurrentIndex(qBound(0, ini.ReadInteger(S("IC"), S("IClx"), 0), 1));
    ComboBox2->setCurrentIndex(qBound(0, ini.ReadInteger(S("IC"), S("ICdk"), 0), 3));
    QString key;
    // If the stored key cannot be unscrambled, the box stays empty and a new key has to be entered
    // before the card can be saved as enabled.
    if (Scramble::UnscrambleText(ini.ReadString(S("IC"), S("ICPWD")), cardKeyWord(), key)) Edit1->setText(key);
}

void TF_ic::Button1Click()
{
    const QString key = Edit1->text().trimmed();
    const bool on = CheckBox1->isChecked();
    // The key is checked only while the card is enabled, so it can be switched off with the key
    // left blank. The length must match the type: 6 characters for index 0, 12 for index 1, so 8
    // characters are refused for both.
    if (on) {
        QString refusal;
        if (key.isEmpty())
            refusal = S("IC卡密码不能为空，请重新输入！");
        else if (ComboBox1->currentIndex() == 0 && key.size() != 6)
            refusal = S("IC卡密码必须是6位，请重新输入！");
        else if (ComboBox1->currentIndex() == 1 && key.size() != 12)
            refusal = S("IC卡密码必须是12位，请重新输入！");
        if (!refusal.isEmpty()) {
            messages().info(refusal);
            Edit1->setFocus();
            return;
        }
    }
    // A blank key is stored as an empty string rather than scrambled. Loading must use the same
    // cardKeyWord() to get the key back.
    const QString scrambled = key.isEmpty() ? QString() : Scramble::ScrambleText(key, cardKeyWord());
    try {
        // The database is saved first: if that throws, the local file is not touched and keeps its
        // former settings.
        Members::saveCardSettings(db_, on, ComboBox1->currentIndex(), ComboBox2->currentIndex(), scrambled);
        IniFile ini = IniFile::sys_Setup();
        ini.WriteBool(S("IC"), S("ICzt"), on);
        ini.WriteInteger(S("IC"), S("IClx"), ComboBox1->currentIndex());
        ini.WriteInteger(S("IC"), S("ICdk"), ComboBox2->currentIndex());
        ini.WriteString(S("IC"), S("ICPWD"), scrambled);
        ini.save();
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    // Called only after both the database and the file have been written without an exception. The
    // method does not close the dialog, so the settings can be changed and saved again.
    cardSettingsSaved();
    messages().info(S("保存完成！"));
}

/*
 * Asks for an operator and password and lets the caller continue once Login::login accepts them.
 * RunLogin takes a replacement runner if one is set, else RunLoginDialog, which runs the dialog
 * modally and ends the process when giving up has set endRequested_. The tag set at construction
 * decides which ways of giving up do that. A refused login or an exception shows a message and
 * leaves the dialog open for another try.
 */
#include "LoginDialog.h"

#include "session/DataModule.h"
#include "core/Messages.h"
#include "devices/ProcessExit.h"
#include "devices/SmsSend.h"
#include "session/Session.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TF_Login::TF_Login(TDM& dm, int tag, QWidget* parent) : QDialog(parent), dm_(dm), tag_(tag)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setEchoMode(QLineEdit::Password);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Auto-default is off so that Return does not press a button through QDialog; eventFilter
    // alone decides what Return does in the two fields.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Label3 = new QLabel(QStringLiteral("岚拓软件"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    if (session().OEMBrand) {
        Image1->hide();
        Label3->hide();
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), AdvComboBox1);
    form->addRow(QStringLiteral("密  码："), AdvEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Image1);
    lay->addLayout(form);
    lay->addLayout(buttons);
    lay->addWidget(Label3);

    // The combo box is filled in the order of operators_, so its current index is also the index
    // into that vector. Sorting the box or adding an extra entry would log in the wrong operator.
    operators_ = Login::loadOperators(dm_.ADOConnection1());
    for (const auto& op : operators_) AdvComboBox1->addItem(op.name);
    if (!operators_.empty()) AdvComboBox1->setCurrentIndex(0);

    connect(Button1, &QPushButton::clicked, this, &TF_Login::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Login::Button2Click);
    AdvComboBox1->installEventFilter(this);
    AdvEdit1->installEventFilter(this);
}

// Return in the operator box moves on to the password, and Return there submits. The key is
// consumed so that QDialog does not handle it as well.
bool TF_Login::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == AdvComboBox1) AdvEdit1->setFocus();
            else if (o == AdvEdit1) Button1Click();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && o == AdvEdit1) {
        const int i = AdvComboBox1->currentIndex();
        // The hint is worked out anew whenever the password field gets the focus, so choosing
        // another operator clears it on the next visit.
        const bool emptyAdmin = i >= 0 && size_t(i) < operators_.size() &&
                                operators_[size_t(i)].name == QLatin1String("admin") && operators_[size_t(i)].password.isEmpty();
        AdvEdit1->setToolTip(emptyAdmin ? QStringLiteral("admin初始密码为空") : QString());
        AdvEdit1->setPlaceholderText(emptyAdmin ? QStringLiteral("admin初始密码为空") : QString());
    }
    return QDialog::eventFilter(o, e);
}

void TF_Login::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc ends the program, also at the shift handover; at the login
        // into another account set it only cancels the switch.
        if (tag_ != 2) endRequested_ = true;
        // Calls the base class directly, because the overridden reject() asks for the program's
        // end at tag 0 alone, while Esc does so at tag 1 too.
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Reached from the cancel button and from the window's close button, since QDialog routes a close
// through reject().
void TF_Login::reject()
{
    // Closing without a login: at start-up the program ends (once the
    // dialog is gone).
    if (tag_ == 0) endRequested_ = true;
    QDialog::reject();
}

void TF_Login::Button2Click() { reject(); }

void TF_Login::Button1Click()
{
    const int i = AdvComboBox1->currentIndex();
    // With no operators loaded the index is -1 and the button does nothing.
    if (i < 0 || size_t(i) >= operators_.size()) return;
    // The login thread's text is handed to this thread; the pane is
    // touched here only, and only while it exists.
    QPointer<QLabel> target = smsTarget_;
    auto status = SmsStatusToThisThread([target](const QString& text) {
        if (target) target->setText(text);
    });
    try {
        // The fourth argument is false at start-up and true for tags 1 and 2, where an operator is
        // already at work.
        const LoginOutcome r = Login::login(dm_, operators_[size_t(i)], AdvEdit1->text(), tag_ != 0, status);
        if (!r.ok) {
            messages().info(r.message);
            if (r.focus == LoginOutcome::Focus::Password) {
                AdvEdit1->setFocus();
                AdvEdit1->selectAll();
            } else {
                AdvComboBox1->setFocus();
            }
            return;
        }
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool RunLoginDialog(TDM& dm, int tag, QLabel* smsStatusPane)
{
    TF_Login dlg(dm, tag);
    dlg.setSmsStatusTarget(smsStatusPane);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (!ok && dlg.endRequested()) EndProcess(0);
    return ok;
}

namespace {
LoginRunner& loginRunner()
{
    // A function-local static is built on first use, so a runner can be set whatever the order of
    // static initialisation.
    static LoginRunner r;
    return r;
}
}  // namespace

void setLoginRunner(LoginRunner runner) { loginRunner() = std::move(runner); }

bool RunLogin(TDM& dm, int tag, QLabel* smsStatusPane)
{
    if (loginRunner()) return loginRunner()(dm, tag, smsStatusPane);
    return RunLoginDialog(dm, tag, smsStatusPane);
}

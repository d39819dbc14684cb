/*
 * Builds two dialogs over the caller's TDM connection: one changes the password of the session's
 * operator, the other lists operation log rows by date range and operator and can empty the log.
 * Slots read the widgets at the moment they run, pass the values to Operators or OperationLog, and
 * show the outcome through messages() or the grid. The log viewer loads its rows through query(),
 * once at the end of construction and again after a successful clearing.
 */
#include "PasswordLog.h"

#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "session/OperationLog.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TF_ChangePassword::TF_ChangePassword(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    Edit1 = makeEdit(this, "Edit1");
    // Read-only because save() passes this text on as the account to change; the dialog serves the
    // logged-in operator alone.
    Edit1->setText(session().UseName);
    Edit1->setReadOnly(true);
    Edit2 = makeEdit(this, "Edit2", true);
    Edit3 = makeEdit(this, "Edit3", true);
    Edit4 = makeEdit(this, "Edit4", true);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* quit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    quit->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TF_ChangePassword::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    new EnterChain({Edit2, Edit3, Edit4}, Button1, this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前操作员："), Edit1);
    form->addRow(QStringLiteral("旧密码："), Edit2);
    form->addRow(QStringLiteral("新密码："), Edit3);
    form->addRow(QStringLiteral("确认密码："), Edit4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
}

// The checks on the old password and the two new entries are left to Operators::changePassword,
// which answers with an empty string on success and otherwise with the text to show.
void TF_ChangePassword::save()
{
    const QString why = Operators::changePassword(dm_.ADOConnection1(), Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text());
    if (!why.isEmpty()) {
        // The cursor goes to the field at fault, told only by how the message begins: a text
        // starting with "旧密码" leads to Edit2, any other to Edit3. Rewording those messages in
        // Operators therefore changes where the cursor lands.
        messages().info(why);
        (why.startsWith(QStringLiteral("旧密码")) ? Edit2 : Edit3)->setFocus();
        return;
    }
    messages().info(QStringLiteral("密码修改完成！"));
    accept();
}

TF_Log::TF_Log(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    resize(720, 480);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // query() passes the chosen text on as it stands, so this entry reaches OperationLog::query
    // the same way an operator's name does. The names below it are read once, when the dialog is
    // built.
    ComboBox1->addItem(QStringLiteral("所有操作员"));
    ComboBox1->addItems(Operators::names(dm_.ADOConnection1()));
    ComboBox1->setCurrentIndex(0);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(QStringLiteral("操作日志"));
    GridColumn when{QStringLiteral("Date_Time"), QStringLiteral("操作时间"), 150};
    // The label under the time column and the count under the operator column read together as one
    // footer, "记录数：" followed by the number of rows.
    when.footer = GridColumn::Footer::Text;
    when.footerText = QStringLiteral("记录数：");
    GridColumn who{QStringLiteral("U_Name"), QStringLiteral("操作员"), 100};
    who.footer = GridColumn::Footer::Count;
    GridColumn what{QStringLiteral("Content"), QStringLiteral("操作内容"), 380};
    DBGridEh1->setColumns({when, who, what});

    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("删除日志"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("Button3"));
    // QDialog makes its push buttons auto-default, so Enter in a date field could press one of
    // them. Switching that off keeps a stray Enter from starting a query or the deletion.
    for (auto* b : {Button1, Button2, quit}) b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_Log::query);
    connect(Button2, &QPushButton::clicked, this, &TF_Log::clearLog);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, &TF_Log::clearLog);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTimePicker2);
    top->addWidget(new QLabel(QStringLiteral("操作员："), this));
    top->addWidget(ComboBox1);
    top->addWidget(Button1);
    top->addWidget(Button2);
    top->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(DBGridEh1, 1);
    // Must stay last, since it reads both date fields and the combo box and fills the grid. With
    // the initial values it shows today's entries.
    query();
}

void TF_Log::query()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(OperationLog::query(dm_.ADOConnection1(), DateTimePicker1->date(), DateTimePicker2->date(),
                                                ComboBox1->currentText()));
}

// Clears the whole log, whatever dates and operator are selected above. F2 and the button both
// come here, so the rights check and the question hold for either.
void TF_Log::clearLog()
{
    if (!CheckPopedom(Rights::Setup, 17)) return;
    if (!messages().question(QStringLiteral("是否要删除所有日志吗?"))) return;
    try {
        OperationLog::clearAll(dm_.ADOConnection1(), session().UseName);
    } catch (const std::exception& e) {
        // After a failure the grid keeps the rows it had, because the reload below is not reached.
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    query();
}

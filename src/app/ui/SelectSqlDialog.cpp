/*
 * Asks for the database server's host, port and password and stores them only after a trial
 * connection has worked. Host and port are prefilled from ServerSettings, while the password field
 * starts empty. A successful save accepts the dialog; the other way out is reject(), which Esc,
 * the exit button and the window's close button lead to and which ends the process.
 */
#include "SelectSqlDialog.h"

#include "core/Messages.h"
#include "db/DbConnection.h"
#include "devices/ProcessExit.h"
#include "session/ServerSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_SelectSQL::TF_SelectSQL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectSQL"));
    setWindowTitle(QStringLiteral("选择服务器"));
    setModal(true);
    const ServerSettings current = ServerSettings::read();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("服务器名称："), this), 0, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("(local)"), QStringLiteral("127.0.0.1")});
    // An empty stored host stands for the local server and is shown as "(local)"; Button1Click()
    // turns it back into an empty string.
    ComboBox1->setEditText(current.host.isEmpty() ? QStringLiteral("(local)") : current.host);
    ComboBox1->setMinimumWidth(220);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("端口："), this), 0, 2);
    Edit2 = new QLineEdit(QString::number(current.port), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The validator holds back returnPressed while the text is incomplete, but a click on the save
    // button does not ask it, so Button1Click() checks the range again.
    Edit2->setValidator(new QIntValidator(1, 65535, Edit2));
    Edit2->setMaxLength(5);
    Edit2->setFixedWidth(70);
    grid->addWidget(Edit2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("数据库密码："), this), 1, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(100);
    grid->addWidget(Edit1, 1, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Enter in the fields is handled by the returnPressed connections below. An auto-default
        // button would react to the same key as well, so Enter in the host field would save
        // instead of just moving on to the password.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0, 1, 4);

    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { Edit1->setFocus(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &TF_SelectSQL::reject);
}

bool TF_SelectSQL::Button1Click()
{
    // Starting from the stored settings keeps the values this dialog has no field for when write()
    // runs.
    ServerSettings s = ServerSettings::read();
    s.server = true;
    const QString host = ComboBox1->currentText().trimmed();
    s.host = host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ? QString() : host;
    bool ok = false;
    const int port = Edit2->text().trimmed().toInt(&ok);
    // Anything but 1 to 65535 falls back to PostgreSQL's standard port: an empty field or "70000"
    // gives 5432.
    s.port = ok && port > 0 && port < 65536 ? port : 5432;
    s.password = Edit1->text().trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Opening throws when the server cannot be reached or refuses the login, which skips
        // write() and leaves the old settings in place.
        DbConnection test(s.maintenancePath(), DbConnection::Mode::OpenExisting);
        s.write();
    } catch (const std::exception& e) {
        // Override cursors stack, so each path restores exactly once, here before the message box
        // appears.
        QApplication::restoreOverrideCursor();
        messages().show(QString::fromUtf8(e.what()), QStringLiteral("连接失败"), MessageService::Icon::Information);
        if (ComboBox1->isEnabled()) ComboBox1->setFocus();
        else Edit1->setFocus();
        return false;
    }
    QApplication::restoreOverrideCursor();
    // Set before accept(), so that a close event coming from it passes through closeEvent()
    // instead of ending the program.
    saved_ = true;
    accept();
    return true;
}

void TF_SelectSQL::reject()
{
    QDialog::reject();
    EndProcess(0);
}

void TF_SelectSQL::closeEvent(QCloseEvent* e)
{
    if (saved_) {
        QDialog::closeEvent(e);
        return;
    }
    // The event is refused so that reject() alone decides how an unsaved dialog ends.
    e->ignore();
    reject();
}

void TF_SelectSQL::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

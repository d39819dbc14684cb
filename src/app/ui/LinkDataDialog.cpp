/*
 * Lets the user reconnect to the database by hand: one button calls Reconnect on the data module
 * and reports the result, the other closes the dialog. The data module is held by reference and
 * must outlive the dialog.
 */
#include "LinkDataDialog.h"

#include "core/Messages.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_LinkData::TF_LinkData(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("F_LinkData"));
    setWindowTitle(QStringLiteral("连接数据库"));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("当网络出现故障、与数据库的连接中断后，请在网络恢复正常后使用本功能重新连接数据库。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(360);
    box->addWidget(Label1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(QStringLiteral("连接"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2}) {
        // Keeps the Enter key from pressing a button through QDialog's auto-default rule.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    box->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// A std::exception from Reconnect becomes a message and the result false instead of leaving this
// method. The dialog stays open after either result.
bool TF_LinkData::Button1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        dm_.Reconnect();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Comes before both messages, so that neither box appears under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (error.isEmpty()) {
        messages().info(QStringLiteral("连接数据库成功！"));
        return true;
    }
    messages().info(QStringLiteral("连接数据库失败：") + error);
    return false;
}

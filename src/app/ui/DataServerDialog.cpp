/*
 * Waits for the local database server by polling it from a single-shot timer. Showing the dialog
 * arms the timer, and a tick that gets no answer arms it again, so the wait ends only through
 * accept() or the end of the process. Button, Esc and window close all meet in reject().
 */
#include "DataServerDialog.h"

#include "devices/ProcessExit.h"
#include "session/LocalServer.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TF_DataServer::TF_DataServer(LocalServer& server, QWidget* parent) : QDialog(parent), server_(server)
{
    setObjectName(QStringLiteral("F_DataServer"));
    setWindowTitle(QStringLiteral("正在启动数据服务...."));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("正在启动数据服务，请稍等...."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    box->addWidget(Label1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(20);
    ProgressBar1->setMinimumWidth(320);
    box->addWidget(ProgressBar1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(QStringLiteral("退出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Keeps Enter from pressing the exit button, which would end the program.
    Button1->setAutoDefault(false);
    row->addWidget(Button1);
    box->addLayout(row);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TF_DataServer::Timer1Timer);
    connect(Button1, &QPushButton::clicked, this, &TF_DataServer::reject);
}

void TF_DataServer::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Timer1->start();
}

void TF_DataServer::Timer1Timer()
{
    Timer1->stop();
    if (ProgressBar1->value() >= 100) ProgressBar1->setValue(0);
    // From 20 the sixteenth tick shows 100; the next one wraps to 0 and shows 5.
    ProgressBar1->setValue(ProgressBar1->value() + 5);
    if (!server_.running()) server_.start();
    if (server_.answers()) {
        // Set before accept(), since closeEvent treats any close without it as an exit.
        connected_ = true;
        accept();
        return;
    }
    // Armed only after the work above, so a slow start cannot pile up ticks.
    Timer1->start();
}

void TF_DataServer::reject()
{
    Timer1->stop();
    QDialog::reject();
    EndProcess(0);
}

void TF_DataServer::closeEvent(QCloseEvent* e)
{
    if (connected_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    reject();
}

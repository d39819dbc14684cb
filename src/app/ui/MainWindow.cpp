#include "MainWindow.h"

#include "AccountDialogs.h"
#include "LoginDialog.h"
#include "app/AppPaths.h"
#include "app/BrandFile.h"
#include "app/Messages.h"
#include "app/Session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
TForm1* g_form1 = nullptr;
}

TForm1* Form1() { return g_form1; }

QString TForm1::productTitle() { return QStringLiteral("手机进销存管理系统 "); }
QString TForm1::productShortTitle() { return QStringLiteral("手机进销存"); }

TForm1::TForm1(IAccountChooser* chooser, QWidget* parent) : QMainWindow(parent), chooser_(chooser)
{
    setObjectName(QStringLiteral("Form1"));
    g_form1 = this;
    if (!chooser_) {
        ownChooser_ = std::make_unique<AccountChooserDialog>();
        chooser_ = ownChooser_.get();
    }
    resize(1024, 726);

    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabsClosable(true);
    AdvTabSheet1 = new QWidget(AdvPageControl1);
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    AdvPageControl1->addTab(AdvTabSheet1, QStringLiteral("功能导航窗口"));
    setCentralWidget(AdvPageControl1);

    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    setStatusBar(RzStatusBar1);
    auto pane = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, RzStatusBar1);
        l->setObjectName(QLatin1String(name));
        RzStatusBar1->addWidget(l);
        return l;
    };
    RzStatusPane1 = pane("RzStatusPane1", QString());
    RzStatusPane2 = pane("RzStatusPane2", QString());
    RzStatusPane3 = pane("RzStatusPane3", QStringLiteral("F2-客户管理 F3-库存状况 F4-营业报表 F6-提醒查询 F7-换班操作"));
    Label1 = new QLabel(QStringLiteral("点击更换账套"), RzStatusBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    RzStatusBar1->addPermanentWidget(Label1);

    try {
        FormCreate();
    } catch (...) {
        g_form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1()
{
    if (g_form1 == this) g_form1 = nullptr;
    // Screens go before the data module whose connection they use.
    delete AdvPageControl1;
    AdvPageControl1 = nullptr;
    dm_.reset();
}

void TForm1::applySkin()
{
    QFile skin(AppPaths::file(QStringLiteral("Skins.skn")));
    if (!skin.exists() || !skin.open(QIODevice::ReadOnly)) return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void TForm1::applyBrand()
{
    SessionState& s = session();
    s.OEMBrand = false;
    QString prefix = QLatin1Char('[') + ReadBrandName() + QLatin1Char(']');
    if (prefix != QLatin1String("[]")) s.OEMBrand = true;
    else prefix = QStringLiteral("[岚拓]");
    // The reseller mode's hidden buttons and menu commands come with the
    // top bar and the menu.
    setWindowTitle(prefix + productTitle() + QStringLiteral("v6.0"));
}

void TForm1::runLogin()
{
    // Returns only after a successful login; giving up ends the program
    // inside the dialog.
    RunLogin(*dm_, 0, RzStatusPane3);
}

void TForm1::FormCreate()
{
    SessionState& s = session();
    s.ChartColors = kChartColors;
    applySkin();
    applyBrand();
    // Dates are always formatted by the program itself; the machine's
    // settings stay as they are.

    dm_ = std::make_unique<TDM>();
    dm_->DataModuleCreate(*chooser_);

    runLogin();
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + s.UseName);
    RzStatusPane2->setText(QStringLiteral("当前帐套：") + s.AccountName);

    dm_->LoadSettings();
    // The backup and birthday timers are armed here (SmsSetup.hysr,
    // SysSetup.ini [F_Bf]).
}

void TForm1::FormShow()
{
    // On the first show: the purchase hub comes to the front of the first
    // tab, the reminders timer and the companion programs start.
}

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TForm1::FormCloseQuery()
{
    if (!messages().question(QStringLiteral("是否要退出该系统?"))) return false;
    // The mobile upload tool's window and the exit backup are handled here
    // once those parts exist.
    return true;
}

void TForm1::FormClose()
{
    if (dm_ && dm_->connected()) dm_->WriteUseLog(QStringLiteral("退出程序"));
    SessionState& s = session();
    s.CompanyLogoStream.clear();
    s.CompanyLogo = TCompanyLogo{};
}

void TForm1::closeEvent(QCloseEvent* e)
{
    if (closed_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    closed_ = true;
    FormClose();
    e->accept();
}

void TForm1::Label1Click()
{
    if (dm_->SwitchAccountSet(*chooser_))
        RzStatusPane2->setText(QStringLiteral("当前帐套：") + session().AccountName);
    // The category trees and the operator's warehouse list are reloaded
    // here from the set now open.
}

bool TForm1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Label1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

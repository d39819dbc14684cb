/*
 * Builds the main window and runs the program's session from login to exit. The constructor does
 * most of it through FormCreate: bars and menu first, then the data module, the login, the
 * settings, and at last the registry host, the navigation page and the timers. Buttons, menu items
 * and function keys all end in screens().run with a command id, and the registry opens the screen
 * in the tab control kept here. Hub frames lie stacked in Panel2 and most are made on first use.
 * Switching the account set keeps the window and refreshes what depends on the set.
 */
#include "MainWindow.h"

#include "AccountDialogs.h"
#include "DebugLog.h"
#include "HubFrames.h"
#include "MainCommands.h"
#include "OftenFrame.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/EditBoxes.h"
#include "LoginDialog.h"
#include "OperatorScreens.h"
#include "PasswordLog.h"
#include "UpdateDbDialog.h"
#include "kit/ui/PictureButton.h"
#include "kit/ui/Pictures.h"
#include "core/AppPaths.h"
#include "members/BirthdayMessages.h"
#include "money/ui/TakingsScreens.h"
#include "members/ui/SmsScreens.h"
#include "reports/ReportStore.h"
#include "db/EngineFaults.h"
#include "settings/Backup.h"
#include "settings/ui/MaintenanceScreens.h"
#include "session/BrandFile.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "session/Often.h"
#include "session/Session.h"
#include "app/ui/DataServerDialog.h"
#include "app/ui/LinkDataDialog.h"
#include "app/ui/SelectSqlDialog.h"
#include "session/LocalServer.h"
#include "session/ServerSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <limits>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The one main window, for code that has no pointer to it. It is set at the start of the
// constructor and is null again after the destructor or a failed construction.
TForm1* g_form1 = nullptr;

const QString kUploadTool = QStringLiteral("Mobile_Update.exe");
const QString kMobileService = QStringLiteral("Quorin_Mobile.exe");
const QString kPos = QStringLiteral("QuTovu_POS.exe");
const QString kHelpFile = QStringLiteral("QuTovu帮助.doc");
const QString kWebPage = QStringLiteral("http://www.qutovu.com/");

// The command id given here only selects the picture; the click is connected separately, by bind
// in buildTopBar. An empty hint sets no tool tip.
QToolButton* picture(QWidget* parent, const char* name, const QString& text, const QString& hint, const char* command,
                     int tag = 98)
{
    auto* b = new PictureButton(text, Pictures::forCommand(QLatin1String(command)), parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setProperty("Tag", tag);
    b->setFixedSize(74, 78);
    return b;
}

// The navigation column's face: a soft gradient from left to right and a
// line at its right edge. Painted here, not by a style sheet, so that its
// buttons keep the plain style (a sheet on a parent restyles every child).
class NavigationColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The face leaves out the last pixel column, which the line fills. At the column's width
        // of 183 the gradient covers x 0 to 181 and the line stands at x 182.
        const QRect face = rect().adjusted(0, 0, -1, 0);
        QLinearGradient g(face.topLeft(), face.topRight());
        g.setColorAt(0, QColor(0xE4, 0xED, 0xF8));
        g.setColorAt(1, QColor(0xF5, 0xF8, 0xFC));
        p.fillRect(face, g);
        p.fillRect(QRect(face.right() + 1, 0, 1, height()), QColor(0xA9, 0xBF, 0xDA));
    }
};

// The status bar's style: no frame around its items (each pane draws its
// own). A style of its own rather than a style sheet, which would restyle
// every pane.
class PanesOwnFrames : public QProxyStyle {
public:
    // QWidget::setStyle does not take ownership, so the style is made a child of the status bar
    // and goes with it.
    explicit PanesOwnFrames(QObject* owner) { setParent(owner); }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameStatusBarItem) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// A companion program that is not there, or does not start, says so.
void companionMissing(const QString& program, const QString& what)
{
    // Tells two cases apart for the operator: the file is there but did not start, or it is not in
    // the program's directory and must be installed.
    if (QFileInfo(AppPaths::file(program)).isFile())
        messages().info(what + QStringLiteral("程序“") + program + QStringLiteral("”无法启动。"));
    else
        messages().info(QStringLiteral("没有找到") + what + QStringLiteral("程序“") + program +
                        QStringLiteral("”，请把它安装到本系统的程序目录中。"));
}

void openPage(const QUrl& url, const QString& what)
{
    if (!QDesktopServices::openUrl(url))
        messages().info(QStringLiteral("无法打开") + what + QStringLiteral("：这台电脑上没有可以打开它的程序（浏览器）。"));
}
}  // namespace

TForm1* Form1() { return g_form1; }

// The blank at the end separates the title from the version that applyBrand appends.
QString TForm1::productTitle() { return QStringLiteral("手机进销存管理系统 "); }
QString TForm1::productShortTitle() { return QStringLiteral("手机进销存"); }

// Returns only after a login, because FormCreate runs the login dialog. A chooser passed in stays
// the caller's and must outlive the window, since Label1Click uses it again; with null the window
// makes and owns one.
TForm1::TForm1(IAccountChooser* chooser, QWidget* parent) : QMainWindow(parent), DocumentPrints(this), chooser_(chooser)
{
    setObjectName(QStringLiteral("Form1"));
    // Set before anything else, so that Form1() already answers while the window is being built
    // and the login runs.
    g_form1 = this;
    if (!chooser_) {
        ownChooser_ = std::make_unique<AccountChooserDialog>();
        chooser_ = ownChooser_.get();
    }
    resize(1024, 726);
    // Fills the registry before buttons and menu items are created that name its commands.
    registerMainCommands();

    auto* central = new QWidget(this);
    auto* centralLay = new QVBoxLayout(central);
    centralLay->setContentsMargins(0, 0, 0, 0);
    centralLay->setSpacing(0);
    AdvPanel1 = new QWidget(central);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFixedHeight(106);
    centralLay->addWidget(AdvPanel1);

    AdvPageControl1 = new QTabWidget(central);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabsClosable(true);
    // Closing a tab goes back to its left neighbour, in the end to the navigation page.
    AdvPageControl1->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    AdvTabSheet1 = new QWidget(AdvPageControl1);
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    AdvPageControl1->addTab(AdvTabSheet1, QStringLiteral("功能导航窗口"));
    // The navigation page is page 0 and must stay. Its close button is removed on both sides,
    // because the style decides on which side it sits. The close handler below and FormKeyDown
    // rely on this page having index 0.
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    centralLay->addWidget(AdvPageControl1, 1);
    setCentralWidget(central);
    connect(AdvPageControl1, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (index <= 0) return;
        // The screen is asked to close instead of the page being removed, so its own close
        // handling still takes part.
        if (QWidget* form = ScreenRegistry::formOfSheet(AdvPageControl1->widget(index))) form->close();
    });
    // A double click on the tab row closes the active screen.
    connect(AdvPageControl1->tabBar(), &QTabBar::tabBarDoubleClicked, this, [] { screens().TabClose(); });

    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    // Each pane in a sunken frame of its own, none around it.
    RzStatusBar1->setStyle(new PanesOwnFrames(RzStatusBar1));
    setStatusBar(RzStatusBar1);
    // Makes a framed label, adds it at the left part of the status bar and returns it. The object
    // name is the pane's name.
    auto pane = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, RzStatusBar1);
        l->setObjectName(QLatin1String(name));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setContentsMargins(6, 0, 6, 0);
        RzStatusBar1->addWidget(l);
        return l;
    };
    RzStatusPane1 = pane("RzStatusPane1", QString());
    RzStatusPane2 = pane("RzStatusPane2", QString());
    // A long name is cut at the pane's edge instead of widening the window.
    RzStatusPane1->setMaximumWidth(260);
    RzStatusPane2->setMaximumWidth(260);
    // Starts with the list of shortcut keys; the text is replaced as soon as a text-message status
    // arrives through the hook set in FormCreate.
    RzStatusPane3 = pane("RzStatusPane3", QStringLiteral("F2-客户管理 F3-库存状况 F4-营业报表 F6-提醒查询 F7-换班操作"));
    Label1 = new QLabel(QStringLiteral("点击更换账套"), RzStatusBar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1->setContentsMargins(6, 0, 6, 0);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    // A QLabel has no click signal, so eventFilter turns a left-button release on it into
    // Label1Click.
    Label1->installEventFilter(this);
    // A permanent widget sits at the right end and is not covered by temporary status messages.
    RzStatusBar1->addPermanentWidget(Label1);

    // The three timers are only created here. armTimers starts Timer1 (timed backup) and Timer5
    // (birthday messages), and armReminders starts Timer2 (reminder window), each when the
    // settings ask for it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(7000);
    connect(Timer5, &QTimer::timeout, this, &TForm1::Timer5Timer);

    try {
        FormCreate();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the global pointer has to be
        // cleared here, or it would point to a destroyed window.
        g_form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1()
{
    // The application-wide filter goes first, so that no key reaches a window half taken down. The
    // registry's host and control source and the two hooks refer to this window and are cleared
    // before its parts are deleted.
    qApp->removeEventFilter(this);
    if (g_form1 == this) g_form1 = nullptr;
    screens().setHost(nullptr);
    screens().setControlSource({});
    setOperatorRenamedHook({});
    setSmsStatusHook({});
    // Screens go before the data module whose connection they use.
    delete AdvPageControl1;
    // Deleting the tab control has also removed it from its parent, so QMainWindow will not delete
    // it again.
    AdvPageControl1 = nullptr;
    dm_.reset();
}

void TForm1::applySkin()
{
    // Without the file, or when it cannot be read, the application keeps the style it has.
    // Otherwise the text becomes the style sheet of the whole application.
    QFile skin(AppPaths::file(QStringLiteral("Skins.skn")));
    if (!skin.exists() || !skin.open(QIODevice::ReadOnly)) return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

// Uses the top bar's buttons and looks up menu items without testing for null, so buildTopBar and
// buildMenu must have run before it.
void TForm1::applyBrand()
{
    SessionState& s = session();
    s.OEMBrand = false;
    // An empty brand name gives exactly "[]", which counts as no brand and is replaced by the
    // default prefix. With a brand named X the window title becomes "[X]", the product title and
    // "v6.0".
    QString prefix = QLatin1Char('[') + ReadBrandName() + QLatin1Char(']');
    if (prefix != QLatin1String("[]")) s.OEMBrand = true;
    else prefix = QStringLiteral("[岚拓]");
    if (s.OEMBrand) {
        // The close button takes the POS button's place.
        AdvPOS->hide();
    }
    // A branded copy offers neither the web site nor the three companion and help items. N79 has
    // no rule of its own and follows N76.
    AdvShapeButton17->setEnabled(!s.OEMBrand);
    AdvShapeButton8->setEnabled(!s.OEMBrand);
    menuAction(QStringLiteral("N76"))->setVisible(!s.OEMBrand);
    menuAction(QStringLiteral("N78"))->setVisible(!s.OEMBrand);
    menuAction(QStringLiteral("N79"))->setVisible(menuAction(QStringLiteral("N76"))->isVisible());
    setWindowTitle(prefix + productTitle() + QStringLiteral("v6.0"));
    // With an empty display name Qt adds nothing to the window titles by itself.
    QApplication::setApplicationDisplayName(QString());
    // The short title, with the prefix but without a version, is left on the application object
    // for code that does not know this window.
    if (qApp) qApp->setProperty("programTitle", prefix + productShortTitle());
}

void TForm1::runLogin()
{
    // Returns only after a successful login; giving up ends the program
    // inside the dialog.
    RunLogin(*dm_, 0, RzStatusPane3);
}

// Creates the buttons in one step and connects them in a second. FormKeyDown clicks five of them
// for F2, F3, F4, F6 and F7, so the shortcuts and the buttons cannot drift apart.
void TForm1::buildTopBar()
{
    auto* row = new QHBoxLayout(AdvPanel1);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(4);
    auto* title = new QLabel(productTitle(), AdvPanel1);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    // Bold drawn from the regular face, which the window has loaded already
    // (the face's glyphs emboldened as they are drawn), rather than from the
    // bold face, a second large CJK font file opened and read for this one
    // line. It looks the same; the ideographs keep their advances.
    titleFont.setStyleName(QStringLiteral("Regular"));
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0x1F, 0x4E, 0x8C));
    title->setPalette(titlePalette);
    row->addWidget(title);
    row->addSpacing(16);
    AdvShapeButton2 = picture(AdvPanel1, "AdvShapeButton2", QStringLiteral("客户管理"), QStringLiteral("快捷键是F2"), "Setup.AdvShapeButton4");
    AdvShapeButton3 = picture(AdvPanel1, "AdvShapeButton3", QStringLiteral("库存状况"), QStringLiteral("快捷键是F3"), "Form1.AdvShapeButton3");
    AdvShapeButton4 = picture(AdvPanel1, "AdvShapeButton4", QStringLiteral("营业报表"), QStringLiteral("快捷键是F4"), "Form1.AdvShapeButton4");
    AdvShapeButton6 = picture(AdvPanel1, "AdvShapeButton6", QStringLiteral("提醒查询"), QStringLiteral("快捷键是F6"), "Form1.AdvShapeButton6");
    AdvShapeButton7 = picture(AdvPanel1, "AdvShapeButton7", QStringLiteral("换班操作"), QStringLiteral("快捷键是F7"), "Form1.AdvShapeButton7");
    AdvShapeButton9 = picture(AdvPanel1, "AdvShapeButton9", QStringLiteral("短信群发"), QString(), "menu.SMS", 0);
    AdvPOS = picture(AdvPanel1, "AdvPOS", QStringLiteral("前台POS"), QString(), "Form1.AdvPOS");
    AdvShapeButton8 = picture(AdvPanel1, "AdvShapeButton8", QStringLiteral("访问网站"), QString(), "Form1.Web");
    AdvShapeButton17 = picture(AdvPanel1, "AdvShapeButton17", QStringLiteral("访问网站"), QString(), "Form1.Web");
    // Runs the same command as AdvShapeButton8, but stays hidden.
    AdvShapeButton17->hide();
    AdvShapeButton1 = picture(AdvPanel1, "AdvShapeButton1", QStringLiteral("退出系统"), QStringLiteral("快捷键是Esc"), "Form1.Close");
    for (QToolButton* b : {AdvShapeButton2, AdvShapeButton3, AdvShapeButton4, AdvShapeButton6, AdvShapeButton7,
                           AdvShapeButton9, AdvShapeButton8, AdvShapeButton17, AdvPOS, AdvShapeButton1})
        row->addWidget(b);
    row->addStretch(1);

    // The command is looked up when the button is clicked, not here. That is why Form1.AdvPOS and
    // Form1.Web can be bound now, although registerOwnCommands adds them after the login. The
    // binding under Form1 and the button's object name leads a recorded operation back to the same
    // command.
    auto bind = [this](QToolButton* b, const QString& command) {
        connect(b, &QToolButton::clicked, this, [command] { screens().run(command); });
        screens().bindControl(QStringLiteral("Form1"), b->objectName(), command);
    };
    bind(AdvShapeButton2, QStringLiteral("Setup.AdvShapeButton4"));
    bind(AdvShapeButton3, QStringLiteral("Form1.AdvShapeButton3"));
    bind(AdvShapeButton4, QStringLiteral("Form1.AdvShapeButton4"));
    bind(AdvShapeButton6, QStringLiteral("Form1.AdvShapeButton6"));
    bind(AdvShapeButton7, QStringLiteral("Form1.AdvShapeButton7"));
    bind(AdvShapeButton9, QStringLiteral("menu.SMS"));
    bind(AdvPOS, QStringLiteral("Form1.AdvPOS"));
    bind(AdvShapeButton8, QStringLiteral("Form1.Web"));
    bind(AdvShapeButton17, QStringLiteral("Form1.Web"));
    // Leaves through closeEvent, so the exit question is asked here as with Esc and the window's
    // own close button.
    connect(AdvShapeButton1, &QToolButton::clicked, this, &QWidget::close);
}

// Builds the menus from one table. A menu is created at the first row that names it, so the order
// of first appearance in the table is the order on the menu bar.
void TForm1::buildMenu()
{
    struct Item {
        const char* menu;
        const char* caption;  // null: a separator
        const char* name;
        const char* command;
        int variant;
        bool hidden;
    };
    // clang-format off
    static const Item items[] = {
        {"商品进货", "采购订单", "p_DD", "Purchase.AdvShapeButton9", 0, false},
        {"商品进货", "采购进货", "p_Purchase", "Purchase.AdvShapeButton1", 0, false},
        {"商品进货", "采购退货", "p_TH", "Purchase.AdvShapeButton2", 0, false},
        {"商品进货", "供货商价保", "p_Ghsjb", "Purchase.Label9", 0, false},
        {"商品进货", "采购单据查询", "p_RKTH", "Purchase.AdvShapeButton3", 0, false},
        {"商品进货", "供货商往来账务", "p_FK", "Purchase.AdvShapeButton4", 0, false},
        {"商品进货", nullptr, "", "", 0, false},
        {"商品进货", "采购汇总报表", "P_cghz", "menu.P_cghz", 0, false},
        {"商品进货", "供货商商品销售查询", "p_ghsspxs", "menu.p_ghsspxs", 0, false},
        {"商品进货", "供货商事件跟踪", "p_ghssjgz", "menu.p_ghssjgz", 0, false},
        {"商品进货", "商品进价分析", "p_jjfx", "menu.p_jjfx", 0, false},
        {"商品进货", "商品进货月分析", "p_jhyfx", "menu.p_jhyfx", 0, false},
        {"商品进货", "供货商串号库存情况", "p_ghschkc", "Purchase.Label10", 0, false},
        {"商品进货", "反结账记录", "fjzjl", "menu.fjzjl", 0, false},
        {"商品销售", "销售订单", "s_DD", "Sale.AdvShapeButton11", 0, false},
        {"商品销售", "商品销售", "s_XS", "Sale.AdvShapeButton1", 0, false},
        {"商品销售", "销售退货", "s_XSTH", "Sale.AdvShapeButton2", 0, false},
        {"商品销售", "销售换货", "s_HH", "Sale.AdvShapeButton5", 0, false},
        {"商品销售", "维修管理", "fcwx", "menu.fcwx", 0, false},
        {"商品销售", "借货管理", "khjh", "menu.khjh", 0, false},
        {"商品销售", "销售单据查询", "s_XS_TH", "Sale.AdvShapeButton3", 0, false},
        {"商品销售", "客户往来账务", "s_SK", "Sale.AdvShapeButton4", 0, false},
        {"商品销售", nullptr, "", "", 0, false},
        {"商品销售", "销售汇总报表", "s_xshz", "menu.s_xshz", 0, false},
        {"商品销售", "商品销售跟踪分析", "spxsfx", "menu.spxsfx", 0, false},
        {"商品销售", "客户销售跟踪分析", "s_khxsfx", "menu.s_khxsfx", 0, false},
        {"商品销售", "客户消费能力排行", "s_khxfnl", "menu.s_khxfnl", 0, false},
        {"商品销售", "滞销商品查询", "s_zxsptj", "menu.s_zxsptj", 0, false},
        {"商品销售", "员工销售能力和提成", "s_ygxsfx", "menu.s_ygxsfx", 0, false},
        {"商品销售", "客户事件跟踪", "s_khsjgz", "menu.s_khsjgz", 0, false},
        {"商品销售", "销售日报", "s_xsrb", "menu.s_xsrb", 0, false},
        {"商品销售", "销售月报", "s_xsyb", "menu.s_xsyb", 0, false},
        {"商品销售", "商品销售月分析", "s_xsyfx", "menu.s_xsyfx", 0, false},
        {"商品销售", "经营历程", "jylc", "menu.jylc", 0, false},
        {"商品销售", "串号变动查询", "chcx", "menu.chcx", 0, false},
        {"商品销售", "前台POS销售查询", "POS_xscx", "menu.POS_xscx", 0, false},
        {"库存管理", "库存调拨", "kc_Change", "KC.AdvShapeButton1", 0, false},
        {"库存管理", "库存盘点", "kc_Pd", "KC.AdvShapeButton4", 0, false},
        {"库存管理", "库存报损", "kc_Bs", "KC.AdvShapeButton2", 0, false},
        {"库存管理", "库存报溢", "kc_By", "KC.AdvShapeButton3", 0, false},
        {"库存管理", "拆分商品", "kc_Cf", "KC.AdvShapeButton5", 0, false},
        {"库存管理", "捆绑商品", "kc_Kb", "KC.AdvShapeButton6", 0, false},
        {"库存管理", nullptr, "", "", 0, false},
        {"库存管理", "库存综合查询", "kc_Stock", "Form1.AdvShapeButton3", 0, false},
        {"库存管理", "库存调拨查询", "kc_ChangeCX", "KC.AdvShapeButton8", 0, false},
        {"库存管理", "报损报溢查询", "kc_BsByCX", "KC.AdvShapeButton9", 0, false},
        {"库存管理", "库存报警", "kc_BJ", "KC.AdvShapeButton10", 0, false},
        {"库存管理", "串号库存情况", "kc_chkcqk", "menu.kc_chkcqk", 0, false},
        {"库存管理", "库存分布情况", "kc_kcfbqk", "menu.kc_kcfbqk", 0, false},
        {"库存管理", "进销存变动情况", "kc_jxcbdqk", "menu.kc_jxcbdqk", 0, false},
        {"库存管理", "商品销售分析", "kc_spxsfx", "menu.spxsfx2", 0, true},
        {"库存管理", "串号变更", "kc_chbg", "KC.Label4", 0, false},
        {"会员管理", "会员类型设置", "hy_hylx", "Member.Button2", 0, false},
        {"会员管理", "会员基本信息", "hy_Member", "Member.Button1", 0, false},
        {"会员管理", "会员储值卡管理", "hy_hycz", "Member.Button3", 0, false},
        {"会员管理", "会员积分管理", "hy_hyjf", "Member.Button4", 0, false},
        {"会员管理", "会员积分方案", "hy_jffa", "Member.Button5", 0, false},
        {"会员管理", nullptr, "", "", 0, false},
        {"会员管理", "会员销售跟踪分析", "hy_hygztj", "Member.Label9", 0, false},
        {"会员管理", "会员消费统计", "hy_MemberXF", "Member.Label8", 0, false},
        {"会员管理", "会员储值统计", "hy_hyczcx", "Member.Button3", 0, false},
        {"会员管理", "会员积分查询", "hy_hyjfcx", "Member.Button4", 0, false},
        {"钱流管理", "费用支出", "m_Out", "Money1.AdvShapeButton1", 0, false},
        {"钱流管理", "其它收入", "m_In", "Money1.AdvShapeButton2", 0, false},
        {"钱流管理", "现金银行", "m_Yh", "Money1.AdvShapeButton3", 0, false},
        {"钱流管理", "经营情况表", "m_Jyqk", "Money1.AdvShapeButton4", 0, false},
        {"基本设置", "商品设置", "set_Part", "Setup.AdvShapeButton1", 0, false},
        {"基本设置", "供货商设置", "set_Provide", "Setup.AdvShapeButton3", 0, false},
        {"基本设置", "客户设置", "set_Customer", "Setup.AdvShapeButton4", 0, false},
        {"基本设置", "会员设置", "set_Member", "Setup.AdvShapeButton2", 0, false},
        {"基本设置", "仓库设置", "set_WareHouse", "Setup.AdvShapeButton5", 0, false},
        {"基本设置", "员工设置", "set_Personnel", "Setup.AdvShapeButton6", 0, false},
        {"基本设置", "操作员设置", "set_Use", "Setup.AdvShapeButton7", 0, false},
        {"基本设置", "分店设置", "set_Chain", "menu.Chain", 0, false},
        {"基本设置", "付款方式设置", "set_Settlement", "menu.Set_Settlement", 0, false},
        {"基本设置", "期初建账", "set_PartBegin", "menu.PartBegin", 0, false},
        {"基本设置", "参数设置", "set_Parameter", "menu.Set_Parameter", 0, false},
        {"基本设置", "商品调价", "set_Sptj", "menu.Sptj", 0, true},
        {"基本设置", "颜色设置", "set_Ys", "menu.Ys_Set", 1, false},
        {"基本设置", "手机配置", "set_Pz", "menu.Ys_Set", 2, false},
        {"基本设置", "手机功能", "set_Gn", "menu.Ys_Set", 3, false},
        {"基本设置", "促销方案", "set_cxfa", "Sale.AdvShapeButton7", 0, false},
        {"其它操作", "数据备份", "o_Bf", "menu.Bf", 0, false},
        {"其它操作", "数据恢复", "o_Restore", "menu.Restore", 0, false},
        {"其它操作", "报表设计", "o_Report", "menu.Report", 0, false},
        {"其它操作", "修改密码", "o_ChangePassword", "menu.ChangePassword", 0, false},
        {"其它操作", "本单位信息", "o_Company", "menu.Company", 0, false},
        {"其它操作", "查看日志", "o_Log", "menu.Log", 0, false},
        {"其它操作", "系统初始化", "o_Initialization", "menu.Set_Initialization", 0, false},
        {"其它操作", "升级数据库", "o_UpdateDB", "menu.UpdateDB", 0, false},
        {"其它操作", "账套管理", "o_Set_Account", "menu.Set_Account", 0, false},
        {"其它操作", "连接数据库", "o_LinkData", "menu.LinkData", 0, false},
        {"其它操作", "短信群发", "o_SMS", "menu.SMS", 0, false},
        {"其它操作", nullptr, "", "", 0, false},
        {"其它操作", "移动助手服务", "N76", "menu.N76", 0, false},
        {"其它操作", "移动数据服务", "N79", "menu.N79", 0, false},
        {"其它操作", "软件帮助", "N78", "menu.N78", 0, false},
    };
    // clang-format on
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    std::map<QString, QMenu*> menus;
    for (const Item& it : items) {
        const QString title = QString::fromUtf8(it.menu);
        // A reference into the map: the menu assigned below is stored there and found again by the
        // next row with the same title.
        QMenu*& m = menus[title];
        if (!m) {
            m = MainMenu1->addMenu(title);
            m->setObjectName(title);
        }
        // Separator rows end here, so their empty name never enters actions_.
        if (!it.caption) {
            m->addSeparator();
            continue;
        }
        QAction* a = m->addAction(QString::fromUtf8(it.caption));
        a->setObjectName(QLatin1String(it.name));
        // A hidden item still exists and can be found through menuAction.
        a->setVisible(!it.hidden);
        const QString command = QLatin1String(it.command);
        const int variant = it.variant;
        // The variant goes to the screen with the request. It lets the three items 颜色设置, 手机配置 and
        // 手机功能 share the command menu.Ys_Set with the variants 1, 2 and 3.
        connect(a, &QAction::triggered, this, [command, variant] { screens().run(command, variant); });
        // Names must be unique in the table, since a later row with the same name would take the
        // earlier one's place here. N76, N78 and N79 are looked up by applyBrand and must keep
        // their names.
        actions_[a->objectName()] = a;
    }
}

// Null for an unknown name.
QAction* TForm1::menuAction(const QString& name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Builds the navigation page: the column of hub buttons at the left and Panel2, in which all hub
// frames lie on top of one another. It needs the data module, because the shortcut frame reads its
// buttons from the account set.
void TForm1::buildNavigation()
{
    auto* row = new QHBoxLayout(AdvTabSheet1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AdvPanel2 = new NavigationColumn(AdvTabSheet1);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFixedWidth(183);
    auto* column = new QVBoxLayout(AdvPanel2);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    Panel2 = new QWidget(AdvTabSheet1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // eventFilter lays the hubs out again whenever Panel2 changes its size.
    Panel2->installEventFilter(this);
    row->addWidget(AdvPanel2);
    row->addWidget(Panel2, 1);

    // The purchase frame is made at once: it is the first hub shown, and layoutHubs takes its
    // panels as the reference for the others.
    F_Purchase1 = new TF_Purchase(Panel2);
    // Gives a hub two functions: one that makes the frame inside Panel2 and one that places it
    // once made. Until get() is called, the hub costs nothing.
    auto lazy = [this](LazyFrame<HubFrame>& frame, auto make) {
        frame.setMaker([this, make]() -> HubFrame* { return make(Panel2); }, [this](HubFrame* f) { placeFrame(f); });
    };
    lazy(F_Sale1, [](QWidget* p) { return new TF_Sale(p); });
    lazy(F_KC1, [](QWidget* p) { return new TF_KC(p); });
    lazy(F_Money1, [](QWidget* p) { return new TF_Money(p); });
    lazy(F_Setup1, [](QWidget* p) { return new TF_Setup(p); });
    lazy(F_ReportBB1, [](QWidget* p) { return new TF_ReportBB(p); });
    lazy(F_wx1, [](QWidget* p) { return new TF_wx(p); });
    lazy(F_hygl1, [](QWidget* p) { return new TF_hygl(p); });
    F_Often1.setMaker(
        [this] {
            // The shortcuts are read when the frame is made. After a change of account set
            // Label1Click therefore replaces the frame instead of refreshing it.
            auto* often = new TF_Often(dm_->ADOConnection1(), Panel2);
            often->LoadOftenButtons();
            return often;
        },
        [this](TF_Often* f) { placeFrame(f); });
    // A shortcut or recent operation that names a control of a hub not made
    // yet makes that hub.
    screens().setControlSource([this](const QString& hubKey) {
        // Purchase needs no entry because its frame exists from the start. A key not listed here
        // makes nothing.
        const std::pair<const char*, LazyFrame<HubFrame>*> keyed[] = {
            {"Sale", &F_Sale1}, {"KC", &F_KC1}, {"Money1", &F_Money1}, {"Setup", &F_Setup1}, {"WX", &F_wx1}};
        for (const auto& [key, frame] : keyed)
            if (hubKey == QLatin1String(key)) frame->get();
    });

    navGroup_ = new QButtonGroup(this);
    navGroup_->setExclusive(true);
    // Adds one button to the column. The function that supplies the frame is called on the click,
    // so a hub is made the first time its button is pressed.
    auto nav = [&](const char* name, const QString& text, std::function<QWidget*()> frame, const char* picture) {
        auto* b = new PictureButton(text, Pictures::forCommand(QLatin1String(picture)), AdvPanel2,
                                    PictureButton::Arrangement::Beside);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setFixedSize(159, 44);
        navGroup_->addButton(b);
        column->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, frame] { showHub(frame()); });
        return b;
    };
    // Wraps a lazily made hub as such a function. It holds a reference to the member, so it must
    // not be used with a local LazyFrame.
    auto of = [](auto& lazyFrame) { return [&lazyFrame]() -> QWidget* { return lazyFrame.get(); }; };
    AdvShapeButton10 = nav("AdvShapeButton10", QStringLiteral("采购管理"), [this]() -> QWidget* { return F_Purchase1; }, "nav.Purchase");
    AdvShapeButton11 = nav("AdvShapeButton11", QStringLiteral("销售管理"), of(F_Sale1), "nav.Sale");
    AdvShapeButton13 = nav("AdvShapeButton13", QStringLiteral("库存管理"), of(F_KC1), "nav.KC");
    AdvShapeButton14 = nav("AdvShapeButton14", QStringLiteral("钱流管理"), of(F_Money1), "nav.Money");
    AdvShapeButton15 = nav("AdvShapeButton15", QStringLiteral("基本设置"), of(F_Setup1), "nav.Setup");
    AdvShapeButton12 = nav("AdvShapeButton12", QStringLiteral("报表中心"), of(F_ReportBB1), "nav.Report");
    AdvShapeButton12->hide();
    Advhy = nav("Advhy", QStringLiteral("会员管理"), of(F_hygl1), "nav.Member");
    AdvWx = nav("AdvWx", QStringLiteral("维修管理"), of(F_wx1), "nav.WX");
    AdvOften = nav("AdvOften", QStringLiteral("自定义操作"), of(F_Often1), "nav.Often");
    column->addStretch(1);
    // Setting the check mark sends no click, so no hub is raised yet; FormShow clicks the button
    // when the window first appears.
    AdvShapeButton10->setChecked(true);
}

// Called for a hub frame just made. It gets its size first, so that it does not appear at a
// default size, and is then put beneath the current hub: a frame made only because a shortcut
// named its control must not cover what the operator sees. showHub raises it when it was really
// asked for.
void TForm1::placeFrame(QWidget* frame)
{
    layoutHubs();
    frame->show();
    if (currentHub_ == frame) return;
    if (currentHub_) frame->stackUnder(currentHub_);
    else frame->lower();
}

// Asks with made() and not with get(), so that laying out or resizing does not create the hubs
// nobody has opened.
std::vector<QWidget*> TForm1::madeFrames() const
{
    std::vector<QWidget*> out;
    for (QWidget* f : {static_cast<QWidget*>(F_Purchase1), static_cast<QWidget*>(F_Sale1.made()),
                       static_cast<QWidget*>(F_KC1.made()), static_cast<QWidget*>(F_Money1.made()),
                       static_cast<QWidget*>(F_Setup1.made()), static_cast<QWidget*>(F_hygl1.made()),
                       static_cast<QWidget*>(F_ReportBB1.made()), static_cast<QWidget*>(F_wx1.made()),
                       static_cast<QWidget*>(F_Often1.made())})
        if (f) out.push_back(f);
    return out;
}

// Changing the hub only raises a frame; the others stay shown beneath it. The frame is remembered
// so that placeFrame can put new ones under it.
void TForm1::showHub(QWidget* frame)
{
    if (!frame) return;
    frame->raise();
    currentHub_ = frame;
}

// Places the panels of all hubs made so far. It runs when Panel2 is resized and after each new
// hub, because a new hub may need wider link panels and so change the others too.
void TForm1::layoutHubs()
{
    if (!Panel2) return;
    const QRect r = Panel2->rect();
    // Every frame fills Panel2, so positions taken from one frame's panels hold in the others as
    // well.
    for (QWidget* f : madeFrames()) f->setGeometry(r);
    const int w = r.width();
    const int h = r.height();
    // Shortcut frame.
    if (TF_Often* often = F_Often1.made()) {
        // Centred, then 9 pixels to the left: at w = 800 a panel 600 wide starts at 400 - 300 - 9
        // = 91.
        often->AdvPanel1->move(w / 2 - often->AdvPanel1->width() / 2 - 9, 30);
        often->AdvPanel2->move(often->AdvPanel1->x(), 328);
    }

    // The panels take the room the frame has: the link panels one width (the
    // widest any hub made so far needs), the button panels the rest, so that
    // every hub that follows the purchase frame's places fits there too.
    const int top = h >= 560 ? 40 : 16;
    const int margin = 12;
    // A height of 600 gives top 40 and panels 600 - 40 - 12 = 548 high; a height of 500 gives top
    // 16 and 472. In a very low window the height stops at 0 instead of going negative.
    const int panelH = qMax(0, h - top - margin);
    std::vector<HubFrame*> linked = {F_Purchase1};
    for (HubFrame* f : {F_Sale1.made(), F_KC1.made(), F_hygl1.made()})
        if (f) linked.push_back(f);
    // One width for all link panels, the largest that any linked hub asks for, so the columns do
    // not jump when the operator changes the hub.
    int linkW = 0;
    for (HubFrame* f : linked) linkW = qMax(linkW, f->linksWidth(panelH));
    for (HubFrame* f : linked) {
        f->RzPanel2->resize(linkW, f->linksHeight(panelH));
        // The button panel gets what the link panel and three margins leave. With w = 1000 and
        // linkW = 200 that is 1000 - 200 - 36 = 764.
        f->RzPanel1->resize(qMax(0, w - linkW - 3 * margin), panelH);
    }
    // Purchase frame; sales, stock, members and the report centre follow it.
    QWidget* p1 = F_Purchase1->RzPanel1;
    QWidget* p2 = F_Purchase1->RzPanel2;
    // With the same numbers the button panel starts at 500 - 382 - 100 = 18 and ends at 782, and
    // the link panel starts at 1000 - 200 - 2 - 6 = 792, which leaves 10 pixels between them. Both
    // panels must have their new sizes before this line.
    p1->move(w / 2 - p1->width() / 2 - p2->width() / 2, top);
    p2->move(w - p2->width() - 2 - margin / 2, p1->y());
    // The purchase frame is in the list too; for it the moves change nothing.
    for (HubFrame* f : linked) {
        f->RzPanel1->move(p1->pos());
        f->RzPanel2->move(p2->pos());
    }
    if (HubFrame* f = F_ReportBB1.made()) {
        // There is no link panel here, so the width keeps the left gap free on the right as well:
        // 1000 - 2 * 18 = 964.
        f->RzPanel1->resize(qMax(0, w - 2 * p1->x()), panelH);
        f->RzPanel1->move(p1->pos());
    }
    // The money hub's place, which the settings hub follows.
    const int moneyW = qMax(0, w - 2 * margin);
    const int moneyX = w / 2 - moneyW / 2;
    if (HubFrame* f = F_Money1.made()) {
        f->RzPanel1->resize(moneyW, panelH);
        f->RzPanel1->move(moneyX, p1->y());
    }
    if (HubFrame* f = F_Setup1.made()) {
        // Starts 10 pixels lower and is 10 less high, so its lower edge is level with the other
        // hubs.
        f->RzPanel1->resize(moneyW, qMax(0, panelH - 10));
        f->RzPanel1->move(moneyX, p1->y() + 10);
    }
    if (HubFrame* f = F_wx1.made()) {
        f->RzPanel1->resize(qMax(0, w - 2 * margin), panelH);
        f->RzPanel1->move(margin, top);
    }
}

// Adds the commands and screens that need this window or its data module. The screens' functions
// fetch the connection when a screen is opened, so after a switch they work with the data module's
// connection of that moment. It runs after the login, once dm_ exists.
void TForm1::registerOwnCommands()
{
    ScreenRegistry& r = screens();
    // Adds a command that calls a function instead of opening a screen. Those registered below
    // pass 0, 0 and so name no right.
    auto action = [&](const char* id, const char* caption, int group, int pos, std::function<void(const OpenRequest&)> f) {
        Command c;
        c.id = QLatin1String(id);
        c.caption = QString::fromUtf8(caption);
        c.group = group;
        c.pos = pos;
        c.action = std::move(f);
        r.addCommand(c);
    };
    action("Form1.SwitchAccount", "更换账套", 0, 0, [this](const OpenRequest&) { Label1Click(); });
    action("Form1.AdvPOS", "前台POS", 0, 0, [this](const OpenRequest&) {
        if (!companions_.start(kPos, {})) companionMissing(kPos, QStringLiteral("前台POS"));
    });
    action("Form1.Web", "访问网站", 0, 0, [](const OpenRequest&) { openPage(QUrl(kWebPage), QStringLiteral("网站")); });
    action("menu.N76", "移动助手服务", 0, 0, [this](const OpenRequest&) {
        // A helper already running is not started twice, and the message appears only when a start
        // was tried and failed. The connection's path is handed over without its password.
        if (!companions_.running(kUploadTool) && !companions_.start(kUploadTool, {withoutPassword(dm_->ADOConnection1().path())}))
            companionMissing(kUploadTool, QStringLiteral("移动助手服务"));
    });
    action("menu.N79", "移动数据服务", 0, 0, [this](const OpenRequest&) {
        // As for the other helper, but this one also gets the database name, as its first
        // argument.
        if (!companions_.running(kMobileService) &&
            !companions_.start(kMobileService, {session().DataBaseName, withoutPassword(dm_->ADOConnection1().path())}))
            companionMissing(kMobileService, QStringLiteral("移动数据服务"));
    });
    action("menu.N78", "软件帮助", 0, 0, [](const OpenRequest&) {
        const QString help = AppPaths::file(kHelpFile);
        if (!QFile::exists(help))
            messages().info(QStringLiteral("没有找到帮助文档“") + kHelpFile + QStringLiteral("”。"));
        else
            openPage(QUrl::fromLocalFile(help), QStringLiteral("帮助文档"));
    });

    // Screens of the application core that exist.
    r.registerScreen(QStringLiteral("F_Set_Account"), [this](const OpenRequest& q) -> QWidget* {
        // The list of account sets is read from the basic database, not from the connection of the
        // set in use.
        return new TF_Set_Account(dm_->ADObasicDB(), q.parent);
    });
    r.registerScreen(QStringLiteral("F_SET_UpdateDB"), [this](const OpenRequest& q) -> QWidget* {
        return new TF_SET_UpdateDB(dm_->ADOConnection1(), q.parent);
    });
    r.registerScreen(QStringLiteral("F_Set_Other"), [](const OpenRequest& q) -> QWidget* { return new TF_Set_Other(q.parent); });
    r.registerScreen(QStringLiteral("F_Set_Use"), [this](const OpenRequest& q) -> QWidget* { return new TF_Set_Use(*dm_, q.parent); });
    r.registerScreen(QStringLiteral("F_ChangePassword"),
                     [this](const OpenRequest& q) -> QWidget* { return new TF_ChangePassword(*dm_, q.parent); });
    r.registerScreen(QStringLiteral("F_Log"), [this](const OpenRequest& q) -> QWidget* { return new TF_Log(*dm_, q.parent); });
    r.registerScreen(QStringLiteral("F_LinkData"), [this](const OpenRequest& q) -> QWidget* { return new TF_LinkData(*dm_, q.parent); });
    registerReportScreens();
    // Without a debug window the lines are dropped.
    ReportStore::setLogSink([](const QString& line) {
        if (TBaseDebug* d = baseDebug()) d->LogValue(line);
    });
    // Engine faults may arise on other threads (the timed backup): the
    // debug window takes them on its own.
    EngineFaults::setLogSink([](const QString& line) {
        // Queued to the application object, so the line is written on the user-interface thread
        // later and the reporting thread does not wait.
        QMetaObject::invokeMethod(qApp, [line] {
            if (TBaseDebug* d = baseDebug()) d->LogValue(line);
        }, Qt::QueuedConnection);
    });

    // No menu item or button here uses this command; FormCloseQuery runs it on the way out,
    // provided that its screen is registered.
    Command autoBf;
    autoBf.id = QStringLiteral("menu.AutoBf");
    autoBf.caption = QStringLiteral("退出备份");
    autoBf.screen = QStringLiteral("F_AutoBf");
    autoBf.openAs = OpenAs::Modal;
    r.addCommand(autoBf);
}

DbConnection& TForm1::printConnection() { return dm_->ADOConnection1(); }

QTabWidget* TForm1::screenPages() { return AdvPageControl1; }

QWidget* TForm1::screenWindow() { return this; }

// Does nothing without an open connection, since the recent operations are stored in the account
// set.
void TForm1::recordOperation(const QString& hubKey, const QString& sender, const QString& caption)
{
    if (dm_ && dm_->connected()) Often::AddRecentOperation(dm_->ADOConnection1(), hubKey, sender, caption);
}

// The start-up sequence. Its order matters: the brand needs the menu and the top bar, the login
// needs the data module, the settings and the navigation need the login, and the status panes need
// what the login has put into the session.
void TForm1::FormCreate()
{
    // Keeps the first pane right when the operator's name changes during the session.
    setOperatorRenamedHook([this](const QString& name) { RzStatusPane1->setText(QStringLiteral("当前操作员：") + name); });
    // The shift handover's change of operator: the login dialog as a change
    // (Tag 1), then the new operator in the first status pane.
    setShiftLogin([this](QWidget*) {
        // Returns false when the handover is cancelled, and the pane then keeps the operator still
        // at work.
        if (!dm_ || !RunLogin(*dm_, 1, RzStatusPane3)) return false;
        RzStatusPane1->setText(QStringLiteral("当前操作员：") + session().UseName);
        return true;
    });
    setSmsStatusHook([this](const QString& text) { RzStatusPane3->setText(text); });
    SessionState& s = session();
    s.ChartColors = kChartColors;
    applySkin();
    buildTopBar();
    buildMenu();
    applyBrand();
    // Dates are always formatted by the program itself; the machine's
    // settings stay as they are.

    dm_ = std::make_unique<TDM>();
    // Both server dialogs are put in place before DataModuleCreate, because connecting may have to
    // ask for a server or start one.
    setServerPrompt([this] { TF_SelectSQL(this).exec(); });
    setServerStart([this](LocalServer& server) { TF_DataServer(server, this).exec(); });
    dm_->DataModuleCreate(*chooser_);

    runLogin();
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + s.UseName);
    RzStatusPane2->setText(QStringLiteral("当前帐套：") + s.AccountName);

    dm_->LoadSettings();

    screens().setHost(this);
    registerOwnCommands();
    buildNavigation();
    if (TBaseDebug* d = baseDebug()) d->RegisterHotKeys(this);
    // Installed on the whole application only now, so keys typed in the start-up dialogs do not
    // pass through FormKeyDown.
    qApp->installEventFilter(this);

    armTimers();
}

// Starts the timed jobs from the current settings. It is called again after a change of account
// set, so it stops each timer before deciding anew; a job the new set does not want stays off.
void TForm1::armTimers()
{
    Timer5->stop();
    Timer5->setSingleShot(true);
    // Runs once, 7 seconds after being armed, and only if the set has birthday messages switched
    // on.
    if (session().SmsSetup.hysr) Timer5->start();
    const IniFile ini = IniFile::sysSetup();
    Timer1->stop();
    Timer1Enabled = ini.ReadBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox1"), false);
    // An interval of 0 never fires (a zero-interval timer would fire at
    // every turn of the loop).
    const int ms = timedBackupInterval(ini);
    // Whether the backup timer runs depends on this interval alone, which timedBackupInterval
    // works out from the same ini file.
    Timer1->setInterval(ms);
    if (ms > 0) Timer1->start();
}

namespace {
bool g_remindersAtStart = true;
}

// Takes effect the next time armReminders runs, so it must be called before the window is first
// shown to keep the start-up reminder away.
void setRemindersAtStart(bool on) { g_remindersAtStart = on; }

void TForm1::armReminders()
{
    Timer2->stop();
    Timer2->setSingleShot(true);
    // Reminders are on unless the ini file switches them off: a missing entry counts as true.
    if (g_remindersAtStart && IniFile::sysSetup().ReadBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true))
        Timer2->start();
}

// Runs once, at the first show. The click both marks the purchase button and raises its hub, which
// setChecked alone does not do.
void TForm1::FormShow()
{
    AdvShapeButton10->click();
    armReminders();
    startCompanions();
}

// Starts the helpers that the ini file asks for; a missing entry counts as no. Unlike the menu
// items it shows no message when a start fails, so the operator is not stopped at start-up. A
// branded copy starts neither.
void TForm1::startCompanions()
{
    if (session().OEMBrand) return;
    const IniFile ini = IniFile::sysSetup();
    if (ini.ReadBool(QStringLiteral("Android"), QStringLiteral("Run"), false))
        companions_.start(kUploadTool, {withoutPassword(dm_->ADOConnection1().path())});
    if (ini.ReadBool(QStringLiteral("Computer"), QStringLiteral("Run"), false))
        companions_.start(kMobileService, {session().DataBaseName, withoutPassword(dm_->ADOConnection1().path())});
}

void TForm1::Timer1Timer()
{
    // The mail thread reports its failure; the log is written on this thread.
    QPointer<TForm1> self(this);
    auto mailFailed = [self](const QString& why) {
        // Delivered later on the user-interface thread. The window and its data module are tested
        // there and not on the mail thread, because either may be gone by then.
        QMetaObject::invokeMethod(qApp, [self, why] {
            if (self && self->dm_) self->dm_->WriteUseLog(why);
        }, Qt::QueuedConnection);
    };
    // While the window shows, the backup and the mail's packing show their progress.
    QWidget* shown = isVisible() && !isMinimized() ? this : nullptr;
    BackupProgress progress(shown, QStringLiteral("正在自动备份数据库，请稍候..."));
    runTimedBackup(QDateTime::currentDateTime(), IniFile::sysSetup(), dm_->ADOConnection1(),
                   [this](const QString& text) { dm_->WriteUseLog(text); }, mailFailed, progress.steps(),
                   packingProgress(shown));
}

void TForm1::Timer2Timer()
{
    Timer2->stop();
    OpenRequest r;
    r.parent = this;
    std::unique_ptr<QWidget> w;
    {
        // The wait cursor covers only the making of the screen and is gone before the dialog waits
        // for the operator.
        WaitCursor wait;
        w.reset(screens().create(QStringLiteral("F_Remind"), r));
    }
    // If the registry gives no screen, or one that is not a dialog, nothing is shown. The screen
    // is deleted when w goes out of scope, after exec has returned.
    if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
}

void TForm1::Timer5Timer()
{
    // The job gets one try per arming; a failed run is not repeated until armTimers runs again.
    Timer5->stop();
    try {
        SendBirthdayMessages(dm_->ADOConnection1(), session().SmsSetup, QDateTime::currentDateTime(), session().UseName);
    } catch (const std::exception&) {
        // A failing select ends the job silently.
    }
}

void TForm1::jylc() { screens().run(QStringLiteral("menu.jylc")); }

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Later show events, for instance after the window was hidden, must not start the reminder and
    // the helpers again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Asks whether to leave; a no changes nothing. After a yes the exit work that still needs the open
// connection is done, and the answer stays true whatever the backup dialog's outcome.
bool TForm1::FormCloseQuery()
{
    if (!messages().question(QStringLiteral("是否要退出该系统?"))) return false;
    // The upload helper is ended only where its menu item is visible, so not in a branded copy.
    const QAction* n76 = menuAction(QStringLiteral("N76"));
    if (n76 && n76->isVisible())
        if (QProcess* upload = companions_.running(kUploadTool)) companions_.TerminateApp(upload->processId(), 0);
    // The backup on exit needs both the check box, off by default, and a registered screen. It
    // runs before FormClose, so the exit entry in the log comes after it.
    if (IniFile::sysSetup().ReadBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox2"), false) &&
        screens().hasScreen(QStringLiteral("F_AutoBf")))
        screens().run(QStringLiteral("menu.AutoBf"));
    return true;
}

void TForm1::FormClose()
{
    // The exit entry needs the connection; after a lost one the window still closes, without the
    // entry.
    if (dm_ && dm_->connected()) dm_->WriteUseLog(QStringLiteral("退出程序"));
    SessionState& s = session();
    s.CompanyLogoStream.clear();
    s.CompanyLogo = TCompanyLogo{};
    // No timed job may begin once the window is closing.
    Timer1->stop();
    Timer2->stop();
    Timer5->stop();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // A further close event, once leaving has been agreed, is accepted without asking or logging a
    // second time.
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
    // Another set is entered only through a login in it (the login dialog
    // as at the shift handover); the data module loads its state. The open
    // screens are asked first (a sheet with lines asks its close question)
    // and follow the set the program then works in, even when it stayed
    // in the set in use.
    bool left = false;
    // Two functions go along: the login in the new set, with tag 2 so that giving up cancels only
    // the switch, and the request to the open screens. left keeps the screens' answer for the code
    // below.
    const TDM::SwitchOutcome r = dm_->SwitchAccountSet(
        *chooser_, [this](TDM& dm) { return RunLogin(dm, 2, RzStatusPane3); },
        [&left] { return left = screens().leaveSet(); });
    // Any outcome but Kept refreshes the set's name and the timed jobs; the operator's name
    // changes only when the switch succeeded.
    if (r != TDM::SwitchOutcome::Kept) {
        if (r == TDM::SwitchOutcome::Switched) RzStatusPane1->setText(QStringLiteral("当前操作员：") + session().UseName);
        RzStatusPane2->setText(QStringLiteral("当前帐套：") + session().AccountName);
        // The timed jobs read the settings of the set.
        armTimers();
        armReminders();
    }
    // Goes with leaveSet: screens that agreed to leave must be let in again even if the program
    // stayed in the old set.
    if (left) screens().enterSet();
    if (r == TDM::SwitchOutcome::Kept) return;
    // The shortcut frame shows the set's shortcuts: it is made again (when
    // it was made at all; else it reads the set when first shown).
    TF_Often* old = F_Often1.made();
    if (!old) return;
    // Emptying the holder does not delete the old frame, it only makes the next get() build a new
    // one from the new set. placeFrame puts the new frame beneath the current hub, so it has to be
    // raised if the shortcuts were showing.
    F_Often1.replace(nullptr);
    TF_Often* often = F_Often1.get();
    if (currentHub_ == old) showHub(often);
    // Later: the switch may have been started from one of its buttons.
    old->hide();
    old->deleteLater();
}

// Returns true when the key is used up. On a screen's tab the routed keys go to that screen; on
// the navigation page they click the top bar's buttons or close the window.
bool TForm1::FormKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    static const int routed[] = {Qt::Key_Escape, Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,
                                 Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F12};
    if (std::find(std::begin(routed), std::end(routed), key) == std::end(routed)) return false;
    if (AdvPageControl1->currentIndex() > 0) {
        // The screen of the active tab gets the key through its own handler.
        QWidget* form = ScreenRegistry::formOfSheet(AdvPageControl1->currentWidget());
        if (form) {
            // The screen gets a copy, because the original is still on its way to the widget with
            // the focus. routing_ keeps the application-wide filter from catching the copy and
            // routing it again without end.
            QKeyEvent copy(e->type(), key, e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
            routing_ = true;
            QCoreApplication::sendEvent(form, &copy);
            routing_ = false;
        }
        // Used up even if the page holds no form, so that a key pressed on a screen's tab never
        // reaches the main window's buttons.
        return true;
    }
    switch (key) {
    // Goes through closeEvent and so asks the exit question first.
    case Qt::Key_Escape: close(); break;
    case Qt::Key_F2: AdvShapeButton2->click(); break;
    case Qt::Key_F3: AdvShapeButton3->click(); break;
    case Qt::Key_F4: AdvShapeButton4->click(); break;
    case Qt::Key_F6: AdvShapeButton6->click(); break;
    case Qt::Key_F7: AdvShapeButton7->click(); break;
    default: break;
    }
    // F1, F5, F8, F9 and F12 have no action on the navigation page but are used up all the same.
    return true;
}

// Serves three installations: on the account label, on Panel2 and on the whole application. The
// label's click is consumed, so one release starts one switch; the resize is passed on after the
// layout.
bool TForm1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Label1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    if (o == Panel2 && e->type() == QEvent::Resize) layoutHubs();
    if (e->type() == QEvent::KeyPress && !routing_ && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        // Keys are taken only for widgets of this window and while no modal dialog is open;
        // dialogs and other windows keep their own keys. isWidgetType above also skips the same
        // key on its way through the window object.
        if (w->window() == this && !QApplication::activeModalWidget() && isVisible())
            return FormKeyDown(static_cast<QKeyEvent*>(e));
    }
    return QMainWindow::eventFilter(o, e);
}

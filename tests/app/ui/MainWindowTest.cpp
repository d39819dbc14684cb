/*
 * Drives the main window end to end: each hub, menu action, key and timer is exercised on a real
 * TForm1 and judged by what becomes visible, by the tab count and by rows in the database. The
 * fixture's screen() swaps sheets for KeyScreen widgets, so a test can tell which screen was made
 * and which keys reached it. Message boxes are answered from msgs.answers and read back from
 * msgs.shown, while modal dialogs are met by handlers that whenModal() sets up before the action
 * that opens them. Session rights, the settings file and the screen registry are shared state that
 * tests change in place, so the order of steps inside a test matters.
 */
#include "StartupUiSupport.h"

#include "session/BrandFile.h"
#include "core/Gbk.h"
#include "core/TcpLink.h"
#include "core/IniFile.h"
#include "session/Often.h"
#include "session/Rights.h"
#include "app/ui/AccountDialogs.h"
#include "kit/ui/CoreDialogs.h"
#include "app/ui/DebugLog.h"
#include "kit/ui/ChartPanel.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/PrintJob.h"
#include "app/ui/Entry.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainWindow.h"
#include "app/ui/OftenFrame.h"
#include "kit/ui/ScreenRegistry.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <dlfcn.h>

namespace {

// A screen of the tests: counts the keys it gets and closes on Esc.
class KeyScreen : public QWidget {
public:
    explicit KeyScreen(QWidget* parent) : QWidget(parent)
    {
        // The page control takes the tab's text from this title; the hub button test reads it back
        // from tab 1.
        setWindowTitle(QStringLiteral("测试屏幕"));
        resize(300, 200);
    }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Recorded before the close, so the Esc that ends the screen is in the list as well.
        keys.push_back(e->key());
        if (e->key() == Qt::Key_Escape) close();
    }
};

// Closed screens are destroyed through deferred deletion, which a plain processEvents() does not
// carry out for objects released outside an event loop. The deletions are therefore sent
// explicitly first, and the second call handles whatever they set off. Tests call this before they
// count tabs or look a form up again.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

class MainWindowTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The main window logs in as admin (every right) through the
        // screen tests' login runner.
    }
    void TearDown() override
    {
        // The factories that screen() registers capture this fixture, so they have to leave the
        // registry before the fixture is destroyed.
        for (const QString& k : registered) screens().unregisterScreen(k);
        StartupFixture::TearDown();
    }
    // A tab screen of the tests under a form name the commands use.
    void screen(const QString& formName)
    {
        // Noted here so that TearDown() can take the name out again. To replace a sheet that the
        // main window registers itself, call this after the window is made.
        registered << formName;
        // The form name is captured by value because the factory runs later, when a command first
        // opens the screen. The object name set inside is what tests compare with the tab's sheet.
        screens().registerScreen(formName, [this, formName](const OpenRequest& r) -> QWidget* {
            auto* s = new KeyScreen(r.parent);
            s->setObjectName(formName);
            lastVariant = r.variant;
            made << formName;
            return s;
        });
    }
    std::unique_ptr<TForm1> shownWindow()
    {
        auto w = std::make_unique<TForm1>(&chooser);
        w->resize(1024, 726);
        w->show();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // The condition is pasted into the SQL text as it stands, so it must be a complete boolean
    // expression; the default counts the whole table.
    int often(TForm1& w, const QString& where = QStringLiteral("1=1"))
    {
        return int(w.dm()->ADOConnection1().scalar("select count(*) from Often where " + where).toInt());
    }
    // Gives null when the sheet holds another kind of screen. KeyScreen has no Q_OBJECT macro, so
    // qobject_cast could not tell it apart and dynamic_cast is used.
    KeyScreen* tabScreen(TForm1& w, int index)
    {
        return dynamic_cast<KeyScreen*>(ScreenRegistry::formOfSheet(w.AdvPageControl1->widget(index)));
    }

    // registered lists the names to take back at the end; made gets one entry per factory call, so
    // a screen that is reused instead of built again adds nothing to it.
    QStringList registered, made;
    int lastVariant = -1;
};

TEST_F(MainWindowTest, ShowsThePurchaseHubOperatorSetAndBrand)
{
    auto w = shownWindow();
    EXPECT_EQ(w->windowTitle(), "[岚拓]手机进销存管理系统 v6.0");
    EXPECT_EQ(w->currentHub(), w->F_Purchase1);
    EXPECT_TRUE(w->AdvShapeButton10->isChecked());
    EXPECT_EQ(w->RzStatusPane1->text(), "当前操作员：admin");
    EXPECT_EQ(w->RzStatusPane2->text(), "当前帐套：演示数据库");
    EXPECT_TRUE(w->AdvPOS->isVisible());
    EXPECT_TRUE(w->AdvShapeButton8->isEnabled());
    for (const char* n : {"N76", "N78", "N79"}) EXPECT_TRUE(w->menuAction(n)->isVisible()) << n;
    EXPECT_FALSE(w->menuAction("kc_spxsfx")->isVisible());
    EXPECT_FALSE(w->F_Setup1->control("AdvShapeButton2")->isVisible());
    // Both positions are copied out now because the window is destroyed before the branded one is
    // measured.
    const int posLeft = w->AdvPOS->x();
    const int closeLeft = w->AdvShapeButton1->x();
    w.reset();

    // Under a reseller brand the close button takes the POS button's place.
    QFile f(home.file("API_USB.DLL"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(brandFile("X"));
    // Closing flushes the bytes to disk, which has to happen before the session is reset and the
    // next window is built.
    f.close();
    resetSession();
    auto b = shownWindow();
    EXPECT_TRUE(b->windowTitle().startsWith("[X]"));
    EXPECT_FALSE(b->AdvPOS->isVisible());
    EXPECT_TRUE(b->AdvShapeButton1->isVisible());
    EXPECT_EQ(b->AdvShapeButton1->x(), posLeft);
    // Guards the check above: if both buttons had shared one place from the start, equal positions
    // would not prove that the close button moved.
    EXPECT_NE(closeLeft, posLeft);
    EXPECT_FALSE(b->AdvShapeButton8->isEnabled());
    for (const char* n : {"N76", "N78", "N79"}) EXPECT_FALSE(b->menuAction(n)->isVisible()) << n;
}

// The title is bold, drawn from the regular face the window uses anyway:
// the same advances as the regular text, with more ink.
TEST_F(MainWindowTest, TheTitleIsBoldFromTheRegularFace)
{
    auto w = shownWindow();
    auto* title = w->findChild<QLabel*>("TitleLabel");
    ASSERT_TRUE(title);
    const QFontInfo shown(title->font());
    EXPECT_TRUE(shown.bold());
    // Bold weight together with the style name Regular means the weight is synthesised from the
    // regular face and no separate bold face was picked.
    EXPECT_EQ(shown.styleName(), "Regular");
    QFont regular = title->font();
    regular.setBold(false);
    EXPECT_EQ(QFontMetrics(title->font()).horizontalAdvance(title->text()),
              QFontMetrics(regular).horizontalAdvance(title->text()));
    // Counts dark pixels, those with a grey value under 128, as a measure of how heavy the text is
    // drawn.
    auto ink = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    // Counted before the font is changed, since the same label is then reused for the regular
    // rendering.
    const int bold = ink(title->grab().toImage());
    title->setFont(regular);
    // The bold text needs over a quarter more ink: with 400 dark pixels in the regular text the
    // bound is 400 * 5 / 4 = 500, so bold must reach 501.
    EXPECT_GT(bold, ink(title->grab().toImage()) * 5 / 4);
}

TEST_F(MainWindowTest, NavigationBringsEachHubToTheFront)
{
    auto w = shownWindow();
    // The purchase hub comes last because it is already in front when the window opens; by then
    // another hub has replaced it and its click has something to change.
    const std::vector<std::pair<QToolButton*, QWidget*>> cases = {
        {w->AdvShapeButton11, w->F_Sale1},  {w->AdvShapeButton13, w->F_KC1},  {w->AdvShapeButton14, w->F_Money1},
        {w->AdvShapeButton15, w->F_Setup1}, {w->Advhy, w->F_hygl1},           {w->AdvWx, w->F_wx1},
        {w->AdvOften, w->F_Often1},         {w->AdvShapeButton10, w->F_Purchase1},
    };
    for (const auto& [button, frame] : cases) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(w->currentHub(), frame) << button->objectName().toStdString();
        // Looks up whatever lies near the top middle of the panel and checks that it belongs to
        // the main window, so the hub is embedded and not a window of its own.
        EXPECT_EQ(w->Panel2->childAt(w->Panel2->width() / 2, 5)->window(), w.get());
        EXPECT_TRUE(button->isChecked());
        // The frame is on top of the stack.
        EXPECT_EQ(w->Panel2->children().last(), frame);
    }
    EXPECT_FALSE(w->AdvShapeButton12->isVisible());
}

TEST_F(MainWindowTest, HubsNotShownAreMadeWhenFirstNeededAndTakeTheFirstHubsPlaces)
{
    auto w = shownWindow();
    // made() reports the hub without creating it, which is why it is asked here instead of using
    // the member directly.
    for (QWidget* made : {static_cast<QWidget*>(w->F_Sale1.made()), static_cast<QWidget*>(w->F_KC1.made()),
                          static_cast<QWidget*>(w->F_Money1.made()), static_cast<QWidget*>(w->F_Setup1.made()),
                          static_cast<QWidget*>(w->F_hygl1.made()), static_cast<QWidget*>(w->F_ReportBB1.made()),
                          static_cast<QWidget*>(w->F_wx1.made()), static_cast<QWidget*>(w->F_Often1.made())})
        EXPECT_EQ(made, nullptr);
    // Nor are the server's client library, the mail sender's, the workbook
    // readers', the cipher library and the charts loaded, nor the network
    // and print modules (the tests link Qt Network and Print Support
    // themselves, for their own servers and PDF printers).
    for (const char* library : {"libpq.so.5", "libcurl.so.4", "libfreexl.so.1", "libzip.so.4", "libcrypto.so.3",
                                "libQt6Charts.so.6"}) {
        // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the
        // process. The question covers the whole process, so a library pulled in earlier in the
        // same run would show up here too. A handle that is returned adds a reference, hence the
        // dlclose().
        void* loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(loaded, nullptr) << library;
        if (loaded) dlclose(loaded);
    }
    EXPECT_FALSE(ChartModule::loaded());
    EXPECT_FALSE(TcpLinks::loaded());
    EXPECT_FALSE(PrintJobs::loaded());

    // A control looked up under a hub's key makes that hub, behind the one
    // in front; a shortcut to a control only the stock hub binds opens its
    // screen.
    EXPECT_TRUE(screens().commandFor("Money1", "NoSuchButton").isEmpty());
    ASSERT_NE(w->F_Money1.made(), nullptr);
    EXPECT_EQ(w->F_Sale1.made(), nullptr);
    EXPECT_EQ(w->currentHub(), w->F_Purchase1);
    // Creating a hub must not raise it: a new child would otherwise end up last and cover the hub
    // the user is looking at.
    EXPECT_EQ(w->Panel2->children().last(), w->F_Purchase1);
    screen("F_kc_chkcqk");
    // The stock hub has not been asked for until now, so this also shows that its bindings are
    // found by making it on demand.
    EXPECT_TRUE(screens().runControl("KC", "AdvShapeButton11"));
    EXPECT_EQ(made, QStringList({"F_kc_chkcqk"}));
    EXPECT_EQ(w->Panel2->children().last(), w->F_Purchase1);
    // The screen just opened has a tab of its own. The first tab is brought back before the hub
    // checks, because isVisible() also requires the hub's ancestors to be shown.
    w->AdvPageControl1->setCurrentIndex(0);

    // The sales hub shown late stands where the purchase hub's panels stand,
    // over the whole frame.
    QTest::mouseClick(w->AdvShapeButton11, Qt::LeftButton);
    HubFrame* sale = w->F_Sale1.made();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(w->currentHub(), sale);
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(sale->geometry(), w->Panel2->rect());
    EXPECT_EQ(sale->RzPanel1->geometry(), w->F_Purchase1->RzPanel1->geometry());
    // For this panel position and width are compared but not height, unlike RzPanel1, whose whole
    // geometry must match.
    EXPECT_EQ(sale->RzPanel2->pos(), w->F_Purchase1->RzPanel2->pos());
    EXPECT_EQ(sale->RzPanel2->width(), w->F_Purchase1->RzPanel2->width());
}

TEST_F(MainWindowTest, ALinkIsBlueAndRedUnderTheMouse)
{
    auto w = shownWindow();
    const QList<QToolButton*> links = w->F_Purchase1->RzPanel2->findChildren<QToolButton*>();
    ASSERT_FALSE(links.isEmpty());
    QToolButton* link = links.first();
    // Pixels of the text's colour: blue, or the red of a link under the mouse.
    auto inks = [&] {
        const QImage img = link->grab().toImage();
        int blue = 0, red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.blue() > 180 && c.red() < 90 && c.green() < 90) ++blue;
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
            }
        return std::pair{blue, red};
    };
    const auto [blue, red] = inks();
    EXPECT_GT(blue, 10);
    EXPECT_EQ(red, 0);
    QTest::mouseMove(link, link->rect().center());
    // The enter event arrives through the event loop, so the hover state is waited for, up to a
    // second, before the second picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->underMouse(); }, 1000));
    const auto [blueHot, redHot] = inks();
    EXPECT_EQ(blueHot, 0);
    EXPECT_GT(redHot, 10);
}

TEST_F(MainWindowTest, TheRepairHubOpensTheRepairOrderBehindItsRight)
{
    auto w = shownWindow();
    QTest::mouseClick(w->AdvWx, Qt::LeftButton);
    EXPECT_TRUE(saveScreenshot(w.get(), "F_wx1.png"));
    QAbstractButton* order = w->F_wx1->control("AdvPanel2");
    ASSERT_TRUE(order);
    // Each digit grants or denies one right. The zero in second place is the one the repair order
    // depends on; its neighbours stay granted, so a refusal can only come from that digit.
    session().Popedom[Rights::Kc] = "10111111111111111";
    bool prompted = false;
    // The handler must be in place before the click, since click() does not return until the
    // dialog has closed. The handler closes it for the same reason.
    whenModal("F_Popedom", [&](QWidget* d) {
        prompted = true;
        d->close();
    });
    order->click();
    EXPECT_TRUE(prompted);
    // A refused command must leave no recent operation behind.
    EXPECT_EQ(often(*w), 0);
    session().Popedom[Rights::Kc] = Rights::allRights()[3];
    bool opened = false;
    whenModal("F_wx_wxd", [&](QWidget* d) {
        opened = true;
        d->close();
    });
    order->click();
    EXPECT_TRUE(opened);
    // The row names the hub, the control clicked and the command's caption; a shortcut later uses
    // the first two to find the control again.
    EXPECT_EQ(often(*w, "Form='WX' and Sender='AdvPanel2' and Caption='维修单'"), 1);
    // The customer receipts record nothing.
    whenModal("", [](QWidget* d) { d->close(); });  // the dialog the receipts screen is shown in
    w->F_wx1->control("AdvPanel4")->click();
    EXPECT_EQ(often(*w), 1);
}

TEST_F(MainWindowTest, HubButtonsCheckRightsRecordAndOpenOneTab)
{
    auto w = shownWindow();
    // Test screens in place of the registered sheets.
    screen("F_P_Purchase");
    screen("F_P_TH");
    QAbstractButton* receipt = w->F_Purchase1->control("AdvShapeButton1");
    ASSERT_TRUE(receipt);

    // Denied: the rights prompt, nothing opened, nothing recorded.
    session().Popedom[Rights::Purchase] = "0111";
    bool prompted = false;
    whenModal("F_Popedom", [&](QWidget* d) {
        prompted = d->findChild<QLabel*>("Label1")->text() == "您没有权限操作该功能！";
        d->close();
    });
    receipt->click();
    EXPECT_TRUE(prompted);
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_EQ(often(*w), 0);

    // Allowed twice: one tab, two recent operations.
    session().Popedom[Rights::Purchase] = Rights::allRights()[1];
    receipt->click();
    // The menu entry leads to the same command as the button. The tab already open is brought
    // forward, so the factory ran once, while the recent operation is written on both calls.
    w->menuAction("p_Purchase")->trigger();
    ASSERT_EQ(w->AdvPageControl1->count(), 2);
    EXPECT_EQ(made, QStringList{"F_P_Purchase"});
    EXPECT_EQ(w->AdvPageControl1->tabText(1), "测试屏幕");
    EXPECT_EQ(w->AdvPageControl1->widget(1)->objectName(), "F_P_Purchase");
    EXPECT_EQ(often(*w, "zt=2 and Form='Purchase' and Sender='AdvShapeButton1' and Caption='采购进货'"), 2);

    // A second screen, then double clicks on the tab row close the active
    // one and the tab before it becomes active.
    w->F_Purchase1->control("AdvShapeButton2")->click();
    ASSERT_EQ(w->AdvPageControl1->count(), 3);
    EXPECT_EQ(w->AdvPageControl1->currentIndex(), 2);
    QTabBar* bar = w->AdvPageControl1->tabBar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // Without this the closed screen could still be alive and be found by FindForm() below.
    flushDeletes();
    ASSERT_EQ(w->AdvPageControl1->count(), 2);
    EXPECT_EQ(w->AdvPageControl1->currentIndex(), 1);
    EXPECT_EQ(screens().FindForm("F_P_TH"), nullptr);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    flushDeletes();
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_EQ(w->AdvPageControl1->currentIndex(), 0);
    // The first tab holds no screen to close, so a double click there leaves it standing.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(w->AdvPageControl1->count(), 1);

    // A screen that is not built yet says so and records nothing.
    const int before = often(*w);
    // Its screen name has no factory in the registry, which is what makes run() show the message
    // instead of opening a tab.
    Command unbuilt;
    unbuilt.id = QStringLiteral("test.unbuilt");
    unbuilt.caption = QStringLiteral("未建画面");
    unbuilt.screen = QStringLiteral("F_NotBuiltYet");
    unbuilt.hubKey = QStringLiteral("Sale");
    screens().addCommand(unbuilt);
    screens().run(QStringLiteral("test.unbuilt"), 0);
    EXPECT_EQ(msgs.last(), "该功能尚未提供");
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_EQ(often(*w), before);
}

TEST_F(MainWindowTest, RecentOperationsKeepTheLatestAndNeverStopTheScreen)
{
    screen("F_KC_BJ");
    auto w = shownWindow();
    DbConnection& db = w->dm()->ADOConnection1();
    // Captions 0 to 24 go in and the oldest are dropped. The smallest one left is 5, so 5 to 24
    // remain, twenty rows for this hub.
    for (int i = 0; i < 25; ++i) Often::AddRecentOperation(db, "KC", "AdvShapeButton10", QString::number(i));
    Often::AddRecentOperation(db, "Sale", "AdvShapeButton1", "商品销售");
    EXPECT_EQ(often(*w, "Form='KC'"), Often::kRecentPerHub);
    // Adding 0 makes the database compare numbers. As text, "10" sorts before "5" and the minimum
    // would come out wrong.
    EXPECT_EQ(db.scalar("select min(Caption+0) from Often where Form='KC'").toInt(), 5);
    // The limit is counted per hub, so the full list of one hub does not push out another hub's
    // row.
    EXPECT_EQ(often(*w, "Form='Sale'"), 1);

    // With the table gone the recent operation fails and the screen opens.
    db.execute("drop table Often");
    w->F_KC1->control("Label8")->click();
    EXPECT_EQ(w->AdvPageControl1->count(), 2);
    EXPECT_TRUE(screens().FindForm("F_KC_BJ"));
}

TEST_F(MainWindowTest, KeysGoToTheActiveScreenElseToTheMainWindow)
{
    auto w = shownWindow();
    // Over the real customer list, which the window registered.
    screen("F_Set_Customer");
    // Leaving the program writes to this table, and the counts below need it to exist even before
    // the first entry.
    w->dm()->ADOConnection1().execute(
        "create table if not exists UseLog(Date_Time varchar(50), U_Name varchar(50), Content varchar(250))");

    // F5 means nothing to the main window on its first tab: no screen opens and no message
    // appears.
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_TRUE(msgs.shown.empty());

    QTest::keyClick(w.get(), Qt::Key_F2);
    ASSERT_EQ(w->AdvPageControl1->count(), 2);
    KeyScreen* s = tabScreen(*w, 1);
    ASSERT_TRUE(s);
    // The F2 that opened the screen is used up by the main window and must not reach the new
    // screen as well.
    EXPECT_TRUE(s->keys.isEmpty());
    // On the screen's tab the keys are the screen's.
    QTest::keyClick(w.get(), Qt::Key_F2);
    // Sent to the page control this time, to show that the key is passed on whichever of the two
    // widgets receives it.
    QTest::keyClick(w->AdvPageControl1, Qt::Key_F5);
    EXPECT_EQ(w->AdvPageControl1->count(), 2);
    EXPECT_EQ(s->keys, (QList<int>{Qt::Key_F2, Qt::Key_F5}));
    QTest::keyClick(w.get(), Qt::Key_Escape);  // the screen closes itself
    flushDeletes();
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_TRUE(msgs.shown.empty());

    // Esc on the first tab asks; No keeps everything.
    msgs.answers = {false};
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(msgs.last(), "是否要退出该系统?");
    EXPECT_EQ(msgs.shown.back().caption, "系统提示");
    EXPECT_TRUE(w->isVisible());
    // The exit is logged only once it is confirmed, so a No leaves no entry.
    EXPECT_EQ(w->dm()->ADOConnection1().scalar("select count(*) from UseLog where Content='退出程序'").toInt(), 0);
    msgs.answers = {true};
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->dm()->ADOConnection1().scalar("select Content from UseLog order by rowid desc limit 1").toString(), "退出程序");
}

TEST_F(MainWindowTest, ModalCommandsAndTheAccountSetList)
{
    auto w = shownWindow();
    bool opened = false;
    whenModal("F_Set_Account", [&](QWidget* d) {
        opened = qobject_cast<TF_Set_Account*>(d) != nullptr;
        d->close();
    });
    w->menuAction("o_Set_Account")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(w->AdvPageControl1->count(), 1);

    // Thirteen ones with the one at index 12 turned to zero: 1111111111110. Everything but the
    // last right is granted, so the refusal must come from that one.
    session().Popedom[Rights::Other] = QString(13, '1').replace(12, 1, '0');
    bool refused = false;
    whenModal("F_Popedom", [&](QWidget* d) {
        refused = true;
        d->close();
    });
    w->menuAction("o_Set_Account")->trigger();
    EXPECT_TRUE(refused);

    // The settings hub reaches the upgrade dialog; its hidden buttons stay hidden.
    bool upgrade = false;
    whenModal("F_Set_Other", [&](QWidget* d) {
        auto* hub = qobject_cast<TF_Set_Other*>(d);
        ASSERT_TRUE(hub);
        EXPECT_FALSE(hub->button(13)->isVisible());
        EXPECT_FALSE(hub->button(17)->isVisible());
        EXPECT_EQ(hub->button(18)->text(), "账套管理");
        // Set up inside the outer handler because the upgrade dialog opens on top of the settings
        // dialog while that one is still running. The inner one closes first, then click() returns
        // and the outer is closed.
        whenModal("F_SET_UpdateDB", [&](QWidget* u) {
            upgrade = true;
            u->close();
        });
        hub->button(12)->click();
        d->close();
    });
    w->F_Setup1->control("AdvShapeButton8")->click();
    EXPECT_TRUE(upgrade);
    EXPECT_EQ(often(*w, "Form='Setup' and Sender='AdvShapeButton8' and Caption='其它设置'"), 1);
}

TEST_F(MainWindowTest, ShortcutsAtMostTwentyOneSevenToARow)
{
    screen("F_KC_BJ");
    auto w = shownWindow();
    DbConnection& db = w->dm()->ADOConnection1();
    {
        TF_Often_Custom dlg(db, w.get());
        EXPECT_EQ(dlg.ListBox1->count(), 38);
        dlg.ListBox1->setCurrentRow(17);  // 库存报警
        // Row 17 is tied to the order of the command list; checking the text stops the test if
        // that order changes.
        ASSERT_EQ(dlg.ListBox1->currentItem()->text(), "库存报警");
        // Adding the same entry again is allowed, and each copy counts towards the limit. The 21st
        // still fits without a message; the 22nd is refused and the list stays at 21.
        for (int i = 0; i < 21; ++i) dlg.AddButton->click();
        EXPECT_TRUE(msgs.shown.empty());
        dlg.AddButton->click();
        EXPECT_EQ(msgs.last(), "快捷键最多只能定义21个！");
        EXPECT_EQ(msgs.shown.back().caption, "系统信息");
        EXPECT_EQ(dlg.ListBox2->count(), 21);
        // Leaving without saving keeps the table as it was.
        dlg.ExitButton->click();
    }
    EXPECT_EQ(often(*w, "zt=1"), 0);

    // Eight equal rows are enough to spill into a second row of buttons. The ninth names a control
    // that does not exist, and it still gets a button.
    std::vector<OftenRow> rows(8, OftenRow{0, "KC", "AdvShapeButton10", "库存报警"});
    rows.push_back(OftenRow{0, "KC", "NoSuchButton", "无"});
    Often::saveShortcuts(db, rows);
    // Saving changes only the table; the frame shows the new rows once its shortcut buttons are
    // cleared and loaded again, in that order.
    w->F_Often1->ClearOftenButtons(1);
    w->F_Often1->LoadOftenButtons();
    const QList<QToolButton*> buttons = w->F_Often1->shortcutButtons();
    ASSERT_EQ(buttons.size(), 9);
    const int lefts[] = {28, 134, 240, 346, 452, 558, 664};
    for (int i = 0; i < 9; ++i) {
        // Columns are 106 apart, an 80 wide button and a gap of 26, and rows are 89 apart. Button
        // 7 starts the second row at left 28, top 24 + 89 = 113; button 8 sits at 134, 113.
        EXPECT_EQ(buttons[i]->geometry(), QRect(lefts[i % 7], 24 + 89 * (i / 7), 80, 80)) << i;
        EXPECT_EQ(buttons[i]->property("Tag").toInt(), 1);
    }
    EXPECT_EQ(buttons[7]->y(), 113);
    const size_t said = msgs.shown.size();
    buttons[8]->click();  // a control that does not exist: nothing
    EXPECT_EQ(w->AdvPageControl1->count(), 1);
    EXPECT_EQ(msgs.shown.size(), said);
    buttons[0]->click();
    EXPECT_EQ(w->AdvPageControl1->count(), 2);
    EXPECT_TRUE(screens().FindForm("F_KC_BJ"));

    // Saving an empty list removes every button; clearing removes the
    // recent operations.
    {
        TF_Often_Custom dlg(db, w.get());
        // The dialog starts from the saved rows, including the one whose control does not exist,
        // so an unusable shortcut can still be seen and removed.
        EXPECT_EQ(dlg.ListBox2->count(), 9);
        dlg.ListBox2->clear();
        dlg.SaveButton->click();
    }
    w->F_Often1->ClearOftenButtons(1);
    w->F_Often1->LoadOftenButtons();
    EXPECT_TRUE(w->F_Often1->shortcutButtons().isEmpty());
    // Opening the screen through a shortcut left a recent operation, so the clearing below has
    // something to remove. It also shows that saving an empty shortcut list spares the zt=2 rows.
    EXPECT_GT(often(*w, "zt=2"), 0);
    msgs.answers = {true};
    w->F_Often1->Button2->click();
    EXPECT_EQ(msgs.last(), "确认要清除掉所有的操作吗?");
    EXPECT_EQ(often(*w, "zt=2"), 0);
}

TEST_F(MainWindowTest, SavePromptRemembersItsChoiceAndForcesHolding)
{
    {
        TF_Hint h;
        EXPECT_TRUE(h.RadioButton2->isChecked());
        EXPECT_EQ(h.AdvEdit1->text(), "0.00");
        EXPECT_EQ(h.Label5->text(), "预付金额扣除：");
        h.RadioButton1->click();
        // Cancelling rejects the dialog, yet the radio button clicked before it is still
        // remembered, as the next check shows.
        QTest::keyClick(&h, Qt::Key_Escape);
        EXPECT_EQ(h.result(), QDialog::Rejected);
    }
    EXPECT_EQ(IniFile::sysSetup().ReadString("F_Hint", "RadioButton1"), "1");
    {
        TF_Hint h;
        EXPECT_TRUE(h.RadioButton1->isChecked());
        h.RadioButton2->click();
        // F5 accepts the dialog in the same way as its confirming button would be expected to
        // close it: the result is Accepted and choice() reports the selected button, 2 here.
        QTest::keyClick(&h, Qt::Key_F5);
        EXPECT_EQ(h.result(), QDialog::Accepted);
        EXPECT_EQ(h.choice(), 2);
    }
    EXPECT_EQ(IniFile::sysSetup().ReadString("F_Hint", "RadioButton1"), "0");
    // Without the posting right only holding is offered, whatever was
    // remembered, and holding is remembered.
    TF_Hint h;
    // The settings hold "0" at this point, so the dialog would start on RadioButton2. Withdrawing
    // the right moves the selection and writes "1" at once, while the dialog is still open.
    h.setPostingAllowed(false);
    EXPECT_TRUE(h.RadioButton1->isChecked());
    EXPECT_FALSE(h.RadioButton2->isEnabled());
    EXPECT_EQ(h.choice(), 1);
    EXPECT_EQ(IniFile::sysSetup().ReadString("F_Hint", "RadioButton1"), "1");
}

TEST_F(MainWindowTest, ShelfLifeDialogGivesTheExpiryDate)
{
    TF_Yxq d;
    EXPECT_EQ(d.DateTimePicker1->date(), QDate::currentDate());
    // The number of days is set first, so that the date change that follows computes the label
    // with it. 365 days from 2024-03-01 give 2025-03-01, since that leap year's 29 February lies
    // before the start.
    d.UsefulDays = 365;
    d.DateTimePicker1->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(d.Label11->text(), "2025-03-01");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(MainWindowTest, BackupTimerFromSettingsAndZeroNeverFires)
{
    {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool("F_Bf", "CheckBox1", true);
        ini.WriteInteger("F_Bf", "AdvEdit3", 0);
    }
    {
        TForm1 w(&chooser);
        EXPECT_TRUE(w.Timer1Enabled);
        // A running QTimer with interval 0 fires on every pass of the event loop, so a zero
        // setting must leave the timer stopped even though backups are switched on.
        EXPECT_FALSE(w.Timer1->isActive());
        EXPECT_FALSE(w.Timer5->isActive());  // no birthday messages configured
    }
    IniFile::sysSetup().WriteInteger("F_Bf", "AdvEdit3", 2);
    TForm1 w(&chooser);
    EXPECT_TRUE(w.Timer1->isActive());
    // The setting is in hours and the timer in milliseconds: 2 * 3600000 = 7200000.
    EXPECT_EQ(w.Timer1->interval(), 2 * 3600000);
    // Reminders are armed in show(), so the switch is turned on just before it and off again right
    // after, to keep later windows from arming theirs.
    setRemindersAtStart(true);
    w.show();
    setRemindersAtStart(false);
    EXPECT_TRUE(w.Timer2->isActive());  // reminders armed once at show
    EXPECT_TRUE(w.Timer2->isSingleShot());
    // Stopped so that the reminder dialog cannot open later with no handler waiting to close it.
    w.Timer2->stop();
}

TEST_F(MainWindowTest, RemindersOpenAtTheirTimeAndOnF6)
{
    TForm1 w(&chooser);
    w.show();
    // The first pass calls the timer's slot directly instead of waiting for it; the second goes
    // through the command. Both must open the same dialog and leave the timer idle.
    for (int i = 0; i < 2; ++i) {
        bool opened = false;
        whenModal("F_Remind", [&](QWidget* d) {
            opened = true;
            d->close();
        });
        if (i == 0) w.Timer2Timer();
        else screens().run("Form1.AdvShapeButton6");
        EXPECT_TRUE(opened) << i;
        EXPECT_FALSE(w.Timer2->isActive());
    }
}

TEST_F(MainWindowTest, DebugWindowKeysAndItsLogFile)
{
    auto debug = std::make_unique<TBaseDebug>();
    // The window waits until it is first asked for; the lines logged until
    // then are in its text box when it comes, in their order.
    debug->LogValue("第一行");
    // Counts the top-level widgets with the debug window's object name, which shows whether the
    // window exists without asking for it and so creating it.
    const auto debugWindows = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets()) n += t->objectName() == "BaseDebugForm";
        return n;
    };
    EXPECT_EQ(debugWindows(), 0);
    // The call to memo() is what creates the window; the count goes from 0 to 1 across this line.
    const QString early = debug->memo()->toPlainText();
    EXPECT_EQ(debugWindows(), 1);
    EXPECT_TRUE(early.contains("程序启动..."));
    EXPECT_LT(early.indexOf("程序名("), early.indexOf("第一行"));
    // Three line breaks separate four lines: the text logged here and the ones the log writes by
    // itself at the start.
    EXPECT_EQ(early.count('\n'), 3);
    QWidget host;
    host.resize(200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    debug->RegisterHotKeys(&host);
    EXPECT_FALSE(debug->window()->isVisible());
    QTest::keyClick(&host, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(debug->window()->isVisible());
    // Shortcuts work in the active window, and showing the debug window may have taken the
    // activation, so the host gets it back before the key is pressed again.
    QApplication::setActiveWindow(&host);
    QTest::keyClick(&host, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(debug->window()->isVisible());
    QTest::keyClick(&host, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(debug->autoSave());
    QTest::keyClick(&host, Qt::Key_P, Qt::AltModifier);
    EXPECT_FALSE(debug->autoSave());
    EXPECT_TRUE(debug->memo()->toPlainText().contains("当前自动保存的状态改为： "));
    EXPECT_TRUE(debug->memo()->toPlainText().contains("False"));

    // With auto-save on at the end, the log lands in DebugLog.
    QTest::keyClick(&host, Qt::Key_P, Qt::AltModifier);
    // The file is written by the destructor, so the object has to go before the folder is read.
    debug.reset();
    const QStringList files = QDir(home.file("DebugLog")).entryList({"*LogFile.log"});
    ASSERT_EQ(files.size(), 1);
    // The name is a prefix of 14 characters followed by "LogFile.log", which has 11, so 25 in all.
    EXPECT_EQ(files[0].size(), 14 + 11);
    QFile f(home.file("DebugLog/" + files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("程序启动...") && text.contains("程序结束时间("));
    f.close();
    // Removed so that the single file found next can only come from the second object.
    QFile::remove(f.fileName());

    // Saved at the end without the window ever made: the waiting lines.
    {
        TBaseDebug unseen;
        unseen.toggleAutoSave();
    }
    const QStringList saved = QDir(home.file("DebugLog")).entryList({"*LogFile.log"});
    ASSERT_EQ(saved.size(), 1);
    QFile g(home.file("DebugLog/" + saved[0]));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QString unseenText = QString::fromUtf8(g.readAll());
    EXPECT_TRUE(unseenText.contains("程序启动...") && unseenText.contains("True") && unseenText.contains("程序结束时间("));

    // The line limit clears the container; another container is refused.
    QListWidget list;
    TDebuglog log(&list);
    log.MaxLines = 3;
    // The fourth line goes past the limit of 3 and leaves the list empty, that line included.
    // Filling then starts again, so the next line is the only one.
    for (int i = 0; i < 4; ++i) log.Log(QString::number(i));
    EXPECT_EQ(list.count(), 0);
    log.Log("x");
    EXPECT_EQ(list.count(), 1);
    QLabel label;
    // Construction accepts the label; the wrong kind of container is reported when the first line
    // is added.
    TDebuglog bad(&label);
    EXPECT_THROW(bad.AddLine("x"), std::runtime_error);
}

TEST_F(MainWindowTest, UnexpectedErrorsAreShownAndTheProgramGoesOn)
{
    // The handler is called directly with a stored exception and needs no main window; returning
    // normally from it is part of what is tested.
    ApplicationEvents1Exception(std::make_exception_ptr(std::runtime_error("坏了")));
    EXPECT_EQ(msgs.last(), "坏了");
    EXPECT_EQ(msgs.shown.back().caption, "系统信息");
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindow)
{
    auto w = shownWindow();
    // Lets pending layout and paint events finish before the picture is taken. The tests check
    // that the files are saved, not what they show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(w.get(), "main-window-design-size.png"));
    QTest::mouseClick(w->AdvShapeButton14, Qt::LeftButton);
    EXPECT_TRUE(saveScreenshot(w.get(), "main-window-money.png"));
}

// The account-set switch of the status bar with screens open in tabs, on
// both engines: the screens keep working on the set switched to, a sheet
// with lines asks before it closes, and a cancelled switch leaves every
// tab as it was.

#include "LocalPgData.h"
#include "ShopHistory.h"
#include "StartupUiSupport.h"
#include "StoredPasswordLogins.h"

#include "app/ui/MainWindow.h"
#include "inventory/ui/StockQueryScreens.h"
#include "kit/SheetLines.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ScreenRegistry.h"
#include "sales/ui/SaleSheet.h"
#include "sales/ui/SalesQueryScreen.h"
#include "session/AccountSets.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// A set's shop: `warehouses` warehouses, a receipt of the handset serial
// SN-<tag>, and today a sale CK-<tag> of 10 accessories and a transfer
// DB-<tag> of 5 from 仓库1 to 仓库2.
void seedShop(DbConnection& db, const QString& tag, int warehouses)
{
    db.execute("delete from PartBasic");
    db.execute("delete from Part_Class where Child_Num <> '00000001'");
    db.execute("delete from WareBasic");
    db.execute("delete from U_Ware");  // the operator works in every warehouse
    db.execute("delete from Users where id = '02'");
    db.execute("delete from Settlement");
    ShopHistory::Size size;
    size.goods = 10;
    size.warehouses = warehouses;
    size.customers = 3;
    size.suppliers = 1;
    ShopHistory::createMasterData(db, size);
    auto doc = [&](const char* kind, const char* time, const char* partner, std::vector<ShopHistory::Line> lines) {
        ShopHistory::Document d;
        d.id = QLatin1String(kind) + tag;
        d.dateTime = kToday + QLatin1Char(' ') + QLatin1String(time);
        d.warehouse = "仓库1";
        d.partnerId = partner[0] ? "00001" : "";
        d.partnerName = QString::fromUtf8(partner);
        d.lines = std::move(lines);
        return d;
    };
    ShopHistory::postPurchase(db, doc("RK-", "09:00:00", "供货商1",
                                      {{"P000000", Money(1), Money(700), Money(1), "SN-" + tag}, {"P000001", Money(30), Money(5)}}));
    ShopHistory::Document sale = doc("CK-", "10:00:00", "客户1", {{"P000001", Money(10), Money(10)}});
    sale.paid = Money(100);
    ShopHistory::postSale(db, sale);
    ShopHistory::postTransfer(db, doc("DB-", "11:00:00", "", {{"P000001", Money(5), Money(5)}}), "仓库2");
}

// The documents a list shows (a transfer has a row on each side).
QStringList ids(const DataGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->model()->value(r, QStringLiteral("id")).toString();
    out.removeDuplicates();
    return out;
}

QStringList items(const QComboBox* b)
{
    QStringList out;
    for (int i = 0; i < b->count(); ++i) out << b->itemText(i);
    return out;
}

}  // namespace

class SetSwitchUiTest : public StartupFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        if (GetParam()) {
            pg = std::make_unique<LocalPgData>(home.path());
            ASSERT_TRUE(pg->error().isEmpty()) << pg->error().toStdString();
            pg->settings.write();
            ASSERT_TRUE(pg->startAndWait());
        }
        // The demonstration set and a second one, "分店", each with its shop.
        auto dm = start();
        seedShop(dm->ADOConnection1(), "A", 2);
        addAccountSet(*dm, "分店", "Branch");
        DbConnection branch(AccountSets::databaseFile("Branch"), DbConnection::Mode::OpenExisting);
        seedShop(branch, "B", 3);
        // 王五 works there in the stock, without any right of the sales.
        const QStringList all = Rights::allRights();
        branch.execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                       " values('05','王五','',1,1,:v0,:v0,:v1,:v2,:v0,:v0,:v0)",
                       {QString(), QString(all[Rights::Sale - 1].size(), QLatin1Char('0')), all[Rights::Kc - 1]});
    }
    void TearDown() override
    {
        StartupFixture::TearDown();
        pg.reset();
    }
    void choose(const QString& sName) { chooser.choose(sName); }
    template <typename T>
    static T* tab(const QString& formName)
    {
        return dynamic_cast<T*>(screens().FindForm(formName));
    }
    static QStringList tabTitles(TForm1& w)
    {
        QStringList out;
        for (int i = 0; i < w.AdvPageControl1->count(); ++i) out << w.AdvPageControl1->tabText(i);
        return out;
    }
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void shoot(TForm1& w, QWidget* form, const QString& name)
    {
        w.AdvPageControl1->setCurrentWidget(form->property("Tag").value<QWidget*>());
        EXPECT_TRUE(saveScreenshot(&w, name + (GetParam() ? "_server.png" : ".png")));
    }

    std::unique_ptr<LocalPgData> pg;
};

INSTANTIATE_TEST_SUITE_P(Engines, SetSwitchUiTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "PostgreSQL" : "SQLite"); });

TEST_P(SetSwitchUiTest, OpenTabsFollowTheSetAndASheetWithLinesAsksFirst)
{
    TForm1 w(&chooser);
    w.resize(1100, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    DbConnection& conn = w.dm()->ADOConnection1();
    ASSERT_TRUE(screens().run("Sale.AdvShapeButton3"));
    ASSERT_TRUE(screens().run("KC.AdvShapeButton8"));
    ASSERT_TRUE(screens().run("Sale.AdvShapeButton1"));
    auto* query = tab<TF_S_XS_TH>("F_S_XS_TH");
    auto* moves = tab<TF_KC_ChangeCX>("F_KC_ChangeCX");
    auto* sheet = tab<TF_S_XS>("F_S_XS");
    ASSERT_TRUE(query && moves && sheet);
    query->SpeedButton7->click();
    EXPECT_EQ(ids(query->DBGridEh1), QStringList{"CK-A"});
    EXPECT_EQ(ids(moves->DBGridEh1), QStringList{"DB-A"});
    ASSERT_TRUE(SheetLines::addScannedSerial(conn, sheet->sheetId(), "SN-A", "仓库1", "admin", Money(1)));
    sheet->OpenPJ();
    ASSERT_TRUE(sheet->hasLines());
    const QString sheetId = sheet->sheetId();
    const QStringList titles = tabTitles(w);
    ASSERT_EQ(titles.size(), 4);

    // The sheet's question answered no: the switch stops, nothing changes.
    choose("Branch");
    msgs.answers = {false};
    w.Label1Click();
    settle();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].icon, MessageService::Icon::Question);
    EXPECT_EQ(conn.path(), AccountSets::databaseFile("QuTovu"));
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
    EXPECT_EQ(tabTitles(w), titles);
    EXPECT_EQ(tab<TF_S_XS>("F_S_XS"), sheet);
    EXPECT_EQ(tab<TF_S_XS_TH>("F_S_XS_TH"), query);
    EXPECT_EQ(w.AdvPageControl1->currentWidget(), sheet->property("Tag").value<QWidget*>());
    EXPECT_TRUE(sheet->hasLines());
    EXPECT_EQ(ids(query->DBGridEh1), QStringList{"CK-A"});

    // Answered yes: the sheet closes with its lines, the lists show the other set.
    msgs.shown.clear();
    msgs.answers = {true};
    w.Label1Click();
    settle();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(&w.dm()->ADOConnection1(), &conn);
    EXPECT_EQ(conn.path(), AccountSets::databaseFile("Branch"));
    EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：分店");
    EXPECT_EQ(screens().FindForm("F_S_XS"), nullptr);
    EXPECT_EQ(tabTitles(w), titles.mid(0, 3));
    EXPECT_EQ(tab<TF_S_XS_TH>("F_S_XS_TH"), query);
    EXPECT_EQ(tab<TF_KC_ChangeCX>("F_KC_ChangeCX"), moves);
    EXPECT_EQ(ids(query->DBGridEh1), QStringList{"CK-B"});
    EXPECT_EQ(ids(moves->DBGridEh1), QStringList{"DB-B"});
    EXPECT_EQ(items(moves->AdvComboBox4), QStringList({"所有仓库", "仓库1", "仓库2", "仓库3"}));
    EXPECT_EQ(items(query->ComboBox2), QStringList({"所有仓库", "仓库1", "仓库2", "仓库3"}));
    query->SpeedButton7->click();  // the next query works on the set switched to
    EXPECT_EQ(ids(query->DBGridEh1), QStringList{"CK-B"});
    shoot(w, query, "SetSwitch_F_S_XS_TH");
    shoot(w, moves, "SetSwitch_F_KC_ChangeCX");

    // A sheet without lines is made anew on the set switched to; back to
    // the first set, and to the set in use.
    ASSERT_TRUE(screens().run("Sale.AdvShapeButton1"));
    QWidget* emptySheet = screens().FindForm("F_S_XS");
    ASSERT_NE(emptySheet, nullptr);
    w.AdvPageControl1->setCurrentIndex(1);
    msgs.shown.clear();
    for (const char* set : {"QuTovu", "QuTovu"}) {
        SCOPED_TRACE(set);
        choose(set);
        w.Label1Click();
        settle();
        EXPECT_TRUE(msgs.shown.empty());
        EXPECT_EQ(conn.path(), AccountSets::databaseFile("QuTovu"));
        EXPECT_EQ(w.RzStatusPane2->text(), "当前帐套：演示数据库");
        EXPECT_EQ(tabTitles(w), titles);
        EXPECT_EQ(w.AdvPageControl1->currentIndex(), 1);  // the tab in front stays in front
        EXPECT_EQ(ids(query->DBGridEh1), QStringList{"CK-A"});
        EXPECT_EQ(ids(moves->DBGridEh1), QStringList{"DB-A"});
        EXPECT_EQ(items(moves->AdvComboBox4), QStringList({"所有仓库", "仓库1", "仓库2"}));
        auto* again = tab<TF_S_XS>("F_S_XS");
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, emptySheet);
        emptySheet = again;
        EXPECT_FALSE(again->hasLines());
        EXPECT_FALSE(again->sheetId().isEmpty());
    }
    // The lines the clerk gave up went with the sheet.
    EXPECT_EQ(conn.scalar("select count(*) from T_Table where id = :v0", {sheetId}).toInt(), 0);
    shoot(w, tab<TF_S_XS>("F_S_XS"), "SetSwitch_F_S_XS");

    // An operator without the sales' rights: their screens close, the
    // stock's list stays.
    useStoredPasswordLogins("王五");
    choose("Branch");
    w.Label1Click();
    useStoredPasswordLogins();
    settle();
    EXPECT_EQ(session().UseName, "王五");
    EXPECT_EQ(tabTitles(w), QStringList({titles[0], titles[2]}));
    EXPECT_EQ(tab<TF_KC_ChangeCX>("F_KC_ChangeCX"), moves);
    EXPECT_EQ(ids(moves->DBGridEh1), QStringList{"DB-B"});
    msgs.answers = {true};
    w.close();
}

// The rights of the setup frame and the settings hub, driven through their
// buttons and the main menu onto the command layer (each screen a stand-in
// here, so that the gate is what is tested): a right at "0" shows the
// refusal, opens nothing and records no recent operation; the granted right
// opens the screen and records the hub's recent operation. The hub's
// password, account-set, upgrade and list-editor buttons open whatever the
// rights strings hold. And the hub's screenshot.

#include "StartupUiSupport.h"

#include "app/ui/HubFrames.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const char* const kStandIns[] = {"F_Set_Provide",   "F_Member",     "F_Set_WareHouse", "F_PartBegin", "F_Set_Initialization",
                                 "F_ChangePassword", "F_SET_UpdateDB", "F_Ys_Set"};
const char* const kTabs[] = {"F_Set_Provide", "F_Member"};

// Keeps a main window and a separate hub alive for the whole test, both working on the same
// session and the same screen registry.
class SetupRightsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        grantAll();
        session().UseName = "admin";
        registerMainCommands();
        w = std::make_unique<TForm1>(&chooser);
        hub = std::make_unique<TF_Set_Other>(w.get());
        // Stand-ins after the main window registered its own screens.
        for (const char* name : kStandIns) {
            const QString form = QString::fromLatin1(name);
            const bool tab = std::find_if(std::begin(kTabs), std::end(kTabs), [&](const char* t) { return form == t; }) != std::end(kTabs);
            screens().registerScreen(form, [this, form, tab](const OpenRequest& q) -> QWidget* {
                // A variant other than 0 is appended to the name: F_Ys_Set opened with variant 2
                // is noted as F_Ys_Set2.
                opened << form + (q.variant ? QString::number(q.variant) : QString());
                if (tab) return new QWidget(q.parent);
                auto* d = new QDialog(q.parent);
                // Fires once the dialog's own event loop is running, so the modal call returns
                // without a whenModal handler. With the dialog as receiver, the timer lapses if
                // the dialog is destroyed sooner.
                QTimer::singleShot(0, d, &QDialog::reject);
                return d;
            });
        }
    }
    void TearDown() override
    {
        for (const char* name : kStandIns) screens().unregisterScreen(QString::fromLatin1(name));
        hub.reset();
        w.reset();
        registerMainCommands();
        dm.reset();
        StartupFixture::TearDown();
    }
    void grantAll()
    {
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) session().Popedom[size_t(i + 1)] = all[i];
    }
    void deny(int group, int pos)
    {
        QString& r = session().Popedom[size_t(group)];
        // Positions count from 1, so deny(Rights::Setup, 7) clears index 6. The string must be at
        // least pos characters long.
        r[pos - 1] = QLatin1Char('0');
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    QString recent()
    {
        // Sorted, so the text does not depend on the order in which the rows were written. No rows
        // give an empty string, which is how a case says that nothing is recorded.
        const ResultSet rs = db().select("select Form, Sender, Caption from Often order by 1, 2");
        QString out;
        for (int r = 0; r < rs.rowCount(); ++r) out += rs.at(r, 0).toString() + '/' + rs.at(r, 1).toString() + '/' + rs.at(r, 2).toString() + ' ';
        return out.trimmed();
    }
    // Every row of every table of the set.
    QString dump()
    {
        QString out;
        // SQLite's own bookkeeping tables are left out; only the tables of the account set are
        // compared.
        const ResultSet tables = db().select("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
        for (int t = 0; t < tables.rowCount(); ++t) {
            const ResultSet rows = db().select(QStringLiteral("select * from \"%1\"").arg(tables.at(t, 0).toString()));
            out += tables.at(t, 0).toString() + '\n';
            for (int r = 0; r < rows.rowCount(); ++r)
                for (int c = 0; c < rows.columnCount(); ++c) out += rows.at(r, c).toString() + '|';
        }
        return out;
    }
    std::function<void()> frame(const char* button)
    {
        // The button is looked up when the function runs, not when it is made, so a table of cases
        // can hold ways not yet walked. The text passed in must live that long, which string
        // literals do.
        return [this, button] { w->F_Setup1->control(QString::fromLatin1(button))->click(); };
    }
    std::function<void()> hubButton(int n)
    {
        return [this, n] { hub->button(n)->click(); };
    }
    std::function<void()> menu(const char* action)
    {
        return [this, action] { w->menuAction(QString::fromLatin1(action))->trigger(); };
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TF_Set_Other> hub;
    QStringList opened;
};

}  // namespace

// Each way is walked twice, first with its one right at 0 and then with all granted. The second
// walk shows that the first was stopped by the right and not by a dead button.
TEST_F(SetupRightsUiTest, ARightAtZeroRefusesAndWritesNothing)
{
    struct Case {
        const char* way;
        int group, pos;
        std::function<void()> run;
        const char* form;
        const char* recent;  // the recent operation of a granted run
    } cases[] = {
        {"supplier list", Rights::Setup, 7, frame("AdvShapeButton3"), "F_Set_Provide", "Setup/AdvShapeButton3/供货商设置"},
        {"members through the menu", Rights::Setup, 7, menu("set_Member"), "F_Member", "Setup/AdvShapeButton2/会员设置"},
        {"warehouses", Rights::Setup, 9, frame("AdvShapeButton5"), "F_Set_WareHouse", "Setup/AdvShapeButton5/仓库设置"},
        {"opening stock on the frame", Rights::Setup, 20, frame("AdvShapeButton10"), "F_PartBegin", ""},
        {"opening stock in the hub", Rights::Setup, 20, hubButton(9), "F_PartBegin", ""},
        {"initialisation in the hub", Rights::Setup, 19, hubButton(6), "F_Set_Initialization", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        db().execute("delete from Often");
        opened.clear();
        grantAll();
        deny(c.group, c.pos);
        // Taken after the clearing of Often and the change of rights, so only the press itself can
        // make a difference.
        const QString before = dump();
        bool refused = false;
        // The refusal is a modal window too and would hold up c.run() if it were not closed from
        // here.
        whenModal("F_Popedom", [&](QWidget* d) {
            refused = true;
            d->close();
        });
        c.run();
        EXPECT_TRUE(refused);
        EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
        EXPECT_EQ(dump(), before);

        grantAll();
        c.run();
        // The list was still empty after the refusal, so exactly one opening may be in it now.
        EXPECT_EQ(opened, QStringList(QString::fromLatin1(c.form)));
        // The entry names the frame's button even when the way led through the menu: members
        // opened by set_Member are noted under AdvShapeButton2.
        EXPECT_EQ(recent(), QString::fromUtf8(c.recent));
    }
}

TEST_F(SetupRightsUiTest, TheHubsOwnButtonsOpenForEveryOperator)
{
    // A hundred zeros in each of the seven groups, so that no right is left at all. No refusal
    // window is expected here.
    for (int g = 1; g <= 7; ++g) session().Popedom[size_t(g)] = QString(100, QLatin1Char('0'));
    chooser.pick = [](const auto&) { return -1; };  // the chooser cancelled: the set in use stays
    const int choosers = chooser.calls;
    // Buttons 14, 15 and 16 open the same editor and differ only in the variant, 1 to 3.
    for (int n : {1, 12, 14, 15, 16}) hub->button(n)->click();
    EXPECT_EQ(opened, QStringList({"F_ChangePassword", "F_SET_UpdateDB", "F_Ys_Set1", "F_Ys_Set2", "F_Ys_Set3"}));
    hub->button(11)->click();
    // Compared with the count taken before, since the chooser may already have been asked while
    // the fixture was starting.
    EXPECT_EQ(chooser.calls, choosers + 1);
    EXPECT_EQ(chooser.lastTag, 1);
}

TEST_F(SetupRightsUiTest, HubScreenshot)
{
    hub->show();
    // Asked after show(), because before it every child would count as invisible and the check
    // would prove nothing.
    EXPECT_FALSE(hub->button(13)->isVisible());
    EXPECT_FALSE(hub->button(17)->isVisible());
    EXPECT_TRUE(saveScreenshot(hub.get(), "TF_Set_Other.png"));
}

// The system parameter dialog: its place behind the menu and the hubs, the
// load of the row, the price box, the required card account, the account
// added beside it, F5, and a screenshot.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/EditBoxes.h"
#include "money/ui/AccountScreens.h"
#include "session/Rights.h"
#include "settings/ui/ListEditor.h"
#include "settings/ui/ParameterScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Opens the parameter dialog and the list editor, changes their boxes and compares the stored
// Sys_Setup row with the copy of the settings kept in the session. Each test starts with all
// rights and exactly two accounts, 现金 and 银行, so that positions in the account box are known.
// Dialogs built directly are worked in place; those opened by a command are modal and need their
// whenModal handler set first.
class ParameterUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom's groups start at 1, the list at 0.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        db().execute("delete from Settlement");
        // The one bound zero amount serves all four money columns. The save test later picks index
        // 1 and expects 银行, so this order matters.
        db().execute("insert into Settlement(Settlement, S_Money, dqje) values('现金', :v0, :v0), ('银行', :v0, :v0)", {Money()});
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(ParameterUiTest, OpensBehindTheMenuAndTheHubs)
{
    registerMainCommands();
    TForm1 w(&chooser);
    bool opened = false;
    whenModal("F_Set_Parameter", [&](QWidget* d) {
        opened = true;
        // Without this reject() the run() below would never return.
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(screens().run("menu.Set_Parameter"));
    EXPECT_TRUE(opened);
}

TEST_F(ParameterUiTest, LoadsSavesAndRefusesWithoutAnAccount)
{
    // Each value is chosen to show in a box: a price of 3 ticks CheckBox1 and fills AdvEdit2, and
    // 信用卡 matches neither of the two accounts.
    db().execute("update Sys_Setup set CarID = 'C9', SPidws = 7, PurchasePrice_TS = :v0, SPid = 1, Fkc = 1, POSws = 1,"
                 " xjyh = '信用卡'",
                 {Money(3)});
    // The session starts apart from the stored 1, so the 0 expected after the save has to have
    // been put there by the dialog.
    session().SysParameter.SPid = 5;
    {
        TF_Set_Parameter dlg(db());
        dlg.show();
        EXPECT_EQ(dlg.PageControl1->currentIndex(), 0);
        EXPECT_FALSE(dlg.PageControl1->isTabVisible(1));
        EXPECT_TRUE(dlg.CheckBox1->isChecked());
        EXPECT_TRUE(dlg.AdvEdit2->isEnabled());
        EXPECT_EQ(dlg.AdvEdit2->value(), Money(3));
        EXPECT_TRUE(dlg.CheckBox4->isChecked());
        EXPECT_TRUE(dlg.CheckBox6->isChecked());
        EXPECT_EQ(dlg.AdvComboBox6->currentIndex(), 1);
        // 信用卡 names no account: nothing selected, the save refused.
        EXPECT_EQ(dlg.AdvComboBox1->currentIndex(), -1);
        dlg.Button1->click();
        EXPECT_EQ(msgs.last(), "请选择信用卡存入账户！");
        // CarID tells the two saves apart: the refused one leaves C9, the accepted one empties it.
        EXPECT_EQ(db().scalar("select CarID from Sys_Setup").toString(), "C9");

        // Unticking the price box empties the amount; unticking the
        // numbering switches the session copy off at once.
        dlg.CheckBox1->click();
        EXPECT_FALSE(dlg.AdvEdit2->isEnabled());
        EXPECT_EQ(dlg.AdvEdit2->value(), Money());
        dlg.CheckBox6->click();
        dlg.AdvComboBox1->setCurrentIndex(1);
        // The key goes to the dialog as a shortcut, and Qt matches shortcuts against the active
        // window.
        QApplication::setActiveWindow(&dlg);
        QTest::keyClick(&dlg, Qt::Key_F5);
        EXPECT_EQ(msgs.last(), "保存成功！");
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_EQ(session().SysParameter.SPid, 0);
    EXPECT_EQ(session().SysParameter.PurchasePrice_TS, Money());
    EXPECT_TRUE(session().SysParameter.Fkc);
    const ResultSet row = db().select("select CarID, SPidws, PurchasePrice_TS, SPid, xjyh from Sys_Setup");
    EXPECT_EQ(row.at(0, 0).toString(), "");
    // The save puts 5 over the stored 7, though the test touches no box for it.
    EXPECT_EQ(row.at(0, 1).toInt(), 5);
    EXPECT_EQ(row.at(0, 2).toMoney(), Money());
    EXPECT_FALSE(row.at(0, 3).toBool());
    // The account is stored by its name, not by its place in the list.
    EXPECT_EQ(row.at(0, 4).toString(), "银行");

    // Reopened: the box unticked, the account selected.
    TF_Set_Parameter again(db());
    // There is no stored flag for the box in this test's row: the amount of 0 is what brings it
    // back unticked.
    EXPECT_FALSE(again.CheckBox1->isChecked());
    EXPECT_FALSE(again.AdvEdit2->isEnabled());
    EXPECT_EQ(again.AdvComboBox1->currentText(), "银行");
    EXPECT_FALSE(again.CheckBox6->isChecked());
}

// Two separate writes: the small dialog stores the new account at once, while the choice of it
// belongs to the parameter dialog and is given up with Button2.
TEST_F(ParameterUiTest, AccountAddedBesideTheListStaysUnsaved)
{
    const QString before = db().scalar("select xjyh from Sys_Setup").toString();
    {
        TF_Set_Parameter dlg(db());
        dlg.show();
        whenModal("F_Set_SettlementAdd", [&](QWidget* d) {
            auto* add = static_cast<TF_Set_SettlementAdd*>(d);
            typeText(add->AdvEdit1, "支付宝");
            add->Button1->click();
        });
        dlg.SpeedButton11->click();
        EXPECT_EQ(dlg.AdvComboBox1->currentText(), "支付宝");
        EXPECT_TRUE(saveScreenshot(&dlg, QStringLiteral("TF_Set_Parameter.png")));
        dlg.Button2->click();
    }
    EXPECT_EQ(db().scalar("select count(*) from Settlement where Settlement = '支付宝'").toInt(), 1);
    EXPECT_EQ(db().scalar("select xjyh from Sys_Setup").toString(), before);
}

TEST_F(ParameterUiTest, ListEditorsBehindTheHubAndTheMenu)
{
    registerMainCommands();
    TForm1 w(&chooser);
    // The database keeps the lines parted by CR LF, while the memo works with plain LF; both
    // directions are checked further down.
    db().execute("update Sys_Setup set p_ys = :v0, p_pz = 'x', p_gn = 'y'", {QString::fromUtf8("红\r\n黑")});
    struct Case {
        int tag;
        const char* title;
        const char* heading;
        const char* hint;
    } cases[] = {
        {1, "手机颜色设置", "编辑手机颜色", "请在左边框中\n编辑，每个颜\n色写成一行。"},
        {2, "手机配置", "编辑手机配置", "请在左边框中\n编辑，每个配\n置写成一行。"},
        {3, "手机功能", "编辑手机功能", "请在左边框中\n编辑，每个功\n能写成一行。"},
    };
    // Titles and hints come from setMode() alone, so the windows need not be shown.
    for (const Case& c : cases) {
        TF_Ys_Set d(db());
        d.setMode(c.tag);
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.Label5->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(d.Label6->text(), QString::fromUtf8(c.hint));
    }
    // The menu opens the colours with the stored list, for any operator.
    session().Popedom = {};
    whenModal("F_Ys_Set", [&](QWidget* d) {
        auto* ed = static_cast<TF_Ys_Set*>(d);
        EXPECT_EQ(ed->Tag, 1);
        EXPECT_EQ(ed->Memo1->toPlainText(), "红\n黑");
        // Empty lines at the end are cut and the one in the middle stays: 红, empty, 黑, 白, empty,
        // empty is stored as 红, empty, 黑, 白.
        ed->Memo1->setPlainText("红\n\n黑\n白\n\n");
        ed->SpeedButton5->click();
        EXPECT_TRUE(ed->isVisible());
        EXPECT_TRUE(saveScreenshot(ed, QStringLiteral("TF_Ys_Set.png")));
        ed->SpeedButton6->click();
    });
    // The 1 is the variant of the command and arrives in the window as its Tag.
    ASSERT_TRUE(screens().run("menu.Ys_Set", 1));
    EXPECT_EQ(db().scalar("select p_ys from Sys_Setup").toString(), "红\r\n\r\n黑\r\n白");
}

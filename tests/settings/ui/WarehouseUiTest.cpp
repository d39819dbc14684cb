// The warehouse list: behind the setup frame's 仓库设置 with its recent
// operation, add and rename through the edit dialog, the deletion guard and
// question, and a screenshot.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "session/Rights.h"
#include "settings/ui/WarehouseScreens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Follows one warehouse through its life in the list window: added, renamed, protected from
// deletion while a stock row names it, then deleted. After each step the grid is compared with its
// earlier row count, and where it matters also the table or the session's list of warehouses. The
// edit dialog is modal, so its handler is set before the toolbar button is pressed. A separate
// test enters by the setup command, once without the right and once with it.
class WarehouseUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // all[0] belongs to group 1, so the target index is one higher.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    int often() { return int(db().scalar("select count(*) from Often where Form = 'Setup' and Sender = 'AdvShapeButton5'").toInt()); }
    std::unique_ptr<TDM> dm;
};

TEST_F(WarehouseUiTest, BehindTheSetupFrameWithItsRecentOperation)
{
    registerMainCommands();
    TForm1 w(&chooser);
    db().execute("delete from Often");
    const QString setup = session().Popedom[1];
    // Replaces only the ninth character: left(8) keeps indexes 0 to 7 and mid(9) goes on from
    // index 9. The full string is put back before the second run.
    session().Popedom[1] = setup.left(8) + '0' + setup.mid(9);
    bool denied = false;
    whenModal("F_Popedom", [&](QWidget* d) {
        denied = true;
        d->close();
    });
    screens().run("Setup.AdvShapeButton5");
    EXPECT_TRUE(denied);
    // A refused command must not count as a recent operation either.
    EXPECT_EQ(often(), 0);
    session().Popedom[1] = setup;
    bool opened = false;
    whenModal("F_Set_WareHouse", [&](QWidget* d) {
        opened = true;
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(screens().run("Setup.AdvShapeButton5"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(often(), 1);
    EXPECT_EQ(db().scalar("select Caption from Often where Sender = 'AdvShapeButton5'").toString(), "仓库设置");
}

TEST_F(WarehouseUiTest, AddRenameAndDelete)
{
    TF_Set_WareHouse list(db());
    list.show();
    const int before = list.DBGridEh1->rowCount();
    EXPECT_EQ(list.DBGridEh1->footerText(0), QStringLiteral("记录数：%1").arg(before));
    whenModal("F_Set_Ware_Add", [&](QWidget* d) {
        auto* add = static_cast<TF_Set_Ware_Add*>(d);
        // The blanks around the name must be gone by the time it is stored; the grid is expected
        // to show 门店仓 without them.
        typeText(add->AdvEdit1, " 门店仓 ");
        add->Button1->click();
    });
    list.ToolButton[0]->click();
    ASSERT_EQ(list.DBGridEh1->rowCount(), before + 1);
    EXPECT_EQ(list.DBGridEh1->currentValue("W_Name").toString(), "门店仓");
    EXPECT_TRUE(session().UseWareList.contains("门店仓"));

    // Rows count from 0, so with before rows at the start the new one sits at index before.
    list.DBGridEh1->setCurrent(before);
    whenModal("F_Set_Ware_Add", [&](QWidget* d) {
        auto* edit = static_cast<TF_Set_Ware_Add*>(d);
        EXPECT_EQ(edit->AdvEdit1->text(), "门店仓");
        typeText(edit->AdvEdit1, "前台仓");
        edit->Button1->click();
    });
    list.ToolButton[1]->click();
    EXPECT_EQ(db().scalar("select count(*) from WareBasic where W_Name = '前台仓'").toInt(), 1);
    // The renamed row must still be the current one once the grid has been filled again.
    EXPECT_EQ(list.DBGridEh1->currentValue("W_Name").toString(), "前台仓");
    EXPECT_TRUE(saveScreenshot(&list, QStringLiteral("TF_Set_WareHouse.png")));

    // A stock row at zero blocks the deletion; without it the question decides.
    db().execute("insert into Stock(P_ID, W_Name, Part_SL) values('X', '前台仓', :v0)", {Money()});
    // Selects the row explicitly, since the deletion works on the current one.
    list.DBGridEh1->setCurrent(before);
    list.ToolButton[2]->click();
    EXPECT_EQ(msgs.last(), "该仓库已经在使用，不能删除！");
    db().execute("delete from Stock where W_Name = '前台仓'");
    list.ToolButton[2]->click();
    EXPECT_EQ(msgs.last(), "是否要删除该仓库吗?");
    // No answer was queued, so the question counts as declined and the row stays.
    EXPECT_EQ(list.DBGridEh1->rowCount(), before + 1);
    // The same press with a yes queued now takes the row away, which brings the count back to
    // before.
    msgs.answers = {true};
    list.ToolButton[2]->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), before);
    list.reject();
}

// The staff and account screens: registration behind the hub buttons and
// the menu, the dialogs as the document sheets open them, the commission
// tier panel, and screenshots of every list and dialog.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "money/Staff.h"
#include "money/ui/AccountScreens.h"
#include "money/ui/MoneyScreens.h"
#include "money/ui/StaffScreens.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// A failed save marks the running test as failed without stopping it, so the checks after the
// picture still run. The name goes through Latin-1, so keep file names to that character set.
void shot(QWidget* w, const char* name)
{
    EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name)));
}

// Fills just the number, name, section and chain; the other fields keep what the record type
// starts with. The texts are read as UTF-8 because the names and sections are Chinese, and the
// chain is the one SetUp gives the session.
Staff::PersonnelRecord person(const char* id, const char* name, const char* section)
{
    Staff::PersonnelRecord r;
    r.Personnel_id = QString::fromUtf8(id);
    r.Personnel_Name = QString::fromUtf8(name);
    r.Personnel_Section = QString::fromUtf8(section);
    r.Chain_Name = QStringLiteral("总店");
    return r;
}

}  // namespace

// Fixture for the staff and account screens. It owns the data module in dm, and db() reaches
// through it, so the database can be used only once start() has returned in SetUp.
class MoneyUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The rights list counts from 0 but the session's slots are filled from 1: all[0] goes to
        // Popedom[1] and all[6] to Popedom[7], while slot 0 is left alone. The list must hold at
        // least seven entries.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.ChainName = "总店";
        // The tests rely on an empty staff table: the first number offered is then 00001, and
        // after withStaff() it is 00004.
        db().execute("delete from PersonnelBasic");
    }
    // Stores employees 00001 to 00003. The row counts and the next free number expected in the
    // tests follow from exactly these three, so adding one here changes them.
    void withStaff()
    {
        Staff::saveRecord(db(), person("00001", "张小明", "销售部"), true);
        Staff::saveRecord(db(), person("00002", "李华", "维修部"), true);
        Staff::saveRecord(db(), person("00003", "王芳", "财务部"), true);
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(MoneyUiTest, ScreensOpenBehindTheSettingsAndPurchaseHubsAndTheMenu)
{
    registerMainCommands();
    TForm1 w(&chooser);
    EXPECT_EQ(screens().command("Setup.AdvShapeButton6")->screen, "F_Set_Personnel");
    // Counted before the command runs, so the test does not depend on how many tabs the window
    // starts with.
    const int tabs = w.AdvPageControl1->count();
    ASSERT_TRUE(screens().run("Setup.AdvShapeButton6"));
    EXPECT_EQ(w.AdvPageControl1->count(), tabs + 1);
    EXPECT_EQ(w.AdvPageControl1->tabText(w.AdvPageControl1->currentIndex()), "员工设置");
    // The purchase hub's button brings the open list to the front.
    TF_Purchase hub(nullptr);
    // A second way to the same screen. The tab count must stay at tabs + 1 after the click, which
    // shows that no second list was opened.
    auto* button = hub.findChild<QAbstractButton*>("AdvShapeButton8");
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(w.AdvPageControl1->count(), tabs + 1);
    screens().CloseDockForm(screens().FindForm("F_Set_Personnel"));

    QString opened;
    // The handler is set before the command because the dialog opens and closes inside run(). It
    // also has to close the dialog itself, and the title is copied out to be compared afterwards.
    whenModal("F_Set_Settlement", [&](QWidget* d) {
        opened = d->windowTitle();
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(screens().run("menu.Set_Settlement"));
    EXPECT_EQ(opened, "付款方式(现金银行)设置");
}

TEST_F(MoneyUiTest, SheetsGetTheTrimmedNameAfterOneSave)
{
    bool continueHidden = false;
    whenModal("F_Set_PersonnelAdd", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Set_PersonnelAdd*>(d);
        // Opened from a sheet, the dialog offers no continued adding, so one successful save ends
        // it and its name can be returned.
        continueHidden = !dlg->CheckBox3->isVisible() && !dlg->AdvComboBox1->isVisible();
        EXPECT_EQ(dlg->AdvEdit1->text(), "00001");
        // The first click comes with the name still empty: the message appears and the dialog
        // stays open, so the same handler can type a name and save again.
        dlg->Button1->click();
        EXPECT_EQ(msgs.last(), "员工姓名不能为空，请重新输入！");
        EXPECT_TRUE(dlg->isVisible());
        // Two spaces before and one after: both the returned name and the stored one must come
        // back as 赵敏.
        typeText(dlg->AdvEdit2, "  赵敏 ");
        dlg->Button1->click();
    });
    EXPECT_EQ(addEmployeeFromSheet(db(), nullptr), "赵敏");
    EXPECT_TRUE(continueHidden);
    EXPECT_EQ(db().scalar("select Personnel_Name from PersonnelBasic where Personnel_id = '00001'").toString(), "赵敏");
    EXPECT_TRUE(TF_Set_PersonnelAdd(db()).CheckBox3->isChecked());  // the list keeps its continued adding

    whenModal("F_Set_SettlementAdd", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Set_SettlementAdd*>(d);
        typeText(dlg->AdvEdit1, " 支付宝 ");
        dlg->AdvEdit2->setValue(Money(50));
        dlg->Button1->click();
    });
    EXPECT_EQ(addAccountFromSheet(db(), nullptr), "支付宝");
    EXPECT_EQ(db().scalar("select dqje from Settlement where Settlement = '支付宝'").toMoney(), Money(50));

    // A refusal keeps the dialog open; cancelling then gives nothing.
    whenModal("F_Set_SettlementAdd", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Set_SettlementAdd*>(d);
        // This name equals the account saved above once its spaces were trimmed, so it is refused
        // as a duplicate.
        typeText(dlg->AdvEdit1, "支付宝");
        dlg->Button1->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->Button2->click();
    });
    EXPECT_EQ(addAccountFromSheet(db(), nullptr), "");
    EXPECT_EQ(msgs.last(), "该付款方式已经存在，请重新输入！");
}

TEST_F(MoneyUiTest, EmployeeListAndDialogWithContinuedAdding)
{
    withStaff();
    TF_Set_Personnel list(db());
    list.resize(900, 520);
    list.show();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(list.DBGridEh1->footerText(0), "记录数：");
    shot(&list, "employee-list.png");

    TF_Set_PersonnelAdd dlg(db(), &list);
    EXPECT_TRUE(dlg.CheckBox3->isChecked());
    EXPECT_EQ(dlg.AdvEdit1->text(), "00004");
    QString continued;
    // Receives the number of the employee just saved, 00004, not the 00005 the dialog offers next.
    dlg.onContinue = [&](const QString& id) { continued = id; };
    dlg.show();
    typeText(dlg.AdvEdit2, "周杰");
    typeText(dlg.AdvEdit3, "销售部");
    shot(&dlg, "employee-dialog.png");
    dlg.Button1->click();
    EXPECT_EQ(continued, "00004");
    EXPECT_TRUE(dlg.isVisible());
    // After a continued save the dialog is ready for the next person: the number moves on and the
    // name is emptied, but the section stays.
    EXPECT_EQ(dlg.AdvEdit1->text(), "00005");
    EXPECT_EQ(dlg.AdvEdit2->text(), "");
    EXPECT_EQ(dlg.AdvEdit3->text(), "销售部");

    // An edit from the list renames the employee on the documents.
    db().execute("insert into PJ_CK(id, Personnel_Name) values('XS1', '张小明')");
    // Reads the list again and makes 00001 the current row, which is the row editClick() works on.
    list.reopen("00001");
    QString title;
    whenModal("F_Set_PersonnelAdd", [&](QWidget* d) {
        auto* ed = static_cast<TF_Set_PersonnelAdd*>(d);
        title = ed->windowTitle();
        // The number identifies the employee, so an edit may change the name but not the number.
        EXPECT_FALSE(ed->AdvEdit1->isEnabled());
        EXPECT_FALSE(ed->CheckBox3->isVisible());
        typeText(ed->AdvEdit2, " 张明 ");
        ed->Button1->click();
    });
    list.editClick();
    EXPECT_EQ(title, "修改员工");
    EXPECT_EQ(db().scalar("select Personnel_Name from PJ_CK where id = 'XS1'").toString(), "张明");
    EXPECT_EQ(list.currentId(), "00001");

    // Disabling removes the row while disabled employees are not shown.
    list.reopen("00002");
    list.toggleStop();
    // Three staff plus the added 00004 make four, less the disabled one. The count equals the one
    // at the start, so the look-up below is what proves that 00002 is the row gone.
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(list.DBGridEh1->model()->findRow("Personnel_id", Value(QStringLiteral("00002"))), -1);
}

TEST_F(MoneyUiTest, CommissionDialogEntersTiersThroughThePanel)
{
    withStaff();
    TF_Set_Personnel list(db());
    list.reopen("00001");
    // Holding the pointer keeps the result set alive while the dialog is built from it.
    // sourceRow() turns the grid's current row into the matching row of that set.
    const ResultSetPtr rows = list.DBGridEh1->model()->resultSet();
    TF_ygtc dlg(db(), *rows, list.DBGridEh1->model()->sourceRow(list.DBGridEh1->currentRow()));
    dlg.show();
    EXPECT_EQ(dlg.GroupBox2->title(), "该员不参与提成");
    EXPECT_EQ(dlg.Pages->currentIndex(), 0);
    dlg.Radio[2]->click();
    EXPECT_EQ(dlg.GroupBox2->title(), "按销售额分等级百分比提成");
    dlg.addTier();
    EXPECT_TRUE(dlg.Panel1->isVisible());
    // TierEdit holds the lower bound, the upper bound and the percentage, in that order. From 6000
    // to 5000 is refused, and the panel stays open with the tier unsaved.
    dlg.TierEdit[0]->setValue(Money(6000));
    dlg.TierEdit[1]->setValue(Money(5000));
    dlg.saveTier();
    EXPECT_EQ(msgs.last(), "等级上限不能大于等级下限！");
    EXPECT_TRUE(dlg.Panel1->isVisible());
    dlg.TierEdit[0]->setValue(Money(0));
    dlg.TierEdit[1]->setValue(Money(5000));
    dlg.TierEdit[2]->setValue(Money(2));
    dlg.saveTier();
    // The second tier starts at 5000, exactly where the first ends; a shared bound is accepted.
    dlg.addTier();
    dlg.TierEdit[0]->setValue(Money(5000));
    dlg.TierEdit[1]->setValue(Money(20000));
    dlg.TierEdit[2]->setValue(Money(3));
    dlg.saveTier();
    EXPECT_FALSE(dlg.Panel1->isVisible());
    EXPECT_EQ(dlg.PercentGrid->rowCount(), 2);
    shot(&dlg, "commission-tiers.png");
    dlg.Button1->click();
    // Ordered by rowid, the first value read belongs to the tier entered first: 0 to 5000 at 2
    // percent.
    EXPECT_EQ(db().scalar("select Tc_bz from Personnel_Tc where Personnel_id = '00001' order by rowid").toString(),
              "0.00至5000.00元提成2.00%");
    EXPECT_EQ(db().scalar("select Personnel_Tc from PersonnelBasic where Personnel_id = '00001'").toInt(), 2);
}

TEST_F(MoneyUiTest, AccountAndItemLists)
{
    ShopHistory::Size size;
    size.goods = 1;
    size.warehouses = 1;
    size.customers = 1;
    size.suppliers = 1;
    // Accounts already there would add to the two rows expected below.
    db().execute("delete from Settlement");
    db().execute("delete from Users where id = '02'");
    db().execute("delete from WareBasic");
    ShopHistory::createMasterData(db(), size);
    // One stock line naming 现金 puts that account in use, which blocks its deletion and locks its
    // opening amount.
    db().execute("insert into StockChange(id, Settlement) values('XS1', '现金')");
    TF_Set_Settlement accounts(db());
    accounts.show();
    EXPECT_EQ(accounts.DBGridEh1->rowCount(), 2);
    shot(&accounts, "account-list.png");
    accounts.DBGridEh1->setCurrent(accounts.DBGridEh1->model()->findRow("Settlement", Value(QStringLiteral("现金"))));
    accounts.deleteClick();
    EXPECT_EQ(msgs.last(), "该付款方式已经在使用，不能删除！");
    bool openingFixed = false;
    whenModal("F_Set_SettlementAdd", [&](QWidget* d) {
        openingFixed = !static_cast<TF_Set_SettlementAdd*>(d)->AdvEdit2->isEnabled();
        static_cast<QDialog*>(d)->reject();
    });
    // The refused deletion leaves 现金 current, so the edit opens the same account.
    accounts.editClick();
    EXPECT_TRUE(openingFixed);

    db().execute("insert into Fy_Sr(mc, zt, bz) values('房租', '费用', '每月'), ('水电费', '费用', ''), ('利息', '收入', '')");
    // The second argument picks the kind of item: two of the three rows are 费用, and 利息 is left
    // out.
    TF_Set_Fy_Sr items(db(), "费用");
    items.show();
    EXPECT_EQ(items.windowTitle(), "费用设置");
    EXPECT_EQ(items.DBGridEh1->rowCount(), 2);
    shot(&items, "item-list.png");
    TF_Set_Fy_Sr income(db(), "收入");
    EXPECT_EQ(income.windowTitle(), "收入设置");
    EXPECT_EQ(income.DBGridEh1->columns()[0].title, "收入名称");
}

/*
 * Drives the account set dialogs (the wizard, the chooser and the management list) through their
 * widgets, then checks the registry and the database files on disk. A set is a row in the
 * registry, reached through reg(), together with a database file of its own under SQLData;
 * creating and deleting must change both. The fixture starts with one set, which is also the set
 * in use, so a set added by a test is row 1. Modal dialogs are handled by callbacks armed before
 * the click that opens them, and msgs records the messages and supplies the answers to questions.
 */
#include "StartupUiSupport.h"

#include "app/ui/AccountDialogs.h"
#include "kit/ui/DataGrid.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

class AccountSetUiTest : public StartupFixture {
protected:
    // Grants the group that holds 账套管理. Without it the delete buttons would bring up the rights
    // prompt instead of the messages tested here.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        session().Popedom[Rights::Other] = Rights::allRights()[5];  // 账套管理
    }
    DbConnection& reg() { return dm->ADObasicDB(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(AccountSetUiTest, WizardChecksItsStepsAndCreatesTheSetFromTheChooser)
{
    TF_Account chooserDlg(reg(), 0);
    // The chooser shows the rows it is given, so a test has to pass them in again after changing
    // the registry from outside.
    chooserDlg.setRows(AccountSets::list(reg()));
    whenModal("F_AccountAddSQL", [this](QWidget* d) {
        auto* w = qobject_cast<TF_AccountAddSQL*>(d);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "新增账套");
        struct Step {
            QString name, db, message;
        };
        // Each entry fails one check and must leave the wizard on its first page. Blanks alone
        // count as empty. The name qutovu is refused although the existing set is spelled QuTovu,
        // so case does not make a name different. The path in the last one is no valid database
        // name.
        const Step steps[] = {
            {"  ", "Shop3", "账套名称不能为空！"},
            {"三号店", " ", "数据库名称不能为空！"},
            {"三号店", "qutovu", "数据库已经存在，请重新输入！"},
            {"三号店", "../x", AccountSets::invalidNameText()},
        };
        for (const Step& s : steps) {
            typeText(w->AdvEdit1, s.name);
            typeText(w->AdvEdit2, s.db);
            w->Step1Next->click();
            EXPECT_EQ(msgs.last(), s.message) << s.db.toStdString();
            EXPECT_EQ(w->PageControl1->currentIndex(), 0);
        }
        // The blanks around the name are cut off: the last page and the registry both show Shop3.
        typeText(w->AdvEdit2, " Shop3 ");
        typeText(w->AdvEdit3, "新开的店");
        w->CheckBox1->setChecked(true);
        w->Step1Next->click();
        ASSERT_EQ(w->PageControl1->currentIndex(), 1);
        EXPECT_FALSE(w->CheckBox4->isChecked());
        EXPECT_EQ(w->AdvEdit4->text(), "0.00");
        w->CheckBox4->setChecked(true);
        w->CheckBox7->setChecked(true);
        // Selects the preset 0.00 so that the typed 2.5 replaces it.
        w->AdvEdit4->selectAll();
        QTest::keyClicks(w->AdvEdit4, "2.5");
        w->Step2Next->click();
        ASSERT_EQ(w->PageControl1->currentIndex(), 2);
        EXPECT_EQ(w->Label_DB->text(), "Shop3");
        EXPECT_EQ(w->Label_Name->text(), "三号店");
        w->FinishButton->click();
    });
    chooserDlg.Button2->click();
    // The chooser reloads its list by itself once the wizard has been accepted.
    ASSERT_EQ(chooserDlg.AdvStringGrid1->rowCount(), 2);
    EXPECT_EQ(chooserDlg.AdvStringGrid1->item(1, 0)->text(), "三号店");
    EXPECT_EQ(chooserDlg.AdvStringGrid1->item(1, 1)->text(), "Shop3");
    EXPECT_EQ(chooserDlg.AdvStringGrid1->item(1, 2)->text(), "新开的店");

    const auto rows = AccountSets::list(reg());
    ASSERT_EQ(rows.size(), 2u);
    // The default mark moves to the new set, so the first one loses it.
    EXPECT_EQ(rows[1].DB_ZT, 1);
    EXPECT_EQ(rows[0].DB_ZT, 0);
    // Opens an existing file and does not create one, so this also proves that the wizard made it.
    // The choices of the second page are stored in the new set's own Sys_Setup.
    DbConnection set(home.file("SQLData/Shop3.db"), DbConnection::Mode::OpenExisting);
    EXPECT_TRUE(set.scalar("select Fkc from Sys_Setup").toBool());
    EXPECT_TRUE(set.scalar("select SPid from Sys_Setup").toBool());
    EXPECT_EQ(set.scalar("select PurchasePrice_TS from Sys_Setup").toMoney(), Money::parse("2.5"));

    // The new set can be chosen.
    chooserDlg.AdvStringGrid1->setCurrentCell(1, 0);
    chooserDlg.Button1->click();
    EXPECT_EQ(chooserDlg.result(), QDialog::Accepted);
    EXPECT_EQ(chooserDlg.chosenDataBaseName(), "Shop3");
    EXPECT_EQ(chooserDlg.chosenAccountName(), "三号店");
}

TEST_F(AccountSetUiTest, WizardFailureKeepsItOnTheLastStep)
{
    TF_AccountAddSQL w(reg(), 1);
    typeText(w.AdvEdit1, "四号店");
    typeText(w.AdvEdit2, "Shop4");
    w.Step1Next->click();
    w.Step2Next->click();
    // The file appears between the check and the finish.
    AccountSets::createDatabase("Shop4");
    // Finishing checks the name again, since the first page's answer may be out of date by then.
    w.FinishButton->click();
    EXPECT_EQ(msgs.shown.back().caption, "增加账套失败");
    EXPECT_EQ(msgs.last(), "数据库已经存在，请重新输入！");
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    EXPECT_NE(w.result(), QDialog::Accepted);
    // A failed creation must leave no row in the registry that points to a set nobody made.
    EXPECT_EQ(AccountSets::list(reg()).size(), 1u);
}

TEST_F(AccountSetUiTest, ManagementListEditsAndDeletesButNeverTheSetInUse)
{
    NewAccountSetParams p;
    p.DB_Name = "二号店";
    p.S_Name = "Shop2";
    AccountSets::create(reg(), p);

    TF_Set_Account list(reg());
    EXPECT_EQ(list.windowTitle(), "账套管理");
    ASSERT_EQ(list.DBGrid1->rowCount(), 2);
    EXPECT_EQ(list.DBGrid1->footerText(0), "记录数：");
    EXPECT_EQ(list.DBGrid1->footerText(1), "2");
    EXPECT_EQ(list.DBGrid1->columns()[3].title, "默认账套");

    // The set in use.
    list.DBGrid1->setCurrent(0);
    // Row 0 is the set the program is working on; it is refused before any question is asked.
    list.Button3->click();
    EXPECT_EQ(msgs.last(), AccountSets::inUseText());
    EXPECT_EQ(list.DBGrid1->rowCount(), 2);

    // Edit the second: a name is required, the default moves to it.
    list.DBGrid1->setCurrent(1);
    whenModal("F_Set_Account_M", [this](QWidget* d) {
        auto* m = qobject_cast<TF_Set_Account_M*>(d);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Label_DB->text(), "Shop2");
        EXPECT_FALSE(m->CheckBox1->isChecked());
        typeText(m->AdvEdit1, " ");
        m->Button1->click();
        EXPECT_EQ(msgs.last(), "账套名称不能为空！");
        typeText(m->AdvEdit1, "二号店改");
        typeText(m->AdvEdit2, "备注");
        m->CheckBox1->setChecked(true);
        // Enter in the remark box confirms the dialog just as its button does.
        QTest::keyClick(m->AdvEdit2, Qt::Key_Return);
    });
    list.Button2->click();
    // The list is reloaded after the edit and the cursor returns to the edited row.
    EXPECT_EQ(list.DBGrid1->currentRow(), 1);
    EXPECT_EQ(list.rows()[1].DB_Name, "二号店改");
    EXPECT_EQ(list.rows()[1].DB_ZT, 1);
    EXPECT_EQ(list.rows()[0].DB_ZT, 0);

    // Delete the other set: No keeps it, Yes removes file and row.
    msgs.answers = {false};
    list.Button3->click();
    EXPECT_EQ(msgs.last(), "确认要删除该账套吗?");
    EXPECT_EQ(list.DBGrid1->rowCount(), 2);
    msgs.answers = {true};
    list.Button3->click();
    EXPECT_EQ(list.DBGrid1->rowCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.file("SQLData/Shop2.db")));
    EXPECT_EQ(list.DBGrid1->footerText(1), "1");

    // The remaining set is both the last one and the one in use. The message expected is that of
    // the last set, so that check comes first.
    list.Button3->click();
    EXPECT_EQ(msgs.last(), "剩余最后一部账套，不能被删除！");
    EXPECT_EQ(AccountSets::list(reg()).size(), 1u);
}

TEST_F(AccountSetUiTest, ChooserDeletesOnlyWhenMoreThanOneSetIsLeft)
{
    TF_Account dlg(reg(), 0);
    dlg.setRows(AccountSets::list(reg()));
    dlg.Button3->click();
    EXPECT_EQ(msgs.last(), "剩余最后一部账套，不能被删除！");

    NewAccountSetParams p;
    p.DB_Name = "二号店";
    p.S_Name = "Shop2";
    AccountSets::create(reg(), p);
    dlg.setRows(AccountSets::list(reg()));
    dlg.AdvStringGrid1->setCurrentCell(1, 0);
    // At start nobody is logged in: no 账套管理, the rights prompt, the set
    // stays and the program goes on.
    session().Popedom[Rights::Other].clear();
    bool prompted = false;
    whenModal("F_Popedom", [&](QWidget* w) {
        prompted = true;
        static_cast<QDialog*>(w)->accept();
    });
    dlg.Button3->click();
    EXPECT_TRUE(prompted);
    EXPECT_EQ(dlg.AdvStringGrid1->rowCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(home.file("SQLData/Shop2.db")));
    // Gives the right back, so the same button now gets past the prompt to the question, which is
    // answered with Yes.
    session().Popedom[Rights::Other] = QString(13, '1');
    msgs.answers = {true};
    dlg.Button3->click();
    EXPECT_EQ(dlg.AdvStringGrid1->rowCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(home.file("SQLData/Shop2.db")));
    EXPECT_EQ(AccountSets::list(reg()).size(), 1u);
}

TEST_F(AccountSetUiTest, WizardHintSaysWhatTheNameCheckAllows)
{
    TF_AccountAddSQL w(reg(), 1);
    w.show();
    QLabel* hint = nullptr;
    // The label is found by the beginning of its text; if that wording changes, the search ends
    // with null and the assertion below fails.
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->text().startsWith("数据库名称只能由字母、数字、下划线或汉字组成")) hint = l;
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->text().contains("SQL SERVER"));
    EXPECT_TRUE(saveScreenshot(&w, "account-wizard.png"));
    // A Chinese name, which the hint allows, passes the check.
    typeText(w.AdvEdit1, "三号店");
    typeText(w.AdvEdit2, "三号店_2");
    w.Step1Next->click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(msgs.shown.empty());
}

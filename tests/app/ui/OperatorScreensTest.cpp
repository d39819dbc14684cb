// The operator dialog never shows a stored password, and the operator
// screens are refused by the core without the right.

#include "StartupUiSupport.h"

#include "app/ui/OperatorScreens.h"
#include "kit/ui/DataGrid.h"
#include "session/Operators.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

namespace {

// Each test starts with a running data module, the right to set up operators, and one extra
// operator 张三 whose password is known, so that the tests can tell a kept password from a changed
// one.
class OperatorScreensTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        // Popedom is indexed by the right group while allRights() counts from 0. The right has to
        // be in place before Operators::save, which would otherwise refuse to store 张三.
        session().Popedom[Rights::Setup] = Rights::allRights()[0];
        Operators::OperatorEdit e;
        e.name = QStringLiteral("张三");
        e.password = e.confirm = QStringLiteral("pw 1");
        id = Operators::save(dm->ADOConnection1(), *dm->rmoHelper(), e);
    }
    void TearDown() override
    {
        // The data module goes before the base fixture takes down what it was started on.
        dm.reset();
        StartupFixture::TearDown();
    }
    // Reads the column straight from the table, so the result does not depend on what the dialog
    // shows.
    QString storedPassword() { return dm->ADOConnection1().scalar("select U_Pass from Users where id=:v0", {id}).toString(); }
    std::unique_ptr<TDM> dm;
    QString id;
};

}  // namespace

TEST_F(OperatorScreensTest, ModifyShowsThePasswordBoxesEmptyAndChangesItOnlyWhenTyped)
{
    {
        TF_Set_UseAdd dlg(*dm, id);
        EXPECT_EQ(dlg.windowTitle(), "修改操作员");
        EXPECT_EQ(dlg.Edit1->text(), "张三");
        for (QLineEdit* box : {dlg.Edit2, dlg.Edit3}) {
            EXPECT_TRUE(box->text().isEmpty());
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        }
        dlg.show();
        EXPECT_TRUE(saveScreenshot(&dlg, "operator-dialog.png"));
        // Changes something other than the password, so the save has real work to do while both
        // password boxes are still empty. U_Qt turning 1 proves the save happened, and the
        // unchanged U_Pass proves that empty boxes mean "keep".
        dlg.CheckBox2->setChecked(true);
        dlg.save();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(storedPassword(), "pw 1");
    EXPECT_EQ(dm->ADOConnection1().scalar("select U_Qt from Users where id=:v0", {id}).toInt(), 1);

    {
        TF_Set_UseAdd dlg(*dm, id);
        typeText(dlg.Edit2, "新密码");
        dlg.save();  // only one box typed
        // The refused save leaves the dialog usable: the same one is completed with the second box
        // and saved again below.
        EXPECT_EQ(msgs.last(), "两次输入的密码不相同，请重新输入！");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        typeText(dlg.Edit3, "新密码");
        dlg.save();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(storedPassword(), "新密码");
}

TEST_F(OperatorScreensTest, WithoutTheRightTheListCannotDeleteAndTheDialogCannotSave)
{
    TF_Set_Use list(*dm);
    // One operator comes from the start-up and the other is 张三.
    ASSERT_EQ(list.DBGridEh1->rowCount(), 2);
    list.DBGridEh1->setCurrent(1);
    // Twenty-one rights granted except the one at index 10, so a refusal can only come from that
    // single character.
    session().Popedom[Rights::Setup] = QString(21, '1').replace(10, 1, '0');
    // A yes is waiting for any question, so an unanswered confirmation cannot be what keeps the
    // row.
    msgs.answers = {true};
    list.deleteClick();
    EXPECT_EQ(msgs.last(), Rights::deniedText());
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);

    TF_Set_UseAdd dlg(*dm, id);
    typeText(dlg.Edit1, "李四");
    dlg.save();
    EXPECT_EQ(msgs.last(), Rights::deniedText());
    // The name is read from the database, as the dialog's own box still holds 李四.
    EXPECT_EQ(Operators::nameOf(dm->ADOConnection1(), id), "张三");
}

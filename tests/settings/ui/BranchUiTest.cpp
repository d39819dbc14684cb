// The branch list and its dialog: three branches in a row with 保存后继续添加
// and the box remembered per machine, the head office refused a stop, a
// stopped branch shown only with 显示禁用分店, the deletion guards, export
// and print through the list kit, the operator dialog's add-branch button,
// and a screenshot.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "app/ui/OperatorScreens.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "session/Rights.h"
#include "settings/ui/BranchScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

class BranchUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        db().execute("delete from Chain");
        db().execute("insert into Chain(Chain_id, Chain_Name, Chain_Tel, Chain_Stop) values('01', '总店', '0551-100', :v0)", {false});
    }
    void TearDown() override
    {
        setSaveFileNameProvider({});
        dm.reset();
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    int count(const char* sql) { return int(db().scalar(QString::fromUtf8(sql)).toInt()); }
    // Types one branch into the dialog and saves it.
    static void fill(TF_ChainAdd* d, const QString& id, const QString& name)
    {
        typeText(d->AdvEdit1, id);
        typeText(d->AdvEdit2, name);
        typeText(d->AdvEdit3, "0551-2");
        typeText(d->AdvEdit4, "长江路");
        d->Button1->click();
    }
    std::unique_ptr<TDM> dm;
};

}  // namespace

TEST_F(BranchUiTest, ThreeInARowAndTheBoxRemembered)
{
    TF_Chain list(db());
    list.show();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 1);
    int shownBehind = 0;
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        EXPECT_TRUE(d->CheckBox3->isVisible());
        EXPECT_TRUE(d->CheckBox3->isChecked());
        EXPECT_TRUE(saveScreenshot(d, "TF_ChainAdd.png"));
        fill(d, " 02 ", "东门店");
        fill(d, "03", "西门店");
        fill(d, "04", "北门店");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->AdvEdit1->text().isEmpty());
        shownBehind = list.DBGridEh1->rowCount();
        d->CheckBox3->click();  // unticked: remembered for the next opening
        d->Button2->click();
    });
    list.ToolButton[0]->click();
    EXPECT_EQ(shownBehind, 4);
    EXPECT_EQ(list.DBGridEh1->rowCount(), 4);
    EXPECT_EQ(count("select count(*) from Chain where Chain_id = '02'"), 1);
    EXPECT_FALSE(IniFile::sysSetup().ReadBool("F_ChainAdd", "CheckBox3", true));

    // Unticked: one save closes the dialog and the list goes to the new branch.
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        EXPECT_FALSE(d->CheckBox3->isChecked());
        fill(d, "00", "南门店");
    });
    list.ToolButton[0]->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 5);
    EXPECT_EQ(list.DBGridEh1->currentValue("Chain_ID").toString(), "00");
    EXPECT_TRUE(saveScreenshot(&list, "TF_Chain.png"));

    // A duplicate id is refused and the dialog stays with its entries.
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        fill(d, " 00", "重复店");
        EXPECT_EQ(msgs.last(), "分店编号已经存在，请重新输入！");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->AdvEdit2->text(), "重复店");
        d->reject();
    });
    list.ToolButton[0]->click();
    EXPECT_EQ(count("select count(*) from Chain"), 5);
    list.reject();
}

TEST_F(BranchUiTest, StopsEditsDeletesExportsAndPrints)
{
    db().execute("insert into Chain(Chain_id, Chain_Name, Chain_Stop) values('02', '东门店', :v0), ('03', '西门店', :v0)", {false});
    db().execute("insert into PersonnelBasic(Personnel_id, Personnel_Name, Chain_Name) values('90001', '甲', '东门店')");
    TF_Chain list(db());
    list.show();
    ASSERT_EQ(list.DBGridEh1->rowCount(), 3);

    // The head office cannot be stopped.
    list.DBGridEh1->setCurrent(0);
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        EXPECT_EQ(d->windowTitle(), "修改分店");
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        EXPECT_FALSE(d->CheckBox3->isVisible());
        EXPECT_EQ(d->AdvEdit3->text(), "0551-100");
        d->CheckBox1->setChecked(true);
        d->Button1->click();
        EXPECT_EQ(msgs.last(), "总店不能停止使用！");
        d->reject();
    });
    list.ToolButton[1]->click();
    EXPECT_EQ(count("select count(*) from Chain where Chain_Stop = 1"), 0);

    // Renamed and stopped: hidden until 显示禁用分店; the staff follow.
    list.DBGridEh1->setCurrent(1);
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        typeText(d->AdvEdit2, "东关店");
        d->CheckBox1->setChecked(true);
        d->Button1->click();
    });
    list.ToolButton[1]->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);
    EXPECT_EQ(db().scalar("select Chain_Name from PersonnelBasic where Personnel_id = '90001'").toString(), "东关店");
    list.CheckBox1->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);

    // Deletion: the head office, a branch on a movement line, then the question.
    db().execute("insert into StockChange(id, P_ID, Chain_ID) values('X1', 'P1', '03')");
    list.DBGridEh1->setCurrent(0);
    list.ToolButton[2]->click();
    EXPECT_EQ(msgs.last(), "该分店为系统默认不能被删除！");
    list.DBGridEh1->setCurrent(2);
    list.ToolButton[2]->click();
    EXPECT_EQ(msgs.last(), "该分店已经在使用不能被删除！");
    db().execute("delete from StockChange where id = 'X1'");
    list.ToolButton[2]->click();
    EXPECT_EQ(msgs.last(), "是否要删除该分店信息吗?");
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);
    msgs.answers = {true};
    list.ToolButton[2]->click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);

    // Export: ".xls" added to the chosen name.
    setSaveFileNameProvider([&](QWidget*) { return home.file("分店"); });
    list.ToolButton[3]->click();
    EXPECT_EQ(msgs.last(), "导出完成！");
    EXPECT_TRUE(QFile::exists(home.file("分店.xls")));

    // Print: the list kit's page with the title line.
    const QString pdf = home.file("chain.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_GE(GridPrinter::print(*list.DBGridEh1, &printer, TF_Chain::printOptions()), 1);
    }
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QString::fromUtf8("分店信息表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("东关店"))) << text.toStdString();
    list.reject();
}

TEST_F(BranchUiTest, BehindTheMenuAndTheOperatorDialog)
{
    registerMainCommands();
    bool opened = false;
    whenModal("F_Chain", [&](QWidget* d) {
        opened = true;
        static_cast<QDialog*>(d)->reject();
    });
    ASSERT_TRUE(screens().run("menu.Chain"));
    EXPECT_TRUE(opened);

    // Ticked on this machine, yet hidden for the operator dialog: one save
    // closes it, and the new branch is the operator's choice.
    IniFile::sysSetup().WriteBool("F_ChainAdd", "CheckBox3", true);
    TF_Set_UseAdd dlg(*dm, QString());
    dlg.show();
    whenModal("F_ChainAdd", [&](QWidget* w) {
        auto* d = static_cast<TF_ChainAdd*>(w);
        EXPECT_FALSE(d->CheckBox3->isVisible());
        fill(d, " 09 ", " 新区店 ");
    });
    dlg.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(dlg.ComboBox1->currentText(), "新区店");
    EXPECT_EQ(count("select count(*) from Chain where Chain_id = '09'"), 1);
    typeText(dlg.Edit1, "小周");
    dlg.CheckBox3->setChecked(true);  // a handset operator names a branch
    dlg.save();
    EXPECT_EQ(db().scalar("select Chain_ID || '|' || Chain_Name from Users where U_Name = '小周'").toString(), "09|新区店");
}

// The customer screens: the list with its types and the editor, the
// receivables statement and the receipt voucher driven through their
// controls, with screenshots.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "kit/ui/ScreenRegistry.h"
#include "customers/Customers.h"
#include "customers/ui/CustomerImportDialog.h"
#include "customers/ui/CustomerScreens.h"
#include "customers/ui/CustomerEditor.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Rights.h"
#include "XlsxWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A failed screenshot is recorded but does not stop the test.
void shot(QWidget* w, const char* name) { EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name))); }

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

}  // namespace

// Three customers with an opening debt, none and an advance, plus two sales that owe 200 each. The
// tests count on the resulting balances of 900, 0 and -80.
class CustomersUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is filled from index 1 while the list of rights starts at 0. All rights are
        // granted so that no screen turns the test away.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        DbConnection& d = db();
        // The tables are emptied first because the tests check exact row counts and the next free
        // number. Of the types just the root 00000001 stays, as the two new ones hang under it.
        d.execute("delete from CustomerBasic");
        d.execute("delete from PJ_CK");
        d.execute("delete from Customer_Type where Child_Num <> '00000001'");
        d.execute("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000002','批发客户',0,0),"
                  "('00000001','00000003','零售客户',0,0)");
        d.execute("delete from PersonnelBasic");
        d.execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','张小明',0),('00002','李华',0)");
        // Comes after the types were replaced by SQL, so that what gets loaded is the new set.
        reloadCustomerTypes(d);
        const QDateTime now(QDate(2024, 5, 1), QTime(9, 0, 0));
        struct C {
            const char *id, *name, *type, *tel, *opening;
        };
        // The sign of the opening matters: 500 is a debt, 0 leaves the customer without a
        // document, and -80 is an advance.
        const C cs[] = {{"00001", "华强通讯", "00000002", "13800000001", "500"}, {"00002", "明珠手机店", "00000002", "13900000002", "0"},
                        {"00003", "王先生", "00000003", "13700000003", "-80"}};
        for (const C& c : cs) {
            Customers::CustomerRecord r;
            r.id = c.id;
            r.name = QString::fromUtf8(c.name);
            r.type = c.type;
            r.typeName = "x";
            r.tel = c.tel;
            r.linkman = "联系人";
            r.salesman = "张小明";
            r.opening = m(c.opening);
            // Saved through the customer code instead of a plain insert, so the opening gets its
            // document as well as its balance. The statement test counts that document.
            ASSERT_TRUE(Customers::saveCustomer(d, r, true, false, {}, "admin", now).saved);
        }
        // Two sales of 00001 still owing.
        for (const char* id : {"CK20240502-0001", "CK20240503-0001"}) {
            // The date is cut out of the number: CK20240502-0001 gives 2024-05-02. Each sale is
            // 300 with 100 received.
            d.execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,Settlement)"
                      " values(:v0,:v1,'00001','华强通讯',1,:v2,:v3,:v4,:v4,'张小明','现金')",
                      {id, QString(id).mid(2, 4) + "-" + QString(id).mid(6, 2) + "-" + QString(id).mid(8, 2) + " 10:00:00", m("300"), m("100"),
                       Money()});
            // The insert above does not touch the balance, so the open 200 is added by hand. After
            // both sales 00001 stands at 500 + 200 + 200 = 900.
            d.execute("update CustomerBasic set C_Money = C_Money + :v0 where C_id='00001'", {m("200")});
        }
        // Inserted only where the account is missing, so a set that already has it does not get a
        // second row.
        d.execute("insert into Settlement(Settlement,S_Money,dqje) select '现金',:v0,0 where not exists(select 1 from Settlement where Settlement='现金')",
                  {Money()});
    }
    // The connection belongs to dm, so the screens a test builds on it must go before the fixture
    // does. Being locals of the test bodies, they do.
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(CustomersUiTest, CustomerListTypesAndEditor)
{
    TF_Set_Customer list(db());
    list.show();
    // The type branch: 批发客户 lists its two customers.
    for (QTreeWidgetItemIterator it(list.RzTreeView1); *it; ++it)
        if ((*it)->text(0) == "批发客户") list.RzTreeView1->setCurrentItem(*it);
    EXPECT_EQ(list.DBGridEh1->rowCount(), 2);
    // Drops the type filter again, and the customer of the other type comes back.
    list.SpeedButton6Click();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);

    // Adding through the editor: the type panel, a name, an opening of -50.
    bool done = false;
    // The handler has to be in place before addClick, which does not return until the dialog is
    // closed. The handler therefore fills, saves and closes it.
    whenModal("F_Set_CustomerAdd", [&](QWidget* w) {
        auto* dlg = static_cast<TF_Set_CustomerAdd*>(w);
        // The next number after the 00003 of the fixture is proposed.
        EXPECT_EQ(dlg->AdvEdit1->text(), "00004");
        dlg->CheckBox3->setChecked(false);
        typeText(dlg->AdvEdit2, "新客户");
        dlg->TypeButton->click();
        for (QTreeWidgetItemIterator it(dlg->TypeTree); *it; ++it)
            if ((*it)->text(0) == "零售客户") dlg->TypeTree->setCurrentItem(*it);
        // Confirms the node chosen in the tree; its name then appears in the type field.
        dlg->findChild<QPushButton*>("BitBtn3")->click();
        EXPECT_EQ(dlg->AdvEditBtn1->text(), "零售客户");
        dlg->AdvEdit6->setValue(m("-50"));
        saveScreenshot(dlg, "F_Set_CustomerAdd.png");
        dlg->Button1->click();
        done = dlg->result() == QDialog::Accepted;
        // If saving was refused, the dialog is still open and the modal loop would hang the test.
        if (!done) dlg->reject();
    });
    list.addClick();
    EXPECT_TRUE(done);
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_id='00004'").toMoney(), m("-50"));
    // An opening of -50 is booked as 50 received on the customer's document, which gives the
    // balance of -50 checked above.
    EXPECT_EQ(db().scalar("select SS_je from PJ_CK where C_id='00004'").toMoney(), m("50"));
    // After adding, the list stands on the new customer.
    EXPECT_EQ(list.DBGridEh1->currentValue("C_ID").toString(), "00004");

    // Editing a customer with business: the opening is shown disabled.
    list.DBGridEh1->setCurrent(list.DBGridEh1->model()->findRow("C_ID", Value("00001")));
    // Kept outside the handler and false at first, so the check below also fails if the dialog
    // never opened.
    bool disabled = false;
    whenModal("F_Set_CustomerAdd", [&](QWidget* w) {
        auto* dlg = static_cast<TF_Set_CustomerAdd*>(w);
        disabled = !dlg->AdvEdit6->isEnabled();
        EXPECT_EQ(dlg->windowTitle(), "修改客户");
        EXPECT_EQ(dlg->AdvComboBox1->currentText(), "张小明");
        dlg->reject();
    });
    list.editClick();
    EXPECT_TRUE(disabled);

    // Deleting it is refused.
    list.deleteClick();
    // 00001 has an opening document and two sales, which is enough to refuse the deletion.
    EXPECT_EQ(msgs.last(), "该客户已经有往来账务，不能删除！");
    list.DBGridEh1->setCurrent(0);
    list.resize(1000, 560);
    shot(&list, "F_Set_Customer.png");
}

TEST_F(CustomersUiTest, StatementAndVoucher)
{
    TF_SK sk(db());
    sk.show();
    // Set before the query runs, because the two remaining documents of the test depend on showing
    // all dates, not a period.
    sk.CheckBox1->setChecked(true);
    sk.BitBtn1Click();
    ASSERT_EQ(sk.Grid0->rowCount(), 2);  // 00002 has no header
    for (int r = 0; r < sk.Grid0->rowCount(); ++r) {
        sk.Grid0->setCurrent(r);
        const QString id = sk.Grid0->currentValue("C_id").toString();
        // Row by row the statement must show the stored balance: 900 for 00001 and -80 for 00003.
        EXPECT_EQ(sk.Grid0->currentValue("je").toMoney(), db().scalar("select C_Money from CustomerBasic where C_id=:v0", {id}).toMoney());
    }
    // The loop above ended on the last row; the detail and the voucher below are for the first.
    sk.Grid0->setCurrent(0);
    // The opening and the two sales.
    EXPECT_EQ(sk.Detail0->rowCount(), 3);
    EXPECT_EQ(sk.DetailCaption->text(), "华强通讯  查询时间：所有时间");
    sk.resize(1100, 640);
    shot(&sk, "F_SK.png");

    // "收款" on the first customer: 250 over the two sales, ticked in turn.
    bool saved = false;
    whenModal("F_SK_SKD", [&](QWidget* w) {
        auto* v = static_cast<TF_SK_SKD*>(w);
        EXPECT_EQ(v->AdvEdit1->text(), "华强通讯");
        EXPECT_EQ(v->BalanceLabel->text(), "客户欠款：");
        EXPECT_EQ(v->AdvEdit7->text(), "900.00");
        // Just the sales can be ticked. The opening of 500 is part of the 900 shown but is not in
        // this list.
        ASSERT_EQ(v->DBGridEh1->rowCount(), 2);
        v->AdvEdit8->setValue(m("250"));
        // Setting the value in code is not an edit by the user, so the test sends the signal that
        // tells the voucher of the new amount.
        emit v->AdvEdit8->editingFinished();
        // Ticking the later document in the grid pays it first.
        GridModel* gm = v->DBGridEh1->model();
        // Goes through the check state of the first column, as a click on the box does, instead of
        // calling the model's tick directly.
        EXPECT_TRUE(gm->setData(gm->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCoreApplication::processEvents();
        EXPECT_EQ(v->CountLabel->text(), "共选择了1个单据");
        EXPECT_EQ(v->model().documents()[1].shareReceived, m("200"));
        // The later sale takes its full 200 out of 250.
        EXPECT_EQ(v->model().unallocatedReceipt(), m("50"));
        // Ticks the remaining sale too. It gets the 50 left over, so 400 - 250 = 150 stays open,
        // as the footer shows.
        v->CheckBox3->click();
        EXPECT_EQ(v->CountLabel->text(), "共选择了2个单据");
        EXPECT_EQ(v->TotalLabel->text(), "400.00元");
        EXPECT_EQ(v->DBGridEh1->footerText(7), "150.00");
        // The account and the handler are both required; without either the posting is refused.
        v->AdvComboBox3->setCurrentText("现金");
        v->AdvComboBox2->setCurrentIndex(1);
        // Off, so that no print follows the save. The F5 test below covers saving with it on.
        v->CheckBox1->setChecked(false);
        v->resize(900, 600);
        saveScreenshot(v, "F_SK_SKD.png");
        // The answer to the question asked while saving must be queued before the click.
        msgs.answers.push_back(true);
        v->Button2Click();
        saved = v->result() == QDialog::Accepted;
        if (!saved) {
            ADD_FAILURE() << msgs.last().toStdString();
            v->reject();
        }
    });
    sk.SpeedButton2Click();
    EXPECT_TRUE(saved);
    // 900 - 250 = 650.
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_id='00001'").toMoney(), m("650"));
    // One record per sale, 200 and 50. Nothing was left over, so there is no third record for a
    // rest.
    EXPECT_EQ(db().scalar("select count(*) from KhFk where zt=3").toInt(), 2);
    // The statement behind the voucher has been refreshed without another query by the test.
    EXPECT_EQ(sk.Grid0->currentValue("je").toMoney(), m("650"));

    // From a sheet: modal, for the sheet's customer, all accounts.
    int rows = -1;
    whenModal("F_SK", [&](QWidget* w) {
        auto* inner = w->findChild<TF_SK*>();
        // -1 marks that no statement was found inside the dialog, as opposed to one with no rows.
        rows = inner ? inner->Grid0->rowCount() : -1;
        if (inner) EXPECT_TRUE(inner->CheckBox1->isChecked());
        static_cast<QDialog*>(w)->reject();
    });
    openCustomerAccounts(db(), nullptr, "王先生");
    // 王先生 has just his opening advance of 80, which is enough for one row.
    EXPECT_EQ(rows, 1);
}

TEST_F(CustomersUiTest, TheListImportsCustomersFromAWorkbook)
{
    XlsxWriter w;
    const char* titles[] = {"客户编号", "客户名称", "客户类型", "联系电话", "期初金额"};
    // The first row holds the titles, by which the import finds its columns.
    for (int c = 0; c < 5; ++c) w.text(0, c, QString::fromUtf8(titles[c]));
    w.text(1, 0, "K1");
    w.text(1, 1, "新客户");
    w.text(1, 2, "零售客户");
    // The telephone is stored as a number, as spreadsheets often do, and must arrive as the same
    // eleven digits.
    w.number(1, 3, "13512345678");
    w.number(1, 4, "66");
    // This row reuses a number of the fixture, to show that one bad row does not stop the import.
    w.text(2, 0, "00001");
    w.text(2, 1, "重复编号");
    // The process id keeps test runs on the same machine from writing to each other's workbook.
    const QString path = QDir::temp().filePath(QStringLiteral("qutovu-custimport-%1.xlsx").arg(QCoreApplication::applicationPid()));
    w.save(path);
    const QString bad = QDir::temp().filePath(QStringLiteral("qutovu-custimport-%1.xls").arg(QCoreApplication::applicationPid()));
    {
        // The inner block closes the file, which writes its content out, before the dialog opens
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no workbook");
    }

    TF_Set_Customer list(db());
    list.show();
    bool opened = false;
    whenModal("F_InputCustomer", [&](QWidget* wd) {
        opened = true;
        auto* d = static_cast<TF_InputCustomer*>(wd);
        EXPECT_EQ(d->Pages->currentIndex(), 0);
        // With no workbook open no column is assigned yet, so the import stops at the first
        // required field, the number.
        d->runImport();
        EXPECT_EQ(msgs.last(), "请选客户编号对应字段！");
        // A file that is no workbook disables the import.
        d->openFile(bad);
        EXPECT_TRUE(msgs.last().startsWith("打开EXCEL失败,错误信息:"));
        EXPECT_FALSE(d->ImportButton->isEnabled());
        d->close();
    });
    list.findChild<QPushButton*>("SpeedButton11")->click();
    EXPECT_TRUE(opened);

    TF_InputCustomer d(db());
    d.show();
    d.openFile(path);
    // Columns count from 1, and 0 means that no title matched, as for Linkman.
    EXPECT_EQ(d.ColMap()[CustomerImport::Code], 1);
    EXPECT_EQ(d.ColMap()[CustomerImport::Opening], 5);
    EXPECT_EQ(d.ColMap()[CustomerImport::Linkman], 0);
    // The address has no title of its own. Column 3 already feeds the type, so this also shows
    // that two fields may share a column.
    d.setMapping(CustomerImport::Address, 3);
    ASSERT_TRUE(saveScreenshot(&d, "F_InputCustomer.png"));
    d.runImport();
    EXPECT_EQ(d.Pages->currentIndex(), 1);
    ASSERT_EQ(d.ResultList->count(), 5);
    // Both data rows are counted as read, the failed one too.
    EXPECT_EQ(d.ResultList->item(4)->text(), "共读取2行");
    EXPECT_EQ(d.ResultList->item(1)->text(), "导入客户：新客户成功");
    EXPECT_EQ(d.ResultList->item(2)->text(), "导入客户：重复编号失败，失败原因：该客户编号已经存在，请重新输入！");
    ASSERT_TRUE(saveScreenshot(&d, "F_InputCustomer_done.png"));
    const ResultSet c = db().select("select C_Type, C_Tel, C_Address, C_Money from CustomerBasic where C_id = 'K1'");
    ASSERT_EQ(c.rowCount(), 1);
    // The type name in the sheet was turned into the number of that type.
    EXPECT_EQ(c.at(0, "C_Type").toString(), "00000003");
    EXPECT_EQ(c.at(0, "C_Tel").toString(), "13512345678");
    EXPECT_EQ(c.at(0, "C_Address").toString(), "零售客户");
    EXPECT_EQ(c.at(0, "C_Money").toMoney(), m("66"));
    // The row with the taken number did not overwrite the existing customer.
    EXPECT_EQ(db().scalar("select C_Name from CustomerBasic where C_id = '00001'").toString(), "华强通讯");
    QFile::remove(path);
    QFile::remove(bad);
}

// The list opens on every customer; "增加" with no type chosen adds one
// under the root.
TEST_F(CustomersUiTest, TheListOpensOnEveryCustomerAndAddsTypesUnderTheRoot)
{
    TF_Set_Customer list(db());
    list.show();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 3);
    EXPECT_EQ(list.DBGridEh1->footerText(1), "3");
    // With no node chosen the new type has no parent to take from the tree, and the root must
    // serve.
    list.RzTreeView1->setCurrentItem(nullptr);
    // Counted beforehand, so the test checks the increase and does not rely on the number of types
    // in the fixture.
    const int before = int(db().scalar("select count(*) from Customer_Type where Father_Num = '00000001'").toInt());
    list.findChild<QPushButton*>("SpeedButton1")->click();
    EXPECT_EQ(db().scalar("select count(*) from Customer_Type where Father_Num = '00000001'").toInt(), before + 1);
}

// F5 saves the voucher as its button says, and the print after the save
// (no printer here: the preview) carries the receipt date.
TEST_F(CustomersUiTest, TheVoucherSavesOnF5AndItsPrintCarriesTheReceiptDate)
{
    // Reporting no printer sends the print to the preview, where the hook can read the text of the
    // first page.
    ReportHost::setPrinterCheck([] { return false; });
    QString printed;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) { printed = p.prepared().pageText(0); });
    TF_SK_SKD v(db());
    v.setCustomer("00001");
    v.show();
    EXPECT_TRUE(saveScreenshot(&v, "F_SK_SKD-1024x768.png"));
    // The voucher with its frame must fit the height of a 1024x768 screen.
    EXPECT_LE(v.frameGeometry().height(), 768);
    v.AdvEdit8->setValue(m("100"));
    emit v.AdvEdit8->editingFinished();
    v.CheckBox3->click();
    v.AdvComboBox3->setCurrentText("现金");
    v.AdvComboBox2->setCurrentIndex(1);
    // A date that occurs nowhere else in the data, so finding it in the print proves that it came
    // from this field.
    v.DateTimePicker1->setDate(QDate(2024, 5, 9));
    v.CheckBox1->setChecked(true);
    v.resize(1600, 900);
    EXPECT_TRUE(saveScreenshot(&v, "F_SK_SKD-1920x1080.png"));
    msgs.answers.push_back(true);
    // The key goes to an edit box, since F5 must work while the user is typing in a field.
    QTest::keyClick(v.AdvEdit10, Qt::Key_F5);
    // The hooks are static and this one refers to a local variable, so they are removed before the
    // checks and cannot reach into later tests.
    ReportHost::setPreviewHook({});
    ReportHost::setPrinterCheck({});
    EXPECT_EQ(v.result(), QDialog::Accepted) << msgs.last().toStdString();
    // 900 - 100 = 800.
    EXPECT_EQ(db().scalar("select C_Money from CustomerBasic where C_id='00001'").toMoney(), m("800"));
    EXPECT_TRUE(printed.contains("收款日期：2024-05-09")) << printed.toStdString();
}

// A fresh set can take its first customer: it carries a first type under
// the root, and the editor's type picker takes any node, the root too.
class FreshSetCustomersUiTest : public StartupFixture {
protected:
    // Grants the same rights as the other fixture but deletes and inserts nothing, because the
    // test is about the rows a new set brings along.
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) session().Popedom[size_t(i + 1)] = all[i];
        session().UseName = "admin";
        reloadCustomerTypes(dm->ADOConnection1());
    }
    std::unique_ptr<TDM> dm;
};

TEST_F(FreshSetCustomersUiTest, TheFirstCustomerTakesATypeOfTheFreshSet)
{
    DbConnection& db = dm->ADOConnection1();
    EXPECT_EQ(db.scalar("select count(*) from Customer_Type where Father_Num = '00000001' and NoteName = '普通客户'").toInt(), 1);
    TF_Set_CustomerAdd dlg(db);
    dlg.show();
    typeText(dlg.AdvEdit2, "第一位客户");
    // Chooses a type by its name through the panel and returns what the field then shows. If no
    // node has that name, the current node stays and the comparison by the caller fails.
    auto pick = [&](const char* type) {
        dlg.TypeButton->click();
        for (QTreeWidgetItemIterator it(dlg.TypeTree); *it; ++it)
            if ((*it)->text(0) == QString::fromUtf8(type)) dlg.TypeTree->setCurrentItem(*it);
        dlg.findChild<QPushButton*>("BitBtn3")->click();
        return dlg.AdvEditBtn1->text();
    };
    EXPECT_EQ(pick("所有客户"), "所有客户");
    // A second choice replaces the first, so the customer is saved under this type and not under
    // the root.
    EXPECT_EQ(pick("普通客户"), "普通客户");
    dlg.CheckBox3->setChecked(false);
    dlg.Button1->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << msgs.last().toStdString();
    // The customer row keeps the number of the type, not its name.
    EXPECT_EQ(db.scalar("select C_Type from CustomerBasic where C_Name = '第一位客户'").toString(), "00000002");
}

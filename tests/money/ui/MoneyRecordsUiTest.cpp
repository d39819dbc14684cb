// The money hub's screens: the hub buttons behind their rights, expenses and
// income through their dialogs, the amount box's keys, cash and bank with
// deposits and transfers, the profit statement with its detail and export,
// the business report with its owner message, and the shift handover with
// its print; screenshots of each.

#include "StartupUiSupport.h"

#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/Spreadsheet.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "app/ui/HubFrames.h"
#include "money/TakingsPrints.h"
#include "money/ui/CashScreens.h"
#include "money/ui/ProfitScreens.h"
#include "money/ui/RecordScreens.h"
#include "money/ui/TakingsScreens.h"
#include "reports/ui/ReportPreview.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QDir>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
// Amounts are given as decimal text, so that values such as 1.5 never pass through floating point.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Checks only that the picture could be saved; its content is not compared.
void shot(QWidget* w, const char* name) { EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name))); }

}  // namespace

class MoneyScreensTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Everything below that calls db() needs the data module that start() returns.
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The session's rights are counted from 1: list entry 0 goes to slot 1 and entry 6 to slot
        // 7.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        // Fixes today at 6 May 2024, so that default periods fall in the month of the test
        // documents and do not depend on the clock.
        setPeriodToday([] { return QDate(2024, 5, 6); });
        // Leaves one employee, which is why the tests can pick 王五 by index 0 in the dialogs.
        db().execute("delete from PersonnelBasic");
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','王五',0)");
        db().execute("insert into Fy_Sr(mc,zt,bz) values('房租','费用','')");
        db().execute("insert into Fy_Sr(mc,zt,bz) values('水电费','费用','')");
        db().execute("insert into Fy_Sr(mc,zt,bz) values('利息','收入','')");
        // The two accounts start from known opening amounts, 1000 and 500; the balances expected
        // in the tests are counted from these.
        db().execute("delete from Settlement");
        db().execute("insert into Settlement(Settlement,S_Money,dqje) values('现金',:v0,0)", {m("1000")});
        db().execute("insert into Settlement(Settlement,S_Money,dqje) values('银行',:v0,0)", {m("500")});
    }
    void TearDown() override
    {
        // These hooks are set through free functions and outlive the fixture. Left in place, they
        // would reach the next test, and some hold references to local variables of a finished
        // one.
        setPeriodToday(nullptr);
        setSaveFileNameProvider(nullptr);
        setShiftLogin(nullptr);
        // The data module was created after the base class had set up, so it is released before
        // the base class tears down.
        dm.reset();
        StartupFixture::TearDown();
    }
    // A month of documents: a sale paid partly by stored value, a repair, a top-up.
    void documents()
    {
        // Price 100 times quantity 2 makes the 200 in the header of CK1 below.
        db().execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,dzl,wx_zt,ze)"
                     " values('CK1',4,'P1',:v0,:v1,:v2,'2024-05-02 10:00:00','admin','仓库1',:v3,0,:v4)",
                     {m("100"), m("2"), m("50"), m("1"), Money()});
        // Price times quantity would give 45 here, but the fee in `ze` is 40. The expected sales
        // figure of 240 is therefore 200 + 40, which shows that a repair counts at its fee.
        db().execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,dzl,wx_zt,ze)"
                     " values('WX1',6,'R1',:v0,:v1,:v2,'2024-05-04 14:00:00','admin','仓库1',:v3,1,:v4)",
                     {m("30"), m("1.5"), Money(), m("1"), m("40")});
        // One amount goes into YS_je, SS_je and SS, so charged and received agree; the columns
        // bound to :v4 are zero. `xj` and `czk` split the payment and should add up to that
        // amount.
        const auto header = [&](const char* id, int kind, const char* when, const char* ys, const char* cb, const char* xj, const char* czk) {
            db().execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,XS_CB,FK_xj,FK_czk,FK_xyk,FK_djq,"
                         "U_Name,Personnel_Name,Settlement,SS)"
                         " values(:v0,:v1,'00001','客户1','仓库1',:v2,:v3,:v3,:v4,:v4,:v5,:v6,:v7,:v4,:v4,'admin','王五','现金',:v3)",
                         {id, when, kind, m(ys), Money(), m(cb), m(xj), m(czk)});
        };
        // The 200 are paid with 150 in cash and 50 from stored value. The 50 must stay out of the
        // turnover, because stored value was already counted when the card was topped up.
        header("CK1", 1, "2024-05-02 10:00:00", "200", "100", "150", "50");
        header("WX1", 4, "2024-05-04 14:00:00", "40", "0", "40", "0");
        db().execute("insert into M_Money(M_ID,M_DataTime,M_M_Money,Settlement,U_Name) values('M1','2024-05-03 09:00:00',:v0,'现金','admin')",
                     {m("300")});
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    int count(const char* sql) { return int(db().scalar(QString::fromUtf8(sql)).toInt()); }
    std::unique_ptr<TDM> dm;
};

TEST_F(MoneyScreensTest, HubButtonsCheckTheirRightAndRecordOneOperation)
{
    // The screens are run by command name, so the commands have to be registered first.
    registerMainCommands();
    TForm1 w(&chooser);
    // Later checks compare with this number and so do not depend on entries that already exist.
    const int before = count("select count(*) from Often where Form='Money1'");
    // Denied: the rights prompt, no operation, no screen.
    session().Popedom[size_t(Rights::MoneyFlow)] = "1101111111";
    bool prompt = false;
    // Has to be set before the command runs: a modal dialog blocks the call until this handler
    // closes it.
    whenModal("F_Popedom", [&](QWidget* d) {
        prompt = true;
        static_cast<QDialog*>(d)->reject();
    });
    screens().run("Money1.AdvShapeButton3");
    EXPECT_TRUE(prompt);
    EXPECT_EQ(count("select count(*) from Often where Form='Money1'"), before);
    // Allowed: one operation under "Money1" even when closed at once.
    const char* forms[] = {"F_Money_Out", "F_Money_In", "F_Money_Yh", "F_Money_Jyqk"};
    for (int b = 0; b < 4; ++b) {
        QString title;
        whenModal(S(forms[b]), [&](QWidget* d) {
            title = d->windowTitle();
            static_cast<QDialog*>(d)->reject();
        });
        // Undoes the refusal from above. SetUp stores list entry 4 in slot 5, so this is the full
        // right again.
        session().Popedom[size_t(Rights::MoneyFlow)] = Rights::allRights()[4];
        ASSERT_TRUE(screens().run(QStringLiteral("Money1.AdvShapeButton%1").arg(b + 1)));
        // The title is filled in by the handler, so an empty one means that the expected dialog
        // never opened.
        EXPECT_FALSE(title.isEmpty()) << forms[b];
    }
    // The button was pressed twice in this test, but the refused press left no entry.
    EXPECT_EQ(count("select count(*) from Often where Form='Money1' and Sender='AdvShapeButton3'"), 1);
    // The hub's account buttons press the sales and the purchase hub's.
    TF_Money hub(nullptr);
    EXPECT_EQ(screens().commandFor("Money1", "AdvShapeButton5"), "Sale.AdvShapeButton4");
    EXPECT_EQ(screens().commandFor("Money1", "AdvShapeButton6"), "Purchase.AdvShapeButton4");
}

TEST_F(MoneyScreensTest, ExpensesThroughTheirDialog)
{
    TF_Money_Out list(db(), nullptr);
    list.show();
    // The first try misses the employee: the notice, the dialog stays.
    whenModal("F_Money_OutAdd", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Money_OutAdd*>(d);
        EXPECT_EQ(dlg->windowTitle(), "添加支出费用");
        // The amount starts as 0.00 and not empty, which is why the test has to clear the box to
        // try an empty amount.
        EXPECT_EQ(dlg->AdvEdit1->text(), "0.00");
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText("房租"));
        dlg->AdvComboBox3->setCurrentIndex(dlg->AdvComboBox3->findText("现金"));
        dlg->AdvEdit1->clear();  // an empty amount saves 0
        dlg->Button1->click();
        EXPECT_EQ(msgs.last(), "经办人不能为空，请选择！");
        EXPECT_TRUE(dlg->isVisible());
        // Supplies the missing employee in the same dialog; the second click then saves and closes
        // it.
        dlg->AdvComboBox2->setCurrentIndex(0);
        shot(dlg, "money_expense_dialog.png");
        dlg->Button1->click();
    });
    list.addClick();
    EXPECT_EQ(db().scalar("select je from Fy_Sr_jl where zt = 0").toMoney(), Money());
    // The record keeps the account's balance after the expense: 1000 - 0.
    EXPECT_EQ(db().scalar("select dqje from Fy_Sr_jl where zt = 0").toMoney(), m("1000"));

    // An edit through the detail page: caption, choices as stored, the balance then.
    list.PageControl1->setCurrentIndex(1);
    // The edit works on the current row of the detail page, so both the page and the row must be
    // chosen before editClick.
    list.DBGridEh2->setCurrent(0);
    whenModal("F_Money_OutAdd", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Money_OutAdd*>(d);
        EXPECT_EQ(dlg->windowTitle(), "修改费用支出");
        EXPECT_EQ(dlg->AdvComboBox1->currentText(), "房租");
        dlg->AdvEdit1->setValue(m("120"));
        dlg->Button1->click();
    });
    list.editClick();
    // The stored balance is worked out again with the new amount: 1000 - 120 = 880.
    EXPECT_EQ(db().scalar("select dqje from Fy_Sr_jl where zt = 0").toMoney(), m("880"));
    EXPECT_EQ(list.DBGridEh2->footerText(2), "120.00");
    list.PageControl1->setCurrentIndex(0);
    shot(&list, "money_expenses.png");
    // The remembered choices come back in the next dialog.
    TF_Money_OutAdd again(db(), nullptr);
    EXPECT_EQ(again.AdvComboBox2->currentText(), "王五");
    EXPECT_EQ(again.AdvComboBox3->currentText(), "现金");
}

TEST_F(MoneyScreensTest, TheAmountBoxTakesTheKeysOfAnAmount)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The keys arrive one at a time and an unfit one is dropped, while the following keys still
    // count: in "12-3" the sign is refused and the 3 accepted, giving 123. A third decimal is
    // dropped and not rounded.
    const Case cases[] = {
        {"1.234", "1.23"},  // no third decimal
        {"12-3", "123"},    // a sign only first
        {"-5.5", "-5.5"},
        {"1.2.3", "1.23"},  // no second point
        {"--1", "-1"},
    };
    for (const Case& c : cases) {
        MoneyEdit e;
        // Emptied first, so that the shown text comes from the typed keys alone.
        e.clear();
        QTest::keyClicks(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    MoneyEdit empty;
    empty.clear();
    // An empty box reads as zero, which is what lets the expense dialog save without an amount.
    EXPECT_EQ(empty.value(), Money());
}

TEST_F(MoneyScreensTest, CashAndBankDepositsTransfersAndTheirGuards)
{
    TF_Money_Yh yh(db(), nullptr);
    yh.show();
    whenModal("F_Money_Yh_Crk", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Money_Yh_Crk*>(d);
        EXPECT_EQ(dlg->windowTitle(), "入款");
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText("现金"));
        dlg->AdvComboBox2->setCurrentIndex(0);
        dlg->AdvEdit1->setValue(m("200"));
        dlg->Button1->click();
    });
    // The argument true opens the dialog for money coming in, as its title 入款 confirms.
    yh.depositClick(true);
    // The line stores the balance after the deposit: 1000 + 200.
    EXPECT_EQ(db().scalar("select dqje from Xj_Yh_jl where sm = '现金入款'").toMoney(), m("1200"));

    whenModal("F_Money_Yh_Zz", [&](QWidget* d) {
        auto* dlg = static_cast<TF_Money_Yh_Zz*>(d);
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText("现金"));
        dlg->AdvComboBox3->setCurrentIndex(dlg->AdvComboBox3->findText("现金"));
        dlg->AdvComboBox2->setCurrentIndex(0);
        dlg->AdvEdit1->setValue(m("100"));
        dlg->Button1->click();
        // The refusal leaves the dialog open, so the test can change the receiving account and
        // press the same button again.
        EXPECT_EQ(msgs.last(), "出款账户与入款账户不能相同，请选择！");
        dlg->AdvComboBox3->setCurrentIndex(dlg->AdvComboBox3->findText("银行"));
        shot(dlg, "money_transfer.png");
        dlg->Button1->click();
    });
    yh.transferClick();
    // One transfer writes two lines, one for the paying and one for the receiving account, both
    // with a number starting with ZZ.
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'"), 2);

    // The statement page: the opening line cannot be edited nor deleted.
    yh.PageControl1->setCurrentIndex(1);
    yh.DBGridEh2->setCurrent(0);
    EXPECT_EQ(yh.DBGridEh2->currentValue("sm").toString(), "期初建账");
    yh.editClick();
    EXPECT_EQ(msgs.last(), "只能修改出款、入款、转账的记录，其它记录不能修改！");
    // Editing and deleting give the same notice. Without clearing the list, the text left by the
    // edit would satisfy the check after the deletion.
    msgs.shown.clear();
    yh.deleteClick();
    EXPECT_EQ(msgs.last(), "只能修改出款、入款、转账的记录，其它记录不能修改！");
    // A deletion of a transfer leg asks, and deletes both.
    for (int r = 0; r < yh.DBGridEh2->rowCount(); ++r) {
        // The search also selects: when it stops, the receiving line of the transfer is the
        // current row, which deleteClick acts on.
        yh.DBGridEh2->setCurrent(r);
        if (yh.DBGridEh2->currentValue("sm").toString() == "转账入款") break;
    }
    // Answers yes to the question that the deletion asks.
    msgs.answers = {true};
    yh.deleteClick();
    EXPECT_EQ(count("select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'"), 0);
    // The log names the account of the selected line, 银行, although the paying line on 现金 was
    // deleted with it.
    EXPECT_EQ(db().scalar("select Content from UseLog order by rowid desc limit 1").toString(), "删除出入款:[账户名称银行];[金额100元]");
    shot(&yh, "money_cash_bank.png");
}

TEST_F(MoneyScreensTest, TheProfitStatementItsDetailAndItsExport)
{
    documents();
    TF_Money_Jyqk jyqk(db(), nullptr);
    jyqk.show();
    // The pointer is used again after the statement is refreshed, so the screen must update its
    // tree items in place. If it rebuilt the tree, this pointer would dangle.
    QTreeWidgetItem* sales = jyqk.RzTreeView1->topLevelItem(0)->child(0);
    EXPECT_EQ(sales->text(0), "销售收入");
    // 200 from the sale and 40 from the repair.
    EXPECT_EQ(sales->text(1), "￥240.00");
    EXPECT_EQ(sales->text(2), "￥240.00");
    jyqk.DateTimePicker1->setDate(QDate(2024, 6, 1));
    jyqk.BitBtn1->click();
    EXPECT_EQ(sales->text(1), "￥240.00");
    // With June chosen the second figure falls to zero while the first stays at 240, so only the
    // second is limited to the chosen month.
    EXPECT_EQ(sales->text(2), "￥0.00");
    // Back to May, because the detail opened below follows the chosen month and is expected to say
    // 2024-05.
    jyqk.DateTimePicker1->setDate(QDate(2024, 5, 1));
    jyqk.BitBtn1->click();
    shot(&jyqk, "money_profit_statement.png");

    jyqk.RzTreeView1->setCurrentItem(sales);
    // Starts at a number no grid can have, so a detail dialog that never opened fails the check on
    // the row count.
    int rows = -1;
    whenModal("F_Money_Mx", [&](QWidget* d) {
        auto* mx = static_cast<TF_Money_Mx*>(d);
        rows = mx->DBGridEh1->rowCount();
        EXPECT_EQ(mx->Label2->text(), "2024-05");
        EXPECT_EQ(mx->Label4->text(), "销售收入");
        shot(mx, "money_profit_detail.png");
        mx->reject();
    });
    jyqk.showDetail();
    EXPECT_EQ(rows, 2);  // the sale and the repair

    // The process number keeps parallel runs from writing to the same file. The name has no
    // extension on purpose: the export adds .xls itself, and the test reads the file under that
    // name.
    const QString path = QDir::temp().filePath(QStringLiteral("jyqk-%1").arg(QCoreApplication::applicationPid()));
    setSaveFileNameProvider([&](QWidget*) { return path; });
    jyqk.saveToExcel();
    EXPECT_EQ(msgs.last(), "导出完成！");
    const Spreadsheet::Sheet sheet = Spreadsheet::readFirstSheet(path + ".xls");
    EXPECT_EQ(sheet.rowCount(), 16);
    EXPECT_EQ(sheet.cell(2, 1), "￥240.00");
    QFile::remove(path + ".xls");
}

TEST_F(MoneyScreensTest, TheBusinessReportItsDetailAndItsOwnerMessage)
{
    documents();
    TF_yybb yybb(db(), nullptr);
    yybb.show();
    // Without numbers the phone panel opens; without rows nothing is sent.
    yybb.Memo1->clear();
    yybb.sendSms(0);
    EXPECT_EQ(msgs.last(), "请先输入发送手机号！");
    EXPECT_TRUE(yybb.Panel3->isVisible());
    yybb.Memo1->setPlainText(" 13800000001\n13800000002 ");
    // Stores the numbers in the shop's settings, without the blanks around the text but with the
    // line break between them.
    yybb.SpeedButton6->click();
    EXPECT_EQ(db().scalar("select Tel from Sys_Setup").toString(), "13800000001\n13800000002");
    yybb.sendSms(0);
    // The numbers are present now, so the next condition is reached: nothing has been queried yet,
    // and there is no row to send.
    EXPECT_EQ(msgs.last(), "请选择要发送短信的记录！");

    yybb.tabs[0].from->setDate(QDate(2024, 5, 1));
    yybb.BitBtn3Click();
    // The documents lie on 2, 3 and 4 May, which gives three rows.
    ASSERT_EQ(yybb.tabs[0].grid->rowCount(), 3);
    yybb.tabs[0].grid->setCurrent(0);
    yybb.fillDetail(0);
    EXPECT_EQ(yybb.tabs[0].values["储值卡收费："]->text(), "50.00");
    // The sale of 200 on 2 May less the 50 paid from stored value.
    EXPECT_EQ(yybb.tabs[0].values["当日营业额："]->text(), "150.00");  // the stored value is not in it
    EXPECT_EQ(yybb.tabs[0].ware->text(), "所有仓库");
    shot(&yybb, "money_business_report.png");

    // "取消" keeps the edited numbers for this screen's sends.
    yybb.Memo1->setPlainText("13900000009");
    yybb.SpeedButton7->click();
    QString text, numbers;
    whenModal("F_yybb_sms", [&](QWidget* d) {
        auto* dlg = static_cast<TF_yybb_sms*>(d);
        text = dlg->Memo1->toPlainText();
        numbers = dlg->Memo2->toPlainText();
        shot(dlg, "money_owner_sms.png");
        dlg->reject();
    });
    yybb.sendSms(0);
    // The message is built from the current row, 2 May, with the sale's 200 as goods going out.
    EXPECT_TRUE(text.startsWith("(营业日报表)日期:2024-05-02入库金额:0.00出库金额:200.00")) << text.toStdString();
    EXPECT_EQ(numbers, "13900000009");
    // The changed number was used for sending, but the stored settings still hold the earlier two.
    EXPECT_EQ(db().scalar("select Tel from Sys_Setup").toString(), "13800000001\n13800000002");

    // "上月" on 31 March: both pickers in February.
    setPeriodToday([] { return QDate(2024, 3, 31); });
    yybb.applyShortcut(1, "上月");
    // The same day one month back would be 31 February; it is cut to the last day of the month,
    // the 29th in 2024.
    EXPECT_EQ(yybb.tabs[1].from->date(), QDate(2024, 2, 29));
    EXPECT_EQ(yybb.tabs[1].to->date(), QDate(2024, 2, 29));

    // The panel prints as one page.
    yybb.PageControl1->setCurrentIndex(0);
    const ReportData data = yybb.panelData(0);
    const QString pdf = QDir::temp().filePath(QStringLiteral("yybb-%1.pdf").arg(QCoreApplication::applicationPid()));
    TF_ReportPreview preview(TakingsPrints::panelTemplate(false), data, nullptr);
    ASSERT_TRUE(preview.exportPdfTo(pdf));
    EXPECT_EQ(preview.prepared().pages.size(), 1u);
    QProcess p;
    // Needs the pdftotext program on the machine. The final "-" sends the text to standard output,
    // and if the program cannot start, the wait below returns false and the test fails there.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("营业数据明细"));
    EXPECT_TRUE(out.contains("储值卡收费")) << out.toStdString();
    QFile::remove(pdf);
}

TEST_F(MoneyScreensTest, TheShiftHandoverPrintsItsFiguresAndACancelledLoginChangesNothing)
{
    documents();
    TF_jb jb(db(), nullptr);
    jb.AdvDateTimePicker1->setDateTime(QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    // Ends at the exact second of the repair. The repair is still part of the figures below, so
    // the end of the shift is inclusive.
    jb.AdvDateTimePicker2->setDateTime(QDateTime(QDate(2024, 5, 4), QTime(14, 0, 0)));
    jb.AdvComboBox2->setCurrentIndex(jb.AdvComboBox2->findText("admin"));
    // Works out the figures for the chosen period and operator; the preview and the report data
    // are read only afterwards.
    jb.Button1Click();
    jb.show();
    ASSERT_TRUE(jb.preview());
    EXPECT_EQ(*jb.reportData().variable("商品销售金额"), "240.00");  // the repair at its fee
    // Sales of 240 less 50 paid from stored value, plus the top-up of 300. The money taken gives
    // the same: 150 + 40 + 300 = 490.
    EXPECT_EQ(*jb.reportData().variable("当日营业额"), "490.00");
    EXPECT_EQ(*jb.reportData().variable("储值卡收费"), "50.00");
    EXPECT_EQ(*jb.reportData().variable("rq2"), "2024-05-04 14:00:00");
    shot(&jb, "money_shift.png");
    const QString pdf = QDir::temp().filePath(QStringLiteral("jb-%1.pdf").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(jb.preview()->exportPdfTo(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("操作员交班统计"));
    EXPECT_TRUE(out.contains("当班时间：2024-05-02 00:00:00至2024-05-04 14:00:00")) << out.toStdString();
    EXPECT_TRUE(out.contains("储值卡收费(不属于营业额)"));
    EXPECT_TRUE(out.contains("￥490.00"));
    QFile::remove(pdf);

    int logins = 0;
    // Stands in for the login of the next operator and reports it as cancelled. The counter shows
    // that the login was really asked for, since an ignored button would also leave the window and
    // the user unchanged.
    setShiftLogin([&](QWidget*) {
        ++logins;
        return false;
    });
    jb.Button3->click();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(jb.isVisible());
    EXPECT_EQ(session().UseName, "admin");
}

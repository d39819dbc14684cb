// The supplier accounts screen behind the purchase hub's 付款分析, the
// payment document opened from it for the current supplier, and the payment
// history; screenshots of each.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "purchasing/ui/SupplierAccountScreens.h"
#include "purchasing/ui/SupplierScreens.h"
#include "session/Rights.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Each test starts with supplier 00001 owing on two unpaid receipts, RK1 over 100 and RK2 over 50,
// so the open total is 150. Supplier 00002 has no documents until a test posts one.
class SupplierAccountUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 1;
        size.customers = 1;
        size.suppliers = 2;
        ShopHistory::createMasterData(db(), size);
        // The payment document needs a handler, and the tests pick this one by name.
        db().execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('09','李四',0)");
        int n = 0;
        for (const char* amount : {"100", "50"}) {
            ShopHistory::Document d;
            // n is raised here and used again for the date, so the loop gives RK1 on 1 March and
            // RK2 on 2 March. This keeps the receipts in a known order.
            d.id = QStringLiteral("RK%1").arg(++n);
            d.dateTime = QStringLiteral("2024-03-0%1 10:00:00").arg(n);
            d.warehouse = QStringLiteral("仓库1");
            d.partnerId = QStringLiteral("00001");
            d.partnerName = QStringLiteral("供货商1");
            // The amount is passed as the quantity at a price of 1, so the receipt's total equals
            // it.
            d.lines = {{QStringLiteral("P000001"), Money::parse(QString::fromLatin1(amount)), Money(1), Money(1), QString()}};
            ShopHistory::postPurchase(db(), d);
        }
    }
    // The payment test reads through this connection what the main window has written, so both
    // have to work on the same account set.
    DbConnection& db() { return dm->ADOConnection1(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(SupplierAccountUiTest, PaymentFromTheSummarySpreadsOverTheTickedReceipts)
{
    // The command has to be registered before screens().run() can find it by its name.
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    ASSERT_TRUE(screens().run("Purchase.AdvShapeButton4"));
    auto* fk = qobject_cast<TF_FK*>(screens().FindForm("F_FK"));
    ASSERT_TRUE(fk);
    fk->CheckBox1->click();  // 显示所有账务 runs the query
    ASSERT_EQ(fk->summary->rowCount(), 1);
    fk->summary->setCurrent(0);
    EXPECT_TRUE(fk->supplierCaption->text().endsWith(QStringLiteral("  查询时间：所有时间")));
    EXPECT_EQ(fk->supplierDocs->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_FK.png"));

    // One Yes is queued for the question the document asks before it saves.
    msgs.answers = {true};
    // The expectations in the handler run only if the dialog opens; this flag makes the test fail
    // when it does not.
    bool shown = false;
    whenModal("F_FK_FKD", [&](QWidget* d) {
        auto* dlg = static_cast<TF_FK_FKD*>(d);
        shown = true;
        EXPECT_EQ(dlg->AdvEdit1->text(), QStringLiteral("供货商1"));
        EXPECT_EQ(dlg->qkLabel->text(), QStringLiteral("150.00"));
        EXPECT_EQ(dlg->DBGridEh1->rowCount(), 2);
        dlg->AdvEdit4->setValue(Money(100));
        // Setting a value from code does not end an edit as leaving the field does, so the signal
        // is sent by hand to make the document take the amount over.
        emit dlg->AdvEdit4->editingFinished();
        dlg->AdvEdit5->setValue(Money(30));
        emit dlg->AdvEdit5->editingFinished();
        // 100 paid and 30 discount give 130 to spread. RK1 comes first and takes its full 100, RK2
        // gets the other 30 of its 50, and 20 stays open.
        dlg->CheckBox2->click();  // all receipts, in list order
        EXPECT_EQ(dlg->countLabel->text(), QStringLiteral("共选择了2个单据"));
        dlg->AdvComboBox3->setCurrentText(QStringLiteral("现金"));
        dlg->AdvComboBox2->setCurrentIndex(dlg->AdvComboBox2->findText(QStringLiteral("李四")));
        dlg->CheckBox1->setChecked(false);
        EXPECT_TRUE(saveScreenshot(dlg, "purchasing_F_FK_FKD.png"));
        dlg->Button1->click();
    });
    fk->payButton->click();
    EXPECT_TRUE(shown);
    // Fk_je holds the money paid without the discount, hence 100 over both receipts. SF_je of RK2
    // shows what was settled there, discount included.
    EXPECT_EQ(db().scalar("select mvalue(sum(Fk_je)) from GhsFk where FkTo_ID in ('RK1','RK2')").toMoney(), Money(100));
    EXPECT_EQ(db().scalar("select SF_je from PJ_RK where id = 'RK2'").toMoney(), Money(30));
    fk->summary->setCurrent(0);
    EXPECT_EQ(fk->summary->currentValue("je").toMoney(), Money(20));

    // The ledger and the payment history of the first receipt.
    fk->tabs->setCurrentIndex(1);
    // The period has to reach back before March 2024, or the receipts would be missing from the
    // ledger. Its three rows are the two receipts and the payment.
    fk->frame->DateTimePicker1->setDate(QDate(2000, 1, 1));
    fk->frame->BitBtn1->click();
    ASSERT_EQ(fk->ledger->rowCount(), 3);
    // The loop ends with RK1 as the current row. The goods grid and showHistory() both go by that
    // row.
    for (int r = 0; r < fk->ledger->rowCount(); ++r) {
        fk->ledger->setCurrent(r);
        if (fk->ledger->currentValue("id").toString() == "RK1") break;
    }
    EXPECT_EQ(fk->goods->rowCount(), 1);
    EXPECT_TRUE(saveScreenshot(&w, "purchasing_F_FK_ledger.png"));
    bool history = false;
    whenModal("F_FK_Procedure", [&](QWidget* d) {
        history = true;
        auto* dlg = static_cast<TF_FK_Procedure*>(d);
        EXPECT_EQ(dlg->DBGridEh1->rowCount(), 1);
        EXPECT_TRUE(saveScreenshot(dlg, "purchasing_F_FK_Procedure.png"));
        // Closes the history, as showHistory() does not return before that.
        dlg->reject();
    });
    fk->showHistory();
    EXPECT_TRUE(history);
}

TEST_F(SupplierAccountUiTest, ChecksOfThePaymentDocumentSaveNothing)
{
    TF_FK_FKD dlg(db());
    dlg.setProvider("00001");
    // The checks run in a fixed order: the settlement is asked for before the amounts are looked
    // at, so each click shows just the next message.
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), QStringLiteral("请选择付款方式！"));
    dlg.AdvComboBox3->setCurrentText(QStringLiteral("现金"));
    dlg.AdvComboBox2->setCurrentIndex(0);
    dlg.Button1->click();
    EXPECT_EQ(msgs.last(), QStringLiteral("付款金额与优惠金额不能同时为零！"));
    // Answered No: nothing written.
    dlg.AdvEdit4->setValue(Money(10));
    msgs.answers = {false};
    dlg.Button1->click();
    // dj_zt = 3 marks payments in PJ_RK, so the two receipts of SetUp do not count.
    EXPECT_EQ(db().scalar("select count(*) from PJ_RK where dj_zt = 3").toInt(), 0);
}

// Rejects the next print dialog; `seen` tells whether one came up.
void rejectPrintDialog(bool& seen)
{
    // The print dialog runs its own event loop, in which a timer still fires; that is how it can
    // be reached while the click waits. Timer and clock live on the heap because this function
    // returns long before they are done. The caller's `seen` must stay alive until the dialog is
    // rejected or five seconds have passed.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=, &seen] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            d->reject();
        } else if (clock->elapsed() < 5000) {
            // No print dialog yet: look again in 10 ms. After five seconds the search ends and
            // `seen` stays as it was.
            return;
        }
        timer->stop();
        // The timer is in the middle of its own signal here, so it is deleted later and not at
        // once. The clock can go now, as the stopped timer will not call again.
        timer->deleteLater();
        delete clock;
    });
    timer->start(10);
}

TEST_F(SupplierAccountUiTest, AnotherSupplierChosenInThePaymentDocument)
{
    // 供货商2 owes on one receipt and has 20 of a prepayment deducted.
    ShopHistory::Document d;
    d.id = QStringLiteral("RK3");
    d.dateTime = QStringLiteral("2024-03-05 10:00:00");
    d.warehouse = QStringLiteral("仓库1");
    d.partnerId = QStringLiteral("00002");
    d.partnerName = QStringLiteral("供货商2");
    d.lines = {{QStringLiteral("P000002"), Money(80), Money(1), Money(1), QString()}};
    ShopHistory::postPurchase(db(), d);
    // The deduction is written on the receipt alone. Of its 80 only 60 can still be paid, while
    // the supplier's balance stays at 80.
    db().execute("update PJ_RK set YFK_JE = :v0 where id = 'RK3'", {Money(20)});

    TF_FK_FKD dlg(db());
    dlg.show();
    dlg.setProvider("00001");
    // Ticks the row through the model, as a click on its check box would.
    dlg.DBGridEh1->model()->setData(dlg.DBGridEh1->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(dlg.countLabel->text(), QStringLiteral("共选择了1个单据"));
    // Cancel keeps the supplier and its ticks.
    bool picker = false;
    whenModal("F_SelectGhs", [&](QWidget* w) {
        picker = true;
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(dlg.AdvEdit1, Qt::LeftButton);
    EXPECT_TRUE(picker);
    EXPECT_EQ(dlg.AdvEdit1->text(), QStringLiteral("供货商1"));
    EXPECT_EQ(dlg.allocation().tickedCount(), 1);

    // Everything is ticked for the first supplier so that the change below has something to reset:
    // ticks, the box itself and the amount must not carry over.
    dlg.CheckBox2->setChecked(true);
    whenModal("F_SelectGhs", [&](QWidget* w) {
        auto* p = static_cast<TF_SelectGhs*>(w);
        // The row is looked up by supplier code, so the test does not depend on the order of the
        // list.
        p->DBGridEh1->setCurrent(p->DBGridEh1->model()->findRow("Provide_id", Value(QStringLiteral("00002"))));
        p->SpeedButton1->click();
    });
    dlg.SpeedButton1->click();
    EXPECT_EQ(dlg.AdvEdit1->text(), QStringLiteral("供货商2"));
    EXPECT_EQ(dlg.yfLabel->text(), QStringLiteral("80.00"));
    EXPECT_EQ(dlg.yfkLabel->text(), QStringLiteral("20.00"));
    EXPECT_EQ(dlg.qkCaption->text(), QStringLiteral("我方欠款："));
    EXPECT_EQ(dlg.qkLabel->text(), QStringLiteral("80.00"));
    ASSERT_EQ(dlg.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(dlg.DBGridEh1->model()->value(0, QStringLiteral("T_QK_je")).toMoney(), Money(60));
    EXPECT_EQ(dlg.countLabel->text(), QStringLiteral("共选择了0个单据"));
    EXPECT_FALSE(dlg.CheckBox2->isChecked());
    EXPECT_EQ(dlg.AdvEdit4->value(), Money());

    // Paid for the new supplier; the voucher goes through the print dialog.
    dlg.AdvEdit4->setValue(Money(60));
    emit dlg.AdvEdit4->editingFinished();
    dlg.DBGridEh1->model()->setData(dlg.DBGridEh1->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    dlg.AdvComboBox3->setCurrentText(QStringLiteral("现金"));
    dlg.AdvComboBox2->setCurrentIndex(dlg.AdvComboBox2->findText(QStringLiteral("李四")));
    dlg.AdvEdit6->setText(QStringLiteral("三月货款"));
    dlg.CheckBox1->setChecked(true);
    EXPECT_TRUE(saveScreenshot(&dlg, "purchasing_F_FK_FKD_supplier.png"));
    msgs.answers = {true};
    // With a printer the print dialog asks where; with none the preview shows.
    bool printDialog = false;
    // Makes the result independent of the machine: the print dialog comes up even where no printer
    // is installed. The check is static and is therefore reset after the click.
    ReportHost::setPrinterCheck([] { return true; });
    rejectPrintDialog(printDialog);
    dlg.Button1->click();
    ReportHost::setPrinterCheck({});
    EXPECT_TRUE(printDialog);
    // The print dialog was rejected, yet the payment is saved; printing comes after it and cannot
    // undo it. The queries below need this id.
    ASSERT_FALSE(dlg.savedId().isEmpty());
    EXPECT_EQ(db().scalar("select Provide_id from PJ_RK where id = :v0", {dlg.savedId()}).toString(), QStringLiteral("00002"));
    EXPECT_EQ(db().scalar("select Fk_je from GhsFk where Fk_ID = :v0 and FkTo_ID = 'RK3'", {dlg.savedId()}).toMoney(), Money(60));
    // RK1 was ticked before the supplier changed and must have received nothing.
    EXPECT_EQ(db().scalar("select SF_je from PJ_RK where id = 'RK1'").toMoney(), Money());

    ReportHost host;
    // The voucher is filled from the stored payment by its id, so these values also prove what was
    // saved.
    dlg.setUpVoucher(host, dlg.savedId());
    EXPECT_EQ(host.kind(), QStringLiteral("fkd"));
    const std::pair<const char*, QString> expected[] = {
        {"收款单位", QStringLiteral("供货商2")}, {"金额小写", QStringLiteral("￥60.00")}, {"金额大写", QStringLiteral("陆拾元整")},
        {"附加内容", QStringLiteral("三月货款")}, {"经办人", QStringLiteral("李四")},    {"结算方式", QStringLiteral("现金")},
        {"操作员", QStringLiteral("admin")},      {"单号", dlg.savedId()}};
    for (const auto& [name, value] : expected) {
        const QString* v = host.data().variable(QString::fromUtf8(name));
        // Stops before a missing variable is read through a null pointer, and names it.
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(*v, value) << name;
    }
}

TEST_F(SupplierAccountUiTest, DesignButtonOpensTheDesignerOnThePaymentTemplate)
{
    TF_FK_FKD dlg(db());
    // Lives outside the handler because the designer is gone when the click returns. If it never
    // opened, the title stays empty and the check fails.
    QString title;
    whenModal("F_ReportDesigner", [&](QWidget* w) {
        title = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    });
    dlg.Button3->click();
    EXPECT_TRUE(title.contains(QStringLiteral("fkd.rmf"))) << title.toStdString();
}

}  // namespace

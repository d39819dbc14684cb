// The purchase document query through Qt Test: opened by its hub command over
// a receipt and a return, its four views, their drill-downs and reprints,
// and the reverse posting and deletion of view 1's document.

#include "StartupUiSupport.h"

#include "SalesUiFixture.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "goods/ui/LineDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ReverseDialogs.h"
#include "purchasing/PurchaseCorrections.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/ui/PurchaseQueryScreen.h"
#include "purchasing/ui/PurchaseReportFrame.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The sales fixture's receipt RK1 (SN1, SN2 at 700, thirty P000001 at 5)
// and the return CT1 of two P000001 at 5, both of March 2024.
class PurchaseQueryUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        setPeriodToday([] { return QDate(2024, 3, 20); });
        // The return in the unit RK1 stored, so that both share a summary row.
        const QString unit = db().scalar("select T_P_Unit from StockChange where id = 'RK1' and P_ID = 'P000001'").toString();
        db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                 {"CT1", "P000001", Money(2), Money(5), "admin", QString(), unit, QString(), QString(), Money(1), QString(), QString(),
                  QString(), 0});
        Purchasing::PurchaseSheet s;
        s.id = "CT1";
        s.date = QDate(2024, 3, 7);
        s.time = "09:00:00";
        s.supplierId = "00001";
        s.supplierName = "供货商1";
        s.warehouse = "仓库1";
        s.settlement = "现金";
        s.operatorName = "admin";
        s.payable = s.paid = Money(10);
        const auto r = Purchasing::postReturn(db(), s, {}, {});
        ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    }
    void TearDown() override
    {
        ReportHost::setPreviewHook({});
        setPeriodToday(nullptr);
        SalesUiFixture::TearDown();
    }
    Money stockOf(const char* goods)
    {
        return db().scalar("select Part_SL from Stock where P_ID = :v0 and W_Name = '仓库1'", {goods}).toMoney();
    }
    static void march(TF_P_RKTH& q)
    {
        q.frame()->DateTimePicker1->setDate(QDate(2024, 3, 1));
        q.frame()->DateTimePicker2->setDate(QDate(2024, 3, 31));
    }
    static QString shown(DataGrid* g, int row, const char* field)
    {
        for (int c = 0; c < int(g->columns().size()); ++c)
            if (g->columns()[size_t(c)].field == QLatin1String(field))
                return g->model()->data(g->model()->index(row, c)).toString();
        return QStringLiteral("<no column>");
    }
    static int rowOf(DataGrid* g, const char* field, const QString& value)
    {
        for (int i = 0; i < g->rowCount(); ++i) {
            g->setCurrent(i);
            if (g->currentValue(QString::fromLatin1(field)).toString() == value) return i;
        }
        return -1;
    }
    static void menuItem(DataGrid* g, const char* text)
    {
        for (QMenu* m : g->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->text() == QString::fromUtf8(text)) {
                    a->trigger();
                    return;
                }
        ADD_FAILURE() << "no menu item " << text;
    }
    static void doubleClick(DataGrid* g, int row)
    {
        g->setCurrent(row);
        const QRect r = g->view()->visualRect(g->view()->model()->index(row, 2));
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
    }
};

}  // namespace

TEST_F(PurchaseQueryUiTest, TheFourViewsTheirDrillDownsAndReprints)
{
    registerMainCommands();
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    ASSERT_TRUE(screens().run("Purchase.AdvShapeButton3"));
    auto* q = qobject_cast<TF_P_RKTH*>(screens().FindForm("F_P_RKTH"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->windowTitle(), "进退货查询");
    // The menu's 采购单据查询 brings the same screen to the front.
    QAction* item = nullptr;
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == "采购单据查询") item = a;
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(screens().FindForm("F_P_RKTH"), q);
    // It opens on today with nothing queried.
    EXPECT_EQ(q->frame()->DateTimePicker1->date(), QDate(2024, 3, 20));
    EXPECT_EQ(q->DBGridEh1->rowCount(), 0);
    EXPECT_EQ(q->ComboBox1->currentText(), "所有分店");
    EXPECT_EQ(q->ComboBox2->currentText(), "所有仓库");
    EXPECT_EQ(q->ComboBox3->currentText(), "所有员工");

    march(*q);
    q->frame()->BitBtn1->click();
    ASSERT_EQ(q->DBGridEh1->rowCount(), 2);
    q->DBGridEh1->setCurrent(0);
    EXPECT_EQ(q->DetailId->text(), "CT1");
    EXPECT_EQ(shown(q->DBGridEh1, 0, "YF_je"), "-10.00");
    EXPECT_EQ(shown(q->DBGridEh1, 0, "Date_Time"), "2024-03-07 09:00:00");
    ASSERT_EQ(q->DBGridEh2->rowCount(), 1);
    EXPECT_EQ(shown(q->DBGridEh2, 0, "sl"), "2");
    EXPECT_EQ(shown(q->DBGridEh2, 0, "zje"), "10.00");
    q->DBGridEh1->setCurrent(1);
    EXPECT_EQ(q->DetailId->text(), "RK1");
    EXPECT_EQ(q->DBGridEh2->rowCount(), 3);
    EXPECT_TRUE(saveScreenshot(&w, "F_P_RKTH_documents.png"));

    // Reprints: a receipt by the receipt print, a return by the return's.
    QStringList kinds;
    ReportHost::setPreviewHook([&](TF_ReportPreview&) { kinds << w.RMReport1->kind(); });
    doubleClick(q->DBGridEh1, 1);
    q->DBGridEh1->setCurrent(0);
    q->SpeedButton3->click();
    EXPECT_EQ(kinds, QStringList({"rkd", "thd"}));

    // 查看本单明细: the flow of that number.
    q->DBGridEh1->setCurrent(1);
    menuItem(q->DBGridEh1, "查看本单明细");
    EXPECT_EQ(q->PageControl1->currentIndex(), 2);
    EXPECT_EQ(q->frame()->AdvEdit1->text(), "RK1");
    EXPECT_EQ(q->DBGridEh4->rowCount(), 3);
    EXPECT_FALSE(q->SpeedButton5->isEnabled());
    // F4 in the flow reprints the current line's document.
    kinds.clear();
    q->DBGridEh4->setCurrent(0);
    QTest::keyClick(q->DBGridEh4->view(), Qt::Key_F4);
    EXPECT_EQ(kinds, QStringList({"rkd"}));

    // The whole flow, newest first, a return negative; then its screenshot.
    q->frame()->AdvEdit1->clear();
    q->frame()->BitBtn1->click();
    ASSERT_EQ(q->DBGridEh4->rowCount(), 4);
    EXPECT_EQ(shown(q->DBGridEh4, 0, "id"), "CT1");
    EXPECT_EQ(shown(q->DBGridEh4, 0, "sl"), "-2");
    EXPECT_EQ(shown(q->DBGridEh4, 0, "zje"), "-10.00");
    EXPECT_TRUE(saveScreenshot(&w, "F_P_RKTH_flow.png"));
    // A double click on a line looks for its goods.
    doubleClick(q->DBGridEh4, 0);
    EXPECT_EQ(q->frame()->AdvEdit1->text(), "P000001");
    EXPECT_EQ(q->DBGridEh4->rowCount(), 2);

    // Summary: one row a goods; a double click goes to its lines.
    q->frame()->AdvEdit1->clear();
    q->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(q->DBGridEh3->rowCount(), 0);  // switching pages does not query
    q->frame()->BitBtn1->click();
    ASSERT_EQ(q->DBGridEh3->rowCount(), 2);
    const int acc = rowOf(q->DBGridEh3, "P_ID", "P000001");
    ASSERT_GE(acc, 0);
    EXPECT_EQ(shown(q->DBGridEh3, acc, "rksl"), "28");
    EXPECT_EQ(shown(q->DBGridEh3, acc, "rkje"), "5.00");
    EXPECT_EQ(shown(q->DBGridEh3, acc, "zje"), "140.00");
    EXPECT_TRUE(saveScreenshot(&w, "F_P_RKTH_summary.png"));
    kinds.clear();
    q->SpeedButton3->click();  // no document behind a summary
    EXPECT_TRUE(kinds.isEmpty());
    doubleClick(q->DBGridEh3, acc);
    EXPECT_EQ(q->PageControl1->currentIndex(), 2);
    EXPECT_EQ(q->DBGridEh4->rowCount(), 2);

    // Category table: the return positive under 退货; a double click does
    // nothing.
    q->frame()->AdvEdit1->clear();
    q->PageControl1->setCurrentIndex(3);
    q->frame()->BitBtn1->click();
    ASSERT_EQ(q->DBGridEh5->rowCount(), 2);
    const int cat = rowOf(q->DBGridEh5, "splx", "类别2");
    ASSERT_GE(cat, 0);
    EXPECT_EQ(shown(q->DBGridEh5, cat, "jhsl"), "30");
    EXPECT_EQ(shown(q->DBGridEh5, cat, "thsl"), "2");
    EXPECT_EQ(shown(q->DBGridEh5, cat, "thje"), "10.00");
    EXPECT_EQ(shown(q->DBGridEh5, cat, "zje"), "140.00");
    EXPECT_TRUE(saveScreenshot(&w, "F_P_RKTH_category.png"));
    doubleClick(q->DBGridEh5, cat);
    EXPECT_EQ(q->PageControl1->currentIndex(), 3);
    EXPECT_TRUE(q->frame()->AdvEdit1->text().isEmpty());
    // F2 exports the page shown.
    const QString file = home.file("fl");
    setSaveFileNameProvider([&](QWidget*) { return file; });
    QTest::keyClick(q->DBGridEh5->view(), Qt::Key_F2);
    setSaveFileNameProvider({});
    EXPECT_TRUE(QFile::exists(file + ".xls"));
    EXPECT_EQ(msgs.last(), "导出完成！");

    // A supplier typed in part finds nothing.
    q->PageControl1->setCurrentIndex(0);
    q->frame()->AdvEditBtn2->setText("供货商");
    q->frame()->BitBtn1->click();
    EXPECT_EQ(q->DBGridEh1->rowCount(), 0);
    EXPECT_TRUE(q->DetailId->text().isEmpty());
    EXPECT_EQ(q->DBGridEh2->rowCount(), 0);
    // Esc leaves.
    QApplication::setActiveWindow(&w);
    q->DBGridEh1->view()->setFocus();
    QTest::keyClick(q->DBGridEh1->view(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screens().FindForm("F_P_RKTH"));
}

TEST_F(PurchaseQueryUiTest, BoxesQueryAndCorrectionsAskFirst)
{
    TF_P_RKTH q(db());
    q.resize(1200, 640);
    q.show();
    march(q);
    q.frame()->BitBtn1->click();
    ASSERT_EQ(q.DBGridEh1->rowCount(), 2);
    // Choosing a warehouse queries at once.
    q.ComboBox2->setCurrentIndex(q.ComboBox2->findText("仓库2"));
    emit q.ComboBox2->activated(q.ComboBox2->currentIndex());
    EXPECT_EQ(q.DBGridEh1->rowCount(), 0);
    q.ComboBox2->setCurrentIndex(0);
    emit q.ComboBox2->activated(0);
    ASSERT_EQ(q.DBGridEh1->rowCount(), 2);
    q.DBGridEh1->setCurrent(1);
    const auto count = [&] { return db().scalar("select count(*) from PJ_RK").toInt(); };

    // Without the right nothing is asked.
    const QString rights = session().Popedom[size_t(Rights::Purchase)];
    for (int pos : {16, 17}) {
        QString denied = rights;
        denied[pos - 1] = QLatin1Char('0');
        session().Popedom[size_t(Rights::Purchase)] = denied;
        bool refused = false;
        whenModal("F_Popedom", [&](QWidget* d) {
            refused = true;
            static_cast<QDialog*>(d)->reject();
        });
        (pos == 16 ? q.SpeedButton5 : q.SpeedButton6)->click();
        EXPECT_TRUE(refused) << pos;
    }
    session().Popedom[size_t(Rights::Purchase)] = rights;

    // The confirmation names the supplier; 退出 or a blank reason changes
    // nothing.
    q.DBGridEh1->setCurrent(0);
    ASSERT_EQ(q.DBGridEh1->currentValue("id").toString(), "CT1");
    bool asked = false;
    whenModal("F_wx_fjz", [&](QWidget* w) {
        auto* d = static_cast<TF_wx_fjz*>(w);
        asked = true;
        EXPECT_EQ(d->Label6->text(), "供货商名称：");
        EXPECT_EQ(d->Label3->text(), "CT1");
        EXPECT_EQ(d->Label5->text(), "2024-03-07 09:00:00");
        EXPECT_EQ(d->Label7->text(), "供货商1");
        d->Button2->click();
    });
    q.SpeedButton5->click();
    EXPECT_TRUE(asked);
    whenModal("F_Delete_dj", [&](QWidget* w) {
        auto* d = static_cast<TF_Delete_dj*>(w);
        EXPECT_EQ(d->Label6->text(), "供货商1");
        EXPECT_EQ(d->Label8->text(), "仓库1");
        d->Button1->click();  // no reason: refused, the dialog stays
        EXPECT_EQ(msgs.last(), "请输入删除原因！");
        d->Button2->click();
    });
    q.SpeedButton6->click();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(q.DBGridEh1->rowCount(), 2);

    // Reverse posting of the return: view 1's last query runs again as it
    // ran, not with the boxes as they stand now.
    q.frame()->AdvEditBtn2->setText("供货商2");
    whenModal("F_wx_fjz", [](QWidget* w) { static_cast<TF_wx_fjz*>(w)->Button1->click(); });
    q.SpeedButton5->click();
    EXPECT_EQ(msgs.last(), "反结账完成！");
    EXPECT_EQ(msgs.shown.back().caption, "系统信息");
    ASSERT_EQ(q.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(q.DBGridEh1->currentValue("id").toString(), "RK1");
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where dj_bz = '反结帐单据:CT1' and Zt = 3 and Savezt = 0").toInt(), 1);
    EXPECT_EQ(stockOf("P000001"), Money(30));

    // A receipt whose serial was sold since is refused before any dialog.
    postSaleOfSN1();
    msgs.shown.clear();
    q.SpeedButton6->click();  // no dialog is answered: one would hang here
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("下列串号的库存已经变动，不能删除：")) << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(msgs.shown[0].text.contains("SN1"));
    EXPECT_EQ(msgs.shown[0].caption, "系统信息");
    EXPECT_EQ(q.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(PurchaseQueryUiTest, DeletionWithAReasonLeavesAClosedRecord)
{
    TF_P_RKTH q(db());
    q.show();
    march(q);
    q.frame()->BitBtn1->click();
    ASSERT_EQ(q.DBGridEh1->rowCount(), 2);
    q.DBGridEh1->setCurrent(0);  // CT1
    whenModal("F_Delete_dj", [](QWidget* w) {
        auto* d = static_cast<TF_Delete_dj*>(w);
        d->Memo1->setPlainText("录错数量");
        d->Button1->click();
    });
    q.SpeedButton6->click();
    EXPECT_EQ(msgs.last(), "删除单据完成！");
    ASSERT_EQ(q.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(q.DBGridEh1->currentValue("id").toString(), "RK1");
    EXPECT_EQ(q.DetailId->text(), "RK1");
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where dj_bz = '删除单据:CT1' and Savezt = 1").toInt(), 1);
    EXPECT_EQ(db().scalar("select Content from UseLog order by rowid desc limit 1").toString(),
              "删除单据：单号[CT1],单据总额-10元,删除原因：录错数量");
}

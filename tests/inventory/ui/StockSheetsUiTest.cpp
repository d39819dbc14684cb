// The stock hub's sheets and queries through Qt Test inside the main
// window: a serial transfer entered by its serial and posted with F5, a
// damage and an overage, both queries, the document preview.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "inventory/ui/StockQueryScreens.h"
#include "inventory/ui/StockSheets.h"
#include "kit/ui/DataGrid.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "goods/ui/LineDialogs.h"
#include "goods/ui/GoodsPickers.h"
#include <QTableWidget>
#include <QPushButton>
#include "kit/ui/EditBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QtTest>

namespace {

// Returns the text of a PDF by having pdftotext write it to standard output, with the layout kept.
// The marker is returned when the tool does not finish within 20 seconds, and also when it cannot
// be started, as waitForFinished fails in both cases. The marker is not empty, so a caller's check
// for empty text passes; the checks for the expected words then fail and print it.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(20000)) return "<pdftotext hung>";
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Opens each sheet from the hub of a real main window, fills it, posts it and compares the grids
// with the tables. 仓库1 starts with two serial handsets bought at 700 and 30 of P000001 bought at
// 5; 仓库2 starts empty, so what is found there was brought by a test. Some lines are written
// straight to the sheet's working table with p_Insert_Table and shown with OpenPJ, which spares
// the goods picker where it is not the subject.
class StockSheetsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        w = std::make_unique<TForm1>(&chooser);
        w->resize(1100, 760);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The sheets' keys are shortcuts of the active window.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The connection belongs to the window's data module, so this has to follow the window's
        // creation. The old goods and warehouses go before the new master data is made.
        DbConnection& d = db();
        d.execute("delete from PartBasic");
        d.execute("delete from Part_Class where Child_Num <> '00000001'");
        d.execute("delete from WareBasic");
        d.execute("delete from Users where id = '02'");
        d.execute("delete from Settlement");
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 2;
        size.customers = 1;
        size.suppliers = 1;
        ShopHistory::createMasterData(d, size);
        d.execute("insert into PersonnelBasic(Personnel_Name,Personnel_Stop) values('张三',0)");
        ShopHistory::Document doc;
        doc.id = "RK1";
        // A fixed day in the past keeps the opening purchase apart from the sheets, which are
        // numbered by today's date.
        doc.dateTime = "2024-03-05 10:00:00";
        doc.warehouse = "仓库1";
        doc.partnerId = "00001";
        doc.partnerName = "供货商1";
        for (const char* sn : {"861234567890001", "861234567890002"}) doc.lines.push_back({"P000000", Money(1), Money(700), Money(1), sn});
        doc.lines.push_back({"P000001", Money(30), Money(5), Money(1), ""});
        ShopHistory::postPurchase(d, doc);
        session().UseWareList = QStringList{"仓库1", "仓库2"};
    }
    void TearDown() override
    {
        // The hook is set through a static call and captures locals of the test, so it has to be
        // removed before it can be called with references to variables that are gone.
        ReportHost::setPreviewHook({});
        w.reset();
        StartupFixture::TearDown();
    }
    DbConnection& db() { return w->dm()->ADOConnection1(); }
    // Clicks a control of the stock hub and returns the screen registered under the form name, or
    // null if it is not there or is not a T. Callers assert the result first.
    template <typename T>
    T* open(const char* control, const char* form)
    {
        w->F_KC1->control(QString::fromLatin1(control))->click();
        return dynamic_cast<T*>(screens().FindForm(QString::fromLatin1(form)));
    }
    // A text that is not in the list gives index -1, which clears the box instead of keeping the
    // earlier choice.
    static void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

    std::unique_ptr<TForm1> w;
};

TEST_F(StockSheetsUiTest, HubTransferBySerialPostedWithF5IsListedOnBothSides)
{
    // Rights fail closed: a stock rights string too short for position 1.
    session().Popedom[Rights::Kc] = "";
    bool prompted = false;
    // The flag proves that the prompt came up; without it a click that does nothing would look the
    // same as a refusal.
    whenModal("F_Popedom", [&](QWidget* d) {
        prompted = true;
        d->close();
    });
    w->F_KC1->control("AdvShapeButton1")->click();
    EXPECT_TRUE(prompted);
    EXPECT_EQ(screens().FindForm("F_KC_Change"), nullptr);
    // The rights are given back, since the rest of the test needs the screens to open.
    session().Popedom[Rights::Kc] = Rights::allRights()[3];

    auto* sheet = open<TF_KC_Change>("AdvShapeButton1", "F_KC_Change");
    ASSERT_TRUE(sheet);
    // Opening the screen also records it in Often, under the button's name and its caption.
    EXPECT_EQ(db().scalar("select count(*) from Often where Form='KC' and Sender='AdvShapeButton1' and Caption='库存调拔'").toInt(), 1);
    const QString id = sheet->sheetId();
    EXPECT_EQ(id, "DB" + QDate::currentDate().toString("yyyyMMdd") + "01-0001");
    // The box switches the form between two sets of fields. Off, it shows the AdvComboBox4 used
    // for the receiving warehouse below and hides AdvComboBox3 and Edit1.
    sheet->CheckBox2->setChecked(false);
    EXPECT_TRUE(sheet->AdvComboBox4->isVisible());
    EXPECT_FALSE(sheet->AdvComboBox3->isVisible());
    EXPECT_FALSE(sheet->Edit1->isVisible());

    // No sending warehouse: the serial box refuses.
    QTest::keyClicks(sheet->Edit6, "0001");
    QTest::keyClick(sheet->Edit6, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "请先选择发货仓库！");
    choose(sheet->AdvComboBox1, "仓库1");
    // The same warehouse on both sides, on purpose: the first F5 has to refuse it.
    choose(sheet->AdvComboBox4, "仓库1");
    choose(sheet->AdvComboBox2, "张三");
    // A part of the serial is enough.
    QTest::keyClicks(sheet->Edit6, "890001");
    QTest::keyClick(sheet->Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(sheet->DBGridEh1->currentValue("CH").toString(), "861234567890001");
    EXPECT_EQ(sheet->DBGridEh1->currentValue("dj").toMoney(), Money());  // transfer lines carry price 0
    // The line was found in 仓库1, so with a line on the sheet the sending warehouse can no longer
    // be changed.
    EXPECT_FALSE(sheet->AdvComboBox1->isEnabled());
    sheet->Edit8->setText("调往分店");

    QTest::keyClick(sheet, Qt::Key_F5);
    EXPECT_EQ(msgs.last(), "发货仓库与收货仓库不能相同！");
    // The refused sheet kept its line, so correcting the warehouse is enough to post it.
    choose(sheet->AdvComboBox4, "仓库2");
    EXPECT_TRUE(saveScreenshot(w.get(), "F_KC_Change.png"));
    QTest::keyClick(sheet, Qt::Key_F5);
    // One line makes two movements, one out of 仓库1 and one into 仓库2; the receiving one has Zt 8.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = :v0", {id}).toInt(), 2);
    EXPECT_EQ(db().scalar("select W_Name from StockChange where id = :v0 and Zt = 8", {id}).toString(), "仓库2");
    EXPECT_EQ(sheet->DBGridEh1->rowCount(), 0);
    // After posting the form is empty and has moved on to the next number of the day.
    EXPECT_EQ(sheet->sheetId(), "DB" + QDate::currentDate().toString("yyyyMMdd") + "01-0002");

    auto* query = open<TF_KC_ChangeCX>("Label1", "F_KC_ChangeCX");
    ASSERT_TRUE(query);
    // The screen was opened with Label1, yet it is recorded under AdvShapeButton8, so both ways in
    // share one entry.
    EXPECT_EQ(db().scalar("select count(*) from Often where Form='KC' and Sender='AdvShapeButton8' and Caption='调拔查询'").toInt(), 1);
    ASSERT_EQ(query->DBGridEh1->rowCount(), 2);
    QStringList sides;
    for (int r = 0; r < 2; ++r) {
        query->DBGridEh1->setCurrent(r);
        sides << query->DBGridEh1->currentValue("ztsm").toString();
        // The line was entered at price 0, but the query values both sides at 700, the price the
        // handset was bought at.
        EXPECT_EQ(query->DBGridEh1->currentValue("zje").toMoney(), Money(700));
    }
    // Sorted, so the grid's order does not matter. The expected list is in character order, in
    // which 入 comes before 出.
    sides.sort();
    EXPECT_EQ(sides, QStringList({"调拔入库", "调拔出库"}));
    choose(query->AdvComboBox4, "仓库2");
    query->SpeedButton6Click();
    ASSERT_EQ(query->DBGridEh1->rowCount(), 1);
    EXPECT_EQ(query->DBGridEh1->currentValue("ztsm").toString(), "调拔入库");
    EXPECT_TRUE(saveScreenshot(w.get(), "F_KC_ChangeCX.png"));
    // 查看单据: the transfer's template with both warehouses.
    QString text;
    // The hook receives the preview that F4 opens. Exporting to a PDF and reading it back checks
    // what would be printed, not just that a preview came up.
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        const QString pdf = home.file("dbd.pdf");
        ASSERT_TRUE(p.exportPdfTo(pdf));
        text = pdfText(pdf);
    });
    // The document shown is that of the current row, here the receiving side left by the filter.
    QTest::keyClick(query, Qt::Key_F4);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(id)) << text.toStdString();
    EXPECT_TRUE(text.contains("仓库2")) << text.toStdString();
}

TEST_F(StockSheetsUiTest, DamageAndOverageSheetsAndTheirQuery)
{
    auto* bs = open<TF_Bsd>("AdvShapeButton2", "F_Bsd");
    ASSERT_TRUE(bs);
    bs->CheckBox2->setChecked(false);
    EXPECT_EQ(bs->windowTitle(), "报损单");
    choose(bs->AdvComboBox1, "仓库1");
    choose(bs->AdvComboBox2, "张三");
    bs->Edit6->setText("890002");
    // This enters the second handset by a part of its serial. No price is given, so the line takes
    // the retail price, as the amount further down shows.
    QTest::keyClick(bs->Edit6, Qt::Key_Return);
    // The values are bound by position: 3 of P000001 at 8, with the remark that the preview has to
    // print. The sheet's own number ties the line to it.
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {bs->sheetId(), "P000001", Money(3), Money(8), "admin", QString("破损"), "个", QString(), QString(), Money(1), QString(),
              QString(), QString(), 0});
    // The line went into the table behind the form's back, so the grid has to be loaded again.
    bs->OpenPJ();
    ASSERT_EQ(bs->DBGridEh1->rowCount(), 2);
    EXPECT_TRUE(saveScreenshot(w.get(), "F_Bsd.png"));
    // Kept before SaveSheet, since the form takes a new number once it has posted.
    const QString damageId = bs->sheetId();
    EXPECT_TRUE(bs->SaveSheet());
    // One movement for each of the two lines, both under the sheet's number.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = :v0 and Zt = 9", {damageId}).toInt(), 2);

    auto* by = open<TF_Byd>("AdvShapeButton3", "F_Byd");
    ASSERT_TRUE(by);
    by->CheckBox2->setChecked(false);
    EXPECT_FALSE(by->Edit6->isVisible());
    choose(by->AdvComboBox1, "仓库2");
    choose(by->AdvComboBox2, "张三");
    // The overage form hides its serial box, so the line with the unknown serial is written
    // directly.
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {by->sheetId(), "P000000", Money(1), Money(650), "admin", QString(), "台", QString(), QString(), Money(1),
              QString("869999999999999"), QString(), QString(), 0});
    by->OpenPJ();
    EXPECT_TRUE(saveScreenshot(w.get(), "F_Byd.png"));
    EXPECT_TRUE(by->SaveSheet());
    // The overage has put the new serial into 仓库2, where its first six digits now find it.
    EXPECT_EQ(db().select("exec p_S_SpTm :P_Tm,:W_Name", {"869999", "仓库2"}).rowCount(), 1);

    auto* query = open<TF_BsByCX>("Label2", "F_BsByCX");
    ASSERT_TRUE(query);
    // One row for the damage and one for the overage, although they have three lines together.
    ASSERT_EQ(query->DBGridEh1->rowCount(), 2);
    choose(query->AdvComboBox2, "报损单");
    query->SpeedButton6Click();
    ASSERT_EQ(query->DBGridEh1->rowCount(), 1);  // the two-line damage is one row
    // One handset and 3 of P000001 make 4.
    EXPECT_EQ(query->DBGridEh1->currentValue("zsl").toMoney(), Money(4));
    const Money retail = db().scalar("select P_RetailPrice from PartBasic where P_ID = 'P000000'").toMoney();
    // The handset at its retail price plus 3 * 8 = 24. The retail price is read from the table, so
    // the check does not depend on the created master data.
    EXPECT_EQ(query->DBGridEh1->currentValue("zje").toMoney(), retail + Money(24));  // at the line prices
    EXPECT_TRUE(saveScreenshot(w.get(), "F_BsByCX.png"));
    QString text;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        const QString pdf = home.file("bsd.pdf");
        ASSERT_TRUE(p.exportPdfTo(pdf));
        text = pdfText(pdf);
    });
    QTest::keyClick(query, Qt::Key_F4);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(damageId)) << text.toStdString();
    EXPECT_TRUE(text.contains("破损")) << text.toStdString();
    EXPECT_TRUE(text.contains("张三")) << text.toStdString();
}

TEST_F(StockSheetsUiTest, ADamageLineInTheAuxiliaryUnitMovesItsBaseUnits)
{
    auto* bs = open<TF_Bsd>("AdvShapeButton2", "F_Bsd");
    ASSERT_TRUE(bs);
    bs->CheckBox2->setChecked(false);
    choose(bs->AdvComboBox1, "仓库1");
    choose(bs->AdvComboBox2, "张三");
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {bs->sheetId(), "P000001", Money(1), Money(8), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(),
              QString(), 0});
    bs->OpenPJ();
    bs->DBGridEh1->setCurrent(0);
    // The unit and its factor are read from the goods, so the expected figures follow whatever the
    // master data holds.
    const Money connec = db().scalar("select Unit_Connec from PartBasic where P_ID = 'P000001'").toMoney();
    const QString aux = db().scalar("select P_A_Unit from PartBasic where P_ID = 'P000001'").toString();
    ASSERT_FALSE(aux.isEmpty());
    whenModal("F_sl", [](QWidget* w) {
        auto* d = static_cast<TF_sl*>(w);
        EXPECT_EQ(d->PriceLabel->text(), "报损单价：");
        ASSERT_EQ(d->UnitList->rowCount(), 2);
        // The second row of the unit list is the auxiliary unit; the line was entered in the base
        // unit.
        d->UnitList->setCurrentCell(1, 1);
        d->AdvEdit2->setValue(Money(2));
        d->Button1->click();
    });
    bs->SpeedButton2->click();
    EXPECT_EQ(db().scalar("select T_P_Unit from T_Table where id = :v0", {bs->sheetId()}).toString(), aux);
    // The working table keeps the quantity as entered, 2 in the auxiliary unit. The conversion
    // takes place at posting.
    EXPECT_EQ(db().scalar("select SL from T_Table where id = :v0", {bs->sheetId()}).toMoney(), Money(2));
    const Money before = db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney();
    ASSERT_TRUE(bs->SaveSheet());
    // Stock is kept in base units, so with a factor of 10, for example, the two units would take
    // 20 away.
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), before - Money(2) * connec);
}

TEST_F(StockSheetsUiTest, TheTransferPickerListsTheSendingWarehouseWithoutPrices)
{
    auto* sheet = open<TF_KC_Change>("AdvShapeButton1", "F_KC_Change");
    ASSERT_TRUE(sheet);
    // Without a sending warehouse the picker has no stock to list, so the button refuses before
    // opening it.
    sheet->SpeedButton1->click();
    EXPECT_EQ(msgs.last(), "请选择发货仓库！");
    choose(sheet->AdvComboBox1, "仓库1");
    // The checks on the picker sit inside the handler and would be skipped without a trace if it
    // did not open, so this flag is checked afterwards.
    bool shown = false;
    whenModal("F_SelectSP1", [&](QWidget* w) {
        auto* p = static_cast<TF_SelectSP1*>(w);
        shown = true;
        EXPECT_EQ(p->windowTitle(), "选择商品 当前仓库(仓库1)");
        EXPECT_EQ(p->Tag, 3);
        for (int i = 0; i < p->PageControl2->count(); ++i)
            if (p->PageControl2->tabText(i).contains("退货记录")) EXPECT_FALSE(p->PageControl2->isTabVisible(i));
        const auto& cols = p->DBGridEh3->columns();
        // Columns are found by their titles, so moving them does not disturb the check.
        for (int c = 0; c < int(cols.size()); ++c)
            if (cols[size_t(c)].title == "单价" || cols[size_t(c)].title == "总金额") EXPECT_FALSE(p->DBGridEh3->isColumnVisible(c));
        // Leaves the picker without choosing goods; the sheet must still be empty afterwards.
        p->SpeedButton3->click();
    });
    sheet->SpeedButton1->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(sheet->DBGridEh1->rowCount(), 0);
}

TEST_F(StockSheetsUiTest, ADateChangeRenumbersTheSheetAndKeepsItsLines)
{
    auto* bs = open<TF_Bsd>("AdvShapeButton2", "F_Bsd");
    ASSERT_TRUE(bs);
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {bs->sheetId(), "P000001", Money(1), Money(8), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(),
              QString(), 0});
    bs->OpenPJ();
    const QDate day = QDate::currentDate().addDays(-3);
    // The number contains the date, so another day needs another number. The line must move to it
    // as well, or the grid, which lists by number, would come up empty.
    bs->DateTimePicker1->setDate(day);
    EXPECT_EQ(bs->sheetId(), "BS" + day.toString("yyyyMMdd") + "01-0001");
    EXPECT_EQ(bs->DBGridEh1->rowCount(), 1);
    // Closing with lines asks; Yes removes them.
    msgs.answers.push_back(true);
    EXPECT_TRUE(bs->close());
    EXPECT_EQ(msgs.last(), "有商品正在进行报损是否确认要退出?");
    // The whole table is counted, so lines left under the earlier number would be noticed too.
    EXPECT_EQ(db().scalar("select count(*) from T_Table").toInt(), 0);
}

TEST_F(StockSheetsUiTest, AnOverageAsksTheManualCostBeforePostingAndACancelWritesNothing)
{
    // Under this costing method the cost is given by hand, so posting has to ask for it. P000002
    // has no stock in this fixture.
    db().execute("update PartBasic set P_Costing = '手工指定法' where P_ID = 'P000002'");
    auto* by = open<TF_Byd>("AdvShapeButton3", "F_Byd");
    ASSERT_TRUE(by);
    by->CheckBox2->setChecked(false);
    choose(by->AdvComboBox1, "仓库2");
    choose(by->AdvComboBox2, "张三");
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {by->sheetId(), "P000002", Money(4), Money(6), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(),
              QString(), 0});
    by->OpenPJ();
    // The opening purchase has written movements already, so a cancel is judged by the count
    // staying the same.
    const int moves = int(db().scalar("select count(*) from StockChange").toInt());
    whenModal("F_Cbj", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(by->SaveSheet());
    EXPECT_EQ(msgs.last(), "用户取消操作！");
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");
    EXPECT_EQ(db().scalar("select count(*) from StockChange").toInt(), moves);
    // The line stays on the sheet, and the same sheet can be posted in a second attempt.
    EXPECT_EQ(by->DBGridEh1->rowCount(), 1);

    whenModal("F_Cbj", [](QWidget* w) {
        auto* d = static_cast<TF_Cbj*>(w);
        // The dialog offers the line's price of 6 as the cost. Changing it to 5 shows below that
        // the entered value is stored and not the offer.
        EXPECT_EQ(d->AdvEdit1->value(), Money(6));
        d->AdvEdit1->setValue(Money(5));
        d->Button1->click();
    });
    EXPECT_TRUE(by->SaveSheet());
    EXPECT_EQ(db().scalar("select Part_CB from Stock where P_ID = 'P000002' and W_Name = '仓库2'").toMoney(), Money(5));
}

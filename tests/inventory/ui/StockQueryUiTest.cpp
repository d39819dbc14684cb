// The stock query and the stocktaking screen through Qt Test inside the main
// window: the tabs of the stock query with their dialogs, the cost columns
// without the right, and a stocktaking sheet made from a warehouse, counted
// in the grid and posted.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "XlsxWriter.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainWindow.h"
#include "core/Messages.h"
#include "inventory/ui/StockCorrectionScreens.h"
#include "inventory/ui/SplitBundleScreens.h"
#include "inventory/ui/StockQuery.h"
#include "kit/ui/CoreDialogs.h"
#include "inventory/ui/StocktakingScreen.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QtTest>

#include <algorithm>

// Builds a small shop with known stock, drives the stock screens in a real main window, and checks
// both what the grids show and what the tables hold afterwards. SetUp posts two purchases from
// which the expected figures derive: 仓库1 gets two serial handsets at 700, 30 of P000001 at 5 and 8
// of P000002 at 3; 仓库2 gets 6 more of P000001. Tests enter through a hub button and fetch the
// screen from the registry. A dialog's handler is registered before the call that opens it,
// because that call waits for the dialog to close.
class StockQueryUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        w = std::make_unique<TForm1>(&chooser);
        w->resize(1100, 760);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::setActiveWindow(w.get());
        // The connection comes from the window's data module, so the tables can be prepared only
        // once the window exists. Clearing them before createMasterData makes the row counts below
        // depend on the goods and warehouses created here.
        DbConnection& d = db();
        d.execute("delete from PartBasic");
        d.execute("delete from Part_Class where Child_Num <> '00000001'");
        d.execute("delete from WareBasic");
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
        // Dated today, so that the purchases fall into the current month that tab 2 lists.
        doc.dateTime = QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00";
        doc.warehouse = "仓库1";
        doc.partnerId = "00001";
        doc.partnerName = "供货商1";
        // A serial stands for one piece, so two handsets take two lines of quantity 1. Goods
        // counted by quantity leave the serial empty.
        for (const char* sn : {"861234567890001", "861234567890002"}) doc.lines.push_back({"P000000", Money(1), Money(700), Money(1), sn});
        doc.lines.push_back({"P000001", Money(30), Money(5), Money(1), ""});
        doc.lines.push_back({"P000002", Money(8), Money(3), Money(1), ""});
        ShopHistory::postPurchase(d, doc);
        // The document is reused: RK2 replaces the number, the warehouse and the lines, and keeps
        // the date and supplier of RK1.
        doc.id = "RK2";
        doc.warehouse = "仓库2";
        doc.lines = {{"P000001", Money(6), Money(5), Money(1), ""}};
        ShopHistory::postPurchase(d, doc);
        session().UseWareList = QStringList{"仓库1", "仓库2"};
    }
    void TearDown() override
    {
        // The window goes first, since it was built on the fixture's chooser and must not outlive
        // what the base class takes down. db() reaches through the window and cannot be used after
        // this.
        w.reset();
        StartupFixture::TearDown();
    }
    DbConnection& db() { return w->dm()->ADOConnection1(); }
    TF_KC_Stock* openQuery()
    {
        // The cast gives null when the screen did not open or has another type, so callers assert
        // the result before using it.
        w->AdvShapeButton3->click();
        return dynamic_cast<TF_KC_Stock*>(screens().FindForm("F_KC_Stock"));
    }
    std::unique_ptr<TForm1> w;
};

TEST_F(StockQueryUiTest, EveryTabListsItsRowsAndTheDetailOpensForTheCurrentGoods)
{
    TF_KC_Stock* s = openQuery();
    ASSERT_TRUE(s);
    // Three goods have stock. P000001 lies in both warehouses and still makes one row.
    EXPECT_EQ(s->grid[0]->rowCount(), 3);
    ASSERT_TRUE(saveScreenshot(w.get(), "stock-query-tab0.png"));

    // Tab 1: the spread over the warehouses, every goods listed.
    s->PageControl1->setCurrentIndex(1);
    s->query(1);
    EXPECT_EQ(s->grid[1]->rowCount(), 10);
    // Sixteen columns: three in front, five for each of the two warehouses, three at the end. The
    // first warehouse column is therefore index 3.
    EXPECT_EQ(s->grid[1]->columns().size(), 3u + 2 * 5 + 3);
    EXPECT_EQ(s->grid[1]->columns()[3].title, "仓库1|数量");
    ASSERT_TRUE(saveScreenshot(w.get(), "stock-query-tab1.png"));

    // Tab 2: this month's movements; tabs 3 to 6.
    s->PageControl1->setCurrentIndex(2);
    s->query(2);
    // All ten goods are listed, although just three of them were moved.
    EXPECT_EQ(s->grid[2]->rowCount(), 10);
    s->PageControl1->setCurrentIndex(3);
    s->query(3);
    EXPECT_EQ(s->grid[3]->rowCount(), 2);
    s->PageControl1->setCurrentIndex(5);
    s->query(5);
    EXPECT_EQ(s->grid[5]->rowCount(), 2);
    ASSERT_TRUE(saveScreenshot(w.get(), "stock-query-serials.png"));
    // The page is not switched to tab 6 first, so query has to fill a grid that is not the current
    // one.
    s->text[6]->setText("0001");
    s->query(6);
    EXPECT_EQ(s->grid[6]->rowCount(), 1);

    // F4 on tab 0: the movement detail of the goods, its search already run.
    s->PageControl1->setCurrentIndex(0);
    // The detail follows the current row, so P000001 is made current first. Finding it by its code
    // keeps the test independent of the grid's order.
    for (int r = 0; r < s->grid[0]->rowCount(); ++r)
        if (s->grid[0]->model()->value(r, "P_ID").toString() == "P000001") s->grid[0]->setCurrent(r);
    // The handler copies the values out while the dialog exists. Starting from -1 makes the check
    // fail if the dialog did not open.
    int rows = -1;
    QString quantity;
    whenModal("F_KC_MX", [&](QWidget* d) {
        auto* mx = static_cast<TF_KC_MX*>(d);
        rows = mx->DBGridEh1->rowCount();
        quantity = mx->Label6->text();
        mx->resize(1020, 520);
        saveScreenshot(mx, "stock-movement-detail.png");
        // Closing the dialog lets showDetail return; left open, it would keep the test waiting.
        mx->reject();
    });
    s->showDetail();
    EXPECT_EQ(rows, 2);  // the two receipts of today
    // 30 received in 仓库1 plus 6 in 仓库2.
    EXPECT_EQ(quantity, "36");
}

TEST_F(StockQueryUiTest, WithoutTheCostRightTheCostColumnsStayHidden)
{
    // A saved layout that shows every column.
    TF_KC_Stock* s = openQuery();
    ASSERT_TRUE(s);
    // The screen is closed before the rights change, so the check is on how it opens with them.
    s->close();
    // Seventeen rights, all granted but the one at index 14, the fifteenth character. Taking away
    // a single right ties the hidden columns to that position.
    session().Popedom[Rights::Kc] = QString(17, QLatin1Char('1')).replace(14, 1, QLatin1Char('0'));
    s = openQuery();
    ASSERT_TRUE(s);
    const auto& cols = s->grid[0]->columns();
    // Columns are matched by field, not by place. zsl must stay visible, which shows that cb and
    // zje are hidden singly and not along with the rest.
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field == "cb" || cols[size_t(c)].field == "zje") EXPECT_FALSE(s->grid[0]->isColumnVisible(c)) << c;
        else if (cols[size_t(c)].field == "zsl") EXPECT_TRUE(s->grid[0]->isColumnVisible(c));
}

TEST_F(StockQueryUiTest, AStocktakingSheetFromAWarehouseIsCountedAndPosted)
{
    w->F_KC1->control("AdvShapeButton4")->click();
    auto* pd = dynamic_cast<TF_KcPd*>(screens().FindForm("F_KcPd"));
    ASSERT_TRUE(pd);
    // N15Click asks for the warehouse in a modal dialog, so the answer is prepared before the
    // call.
    whenModal("F_PdNew", [&](QWidget* d) {
        auto* dlg = static_cast<TF_PdNew*>(d);
        dlg->AdvComboBox1->setCurrentText("仓库1");
        dlg->Button2Click();
    });
    pd->N15Click();
    EXPECT_TRUE(pd->Label6->text().startsWith("PD"));
    // One line for each goods in 仓库1: P000000 with its two serials together, P000001 and P000002.
    ASSERT_EQ(pd->DBGridEh1->rowCount(), 3);
    // 盘点数量 of P000001 typed in the grid: 28 of 30.
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (pd->DBGridEh1->model()->value(r, "P_ID").toString() == "P000001") row = r;
    ASSERT_GE(row, 0);
    int countCol = -1;
    for (int c = 0; c < int(pd->DBGridEh1->columns().size()); ++c)
        if (pd->DBGridEh1->columns()[size_t(c)].field == "PD_SL") countCol = c;
    // The edit role is the way a Qt cell editor hands over its value, so this takes the same path
    // through the model as typing.
    pd->DBGridEh1->model()->setData(pd->DBGridEh1->model()->index(row, countCol), "28", Qt::EditRole);
    pd->OpenPDD();
    // The count is in StockPD before posting, while Stock still holds 30.
    EXPECT_EQ(db().scalar("select PD_SL from StockPD where P_ID = 'P000001'").toMoney(), Money(28));
    pd->AdvComboBox2->setCurrentIndex(pd->AdvComboBox2->findText("张三"));
    pd->AdvEdit1->setText("月末盘点");
    ASSERT_TRUE(saveScreenshot(w.get(), "stocktaking.png"));

    // Without a handler: refused; then posted after the question.
    pd->AdvComboBox2->setCurrentIndex(-1);
    pd->SpeedButton1Click();
    EXPECT_EQ(msgs.last(), "请选择经办人！");
    // The refusal has to come before anything is written, so no movement may exist yet.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where Zt = 9").toInt(), 0);
    pd->AdvComboBox2->setCurrentIndex(pd->AdvComboBox2->findText("张三"));
    // The question is asked inside the click, so its answer has to be queued beforehand.
    msgs.answers = {true};
    pd->SpeedButton1Click();
    EXPECT_EQ(msgs.last(), "修正库存完成！");
    // Posting brings the stock to the counted number: 30 becomes 28.
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(28));
    // All three lines are marked as posted, including the two whose counts were not typed in.
    EXPECT_EQ(db().scalar("select count(*) from StockPD where PDZT = 1").toInt(), 3);
    // An empty number shows that the screen has let go of the posted sheet.
    EXPECT_TRUE(pd->Label6->text().isEmpty());
}

TEST_F(StockQueryUiTest, TheAlarmsBecomeHeldPurchasesAndASerialIsChangedFromTheHub)
{
    // P000002 has 8 in stock, so a lower limit of 10 makes it the one alarm.
    db().execute("update PartBasic set P_StockDown = :v0 where P_ID = 'P000002'", {Money(10)});
    w->F_KC1->control("Label8")->click();
    auto* bj = dynamic_cast<TF_KC_BJ*>(screens().FindForm("F_KC_BJ"));
    ASSERT_TRUE(bj);
    ASSERT_EQ(bj->DBGridEh1->rowCount(), 1);
    ASSERT_TRUE(saveScreenshot(w.get(), "stock-alarms.png"));
    whenModal("F_KC_BJDJ", [](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
    bj->makeDocuments();
    EXPECT_TRUE(msgs.last().startsWith("保存的进货单号为：[RK")) << msgs.last().toStdString();
    // The purchase waits in TempSheet and is not posted. Its quantity is the shortage, 10 - 8 = 2.
    EXPECT_EQ(db().scalar("select sl from TempSheet where Zt = 2 and P_ID = 'P000002'").toMoney(), Money(2));

    w->F_KC1->control("Label4")->click();
    auto* chbg = dynamic_cast<TF_chbg*>(screens().FindForm("F_chbg"));
    ASSERT_TRUE(chbg);
    whenModal("F_chbg_add", [](QWidget* d) {
        auto* dlg = static_cast<TF_chbg_add*>(d);
        // The first box takes the serial in stock, the second the one that replaces it.
        dlg->AdvEdit1->setText("861234567890001");
        dlg->AdvEdit2->setText("861234567890009");
        dlg->save();
    });
    chbg->add();
    EXPECT_EQ(chbg->DBGridEh1->rowCount(), 1);
    // The new serial must stand in the stock movements themselves, not just in the list of
    // changes.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where ch = '861234567890009'").toInt(), 1);
    ASSERT_TRUE(saveScreenshot(w.get(), "serial-change.png"));
}

TEST_F(StockQueryUiTest, CountsImportedFromAWorkbookStartASheet)
{
    const QString path = QDir(screenshotDir()).filePath("../counts-ui.xlsx");
    // Cells are addressed by row and column from 0. Row 0 holds the headings, row 1 a count of 29
    // for P000001, of which 仓库1 has 30.
    XlsxWriter x;
    x.text(0, 0, "商品编码");
    x.text(0, 1, "数量");
    x.text(1, 0, "P000001");
    x.number(1, 1, "29");
    x.save(path);
    w->F_KC1->control("AdvShapeButton4")->click();
    auto* pd = dynamic_cast<TF_KcPd*>(screens().FindForm("F_KcPd"));
    ASSERT_TRUE(pd);
    QString log;
    whenModal("F_KcPd_in", [&](QWidget* d) {
        auto* dlg = static_cast<TF_KcPd_in*>(d);
        dlg->Button1Click();  // no warehouse yet
        EXPECT_EQ(msgs.last(), "请选择盘点仓库！");
        dlg->AdvComboBox1->setCurrentIndex(0);
        ASSERT_TRUE(dlg->openBook(path));
        // Opening the workbook offers its headings as columns and selects the goods code without a
        // further choice.
        EXPECT_EQ(dlg->AdvComboBox2->currentText(), "商品编码");
        dlg->Button1Click();
        log = dlg->Memo1->toPlainText();
        dlg->reject();
    });
    pd->SpeedButton9Click();
    EXPECT_TRUE(log.startsWith("导入商品：P000001成功")) << log.toStdString();
    EXPECT_EQ(pd->Label2->text(), "仓库1");
    ASSERT_EQ(pd->DBGridEh1->rowCount(), 1);
    // The dialog was left with reject and the count is on the sheet all the same: the import takes
    // effect at its button, not at closing.
    EXPECT_EQ(pd->DBGridEh1->model()->value(0, "PD_SL").toMoney(), Money(29));
}

TEST_F(StockQueryUiTest, ASplitFromTheHubTakesItsRecipeAndAsksTheCostOfANewPart)
{
    // The recipe: one P000001 gives two P000002.
    db().execute("insert into CfKb(P_ID_1,P_ID_2,sl,ZT) values('P000001','P000002',:v0,1)", {Money(2)});
    w->F_KC1->control("AdvShapeButton5")->click();
    auto* cf = dynamic_cast<TF_KC_Cf*>(screens().FindForm("F_KC_Cf"));
    ASSERT_TRUE(cf);
    cf->AdvEdit1->setText("P000001");
    cf->searchMain();  // one goods found: chosen at once, its recipe loaded
    EXPECT_EQ(cf->Label2->text(), "小米配件1");
    ASSERT_EQ(cf->DBGridEh1->rowCount(), 1);
    cf->AdvComboBox2->setCurrentText("仓库2");  // P000002 has no stock row there
    // Splitting three should take 3 from 仓库1 and add 3 * 2 = 6 parts to 仓库2.
    cf->AdvEdit2->setValue(Money(3));
    cf->DBGridEh1->setFocus();
    ASSERT_TRUE(saveScreenshot(w.get(), "split.png"));
    // The part has no average cost in 仓库2 yet, so post stops in the middle to ask for one. The
    // handler has to be waiting by then.
    whenModal("F_Cbj", [](QWidget* d) {
        auto* dlg = static_cast<TF_Cbj*>(d);
        dlg->AdvEdit1->setValue(Money(4));
        dlg->accept();
    });
    ASSERT_TRUE(cf->post()) << msgs.last().toStdString();
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(27));
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000002' and W_Name = '仓库2'").toMoney(), Money(6));
    // The cost typed in is stored, not the 3 at which the same part was bought for 仓库1.
    EXPECT_EQ(db().scalar("select Part_CB from Stock where P_ID = 'P000002' and W_Name = '仓库2'").toMoney(), Money(4));
    EXPECT_TRUE(cf->AdvEdit1->text().isEmpty());
}

// The stock query's four small dialogs, each opened by its key: the serials of
// a goods (F5), its spread over the warehouses (F6), the average-cost change
// (F7) and the serial information edit on the serials tab.
TEST_F(StockQueryUiTest, TheSmallDialogsOfTheQueryShowAndChangeWhatTheyName)
{
    TF_KC_Stock* s = openQuery();
    ASSERT_TRUE(s);
    // Makes the first row with the given value current and tells whether there was one. The
    // dialogs work on the current row, so callers assert the result; otherwise a dialog could open
    // for another goods.
    const auto pick = [&](int tab, const char* field, const QString& value) {
        for (int r = 0; r < s->grid[tab]->rowCount(); ++r)
            if (s->grid[tab]->model()->value(r, QString::fromLatin1(field)).toString() == value) {
                s->grid[tab]->setCurrent(r);
                return true;
            }
        return false;
    };
    const auto press = [&](Qt::Key k) { QTest::keyClick(s, k); };

    // F5: the handset's two serials in stock, under its warehouse choice.
    ASSERT_TRUE(pick(0, "P_ID", "P000000"));
    int serialRows = -1;
    QString goodsCode;
    whenModal("F_Batch", [&](QWidget* d) {
        auto* b = static_cast<TF_Batch*>(d);
        serialRows = b->DBGridEh1->rowCount();
        goodsCode = b->Label4->text();
        saveScreenshot(b, "stock-serial-batches.png");
        b->reject();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(goodsCode, "P000000");
    EXPECT_EQ(serialRows, 2);

    // F6: P000001 lies in both warehouses, 30 and 6; the statistics add them up.
    ASSERT_TRUE(pick(0, "P_ID", "P000001"));
    std::vector<std::pair<QString, QString>> spread;
    QString total;
    whenModal("F_KC_FB", [&](QWidget* d) {
        auto* fb = static_cast<TF_KC_FB*>(d);
        for (int r = 0; r < fb->DBGridEh1->rowCount(); ++r)
            spread.emplace_back(fb->DBGridEh1->model()->value(r, "w_name").toString(),
                                fb->DBGridEh1->model()->value(r, "Part_SL").toMoney().toString());
        // The statistics are rows of label and value, so the total is found by its label.
        for (int r = 0; r < fb->StringGrid1->rowCount(); ++r)
            if (fb->StringGrid1->model()->value(r, "label").toString() == "库存总数量：")
                total = fb->StringGrid1->model()->value(r, "value").toString();
        saveScreenshot(fb, "stock-goods-spread.png");
        fb->reject();
    });
    press(Qt::Key_F6);
    // Sorting leaves the order of the warehouses out of the check.
    std::sort(spread.begin(), spread.end());
    EXPECT_EQ(spread, (std::vector<std::pair<QString, QString>>{{"仓库1", "30"}, {"仓库2", "6"}}));
    EXPECT_EQ(total, "36");

    // F7: refused without a warehouse; in 仓库1 the new average cost is
    // written with its trail, and a cancel writes nothing.
    press(Qt::Key_F7);
    EXPECT_EQ(msgs.last(), "请先选择仓库名称！");
    // The average cost is kept per warehouse, so one has to be chosen. The new query fills the
    // grid again, and the goods is picked afresh.
    s->ware[0]->setCurrentIndex(s->ware[0]->findText("仓库1"));
    s->query(0);
    ASSERT_TRUE(pick(0, "P_ID", "P000001"));
    // The cancel comes first, while CB_Change is still empty, so a count of 0 proves that it wrote
    // nothing.
    whenModal("F_ChangeCB", [](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    press(Qt::Key_F7);
    EXPECT_EQ(db().scalar("select count(*) from CB_Change").toInt(), 0);
    QString shownCost;
    whenModal("F_ChangeCB", [&](QWidget* d) {
        auto* cb = static_cast<TF_ChangeCB*>(d);
        // Read before it is overwritten: the dialog should open with the present cost, 5.
        shownCost = cb->AdvEdit1->text();
        cb->AdvEdit1->setText("6.50");
        saveScreenshot(cb, "stock-change-cost.png");
        cb->accept();
    });
    press(Qt::Key_F7);
    EXPECT_EQ(shownCost, "5.00");
    EXPECT_EQ(db().scalar("select Part_CB from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money::parse("6.5"));
    // 仓库2 keeps its 5, as the change covers the chosen warehouse and not the goods as a whole.
    EXPECT_EQ(db().scalar("select Part_CB from Stock where P_ID = 'P000001' and W_Name = '仓库2'").toMoney(), Money(5));
    EXPECT_EQ(db().scalar("select count(*) from CB_Change where P_ID = 'P000001'").toInt(), 1);
    // The changed goods is still the current row, so the user does not lose the place.
    EXPECT_EQ(s->grid[0]->currentValue("P_ID").toString(), "P000001");

    // The serials tab: one serial's colour and cost changed, the other kept.
    s->PageControl1->setCurrentIndex(5);
    s->query(5);
    ASSERT_TRUE(pick(5, "CH", "861234567890002"));
    // Earlier steps may have logged too, so the edit is measured by the difference: exactly one
    // entry more.
    const int64_t logBefore = db().scalar("select count(*) from UseLog").toInt();
    whenModal("F_xgxx", [](QWidget* d) {
        auto* x = static_cast<TF_xgxx*>(d);
        EXPECT_TRUE(x->AdvEdit6->isReadOnly());
        EXPECT_EQ(x->AdvEdit6->text(), "861234567890002");
        x->AdvComboBox1->setCurrentText("黑色");
        x->AdvEdit4->setText("690");
        saveScreenshot(x, "stock-serial-edit.png");
        // F5 goes to the dialog here and saves it; on the query screen the same key opens the
        // serials.
        QTest::keyClick(x, Qt::Key_F5);
    });
    s->editSerial();
    EXPECT_EQ(db().scalar("select ys from StockChange where ch = '861234567890002'").toString(), "黑色");
    EXPECT_EQ(db().scalar("select Dj from StockChange where ch = '861234567890002'").toMoney(), Money(690));
    EXPECT_EQ(db().scalar("select Dj from StockChange where ch = '861234567890001'").toMoney(), Money(700));
    EXPECT_EQ(db().scalar("select count(*) from UseLog").toInt(), logBefore + 1);
    EXPECT_EQ(s->grid[5]->currentValue("CH").toString(), "861234567890002");
}

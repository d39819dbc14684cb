// The goods screens: the goods list with its stock detail, the goods editor,
// the batch price change and the opening stock with serials.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "app/ui/HubFrames.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "goods/OpeningStock.h"
#include "goods/ui/GoodsEditor.h"
#include "goods/ui/GoodsList.h"
#include "goods/ui/PartBegin.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Login.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

void shot(QWidget* w, const char* name)
{
    EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name)));
}

}  // namespace

// Starts the data module with a fully entitled session and an empty goods table, keeping only the
// root category 00000001. Tests that need goods and warehouses call withGoods before they build a
// screen.
class GoodsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is filled from index 1 while the list of rights starts at 0: all[0] goes to
        // Popedom[1] and all[6] to Popedom[7]. Popedom[0] is left alone.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        s.SysParameter.SPid = 5;
        db().execute("delete from PartBasic");
        db().execute("delete from Part_Class where Child_Num <> '00000001'");
    }
    // Replaces the master data with n generated goods, numbered from P000000, and two warehouses.
    // The existing warehouses, settlements and user 02 are removed first to make room for the
    // generated ones. The category tree is reloaded last, because the tables were changed without
    // going through it.
    void withGoods(int n = 10)
    {
        ShopHistory::Size size;
        size.goods = n;
        size.warehouses = 2;
        size.customers = 1;
        size.suppliers = 1;
        db().execute("delete from WareBasic");
        db().execute("delete from Users where id = '02'");
        db().execute("delete from Settlement");
        ShopHistory::createMasterData(db(), size);
        Goods::reloadCategoryTree(db());
    }
    // Reads through dm, so it can be used only once SetUp has created the data module.
    DbConnection& db() { return dm->ADOConnection1(); }
    // Held by the fixture, so it outlives the screens that the test bodies create as locals.
    std::unique_ptr<TDM> dm;
};

TEST_F(GoodsUiTest, GoodsScreensAreRegisteredBehindTheirCommands)
{
    registerMainCommands();
    EXPECT_TRUE(screens().hasScreen("F_Part"));
    EXPECT_TRUE(screens().hasScreen("F_PartBegin"));
    EXPECT_EQ(screens().command("Setup.AdvShapeButton1")->screen, "F_Part");
    EXPECT_EQ(screens().command("menu.PartBegin")->screen, "F_PartBegin");
}

TEST_F(GoodsUiTest, MainWindowOpensTheGoodsListAsATabAndTheOpeningStockModally)
{
    TForm1 w(&chooser);
    // Counted beforehand, so the test does not depend on how many tabs the window opens with.
    const int tabs = w.AdvPageControl1->count();
    ASSERT_TRUE(screens().run("Setup.AdvShapeButton1"));
    EXPECT_EQ(w.AdvPageControl1->count(), tabs + 1);
    ASSERT_TRUE(screens().FindForm("F_Part"));
    EXPECT_EQ(w.AdvPageControl1->tabText(w.AdvPageControl1->currentIndex()), "商品信息");
    QString opened;
    // The handler has to be in place before the click, because a modal dialog holds up the caller
    // until it closes. Rejecting it lets click() return.
    whenModal("F_PartBegin", [&](QWidget* d) {
        opened = d->windowTitle();
        static_cast<QDialog*>(d)->reject();
    });
    TF_Set_Other other;
    other.button(9)->click();
    EXPECT_EQ(opened, "商品期初建账");
    screens().CloseDockForm(screens().FindForm("F_Part"));
}

TEST_F(GoodsUiTest, EditorTakesACategoryAndSavesTheGoods)
{
    Goods::reloadCategoryTree(db());
    TF_PartBasic ed(db(), nullptr, 0);
    EXPECT_EQ(ed.windowTitle(), "添加商品信息");
    EXPECT_EQ(ed.Edit1->text(), "00001");
    // With this box cleared, a successful save closes the editor as accepted. With it ticked, the
    // editor stays open for the next goods.
    ed.CheckBox3->setChecked(false);

    // A new category under the root, renamed in place.
    ed.show();
    ed.openCategoryPanel();
    ASSERT_TRUE(ed.RzTreeView1->selectCode("00000001"));
    ASSERT_EQ(ed.RzTreeView1->currentName(), "所有类型");
    ed.takeCategory();  // "所有类型" is not taken
    // isVisible() is true only when the parents are shown as well, which is why the editor is
    // shown before the panel is checked.
    EXPECT_TRUE(ed.Panel1->isVisible());
    EXPECT_TRUE(ed.ClassNum.isEmpty());
    ed.RzTreeView1->addChild();
    QTreeWidgetItem* node = ed.RzTreeView1->currentItem();
    ASSERT_TRUE(node);
    // The category code is kept in the item's user data. Read it now, as the item does not survive
    // the rebuild further down.
    const QString code = node->data(0, Qt::UserRole).toString();
    // The edited item outlives its own change signal: the views are rebuilt
    // only afterwards, and then show the new name.
    bool rebuiltDuringEdit = false;
    const auto watch = QObject::connect(ed.RzTreeView1->model(), &QAbstractItemModel::modelAboutToBeReset,
                                        [&] { rebuiltDuringEdit = true; });
    // Setting the text acts as the user's rename: the change signal writes the new name to the
    // table at once, before any event is processed.
    node->setText(0, "手机");
    // Stop watching before events run, because the rebuild that follows is expected to reset the
    // model.
    QObject::disconnect(watch);
    EXPECT_FALSE(rebuiltDuringEdit);
    EXPECT_EQ(db().scalar("select NoteName from Part_Class where Child_Num = :v0", {code}).toString(), "手机");
    // Runs the postponed rebuild. From here node must not be used; the category is found again by
    // its code.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ed.RzTreeView1->selectCode(code));
    EXPECT_EQ(ed.RzTreeView1->currentName(), "手机");
    ed.takeCategory();
    EXPECT_FALSE(ed.Panel1->isVisible());
    EXPECT_EQ(ed.Edit3->text(), "手机");
    EXPECT_EQ(ed.CheckBox2->text(), "\"手机\"类商品都按该提成模式");

    typeText(ed.Edit2, "华为手机");
    // Emitted by hand to stand for leaving the field. The editor then fills the short code with
    // the pinyin initials of the name, here H, W, S and J.
    ed.Edit2->editingFinished();
    EXPECT_EQ(ed.Edit4->text(), "HWSJ");
    ed.ComboBox1->setCurrentText("台");
    ed.Price[6]->setValue(Money(1999));
    // Setting price 6 carries the same amount over to price 8.
    EXPECT_EQ(ed.Price[8]->value(), Money(1999));
    ed.RadioTc[1]->setChecked(true);
    // Only the amount box of the chosen mode is open for input. The index of the radio button is
    // what gets stored in tc, here 1.
    EXPECT_TRUE(ed.EditTc1->isEnabled());
    EXPECT_FALSE(ed.EditTc2->isEnabled());
    ed.EditTc1->setValue(Money(10));
    shot(&ed, "goods-editor.png");
    ASSERT_TRUE(ed.Button1Click());
    EXPECT_EQ(ed.result(), QDialog::Accepted);
    const ResultSet rs = db().select("select * from PartBasic where P_ID = '00001'");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "P_Name").toString(), "华为手机");
    EXPECT_EQ(rs.at(0, "P_Unit").toString(), "台");
    EXPECT_EQ(rs.at(0, "tc").toInt(), 1);
    EXPECT_EQ(rs.at(0, "P_Costing").toString(), "加权平均法");
    // A unit typed into the box is added to the unit table by the save.
    EXPECT_EQ(db().scalar("select count(*) from P_Unit where P_Unit = '台'").toInt(), 1);

    // The same code again is refused.
    TF_PartBasic again(db(), nullptr, 0);
    // Puts in the code that was just saved. Name and category are filled as well, so that the
    // duplicate code is what gets refused.
    again.Edit1->setText("00001");
    again.Edit2->setText("x");
    again.ClassNum = code;  // the item itself went with the rebuild
    EXPECT_FALSE(again.Button1Click());
    EXPECT_EQ(msgs.last(), "该商品编码已经存在，请重新输入！");

    // The category with goods is not deleted.
    msgs.answers = {true};
    ed.RzTreeView1->selectCode(again.ClassNum);
    // The goods saved above belong to this category, so the delete is refused although a yes is
    // waiting for any question.
    ed.RzTreeView1->deleteCurrent();
    EXPECT_EQ(msgs.last(), "该类型下有商品，不能删除！");
}

TEST_F(GoodsUiTest, EditingKeepsHiddenColumnsAndContinueAddingResets)
{
    withGoods(3);
    db().execute("update PartBasic set P_Costing = '别的', P_Brand = '型号X', bxq = 6 where P_ID = 'P000001'");
    const ResultSet rows = Goods::listGoods(db(), true, "", "P000001");
    TF_PartBasic ed(db(), nullptr, 0);
    ed.loadForEdit(rows, 0);
    EXPECT_EQ(ed.windowTitle(), "修改商品信息");
    // The code identifies the row being changed, so it is locked while editing.
    EXPECT_FALSE(ed.Edit1->isEnabled());
    EXPECT_EQ(ed.SpinBxq->value(), 6);
    ASSERT_TRUE(ed.Button1Click());
    EXPECT_EQ(db().scalar("select P_Costing from PartBasic where P_ID = 'P000001'").toString(), "");
    // The value was written straight to the table and must come through loading and saving
    // unchanged.
    EXPECT_EQ(db().scalar("select P_Brand from PartBasic where P_ID = 'P000001'").toString(), "型号X");

    TF_PartBasic add(db(), nullptr, 0);
    add.CheckBox3->setChecked(true);
    add.Edit1->setText("A1");
    add.Edit2->setText("配件");
    add.ClassNum = "00000002";
    int continued = 0;
    add.onContinue = [&] { ++continued; };
    ASSERT_TRUE(add.Button1Click());
    // In continue mode the save calls onContinue instead of accepting the dialog. The name is
    // cleared for the next goods and the category is kept.
    EXPECT_EQ(continued, 1);
    EXPECT_NE(add.result(), QDialog::Accepted);
    EXPECT_TRUE(add.Edit2->text().isEmpty());
    EXPECT_EQ(add.Edit1->text(), "");  // a code that is not a number stops the automatic code
    EXPECT_EQ(add.ClassNum, "00000002");
    EXPECT_EQ(add.SpinBxq->value(), 0);
}

TEST_F(GoodsUiTest, GoodsListWithStockDetailDeletesDisablesAndChangesPrices)
{
    withGoods(12);
    OpeningStock::Entry e;
    e.warehouse = "仓库1";
    e.goods = "P000001";
    e.quantity = Money(5);
    e.cost = Money(20);
    e.useName = "admin";
    e.at = QDateTime::currentDateTime();
    ASSERT_EQ(OpeningStock::save(db(), e), "");
    // The same entry is reused for the second warehouse, so P000001 holds 5 + 2 pieces at cost 20.
    e.warehouse = "仓库2";
    e.quantity = Money(2);
    ASSERT_EQ(OpeningStock::save(db(), e), "");

    TF_Part list(db());
    list.resize(1100, 600);
    list.show();
    ASSERT_TRUE(list.RzTreeView1->selectCode("00000001"));
    list.categoryChanged();
    // The root category lists the goods of the categories below it too, hence all 12.
    ASSERT_EQ(list.DBGridEh1->rowCount(), 12);
    list.RzTreeView1->selectCode("00000003");
    // No categoryChanged() call is needed here: the selection itself refreshes the list.
    EXPECT_EQ(list.DBGridEh1->rowCount(), 1);  // P000001
    list.setDetailShown(true);
    EXPECT_EQ(list.DBGridEh2->rowCount(), 2);
    // The detail has one row per warehouse, and its footer adds them up: 5 + 2 = 7.
    EXPECT_EQ(list.DBGridEh2->footerText(2), "7.00");
    list.RzTreeView1->selectCode("00000001");
    list.DBGridEh1->setCurrent(1);
    shot(&list, "goods-list.png");

    // Import opens its dialog.
    bool importShown = false;
    whenModal("F_M_Input_new", [&](QWidget* w) {
        importShown = true;
        static_cast<QDialog*>(w)->reject();
    });
    list.importClick();
    EXPECT_TRUE(importShown);

    // Disabling hides the goods at once.
    list.DBGridEh1->setCurrent(list.DBGridEh1->model()->findRow("P_ID", Value("P000002")));
    list.toggleStopUse();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 11);
    EXPECT_EQ(list.DBGridEh1->model()->findRow("P_ID", Value("P000002")), -1);

    // Goods with only opening stock go, with their stock.
    list.DBGridEh1->setCurrent(list.DBGridEh1->model()->findRow("P_ID", Value("P000001")));
    msgs.answers = {true};
    // Uses up the yes queued above. Opening stock alone does not count as business, so the goods
    // may go, and the list drops from 11 to 10.
    list.deleteClick();
    EXPECT_EQ(list.DBGridEh1->rowCount(), 10);
    EXPECT_EQ(db().scalar("select count(*) from Stock where P_ID = 'P000001'").toInt(), 0);

    // Batch price change of the listed goods.
    const Money retail = db().scalar("select P_RetailPrice from PartBasic where P_ID = 'P000003'").toMoney();
    whenModal("F_SetPrice", [&](QWidget* w) {
        auto* d = qobject_cast<TF_SetPrice*>(w);
        ASSERT_TRUE(d);
        shot(d, "batch-price.png");
        // The first line sets purchase price 1, and source 7 is the retail price, the same
        // numbering as in a BatchPrice rule.
        d->Source[0]->setCurrentIndex(7);
        d->Percent[0]->setValue(90);
        msgs.answers = {true};
        d->Button1->click();
    });
    list.batchPriceClick();
    EXPECT_EQ(db().scalar("select P_PurchasePrice1 from PartBasic where P_ID = 'P000003'").toMoney(), retail * Money::parse("0.9"));
    // One rule over ten listed goods gives ten log rows. The disabled P000002 and the deleted
    // P000001 are not in the list and get none.
    EXPECT_EQ(db().scalar("select count(*) from UseLog where Content like '批量调价%'").toInt(), 10);
}

TEST_F(GoodsUiTest, OpeningStockDialogTakesSerials)
{
    withGoods(6);
    // Both settings hold one choice per line, separated by CR LF.
    db().execute("update Sys_Setup set p_ys = :v0, p_pz = :v1", {"黑色\r\n白色", "耳机\r\n充电器"});
    db().execute("update PartBasic set p_pz = '[耳机]' where P_ID = 'P000000'");
    TF_PartBegin list(db());
    list.show();
    EXPECT_EQ(list.ComboBox1->currentText(), "仓库1");
    ASSERT_EQ(list.DBGridEh1->rowCount(), 6);
    list.DBGridEh1->setCurrent(0);
    whenModal("F_PartBeginAdd", [&](QWidget* w) {
        auto* d = qobject_cast<TF_PartBeginAdd*>(w);
        ASSERT_TRUE(d);
        d->CheckBox1->setChecked(true);
        EXPECT_FALSE(d->AdvEdit1->isEnabled());
        // Writes a cell as if it had been typed. The table takes ownership of the new item, and
        // its change signal drives the recount checked below.
        auto set = [&](int r, int c, const char* t) { d->StringGrid1->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(t))); };
        set(0, 0, "860001");
        set(0, 1, "100");
        set(0, 2, "黑色");
        set(1, 0, "860002");
        set(1, 1, "110");
        set(2, 0, "860003");
        set(2, 1, "");
        set(3, 0, "   ");
        // Column 3 was never set here; it is filled from the accessories stored with the goods.
        EXPECT_EQ(d->StringGrid1->item(0, 3)->text(), "[耳机]");
        EXPECT_EQ(d->AdvEdit1->value(), Money(3));
        // The third serial has no cost and counts as zero: (100 + 110 + 0) / 3 = 70, and 3 x 70 =
        // 210 in total. The blank fourth serial is not counted.
        EXPECT_EQ(d->AdvEdit2->value(), Money(70));
        EXPECT_EQ(d->AdvEdit3->value(), Money(210));
        shot(d, "opening-stock-serials.png");
        d->Button1->click();
    });
    list.entryClick();
    EXPECT_EQ(db().select("exec p_S_SpTm :P_Tm,:W_Name", {"86000", "仓库1"}).rowCount(), 3);
    // The list is refreshed after the dialog and still stands on the same goods.
    EXPECT_EQ(list.DBGridEh1->currentValue("Part_SL").toMoney(), Money(3));
    shot(&list, "opening-stock-list.png");

    // Opening again shows the serials.
    whenModal("F_PartBeginAdd", [&](QWidget* w) {
        auto* d = qobject_cast<TF_PartBeginAdd*>(w);
        ASSERT_TRUE(d);
        // The box comes up ticked because serials are stored for these goods, and they return in
        // the order they were entered.
        EXPECT_TRUE(d->CheckBox1->isChecked());
        EXPECT_EQ(d->StringGrid1->rowCount(), 5);
        EXPECT_EQ(d->StringGrid1->item(1, 0)->text(), "860002");
        d->reject();
    });
    list.entryClick();
}

TEST_F(GoodsUiTest, UnitListFeedsTheEditorsUnitBox)
{
    // Declared before the unit list, which is given a pointer to it, so the editor is destroyed
    // last.
    TF_PartBasic ed(db(), nullptr, 0);
    TF_Unit units(db(), &ed);
    units.addClick();
    units.saveClick();
    EXPECT_EQ(msgs.last(), "请输入要保存的内容！");
    units.Edit1->setText(" 部 ");
    units.saveClick();
    // The unit is stored with its surrounding blanks, so later lookups must include them.
    EXPECT_EQ(db().scalar("select count(*) from P_Unit where P_Unit = ' 部 '").toInt(), 1);
    EXPECT_EQ(ed.ComboBox1->currentText(), " 部 ");
    units.DBGridEh1->setCurrent(units.DBGridEh1->model()->findRow("P_Unit", Value(" 部 ")));
    units.editClick();
    units.Edit1->setText("部");
    units.saveClick();
    // The editor's box follows the rename: the old text is gone, not merely joined by the new one.
    EXPECT_EQ(ed.ComboBox1->findText(" 部 "), -1);
    EXPECT_GE(ed.ComboBox1->findText("部"), 0);
    units.DBGridEh1->setCurrent(units.DBGridEh1->model()->findRow("P_Unit", Value("部")));
    msgs.answers = {true};
    units.deleteClick();
    EXPECT_EQ(db().scalar("select count(*) from P_Unit where P_Unit = '部'").toInt(), 0);
    EXPECT_EQ(ed.ComboBox1->findText("部"), -1);
}

TEST_F(GoodsUiTest, OpeningStockTotalIsQuantityTimesCost)
{
    withGoods(2);
    TF_PartBeginAdd d(db(), "仓库1", "P000001", "小米配件1");
    d.AdvEdit1->clear();
    // Typed key by key, so the total has to follow the input itself: 2.5 x 10 = 25.
    QTest::keyClicks(d.AdvEdit1, "2.5");
    d.AdvEdit2->clear();
    QTest::keyClicks(d.AdvEdit2, "10");
    EXPECT_EQ(d.AdvEdit3->value(), Money(25));
    d.CheckBox1->setChecked(true);
    EXPECT_FALSE(d.AdvEdit2->isEnabled());
    // Ticking the box makes the grid the source of the figures, so the typed 2.5 is overwritten.
    EXPECT_EQ(d.AdvEdit1->value(), Money());  // counted from the empty grid
    d.CheckBox1->setChecked(false);
    EXPECT_TRUE(d.AdvEdit1->isEnabled());
    // Clearing the box opens the fields again but does not bring back the amounts typed before.
    EXPECT_EQ(d.AdvEdit2->value(), Money());
    d.AdvEdit1->setValue(Money(4));
    d.AdvEdit2->setValue(Money(3));
    d.save();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'P000001' and W_Name = '仓库1'").toMoney(), Money(4));
}

// The goods import dialog and the price adjustment sheet through Qt Test,
// with their screenshots.

#include "StartupUiSupport.h"
#include "XlsxWriter.h"

#include "ShopHistory.h"
#include "goods/ui/GoodsImportDialog.h"
#include "goods/ui/PriceSheetDialog.h"
#include "kit/ui/DataGrid.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

// Runs the goods import dialog on small workbooks written by the tests, and the price sheet on a
// shop of twelve goods. An import test saves a workbook to the temp folder, opens it, checks the
// columns found from the titles, runs the import and then reads the result list or the database.
// The price sheet test edits the grid model and compares the saved prices with the table. SetUp
// grants all rights and replaces the master data first, because the tests count on those twelve
// goods.
class PriceAndImportUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "O'Brien";  // a quote in the operator's name
        s.UseID = "01";
        s.UseWareList = QStringList{"仓库1", "仓库2"};
        ShopHistory::Size size;
        size.goods = 12;
        size.warehouses = 2;
        size.customers = 1;
        size.suppliers = 1;
        db().execute("delete from PartBasic");
        db().execute("delete from Part_Class where Child_Num <> '00000001'");
        db().execute("delete from WareBasic");
        db().execute("delete from Users where id = '02'");
        db().execute("delete from Settlement");
        ShopHistory::createMasterData(db(), size);
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // Reads the stored price, not the one in the grid, so it shows what a save really wrote.
    Money retail(const char* goods) { return db().scalar("select P_RetailPrice from PartBasic where P_ID = :v0", {goods}).toMoney(); }
    std::unique_ptr<TDM> dm;
};

TEST_F(PriceAndImportUiTest, TheTitleRowIsFoundUnderAHeadingAndCanBeChosen)
{
    XlsxWriter w;
    w.text(0, 0, "商品资料");  // a heading over the columns
    w.text(1, 0, "商品编码");
    w.text(1, 1, "商品名称");
    w.text(2, 0, "H1");
    w.text(2, 1, "标题下的商品");
    // The process id in the name keeps test runs at the same time from sharing a file.
    const QString path = QDir::temp().filePath(QStringLiteral("qutovu-heading-%1.xlsx").arg(QCoreApplication::applicationPid()));
    w.save(path);

    TF_M_Input_new d(db());
    d.show();
    d.openFile(path);
    // XlsxWriter counts rows from 0 and the dialog from 1, so the titles written in row 1 are
    // title row 2. ColMap also counts columns from 1, and 0 means that no column was found.
    EXPECT_EQ(d.TitleRowBox->value(), 2);
    EXPECT_EQ(d.ColMap()[GoodsImport::Code], 1);
    EXPECT_EQ(d.ColMap()[GoodsImport::Name], 2);
    ASSERT_TRUE(saveScreenshot(&d, "goods_import_title_row.png"));
    // Row 1 holds just the heading, so the code column is no longer found and the import refuses
    // to start. Going back to row 2 maps the columns again.
    d.TitleRowBox->setValue(1);
    EXPECT_EQ(d.ColMap()[GoodsImport::Code], 0);
    d.runImport();
    EXPECT_EQ(msgs.last(), "请选商品编码对应字段！");
    d.TitleRowBox->setValue(2);
    d.runImport();
    // One goods gives two entries, so its own result is item 1.
    ASSERT_EQ(d.ResultList->count(), 2);
    EXPECT_EQ(d.ResultList->item(1)->text(), "导入商品：标题下的商品成功");
    QFile::remove(path);
}

TEST_F(PriceAndImportUiTest, AnXlsxWorkbookIsMappedAndImported)
{
    XlsxWriter w;
    const char* titles[] = {"商品编码", "商品名称", "单位", "零售价格", "库存数量", "成本均价"};
    for (int c = 0; c < 6; ++c) w.text(0, c, QString::fromUtf8(titles[c]));
    w.text(1, 0, "N1");
    w.text(1, 1, "新品一");
    w.text(1, 2, "个");
    w.number(1, 3, "25");
    w.number(1, 4, "3");
    w.number(1, 5, "10");
    // A 15-digit code stored as a number must arrive with all its digits, not rounded or in
    // exponent form. The query on PartBasic below checks this.
    w.number(2, 0, "861234567890123");
    w.text(2, 1, "新手机");
    const QString path = QDir::temp().filePath(QStringLiteral("qutovu-import-%1.xlsx").arg(QCoreApplication::applicationPid()));
    w.save(path);

    TF_M_Input_new d(db());
    d.show();
    d.openFile(path);
    EXPECT_EQ(d.ColMap()[GoodsImport::Code], 1);
    EXPECT_EQ(d.ColMap()[GoodsImport::Quantity], 5);
    EXPECT_TRUE(d.AdvComboBox1->isVisible());
    ASSERT_TRUE(saveScreenshot(&d, "goods_import_map.png"));
    // N1 has a quantity of 3, so the first run stops and asks for a warehouse. Once one is chosen,
    // the second run imports both goods and puts the 3 pieces in Stock.
    d.runImport();
    EXPECT_EQ(msgs.last(), "导入的商品有库存数量，请选择存放仓库！");
    d.AdvComboBox1->setCurrentText("仓库1");
    d.runImport();
    EXPECT_EQ(d.Pages->currentIndex(), 1);
    ASSERT_EQ(d.ResultList->count(), 3);
    EXPECT_EQ(d.ResultList->item(2)->text(), "导入商品：新手机成功");
    EXPECT_EQ(db().scalar("select count(*) from PartBasic where P_ID in ('N1','861234567890123')").toInt(), 2);
    EXPECT_EQ(db().scalar("select Part_SL from Stock where P_ID = 'N1'").toMoney(), Money(3));
    QFile::remove(path);
}

TEST_F(PriceAndImportUiTest, ThePriceSheetSavesOnlyWhatWasEdited)
{
    TF_Sptj sheet(db());
    sheet.show();
    // The work table is built before the search that fills the grid.
    sheet.buildWorkTable();
    sheet.search();
    ASSERT_EQ(sheet.DBGridEh1->model()->rowCount(), 12);
    // An edit on the sheet, and a price changed elsewhere meanwhile.
    int col = -1;
    // The column is looked up by field name, so the test does not depend on the column order.
    const auto cols = sheet.DBGridEh1->columns();
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field == "P_RetailPrice") col = c;
    ASSERT_GE(col, 0);
    QAbstractItemModel* model = sheet.DBGridEh1->model();
    ASSERT_TRUE(model->setData(model->index(1, col), QStringLiteral("88"), Qt::EditRole));
    // P000002 changes in the database after the sheet has loaded it. The save must write the
    // edited P000001 alone; writing back all loaded rows would undo this 66.
    db().execute("update PartBasic set P_RetailPrice = :v0 where P_ID = 'P000002'", {Money(66)});
    ASSERT_TRUE(saveScreenshot(&sheet, "price_sheet.png"));

    // A failed save keeps the marks.
    db().failAtStatement(1);
    msgs.answers = {true};
    EXPECT_FALSE(sheet.save());
    db().failAtStatement(0);
    EXPECT_EQ(sheet.changed().size(), 1);
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");

    msgs.answers = {true};
    ASSERT_TRUE(sheet.save());
    EXPECT_EQ(msgs.last(), "保存成功！");
    EXPECT_TRUE(sheet.changed().isEmpty());
    EXPECT_EQ(retail("P000001"), Money(88));
    EXPECT_EQ(retail("P000002"), Money(66));

    // A category lists its goods by name.
    QTreeWidgetItem* root = sheet.RzTreeView1->topLevelItem(0);
    ASSERT_TRUE(root && root->childCount() > 0);
    sheet.chooseCategory(root->child(0));
    EXPECT_GT(sheet.DBGridEh1->model()->rowCount(), 0);
    // A child category holds some of the goods but not all twelve, so the count must fall between
    // the two limits.
    EXPECT_LT(sheet.DBGridEh1->model()->rowCount(), 12);
}

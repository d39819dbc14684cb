// The goods pickers through a small caller, the quantity and serial dialogs,
// the small sheet dialogs, the open-sheet dialogs and the customer picker.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "customers/ui/SelectKh.h"
#include "goods/Goods.h"
#include "kit/SheetLines.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "goods/ui/OpenTempSheet.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

namespace {

// Shows the widget before saving its picture under the given Latin-1 name. A failed save is
// recorded by EXPECT_TRUE, so the calling test still runs to its end.
void shot(QWidget* w, const char* name)
{
    w->show();
    EXPECT_TRUE(saveScreenshot(w, QString::fromLatin1(name)));
}

// Ticks serials the way a user would, through the check state in column 0, so the dialog updates
// its quantity box itself. The numbers are grid rows as currently displayed, and a row without an
// item there would be a null pointer.
void tickRows(TF_Temp_SL2& d, std::initializer_list<int> rows)
{
    for (int r : rows) d.StringGrid1->item(r, 0)->setCheckState(Qt::Checked);
}

}  // namespace

// Gives each test a small shop with full rights, in which sheet JH1 has bought serials SN001 to
// SN003 of P000000 and 30 pieces of P000001 into 仓库1. The picker tests act as the caller: they set
// the sheet number and warehouse, pick goods into the staging table T_Table1, and save to move
// those rows into T_Table. Hooks installed before a pick play the user in the dialog it opens, and
// msgs supplies the answers to questions and records the messages. The other tests drive their
// dialogs directly.
class LineEntryUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // The seven right strings go into slots 1 to 7, so the index is shifted by one: all[0]
        // lands in Popedom[1].
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        ShopHistory::Size size;
        size.goods = 10;
        size.warehouses = 2;
        size.customers = 3;
        size.suppliers = 1;
        // These rows go before createMasterData adds its own, so the goods and customers the tests
        // name come from the sizes above. The class row 00000001 is kept.
        db().execute("delete from PartBasic");
        db().execute("delete from Part_Class where Child_Num <> '00000001'");
        db().execute("delete from WareBasic");
        db().execute("delete from Users where id = '02'");
        db().execute("delete from Settlement");
        ShopHistory::createMasterData(db(), size);
        // Both trees are filled by an explicit load, so they are read again now that the tables
        // have new rows.
        Goods::reloadCategoryTree(db());
        customerTypeTree().load(db().select("select * from Customer_Type"));
        ShopHistory::Document d;
        d.id = "JH1";
        d.dateTime = "2024-03-05 10:00:00";
        d.warehouse = "仓库1";
        d.partnerId = "00001";
        d.partnerName = "供货商1";
        // A serial stands for one piece, so three serials make three lines of quantity 1 at price
        // 700. The plain goods below need one line for all 30 pieces, with an empty serial.
        for (const char* sn : {"SN001", "SN002", "SN003"}) d.lines.push_back({"P000000", Money(1), Money(700), Money(1), sn});
        d.lines.push_back({"P000001", Money(30), Money(5), Money(1), ""});
        ShopHistory::postPurchase(db(), d);
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test. One left behind would answer the next test's
        // dialogs, and the chooser hook below captures this fixture by pointer.
        GoodsPicker::setDialogHook({});
        TF_OpenTempSheet::setChooserHook({});
        StartupFixture::TearDown();
    }
    // The caller's side of the protocol.
    std::unique_ptr<TF_SelectSPck> salePicker(const QString& ware = "仓库1")
    {
        auto p = std::make_unique<TF_SelectSPck>(db());
        p->setWindowTitle("选择商品 当前仓库(" + ware + ") 客户：客户1");
        p->DocID = "XS1";
        p->DwID = "00001";
        p->DwName = "客户1";
        p->WName = ware;
        p->SpeedButton6Click();
        p->reloadStaged();
        return p;
    }
    // Counts the staged rows of all sheets together, with no filter on the sheet number.
    int staged() { return int(db().scalar("select count(*) from T_Table1").toInt()); }
    DbConnection& db() { return dm->ADOConnection1(); }
    // Owns the connection that the dialogs refer to. They are locals of the test bodies, so they
    // are gone before this is released.
    std::unique_ptr<TDM> dm;
};

TEST_F(LineEntryUiTest, SalePickerStagesTickedSerialsAndPlainLinesAndSaves)
{
    auto picker = salePicker();
    // The hook receives a plain QDialog, so the cast holds only while the goods picked next open
    // this kind of dialog. An ASSERT in here leaves the lambda, not the test.
    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL2&>(d);
        ASSERT_TRUE(dlg.serialPartShown());
        EXPECT_EQ(dlg.Label7->text(), "在下面表格中选择要销售的序列号");
        // Rows 0 and 2 are two of the three serials in stock. Ticking them alone must bring the
        // quantity box to 2, before anything is saved.
        tickRows(dlg, {0, 2});
        EXPECT_EQ(dlg.AdvEdit3->value(), Money(2));
        dlg.save();
    });
    // One search row picks at once.
    typeText(picker->AdvEdit1, "P000000");
    QTest::keyClick(picker->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(staged(), 2);

    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL2&>(d);
        EXPECT_FALSE(dlg.serialPartShown());
        // The fraction is dropped: 2.5 typed here is staged as 2. The footer confirms it with 1 +
        // 1 + 2 = 4.00, two serial lines and one plain line.
        dlg.AdvEdit3->setText("2.5");
        dlg.save();
    });
    typeText(picker->AdvEdit1, "P000001");
    QTest::keyClick(picker->AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(picker->DBGridEh3->rowCount(), 3);
    EXPECT_EQ(picker->DBGridEh3->model()->value(2, "sl").toMoney(), Money(2));
    EXPECT_EQ(picker->DBGridEh3->footerText(7), "4.00");
    picker->resize(900, 600);
    shot(picker.get(), "F_SelectSPck.png");

    // Saving moves the rows: the staging table ends empty and the three lines stand in T_Table
    // under XS1.
    picker->save();
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = 'XS1'").toInt(), 3);
}

TEST_F(LineEntryUiTest, ExitAsksAndRemovesTheCloseBoxKeeps)
{
    // The line is staged directly, as if left by an earlier visit to the picker.
    db().execute("insert into T_Table1(id,P_ID,sl,dj,dzl,ch) values('XS1','P000001',:v0,:v1,:v2,'')", {Money(1), Money(5), Money(1)});
    {
        auto picker = salePicker();
        picker->show();
        // The close box rejects without a question and leaves the staged line, so the picker
        // opened after this block finds it again through reloadStaged.
        picker->close();
        EXPECT_EQ(picker->result(), QDialog::Rejected);
        EXPECT_EQ(staged(), 1);
    }
    auto picker = salePicker();
    EXPECT_EQ(picker->DBGridEh3->rowCount(), 1);
    // Answering no leaves the line staged. Answering yes deletes it and rejects the dialog.
    msgs.answers = {false};
    picker->quit();
    EXPECT_EQ(msgs.last(), "已经选择了商品，是否要退出?");
    EXPECT_EQ(staged(), 1);
    msgs.answers = {true};
    picker->quit();
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(picker->result(), QDialog::Rejected);
    // Nothing is staged any more, so save refuses with a message.
    picker->save();
    EXPECT_EQ(msgs.last(), "还没有选择商品，请先选择商品再保存！");
}

TEST_F(LineEntryUiTest, HiddenZeroStockKeepsGoodsWithoutStockAndReturnModeAsksAboutAnotherCustomer)
{
    // P000009 was never bought. With Kc_SP set to 1 it must still be listed when goods without
    // stock are hidden, beside the two that JH1 brought in.
    db().execute("update PartBasic set Kc_SP = 1 where P_ID = 'P000009'");
    auto picker = salePicker();
    picker->CheckBox1->click();
    const ResultSetPtr rows = picker->DBGridEh1->model()->resultSet();
    ASSERT_TRUE(rows);
    QStringList ids;
    for (int r = 0; r < rows->rowCount(); ++r) ids << rows->at(r, "P_ID").toString();
    EXPECT_EQ(ids, QStringList({"P000000", "P000001", "P000009"}));

    // SN001 is sold to customer 00002, while the return picker below works for customer 00001.
    // That mismatch is what triggers the question.
    ShopHistory::Document sale;
    sale.id = "XS0";
    sale.dateTime = "2024-03-06 10:00:00";
    sale.warehouse = "仓库1";
    sale.partnerId = "00002";
    sale.partnerName = "客户2";
    sale.paid = Money(999);
    sale.lines.push_back({"P000000", Money(1), Money(999), Money(1), "SN001"});
    ShopHistory::postSale(db(), sale);
    auto back = salePicker("");
    // isHidden is used because this picker is never shown: isVisible would be false for any of its
    // children, hidden on purpose or not.
    EXPECT_TRUE(back->CheckBox1->isHidden());
    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL2&>(d);
        EXPECT_EQ(dlg.Label7->text(), "在下面表格中选择要退回的序列号");
        tickRows(dlg, {0});
        dlg.save();
    });
    msgs.answers = {false};
    typeText(back->AdvEdit1, "P000000");
    QTest::keyClick(back->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "该串号销售给客户[客户2]，不是本单客户，是否继续？");
    EXPECT_EQ(staged(), 0);
    msgs.answers = {true};
    // The search has left the goods as the current row and the hook is still installed, so pick
    // runs the same dialog again. This time yes stages the serial at 999, the price it was sold
    // for, not the 700 it cost.
    back->pick();
    EXPECT_EQ(db().scalar("select dj from T_Table1").toMoney(), Money(999));
}

TEST_F(LineEntryUiTest, OutboundDialogPasteAndScreenshot)
{
    TF_Temp_SL2 dlg;
    dlg.setGoods({"P000000", "华为手机0", "拍照"});
    dlg.Label7->setText("在下面表格中选择要销售的序列号");
    dlg.AdvEdit1->setValue(Money(800));
    std::vector<Pickers::SerialRow> rows;
    for (const char* sn : {"868001", "868002", "868003", "869004"}) rows.push_back(Pickers::SerialRow{sn, Money(), "黑色", "[耳机]"});
    dlg.setSerials(rows);
    // The filter 869 leaves one serial, and that single match is ticked at once, which makes the
    // quantity 1.
    typeText(dlg.Edit2, "869");
    QTest::keyClick(dlg.Edit2, Qt::Key_Return);
    EXPECT_EQ(dlg.StringGrid1->rowCount(), 1);
    EXPECT_EQ(dlg.AdvEdit3->value(), Money(1));
    // Pasted serials are counted by line, so an unknown one is included here. Only save checks
    // them against the list.
    dlg.Memo1->setPlainText("868001\n868009\n");
    EXPECT_EQ(dlg.Label10->text(), "共2个串号");
    // 868001 is found and ticked, 868009 is not. Save then stays open on the paste page with the
    // unknown serial selected for correction. The quantity is 2 because 869004 keeps its tick from
    // the filtered view.
    dlg.save();
    EXPECT_EQ(msgs.last(), "串号[868009]不存在，请重新输入！");
    EXPECT_EQ(dlg.PageControl1->currentIndex(), 1);
    EXPECT_EQ(dlg.Memo1->textCursor().selectedText(), "868009");
    EXPECT_EQ(dlg.StringGrid1->rowCount(), 4);  // the filter is gone
    EXPECT_EQ(dlg.AdvEdit3->value(), Money(2));
    dlg.PageControl1->setCurrentIndex(0);
    shot(&dlg, "F_Temp_SL2.png");
    dlg.Memo1->setPlainText("868001\n");
    dlg.save();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Index 3 is 869004, ticked while the filter was on; its tick must last through the paste and
    // both saves.
    EXPECT_EQ(dlg.picked().serials[3].xz, true);
}

TEST_F(LineEntryUiTest, RateBoxesTakeOneAndRefuseAboveOneAndBelowZero)
{
    // One typed rate is put through three dialogs that must agree on the limits: exactly 1 passes,
    // 1.001 and -0.1 are refused with their own messages.
    struct Case {
        const char* typed;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {{"1.000", true, ""}, {"1.001", false, "折扣率不能大于1！"}, {"-0.1", false, "折扣率不能小于0！"}};
    for (const Case& c : cases) {
        // Cleared so that last() speaks for this case alone. For the accepted rate it must come
        // back empty, meaning no dialog showed a message.
        msgs.shown.clear();
        TF_bdzk bdzk;
        bdzk.AdvEdit1->setText(c.typed);
        bdzk.save();
        TF_sl sl;
        sl.AdvEdit3->setText(c.typed);
        sl.save();
        TF_XG_SL xg(db());
        xg.setLine({Money(10), Money(1), Money::parse(c.typed), "", "", "", ""}, false, true);
        xg.save();
        // The list type is written out because the three pointers have different types, and a bare
        // braced list could not be deduced.
        for (QDialog* d : std::initializer_list<QDialog*>{&bdzk, &sl, &xg})
            EXPECT_EQ(d->result() == QDialog::Accepted, c.accepted) << c.typed << d->objectName().toStdString();
        EXPECT_EQ(msgs.last(), QString::fromUtf8(c.message)) << c.typed;
    }
}

TEST_F(LineEntryUiTest, LineEditWritesItsDiscountAndKeepsASerialLineAtOne)
{
    db().execute("insert into T_Table(id,P_ID,SL,DJ,dzl,CH) values('XS1','P000000',:v0,:v1,:v2,'SN001')", {Money(1), Money(900), Money(1)});
    // Read straight after the insert, since another insert on this connection would change it.
    const int64_t id = db().lastInsertRowId();
    TF_XG_SL xg(db());
    xg.setLine({Money(900), Money(1), Money(1), "SN001", "", "", ""}, true, true);
    EXPECT_TRUE(xg.AdvEdit3->isReadOnly());
    EXPECT_FALSE(xg.Edit2->isEnabled());
    // Read-only stops typing but not setText, so this forces a 2 into the locked box. The stored
    // quantity must still be 1, because a serial is one piece, while the discount 0.9 is written.
    xg.AdvEdit3->setText("2");
    xg.AdvEdit2->setText("0.9");
    ASSERT_EQ(SheetLines::writeBack(db(), id, xg.values()).outcome, SheetLines::EditOutcome::Written);
    EXPECT_EQ(db().scalar("select SL from T_Table where Auto_ID = :v0", {id}).toMoney(), Money(1));
    EXPECT_EQ(db().scalar("select dzl from T_Table where Auto_ID = :v0", {id}).toMoney(), Money::parse("0.9"));
}

TEST_F(LineEntryUiTest, SmallDialogs)
{
    TF_Delete_dj del;
    // Spaces alone do not count as a reason, and a real one is returned with its ends trimmed.
    del.Memo1->setPlainText("   ");
    del.save();
    EXPECT_EQ(msgs.last(), "请输入删除原因！");
    EXPECT_NE(del.result(), QDialog::Accepted);
    del.Memo1->setPlainText(" 录错了 ");
    del.save();
    EXPECT_EQ(del.result(), QDialog::Accepted);
    EXPECT_EQ(del.reason(), "录错了");

    // A double click on the title row answers the current row.
    TF_SelectPrice price;
    price.setPrices({{"批发价格1", Money(10)}, {"批发价格2", Money(9)}, {"零售价格", Money(12)}});
    price.show();
    price.StringGrid1->setCurrentCell(2, 0);
    // Lets the shown grid finish its layout, so that the title's rectangle is the real one. The
    // click goes to the viewport because the rectangle is in its coordinates.
    QCoreApplication::processEvents();
    const QRect title = price.StringGrid1->visualItemRect(price.StringGrid1->item(0, 0));
    QTest::mouseDClick(price.StringGrid1->viewport(), Qt::LeftButton, {}, title.center());
    EXPECT_EQ(price.result(), QDialog::Accepted);
    EXPECT_EQ(price.chosenRow(), 2);

    TF_Temp_SL1 in(db());
    in.saveBatch();
    EXPECT_EQ(msgs.last(), "请输入要保存的串号！");
    // Of these lines the blank one and the second A1 are skipped, leaving A1 and A2: two rows and
    // a quantity of 2.
    in.Memo1->setPlainText("A1\n\nA2\nA1\n");
    in.saveBatch();
    EXPECT_EQ(in.StringGrid1->rowCount(), 2);
    EXPECT_EQ(in.AdvEdit2->value(), Money(2));
    in.save();
    EXPECT_EQ(in.result(), QDialog::Accepted);
    TF_Temp_SL1 none(db());
    // Saving without any serial is refused with the same message as an empty batch.
    none.save();
    EXPECT_EQ(msgs.last(), "请输入要保存的串号！");
    EXPECT_NE(none.result(), QDialog::Accepted);

    TF_Cbj cbj;
    EXPECT_TRUE(cbj.AdvEdit1 != nullptr);
}

TEST_F(LineEntryUiTest, OpenSheetDialogChoosesLinesAndShowsTheDetail)
{
    // Two lines of one held sheet LS1: 3 pieces of P000001 without a serial, and 1 piece of
    // P000000 with SN001. Zt is 4 to match the DocZt set on the dialog below.
    for (auto [goods, sl] : {std::pair{"P000001", 3}, std::pair{"P000000", 1}})
        db().execute("insert into TempSheet(id,Zt,Savezt,P_ID,sl,dj,dzl,W_Name,Provide_id,Provide_Name,Date_Time,Personnel_Name,Chain_ID,CH)"
                     " values('LS1',4,0,:v0,:v1,:v2,:v3,'仓库1','00001','客户1','2024-03-05 10:00:00','张三','',:v4)",
                     {goods, Money(sl), Money(10), Money(1), QString(sl == 1 ? "SN001" : "")});
    TF_OpenTempSheet dlg(db());
    dlg.DocZt = 4;
    dlg.setPageVisible(TF_OpenTempSheet::Receipts, false);
    dlg.setPageVisible(TF_OpenTempSheet::Quotations, false);
    dlg.setCustomerCaptions();
    dlg.SpeedButton6Click();
    // The list has one row per sheet, so the two lines of LS1 show as one. Its detail grid then
    // shows both.
    ASSERT_EQ(dlg.DBGridEh1->rowCount(), 1);
    dlg.DBGridEh1->setCurrent(0);
    dlg.showDetail();
    EXPECT_EQ(dlg.DBGridEh6->rowCount(), 2);
    EXPECT_EQ(dlg.DetailId->text(), "LS1");
    shot(&dlg, "F_OpenTempSheet.png");

    TF_OpenTempSheet::setChooserHook([this](QDialog& d) {
        auto& sp = static_cast<TF_OpenTempSP&>(d);
        ASSERT_EQ(sp.DBGridEh1->rowCount(), 2);
        OpenSheet::tick(db(), sp.DBGridEh1->model()->value(1, "Auto_ID").toInt(), false);
        EXPECT_EQ(OpenSheet::setQuantity(db(), sp.DBGridEh1->model()->value(0, "Auto_ID").toInt(), "5"), "数量不能大于原单据数量！");
        sp.accept();
    });
    dlg.choose();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Copies only ticked lines, so one of the two lines of LS1 reaches XS9.
    OpenSheet::copyChosen(db(), "admin", "XS9", "LS1");
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = 'XS9'").toInt(), 1);

    // Deleting a held sheet needs the right that choosing it needs.
    session().Popedom[Rights::Sale][9] = QLatin1Char('0');
    dlg.remove();
    EXPECT_EQ(msgs.last(), Rights::deniedText());
    EXPECT_EQ(db().scalar("select count(*) from TempSheet").toInt(), 2);
}

TEST_F(LineEntryUiTest, CustomerPickerClosesOnOneMatchAndEscChangesNothing)
{
    // A stopped customer is left out of the list, so two of the three remain.
    db().execute("update CustomerBasic set C_Stop = 1 where C_id = '00003'");
    {
        TF_SelectKh kh(db());
        kh.SpeedButton6Click();
        EXPECT_EQ(kh.DBGridEh1->rowCount(), 2);
        shot(&kh, "F_SelectKh.png");
        typeText(kh.AdvEdit1, "00002");
        QTest::keyClick(kh.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(kh.result(), QDialog::Accepted);
        EXPECT_EQ(kh.chosenValue("C_Name").toString(), "客户2");
    }
    {
        TF_SelectKh kh(db());
        kh.show();
        typeText(kh.AdvEdit1, "00003");
        // The stopped customer's code finds nobody. The dialog stays open with the text selected,
        // so the next entry replaces it, and Esc then rejects.
        QTest::keyClick(kh.AdvEdit1, Qt::Key_Return);
        EXPECT_NE(kh.result(), QDialog::Accepted);
        EXPECT_EQ(kh.AdvEdit1->selectedText(), "00003");
        QTest::keyClick(kh.AdvEdit1, Qt::Key_Escape);
        EXPECT_EQ(kh.result(), QDialog::Rejected);
        // "新增" opens the customer editor; cancelled, the list stays as it was.
        bool editor = false;
        // Registered before addCustomer, which opens a modal editor and does not return until that
        // is closed. The flag proves the editor really appeared.
        whenModal("F_Set_CustomerAdd", [&](QWidget* d) {
            editor = true;
            static_cast<QDialog*>(d)->reject();
        });
        kh.addCustomer();
        EXPECT_TRUE(editor);
        EXPECT_TRUE(kh.EditedID.isEmpty());
    }
}

TEST_F(LineEntryUiTest, StockOutAndPurchasePickers)
{
    // A transfer stages ticked serials at no price; stocktaking never offers serials.
    TF_SelectSP1 out(db());
    out.DocID = "DB1";
    out.WName = "仓库1";
    // Tag chooses the kind of sheet: 3 is the transfer with its serial list, and 4, set further
    // down, is stocktaking.
    out.Tag = 3;
    out.SpeedButton6Click();
    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL2&>(d);
        EXPECT_EQ(dlg.Label7->text(), "在下面表格中选择要调拨的序列号");
        EXPECT_FALSE(dlg.AdvEdit1->isEnabled());
        EXPECT_TRUE(dlg.AdvEdit3->isReadOnly());
        // Row 1 is SN002. The price box is disabled and the quantity follows the ticks, so the
        // line is staged at price zero.
        tickRows(dlg, {1});
        dlg.save();
    });
    out.DBGridEh1->setCurrent(0);
    out.pick();
    EXPECT_EQ(db().scalar("select dj from T_Table1 where id = 'DB1' and ch = 'SN002'").toMoney(), Money());
    out.Tag = 4;
    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL2&>(d);
        EXPECT_FALSE(dlg.serialPartShown());
        dlg.AdvEdit3->setText("3");
        dlg.save();
    });
    // The same goods as before, with serials in stock, are now taken by plain quantity. This adds
    // a line of 3 with an empty serial, and save moves both lines.
    out.pick();
    EXPECT_EQ(db().scalar("select count(*) from T_Table1 where id = 'DB1' and ch = '' and sl = :v0", {Money(3)}).toInt(), 1);
    out.save();
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = 'DB1'").toInt(), 2);

    // Goods bought with serials open the inbound dialog ticked.
    TF_SelectSP in(db());
    in.DocID = "JH2";
    // This picker fills its list on construction, with no search click as in the one above.
    ASSERT_GT(in.DBGridEh1->rowCount(), 1);
    // Inbound goods open TF_Temp_SL1, not the outbound TF_Temp_SL2, so the cast differs. The price
    // box starts at the 700 paid on JH1.
    GoodsPicker::setDialogHook([](QDialog& d) {
        auto& dlg = static_cast<TF_Temp_SL1&>(d);
        EXPECT_TRUE(dlg.CheckBox1->isChecked());
        EXPECT_EQ(dlg.AdvEdit1->value(), Money(700));
        dlg.Memo1->setPlainText("NEW1\nNEW2");
        // The pasted text must pass through saveBatch into the grid before save. Two serials give
        // two staged lines of quantity 1.
        dlg.saveBatch();
        dlg.save();
    });
    in.DBGridEh1->setCurrent(0);
    in.pick();
    EXPECT_EQ(db().scalar("select count(*) from T_Table1 where id = 'JH2' and sl = :v0 and dj = :v1", {Money(1), Money(700)}).toInt(), 2);
}

TEST_F(LineEntryUiTest, CostEntryCancelStopsThePostingBeforeItBegins)
{
    whenModal("F_Cbj", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Cancelling is reported by an exception, not a return value, so a caller's posting stops at
    // this call. Reaching ADD_FAILURE means that ask returned.
    try {
        TF_Cbj::ask(nullptr, "P000001", "小米配件1", "个", "型号1", Money(5));
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "用户取消操作！");
    }
    whenModal("F_Cbj", [](QWidget* w) {
        auto* d = static_cast<TF_Cbj*>(w);
        d->AdvEdit1->setText("6.5");
        d->Button1->click();
    });
    // The result is the 6.5 typed into the box, not the cost of 5 passed in.
    EXPECT_EQ(TF_Cbj::ask(nullptr, "P000001", "小米配件1", "个", "型号1", Money(5)), Money::parse("6.5"));
}

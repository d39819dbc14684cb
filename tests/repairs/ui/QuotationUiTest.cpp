// The quotation sheet and the quotation query through Qt Test: saving with
// the stored customer name, the print, the refusals, closing, the
// conversion into a repair order from the sheet and from the query, and
// the deletes.

#include "StartupUiSupport.h"

#include "GridPrintText.h"

#include "SalesUiFixture.h"
#include "customers/ui/SelectKh.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ReportFrame.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "repairs/Quotation.h"
#include "repairs/RepairItems.h"
#include "repairs/ui/QuotationQuery.h"
#include "repairs/ui/QuotationSheet.h"
#include "repairs/ui/RepairLines.h"
#include "repairs/ui/RepairOrderSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProcess>
#include <QtTest>

namespace {

// Parses text so that 15.50 stays exact.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// The helpers write staged lines straight into T_Table instead of working the line dialogs, and
// static hooks answer the dialogs that do open. A sheet sees such lines only after
// LoadQuotationLines, so each test stages first and loads afterwards.
class QuotationUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        ASSERT_TRUE(Repairs::addItem(db(), {"R01", "换屏", "", Money(2), m("15.50"), Money(5)}).isEmpty());
        // A negative balance means money paid in advance: the sheet shows this one as a prepayment
        // of 150.
        db().execute("update CustomerBasic set C_Money = :v0 where C_id = '00001'", {m("-150")});
        // The customer's only car in this set-up, which the sheets are expected to fill in once
        // the customer is chosen.
        db().execute("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00001','粤A1','丰田')");
    }
    void TearDown() override
    {
        // Both hooks are static, and the repair order hooks capture local variables of their test
        // by reference, so none may stay set after the test ends.
        RepairLinesFrame::setDialogHook({});
        TF_wx_Quotations::setRepairOrderHook({});
        SalesUiFixture::TearDown();
    }

    // Stages a part, marked by wx_zt 0, under the sheet's id. The replace flag and the remark are
    // set so that the conversion tests can see whether they travel with the line.
    void part(const QString& id, const char* goods, const char* sl, const char* dj, bool replace, const char* bz)
    {
        db().execute("insert into T_Table(id,P_ID,SL,DJ,U_Name,wx_zt,Replace_ZT,bz) values(:v0,:v1,:v2,:v3,'admin',0,:v4,:v5)",
                     {id, goods, m(sl), m(dj), Value(replace), bz});
    }
    // Stages hours of item R01 with wx_zt 1. The line total is stored too, so the price is used
    // twice and must match the item added in SetUp: 2 hours give 31.
    void labour(const QString& id, const char* hours, const char* bz)
    {
        db().execute("insert into T_Table(id,P_ID,SL,DJ,ze,U_Name,wx_zt,bz) values(:v0,'R01',:v1,:v2,:v3,'admin',1,:v4)",
                     {id, m(hours), m("15.50"), m(hours) * m("15.50"), bz});
    }
    // Picks a customer through the real selection dialog. The hook walks the rows until the id
    // matches and accepts with that row current; a missing id, or a dialog of another kind, is
    // rejected, so the sheet gets no customer.
    static void choose(RepairLinesFrame* lines, const QString& customerId)
    {
        RepairLinesFrame::setDialogHook([customerId](QDialog& d) {
            auto* kh = qobject_cast<TF_SelectKh*>(&d);
            if (!kh) return int(QDialog::Rejected);
            for (int r = 0; r < kh->DBGridEh1->rowCount(); ++r) {
                kh->DBGridEh1->setCurrent(r);
                if (kh->DBGridEh1->currentValue("C_ID").toString() == customerId) return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        lines->pickCustomer(QString());
        // Cleared at once, so that dialogs opened later in the test are not answered by this
        // picker.
        RepairLinesFrame::setDialogHook({});
    }
    // A sheet with a customer, a handler, two parts and one labour line.
    void fill(TF_wx_Quotations& sheet)
    {
        choose(sheet.Lines, "00001");
        sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
        part(sheet.sheetId(), "P000001", "2", "20", true, "原装");
        part(sheet.sheetId(), "P000002", "1", "5", false, "备选");
        labour(sheet.sheetId(), "2", "两小时");
        // The rows above went into the table behind the sheet's back; until this call its grids
        // and sums know nothing of them.
        sheet.LoadQuotationLines();
        sheet.Edit8->setText("屏幕碎");
        sheet.Memo1->setPlainText("加急");
        // Other fees, the 3 that make the quotation's total 79 and that a repair order does not
        // take over.
        sheet.Lines->AdvEdit3->setValue(Money(3));
    }
    // Reads the quotation from the database by its id, so it must be saved before. The PDF is
    // turned into text by the pdftotext program, which writes to standard output because of the
    // "-". A failed export gives an empty string, and the caller's text checks then fail.
    QString pdfText(const QString& id)
    {
        ReportHost host;
        host.load(ReportRoutines::gather(ReportRoutines::Routine::GJD, db(), id));
        const QString pdf = home.file("gjd.pdf");
        if (!host.exportPdf(pdf)) return {};
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    int count(const char* sql) { return db().scalar(sql).toInt(); }
};

}  // namespace

TEST_F(QuotationUiTest, ASavedQuotationCarriesTheStoredNameAndPrints)
{
    TF_wx_Quotations sheet(db());
    sheet.CheckBox2->setChecked(false);  // printed below, to a file
    sheet.show();
    // Kept now because saving moves the sheet on to the next number, while the print below needs
    // this one.
    const QString first = sheet.sheetId();
    EXPECT_TRUE(first.startsWith("GJ" + QDate::currentDate().toString("yyyyMMdd"))) << first.toStdString();
    EXPECT_TRUE(first.endsWith("-0001"));
    fill(sheet);
    EXPECT_EQ(sheet.Lines->BalanceLabel->text(), "客户预付：");
    EXPECT_EQ(sheet.Lines->AdvEdit7->value(), Money(150));
    EXPECT_EQ(sheet.Lines->ComboBox1->currentText(), "粤A1");
    EXPECT_EQ(sheet.Lines->AdvEdit1->value(), Money(45));
    EXPECT_EQ(sheet.Lines->AdvEdit2->value(), Money(31));
    // Parts 2 × 20 + 1 × 5 = 45, labour 2 × 15.50 = 31, and 3 of other fees make 79.
    EXPECT_EQ(sheet.Lines->AdvEdit4->value(), Money(79));
    EXPECT_EQ(sheet.Lines->GroupBox1->title(), "待换配件");
    sheet.Lines->DBGridEh2->setCurrent(0);  // whichever line is current
    EXPECT_TRUE(saveScreenshot(&sheet, "F_wx_Quotations.png"));

    const QString stored = db().scalar("select C_Name from CustomerBasic where C_id = '00001'").toString();
    // Overwrites the shown name by hand to prove that the saved rows take the name from the
    // customer's record instead.
    sheet.Lines->Edit1->setText("手改");
    sheet.save();
    // One row is stored for each line, here two parts and one labour line, with the customer's
    // name and the fault repeated on them.
    EXPECT_EQ(count("select count(*) from Quotations"), 3);
    EXPECT_EQ(count("select count(distinct C_Name) from Quotations"), 1);
    EXPECT_EQ(db().scalar("select max(C_Name) from Quotations").toString(), stored);
    EXPECT_EQ(db().scalar("select max(Fault) from Quotations").toString(), "屏幕碎");
    // "保存后继续添加": a new quotation; the handler stays.
    EXPECT_TRUE(sheet.sheetId().endsWith("-0002")) << sheet.sheetId().toStdString();
    EXPECT_EQ(sheet.CustomerID, "");
    EXPECT_EQ(sheet.Lines->DBGridEh1->rowCount(), 0);
    EXPECT_EQ(sheet.AdvComboBox2->currentText(), "张三");
    EXPECT_TRUE(sheet.Edit8->text().isEmpty());

    const QString text = pdfText(first);
    EXPECT_TRUE(text.contains(first)) << text.toStdString();
    EXPECT_TRUE(text.contains("估价单")) << text.toStdString();
}

// Walks through the checks in the order they are made: lines, customer, handler, then the
// question. Each step supplies just what the last message asked for, so the next check is the one
// that speaks.
TEST_F(QuotationUiTest, RefusalsAndClosing)
{
    TF_wx_Quotations sheet(db());
    sheet.show();
    sheet.save();
    EXPECT_EQ(msgs.last(), "请选择待换配件或维修项目！");
    // A labour line alone is enough to pass the first check; no part is needed.
    labour(sheet.sheetId(), "1", "");
    sheet.LoadQuotationLines();
    sheet.save();
    EXPECT_EQ(msgs.last(), "请选择客户！");
    choose(sheet.Lines, "00001");
    // Takes the handler away, so that the conversion is stopped by that check and not by the
    // question.
    sheet.AdvComboBox2->setCurrentIndex(-1);
    sheet.convert();
    EXPECT_EQ(msgs.last(), "请选择经办人！");
    sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
    msgs.answers = {false};
    sheet.convert();
    EXPECT_EQ(msgs.last(), "确认要生成维修单吗?");
    // Answering No leaves nothing behind, although the sheet had passed all the checks.
    EXPECT_EQ(count("select count(*) from Quotations"), 0);

    // Labour only: closing asks nothing; with a part it asks, and No keeps it.
    const size_t shown = msgs.shown.size();
    EXPECT_TRUE(sheet.close());
    // The number of messages is compared rather than the last text, since an earlier message would
    // still be there if closing asked nothing.
    EXPECT_EQ(msgs.shown.size(), shown);
    TF_wx_Quotations other(db());
    other.show();
    // A single part is what makes the difference to the sheet above, which held only labour.
    part(other.sheetId(), "P000001", "1", "20", false, "");
    other.LoadQuotationLines();
    msgs.answers = {false};
    EXPECT_FALSE(other.close());
    EXPECT_EQ(msgs.last(), "是否确认要退出估价单?");
    EXPECT_TRUE(other.isVisible());
}

// The hook sees the new repair order in place of the user. What the later checks need is copied
// into local variables there, and the database is looked at once convert() has returned.
TEST_F(QuotationUiTest, TheSheetConvertsIntoARepairOrderWithItsOwnLines)
{
    TF_wx_Quotations sheet(db());
    sheet.CheckBox2->setChecked(false);
    sheet.show();
    fill(sheet);
    const QString gj = sheet.sheetId();
    QString order;
    int parts = 0, labourLines = 0;
    TF_wx_Quotations::setRepairOrderHook([&](TF_wx_wxd& o) {
        order = o.sheetId();
        parts = o.Lines->DBGridEh1->rowCount();
        labourLines = o.Lines->DBGridEh2->rowCount();
        EXPECT_EQ(o.CustomerID, "00001");
        EXPECT_EQ(o.Lines->BalanceLabel->text(), "客户预付：");
        EXPECT_EQ(o.Lines->ComboBox1->currentText(), "粤A1");
        EXPECT_EQ(o.Memo1->toPlainText(), "加急");
        EXPECT_EQ(o.AdvComboBox2->currentText(), "张三");
        // 45 for parts and 31 for labour.
        EXPECT_EQ(o.Lines->AdvEdit4->value(), Money(76));  // the other fees stay behind
    });
    msgs.answers = {true};
    sheet.convert();
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(labourLines, 1);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Converting also saves the quotation, with one row for each of its three lines.
    EXPECT_EQ(count("select count(*) from Quotations"), 3);
    // The staged lines under the quotation's number are gone, while the same lines, with flag and
    // remarks, now stand under the order's number.
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0", {gj}).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0 and Replace_ZT = 1 and bz = '原装'", {order}).toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0 and bz = '两小时'", {order}).toInt(), 1);
}

// Three quotations of three lines and one of a single line give 10 rows, and the counts below rest
// on that. The steps depend on each other: the older date, the wider period and the conversions
// all come before the deletes.
TEST_F(QuotationUiTest, TheQueryListsConvertsAndDeletes)
{
    for (int i = 0; i < 3; ++i) {
        TF_wx_Quotations sheet(db());
        sheet.CheckBox1->setChecked(false);
        sheet.CheckBox2->setChecked(false);
        fill(sheet);
        sheet.save();
    }
    // A quotation with labour only is listed too.
    {
        TF_wx_Quotations sheet(db());
        sheet.CheckBox1->setChecked(false);
        sheet.CheckBox2->setChecked(false);
        choose(sheet.Lines, "00001");
        sheet.AdvComboBox2->setCurrentIndex(sheet.AdvComboBox2->findText("张三"));
        labour(sheet.sheetId(), "1", "");
        sheet.LoadQuotationLines();
        sheet.save();
    }
    // Moves only the labour-only quotation to 2001. A quotation with parts has a row with WX_ZT 0,
    // so its minimum is 0 and it is not matched; the fourth one has nothing but 1.
    db().execute("update Quotations set Date_Time = '2001-01-01 10:00:00' where WX_ZT = 1 and id in"
                 " (select id from Quotations group by id having min(WX_ZT) = 1)");
    TF_wx_QuotationsCX q(db());
    q.show();
    // The period the query opens with leaves out the one dated 2001.
    ASSERT_EQ(q.DBGridEh1->rowCount(), 3);
    EXPECT_TRUE(saveScreenshot(&q, "F_wx_QuotationsCX.png"));
    bool all = false;
    // The period menu is reached through the frame's child menus by its text. The flag lets the
    // entry run once even if several menus carry it, and the assertion below stops the test if
    // none does.
    for (QMenu* menu : q.frame->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == "所有" && !all) {
                a->trigger();
                all = true;
            }
    ASSERT_TRUE(all);
    EXPECT_EQ(q.frame->DateTimePicker1->date(), QDate(2000, 1, 1));
    EXPECT_EQ(q.DBGridEh1->rowCount(), 4);

    // The printed list shows its title, its rows and their sums.
    const QString printed = printedGridText(home.file("quotations.pdf"), [&] { q.frame->SpeedButton12->click(); });
    EXPECT_TRUE(printed.contains("估价单查询")) << printed.toStdString();
    // The sum over all four quotations: 3 × 79 + 15.50 = 252.50.
    EXPECT_TRUE(printed.contains("252.50")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("2001-01-01")) << printed.toStdString();

    // Converted twice: two repair orders with the same lines, each line its own remark.
    q.DBGridEh1->setCurrent(0);
    // Row 0 has to be one of the three-line quotations, since the hook below expects three lines
    // in each order.
    const QString gj = q.DBGridEh1->currentValue("id").toString();
    QStringList orders;
    TF_wx_Quotations::setRepairOrderHook([&](TF_wx_wxd& o) {
        orders << o.sheetId();
        EXPECT_EQ(o.Lines->DBGridEh1->rowCount() + o.Lines->DBGridEh2->rowCount(), 3);
        EXPECT_EQ(o.CustomerID, "00001");
        // Held so that the next order takes a new number.
        Repairs::RepairSheet s = o.sheet();
        // Holding moves the check to TempSheet: the lines of the second order are looked for there
        // below.
        Repairs::holdRepair(db(), s);
    });
    msgs.answers = {true};
    q.N19Click();
    // Selects the first row again, so that the second conversion does not depend on where the
    // first one left the grid.
    q.DBGridEh1->setCurrent(0);
    msgs.answers = {true};
    q.N19Click();
    ASSERT_EQ(orders.size(), 2);
    EXPECT_NE(orders[0], orders[1]);
    // The second order is the one checked, as it shows that the first conversion did not use up
    // the lines or mix their remarks.
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where id = :v0 and bz = '原装'", {orders[1]}).toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from TempSheet where id = :v0 and bz = '备选'", {orders[1]}).toInt(), 1);
    // The quotation itself outlasts both conversions.
    EXPECT_EQ(db().scalar("select count(distinct id) from Quotations where id = :v0", {gj}).toInt(), 1);

    // The listed ones: asked with their count, all their rows gone, the others stay.
    q.frame->DateTimePicker1->setDate(QDate::currentDate());
    q.SpeedButton6Click();
    ASSERT_EQ(q.DBGridEh1->rowCount(), 3);
    msgs.answers = {false};
    q.N15Click();
    EXPECT_EQ(msgs.last(), "是否要删除当前查询到的3条估价单?");
    // Refused, so all rows are still there: 3 × 3 + 1.
    EXPECT_EQ(count("select count(*) from Quotations"), 10);
    msgs.answers = {true};
    q.N15Click();
    // The nine rows of the three listed quotations go, although the list shows just one row for
    // each; the row from 2001 remains.
    EXPECT_EQ(count("select count(*) from Quotations"), 1);
    EXPECT_EQ(q.DBGridEh1->rowCount(), 0);
    // All of them, whatever the list shows.
    msgs.answers = {true};
    // The list is empty at this point, yet the remaining row is deleted: this command goes by the
    // table and not by the search.
    q.N16Click();
    EXPECT_EQ(msgs.last(), "是否要删除所有的估价单?");
    EXPECT_EQ(count("select count(*) from Quotations"), 0);
}

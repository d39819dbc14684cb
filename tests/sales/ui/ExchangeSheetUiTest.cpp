// The exchange sheet through Qt Test: a sold serial taken back, another
// given out, the difference collected, posted; a screenshot of the sheet.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "sales/ui/ExchangeSheet.h"
#include "customers/ui/LendingScreens.h"
#include "db/DocumentNumbers.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "SalesUiFixture.h"

// Works the exchange sheet by keys and typed text and checks each step both in the widgets and in
// the database. A returned line waits in T_Table under the sheet's number with a negative
// quantity, while returnedLines() shows it positive. SaveCK() posts the sheet to PJ_CK and
// StockChange and moves it on to a new number; leaving without saving discards the waiting lines.
// Each test starts from the sale of SN1 that SetUp() posts on top of the base fixture.
class ExchangeSheetUiTest : public SalesUiFixture {
protected:
    void SetUp() override
    {
        SalesUiFixture::SetUp();
        postSaleOfSN1();
    }
};

TEST_F(ExchangeSheetUiTest, ASerialBackAnotherOutAndTheDifferenceCollected)
{
    TF_S_HH sheet(db());
    sheet.show();
    EXPECT_EQ(sheet.objectName(), "F_S_HH");
    EXPECT_TRUE(sheet.Edit5->text().startsWith("HH")) << sheet.Edit5->text().toStdString();
    // The number is HH, the day as yyyyMMdd, 01 and a counter, so 0001 is right only while nothing
    // else has taken an HH number today.
    EXPECT_TRUE(sheet.Edit5->text().endsWith("01-0001"));

    // F2 and F3 reach the two serial boxes.
    sheet.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below would mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.Edit1->setFocus();
    QTest::keyClick(sheet.Edit1, Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), sheet.Edit6);
    QTest::keyClick(sheet.Edit1, Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), sheet.Edit9);

    // Back: the sold serial; a serial never sold is refused.
    typeText(sheet.Edit9, "NOSUCH");
    QTest::keyClick(sheet.Edit9, Qt::Key_Return);
    EXPECT_EQ(msgs.last(), "串号没有销售过，不能退货，请重新输入！");
    typeText(sheet.Edit9, "SN1");
    QTest::keyClick(sheet.Edit9, Qt::Key_Return);
    ASSERT_EQ(sheet.returnedLines().rowCount(), 1);
    EXPECT_EQ(sheet.returnedLines().at(0, "sl").toMoney(), Money(1));
    // One unit taken back is shown as 1 but stored as -1; SQL that reads T_Table directly has to
    // expect that sign.
    EXPECT_EQ(db().scalar("select SL from T_Table where CH = 'SN1'").toMoney(), Money(-1));

    // Out: SN2 from 仓库1 at its retail price.
    sheet.AdvComboBox1->setCurrentText("仓库1");
    typeText(sheet.Edit6, "SN2");
    QTest::keyClick(sheet.Edit6, Qt::Key_Return);
    ASSERT_EQ(sheet.lines().rowCount(), 1);
    const Money out = sheet.lines().at(0, "zje").toMoney();
    const Money back = sheet.returnedLines().at(0, "zje").toMoney();
    // The amount due has no sign, and the label tells which way the money goes. With nothing given
    // out and 10 taken back, due is |0 - 10| = 10 under 实退金额; equal sides give 0 under 实收金额.
    EXPECT_EQ(sheet.amounts().due(), abs(out - back));
    EXPECT_EQ(sheet.PaidLabel->text(), out < back ? "实退金额：" : "实收金额：");

    // Each side has its own warehouse: this one receives SN1, AdvComboBox1 above gives out SN2.
    sheet.ReturnWarehouse->setCurrentText("仓库1");
    sheet.AdvComboBox2->setCurrentText("张三");
    sheet.AdvComboBox3->setCurrentIndex(0);
    sheet.CheckBox2->setChecked(false);
    ASSERT_TRUE(saveScreenshot(&sheet, "exchange_sheet.png"));
    // Saving puts the next number into Edit5, so the one being posted is kept for the queries.
    const QString id = sheet.Edit5->text();
    ASSERT_TRUE(sheet.SaveCK());
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = :v0", {id}).toInt(), 1);
    // One movement for each line, SN1 in and SN2 out, under the same number as the single PJ_CK
    // row.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = :v0", {id}).toInt(), 2);
    EXPECT_NE(sheet.Edit5->text(), id);
    EXPECT_EQ(sheet.returnedLines().rowCount(), 0);
}

TEST_F(ExchangeSheetUiTest, ClosingWithOnlyReturnedLinesAsksFirst)
{
    auto* sheet = new TF_S_HH(db());
    sheet->show();
    typeText(sheet->Edit9, "SN1");
    QTest::keyClick(sheet->Edit9, Qt::Key_Return);
    ASSERT_EQ(sheet->returnedLines().rowCount(), 1);
    const QString id = sheet->Edit5->text();
    // The question takes its answer from this list, so the list must be filled before mayClose()
    // is called.
    msgs.answers = {false};
    EXPECT_FALSE(sheet->mayClose());
    EXPECT_EQ(msgs.last(), "有商品正在换货是否确认要退出?");
    msgs.answers = {true};
    EXPECT_TRUE(sheet->mayClose());
    // Agreeing to leave also removes the waiting lines: no row stays in T_Table under this number.
    EXPECT_EQ(db().scalar("select count(*) from T_Table where id = :v0", {id}).toInt(), 0);
    delete sheet;
}

TEST_F(ExchangeSheetUiTest, AQuantityTypedOnTheReturnedSideIsStoredNegated)
{
    TF_S_HH sheet(db());
    sheet.show();
    // Writes the waiting line behind the sheet's back, already with the stored sign: -1 at price
    // 5. The sheet learns of it only when OpenPJ() reads the lines again.
    db().run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
             {sheet.sheetId(), "P000001", Money(-1), Money(5), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(),
              QString(), 0});
    sheet.OpenPJ();
    ASSERT_EQ(sheet.returnedLines().rowCount(), 1);
    int col = -1;
    const auto cols = sheet.DBGridEh2->columns();
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field == "sl") col = c;
    QAbstractItemModel* model = sheet.DBGridEh2->model();
    ASSERT_TRUE(model->setData(model->index(0, col), QStringLiteral("2"), Qt::EditRole));
    EXPECT_EQ(db().scalar("select SL from T_Table where id = :v0", {sheet.sheetId()}).toMoney(), Money(-2));
    EXPECT_EQ(sheet.returnedLines().at(0, "sl").toMoney(), Money(2));
    // The edited line is worth 2 × 5 = 10, and as nothing goes out, the whole 10 is to be paid
    // back.
    EXPECT_EQ(sheet.BackTotal->value(), Money(10));
    EXPECT_EQ(sheet.PaidLabel->text(), "实退金额：");
    EXPECT_EQ(sheet.amounts().due(), Money(10));
}

// Exchanges and returns of lent goods draw their numbers from the same HH series, so each must
// skip what the other has stored or holds open.
TEST_F(ExchangeSheetUiTest, AReturnOfLentGoodsNeverTakesTheNumberOfAnOpenExchange)
{
    // A return of lent goods of today holds HH…-0001.
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    db().execute("insert into StockChange(id,Zt,Ztsm,P_ID,Date_Time,U_Name,W_Name,T_SL) values(:v0,16,'借货还回','P000001',:v1,"
                 "'admin','仓库1',:v2)",
                 {"HH" + day + "01-0001", QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00", Money()});
    // 0001 exists only as a stored movement, so the sheet has to look at StockChange, not just at
    // the reservations, to arrive at 0002.
    TF_S_HH sheet(db());
    ASSERT_EQ(sheet.sheetId(), "HH" + day + "01-0002");
    QString returnNumber;
    {
        // The inner block destroys the dialog while the sheet is still open, so the checks after
        // it can tell the two reservations apart. 0001 is stored and 0002 is held by the unsaved
        // sheet, which leaves 0003.
        TF_khhh back(db(), false);
        returnNumber = back.NumberBox->text();
        EXPECT_EQ(returnNumber, "HH" + day + "01-0003");
    }
    // The dialog gave its number back; the exchange keeps its own.
    EXPECT_FALSE(DocumentNumbers::isReserved(returnNumber));
    EXPECT_TRUE(DocumentNumbers::isReserved(sheet.sheetId()));
}

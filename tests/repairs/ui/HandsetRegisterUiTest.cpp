// The handset repair register through Qt Test: lookup, registration, the
// records list and the edit dialog.

#include "StartupUiSupport.h"

#include "SalesUiFixture.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ReportFrame.h"
#include "repairs/ui/HandsetRegisterScreen.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// The edit hook is static and outlives a test, so it is cleared here; otherwise it would go on
// answering the edit dialog in later tests.
class HandsetRegisterUiTest : public SalesUiFixture {
protected:
    void TearDown() override
    {
        TF_fcwx::setEditHook({});
        SalesUiFixture::TearDown();
    }
};

}  // namespace

// Follows one handset through its whole course: an unknown serial number is refused, a sold one is
// registered, then found in the records and marked as finished.
TEST_F(HandsetRegisterUiTest, ASoldHandsetIsRegisteredListedAndFinished)
{
    // One month of warranty on a sale of 31 January ends on 29 February 2024, as the shorter month
    // cuts the day off. Today is set to that very date below, so the test also shows that the last
    // day still counts as covered.
    db().execute("update PartBasic set bxq = 1 where P_ID = 'P000001'");
    // DW_Name is left empty, so the name expected in Edit2 has to come from the customer's record
    // through DW_ID.
    db().execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,ch,ys,DW_ID,DW_Name) values"
                 "('CK9',4,'P000001',1,1,'2024-01-31 10:00:00','SN77','黑','00002','')");
    TF_fcwx f(db());
    f.today = QDate(2024, 2, 29);
    f.show();
    EXPECT_EQ(f.DBGridEh1->rowCount(), 0);  // empty on opening

    f.Edit1->setText("SN00");
    f.SpeedButton2Click();
    EXPECT_EQ(msgs.last(), "该串号不存在，请重新输入！");
    f.Button1Click();
    EXPECT_EQ(msgs.last(), "配件不能为空！");
    EXPECT_EQ(db().scalar("select count(*) from FcWx").toInt(), 0);

    f.Edit1->setText("SN77");
    f.SpeedButton2Click();
    EXPECT_EQ(f.Label7->text(), "2024-02-29");
    EXPECT_EQ(f.Label8->text(), "在保");
    EXPECT_EQ(f.Label6->text(), "1个月");
    EXPECT_EQ(f.Edit2->text(), db().scalar("select C_Name from CustomerBasic where C_ID = '00002'").toString());
    f.Memo1->setPlainText("屏幕不亮");
    EXPECT_TRUE(saveScreenshot(&f, "F_fcwx.png"));
    f.Button1Click();
    EXPECT_EQ(msgs.last(), "保存完成！");
    EXPECT_TRUE(f.Label1->text().isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from FcWx where CH = 'SN77' and WX_ZT = '正在维修'").toInt(), 1);

    f.PageControl1->setCurrentIndex(1);
    f.BitBtn4Click();
    ASSERT_EQ(f.DBGridEh1->rowCount(), 1);
    EXPECT_TRUE(saveScreenshot(&f, "F_fcwx_records.png"));
    // The hook stands in for the user and must be set before the edit button is clicked. It gets
    // its own fixed date, which ends up in the remark.
    TF_fcwx::setEditHook([](TF_fcwx_xg& d) {
        d.today = QDate(2024, 3, 5);
        d.RadioButton2->setChecked(true);
        d.show();
        EXPECT_TRUE(saveScreenshot(&d, "F_fcwx_xg.png"));
        d.Button1Click();
        return d.result();
    });
    f.SpeedButton7Click();
    // The finishing note goes on a new line after the fault text, which is kept.
    EXPECT_EQ(db().scalar("select WX_BZ from FcWx").toString(), QString("屏幕不亮\r\n2024-03-05; 维修完成"));
    EXPECT_EQ(f.DBGridEh1->currentValue("WX_ZT").toString(), "维修完成");
}

// The handset repair register on both engines: the serial's latest sale,
// the warranty by calendar months, the cases and their completion line.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "repairs/HandsetRegister.h"

namespace {

// Checks the warranty lookup for a sold serial and the repair cases kept for handsets, with each
// test run once per engine. Sales are written straight into StockChange by sold() and read back
// through findSerialSale. Cases pass through registerCase, handsetCases and updateCase, and their
// stored columns are then read from FcWx.
class HandsetRegisterTest : public ProcOnEngines {
protected:
    // The months go on the goods row, not on the sale, so a later call with another bxq also
    // changes the warranty of earlier sales of P000000.
    void sold(const char* id, const char* when, const char* serial, const char* customerId, int bxq = 1)
    {
        db->execute("update PartBasic set bxq = :v0 where P_ID = 'P000000'", {bxq});
        db->execute("insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,ch,ys,DW_ID,DW_Name) values(:v0,4,'P000000',1,1,:v1,:v2,'黑',:v3,'')",
                    {id, when, serial, customerId});
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, HandsetRegisterTest, QUTOVU_ENGINES);

}  // namespace

TEST_P(HandsetRegisterTest, TheWarrantyRunsByCalendarMonthsFromTheLatestSale)
{
    sold("CK0", "2023-05-01 09:00:00", "SN1", "00002");
    sold("CK1", "2024-01-31 10:00:00", "SN1", "00001");
    const Repairs::SerialSale s = Repairs::findSerialSale(*db, "SN1");
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.goods, "P000000");
    EXPECT_EQ(s.colour, "黑");
    EXPECT_EQ(s.sold.date(), QDate(2024, 1, 31));  // the latest sale
    EXPECT_TRUE(s.hasCustomer);
    EXPECT_EQ(s.customerName, db->scalar("select C_Name from CustomerBasic where C_ID = '00001'").toString());
    // One month after 31 January 2024 would be 31 February, so the end falls back to the 29th, the
    // last day of that month. That day still counts as covered.
    EXPECT_EQ(s.warrantyEnd(), QDate(2024, 2, 29));
    EXPECT_EQ(s.status(QDate(2024, 2, 29)), "在保");
    EXPECT_EQ(s.status(QDate(2024, 3, 1)), "过保");
    Repairs::SerialSale none = s;
    // With zero months the warranty ends on the day of sale: 31 January is still covered, 1
    // February is not.
    none.months = 0;
    EXPECT_EQ(none.status(QDate(2024, 1, 31)), "在保");
    EXPECT_EQ(none.status(QDate(2024, 2, 1)), "过保");
    EXPECT_FALSE(Repairs::findSerialSale(*db, "SN9").found);

    sold("CK2", "2024-02-01 10:00:00", "SN2", "");  // a walk-in sale
    EXPECT_FALSE(Repairs::findSerialSale(*db, "SN2").hasCustomer);
}

TEST_P(HandsetRegisterTest, CasesRegisterListAndFinishOnce)
{
    const QString before = dump();
    EXPECT_EQ(Repairs::registerCase(*db, {}), "配件不能为空！");
    EXPECT_EQ(dump(), before);
    Repairs::HandsetCase c;
    c.customerName = "张先生";
    c.goods = "P000000";
    c.serial = "SN1";
    c.note = "不开机";
    c.operatorName = "admin";
    c.date = QDate(2024, 3, 1);
    ASSERT_EQ(Repairs::registerCase(*db, c), "");
    ASSERT_EQ(Repairs::registerCase(*db, c), "");  // one serial, two cases
    // Both dates are inclusive, the name matches on a part of it, and the serial matches whatever
    // its case.
    const ResultSet rs = Repairs::handsetCases(*db, QDate(2024, 3, 1), QDate(2024, 3, 1), "张", "sn1");
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.at(0, "WX_ZT").toString(), "正在维修");
    EXPECT_TRUE(Repairs::handsetCases(*db, QDate(2024, 3, 2), QDate(2024, 3, 9), "", "").isEmpty());

    const int64_t id = rs.at(0, "id").toInt();
    Repairs::updateCase(*db, id, QDate(2024, 3, 2), 20, "不开机", true, QDate(2024, 3, 5));
    const QString finished = db->scalar("select WX_BZ from FcWx where id = :v0", {Value(id)}).toString();
    EXPECT_EQ(finished, QString("不开机\r\n2024-03-05; 维修完成"));
    // The finished note goes back in with a later date. A second completion line, dated
    // 2024-03-06, must not be added.
    Repairs::updateCase(*db, id, QDate(2024, 3, 2), 20, finished, true, QDate(2024, 3, 6));
    EXPECT_EQ(db->scalar("select WX_BZ from FcWx where id = :v0", {Value(id)}).toString(), finished);
    EXPECT_EQ(db->scalar("select WX_ZT from FcWx where id = :v0", {Value(id)}).toString(), "维修完成");
    EXPECT_EQ(db->scalar("select WX_Date from FcWx where id = :v0", {Value(id)}).toInt(), 20);
}

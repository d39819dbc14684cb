/*
 * Drives a sales order from numbering to removal against the fixture's database, then checks how
 * repeated serial numbers are reported. Lines are first written to T_Table under a document id,
 * and saving the order or posting a sale then works from the lines under that id. The long test is
 * one sequence: each sale uses up part of the order saved at its start, so its steps cannot be
 * reordered.
 */
#include "ProcFixture.h"

#include "sales/SalePosting.h"
#include "sales/SalesOrder.h"

namespace {

class SalesOrderTest : public ProcFixture {
protected:
    // Writes one line at a fixed price of 10 with factor 1, so a quantity of "5" is worth 50. The
    // values follow the order of the procedure's placeholders.
    void add(const QString& id, const char* goods, const char* sl)
    {
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {id, goods, Money::parse(sl), Money(10), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(),
                 QString(), 0});
    }
    // Builds the header only; the lines must already be in T_Table under the same id when it is
    // saved.
    SalesOrders::Order order(const QString& id)
    {
        SalesOrders::Order o;
        o.id = id;
        o.date = QDate(2024, 5, 6);
        o.deliveryDate = QDate(2024, 5, 9);
        o.customerId = "00002";
        o.customerName = "客户2";
        o.warehouse = "仓库1";
        o.handler = "张三";
        o.deposit = Money(20);
        return o;
    }
};

}  // namespace

TEST_F(SalesOrderTest, NumbersCountAllOrdersOfTheDayAndSavingReplacesTheOrder)
{
    const QDate d(2024, 5, 6);
    const QString first = SalesOrders::nextNumber(*db, d, "01");
    EXPECT_EQ(first, "XD2024050601-0001");
    add(first, "P000001", "5");
    SalesOrders::save(*db, order(first));
    // The serial runs on to 0002 although the code changes from 01 to 02, because the count covers
    // the whole day. It depends on the first order having been saved.
    EXPECT_EQ(SalesOrders::nextNumber(*db, d, "02"), "XD2024050602-0002");
    EXPECT_TRUE(SalesOrders::exists(*db, first));
    // Saving has taken the order's line out of T_Table.
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    EXPECT_EQ(db->scalar("select JhRQ from TempSheet where id = :v0", {first}).toString(), "2024-05-09");
    EXPECT_EQ(db->scalar("select YFJE from TempSheet where id = :v0", {first}).toMoney(), Money(20));
    // Nothing else changes: no stock, balance, payment or log.
    EXPECT_EQ(db->scalar("select count(*) from StockChange where Zt = 4").toInt(), 0);
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00002'").toMoney(), Money());

    const ResultSet l = SalesOrders::list(*db, d, d, "客户", false);
    ASSERT_EQ(l.rowCount(), 1);
    // 5 at a price of 10.
    EXPECT_EQ(l.at(0, "zje").toMoney(), Money(50));
    EXPECT_EQ(l.at(0, "zsl").toMoney(), Money(5));
    EXPECT_EQ(SalesOrders::list(*db, d, d, "nobody", false).rowCount(), 0);
    EXPECT_EQ(SalesOrders::list(*db, d.addDays(1), d.addDays(1), "", false).rowCount(), 0);

    // A sale of 3 leaves 2 to deliver; delivering copies the 2.
    add("CK1", "P000001", "3");
    Sales::SaleSheet s;
    s.id = "CK1";
    s.date = d;
    s.customerId = "00002";
    s.customerName = "客户2";
    s.warehouse = "仓库1";
    s.operatorName = "admin";
    // 3 at a price of 10, paid in full.
    s.due = s.received = Money(30);
    // Ties the sale to the order, so its 3 count against the 5 ordered. The same sheet is reused
    // for CK3 and keeps this link.
    s.orderId = first;
    Sales::PostingSettings fkc;
    fkc.Fkc = true;
    ASSERT_TRUE(Sales::postSale(*db, s, fkc, {}).posted);
    EXPECT_FALSE(SalesOrders::isDone(*db, first));
    SalesOrders::copyLines(*db, first, "CK2", "admin");
    EXPECT_EQ(db->scalar("select SL from T_Table where id = 'CK2'").toMoney(), Money(2));

    // Sold out: done, left out of the list unless asked for.
    db->execute("delete from T_Table");
    // CK2 was copied but never posted, so 2 are still open; this sale brings the total to 3 + 2 =
    // 5.
    add("CK3", "P000001", "2");
    s.id = "CK3";
    s.due = s.received = Money(20);
    ASSERT_TRUE(Sales::postSale(*db, s, fkc, {}).posted);
    EXPECT_TRUE(SalesOrders::isDone(*db, first));
    EXPECT_EQ(SalesOrders::list(*db, d, d, "", false).rowCount(), 0);
    EXPECT_EQ(SalesOrders::list(*db, d, d, "", true).rowCount(), 1);

    SalesOrders::remove(*db, first);
    EXPECT_FALSE(SalesOrders::exists(*db, first));
}

TEST_F(SalesOrderTest, DuplicateSerialsAreNamed)
{
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"XD1", "P000000", Money(1), Money(10), "admin", QString(), "台", QString(), QString(), Money(1), "SN1", QString(), QString(), 0});
    // A serial entered once gives an empty text.
    EXPECT_EQ(SalesOrders::duplicateSerials(*db, "XD1"), "");
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"XD1", "P000000", Money(1), Money(10), "admin", QString(), "台", QString(), QString(), Money(1), "SN1", QString(), QString(), 0});
    // SN1 is on two lines but is named once, and the heading and the serial each end in a carriage
    // return.
    EXPECT_EQ(SalesOrders::duplicateSerials(*db, "XD1"), "下列商品串号出现重复，请重新输入。\rSN1\r");
}

// Customers: the next code, the editor's save with the opening balance, the
// default customer and discount rules, the rename through the documents,
// deletion. Every write keeps C_Money equal to the customer's headers.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "customers/Customers.h"

using Customers::CustomerRecord;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Fixture for the customer tests on each engine. record builds a customer of the root type, add
// and edit save it through the same saveCustomer call, and expectBalanced then compares the stored
// balance with the headers.
class CustomersTest : public ProcOnEngines {
protected:
    // Fixed, so that document numbers and times can be compared with literals.
    const QDateTime now{QDate(2024, 5, 6), QTime(9, 30, 0)};

    CustomerRecord record(const char* id, const char* name, const char* opening = "0")
    {
        CustomerRecord r;
        r.id = QString::fromUtf8(id);
        r.name = QString::fromUtf8(name);
        r.type = "00000001";
        r.typeName = "所有客户";
        r.opening = m(opening);
        return r;
    }
    Customers::SaveOutcome add(const CustomerRecord& r) { return Customers::saveCustomer(*db, r, true, false, QString(), "admin", now); }
    // The old name is passed because a save under another name also rewrites the customer's
    // documents. openingEditable says whether the record's opening may replace the stored one.
    Customers::SaveOutcome edit(const CustomerRecord& r, const QString& oldName, bool openingEditable = false)
    {
        return Customers::saveCustomer(*db, r, false, openingEditable, oldName, "admin", now);
    }
    // Puts the refusal or the error text into the test output; a bare check of the flag would hide
    // why a save failed.
    static ::testing::AssertionResult saved(const Customers::SaveOutcome& o)
    {
        if (o.saved) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << o.refusal.toStdString() << o.error.toStdString();
    }
    Money money(const char* sql, const Params& p = {}) { return db->scalar(QString::fromUtf8(sql), p).toMoney(); }
    // The rule that each write must keep: C_Money equals the balance worked out from the
    // customer's headers. Call it after any change of the opening.
    void expectBalanced(const QString& id)
    {
        EXPECT_EQ(money("select C_Money from CustomerBasic where C_id=:v0", {id}), Customers::headerBalance(*db, id)) << id.toStdString();
    }
};

TEST_P(CustomersTest, NextCodeFollowsTheHighestWholeNumberAndGivesUpOnOtherCodes)
{
    // The fixture's own customers end at 00003. The next codes keep the five digits: 00120 gives
    // 00121.
    EXPECT_EQ(Customers::NextCustomerID(*db), "00004");
    db->execute("insert into CustomerBasic(C_id,C_Name) values('00120','x')");
    EXPECT_EQ(Customers::NextCustomerID(*db), "00121");
    db->execute("insert into CustomerBasic(C_id,C_Name) values('A7','y')");
    // One code that is no whole number, A7, is enough to give no suggestion at all, although 00120
    // is still there.
    EXPECT_EQ(Customers::NextCustomerID(*db), "");
    db->execute("delete from CustomerBasic");
    EXPECT_EQ(Customers::NextCustomerID(*db), "00001");
}

TEST_P(CustomersTest, OpeningBalanceGivesItsHeaderAndTheBalance)
{
    struct Case {
        const char* id;
        const char* opening;
        int headers;
        const char* ys;
        const char* ss;
    };
    // The sign picks the column: -50 is stored as 0 in YS_je and 50 in SS_je, 30.5 the other way
    // round. An opening of 0 on a new customer makes no header, so 10002 has no amounts to
    // compare.
    const Case cases[] = {{"10001", "-50", 1, "0", "50"}, {"10002", "0", 0, "", ""}, {"10003", "30.5", 1, "30.5", "0"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(saved(add(record(c.id, "甲", c.opening)))) << c.id;
        EXPECT_EQ(money("select C_Money from CustomerBasic where C_id=:v0", {c.id}), m(c.opening));
        EXPECT_EQ(money("select Customer_Qcje from CustomerBasic where C_id=:v0", {c.id}), m(c.opening));
        // The checks below read the columns by position, so the order in this select matters.
        const ResultSet h = db->select("select YS_je,SS_je,YH_je,dj_zt,sm,bz,id,Date_Time,U_Name from PJ_CK where C_id=:v0", {c.id});
        ASSERT_EQ(h.rowCount(), c.headers) << c.id;
        if (c.headers) {
            EXPECT_EQ(h.at(0, 0).toMoney(), m(c.ys));
            EXPECT_EQ(h.at(0, 1).toMoney(), m(c.ss));
            EXPECT_EQ(h.at(0, 2).toMoney(), Money());
            EXPECT_EQ(h.at(0, 3).toInt(), 3);
            EXPECT_EQ(h.at(0, 4).toString(), "期初建账");
            EXPECT_EQ(h.at(0, 5).toString(), "期初建账");
            // SK, the date 20240506 and then 093, the start of 09:30. The rest is left open, as it
            // has to differ between headers made at the same time.
            EXPECT_TRUE(h.at(0, 6).toString().startsWith("SK20240506093"));
            EXPECT_EQ(h.at(0, 7).toString(), "2024-05-06 09:30:00");
            EXPECT_EQ(h.at(0, 8).toString(), "admin");
        }
        expectBalanced(c.id);
    }
    // Two headers made in the same second get different numbers.
    EXPECT_EQ(db->scalar("select count(distinct id) from PJ_CK").toInt(), 2);
    // The short name was left empty in the record and is filled from the name's pinyin initials.
    EXPECT_EQ(db->scalar("select C_NameShort from CustomerBasic where C_id='10001'").toString(), "J");
}

TEST_P(CustomersTest, EditingAnOpenOpeningChangesHeaderAndBalanceAndMakesAMissingHeader)
{
    ASSERT_TRUE(saved(add(record("10001", "甲", "40"))));
    // From 40 to -15 the existing header is changed in place: YS_je goes from 40 to 0 and SS_je
    // from 0 to 15. A second header would leave 25 as the balance.
    ASSERT_TRUE(saved(edit(record("10001", "甲", "-15"), "甲", true)));
    const ResultSet h = db->select("select YS_je,SS_je from PJ_CK where C_id='10001'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.at(0, 0).toMoney(), Money());
    EXPECT_EQ(h.at(0, 1).toMoney(), m("15"));
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_id='10001'"), m("-15"));
    expectBalanced("10001");

    // A customer without an opening header gets one, even for 0.
    ASSERT_TRUE(saved(edit(record("00001", "客户1", "0"), "客户1", true)));
    // Unlike a new customer with 0, an edit with the opening open does make a header of zeros.
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where C_id='00001' and dj_zt=3").toInt(), 1);
    expectBalanced("00001");

    // Not editable: the opening and its header stay.
    ASSERT_TRUE(saved(edit(record("10001", "甲", "99"), "甲", false)));
    // The 99 is dropped without a refusal: the save succeeds and -15 stays.
    EXPECT_EQ(money("select Customer_Qcje from CustomerBasic where C_id='10001'"), m("-15"));
    expectBalanced("10001");
    // The opening can be changed as long as the two amounts are equal; 3 against 4 closes it.
    EXPECT_TRUE(Customers::openingEditable(Value(m("3")), Value(m("3"))));
    EXPECT_FALSE(Customers::openingEditable(Value(m("3")), Value(m("4"))));
}

TEST_P(CustomersTest, OneDefaultCustomerAndDiscountsOutsideTheRangeBecomeOne)
{
    auto d = record("10001", "默认", "0");
    d.isDefault = true;
    ASSERT_TRUE(saved(add(d)));
    // Taken after the default customer is in, so the refused saves that follow can be shown to
    // write nothing.
    const QString before = dump();
    auto second = record("10002", "乙");
    second.isDefault = true;
    EXPECT_EQ(add(second).refusal, "默认客户已经存在，请重新输入！");
    auto other = record("00001", "客户1");
    other.isDefault = true;
    // The rule holds for an edit as well as for a new customer.
    EXPECT_EQ(edit(other, "客户1").refusal, "默认客户已经存在，请重新输入！");
    EXPECT_EQ(add(record("00002", "重复")).refusal, "该客户编号已经存在，请重新输入！");
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(saved(edit(d, "默认")));  // the default customer itself may be saved again

    struct Case {
        const char* typed;
        const char* stored;
    };
    // A discount is kept when it lies above 0 and not above 1, such as 0.95. Zero, negative and
    // larger values are stored as 1, without a refusal.
    const Case cases[] = {{"0", "1"}, {"-0.5", "1"}, {"1.2", "1"}, {"0.95", "0.95"}, {"1", "1"}};
    for (const Case& c : cases) {
        auto r = record("00003", "客户3");
        r.discount = m(c.typed);
        ASSERT_TRUE(saved(edit(r, "客户3")));
        EXPECT_EQ(money("select xszk from CustomerBasic where C_id='00003'"), m(c.stored)) << c.typed;
    }
    // A code or name of blanks counts as empty. The box number tells which input is at fault; 1 is
    // the name.
    EXPECT_EQ(Customers::checkRecord(record(" ", "x")).message, "客户编号不能为空，请重新输入！");
    EXPECT_EQ(Customers::checkRecord(record("1", " ")).box, 1);
}

TEST_P(CustomersTest, RenameRewritesTheDocumentsButNotTheLoans)
{
    // One row or more in each table that carries a copy of the customer's name. Both stock tables
    // also get rows with Zt 15, and StockChange one with 16, which must keep the old name; the
    // last row belongs to another customer.
    const char* const inserts[] = {
        "insert into Del_pj(id,dw_id,dw_Name) values('D1','00001','客户1')",
        "insert into Del_StockChange(id,Zt,DW_ID,DW_Name) values('D1',4,'00001','客户1')",
        "insert into Del_StockChange(id,Zt,DW_ID,DW_Name) values('D2',15,'00001','客户1')",
        "insert into KhFk(Fk_ID,C_id,C_Name) values('K1','00001','客户1')",
        "insert into PJ_CK(id,C_id,C_Name,dj_zt) values('CK1','00001','客户1',1)",
        "insert into Quotations(id,C_ID,C_Name) values('GJ1','00001','客户1')",
        "insert into StockChange(id,Zt,DW_ID,DW_Name) values('CK1',4,'00001','客户1')",
        "insert into StockChange(id,Zt,DW_ID,DW_Name) values('WX1',6,'00001','客户1')",
        "insert into StockChange(id,Zt,DW_ID,DW_Name) values('JH1',15,'00001','客户1')",
        "insert into StockChange(id,Zt,DW_ID,DW_Name) values('HH1',16,'00001','客户1')",
        "insert into TempSheet(id,Provide_id,Provide_Name) values('T1','00001','客户1')",
        "insert into PJ_CK(id,C_id,C_Name,dj_zt) values('CK2','00002','客户2',1)",
    };
    for (const char* s : inserts) db->execute(s);
    // The new name is typed with blanks around it and must be stored trimmed everywhere.
    ASSERT_TRUE(saved(edit(record("00001", " 新名 "), "客户1")));
    const char* const renamed[] = {
        "select count(*) from Del_pj where dw_Name='新名'",           "select count(*) from Del_StockChange where DW_Name='新名'",
        "select count(*) from KhFk where C_Name='新名'",              "select count(*) from PJ_CK where C_Name='新名'",
        "select count(*) from Quotations where C_Name='新名'",        "select count(*) from StockChange where DW_Name='新名'",
        "select count(*) from TempSheet where Provide_Name='新名'",   "select count(*) from CustomerBasic where C_Name='新名'"};
    // In the order of the queries above. StockChange has four rows, of which CK1 (Zt 4) and WX1
    // (Zt 6) are renamed; Del_StockChange has two, of which the one with Zt 4 is.
    const int expected[] = {1, 1, 1, 1, 1, 2, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(db->scalar(renamed[i]).toInt(), expected[i]) << renamed[i];
    EXPECT_EQ(db->scalar("select count(*) from StockChange where DW_Name='客户1' and Zt in (15,16)").toInt(), 2);
    EXPECT_EQ(db->scalar("select C_Name from PJ_CK where id='CK2'").toString(), "客户2");
    // The seven document tables above; CustomerBasic is not among them, as the save writes it
    // itself. A new table with a copy of the name needs an entry there and a row in this test.
    EXPECT_EQ(Customers::renameColumns().size(), 7);
}

// An edit that changes name and opening at once touches the customer, its header and its
// documents. It is failed at statement 1, 2, 3 and so on until it goes through, and after each
// failure the whole database must look as before.
TEST_P(CustomersTest, EditFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(saved(add(record("10001", "甲", "40"))));
    db->execute("insert into StockChange(id,Zt,DW_ID,DW_Name) values('CK1',4,'10001','甲')");
    db->execute("insert into KhFk(Fk_ID,C_id,C_Name) values('K1','10001','甲')");
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = edit(record("10001", "乙", "-20"), "甲", true);
        // Turned off first, so that the dump below is not the statement that fails.
        db->failAtStatement(0);
        if (r.saved) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        ASSERT_LT(n, 100);
    }
    // Shows that the injected failures did reach a good part of the save, not just its first
    // statements.
    EXPECT_GE(failed, 10);
    expectBalanced("10001");
    EXPECT_EQ(db->scalar("select DW_Name from StockChange where id='CK1'").toString(), "乙");
}

TEST_P(CustomersTest, DeleteIsRefusedForCustomersWithBusinessAndTakesTheOpeningHeader)
{
    ASSERT_TRUE(saved(add(record("10001", "有期初", "40"))));
    ASSERT_TRUE(saved(add(record("10002", "有销售"))));
    ASSERT_TRUE(saved(add(record("10003", "有收款"))));
    ASSERT_TRUE(saved(add(record("10004", "有付款记录"))));
    // Each of the three gets business of one kind: a stock document, a receipt header, a payment
    // record. Any one of them must be enough to refuse the deletion.
    db->execute("insert into StockChange(id,Zt,DW_ID,DW_Name) values('JH1',15,'10002','有销售')");
    // This header has dj_zt 3, like an opening header, and differs in sm. It must count as
    // business, so dj_zt alone can't tell the two apart.
    db->execute("insert into PJ_CK(id,C_id,C_Name,dj_zt,sm,YS_je,SS_je,YH_je) values('SK1','10003','有收款',3,'收款',:v0,:v0,:v0)",
                {Money()});
    db->execute("insert into KhFk(Fk_ID,FkTo_ID,C_id,C_Name) values('SK9','CK9','10004','有付款记录')");
    const QString before = dump();
    for (const char* id : {"10002", "10003", "10004"}) {
        EXPECT_EQ(Customers::deleteRefusal(*db, id), "该客户已经有往来账务，不能删除！") << id;
        // Deletion refuses by itself, even when the caller has not asked deleteRefusal first.
        EXPECT_EQ(Customers::deleteCustomer(*db, id).refusal, "该客户已经有往来账务，不能删除！") << id;
    }
    EXPECT_EQ(dump(), before);

    // 10001 has a header too, but it is the one of its opening, which does not count as business
    // and is deleted along with the customer.
    EXPECT_EQ(Customers::deleteRefusal(*db, "10001"), "");
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = Customers::deleteCustomer(*db, "10001");
        db->failAtStatement(0);
        if (r.deleted) break;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        // Customer and header must go together: a failure between the two deletes would otherwise
        // leave one without the other.
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 20);
    }
    EXPECT_EQ(db->scalar("select count(*) from CustomerBasic where C_id='10001'").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK where C_id='10001'").toInt(), 0);
}

TEST_P(CustomersTest, ListsFilterByTypeBranchSearchTextAndDisabledCustomers)
{
    db->execute("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000002','批发',0,0),"
                "('00000002','00000003','批发A',0,0)");
    auto a = record("20001", "批发客户_1");
    a.type = "00000002";
    auto b = record("20002", "子类客户");
    b.type = "00000003";
    b.tel = "13900001111";
    auto c = record("20003", "停用客户");
    c.type = "00000003";
    c.stopped = true;
    for (const auto& r : {a, b, c}) ASSERT_TRUE(saved(add(r)));
    auto ids = [](const ResultSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "C_ID").toString();
        return out;
    };
    // The branch comes as a quoted list that goes into the query, so a parent type has to be given
    // with its child types. The flag adds disabled customers; without it 20003 is left out.
    EXPECT_EQ(ids(Customers::listByType(*db, "'00000003','00000002'", false)), QStringList({"20001", "20002"}));
    EXPECT_EQ(ids(Customers::listByType(*db, "'00000003'", true)), QStringList({"20002", "20003"}));
    // The root type lists customers of all types: three from the fixture, 20001 and 20002.
    EXPECT_EQ(Customers::listByType(*db, "'00000001'", false).rowCount(), 5);
    EXPECT_EQ(ids(Customers::search(*db, "_1", false)), QStringList({"20001"}));  // "_" taken literally
    EXPECT_EQ(ids(Customers::search(*db, "1390000", false)), QStringList({"20002"}));
    EXPECT_EQ(ids(Customers::search(*db, "停用", false)), QStringList());
    EXPECT_EQ(ids(Customers::search(*db, "停用", true)), QStringList({"20003"}));
    // An empty text filters nothing, but disabled customers still stay out.
    EXPECT_EQ(Customers::search(*db, "", false).rowCount(), 5);
    EXPECT_EQ(Customers::search(*db, "20001", false).at(0, "NoteName").toString(), "批发");
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomersTest, QUTOVU_ENGINES);

}  // namespace

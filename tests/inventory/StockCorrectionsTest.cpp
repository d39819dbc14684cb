// Serial changes and stock alarms on both engines, over the small shop of
// the procedure fixture.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "BooksCheck.h"
#include "inventory/StockCorrections.h"

namespace {

// Changes serial numbers and turns stock alarms into held purchase sheets, then checks the tables
// these steps touch. The serial test looks a serial up, tries changes that must be refused, and
// posts one while statements are made to fail in turn. The alarm test sets limits, lists the goods
// outside them and hands that list to generate, which writes a receipt for what is short and a
// purchase return for what is over. Both take the current time from kNow, so dates and numbers are
// fixed.
class StockCorrectionsTest : public ProcOnEngines {
protected:
    int count(const QString& sql, const Params& p = {}) { return int(db->scalar(sql, p).toInt()); }
};

// Its seconds, 07, are the two digits after the date in the numbers expected from generate and
// nextNumber.
const QDateTime kNow(QDate(2024, 3, 5), QTime(16, 0, 7));

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StockCorrectionsTest, QUTOVU_ENGINES);

TEST_P(StockCorrectionsTest, ASerialChangeRewritesEveryLineAndLogsIt)
{
    purchase("RK1", {line("P000000", "1", "900", "SN1"), line("P000000", "1", "900", "SN2")});
    // Selling SN1 puts it on a second document, so the lookup and the change must cover sold
    // serials as well as those in stock.
    sale("CK1", {line("P000000", "1", "1500", "SN1")}, Money());
    db->execute("insert into TempSheet(id,Zt,P_ID,CH,sl) values('T-1',1,'P000000','SN1',:v0)", {Money(1)});
    // Blanks around the typed serial are ignored.
    const SerialChange::Lookup l = SerialChange::lookup(*db, " SN1 ");
    ASSERT_TRUE(l.found);
    EXPECT_EQ(l.documents, "RK1;CK1;");

    // Refusals change nothing.
    const QString before = dump();
    struct Case {
        const char* from;
        const char* to;
        const char* refusal;
    };
    // An empty new serial gets the same text as one that is taken; SN2 from the purchase above is
    // the taken one.
    for (const Case& c : {Case{"", "SN9", "请输入要更换的串号！"}, Case{"SN7", "SN9", "要更换的串号不存在，请重新输入！"},
                          Case{"SN1", "SN2", "更换后的串号已经存在，请重新输入！"}, Case{"SN1", "", "更换后的串号已经存在，请重新输入！"}}) {
        const auto r = SerialChange::change(*db, {c.from, c.to, "", "admin"}, kNow);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.from << ">" << c.to;
        EXPECT_EQ(dump(), before);
    }
    // Failed at each statement: nothing kept.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = SerialChange::change(*db, {"SN1", "SN1X", "录错", "admin"}, kNow);
        db->failAtStatement(0);
        if (r.posted) break;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 50);
    }
    EXPECT_EQ(count("select count(*) from StockChange where ch = 'SN1'"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where ch = 'SN1X'"), 2);
    EXPECT_EQ(count("select count(*) from TempSheet where CH = 'SN1'"), 1);  // held sheets keep it
    const ResultSet log = SerialChange::list(*db, kNow.date(), kNow.date(), "SN1");
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.at(0, "dj_bz").toString(), "RK1;CK1;");
    EXPECT_EQ(log.at(0, "ch2").toString(), "SN1X");
    // Exactly one entry, so the failed runs left none behind.
    EXPECT_EQ(count("select count(*) from UseLog where Content = '操作员：admin更换串号：原始串号[SN1]新串号[SN1X]'"), 1);
    // Changed again later: another log row.
    ASSERT_TRUE(SerialChange::change(*db, {"SN1X", "SN1Y", "", "admin"}, kNow).posted);
    EXPECT_EQ(SerialChange::list(*db, kNow.date(), kNow.date(), QString()).rowCount(), 2);
    expectBooksWhole(*db, "serial change");
}

TEST_P(StockCorrectionsTest, AlarmsListTheGoodsBeyondTheirLimitsAndBecomeHeldPurchases)
{
    purchase("RK1", {line("P000001", "3", "4"), line("P000002", "50", "2"), line("P000003", "5", "1")});
    // Limits apply to the total over warehouses: 3 + 1.5 = 4.5 against a lower limit of 10.
    purchase("RK2", {line("P000001", "1.5", "4")}, "仓库2");
    db->execute("update PartBasic set Lately_PurchasePrice = :v0 where P_ID in ('P000001','P000002')", {Money(4)});
    // The flag chooses the limit: false sets the lower one, true the upper one.
    StockAlarms::setLimit(*db, "P000001", false, 10);  // under: 4.5 of 10
    StockAlarms::setLimit(*db, "P000002", true, 20);   // over: 50 of 20
    StockAlarms::setLimit(*db, "P000003", true, 5);    // at the limit: no alarm
    StockAlarms::setLimit(*db, "P000004", false, 3);   // no stock row: no alarm
    const ResultSet all = StockAlarms::list(*db, StockAlarms::Type::All, QString());
    ASSERT_EQ(all.rowCount(), 2);
    EXPECT_EQ(StockAlarms::list(*db, StockAlarms::Type::Upper, QString()).rowCount(), 1);
    EXPECT_EQ(StockAlarms::list(*db, StockAlarms::Type::Lower, "SP1").rowCount(), 1);
    EXPECT_EQ(StockAlarms::list(*db, StockAlarms::Type::Lower, "SP2").rowCount(), 0);

    // A held receipt "RK…-0007" of today: the next one is 0008.
    db->execute("insert into TempSheet(id,Zt,P_ID,sl,Date_Time) values('RK2024030505-0007',2,'P000009',:v0,'2024-03-05')", {Money(1)});
    // Yesterday's 0042 must not count, or today's receipt would get 0043.
    db->execute("insert into TempSheet(id,Zt,P_ID,sl,Date_Time) values('RK2024030405-0042',2,'P000009',:v0,'2024-03-04')", {Money(1)});
    const auto g = StockAlarms::generate(*db, all, "01", kNow);
    ASSERT_TRUE(g.result.posted) << g.result.error.toStdString();
    // The 05 in the held RK2024030505-0007 differs from the 07 here, yet its 0007 still counts, so
    // the sequence runs over the whole day.
    EXPECT_EQ(g.receipt, "RK2024030507-0008");
    EXPECT_EQ(g.purchaseReturn, "CT2024030507-0001");
    const ResultSet rk = db->select("select P_ID, sl, dj, dzl, Savezt, Date_Time, T_P_Unit, Chain_ID from TempSheet where id = :v0", {g.receipt});
    ASSERT_EQ(rk.rowCount(), 1);
    // Back up to the limit: 10 − 4.5 = 5.5.
    EXPECT_EQ(rk.at(0, "sl").toMoney(), Money::parse("5.5"));  // P_StockDown − sl
    EXPECT_EQ(rk.at(0, "dzl").toMoney(), Money(1));
    EXPECT_EQ(rk.at(0, "dj").toMoney(), Money(4));
    EXPECT_EQ(rk.at(0, "Date_Time").toString(), "2024-03-05");
    const ResultSet ct = db->select("select P_ID, sl from TempSheet where id = :v0 and Zt = 3", {g.purchaseReturn});
    ASSERT_EQ(ct.rowCount(), 1);
    EXPECT_EQ(ct.at(0, "sl").toMoney(), Money(30));  // sl − P_StockUp
    // The day's sequences move on.
    EXPECT_EQ(StockAlarms::nextNumber(*db, 2, kNow), "RK2024030507-0009");
    EXPECT_EQ(StockAlarms::nextNumber(*db, 3, kNow), "CT2024030507-0002");
}

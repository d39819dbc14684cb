// Quotations on both engines: numbering, the save as one unit of work, the
// query, deleting, and the conversion into repair-order lines, over the
// procedure fixture's shop with two repair items.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "repairs/Quotation.h"
#include "repairs/RepairItems.h"
#include "repairs/RepairOrder.h"

using Repairs::QuotationSheet;

namespace {

// Exercises quotations from the working lines to the finished repair order. part() and labour()
// put lines into T_Table under a number, saveQuotation copies them with the header from sheet()
// into Quotations, and the query, delete and conversion calls then work on those rows. Lines must
// exist before the save, and they stay in T_Table afterwards, which several tests rely on. The
// last test makes statements fail one after another to show that a save, a deletion or a
// conversion is undone as a whole.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

class QuotationTest : public ProcOnEngines {
protected:
    // The base set-up runs first because the statements after it work on its database and
    // customers.
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // A negative balance is money the customer has paid ahead;
        // ASaveWritesEveryLineUnderOneHeaderWithTheStoredName expects it to be shown as 150.00
        // with the prepayment caption.
        db->execute("update CustomerBasic set C_Name = :v0, C_Money = :v1 where C_id = '00001'", {QStringLiteral("客户甲"), m("-150")});
        db->execute("update CustomerBasic set C_Name = :v0 where C_id = '00002'", {QStringLiteral("客户乙")});
        ASSERT_TRUE(Repairs::addItem(*db, {"R01", "换屏", "", Money(2), m("15.50"), m("5")}).isEmpty());
        ASSERT_TRUE(Repairs::addItem(*db, {"R02", "清洁", "", Money(1), m("12.75"), Money()}).isEmpty());
    }

    // wx_zt 0 marks a parts line. The line amount ze is left unset here, so comparisons of parts
    // lines must not depend on it.
    void part(const QString& id, const char* goods, const char* sl, const char* dj, bool replace = false, const char* bz = "")
    {
        db->execute("insert into T_Table(id,P_ID,SL,DJ,U_Name,wx_zt,Replace_ZT,bz) values(:v0,:v1,:v2,:v3,'admin',0,:v4,:v5)",
                    {id, goods, m(sl), m(dj), Value(replace), bz});
    }
    // wx_zt 1 marks a labour line, and ze holds hours times charge: 2 at 15.50 gives 31.
    // Replace_ZT stays unset, unlike on a parts line.
    void labour(const QString& id, const char* item, const char* hours, const char* charge, const char* bz = "")
    {
        db->execute("insert into T_Table(id,P_ID,SL,DJ,ze,U_Name,wx_zt,bz) values(:v0,:v1,:v2,:v3,:v4,'admin',1,:v5)",
                    {id, item, m(hours), m(charge), m(hours) * m(charge), bz});
    }

    // The other charge is 3, so a quotation saved from this sheet totals 3 more than its lines.
    QuotationSheet sheet(const QString& id, const char* time = "10:11:12")
    {
        QuotationSheet s;
        s.id = id;
        s.date = QDate(2027, 1, 10);
        s.time = time;
        s.customerId = "00001";
        s.customerName = "客户甲";
        s.contact = "王五";
        s.phone = "13800000000";
        s.plate = "粤A12345";
        s.carType = "iPhone 12";
        s.fault = "屏幕碎";
        s.remark = "加急";
        s.handler = "张三";
        s.other = Money(3);
        return s;
    }

    // Saves a quotation of one part and one labour line under `id`.
    void saved(const QString& id, const QString& customerId = "00001", const char* handler = "张三")
    {
        // Each call leaves two rows in Quotations with a total of 10 + 12.75 + 3 = 25.75. The row
        // counts in the deletion test build on those two rows.
        part(id, "P000001", "1", "10");
        labour(id, "R02", "1", "12.75");
        QuotationSheet s = sheet(id);
        s.customerId = customerId;
        s.handler = handler;
        Repairs::saveQuotation(*db, s);
    }

    // Covers January 2027 with both ends included; the empty customer and handler texts set no
    // condition.
    Repairs::QuotationFilter period() const { return {QDate(2027, 1, 1), QDate(2027, 1, 31), QString(), QString()}; }
    // With an empty id the statement runs without a bound value, so SQL that contains :v0 needs a
    // non-empty id.
    int count(const QString& sql, const QString& id = QString())
    {
        return int(id.isEmpty() ? db->scalar(sql).toInt() : db->scalar(sql, {id}).toInt());
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, QuotationTest, QUTOVU_ENGINES);

}  // namespace

TEST_P(QuotationTest, NumbersFollowTheDaysHighestSequenceNotTheStamp)
{
    const QDate day(2027, 1, 10);
    // The number is made of GJ, the day 20270110, the seconds 45 of the clock time and a
    // four-digit sequence.
    EXPECT_EQ(Repairs::nextQuotationNo(*db, day, QDateTime(day, QTime(9, 0, 45))), "GJ2027011045-0001");
    const QString first = "GJ2027011045-0001";
    part(first, "P000001", "1", "10");
    Repairs::saveQuotation(*db, sheet(first));
    // With the working lines gone, only the saved rows can account for sequence 0001, so the next
    // result proves that Quotations is counted too.
    db->execute("delete from T_Table");
    // Saved at an earlier second of the minute: still the next sequence.
    EXPECT_EQ(Repairs::nextQuotationNo(*db, day, QDateTime(day, QTime(9, 1, 10))), "GJ2027011010-0002");
    // An open sheet's lines hold their number; another day's do not count.
    part("GJ2027011030-0004", "P000001", "1", "10");
    // The 0009 belongs to 11 January. For the 10th the highest is the 0004 of the open sheet, so
    // 0005 follows.
    part("GJ2027011130-0009", "P000001", "1", "10");
    EXPECT_EQ(Repairs::nextQuotationNo(*db, day, QDateTime(day, QTime(9, 2, 5))), "GJ2027011005-0005");
    // The date part comes from the day argument, here the 9th, while the clock time supplies just
    // the seconds 05. No number exists for that day, so the sequence starts at 0001.
    EXPECT_EQ(Repairs::nextQuotationNo(*db, day.addDays(-1), QDateTime(day, QTime(9, 2, 5))), "GJ2027010905-0001");
}

TEST_P(QuotationTest, ASaveWritesEveryLineUnderOneHeaderWithTheStoredName)
{
    const QString id = "GJ2027011012-0001";
    // The amounts to follow: parts 2 x 20 + 1 x 5 = 45, labour 2 x 15.50 = 31, and with the other
    // charge of 3 a total of 79.
    part(id, "P000001", "2", "20", true, "原装");
    part(id, "P000002", "1", "5");
    labour(id, "R01", "2", "15.50", "两小时");
    QuotationSheet s = sheet(id);
    // The typed name must lose against the one stored for customer 00001, both in the returned
    // value and in the saved rows.
    s.customerName = "手改的名字";
    EXPECT_EQ(Repairs::saveQuotation(*db, s), "客户甲");

    const ResultSet rows = db->select("select P_ID, WX_ZT, dj, sl, zje, Replace_ZT, P_bz, P_Unit from Quotations where id = :v0"
                                      " order by Auto_ID", {id});
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.at(0, "P_ID").toString(), "P000001");
    EXPECT_EQ(rows.at(0, "zje").toMoney(), Money(40));
    EXPECT_TRUE(rows.at(0, "Replace_ZT").toBool());
    EXPECT_EQ(rows.at(0, "P_bz").toString(), "原装");
    EXPECT_FALSE(rows.at(1, "Replace_ZT").toBool());
    EXPECT_EQ(rows.at(2, "WX_ZT").toInt(), 1);
    EXPECT_EQ(rows.at(2, "zje").toMoney(), Money(31));
    EXPECT_TRUE(rows.at(2, "Replace_ZT").toBool());  // labour rows always
    EXPECT_EQ(rows.at(2, "P_Unit").toString(), "");
    EXPECT_EQ(rows.at(2, "P_bz").toString(), "两小时");
    // The header is repeated on each line's row. A single distinct combination shows that the
    // three rows agree on it, the parts and labour sums included.
    EXPECT_EQ(count("select count(*) from (select distinct id, Date_Time, C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Type, Fault,"
                    " Other_je, bz, Personnel_Name, PJ_je, WX_je from Quotations) h"),
              1);
    const Repairs::QuotationHead h = Repairs::quotationHead(*db, id);
    EXPECT_EQ(h.customerName, "客户甲");
    EXPECT_EQ(h.dateTime, "2027-01-10 10:11:12");
    EXPECT_EQ(h.parts, Money(45));
    EXPECT_EQ(h.labour, Money(31));
    EXPECT_EQ(h.total(), Money(79));
    EXPECT_EQ(h.fault, "屏幕碎");
    // The sheet keeps its lines; nothing else moves.
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", id), 3);
    // Saving a quotation creates no debt: the balance is still the -150 from the set-up.
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(), m("-150"));
    const Repairs::Customer c = Repairs::customer(*db, "00001");
    EXPECT_EQ(c.balanceCaption(), "客户预付：");
    EXPECT_EQ(c.balanceShown().format(2), "150.00");
}

// Each step repairs the fault just reported and so uncovers the next one: first the lines, then
// the customer, then the handler.
TEST_P(QuotationTest, RefusalsComeInOrderAndChangeNothing)
{
    const QString id = "GJ2027011012-0001";
    QuotationSheet s = sheet(id);
    const QString before = dump();
    EXPECT_EQ(Repairs::quotationRefusal(*db, s), "请选择待换配件或维修项目！");
    labour(id, "R02", "1", "12.75");
    // Adding the line changes the database, so the comparison at the end needs this newer dump.
    const QString withLine = dump();
    s.customerId.clear();
    EXPECT_EQ(Repairs::quotationRefusal(*db, s), "请选择客户！");
    s.customerId = "00001";
    // A handler made up of blanks counts as not chosen.
    s.handler = " ";
    EXPECT_EQ(Repairs::quotationRefusal(*db, s), "请选择经办人！");
    s.handler = "张三";
    EXPECT_EQ(Repairs::quotationRefusal(*db, s), "");
    EXPECT_EQ(dump(), withLine);
    // Shows that dump() notices a single added line; without this the equality before it would
    // prove little.
    EXPECT_NE(before, withLine);
}

TEST_P(QuotationTest, TheQueryListsEveryQuotationOnceLabourOnlyIncluded)
{
    saved("GJ2027011012-0001");
    saved("GJ2027011012-0002", "00002", "李四");
    const QString labourOnly = "GJ2027011012-0003";
    labour(labourOnly, "R01", "1", "15.50");
    Repairs::saveQuotation(*db, sheet(labourOnly));
    // One second before 2027 puts this quotation outside period(), while the wider search further
    // down finds it again.
    db->execute("update Quotations set Date_Time = '2026-12-31 23:59:59' where id = 'GJ2027011012-0002'");
    db->execute("update Quotations set CarNO = '粤B777' where id = :v0", {labourOnly});

    auto ids = [&](Repairs::QuotationFilter f) {
        QStringList out;
        const ResultSet rs = Repairs::quotationList(*db, f);
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "id").toString();
        return out;
    };
    // The two carry the same date and time, and the one saved later comes first.
    EXPECT_EQ(ids(period()), QStringList({"GJ2027011012-0003", "GJ2027011012-0001"}));
    const ResultSet rs = Repairs::quotationList(*db, period());
    // The listed amount includes the other charge: 10 + 12.75 + 3 = 25.75.
    EXPECT_EQ(rs.at(1, "zje").toMoney(), Money(10) + m("12.75") + Money(3));
    EXPECT_EQ(rs.at(0, "wx_je").toMoney(), m("15.50"));
    Repairs::QuotationFilter all = period();
    all.from = QDate(2000, 1, 1);
    EXPECT_EQ(ids(all).size(), 3);
    // One search text is tried against the customer number, the name and a part of the plate.
    // Number 0002 was saved from a sheet that said 客户甲, yet it is not found under that name
    // because the stored name was written. The % is searched for as an ordinary character, so it
    // matches nothing.
    const std::pair<const char*, QStringList> byCustomer[] = {
        {"00002", {"GJ2027011012-0002"}}, {"客户甲", {"GJ2027011012-0003", "GJ2027011012-0001"}}, {"B777", {labourOnly}},
        {"%", {}}};
    for (const auto& [text, expected] : byCustomer) {
        Repairs::QuotationFilter f = all;
        f.customer = QString::fromUtf8(text);
        EXPECT_EQ(ids(f), expected) << text;
    }
    all.handler = "李四";
    EXPECT_EQ(ids(all), QStringList({"GJ2027011012-0002"}));
    // This entry stands for the whole staff and must act like no handler condition.
    all.handler = "所有员工";
    EXPECT_EQ(ids(all).size(), 3);
}

TEST_P(QuotationTest, DeletingTheListedOnesTakesAllTheirRowsAndOnlyTheirs)
{
    for (const char* id : {"GJ2027011012-0001", "GJ2027011012-0002", "GJ2027011012-0003", "GJ2027011012-0004"}) saved(id);
    // Moved to February, the fourth quotation drops out of the January list and so must survive
    // the deletion.
    db->execute("update Quotations set Date_Time = '2027-02-01 08:00:00' where id = 'GJ2027011012-0004'");
    QStringList listed;
    const ResultSet rs = Repairs::quotationList(*db, period());
    for (int r = 0; r < rs.rowCount(); ++r) listed << rs.at(r, "id").toString();
    ASSERT_EQ(listed.size(), 3);
    Repairs::deleteQuotations(*db, listed);
    // Four quotations of two rows make 8. The three listed ones take 6 with them, and the
    // remaining 2 belong to number 0004.
    EXPECT_EQ(count("select count(*) from Quotations"), 2);
    EXPECT_EQ(count("select count(distinct id) from Quotations where id = 'GJ2027011012-0004'"), 1);
    Repairs::deleteAllQuotations(*db);
    EXPECT_EQ(count("select count(*) from Quotations"), 0);
}

TEST_P(QuotationTest, ConversionsKeepEachLinesRemarkAndFlag)
{
    const QString id = "GJ2027011012-0001";
    part(id, "P000001", "2", "20", true, "原装");
    part(id, "P000002", "1", "5", false, "备选");
    labour(id, "R01", "2", "15.50", "两小时");
    Repairs::saveQuotation(*db, sheet(id));
    // The coalesce is needed because labour() leaves Replace_ZT unset. Ordering by Auto_ID keeps
    // the lines in the order they were entered, so two owners can be compared line by line.
    const char* lineSql = "select P_ID, SL, DJ, ze, wx_zt, coalesce(Replace_ZT,0) as r, bz from T_Table where id = :v0 order by Auto_ID";
    // The fee counts on labour lines only, 确认更换 on parts lines only.
    auto lines = [&](const QString& owner) {
        // Each line becomes one text, with amounts at two decimals so that stored number formats
        // do not matter. The first part reads P000001|2.00|20.00||0|1|原装, and the labour line
        // reads R01|2.00|15.50|31.00|1||两小时.
        QStringList out;
        const ResultSet rs = db->select(lineSql, {owner});
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringList{rs.at(r, 0).toString(), rs.at(r, 1).toMoney().format(2), rs.at(r, 2).toMoney().format(2),
                               rs.at(r, 4).toInt() == 1 ? rs.at(r, 3).toMoney().format(2) : QString(), rs.at(r, 4).toString(), rs.at(r, 4).toInt() == 0 ? QString::number(rs.at(r, 5).toBool()) : QString(),
                               rs.at(r, 6).toString()}
                       .join('|');
        return out;
    };
    // Taken before any conversion, because moveQuotationLines later empties this number in
    // T_Table.
    const QStringList onSheet = lines(id);

    // From the query, twice: two orders with the same lines.
    Repairs::quotationToRepairLines(*db, id, "WXA", "admin");
    // The second conversion works only if the first left the quotation's rows in place.
    Repairs::quotationToRepairLines(*db, id, "WXB", "admin");
    EXPECT_EQ(lines("WXA"), onSheet);
    EXPECT_EQ(lines("WXB"), lines("WXA"));
    EXPECT_EQ(Repairs::totals(*db, "WXA", Money()).total(), Repairs::totals(*db, id, Money()).total());
    // From the repair sheet's tab: the same lines, the sheet's own gone.
    part("WXOLD", "P000003", "1", "1");
    // The arguments are the sheet to give up, the quotation to read and the number for the new
    // lines. The customer's number comes back for the sheet to use.
    EXPECT_EQ(Repairs::openQuotation(*db, "WXOLD", id, "WXC", "admin"), "00001");
    EXPECT_EQ(lines("WXC"), lines("WXA"));
    EXPECT_EQ(count("select count(*) from T_Table where id = 'WXOLD'"), 0);
    // From the sheet: its lines change owner as they are.
    Repairs::moveQuotationLines(*db, id, "WXD");
    // These are the lines the save left behind in T_Table, not copies from Quotations, so the old
    // number has none afterwards.
    EXPECT_EQ(lines("WXD"), onSheet);
    EXPECT_TRUE(lines(id).isEmpty());
    // The quotation stays listed.
    EXPECT_EQ(Repairs::quotationList(*db, period()).rowCount(), 1);
    EXPECT_EQ(count("select count(*) from Quotations"), 3);
}

TEST_P(QuotationTest, ALabourOnlyQuotationSavesListsAndConverts)
{
    const QString id = "GJ2027011012-0001";
    labour(id, "R02", "1", "12.75", "顺便");
    Repairs::saveQuotation(*db, sheet(id));
    EXPECT_EQ(count("select count(*) from Quotations where WX_ZT = 1"), 1);
    EXPECT_EQ(Repairs::quotationList(*db, period()).rowCount(), 1);
    // With no parts row to start from, the fee and the remark must still arrive, and the new order
    // must not report any parts.
    Repairs::quotationToRepairLines(*db, id, "WXA", "admin");
    const ResultSet l = Repairs::labourLines(*db, "WXA");
    ASSERT_EQ(l.rowCount(), 1);
    EXPECT_EQ(l.at(0, "ze").toMoney(), m("12.75"));
    EXPECT_EQ(l.at(0, "bz").toString(), "顺便");
    EXPECT_FALSE(Repairs::hasParts(*db, "WXA"));
}

TEST_P(QuotationTest, SaveDeleteAndConversionFailedAtEachStatementLeaveTheDatabaseAsItWas)
{
    const QString id = "GJ2027011012-0001";
    saved("GJ2027011012-0009");
    saved("GJ2027011012-0008");
    part(id, "P000001", "2", "20", true, "原装");
    labour(id, "R01", "2", "15.50");
    // The steps share one database and run in this order: the conversion reads the quotation that
    // the first step finally saved. Its sheet and its quotation have the same number, so the old
    // lines of that number are given up as well.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"save", [&] { Repairs::saveQuotation(*db, sheet(id)); }},
        {"delete", [&] { Repairs::deleteQuotations(*db, {"GJ2027011012-0009", "GJ2027011012-0008"}); }},
        {"convert", [&] { Repairs::openQuotation(*db, id, "GJ2027011012-0001", "WXA", "admin"); }},
    };
    for (const auto& [what, step] : steps) {
        const QString before = dump();
        int failed = 0;
        // Each round lets statement n fail. The loop ends with the first n that lies beyond the
        // step's last statement, because the step then runs through.
        for (int n = 1;; ++n) {
            db->failAtStatement(n);
            bool done = false;
            try {
                step();
                done = true;
            } catch (const DbError&) {
            }
            // The failure is switched off before dump() runs, so that it cannot strike there.
            db->failAtStatement(0);
            if (done) break;
            ++failed;
            ASSERT_EQ(dump(), before) << what << " statement " << n;
            // Ends the loop if a step keeps failing for a reason other than the planned one.
            ASSERT_LT(n, 100) << what;
        }
        EXPECT_GE(failed, 1) << what;
        // The round that got through must have changed something, otherwise the equal dumps before
        // it would mean nothing.
        EXPECT_NE(dump(), before) << what;
    }
}

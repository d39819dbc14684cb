// The repair query's lists on both engines, over two repair orders posted
// through the posting service and a plain sale of the same goods.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "repairs/RepairItems.h"
#include "repairs/RepairOrder.h"
#include "repairs/RepairQuery.h"

using Repairs::RepairQueryFilter;

namespace {

// Takes the amount as text, so fractions such as 15.50 never pass through a double; the text must
// be plain ASCII because it is read as Latin-1.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Every test starts from the same stock and two posted orders, then only reads through the repair
// query, so the expected figures below can all be worked out from SetUp. A change to a quantity,
// price or technician there shifts sums in several tests at once.
class RepairQueryTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("update CustomerBasic set C_Name = :v0 where C_id = '00001'", {QStringLiteral("客户甲")});
        db->execute("update CustomerBasic set C_Name = :v0 where C_id = '00002'", {QStringLiteral("客户乙")});
        // The third person gets no labour line anywhere, which lets the performance test show that
        // such people are left out.
        db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop,Personnel_Repair) values"
                    "('01','张三',0,1),('02','李四',0,1),('03','王五',0,1)");
        // The charges 15.50 and 12.75 are repeated in post() and must stay equal to it. The third
        // field of R02, QJ, is what the goods filter "qj" finds later.
        ASSERT_TRUE(Repairs::addItem(*db, {"R01", "换屏", "HP", Money(2), m("15.50"), m("5")}).isEmpty());
        ASSERT_TRUE(Repairs::addItem(*db, {"R02", "清洁", "QJ", Money(1), m("12.75"), Money(1)}).isEmpty());
        // The purchase price of 12 is the cost behind the profit figures: the two units used in
        // January cost 24.
        purchase("RK1", {line("P000001", "10", "12")});
        sale("CK1", {line("P000001", "1", "30")}, Money(30));
        // January: 客户甲, a part and two labour lines, 10.00 left owing.
        post("WX2027011045-0001", QDate(2027, 1, 10), "00001", "客户甲", "粤A1", "FP9", "张三",
             {{"P000001", "2", "20"}}, {{"R01", "2", "张三"}, {"R02", "1", "李四"}}, m("10"), m("1"));
        // February: 客户乙, labour only, paid in full.
        post("WX2027021045-0001", QDate(2027, 2, 10), "00002", "客户乙", "粤B2", "", "李四", {}, {{"R02", "2", "李四"}}, Money(),
             Money());
    }

    // One shape serves both kinds of line: extra is the unit price for a part, but the
    // technician's name for a labour line.
    struct L {
        const char *code, *qty, *extra;
    };
    // Stages the lines under the order's id first, then builds the sheet and posts it, since the
    // amount paid is worked out from the staged lines. It returns void because the ASSERT macros
    // inside need that.
    void post(const QString& id, const QDate& date, const QString& cid, const QString& cname, const QString& plate, const QString& invoice,
              const QString& handler, std::vector<L> parts, std::vector<L> labour, Money owed, Money discount)
    {
        // Parts are written straight to the staging table with wx_zt 0; the labour lines come out
        // with 1, as the labour test checks.
        for (const L& l : parts)
            db->execute("insert into T_Table(id,P_ID,SL,DJ,U_Name,wx_zt) values(:v0,:v1,:v2,:v3,'admin',0)", {id, l.code, m(l.qty), m(l.extra)});
        for (const L& l : labour) {
            const Money charge = QString::fromLatin1(l.code) == "R01" ? m("15.50") : m("12.75");
            Repairs::stageItem(*db, id, l.code, m(l.qty), charge, charge * m(l.qty), "admin");
            // Saved one line at a time: setTechnician finds its line as the highest Auto_ID of
            // this order, so the line must already be in T_Table and no later one may follow
            // before the name is set.
            ASSERT_TRUE(Repairs::saveStaged(*db, id, "admin").isEmpty());
            Repairs::setTechnician(*db, db->scalar("select max(Auto_ID) from T_Table where id = :v0", {id}).toInt(), l.extra);
        }
        Repairs::RepairSheet s;
        s.id = id;
        s.date = date;
        s.time = "10:11:12";
        s.customerId = cid;
        s.customerName = cname;
        s.plate = plate;
        // Derived from the customer so that the two orders differ in model, which the model filter
        // cases depend on.
        s.carType = cid == "00001" ? "丰田" : "本田";
        s.invoice = invoice;
        s.warehouse = "仓库1";
        s.handler = handler;
        s.settlement = "现金";
        s.handOver = date;
        s.operatorName = "admin";
        s.discount = discount;
        // Works back from the wanted debt. For January 83.75 - 10 - 1 gives 72.75 paid; for
        // February nothing is taken off and the whole 25.50 is paid.
        s.paid = Repairs::totals(*db, id, Money()).total() - owed - discount;
        Posting::Answers a;
        a.confirmed = true;
        const auto r = Repairs::postRepair(*db, s, {}, a);
        ASSERT_TRUE(r.posted) << r.refusal.toStdString() << r.error.toStdString();
    }

    // The period covers both orders, so whatever a test sets on top of it is the only thing that
    // narrows the result.
    static RepairQueryFilter year()
    {
        RepairQueryFilter f;
        f.from = QDate(2027, 1, 1);
        f.to = QDate(2027, 12, 31);
        return f;
    }
    // Keeps the row order, so comparing the list checks the sorting as well as the selection.
    static QStringList ids(const ResultSet& rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "id").toString();
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, RepairQueryTest, QUTOVU_ENGINES);

}  // namespace

TEST_P(RepairQueryTest, OrdersFilterEachOnItsOwnAndShowDebtAndProfit)
{
    const QString jan = "WX2027011045-0001", feb = "WX2027021045-0001";
    EXPECT_EQ(ids(Repairs::repairOrders(*db, year())), QStringList({feb, jan}));
    // The customer filter takes an id or part of a name, and the number filter matches the invoice
    // as well as part of the order id. 李四 also did labour in January, yet only February is
    // expected: for orders the person is the handler. The two 所有 entries restrict nothing.
    const std::pair<std::function<void(RepairQueryFilter&)>, QStringList> cases[] = {
        {[](RepairQueryFilter& f) { f.customer = "00002"; }, {feb}},
        {[](RepairQueryFilter& f) { f.customer = "甲"; }, {jan}},
        {[](RepairQueryFilter& f) { f.plate = "B2"; }, {feb}},
        {[](RepairQueryFilter& f) { f.number = "FP9"; }, {jan}},  // a number alone
        {[](RepairQueryFilter& f) { f.number = "20270210"; }, {feb}},
        {[](RepairQueryFilter& f) { f.person = "李四"; }, {feb}},
        {[](RepairQueryFilter& f) { f.person = "所有员工"; f.model = "丰田"; }, {jan}},
        {[](RepairQueryFilter& f) { f.model = "所有类型"; f.from = QDate(2027, 2, 1); }, {feb}},
        {[](RepairQueryFilter& f) { f.from = f.to = QDate(2026, 1, 1); f.debtsOnly = true; }, {jan}},  // the period ignored
    };
    for (const auto& [set, expected] : cases) {
        // A fresh filter for each case, so no condition carries over from the one before.
        RepairQueryFilter f = year();
        set(f);
        EXPECT_EQ(ids(Repairs::repairOrders(*db, f)), expected) << expected.join(',').toStdString();
    }
    const ResultSet rs = Repairs::repairOrders(*db, year());
    // January: 40 parts + 31 + 12.75 labour = 83.75, 1.00 off, 10.00 owing, the parts cost 24.
    EXPECT_EQ(rs.at(1, "YS_je").toMoney(), m("83.75"));
    EXPECT_EQ(rs.at(1, "qk").toMoney(), Money(10));
    // The discount lowers the profit but the debt does not: 83.75 - 24 - 1 = 58.75. Row 1 is
    // January because the newest order comes first.
    EXPECT_EQ(rs.at(1, "lr").toMoney(), m("83.75") - Money(24) - Money(1));
    EXPECT_EQ(rs.at(0, "qk").toMoney().format(2), "0.00");
}

TEST_P(RepairQueryTest, LabourAndPartsListOnlyTheirOwnRepairLines)
{
    const ResultSet labour = Repairs::repairLabour(*db, year());
    ASSERT_EQ(labour.rowCount(), 3);
    for (int r = 0; r < labour.rowCount(); ++r) EXPECT_EQ(labour.at(r, "wx_zt").toInt(), 1);
    RepairQueryFilter f = year();
    f.person = "张三";
    // Here the person is the technician: 张三 handled the January order with its two labour lines,
    // but did only one of them.
    EXPECT_EQ(Repairs::repairLabour(*db, f).rowCount(), 1);
    f = year();
    // Lower case on purpose, as the item was stored with QJ. Both orders have one such line.
    f.goods = "qj";
    EXPECT_EQ(Repairs::repairLabour(*db, f).rowCount(), 2);
    // Added to the goods filter, not replacing it, so only the February cleaning line is left.
    f.number = "WX202702";
    EXPECT_EQ(Repairs::repairLabour(*db, f).rowCount(), 1);

    // The sale of the same goods never shows as repair material.
    RepairQueryFilter all = year();
    // The early start makes it less likely that the period, rather than the kind of document, is
    // what keeps the sale out.
    all.from = QDate(2000, 1, 1);
    const ResultSet parts = Repairs::repairParts(*db, all);
    ASSERT_EQ(parts.rowCount(), 1);
    EXPECT_EQ(parts.at(0, "id").toString(), "WX2027011045-0001");
    EXPECT_EQ(parts.at(0, "zje").toMoney(), Money(40));
    EXPECT_EQ(parts.at(0, "lr").toMoney(), Money(16));  // (20 − 12) × 2
    EXPECT_EQ(parts.at(0, "CarNO").toString(), "粤A1");
}

TEST_P(RepairQueryTest, PerformanceSumsEachTechniciansLabourLines)
{
    const ResultSet rs = Repairs::repairPerformance(*db, year());
    ASSERT_EQ(rs.rowCount(), 2);  // 王五 has no line
    // The order of the two rows is not relied on: the row of 张三 is looked up and the other index
    // follows from there being exactly two. The name checks below confirm both.
    const int zs = rs.at(0, "Personnel_Name_wx").toString() == "张三" ? 0 : 1, ls = 1 - zs;
    EXPECT_EQ(rs.at(zs, "Personnel_Name_wx").toString(), "张三");
    EXPECT_EQ(rs.at(zs, "cs").toInt(), 1);
    EXPECT_EQ(rs.at(zs, "zsl").toMoney(), Money(2));
    EXPECT_EQ(rs.at(zs, "zje").toMoney(), Money(31));
    EXPECT_EQ(rs.at(ls, "Personnel_Name_wx").toString(), "李四");
    EXPECT_EQ(rs.at(ls, "cs").toInt(), 2);
    EXPECT_EQ(rs.at(ls, "zsl").toMoney(), Money(3));
    // Summed over both orders: 1 × 12.75 in January and 2 × 12.75 in February, so two lines,
    // quantity 3 and 38.25.
    EXPECT_EQ(rs.at(ls, "zje").toMoney(), m("38.25"));
    // The expected value is read from the posted lines instead of being calculated here, so this
    // checks the summing and not the rule that sets tc.
    const Money tc = db->scalar("select mvalue(sum(tc)) from StockChange where Personnel_Name_wx = '李四'").toMoney();
    EXPECT_EQ(rs.at(ls, "tcje").toMoney(), tc);
    RepairQueryFilter f = year();
    f.to = QDate(2027, 1, 31);
    f.person = "李四";
    const ResultSet jan = Repairs::repairPerformance(*db, f);
    ASSERT_EQ(jan.rowCount(), 1);
    // Person and period work together: without the February line his count drops from 2 to 1.
    EXPECT_EQ(jan.at(0, "cs").toInt(), 1);
}

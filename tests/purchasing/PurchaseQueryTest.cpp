// The purchase document query's four views over receipts and returns posted
// through the purchase posting service, on both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "purchasing/PurchasePosting.h"
#include "purchasing/CodeSpellings.h"
#include "purchasing/PurchaseQuery.h"

using namespace PurchaseQuery;

namespace {

// Amounts are written as text so that results such as 98.3333 can be compared to the last decimal.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// One line for post(). A test usually gives goods, quantity and price and leaves the other two
// out; a null unit makes post() look up the goods' own.
struct L {
    const char* goods;
    const char* qty;
    const char* price;
    const char* unit = nullptr;  // the goods' unit unless given
    const char* serial = "";
};
// The header fields the filters look at. The defaults fall inside the period of march(), so a test
// sets just what it wants to differ.
struct Head {
    QDate date = QDate(2024, 3, 5);
    const char* time = "10:00:00";
    // The last digit alone: "2" becomes the id 00002 and the name 供货商2.
    const char* supplier = "1";
    const char* warehouse = "仓库1";
    const char* handler = "";
    const char* invoice = "";
    const char* chain = "";
};

// Adds no goods or suppliers of its own; those come from the base fixture. post() writes the
// documents through the real posting, so the queries read rows as the program leaves them. A few
// tests insert movements directly where posting would not give the row they need.
class PurchaseQueryTest : public ProcOnEngines {
protected:
    // A receipt (or a return) posted through the service.
    void post(bool receipt, const QString& id, std::vector<L> lines, const Head& h = {})
    {
        // The amount due is added up here from the lines, and the sheet is then paid in full, so
        // the documents show nothing owing.
        Money due;
        for (const L& l : lines) {
            const QString unit = l.unit ? QString::fromUtf8(l.unit)
                                        : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {l.goods}).toString();
            // Writes the line to T_Table, where the posting picks it up by the sheet's id. It
            // therefore has to happen before the posting call.
            db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                    {id, l.goods, m(l.qty), m(l.price), "admin", QString(), unit, QString(), QString(), Money(1),
                     QString::fromUtf8(l.serial), QString(), QString(), 0});
            due += m(l.qty) * m(l.price);
        }
        Purchasing::PurchaseSheet s;
        s.id = id;
        s.date = h.date;
        s.time = QString::fromLatin1(h.time);
        s.supplierId = QStringLiteral("0000%1").arg(QLatin1String(h.supplier));
        s.supplierName = QStringLiteral("供货商%1").arg(QLatin1String(h.supplier));
        s.warehouse = QString::fromUtf8(h.warehouse);
        s.handler = QString::fromUtf8(h.handler);
        s.invoice = QString::fromUtf8(h.invoice);
        s.chainId = QString::fromUtf8(h.chain);
        s.settlement = "现金";
        s.operatorName = "admin";
        s.payable = s.paid = due;
        // Settings and answers are left at their defaults, so a sheet that raised a prompt would
        // not be posted and the assertion below would report it.
        const auto r = receipt ? Purchasing::postReceipt(*db, s, {}, {}) : Purchasing::postReturn(*db, s, {}, {});
        // A failure ends this helper only and the test goes on, so its later checks may fail as a
        // result.
        ASSERT_TRUE(r.posted) << id.toStdString() << r.error.toStdString() << r.refusal.toStdString();
    }
    // The plain filter the tests begin with. Both end days belong to the period.
    static Filter march()
    {
        Filter f;
        f.from = QDate(2024, 3, 1);
        f.to = QDate(2024, 3, 31);
        return f;
    }
    // Finds the first row with this text in the column, or -1. It spares tests from relying on the
    // order of rows; check the result before using it as an index.
    static int rowOf(const ResultSet& rs, const char* column, const QString& value)
    {
        for (int i = 0; i < rs.rowCount(); ++i)
            if (rs.at(i, QString::fromLatin1(column)).toString() == value) return i;
        return -1;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseQueryTest, QUTOVU_ENGINES);

// Follows one receipt and one return of the same goods through the four views, which treat the
// return's sign differently: negative in documents and flow, positive in the document's own lines,
// and netted in the totals.
TEST_P(PurchaseQueryTest, TenBoughtAtHundredAndTwoReturnedAtNinetyInEveryView)
{
    post(true, "RK1", {{"P000001", "10", "100"}});
    Head later;
    // An hour after the receipt, so that newest first has a definite answer.
    later.time = "11:00:00";
    post(false, "CT1", {{"P000001", "2", "90"}}, later);

    // Documents: the return's header amounts are negative.
    const ResultSet docs = documents(*db, march());
    ASSERT_EQ(docs.rowCount(), 2);
    EXPECT_EQ(docs.at(0, "id").toString(), "CT1");  // newest first
    EXPECT_EQ(docs.at(0, "Dj_zt").toInt(), 2);
    EXPECT_EQ(docs.at(0, "YF_je").toMoney(), m("-180"));
    // The return was settled in full.
    EXPECT_EQ(docs.at(0, "qk").toMoney(), Money());
    EXPECT_EQ(docs.at(1, "YF_je").toMoney(), m("1000"));
    EXPECT_EQ(docs.at(1, "Provide_Name").toString(), "供货商1");
    // The lines of the return, without sign.
    const ResultSet lines = documentLines(*db, "CT1");
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.at(0, "sl").toMoney(), m("2"));
    EXPECT_EQ(lines.at(0, "zje").toMoney(), m("180"));
    EXPECT_EQ(lines.at(0, "P_Name").toString(), db->scalar("select P_Name from PartBasic where P_ID = 'P000001'").toString());

    // Summary: net quantity and amount, the average over both kinds.
    const ResultSet sum = summary(*db, march());
    ASSERT_EQ(sum.rowCount(), 1);
    // The net figures are 10 - 2 = 8 and 1000 - 180 = 820. The average does not come from these,
    // as 820 / 8 would give 102.5; it takes both kinds as positive.
    EXPECT_EQ(sum.at(0, "rksl").toMoney(), m("8"));
    EXPECT_EQ(sum.at(0, "zje").toMoney(), m("820"));
    EXPECT_EQ(sum.at(0, "rkje").toMoney(), m("98.3333"));  // (1000 + 180) / 12
    EXPECT_EQ(sum.at(0, "NoteName").toString(), "类别2");

    // Flow: newest line first, the return negative.
    const ResultSet fl = flow(*db, march());
    ASSERT_EQ(fl.rowCount(), 2);
    EXPECT_EQ(fl.at(0, "id").toString(), "CT1");
    EXPECT_EQ(fl.at(0, "sl").toMoney(), m("-2"));
    EXPECT_EQ(fl.at(0, "zje").toMoney(), m("-180"));
    EXPECT_EQ(fl.at(1, "zje").toMoney(), m("1000"));

    // Category table: the return positive under 退货, the totals net.
    const ResultSet cat = byCategory(*db, march());
    ASSERT_EQ(cat.rowCount(), 1);
    EXPECT_EQ(cat.at(0, "splx").toString(), "类别2");
    // The names and the expected values are paired by position, so a change to one list needs the
    // same change in the other.
    const char* fields[] = {"jhsl", "jhje", "thsl", "thje", "zsl", "zje"};
    const char* expected[] = {"10", "1000", "2", "180", "8", "820"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cat.at(0, fields[i]).toMoney(), m(expected[i])) << fields[i];
}

// A line whose goods code is in other letter case belongs to the goods, as
// the database compares codes, in every line view with or without a goods
// filter; lines of goods no longer on file are left out.
TEST_P(PurchaseQueryTest, CodesInOtherCaseAreTheGoodsAndGoodsNotOnFileAreLeftOut)
{
    post(true, "RK1", {{"P000001", "10", "100"}});
    post(true, "RK2", {{"P000001", "2", "70"}});
    // Changed after posting, so just the movement carries the other spelling while the goods keep
    // theirs.
    db->execute("update StockChange set P_ID = 'p000001' where id = 'RK2'");
    // No goods GONE is on file, so its 9 pieces must not show up in any of the views below.
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,T_P_Unit,dzl) values('RK3',2,'采购进货','GONE',1,9,"
                "'2024-03-05 11:00:00','供货商1','00001','个',1)");
    const QString unit = db->scalar("select P_Unit from PartBasic where P_ID = 'P000001'").toString();
    // The views must give the same result with and without a goods text. The text is in lower case
    // too, so the filter itself also has to ignore case.
    for (const bool filtered : {false, true}) {
        Filter f = march();
        if (filtered) f.text = QStringLiteral("p00000");
        const ResultSet sum = summary(*db, f);
        ASSERT_EQ(sum.rowCount(), 1) << filtered;
        // Either spelling may be shown here; what counts is that there is one row and not two.
        EXPECT_EQ(sum.at(0, "P_ID").toString().toUpper(), "P000001");
        EXPECT_EQ(sum.at(0, "T_P_Unit").toString(), unit);
        // 10 + 2 = 12 pieces for 1000 + 140 = 1140, which gives an average of 95.
        EXPECT_EQ(sum.at(0, "rksl").toMoney(), m("12"));
        EXPECT_EQ(sum.at(0, "rkje").toMoney(), m("95"));
        EXPECT_EQ(sum.at(0, "NoteName").toString(), "类别2");
        const ResultSet fl = flow(*db, f);
        ASSERT_EQ(fl.rowCount(), 2) << filtered;
        // The line with the lower-case code has to find its goods' name as well.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(fl.at(i, "P_Name").toString(), db->scalar("select P_Name from PartBasic where P_ID = 'P000001'").toString());
        const ResultSet cat = byCategory(*db, f);
        ASSERT_EQ(cat.rowCount(), 1) << filtered;
        EXPECT_EQ(cat.at(0, "jhsl").toMoney(), m("12"));
        EXPECT_EQ(cat.at(0, "jhje").toMoney(), m("1140"));
    }
}

// P000002 is received and then returned completely. Its category must stay as one row with both
// sides filled in, not vanish or split because the net is 0.
TEST_P(PurchaseQueryTest, CategoryTableKeepsEachCategoryOnceWhateverKindComesFirst)
{
    // A category with a return only starts negative; another gets both.
    post(true, "RK1", {{"P000001", "4", "10"}, {"P000002", "3", "20"}});
    post(false, "CT1", {{"P000002", "3", "20"}});
    const ResultSet cat = byCategory(*db, march());
    ASSERT_EQ(cat.rowCount(), 2);
    // The row is looked up by name, as the order of the categories is not what is tested.
    const int c3 = rowOf(cat, "splx", "类别3");
    ASSERT_GE(c3, 0);
    EXPECT_EQ(cat.at(c3, "jhje").toMoney(), m("60"));
    EXPECT_EQ(cat.at(c3, "thje").toMoney(), m("60"));
    EXPECT_EQ(cat.at(c3, "zsl").toMoney(), Money());
    EXPECT_EQ(cat.at(c3, "zje").toMoney(), Money());
    // Returned to nothing: the summary's quantity is 0, its average the price.
    const ResultSet sum = summary(*db, march());
    // The net quantity is 0, but the average is taken over both kinds: (60 + 60) / (3 + 3) = 20.
    const int g = rowOf(sum, "P_ID", "P000002");
    ASSERT_GE(g, 0);
    EXPECT_EQ(sum.at(g, "rksl").toMoney(), Money());
    EXPECT_EQ(sum.at(g, "rkje").toMoney(), m("20"));
}

// The summary does not convert units: the same goods bought in pieces and in boxes give two rows,
// each with its own quantity and average.
TEST_P(PurchaseQueryTest, SummaryRowPerUnitAndZeroAverageWithoutQuantities)
{
    // P000001 is counted in 个 and in boxes of twelve (箱).
    post(true, "RK1", {{"P000001", "12", "5"}, {"P000001", "2", "55", "箱"}});
    const ResultSet sum = summary(*db, march());
    ASSERT_EQ(sum.rowCount(), 2);
    const int box = rowOf(sum, "T_P_Unit", "箱");
    ASSERT_GE(box, 0);
    EXPECT_EQ(sum.at(box, "rksl").toMoney(), m("2"));
    EXPECT_EQ(sum.at(box, "rkje").toMoney(), m("55"));
    // There are exactly two rows, so 1 - box is the other one: 12 x 5 = 60.
    EXPECT_EQ(sum.at(1 - box, "zje").toMoney(), m("60"));

    // A line of no quantity makes a group whose average would divide by 0.
    db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_Name,DW_ID,T_P_Unit,dzl)"
                " values('RK9',2,'商品进货','P000003',:v0,:v1,'2024-03-06 09:00:00','仓库1','供货商1','00001','个',:v2)",
                {m("7"), Money(), Money(1)});
    // The line has a price of 7 and a quantity of 0. The group must still appear, with an average
    // of 0.
    const ResultSet zero = summary(*db, march());
    const int z = rowOf(zero, "P_ID", "P000003");
    ASSERT_GE(z, 0);
    EXPECT_EQ(zero.at(z, "rkje").toMoney(), Money());
    EXPECT_EQ(zero.at(z, "zje").toMoney(), Money());
}

// Runs every filter through all four views, since one filter may narrow some views and leave
// others alone.
TEST_P(PurchaseQueryTest, FiltersOfEachView)
{
    Head a;
    a.invoice = "FP-77";
    a.handler = "张三";
    a.chain = "0002";
    // The serial contains both _ and %, the wildcards of LIKE, so the cases below can tell a typed
    // character from a pattern.
    post(true, "RK1", {{"P000001", "10", "100"}, {"P000000", "1", "900", nullptr, "SN_1%"}}, a);
    Head b;
    b.supplier = "2";
    b.warehouse = "仓库2";
    b.time = "12:00:00";
    // RK1 has two lines and RK2 one, in three categories. Unfiltered this gives 2 documents and 3
    // rows in each of the other views.
    post(true, "RK2", {{"P000002", "1", "8"}}, b);

    // The four numbers are the rows expected from documents, summary, flow and category table, in
    // that order. As a wildcard, "1%" would match far more than the serial, and "S_" would find
    // SP2 or SN_1%; taken literally, "1%" finds one flow line and "S_" none. A document number
    // such as "K2" narrows the summary and the flow, but finds nothing in the category table.
    struct Case {
        const char* what;
        std::function<void(Filter&)> set;
        int docs, sums, flows, cats;
    } cases[] = {
        {"no filter", [](Filter&) {}, 2, 3, 3, 3},
        {"whole supplier name", [](Filter& f) { f.supplier = "供货商2"; }, 1, 1, 1, 1},
        {"part of a supplier name", [](Filter& f) { f.supplier = "供货商"; }, 0, 0, 0, 0},
        {"blank supplier is no filter", [](Filter& f) { f.supplier = "  "; }, 2, 3, 3, 3},
        {"warehouse", [](Filter& f) { f.warehouse = "仓库2"; }, 1, 1, 1, 1},
        {"handler", [](Filter& f) { f.handler = "张三"; }, 1, 2, 2, 2},
        {"branch", [](Filter& f) { f.chainId = "0002"; }, 1, 2, 2, 2},
        {"categories do not narrow the documents", [](Filter& f) { f.categories = {"00000003", "00000099"}; }, 2, 1, 1, 1},
        {"a quote in a category id stays a value", [](Filter& f) { f.categories = {"00000003') or ('1'='1"}; }, 2, 0, 0, 0},
        {"documents: the number", [](Filter& f) { f.text = "K2"; }, 1, 1, 1, 0},
        {"documents: the invoice", [](Filter& f) { f.text = "FP-7"; }, 1, 0, 0, 0},
        {"documents: not the goods", [](Filter& f) { f.text = "P000001"; }, 0, 1, 1, 1},
        {"goods short name", [](Filter& f) { f.text = "SP2"; }, 0, 1, 1, 1},
        {"serial in the flow only", [](Filter& f) { f.text = "SN_1"; }, 0, 0, 1, 0},
        {"a typed % is a percent sign", [](Filter& f) { f.text = "1%"; }, 0, 0, 1, 0},
        {"a typed _ is an underscore", [](Filter& f) { f.text = "S_"; }, 0, 0, 0, 0},
        {"a typed _ matches itself", [](Filter& f) { f.text = "N_"; }, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Starts again from the plain month, so that the filters do not add up from case to case.
        Filter f = march();
        c.set(f);
        EXPECT_EQ(documents(*db, f).rowCount(), c.docs) << c.what;
        EXPECT_EQ(summary(*db, f).rowCount(), c.sums) << c.what;
        EXPECT_EQ(flow(*db, f).rowCount(), c.flows) << c.what;
        EXPECT_EQ(byCategory(*db, f).rowCount(), c.cats) << c.what;
    }
}

// The three receipts sit on the edges: the first second of March, the last second of March and the
// first second of April.
TEST_P(PurchaseQueryTest, ThePeriodTakesWholeDaysLikeTheDateText)
{
    Head first, last, after;
    first.date = QDate(2024, 3, 1);
    first.time = "00:00:00";
    last.date = QDate(2024, 3, 31);
    last.time = "23:59:59";
    after.date = QDate(2024, 4, 1);
    after.time = "00:00:00";
    post(true, "RK1", {{"P000001", "1", "1"}}, first);
    post(true, "RK2", {{"P000001", "1", "1"}}, last);
    post(true, "RK3", {{"P000001", "1", "1"}}, after);
    // Each view agrees with a comparison of the first ten characters.
    for (const auto& [from, to] : {std::pair{QDate(2024, 3, 1), QDate(2024, 3, 31)}, std::pair{QDate(2024, 3, 31), QDate(2024, 4, 1)},
                                   std::pair{QDate(2024, 3, 2), QDate(2024, 3, 30)}}) {
        // The expected count compares the date part of the stored text. The full text "2024-03-31
        // 23:59:59" sorts after the bare "2024-03-31", so a query that compared it with the bare
        // end date would lose the last day. The three periods hold 2, 2 and 0 documents.
        const int expected = db->scalar("select count(*) from PJ_RK where substr(Date_Time, 1, 10) between :v0 and :v1", {from, to}).toInt();
        Filter f;
        f.from = from;
        f.to = to;
        EXPECT_EQ(documents(*db, f).rowCount(), expected) << from.toString().toStdString();
        // Each receipt has one line, so the flow has as many rows as there are documents.
        EXPECT_EQ(flow(*db, f).rowCount(), expected) << from.toString().toStdString();
    }
    Filter f;
    // A period of a single day must still take in a document at 23:59:59.
    f.from = f.to = QDate(2024, 3, 31);
    EXPECT_EQ(documents(*db, f).at(0, "id").toString(), "RK2");
}

// The flow lists the last line entered first, whatever the dates and kinds
// the lines carry: a few out of date order, and many.
TEST_P(PurchaseQueryTest, FlowListsTheLastLineEnteredFirstWhateverItsDate)
{
    // The order is checked for a short list and a longer one, each with and without a goods text,
    // against the same expected sequence.
    for (const int sheets : {3, 12}) {
        // The second round uses the same numbers again and must not see the first round's rows.
        db->execute("delete from StockChange");
        db->execute("delete from PJ_RK");
        QStringList entered;
        for (int i = 0; i < sheets; ++i) {
            // Each sheet dated before the one entered before it; every third a return.
            Head h;
            // Goes back two days per sheet, from 28 March to 6 March for the twelfth, so all stay
            // inside march(). Sorting by date would give the reverse of what is expected.
            h.date = QDate(2024, 3, 28 - 2 * i);
            // Two receipts come before each return, so there is stock of both goods to give back.
            const bool receipt = i % 3 != 2;
            const QString id = QStringLiteral("%1%2").arg(receipt ? "RK" : "CT").arg(i);
            post(receipt, id, {{"P000001", "1", "5"}, {"P000002", "1", "6"}}, h);
            // Entered twice because each sheet has two lines.
            entered << id << id;
        }
        std::reverse(entered.begin(), entered.end());
        for (const bool filtered : {false, true}) {
            Filter f = march();
            // Both goods match this text, so the filter changes how the rows are asked for but not
            // which ones come back.
            if (filtered) f.text = QStringLiteral("P00000");
            const ResultSet fl = flow(*db, f);
            QStringList listed;
            for (int r = 0; r < fl.rowCount(); ++r) listed << fl.at(r, "id").toString();
            EXPECT_EQ(listed, entered) << sheets << filtered;
            // Every cell as the lines joined with their goods read in SQL.
            const ResultSet expected = db->select(
                "select c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, c.T_P_Unit, c.Dj, c.Sl as sl, mmul(c.Dj, c.Sl) as zje, c.Date_Time, c.U_Name,"
                " c.W_Name, c.DW_Name, c.Personnel_Name, c.ch, c.ys, c.pz, c.Auto_ID from StockChange c join PartBasic p on p.P_ID = c.P_ID"
                " where c.Zt in (2, 3) order by c.Auto_ID desc");
            ASSERT_EQ(fl.rowCount(), expected.rowCount());
            // The cells are compared by position, so the columns must also come in the order of
            // the statement above.
            ASSERT_EQ(fl.columnCount(), expected.columnCount());
            for (int r = 0; r < fl.rowCount(); ++r)
                for (int c = 0; c < fl.columnCount(); ++c) {
                    // The type is compared as well, because a null and an empty text both read as
                    // "".
                    EXPECT_EQ(fl.at(r, c).type(), expected.at(r, c).type()) << r << ' ' << c;
                    EXPECT_EQ(fl.at(r, c).toString(), expected.at(r, c).toString()) << r << ' ' << c;
                }
        }
    }
}

// A goods' lines in three units, one after another in turn, and a code in
// another letter case: each unit's row adds up all its lines.
TEST_P(PurchaseQueryTest, SummaryAddsEachUnitWhereverItsLinesFall)
{
    // The units alternate so that lines of one unit are rarely next to each other; a sum that only
    // joined neighbouring lines would give more than three rows.
    const std::vector<std::pair<const char*, const char*>> lines{{"P000001", "个"}, {"P000001", "箱"}, {"P000001", "盒"}, {"P000001", "箱"},
                                                                 {"P000001", "个"}, {"P000001", "盒"}, {"P000001", "箱"}, {"p000001", "盒"}};
    // Line i has quantity i + 1. That makes 1 + 5 = 6 for 个, 2 + 4 + 7 = 13 for 箱 and 3 + 6 + 8 =
    // 17 for 盒, so a line added to the wrong unit shows up in the figures.
    for (size_t i = 0; i < lines.size(); ++i)
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,T_P_Unit,dzl)"
                    " values(:v0,2,'采购进货',:v1,:v2,:v3,'2024-03-05 10:00:00','供货商1','00001',:v4,:v5)",
                    {QStringLiteral("RK%1").arg(i), QString::fromUtf8(lines[i].first), m("10"), Money(int(i) + 1),
                     QString::fromUtf8(lines[i].second), Money(1)});
    const ResultSet sum = summary(*db, march());
    ASSERT_EQ(sum.rowCount(), 3);
    for (const auto& [unit, qty] : std::vector<std::pair<const char*, const char*>>{{"个", "6"}, {"箱", "13"}, {"盒", "17"}}) {
        const int r = rowOf(sum, "T_P_Unit", QString::fromUtf8(unit));
        ASSERT_GE(r, 0) << unit;
        // The last 盒 line is spelled p000001, yet its row shows the spelling that was read first.
        EXPECT_EQ(sum.at(r, "P_ID").toString(), "P000001") << unit;
        EXPECT_EQ(sum.at(r, "rksl").toMoney(), m(qty)) << unit;
        // All lines cost 10, so the amount is ten times the quantity.
        EXPECT_EQ(sum.at(r, "zje").toMoney(), m(qty) * m("10")) << unit;
    }
}

// A line with no unit and one with an empty unit are two rows of the
// summary, each with its own sums, whichever is read first.
TEST_P(PurchaseQueryTest, SummaryKeepsANullUnitApartFromAnEmptyOne)
{
    // Both orders of entry are tried, so the result cannot depend on which of the two is read
    // first.
    for (const bool nullFirst : {true, false}) {
        db->execute("delete from StockChange");
        // A null pointer is stored as a null Value, "" as an empty text.
        const char* units[] = {nullFirst ? nullptr : "", nullFirst ? "" : nullptr};
        for (int i = 0; i < 2; ++i)
            db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,DW_Name,DW_ID,T_P_Unit,dzl)"
                        " values(:v0,2,'采购进货','P000001',:v1,:v2,'2024-03-05 10:00:00','供货商1','00001',:v3,:v4)",
                        {QStringLiteral("RK%1").arg(i), m("10"), m(i == 0 ? "1" : "2"), units[i] ? Value(QString::fromLatin1(units[i])) : Value(),
                         Money(1)});
        const ResultSet sum = summary(*db, march());
        ASSERT_EQ(sum.rowCount(), 2) << nullFirst;
        // The null unit sorts first.
        EXPECT_TRUE(sum.at(0, "T_P_Unit").isNull()) << nullFirst;
        // The first line has quantity 1 and the second 2, so the null row shows 1 when it was
        // entered first and 2 otherwise. Merged, there would be one row of 3.
        EXPECT_EQ(sum.at(0, "rksl").toMoney(), m(nullFirst ? "1" : "2")) << nullFirst;
        EXPECT_FALSE(sum.at(1, "T_P_Unit").isNull()) << nullFirst;
        EXPECT_EQ(sum.at(1, "rksl").toMoney(), m(nullFirst ? "2" : "1")) << nullFirst;
    }
}

TEST_P(PurchaseQueryTest, GoodsMeetTheirCategoriesAsTheTablesJoinThem)
{
    // P000001's category code in other letter case, its code twice in the
    // categories (the first by number stands); P000002 with no category,
    // P000003 with one not on file.
    db->execute("insert into Part_Class(Father_Num, Child_Num, NoteName, Folder) values('00000001', 'Kx', '配件甲', 0)");
    // Differs from the category above in letter case alone. Both match P000001's kX, and the views
    // have to settle on the first.
    db->execute("insert into Part_Class(Father_Num, Child_Num, NoteName, Folder) values('00000001', 'KX', '配件乙', 0)");
    db->execute("update PartBasic set P_Specifications = 'kX' where P_ID = 'P000001'");
    db->execute("update PartBasic set P_Specifications = null where P_ID = 'P000002'");
    db->execute("update PartBasic set P_Specifications = 'NONE' where P_ID = 'P000003'");
    // P000004 keeps its category, so the receipt has goods with a doubled, an empty, an unknown
    // and an ordinary category.
    post(true, "RK1", {{"P000001", "4", "10"}, {"P000002", "3", "20"}, {"P000003", "2", "30"}, {"P000004", "1", "40"}});
    // Compares two results completely: column names and declared types, then each cell's value and
    // type. The view's name goes into the messages, as the same code serves four views.
    const auto same = [](const ResultSet& a, const ResultSet& b, const char* view) {
        ASSERT_EQ(a.columnCount(), b.columnCount()) << view;
        for (int c = 0; c < a.columnCount(); ++c) {
            EXPECT_EQ(a.column(c).name, b.column(c).name) << view;
            EXPECT_EQ(a.column(c).declType, b.column(c).declType) << view;
        }
        ASSERT_EQ(a.rowCount(), b.rowCount()) << view;
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                EXPECT_TRUE(a.at(r, c) == b.at(r, c) && a.at(r, c).type() == b.at(r, c).type())
                    << view << " row " << r << " column " << c << ": " << a.at(r, c).toString().toStdString() << " / "
                    << b.at(r, c).toString().toStdString();
    };
    // Unfiltered, the goods meet their categories in memory; with a text
    // filter that every goods passes, in the statement's join.
    Filter all = march(), joined = march();
    // All four goods match this text, so both filters must lead to the same rows and differ just
    // in how they are found.
    joined.text = QStringLiteral("P00000");
    const ResultSet sum = summary(*db, all);
    same(sum, summary(*db, joined), "summary");
    same(byCategory(*db, all), byCategory(*db, joined), "category table");
    same(PurchaseAnalyses::summaryByGoods(*db, all), PurchaseAnalyses::summaryByGoods(*db, joined), "by goods");
    same(PurchaseAnalyses::summaryByCategory(*db, all), PurchaseAnalyses::summaryByCategory(*db, joined), "by category");

    // The summary joins the categories leftwards; the analyses leave goods
    // without a category out.
    ASSERT_EQ(sum.rowCount(), 4);
    // The first of the two matching categories is shown, and the goods still have one row.
    EXPECT_EQ(sum.at(rowOf(sum, "P_ID", "P000001"), "NoteName").toString(), "配件甲");
    EXPECT_EQ(sum.at(rowOf(sum, "P_ID", "P000002"), "NoteName").toString(), "");
    EXPECT_EQ(sum.at(rowOf(sum, "P_ID", "P000003"), "NoteName").toString(), "");
    const ResultSet goods = PurchaseAnalyses::summaryByGoods(*db, all);
    // P000002 and P000003 have no category on file, which leaves P000001 and P000004.
    ASSERT_EQ(goods.rowCount(), 2);
    EXPECT_GE(rowOf(goods, "spid", "P000001"), 0);
    EXPECT_EQ(goods.at(rowOf(goods, "spid", "P000001"), "splx").toString(), "配件甲");
    EXPECT_GE(rowOf(goods, "spid", "P000004"), 0);
    const ResultSet cats = PurchaseAnalyses::summaryByCategory(*db, all);
    ASSERT_EQ(cats.rowCount(), 2);
    // The id shown is the category's own spelling, not the kX written in the goods.
    EXPECT_EQ(cats.at(rowOf(cats, "splx", "配件甲"), "lxid").toString(), "Kx");
    // 4 x 10 = 40. Counting the line once for each matching category would give 80.
    EXPECT_EQ(cats.at(rowOf(cats, "splx", "配件甲"), "jhje").toMoney(), m("40"));
}

// Spellings read line by line: a null is numbered among the texts, a text
// read right after itself keeps its number, and the keys given to the
// spellings afterwards are those each line would have got, with the same
// first spelling shown.
TEST(PurchaseCodeSpellings, NullsAmongTextsKeepTheirNumbersAndKeys)
{
    // The null flag is separate from the text, since a null cell has the text "" just like an
    // empty one.
    struct Cell {
        const char* text;
        bool null;
    };
    // Stands in for a row of a result set, offering the two calls used to read a cell. It has a
    // single cell, so the column number is ignored.
    struct Row {
        const Cell* cell;
        QByteArrayView utf8(int) const { return QByteArrayView(cell->text); }
        bool isNull(int) const { return cell->null; }
    };
    // Has a null before and after an empty text, a text repeated at once, a text that returns
    // later, and a and A as different spellings.
    const std::vector<Cell> lines{{"a", false}, {"", true},  {"b", false}, {"a", false}, {"", false},
                                  {"", true},   {"A", false}, {"b", false}, {"b", false}, {"", false}};
    CodeSpellings spellings;
    LineKeys perLine;
    std::vector<uint32_t> got, keys;
    // Each line goes two ways: to a spelling number, and directly to a key. The second way gives
    // the reference for the first.
    for (const Cell& c : lines) {
        got.push_back(spellings.of(Row{&c}, 0));
        keys.push_back(perLine.key(QByteArrayView(c.text), c.null));
    }
    // Numbers are given in the order of first appearance: a 0, null 1, b 2, the empty text 3, A 4.
    // A repeat takes its old number again.
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 2, 0, 3, 1, 4, 2, 2, 3}));
    ASSERT_EQ(spellings.size(), 5u);
    EXPECT_TRUE(spellings.isNull(1));
    EXPECT_FALSE(spellings.isNull(3));
    EXPECT_EQ(spellings.bytes(4), QByteArrayView("A"));
    LineKeys bySpelling;
    // The result is indexed by spelling number, so a line's key is found in two steps: its number
    // in got, then that number's entry here. Keys are worked out once per spelling, five times
    // here and not ten.
    const std::vector<uint32_t> keyOf = spellings.keysIn(bySpelling);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(keyOf[got[i]], keys[i]) << i;
        EXPECT_EQ(bySpelling.text(keyOf[got[i]]).toString(), perLine.text(keys[i]).toString()) << i;
        // Checked apart from the text, because a null and an empty text give the same string.
        EXPECT_EQ(bySpelling.text(keyOf[got[i]]).isNull(), perLine.text(keys[i]).isNull()) << i;
    }
    // The keys must also sort the same way, whichever route produced them.
    EXPECT_EQ(bySpelling.ranks(), perLine.ranks());
}

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/ByteKeyRows.h"
#include "db/StockSummary.h"

namespace {

class SummaryTest : public ProcOnEngines {
protected:
    const StockSummaryRow& row(const std::vector<StockSummaryRow>& rows, const char* goods)
    {
        for (const auto& r : rows)
            if (r.spid == QLatin1String(goods)) return r;
        throw std::runtime_error("no row");
    }
    void at(const char* when, std::function<void(ShopHistory::Document&)> fill)
    {
        ShopHistory::Document d = doc(QStringLiteral("D%1").arg(++n_));
        d.dateTime = QString::fromLatin1(when);
        fill(d);
    }
    int n_ = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, SummaryTest, QUTOVU_ENGINES);

TEST_P(SummaryTest, OpeningAndClosingAreDerivedBackwardsFromCurrentStock)
{
    // March: bought 10 (4 each), sold 3 at 9 in the period; April: sold 2 more; a movement after today.
    at("2024-02-20 09:00:00", [&](auto& d) { d.lines = {line("P000001", "10", "4")}; d.partnerName = "供货商1"; ShopHistory::postPurchase(*db, d); });
    at("2024-03-10 09:00:00", [&](auto& d) { d.lines = {line("P000001", "3", "9")}; ShopHistory::postSale(*db, d); });
    at("2024-04-02 09:00:00", [&](auto& d) { d.lines = {line("P000001", "2", "9")}; ShopHistory::postSale(*db, d); });
    at("2024-05-01 09:00:00", [&](auto& d) { d.lines = {line("P000001", "1", "9")}; ShopHistory::postSale(*db, d); });
    at("2024-03-11 09:00:00", [&](auto& d) { d.lines = {line("P000002", "5", "2")}; d.warehouse = "仓库2"; ShopHistory::postPurchase(*db, d); });
    const QDate today(2024, 4, 15);

    const auto march = StockMovementSummary(*db, {"2024-03-01", "2024-03-31", "", ""}, today);
    EXPECT_EQ(march.size(), 10u);
    const auto& p1 = row(march, "P000001");
    EXPECT_EQ(p1.xssl, Money(3));
    EXPECT_EQ(p1.xsje, Money(27));
    EXPECT_EQ(p1.ckzsl, Money(3));
    // Current stock 4; April's sale of 2 is backed out; May's is in the future.
    EXPECT_EQ(p1.qmsl, Money(6));
    EXPECT_EQ(p1.qmje, Money(24));
    EXPECT_EQ(p1.qcsl, Money(9));
    EXPECT_EQ(p1.qcje, Money(36));
    const auto& p2 = row(march, "P000002");
    EXPECT_EQ(p2.cgsl, Money(5));
    EXPECT_EQ(p2.rkzje, Money(10));
    EXPECT_EQ(p2.qcsl, Money(0));
    const auto& p3 = row(march, "P000003");  // never moved
    EXPECT_EQ(p3.qmsl, Money(0));
    EXPECT_EQ(p3.qcje, Money(0));

    // A period ending today: closing is the current stock.
    const auto toDate = StockMovementSummary(*db, {"2024-04-01", "2024-04-15", "", ""}, today);
    EXPECT_EQ(row(toDate, "P000001").qmsl, Money(4));
    // One warehouse only.
    const auto w2 = StockMovementSummary(*db, {"2024-03-01", "2024-03-31", "仓库2", ""}, today);
    EXPECT_EQ(row(w2, "P000001").qmsl, Money(0));
    EXPECT_EQ(row(w2, "P000001").xssl, Money(0));
    EXPECT_EQ(row(w2, "P000002").qmsl, Money(5));
    // A brand filter: P000001 and P000009 share the brand 小米.
    const auto brand = StockMovementSummary(*db, {"2024-03-01", "2024-03-31", "", "小米"}, today);
    ASSERT_EQ(brand.size(), 2u);
    EXPECT_EQ(row(brand, "P000001").qmsl, Money(6));
}

namespace {

// Every figure of every row, for comparing two summaries.
QStringList figures(const std::vector<StockSummaryRow>& rows)
{
    QStringList out;
    for (const StockSummaryRow& r : rows) {
        QStringList f{r.spid, r.spmc, r.dw};
        for (Money m : {r.qcsl, r.qcje, r.cgsl, r.cgje, r.xtsl, r.xtje, r.bysl, r.byje, r.drsl, r.drje, r.cfrksl, r.cfrkje, r.kbrksl,
                        r.kbrkje, r.rkzsl, r.rkzje, r.xssl, r.xsje, r.ctsl, r.ctje, r.bssl, r.bsje, r.dcsl, r.dcje, r.cfcksl, r.cfckje,
                        r.kbcksl, r.kbckje, r.ckzsl, r.ckzje, r.qmsl, r.qmje})
            f << m.format(4);
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace

TEST(SummaryWays, StraightAndFromTheRunningTotalsGiveTheSameFigures)
{
    TestHome home;
    DbConnection db(home.file("history.db"));
    ShopHistory::Size size;
    size.goods = 30;
    size.movements = 3000;
    size.serials = 300;
    size.warehouses = 3;
    size.customers = 10;
    size.suppliers = 4;
    size.days = 120;  // from 2021-01-01
    ShopHistory::generate(db, size);
    // Rows the postings never write: the kinds no later sum counts, no date,
    // no warehouse, a date after today, the goods code in another case, the
    // other kinds of the later sums.
    const char* odd[][4] = {{"6", "P000001", "仓库1", "2021-03-03 10:00:00"}, {"15", "P000002", "仓库1", "2021-03-04 10:00:00"},
                            {"16", "P000002", "仓库1", "2021-03-05 10:00:00"}, {"4", "P000003", "仓库1", ""},
                            {"2", "P000003", "", "2021-03-06 10:00:00"},      {"4", "P000004", "仓库2", "2021-09-01 10:00:00"},
                            {"9", "p000005", "仓库2", "2021-03-07 10:00:00"}, {"13", "P000006", "仓库3", "2021-01-20 10:00:00"},
                            {"11", "P000006", "仓库3", "2021-03-20 10:00:00"}, {"14", "P000007", "仓库1", "2021-04-02 10:00:00"}};
    for (const auto& o : odd)
        db.execute("insert into StockChange(id,Zt,P_ID,W_Name,Date_Time,Sl,Dj,dzl) values('X',:v0,:v1,:v2,nullif(:v3,''),:v4,:v5,:v6)",
                   {QString::fromLatin1(o[0]).toInt(), o[1], QString::fromUtf8(o[2]), o[3], Money(-3), Money(7), Money(1)});

    const QDate today(2021, 4, 20);
    const auto compare = [&](const char* when) {
        for (const TStockBD& rq : {TStockBD{"2021-01-01", "2021-01-31", "", ""}, TStockBD{"2021-03-01", "2021-03-31", "", ""},
                                   TStockBD{"2021-02-01", "2021-02-28", "仓库2", ""}, TStockBD{"2021-01-01", "2021-01-31", "仓库1", "P00000"},
                                   TStockBD{"2021-04-01", "2021-04-10", "仓库3", ""}}) {
            const auto direct = figures(StockMovementSummary(db, rq, today, LaterMovements::Direct));
            EXPECT_EQ(figures(StockMovementSummary(db, rq, today, LaterMovements::FromTotals)), direct)
                << when << " " << rq.dateFrom.toStdString() << " " << rq.warehouse.toStdString();
            EXPECT_EQ(figures(StockMovementSummary(db, rq, today)), direct);
        }
    };
    compare("as posted");
    ASSERT_GT(db.scalar("select count(*) from StockChange_Total").toInt(), 30);

    // The totals follow deletions and changes of the movements.
    db.execute("delete from StockChange where Auto_ID % 7 = 0");
    db.execute("update StockChange set Sl = Sl + 10000 where Auto_ID % 11 = 0");
    db.execute("update StockChange set W_Name = '仓库3' where Auto_ID % 13 = 0");
    db.execute("update StockChange set Zt = 9 where Auto_ID % 17 = 0 and Zt = 2");
    db.execute("update StockChange set P_ID = 'P000001' where Auto_ID % 19 = 0");
    compare("after changes");
}

TEST_P(SummaryTest, LoansRepairPartsAndLentGoodsReturnedMoveOpeningAndClosing)
{
    // Bought 10 in February; in March a loan of 3 and a repair part; after
    // the period one lent piece comes back.
    at("2024-02-20 09:00:00", [&](auto& d) { d.lines = {line("P000001", "10", "4")}; ShopHistory::postPurchase(*db, d); });
    const auto move = [&](const char* id, int zt, const char* when, int sl) {
        db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Unit_SL,T_SL,Date_Time,W_Name,dzl,wx_zt) values"
                    "(:v0,:v1,'',:v2,:v3,:v4,:v4,:v5,:v6,:v7,:v8,0)",
                    {id, zt, "P000001", Money(4), Money(sl), zt == 15 ? Money(-sl) : Money(), when, "仓库1", Money(1)});
        db->execute("update Stock set Part_SL = Part_SL + :v0 where P_ID = 'P000001' and W_Name = :v1", {Money(sl), "仓库1"});
    };
    move("JH1", 15, "2024-03-05 10:00:00", -3);
    move("WX1", 6, "2024-03-06 10:00:00", -1);
    move("HH1", 16, "2024-04-02 10:00:00", 1);
    const QDate today(2024, 4, 15);
    ASSERT_EQ(stockOf("P000001"), Money(7));

    const auto marchRows = StockMovementSummary(*db, {"2024-03-01", "2024-03-31", "", ""}, today);
    const auto& march = row(marchRows, "P000001");
    EXPECT_EQ(march.qmsl, Money(6));   // today's 7 less the return after the period
    EXPECT_EQ(march.qcsl, Money(10));  // the loan and the repair part went out in the period
    EXPECT_EQ(march.rkzsl, Money(0));
    EXPECT_EQ(march.ckzsl, Money(0));  // no column: the row does not sum across
    const auto aprilRows = StockMovementSummary(*db, {"2024-04-01", "2024-04-15", "", ""}, today);
    const auto& april = row(aprilRows, "P000001");
    EXPECT_EQ(april.qcsl, Money(6));
    EXPECT_EQ(april.qmsl, Money(7));
    // Either way of summing the later movements gives the same.
    for (LaterMovements way : {LaterMovements::Direct, LaterMovements::FromTotals})
        EXPECT_EQ(row(StockMovementSummary(*db, {"2024-03-01", "2024-03-31", "", ""}, today, way), "P000001").qcsl, Money(10));
}

TEST(KeyRowsTest, ACodeIsFoundInAnyLetterCaseAndAnUnknownOneIsMissing)
{
    KeyRows upper;  // codes without lower-case letters, as usual
    upper.add("P000001", 0);
    upper.add(QString::fromUtf8("配件A"), 1);
    KeyRows mixed = upper;  // and one with
    mixed.add("Ab-3", 2);
    for (const KeyRows* rows : {&upper, &mixed}) {
        EXPECT_EQ(rows->find("P000001", 9), 0u);
        EXPECT_EQ(rows->find("p000001", 9), 0u);
        EXPECT_EQ(rows->find(QString::fromUtf8("配件a"), 9), 1u);
        EXPECT_EQ(rows->find("WX001", 9), 9u);
    }
    EXPECT_EQ(mixed.find("AB-3", 9), 2u);
    EXPECT_EQ(mixed.find("ab-3", 9), 2u);
    EXPECT_EQ(upper.find("ab-3", 9), 9u);
}

// Found by their bytes as by their texts: past the first table's room (so it
// grows), a code longer than a slot holds, another letter case, a code of no
// row, each asked twice (the second time from what the first kept).
TEST(KeyRowsTest, TheBytesOfAKeyFindTheRowItsTextFinds)
{
    KeyRows rows;
    std::vector<QByteArray> keys;
    for (int i = 0; i < 3000; ++i) keys.push_back("P" + QByteArray::number(i).rightJustified(6, '0'));
    keys.push_back(QString::fromUtf8("配件-超过十九个字节的很长的编码").toUtf8());
    keys.push_back("A-CODE-LONGER-THAN-A-SLOT-HOLDS");
    for (size_t i = 0; i < keys.size(); ++i) rows.add(QString::fromUtf8(keys[i]), i);
    ByteKeyRows bytes(rows, 99999);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(bytes.find(keys[i]), i) << keys[i].constData();
        EXPECT_EQ(bytes.find("p000042"), 42u);
        EXPECT_EQ(bytes.find("a-code-longer-than-a-slot-holds"), keys.size() - 1);
        EXPECT_EQ(bytes.find("WX001"), 99999u);
        EXPECT_EQ(bytes.find(""), 99999u);
    }
}

#include "ProcFixture.h"

#include "db/StockSummary.h"

namespace {

class SummaryTest : public ProcFixture {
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

TEST_F(SummaryTest, OpeningAndClosingAreDerivedBackwardsFromCurrentStock)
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

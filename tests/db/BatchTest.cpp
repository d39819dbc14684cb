#include "ProcFixture.h"

#include "db/StockBatches.h"

namespace {

class BatchTest : public ProcFixture {
protected:
    // Batches of P000001 in 仓库1 with these quantities and prices, oldest first.
    void batches(std::vector<std::pair<int, int>> qtyPrice, const char* serial = "")
    {
        for (auto [q, p] : qtyPrice)
            db->execute("insert into StockChange(id,Zt,P_ID,W_Name,Dj,Sl,Unit_SL,T_SL,ch) values('RK',2,'P000001','仓库1',:v0,:v1,:v1,:v1,:v2)",
                        {Money(p), Money(q), serial});
    }
    std::vector<Money> remainders()
    {
        std::vector<Money> out;
        const ResultSet rs = db->select("select T_SL from StockChange where Zt = 2 order by Auto_ID");
        for (int r = 0; r < rs.rowCount(); ++r) out.push_back(rs.at(r, 0).toMoney());
        return out;
    }
};

}  // namespace

TEST_F(BatchTest, ConsumptionTakesTheOldestBatchesFirst)
{
    batches({{3, 10}, {5, 12}, {4, 15}});
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(6), Money()), Money(3 * 10 + 3 * 12));
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(0), Money(2), Money(4)}));
    // Exactly the oldest remainder: no other batch is touched.
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(2), Money()), Money(24));
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(0), Money(0), Money(4)}));
    // More than is left: everything goes, the rest costs nothing.
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(10), Money()), Money(60));
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(1), Money()), Money());
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(0), Money(0), Money(0)}));
}

TEST_F(BatchTest, UnitFactorDividesThePrice)
{
    batches({{24, 36}});  // a box of 12 for 36: 3 a piece
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(5), Money(12)), Money(15));
}

TEST_F(BatchTest, RestoreFillsOldestFirstAndNeverAboveTheBatchQuantity)
{
    batches({{3, 10}, {5, 12}});
    StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(7), Money());
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(0), Money(1)}));
    // A sale of 7 pieces given back: the batches are full again, not above.
    db->execute("insert into StockChange(id,Zt,P_ID,W_Name,Dj,Sl,Unit_SL,T_SL,ch) values('CK1',4,'P000001','仓库1',:v0,:v1,:v1,:v1,'')",
                {Money(20), Money(9)});
    StockBatches::UpateStockChange(*db, "CK1");
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(3), Money(5)}));
    // A serial line whose serial has no batch in the warehouse restores nothing.
    db->execute("insert into StockChange(id,Zt,P_ID,W_Name,Dj,Sl,Unit_SL,T_SL,ch) values('CK2',4,'P000001','仓库1',:v0,:v1,:v1,:v1,'X9')",
                {Money(20), Money(1)});
    StockBatches::UpateStockChange(*db, "CK2");
    EXPECT_EQ(remainders(), (std::vector<Money>{Money(3), Money(5)}));
}

TEST_F(BatchTest, SerialRestoreBringsTheSerialBackIntoStock)
{
    purchase("RK1", {line("P000000", "1", "1500", "SN-9")});
    sale("CK1", {line("P000000", "1", "2000", "SN-9")}, Money(2000));
    EXPECT_EQ(serialHits("SN-9"), 0);
    StockBatches::UpateStockChange(*db, "CK1");
    EXPECT_EQ(serialHits("SN-9"), 1);
    StockBatches::UpateStockChange(*db, "CK1");  // twice: still one piece
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1'").toMoney(), Money(1));
}

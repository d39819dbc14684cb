#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/ProcSupport.h"
#include "db/StockBatches.h"

namespace {

class BatchTest : public ProcOnEngines {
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

INSTANTIATE_TEST_SUITE_P(Engines, BatchTest, QUTOVU_ENGINES);

TEST_P(BatchTest, ConsumptionTakesTheOldestBatchesFirst)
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

TEST_P(BatchTest, UnitFactorDividesThePrice)
{
    batches({{24, 36}});  // a box of 12 for 36: 3 a piece
    EXPECT_EQ(StockBatches::UpdataStock(*db, "P000001", "仓库1", Money(5), Money(12)), Money(15));
}

TEST_P(BatchTest, RestoreFillsOldestFirstAndNeverAboveTheBatchQuantity)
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

TEST_P(BatchTest, SerialRestoreBringsTheSerialBackIntoStock)
{
    purchase("RK1", {line("P000000", "1", "1500", "SN-9")});
    sale("CK1", {line("P000000", "1", "2000", "SN-9")}, Money(2000));
    EXPECT_EQ(serialHits("SN-9"), 0);
    StockBatches::UpateStockChange(*db, "CK1");
    EXPECT_EQ(serialHits("SN-9"), 1);
    StockBatches::UpateStockChange(*db, "CK1");  // twice: still one piece
    EXPECT_EQ(db->scalar("select T_SL from StockChange where id = 'RK1'").toMoney(), Money(1));
}

TEST(InStockRule, BatchAndOutboundKindsSplitTheKnownKinds)
{
    QString batch, out;
    for (int k = 0; k <= 17; ++k) {
        if (StockBatches::isBatchKind(k)) batch += QString::number(k) + QLatin1Char(',');
        if (proc::isOutboundKind(k)) out += QString::number(k) + QLatin1Char(',');
        EXPECT_FALSE(StockBatches::isBatchKind(k) && proc::isOutboundKind(k)) << k;
    }
    EXPECT_EQ(batch, QStringLiteral("1,2,5,8,10,12,16,"));
    EXPECT_EQ(out, QStringLiteral("3,4,6,7,9,11,14,15,"));  // 13 brings goods in without a batch
    EXPECT_EQ(StockBatches::batchKindSql(), QStringLiteral("(Zt = 1 or Zt = 2 or Zt = 5 or Zt = 8 or Zt = 10 or Zt = 12 or Zt = 16)"));
    EXPECT_EQ(StockBatches::inStockSql(QStringLiteral("s")),
              QStringLiteral("s.T_SL > 0 and (s.Zt = 1 or s.Zt = 2 or s.Zt = 5 or s.Zt = 8 or s.Zt = 10 or s.Zt = 12 or s.Zt = 16)"));
}

TEST_P(BatchTest, TheSqlRuleSelectsExactlyTheLinesTheCppRuleHoldsInStock)
{
    // Every kind with a remainder below, at and above zero (and none).
    const Value remainders[] = {Value(Money(-1)), Value(Money()), Value(Money::parse(QStringLiteral("0.0001"))), Value(Money(3)), Value()};
    QString expected;
    for (int zt = 0; zt <= 17; ++zt)
        for (const Value& t : remainders) {
            db->execute("insert into StockChange(id,Zt,P_ID,W_Name,T_SL,ch) values('K',:v0,'P000001','仓库1',:v1,'S')", {zt, t});
            if (StockBatches::inStock(zt, t.toMoney()) && !t.isNull())
                expected += QStringLiteral("%1:%2,").arg(zt).arg(t.toMoney().toString());
        }
    QString got;
    const ResultSet rs = db->select(QStringLiteral("select Zt, T_SL from StockChange where id = 'K' and ") + StockBatches::inStockSql()
                                    + QStringLiteral(" order by Auto_ID"));
    for (int r = 0; r < rs.rowCount(); ++r)
        got += QStringLiteral("%1:%2,").arg(rs.at(r, 0).toInt()).arg(rs.at(r, 1).toMoney().toString());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rs.rowCount(), 14);  // 7 kinds x 2 remainders above zero
}

TEST_P(BatchTest, LookupsOfLinesInStockGoThroughThePartialIndexes)
{
    // The partial indexes are written with the same rule as the queries: a
    // query with a different text of it would scan every movement.
    // On the server, with scans made dear, as on a long history.
    if (onServer()) db->execute(QStringLiteral("set enable_seqscan = off"));
    auto plan = [&](const QString& sql) {
        QString out;
        const ResultSet rs = db->select(QString::fromLatin1(onServer() ? "explain " : "explain query plan ") + sql,
                                        {QStringLiteral("x"), QStringLiteral("y")});
        for (int r = 0; r < rs.rowCount(); ++r) out += rs.at(r, rs.columnCount() - 1).toString() + QLatin1Char('\n');
        return out.toLower();
    };
    EXPECT_TRUE(plan(QStringLiteral("select Auto_ID from StockChange where P_ID = :v0 and W_Name = :v1 and ") + StockBatches::inStockSql()
                     + QStringLiteral(" order by Auto_ID limit 1"))
                    .contains(QLatin1String("ix_stockchange_batch")));
    EXPECT_TRUE(plan(QStringLiteral("select s.ch from StockChange s where s.W_Name = :v0 and ") + StockBatches::inStockSql(QStringLiteral("s"))
                     + QStringLiteral(" and s.ch <> '' and s.ch like :v1"))
                    .contains(QLatin1String("ix_stockchange_instock")));
}

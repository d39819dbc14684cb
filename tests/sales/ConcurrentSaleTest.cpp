// Two counters post sales at the same moment, each on its own connection:
// the same serial goes to exactly one of them and the other gets the
// posting's refusal; sales sharing only goods both post; stock, batches and
// the customer's balance add up afterwards. On both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "db/StockBatches.h"
#include "sales/SalePosting.h"

#include <barrier>
#include <thread>

namespace {

struct Line {
    const char* goods;
    const char* serial;  // "" for a line of one piece without serial
};

struct Race {
    const char* name;
    std::vector<Line> first, second;
    int posted;  // sales that go through
};

class ConcurrentSaleTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values('w1','W1','','')");
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Money,C_Stop) values('C1','C1',:v0,0)", {Money()});
        for (const char* g : {"A", "S"})
            db->execute("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,Kc_SP,"
                        "tc,Tc_Money,P_StopUse) values(:v0,:v0,'个','',:v1,'加权平均法',:v2,:v3,0,0,:v4,0)",
                        {g, Money(1), Money(100), Money(), Money()});
        purchase("RK1", {line("A", "10", "50"), line("S", "1", "1000", "SN1"), line("S", "1", "1000", "SN2"),
                         line("S", "1", "1000", "SN3")},
                 "W1");
    }

    // One counter: its own connection writes the sheet's lines, waits for
    // the other counter, and posts.
    static Sales::PostResult counter(const QString& path, const QString& id, const std::vector<Line>& lines, std::barrier<>& start)
    {
        Sales::PostResult r;
        try {
            DbConnection c(path);
            Money due;
            for (const Line& l : lines) {
                c.run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                      {id, l.goods, Money(1), Money(200), "admin", QString(), "个", QString(), QString(), Money(1),
                       QString::fromLatin1(l.serial), QString(), QString(), 0});
                due += Money(200);
            }
            Sales::SaleSheet s;
            s.id = id;
            s.date = QDate(2024, 5, 6);
            s.customerId = s.customerName = "C1";
            s.warehouse = "W1";
            s.settlement = "现金";
            s.operatorName = "admin";
            s.due = s.owed = due;  // on credit: the balance grows by the sale
            start.arrive_and_wait();
            r = Sales::postSale(c, s, {}, {});
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
            start.arrive_and_drop();
        }
        return r;
    }
};

}  // namespace

TEST_P(ConcurrentSaleTest, TwoCountersAtOnce)
{
    const std::vector<Race> races{
        {"the same serial", {{"S", "SN1"}}, {{"S", "SN1"}}, 1},
        {"two serials of the same goods", {{"S", "SN2"}}, {{"S", "SN3"}}, 2},
        {"the same serial, lines in opposite orders", {{"A", ""}, {"S", "SN2"}}, {{"S", "SN2"}, {"A", ""}}, 1},
        {"shared goods in opposite orders", {{"A", ""}, {"S", "SN2"}}, {{"S", "SN3"}, {"A", ""}}, 2},
    };
    int round = 0;
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        // The same race several times: the counters meet in different orders.
        for (int again = 0; again < 3; ++again) {
            const Money balance = db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney();
            const Money stockA = stockOf("A", "W1"), stockS = stockOf("S", "W1");
            const int movements = int(db->scalar("select count(*) from StockChange").toInt());
            const QString a = QStringLiteral("CK%1a").arg(++round), b = QStringLiteral("CK%1b").arg(round);
            std::barrier start(2);
            Sales::PostResult ra, rb;
            std::thread t1([&] { ra = counter(dbPath(), a, race.first, start); });
            std::thread t2([&] { rb = counter(dbPath(), b, race.second, start); });
            t1.join();
            t2.join();

            const int posted = int(ra.posted) + int(rb.posted);
            ASSERT_EQ(posted, race.posted) << ra.error.toStdString() << ra.refusal.toStdString() << " / "
                                           << rb.error.toStdString() << rb.refusal.toStdString();
            for (const Sales::PostResult* r : {&ra, &rb}) {
                if (r->posted) continue;
                // The posting's own refusal, never an error of the engine
                // (a deadlock, a lock time-out, a serialization failure).
                const QString why = r->refusal + r->error;
                EXPECT_TRUE(why.contains("串号[SN") || why.contains("库存数量小于销售数量")) << why.toStdString();
            }
            Money sold, soldA, soldS;
            for (const auto& [r, lines] : {std::pair{&ra, &race.first}, std::pair{&rb, &race.second}}) {
                if (!r->posted) continue;
                for (const Line& l : *lines) {
                    sold += Money(200);
                    (QString::fromLatin1(l.goods) == "A" ? soldA : soldS) += Money(1);
                }
            }
            EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id='C1'").toMoney(), balance + sold);
            EXPECT_EQ(stockOf("A", "W1"), stockA - soldA);
            EXPECT_EQ(stockOf("S", "W1"), stockS - soldS);
            EXPECT_EQ(StockBatches::batchTotal(*db, "A", "W1"), stockOf("A", "W1"));
            EXPECT_EQ(StockBatches::batchTotal(*db, "S", "W1"), stockOf("S", "W1"));
            // No serial was sold twice in the round.
            EXPECT_TRUE(db->select("select ch from StockChange where Zt = 4 and ch <> '' and (id = :v0 or id = :v1)"
                                   " group by ch having count(*) > 1",
                                   {a, b})
                            .isEmpty());
            EXPECT_EQ(int(db->scalar("select count(*) from StockChange").toInt()),
                      movements + int(ra.posted ? race.first.size() : 0) + int(rb.posted ? race.second.size() : 0));
            // The serials sold come back into stock for the next round.
            db->execute("delete from T_Table");
            db->execute("update StockChange set T_SL = :v0 where Zt = 2 and P_ID = 'S'", {Money(1)});
            db->execute("update Stock set Part_SL = :v0 where P_ID = 'S' and W_Name = 'W1'", {Money(3)});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentSaleTest, QUTOVU_ENGINES);

// Sales posted in a loop by a child process that is killed at random moments.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "db/StockBatches.h"

#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CrashTest : public ProcOnEngines {};

// Posts sales until it is killed; writes one byte to `ready` once the first
// sale is committed, so that the kill always falls among postings however
// long the connection took to open.
[[noreturn]] void postForever(const QString& path, int ready)
{
    try {
        DbConnection db(path);
        for (int n = 0;; ++n) {
            ShopHistory::Document d;
            d.id = QStringLiteral("CK%1-%2").arg(getpid()).arg(n);
            d.dateTime = QStringLiteral("2024-03-05 10:00:00");
            d.warehouse = QStringLiteral("仓库1");
            d.partnerId = QStringLiteral("00001");
            d.partnerName = QStringLiteral("客户1");
            d.lines = {{QStringLiteral("P000001"), Money(1), Money(9), Money(1), QString()},
                       {QStringLiteral("P000002"), Money(2), Money(5), Money(1), QString()}};
            d.paid = Money(n % 2 ? 19 : 0);
            ShopHistory::postSale(db, d);
            if (n == 0 && ::write(ready, "1", 1) != 1) _exit(1);
        }
    } catch (...) {
    }
    _exit(1);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, CrashTest, QUTOVU_ENGINES);

TEST_P(CrashTest, KilledPostingsLeaveWholeDocumentsAndStockEqualToItsMovements)
{
    purchase("RK1", {line("P000001", "100000", "4"), line("P000002", "100000", "2")});
    const QString path = dbPath();
    db.reset();
    std::mt19937 rng(42);
    for (int round = 0; round < 5; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) postForever(path, ready[1]);
        ::close(ready[1]);  // a poster that fails first ends the read
        char byte = 0;
        const bool posted = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        usleep(useconds_t(rng() % 150000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(posted && WIFSIGNALED(status)) << "the poster stopped by itself in round " << round;
    }
    db = std::make_unique<DbConnection>(path);
    if (!onServer()) EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    const int64_t sales = db->scalar("select count(*) from PJ_CK").toInt();
    EXPECT_GT(sales, 0);
    // Every header has both its lines, every line its header.
    EXPECT_EQ(db->scalar("select count(*) from PJ_CK h where (select count(*) from StockChange s where s.id = h.id) <> 2").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from StockChange s where Zt = 4 and not exists(select 1 from PJ_CK h where h.id = s.id)").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from T_Table").toInt(), 0);
    // Stock equals the sum of its movements, and its batches.
    const ResultSet rs = db->select(
        "select s.P_ID, s.Part_SL, mvalue((select sum(case when m.Zt in (3,4,6,7,9,11,14,15) then -abs(m.Unit_SL) else abs(m.Unit_SL) end)"
        " from StockChange m where m.P_ID = s.P_ID and m.W_Name = s.W_Name)) from Stock s");
    ASSERT_EQ(rs.rowCount(), 2);
    for (int r = 0; r < rs.rowCount(); ++r) {
        EXPECT_EQ(rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney()) << rs.at(r, 0).toString().toStdString();
        EXPECT_EQ(StockBatches::batchTotal(*db, rs.at(r, 0).toString(), "仓库1"), rs.at(r, 1).toMoney());
    }
    EXPECT_EQ(db->scalar("select C_Money from CustomerBasic where C_id = '00001'").toMoney(),
              db->scalar("select mvalue(sum(YS_je - SS_je - YH_je)) from PJ_CK").toMoney());
}

// Postings and lookups on a generated shop history: a 10-line sale with
// serials at 10,000 and at 1,000,000 movements, the serial search, the
// stock list over all goods and one month's stock movement summary.
// The histories are cached under /tmp (see ShopHistory::cachedHistory).

#include "ShopHistory.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "db/StockSummary.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

ShopHistory::Size sizeFor(int64_t movements)
{
    ShopHistory::Size s;
    if (movements < 1000000) {
        s.goods = 2000;
        s.serials = int(movements / 5);
        s.movements = movements;
        s.customers = 200;
    }
    return s;
}

// A private working copy of the cached history, reused within one run.
DbConnection& workingCopy(int64_t movements)
{
    static std::map<int64_t, std::unique_ptr<DbConnection>> open;
    auto& c = open[movements];
    if (!c) {
        const QString cached = ShopHistory::cachedHistory(sizeFor(movements));
        const QString work = QStringLiteral("/tmp/qutovu_bench_work_%1.db").arg(movements);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(work + QString::fromLatin1(suffix));
        DbConnection(cached).backupTo(work);
        c = std::make_unique<DbConnection>(work);
        // What opening the account set does: the current indexes, totals and triggers.
        Schema::upgrade(*c);
        // The same page cache for every size, so that the figures compare.
        c->execute("PRAGMA cache_size=-65536");
    }
    return *c;
}

void BM_SerialSale10Lines(benchmark::State& state)
{
    DbConnection& db = workingCopy(state.range(0));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ResultSet serials = db.select(
            QStringLiteral("select P_ID, ch from StockChange where W_Name = '仓库1' and ") + StockBatches::inStockSql()
            + QStringLiteral(" and ch <> '' order by Auto_ID desc limit 10"));
        ShopHistory::Document d;
        d.id = QStringLiteral("CKBENCH-%1").arg(++n, 4, 10, QLatin1Char('0'));
        d.dateTime = QStringLiteral("2030-01-01 10:00:00");
        d.warehouse = QStringLiteral("仓库1");
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("客户1");
        for (int r = 0; r < serials.rowCount(); ++r)
            d.lines.push_back({serials.at(r, 0).toString(), Money(1), Money(1999), Money(1), serials.at(r, 1).toString()});
        d.paid = Money(1999 * serials.rowCount());
        if (serials.rowCount() < 10) {
            state.SkipWithError("not enough serials in stock");
            break;
        }
        state.ResumeTiming();
        ShopHistory::postSale(db, d);
    }
    state.counters["movements"] = double(db.scalar("select max(Auto_ID) from StockChange").toInt());
}

void BM_SerialSearch(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    int rows = 0;
    for (auto _ : state) rows = db.select("exec p_S_SpTm :P_Tm,:W_Name", {"3456", "仓库2"}).rowCount();
    state.counters["rows"] = rows;
}

void BM_StockListAllGoods(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    int rows = 0;
    for (auto _ : state) rows = db.select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "", "", "", ""}).rowCount();
    state.counters["rows"] = rows;
}

// One month's summary: arg 0 the first full month of the history (the
// longest way back from the current stock), arg 1 the last full month.
void BM_MovementSummaryOneMonth(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    const auto day = [](const QString& v) { return QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd")); };
    const QDate last = day(db.scalar("select max(Date_Time) from StockChange where Date_Time < '2030'").toString());
    QDate first;
    if (state.range(0) == 0) {
        const QDate start = day(db.scalar("select min(Date_Time) from StockChange").toString());
        first = start.day() == 1 ? start : QDate(start.year(), start.month(), 1).addMonths(1);
    } else {
        first = QDate(last.year(), last.month(), 1).addMonths(-1);
    }
    const TStockBD rq{first.toString(QStringLiteral("yyyy-MM-dd")), first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")),
                      "", ""};
    size_t rows = 0;
    for (auto _ : state) rows = StockMovementSummary(db, rq, last).size();
    state.counters["rows"] = double(rows);
    state.SetLabel(rq.dateFrom.left(7).toStdString());
}

}  // namespace

BENCHMARK(BM_SerialSale10Lines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SerialSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockListAllGoods)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MovementSummaryOneMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

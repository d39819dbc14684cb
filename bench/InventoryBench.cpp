// The stock sheets on the generated shop history (1,000,000 movements): a
// 10-line serial transfer through the inventory posting service beside
// p_SaveDB alone on ten other serials of the same run, and the transfer and
// damage/overage queries over one month and one year beside the raw SQLite
// API reading and grouping the same movements.

#include "RawBaseline.h"
#include "ShopHistory.h"
#include "db/StockBatches.h"
#include "inventory/StockPosting.h"
#include "inventory/StockQueries.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Both benchmarks ask for the same copy name, so the sheets posted by the transfer benchmark go to
// the copy the queries ask for.
DbConnection& stockHistory() { return ShopHistory::workingCopy(QStringLiteral("stock")); }

// Ten serials in stock in the warehouse, not taken yet by this run.
QStringList serialsOf(DbConnection& db, const QString& ware, int skip)
{
    // Ordering by Auto_ID makes the offsets meaningful: skip 0 and skip 10 give two separate tens
    // as long as nothing is posted between the calls. Fewer than ten come back when stock runs
    // short.
    const ResultSet rs = db.select(QStringLiteral("select ch, P_ID from StockChange where W_Name = :v0 and ") + StockBatches::inStockSql()
                                       + QStringLiteral(" and ch <> '' order by Auto_ID LIMIT 10 OFFSET %1").arg(skip),
                                   {ware});
    QStringList out;
    // Each entry is the serial, a bar and the goods id, which stage() splits again, so neither
    // part may contain a bar.
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString() + QLatin1Char('|') + rs.at(r, 1).toString();
    return out;
}

// Stages one line of quantity 1 per serial under the document id. The posting calls that follow
// carry no lines, only this id, so the lines must be staged first and under exactly the same id.
void stage(DbConnection& db, const QString& id, const QStringList& serials)
{
    for (const QString& s : serials) {
        const QStringList p = s.split(QLatin1Char('|'));
        db.run(QStringLiteral("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj"),
               {id, p[1], Money(1), Money(), QStringLiteral("admin"), QString(), QString(), QString(), QString(), Money(1), p[0], QString(),
                QString(), 0});
    }
}

void BM_SerialTransfer10Lines(benchmark::State& state)
{
    DbConnection& db = stockHistory();
    // Static, so ids are not reused if the library calls this function again in the same process.
    // Round 1 posts DBBENCH1A through the service and DBBENCH1B as the baseline.
    static int round = 0;
    double oursMs = 0, baseMs = 0;
    for (auto _ : state) {
        ++round;
        const QString ours = QStringLiteral("DBBENCH%1A").arg(round), base = QStringLiteral("DBBENCH%1B").arg(round);
        stage(db, ours, serialsOf(db, QStringLiteral("仓库1"), 0));
        // Both sheets are staged before either is posted, so the first ten serials still count as
        // in stock and must be skipped here; otherwise both sheets would hold the same serials.
        // Staging also stays outside both clocks.
        stage(db, base, serialsOf(db, QStringLiteral("仓库1"), 10));
        Inventory::StockSheet s;
        s.kind = Inventory::SheetKind::Transfer;
        s.id = ours;
        s.date = QDate(2024, 1, 2);
        s.time = QStringLiteral("12:00:00");
        s.warehouse = QStringLiteral("仓库1");
        s.toWarehouse = QStringLiteral("仓库2");
        s.handler = QStringLiteral("张三");
        s.operatorName = QStringLiteral("admin");
        QElapsedTimer t;
        t.start();
        const Inventory::PostResult r = Inventory::post(db, s, {false, false}, {});
        oursMs = double(t.nsecsElapsed()) / 1e6;
        // A sheet that was not posted would give a meaningless time, so the run is marked as
        // failed with whichever text was filled in.
        if (!r.posted) state.SkipWithError((r.error + r.refusal).toUtf8().constData());
        t.start();
        asUnit(db, [&] {
            // The same transfer as above, with equal warehouses, date, time, handler and operator;
            // only the id and the serials differ.
            db.run(QStringLiteral("exec p_SaveDB :id,:Date_Time,:W_Name_C,:W_Name_R,:Personnel_Name,:U_Name,:bz,:Chain_ID"),
                   {base, QStringLiteral("2024-01-02 12:00:00"), QStringLiteral("仓库1"), QStringLiteral("仓库2"), QStringLiteral("张三"),
                    QStringLiteral("admin"), QString(), QString()});
        });
        baseMs = double(t.nsecsElapsed()) / 1e6;
    }
    // The library's own time per round includes staging and both postings, so the comparison has
    // to be read from these counters. They hold the figures of the last round.
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baseMs;
    state.counters["ratio"] = baseMs > 0 ? oursMs / baseMs : 0;
}
// The count is fixed because each round uses up as many as twenty serials of 仓库1, sixty over the
// three rounds.
BENCHMARK(BM_SerialTransfer10Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

// arg 0: transfers, 1: damages and overages; arg 1: days (31 or 365).
void BM_StockQuery(benchmark::State& state)
{
    DbConnection& db = stockHistory();
    // Takes the latest day before 2030 as the end of the period. Date_Time is text, and its first
    // ten characters are the day.
    const QDate last = QDate::fromString(db.scalar(QStringLiteral("select max(Date_Time) from StockChange where Date_Time < '2030'"))
                                             .toString()
                                             .left(10),
                                         QStringLiteral("yyyy-MM-dd"));
    // Both ends count, hence the 1: for 31 days ending on 2024-01-31 the period starts on
    // 2024-01-01.
    StockQueries::Filter f{last.addDays(1 - int(state.range(1))), last, QString(), QString()};
    const bool damage = state.range(0) == 1;
    int rows = 0;
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    double bestMs = 1e18;
    for (auto _ : state) {
        t.start();
        rows = damage ? StockQueries::damagesAndOverages(db, f, StockQueries::DamageType::All).rowCount()
                      : StockQueries::transfers(db, f).rowCount();
        const int64_t one = t.nsecsElapsed();
        ns += one;
        ++n;
        // The best round goes into the ratio, while the mean is only reported beside it.
        bestMs = std::min(bestMs, double(one) / 1e6);
    }
    const double meanMs = double(ns) / 1e6 / double(std::max<int64_t>(1, n));
    // Baseline: the same movements grouped, in the list's order, through
    // the raw API, every column read and its texts decoded as the list
    // shows them; the best of three against our best.
    const char* sql = damage ? "select id, Zt, Ztsm, sum(abs(Sl)), sum(abs(Sl)*Dj), Date_Time, W_Name, Personnel_Name"
                               " from StockChange where Zt in (9,10) and Date_Time >= ?1 and Date_Time < ?2"
                               " group by id, Zt, Ztsm, Date_Time, W_Name, Personnel_Name order by Date_Time, id, Ztsm"
                             : "select id, Date_Time, Ztsm, W_Name, Personnel_Name, sum(abs(Sl)), sum(abs(Sl)*Dj)"
                               " from StockChange where Zt in (7,8) and Date_Time >= ?1 and Date_Time < ?2"
                               " group by id, Ztsm, Date_Time, W_Name, Personnel_Name order by Date_Time, id, Ztsm";
    // The SQL compares with a strict upper bound, so it gets the day after the last one. With a
    // period ending on 2024-01-31 the bound is 2024-02-01, and a movement at 2024-01-31 18:00:00
    // is still included; the last day itself as bound would lose it.
    const QStringList period{f.from.toString(QStringLiteral("yyyy-MM-dd")), f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    const double baseMs = RawBaseline::selects(db.handle(), {{sql, period}}, true);
    state.counters["rows"] = rows;
    state.counters["ours_mean_ms"] = meanMs;
    RawBaseline::report(state, bestMs, baseMs);
}
// Three rounds per case keep our best comparable with the baseline's best of three.
BENCHMARK(BM_StockQuery)->Args({0, 31})->Args({0, 365})->Args({1, 31})->Args({1, 365})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

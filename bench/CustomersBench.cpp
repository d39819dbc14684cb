// The receivables statement and the receipt voucher's list on the generated
// shop history: page 0 over the last month of the history and over all of
// it ("显示所有账务"), and the open documents of the customer with the most
// headers. Each prints, beside our figure, a baseline measured in the same
// run with the raw SQLite API stepping a plain select of the same rows and
// columns through a prepared statement, every column read, and the ratio.

#include "ShopHistory.h"
#include "customers/Receipts.h"
#include "customers/Statement.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("customers"), {}); }

void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// Steps every row of the select with its text parameters; the best of three.
double raw(sqlite3* h, const char* sql, const QStringList& params)
{
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        std::vector<QByteArray> keep;
        for (int i = 0; i < params.size(); ++i) {
            keep.push_back(params[i].toUtf8());
            sqlite3_bind_text(st, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        }
        int64_t sink = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < cols; ++c) sink += sqlite3_column_bytes(st, c);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sink);
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

Statement::Filter lastMonth(DbConnection& db)
{
    const QString last = db.scalar("select max(Date_Time) from PJ_CK").toString();
    Statement::Filter f;
    f.to = QDate::fromString(last.left(10), QStringLiteral("yyyy-MM-dd"));
    f.from = QDate(f.to.year(), f.to.month(), 1);
    return f;
}

// The page's nine columns: the sums of due, paid, discount and prepaid, of
// what is still owed and what was overpaid, and the balance, per customer
// in code order.
#define QUTOVU_PAGE0_OPEN "(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0))"
#define QUTOVU_PAGE0_SUMS                                                                                                    \
    "select p.C_id, p.C_Name, sum(coalesce(p.YS_je,0)), sum(coalesce(p.SS_je,0)), sum(coalesce(p.YH_je,0)),"                \
    " sum(coalesce(p.YFK_JE,0)), sum(case when " QUTOVU_PAGE0_OPEN " > 0 then " QUTOVU_PAGE0_OPEN " else 0 end),"            \
    " sum(case when " QUTOVU_PAGE0_OPEN " < 0 then -" QUTOVU_PAGE0_OPEN " else 0 end),"                                      \
    " sum(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0)) from PJ_CK p join CustomerBasic c on c.C_id = p.C_id"
const char* const kPage0Raw = QUTOVU_PAGE0_SUMS " where p.Date_Time >= ?1 and p.Date_Time < ?2 group by p.C_id, p.C_Name order by p.C_id";
const char* const kPage0AllRaw = QUTOVU_PAGE0_SUMS " group by p.C_id, p.C_Name order by p.C_id";

void BM_StatementPage0OneMonth(benchmark::State& state)
{
    DbConnection& db = history();
    const Statement::Filter f = lastMonth(db);
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        rows = Statement::customerBalances(db, f).rowCount();
        ns += t.nsecsElapsed();
        ++n;
    }
    state.counters["rows"] = rows;
    report(state, double(ns) / 1e6 / double(n),
           raw(db.handle(), kPage0Raw, {f.from.toString("yyyy-MM-dd"), f.to.addDays(1).toString("yyyy-MM-dd")}));
}

void BM_StatementPage0AllAccounts(benchmark::State& state)
{
    DbConnection& db = history();
    Statement::Filter f = lastMonth(db);
    f.allTime = true;
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        rows = Statement::customerBalances(db, f).rowCount();
        ns += t.nsecsElapsed();
        ++n;
    }
    state.counters["rows"] = rows;
    report(state, double(ns) / 1e6 / double(n), raw(db.handle(), kPage0AllRaw, {}));
}

void BM_OpenDocumentsOfTheBusiestCustomer(benchmark::State& state)
{
    DbConnection& db = history();
    const QString id = db.scalar("select C_id from PJ_CK group by C_id order by count(*) desc LIMIT 1").toString();
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    size_t docs = 0;
    for (auto _ : state) {
        t.start();
        Receipts::ReceiptModel model;
        model.load(Receipts::openDocuments(db, id));
        docs = model.documents().size();
        ns += t.nsecsElapsed();
        ++n;
    }
    state.counters["documents"] = double(docs);
    state.counters["headers"] = double(db.scalar("select count(*) from PJ_CK where C_id = :v0", {id}).toInt());
    report(state, double(ns) / 1e6 / double(n),
           raw(db.handle(),
               "select id, Date_Time, W_Name, InvoiceNO, Personnel_Name, Settlement, bz, dj_zt, YS_je, SS_je, YH_je, YFK_JE from PJ_CK"
               " where C_id = ?1 and dj_zt in (1,4)"
               " and YS_je - SS_je - YH_je - YFK_JE > 0 order by Date_Time, id",
               {id}));
}

}  // namespace

BENCHMARK(BM_StatementPage0OneMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatementPage0AllAccounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDocumentsOfTheBusiestCustomer)->Unit(benchmark::kMillisecond)->Iterations(5);

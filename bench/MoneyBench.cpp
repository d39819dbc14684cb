// Money on the generated shop history: an expense and a transfer at 10,000
// and at 1,000,000 movements, the profit statement (opening: all time and
// one month; another month), the business report by day for one month and
// by month for one year, and one day's detail. Each prints beside our
// figure a baseline measured in the same run on the same copy: the raw
// SQLite API doing the least work the job needs (the inserts with their
// balance read in one transaction; plain sums over the same rows).

#include "ShopHistory.h"
#include "db/Schema.h"
#include "money/MoneyRecords.h"
#include "money/ProfitStatement.h"
#include "money/Takings.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// Below 1,000,000 the history is scaled down: asking for 10,000 movements gives 2,000 goods, 2,000
// serials (a fifth of the movements) and 200 customers. From 1,000,000 up the argument is not used
// and the default Size applies, so a larger count would still give that same history.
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

// Owns one database file and the connection to it. The entries live in the static map of
// history(), so the files are deleted when the process exits normally.
struct WorkingCopy {
    QString path;
    std::unique_ptr<DbConnection> db;
    ~WorkingCopy()
    {
        // Close before deleting: closing the last connection to a WAL database can still
        // checkpoint into the file and handles -wal and -shm itself.
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    }
};

// This process's copy of the cached history of that size, with an expense
// item and a handler.
DbConnection& history(int64_t movements)
{
    // Keyed by the movement count, so benchmarks that ask for the same size share one copy,
    // including the rows that earlier ones posted to it. References into a std::map stay valid
    // when another size is added.
    static std::map<int64_t, WorkingCopy> open;
    WorkingCopy& c = open[movements];
    // A null db marks an entry that operator[] has just made; the setup below then runs once for
    // that size.
    if (!c.db) {
        const QString cached = ShopHistory::cachedHistory(sizeFor(movements));
        // The process id and the count keep two runs at the same time, and two sizes within one
        // run, on separate files.
        c.path = QStringLiteral("/tmp/qutovu_money_bench_%1_%2.db").arg(QCoreApplication::applicationPid()).arg(movements);
        // An ended process with the same id may have left files here, and an old -wal must not end
        // up beside a new database.
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(c.path + QString::fromLatin1(suffix));
        DbConnection(cached).backupTo(c.path);
        c.db = std::make_unique<DbConnection>(c.path);
        // The upgrade and the inserts below go through the copy's own connection, not the one to
        // the cached file.
        Schema::upgrade(*c.db);
        // A negative cache_size counts in KiB, so this is 64 MiB. The baselines run on this same
        // connection and so have the same cache.
        c.db->execute("PRAGMA cache_size=-65536");
        // These two names must agree with the item and the employee that the posting benchmarks
        // write.
        c.db->execute("insert into Fy_Sr(mc,zt,bz) values('房租','费用','')");
        c.db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('90001','员工甲',0)");
    }
    return *c.db;
}

// A ratio above 1 means we are slower: 6 ms against 4 ms gives 1.5. A baseline of 0 gives the
// ratio 0 instead of a division by zero.
void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// Runs the statements with their text parameters and reads every row.
double rawMs(sqlite3* h, const std::vector<std::pair<const char*, std::vector<QByteArray>>>& statements, bool write)
{
    QElapsedTimer t;
    t.start();
    // IMMEDIATE takes the write lock before the first read, so no other writer can come between
    // the balance read and the insert. The commit falls inside the measured time.
    if (write) sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const auto& [sql, binds] : statements) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        // SQLite numbers parameters from 1, hence i + 1. TRANSIENT makes it copy the bytes while
        // binding.
        for (size_t i = 0; i < binds.size(); ++i) sqlite3_bind_text(st, int(i + 1), binds[i].constData(), int(binds[i].size()), SQLITE_TRANSIENT);
        // Stepping to the end makes SQLite work out the rows although no column is fetched. An
        // insert yields no row and is finished after one step.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
    if (write) sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

// A made-up time n seconds after midnight on 1 January 2030, so clock(90) is 00:01:30 that day.
QDateTime clock(int64_t n) { return QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(n); }

// Takes its own copy because it sorts. With an even count it returns the upper of the two middle
// values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times `post` once an iteration; a refusal or failure stops the benchmark.
// A save waits for the disk, which other work on the machine shares: both
// figures of the postings are medians.
template <typename Post>
double timePostings(benchmark::State& state, Post&& post)
{
    QElapsedTimer t;
    std::vector<double> ms;
    int64_t n = 0;
    for (auto _ : state) {
        // Restarted for each posting, so neither the bookkeeping below nor the loop itself is
        // counted.
        t.start();
        const Posting::PostResult res = post(n);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!res.posted) state.SkipWithError((res.refusal + res.error).toUtf8().constData());
        ++n;
    }
    return median(ms);
}

void BM_Expense(benchmark::State& state)
{
    DbConnection& db = history(state.range(0));
    MoneyRecords::Record r;
    r.item = QStringLiteral("房租");
    r.employee = QStringLiteral("员工甲");
    r.account = QStringLiteral("现金");
    r.amount = Money(10);
    r.date = QDate(2030, 1, 1);
    r.operatorName = QStringLiteral("admin");
    // The record stays the same and the time moves on one second per posting, starting again from
    // 0 whenever the benchmark function is called.
    const double ours = timePostings(state, [&](int64_t n) { return MoneyRecords::saveRecord(db, r, clock(n)); });
    std::vector<double> raw;
    // An odd number of rounds gives the median a true middle value. In the balance query both
    // halves fall back to 0, so an account without rows yields 0 and not null.
    for (int i = 0; i < 51; ++i)
        raw.push_back(rawMs(db.handle(),
                                    {{"select coalesce((select sum(S_Money) from Settlement where Settlement = ?1), 0)"
                                      " + coalesce((select je from Settlement_Total where Settlement = ?1), 0)",
                                      {"现金"}},
                                     {"insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name,dqje)"
                                      " values('房租',100000,'2030-01-01 00:00:00','员工甲',?1,'',0,'admin',0)",
                                      {"现金"}}},
                                    true));
    // Counted in the database, so the output shows the size really measured and not just the
    // argument asked for.
    state.counters["movements"] = double(db.scalar("select count(*) from StockChange").toInt());
    report(state, ours, median(raw));
}

void BM_Transfer(benchmark::State& state)
{
    DbConnection& db = history(state.range(0));
    MoneyRecords::Transfer tr;
    tr.from = QStringLiteral("现金");
    tr.to = QStringLiteral("银行");
    tr.employee = QStringLiteral("员工甲");
    tr.amount = Money(10);
    tr.date = QDate(2030, 1, 1);
    tr.operatorName = QStringLiteral("admin");
    // A new second for every transfer of the run, so that each number is free
    // (the benchmark calls this function again for each round of iterations).
    static int64_t second = 1000000;
    // The lambda ignores its own counter because that restarts with each call. The static one runs
    // on across calls and sizes; the first transfer of the process gets clock(1000002), 12 January
    // 2030 at 13:46:42.
    const double ours = timePostings(state, [&](int64_t) { return MoneyRecords::saveTransfer(db, tr, clock(second += 2)); });
    // Run twice a round, once for the account that pays and once for the one that receives.
    const char* balance = "select coalesce((select sum(S_Money) from Settlement where Settlement = ?1), 0)"
                          " + coalesce((select je from Settlement_Total where Settlement = ?1), 0)";
    const char* insert = "insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID,dqje)"
                         " values(?1,100000,'2030-01-01 00:00:00','员工甲','','admin','转账',?2,0)";
    std::vector<double> raw;
    for (int i = 0; i < 51; ++i) {
        // Both inserts of a round share this id, ZZRAW0 to ZZRAW50. The leading select stands for
        // the check that a number is free; its answer is not used.
        const QByteArray id = QStringLiteral("ZZRAW%1").arg(i).toUtf8();
        raw.push_back(rawMs(db.handle(),
                                    {{"select 1 from Xj_Yh_jl where T_ID = ?1", {id}},
                                     {balance, {"现金"}},
                                     {insert, {"现金", id}},
                                     {balance, {"银行"}},
                                     {insert, {"银行", id}}},
                                    true));
    }
    state.counters["movements"] = double(db.scalar("select count(*) from StockChange").toInt());
    report(state, ours, median(raw));
}

// The last month of the history.
QString lastMonth(DbConnection& db) { return db.scalar("select substr(max(Date_Time), 1, 7) from StockChange").toString(); }

// Plain sums of the statement's sources, all time or one month.
double rawProfit(DbConnection& db, const QString& month)
{
    // An empty month means all time. Otherwise the bounds are half open and compared as text: for
    // 2024-12 they are 2024-12 and 2025-01, and a stamp on 2024-12-31 sorts between them at
    // whatever hour.
    const QString from = month, to = month.isEmpty() ? QString() : QDate::fromString(month + "-01", "yyyy-MM-dd").addMonths(1).toString("yyyy-MM");
    // The condition starts with "and", so each statement in parts must already have a where
    // clause.
    const auto cond = [&](const char* col) {
        return month.isEmpty() ? QString() : QStringLiteral(" and %1 >= ?1 and %1 < ?2").arg(QLatin1String(col));
    };
    std::vector<QByteArray> texts;
    // Each entry pairs a sum with the date column of its table, which is rq for Fy_Sr_jl and
    // Date_Time for the others. The two CB_Change sums split the rows by direction so that both
    // are taken over positive differences; equal values count in neither.
    const char* parts[][2] = {
        {"select sum(YS_je - YH_je) from PJ_CK where dj_zt in (1,2,4)", "Date_Time"},
        {"select sum(Dj * Sl) from StockChange where Zt = 10", "Date_Time"},
        {"select sum((Y_CB - H_CB) * SL) from CB_Change where Y_CB > H_CB", "Date_Time"},
        {"select sum((Dj - Cb) * abs(Sl)) from StockChange where Zt = 3", "Date_Time"},
        {"select sum(je) from Fy_Sr_jl where zt = 1", "rq"},
        {"select sum(XS_CB) from PJ_CK where dj_zt <> 3", "Date_Time"},
        {"select sum(Dj * abs(Sl)) from StockChange where Zt = 9", "Date_Time"},
        {"select sum((H_CB - Y_CB) * SL) from CB_Change where Y_CB < H_CB", "Date_Time"},
        {"select sum(je) from Fy_Sr_jl where zt = 0", "rq"},
    };
    // texts owns the bytes that statements points into, so it has to outlive the rawMs call.
    for (const auto& p : parts) texts.push_back((QString::fromLatin1(p[0]) + cond(p[1])).toUtf8());
    std::vector<std::pair<const char*, std::vector<QByteArray>>> statements;
    // Without a month the texts contain no ?1 and ?2, so the list of values must be empty as well.
    const std::vector<QByteArray> binds = month.isEmpty() ? std::vector<QByteArray>{} : std::vector<QByteArray>{from.toUtf8(), to.toUtf8()};
    for (const QByteArray& t : texts) statements.push_back({t.constData(), binds});
    return rawMs(db.handle(), statements, false);
}

void BM_ProfitStatementOpen(benchmark::State& state)
{
    DbConnection& db = history(1000000);
    const QString month = lastMonth(db);
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        // Both calls are timed as one opening. DoNotOptimize keeps the compiler from dropping
        // results that nothing reads.
        t.start();
        benchmark::DoNotOptimize(ProfitStatement::amounts(db));
        benchmark::DoNotOptimize(ProfitStatement::amounts(db, month));
        ns += t.nsecsElapsed();
        ++n;
    }
    // Starts above any real time so that the first round replaces it. The baseline is the best of
    // three while ours is the mean over the iterations, which makes the ratio strict on our side.
    double base = 1e18;
    for (int i = 0; i < 3; ++i) base = std::min(base, rawProfit(db, QString()) + rawProfit(db, month));
    report(state, double(ns) / 1e6 / double(n), base);
}

void BM_ProfitStatementAnotherMonth(benchmark::State& state)
{
    DbConnection& db = history(1000000);
    // The "-01" completes the month to a date that can be parsed; going back from 2024-01 gives
    // 2023-12.
    const QString month = QDate::fromString(lastMonth(db) + "-01", "yyyy-MM-dd").addMonths(-1).toString("yyyy-MM");
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(ProfitStatement::amounts(db, month));
        ns += t.nsecsElapsed();
        ++n;
    }
    double base = 1e18;
    for (int i = 0; i < 3; ++i) base = std::min(base, rawProfit(db, month));
    report(state, double(ns) / 1e6 / double(n), base);
}

// The three grouped sums of the report over the period, plainly.
double rawTakings(DbConnection& db, const Takings::Scope& s)
{
    // The first arg() fills %1 with the key length and leaves %2, which the later k.arg() calls
    // replace with the date column. A length of 10 groups by day, 7 by month.
    const QString k = QStringLiteral("substr(%2, 1, %1)").arg(s.keyLength);
    // Every figure of the movement lines, in native arithmetic.
    QString sums;
    // One conditional sum for each kind of movement, so that a single pass over the period yields
    // them together. Kind 9 comes back below with abs(Sl).
    for (int zt : {1, 2, 3, 8, 10, 9}) sums += QStringLiteral(", sum(case when Zt = %1 then Dj * Sl else 0 end)").arg(zt);
    // Dj * Sl carries the money scale of 10,000 twice. Dividing once before multiplying by dzl
    // keeps that scale: 100000 * 10000 / 10000 * 9000 is 900000000, nine tenths of the plain
    // product.
    for (int zt : {4, 5}) sums += QStringLiteral(", sum(case when Zt = %1 then Dj * Sl / 10000 * dzl else 0 end)").arg(zt);
    for (int zt : {7, 9}) sums += QStringLiteral(", sum(case when Zt = %1 then Dj * abs(Sl) else 0 end)").arg(zt);
    for (int zt : {7, 9}) sums += QStringLiteral(", sum(case when Zt = %1 then Dj * abs(Sl) / 10000 * dzl else 0 end)").arg(zt);
    sums += QStringLiteral(", sum(case when Zt = 6 and wx_zt = 1 then ze when Zt = 6 then Dj * Sl / 10000 * dzl else 0 end)");
    const QByteArray a = (QStringLiteral("select ") + k.arg("Date_Time") + sums
                          + " from StockChange where Date_Time >= ?1 and Date_Time < ?2 group by 1")
                             .toUtf8();
    const QByteArray b = (QStringLiteral("select ") + k.arg("Date_Time")
                          + ", sum(YS_je), sum(XS_CB), sum(YH_je), sum(YS_je - SS_je - YH_je - YFK_JE), sum(FK_xj), sum(FK_czk), sum(FK_xyk),"
                            " sum(FK_djq), sum(FK_JF), sum(case when dj_zt in (1,4) then XS_CB else 0 end), sum(case when dj_zt = 2 then XS_CB else 0 end)"
                            " from PJ_CK where Date_Time >= ?1 and Date_Time < ?2 group by 1")
                             .toUtf8();
    const QByteArray c = (QStringLiteral("select ") + k.arg("M_DataTime")
                          + ", sum(M_M_Money) from M_Money where M_DataTime >= ?1 and M_DataTime < ?2 group by 1")
                             .toUtf8();
    // The three queries share these bounds, lower included and upper excluded.
    const std::vector<QByteArray> binds{s.lo.toUtf8(), s.hi.toUtf8()};
    return rawMs(db.handle(), {{a.constData(), binds}, {b.constData(), binds}, {c.constData(), binds}}, false);
}

void takingsBench(benchmark::State& state, const Takings::Scope& scope)
{
    DbConnection& db = history(1000000);
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    size_t rows = 0;
    for (auto _ : state) {
        t.start();
        // The count is shown with the result, so a scope that matched nothing is noticed and not
        // taken for a fast report.
        rows = Takings::takings(db, scope).size();
        ns += t.nsecsElapsed();
        ++n;
    }
    double base = 1e18;
    for (int i = 0; i < 3; ++i) base = std::min(base, rawTakings(db, scope));
    state.counters["rows"] = double(rows);
    report(state, double(ns) / 1e6 / double(n), base);
}

// Dates stored as year-month-day text sort in time order, so the largest text is the latest
// movement; its first ten characters are the day.
QDate lastDay(DbConnection& db)
{
    return QDate::fromString(db.scalar("select substr(max(Date_Time), 1, 10) from StockChange").toString(), "yyyy-MM-dd");
}

void BM_DailyReportOneMonth(benchmark::State& state)
{
    const QDate d = lastDay(history(1000000));
    // Runs from the first of the last month to the last day with movements, which can be less than
    // a full calendar month.
    takingsBench(state, Takings::days(QDate(d.year(), d.month(), 1), d));
}

void BM_DailyReportRowDetail(benchmark::State& state)
{
    const QDate d = lastDay(history(1000000));
    takingsBench(state, Takings::days(d, d));
}

void BM_MonthlyReportOneYear(benchmark::State& state)
{
    const QDate d = lastDay(history(1000000));
    takingsBench(state, Takings::months(d.addMonths(-11), d));  // twelve months
}

}  // namespace

// Arg becomes state.range(0). In the default order these postings run first, so the reports below
// read a 1,000,000 copy that already holds their rows.
BENCHMARK(BM_Expense)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transfer)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitStatementOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitStatementAnotherMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyReportOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyReportRowDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthlyReportOneYear)->Unit(benchmark::kMillisecond);

// Data maintenance on the generated history (1,000,000 movements): the
// backup, the restore, the initialisation that keeps the basics, and the
// initialisation of one month. Each prints our figure beside a baseline of
// the same run: the raw SQLite API doing the least work the job needs (the
// backup API straight into the file, without the checks and the upgrade;
// the same deletes without the unit of work, the rights test and the log
// line, whole tables without their triggers and with the totals cleared).

#include "ShopHistory.h"
#include "db/Schema.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "settings/Backup.h"
#include "settings/Initialization.h"
#include "settings/Restore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QString work(const char* what)
{
    return QStringLiteral("/tmp/qutovu_maint_%1_%2.db").arg(QString::fromLatin1(what)).arg(QCoreApplication::applicationPid());
}

void removeDb(const QString& path)
{
    for (const char* s : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(s));
}

// A fresh copy of the history for a job that changes it.
std::unique_ptr<DbConnection> freshCopy(const QString& path)
{
    removeDb(path);
    DbConnection(ShopHistory::cachedHistory(ShopHistory::Size())).backupTo(path);
    auto db = std::make_unique<DbConnection>(path);
    Schema::upgrade(*db);
    db->execute(QStringLiteral("PRAGMA cache_size=-65536"));
    return db;
}

void rawBackup(sqlite3* src, const QString& file)
{
    sqlite3* dst = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &dst);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
}

void report(benchmark::State& state, double ours, double base)
{
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["baseline_ms"] = base / n;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
}

void BM_Backup(benchmark::State& state)
{
    DbConnection& db = ShopHistory::workingCopy(QStringLiteral("maint"));
    const QString file = work("backup"), raw = work("rawbackup");
    double ours = 0, base = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        backupSetFile(db.path(), file);
        ours += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        clock.start();
        rawBackup(db.handle(), raw);
        base += clock.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    report(state, ours, base);
    removeDb(file);
    removeDb(raw);
}

void BM_Restore(benchmark::State& state)
{
    const QString file = work("restorefrom"), target = work("restore");
    removeDb(file);
    DbConnection(ShopHistory::cachedHistory(ShopHistory::Size())).backupTo(file);
    auto db = freshCopy(target);
    db->execute(QStringLiteral("delete from UseLog"));
    double ours = 0, base = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        Restore::run(*db, file, {});
        ours += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        sqlite3* src = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        clock.start();
        sqlite3_backup* b = sqlite3_backup_init(db->handle(), "main", src, "main");
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        // The copy's commit reaches the log's checkpointer at the next
        // statement, as ours does in its upgrade: the same for both.
        sqlite3_exec(db->handle(), "select 1", nullptr, nullptr, nullptr);
        base += clock.nsecsElapsed() / 1e6;
        sqlite3_close(src);
        state.ResumeTiming();
    }
    report(state, ours, base);
    db.reset();
    removeDb(target);
    removeDb(file);
}

void rawDeletes(sqlite3* h, const QStringList& statements, bool dropTriggers)
{
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    if (dropTriggers) {
        // Tables emptied whole: their triggers go, the totals are cleared.
        QStringList drops;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "select name from sqlite_master where type='trigger'", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            drops << QStringLiteral("drop trigger %1").arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        for (const QString& d : drops) sqlite3_exec(h, d.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "delete from Settlement_Total; delete from StockChange_Total;", nullptr, nullptr, nullptr);
    }
    for (const QString& s : statements) sqlite3_exec(h, s.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void initialisation(benchmark::State& state, Initialization::Mode mode, const QDate& from, const QDate& to,
                    const QStringList& baseline)
{
    session().Popedom[Rights::Setup] = Rights::allRights()[0];
    const QString path = work("init");
    double ours = 0, base = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshCopy(path);
        state.ResumeTiming();
        clock.start();
        Initialization::run(*db, mode, from, to, QStringLiteral("admin"));
        ours += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        db = freshCopy(path);
        clock.start();
        rawDeletes(db->handle(), baseline, mode != Initialization::Mode::Period);
        base += clock.nsecsElapsed() / 1e6;
        db.reset();
        state.ResumeTiming();
    }
    report(state, ours, base);
    removeDb(path);
}

void BM_InitialiseKeepingTheBasics(benchmark::State& state)
{
    QStringList sql;
    for (const QString& t : Initialization::tables(Initialization::Mode::KeepBasics)) sql << QStringLiteral("delete from %1").arg(t);
    sql << QStringLiteral("update ProvideBasic set Provide_Money=0, Provide_Qcje=0")
        << QStringLiteral("update CustomerBasic set C_Money=0, Customer_Qcje=0");
    initialisation(state, Initialization::Mode::KeepBasics, QDate::currentDate(), QDate::currentDate(), sql);
}

void BM_InitialiseOneMonth(benchmark::State& state)
{
    // A month in the middle of the history (it starts 2021-01-01).
    QStringList sql;
    for (const QString& t : Initialization::tables(Initialization::Mode::Period)) {
        const QString col = t == QLatin1String("Fy_Sr_jl") || t == QLatin1String("Xj_Yh_jl") ? QStringLiteral("rq") : QStringLiteral("Date_Time");
        sql << QStringLiteral("delete from %1 where %2 >= '2022-06-01' and %2 < '2022-07-01'").arg(t, col);
    }
    initialisation(state, Initialization::Mode::Period, QDate(2022, 6, 1), QDate(2022, 6, 30), sql);
}

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InitialiseKeepingTheBasics)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InitialiseOneMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

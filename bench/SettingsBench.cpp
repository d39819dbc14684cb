// The settings on the generated shop history (1,000,000 movements, four
// warehouses): renaming a warehouse that holds a quarter of the movements,
// and opening each settings screen. Each prints, beside our figure, a
// baseline measured in the same run with the raw SQLite API doing the least
// work the job needs, and the ratio of the two.

#include "ShopHistory.h"
#include "core/AppPaths.h"
#include "settings/Warehouses.h"
#include "settings/ui/BranchScreens.h"
#include "settings/ui/CompanyScreen.h"
#include "settings/ui/ListEditor.h"
#include "settings/ui/ParameterScreen.h"
#include "settings/ui/WarehouseScreens.h"
#include "app/ui/HubFrames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

namespace {

// Adds twelve branches, 01 to 12, to the history. They are entered as not stopped, because the
// branch query below leaves out stopped ones and would otherwise miss them.
DbConnection& history()
{
    return ShopHistory::workingCopy(QStringLiteral("settings"), [](DbConnection& db) {
        for (int i = 1; i <= 12; ++i)
            db.execute("insert into Chain(Chain_id, Chain_Name, Chain_Stop) values(:v0, :v1, :v2)",
                       {QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("分店%1").arg(i), false});
    });
}

// Gives the one QApplication that widgets need, taking over an existing one. It is not deleted, so
// it lasts until the process ends.
QApplication& app()
{
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "qutovu_bench";
    static char* argv[] = {name, nullptr};
    // Has to be set before the application is made, which is when Qt picks its platform. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
    return *a;
}

// Takes the fastest of several runs, since disturbances can just add time. runs must be at least
// 1, or the starting value of 1e18 comes back.
template <class F>
double bestMs(int runs, F&& f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Reads every column of every row. Asking for the byte count makes SQLite fetch the value and turn
// numbers into text; the sum is returned so that the reading has a visible result.
int64_t rawRead(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) n += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    return n;
}

// A baseline of 0 stands for none, as with a screen that reads no table, and gives a ratio of 0
// instead of a division by zero.
void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// The rename's updates as prepared statements in one transaction.
double rawRename(sqlite3* h, const QString& from, const QString& to)
{
    QElapsedTimer t;
    t.start();
    // Takes the write lock at the start instead of at the first update. One transaction also means
    // one commit for all tables, and that commit is inside the measured time.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const QByteArray f = from.toUtf8(), n = to.toUtf8();
    QStringList tables{QStringLiteral("WareBasic")};
    // The table list comes from Warehouses, so a table added there is covered by the baseline as
    // well.
    tables += Warehouses::nameTables();
    for (const QString& table : tables) {
        const QByteArray sql = QStringLiteral("update %1 set W_Name = ?1 where W_Name = ?2").arg(table).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        // An update gives no rows, so one step carries it out for the whole table. ?1 is the new
        // name and ?2 the old one.
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

// Renames to and fro between two names, so every pass moves the same rows. Our figure is the mean
// of the passes, the baseline the better of two.
void BM_RenameWarehouseQuarterOfMovements(benchmark::State& state)
{
    DbConnection& db = history();
    const QString names[2] = {QStringLiteral("仓库1"), QStringLiteral("主仓")};
    state.counters["rows"] = double(db.scalar("select count(*) from StockChange where W_Name = :v0", {names[0]}).toInt());
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        Warehouses::rename(db, names[n % 2], names[(n + 1) % 2]);
        ns += t.nsecsElapsed();
        ++n;
    }
    // After an odd number of passes the warehouse still has the second name. It is put back,
    // untimed, because the baseline starts from the first.
    if (n % 2) Warehouses::rename(db, names[1], names[0]);
    double base = 1e18;
    base = std::min(base, rawRename(db.handle(), names[0], names[1]));
    // The second direction also restores the name for whatever uses this history next.
    base = std::min(base, rawRename(db.handle(), names[1], names[0]));
    report(state, double(ns) / 1e6 / double(n), base);
}

// Opening one settings screen (shown, first paint done), by its argument.
void BM_OpenSettingsScreen(benchmark::State& state)
{
    app();
    DbConnection& db = history();
    static QTemporaryDir dir;
    // Points the program's files at an empty temporary directory, then makes AppPaths forget what
    // it had worked out. The directory is static, so it is still there for later screens.
    qputenv("QUTOVU_HOME", dir.path().toUtf8());
    AppPaths::reset();
    // Index into names, into the switch and into reads alike, so all three must keep the same
    // order, and DenseRange below has to cover it.
    const int which = int(state.range(0));
    static const char* const names[] = {"TF_Set_Other", "TF_Set_Parameter", "TF_Company", "TF_Ys_Set", "TF_Set_WareHouse", "TF_Chain"};
    state.SetLabel(names[which]);
    const auto make = [&]() -> std::unique_ptr<QWidget> {
        switch (which) {
        case 0: return std::make_unique<TF_Set_Other>();
        case 1: return std::make_unique<TF_Set_Parameter>(db);
        case 2: return std::make_unique<TF_Company>(db);
        case 3: {
            auto d = std::make_unique<TF_Ys_Set>(db);
            d->setMode(1);
            return d;
        }
        case 4: return std::make_unique<TF_Set_WareHouse>(db);
        default: return std::make_unique<TF_Chain>(db);
        }
    };
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        {
            std::unique_ptr<QWidget> w = make();
            w->show();
            QCoreApplication::processEvents();
            // Taken before the block ends, so destroying the screen is not counted. The event pass
            // before it does the first paint, the one after the block clears what is left over.
            ns += t.nsecsElapsed();
        }
        ++n;
        QCoreApplication::processEvents();
    }
    // The rows the screen shows.
    static const char* const reads[] = {nullptr,
                                        "select * from Sys_Setup",
                                        "select * from Company",
                                        "select p_ys from Sys_Setup",
                                        "select id, W_Name from WareBasic order by id",
                                        "select * from Chain where coalesce(Chain_Stop, 0) = 0 order by Chain_id"};
    // The best of five plain reads of the rows the screen shows. DoNotOptimize keeps the unused
    // sum from being dropped, and the screen without a query gets 0.
    const double base = reads[which] ? bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), reads[which])); }) : 0;
    report(state, double(ns) / 1e6 / double(n), base);
}

}  // namespace

// Two passes go there and back, so the timed loop ends on the original name.
BENCHMARK(BM_RenameWarehouseQuarterOfMovements)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenSettingsScreen)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(10);

// Renames on the generated shop history (1,000,000 movements): an employee
// named on 100,000 movement lines and an account named on 100,000 movement
// lines and on a tenth of the sale headers. Each prints, beside our figure,
// a baseline measured in the same run with the raw SQLite API running the
// same updates through prepared statements in one transaction, and the
// ratio of the two. Each iteration renames there and back again.

#include "ShopHistory.h"
#include "db/Schema.h"
#include "money/Accounts.h"
#include "money/Staff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

namespace {

DbConnection& history()
{
    return ShopHistory::workingCopy(QStringLiteral("staff"), [](DbConnection& db) {
        // The names the renames move: every tenth movement line.
        db.execute("insert into PersonnelBasic(Personnel_id, Personnel_Name) values('90001', '员工甲')");
        db.execute("update StockChange set Personnel_Name = '员工甲' where rowid % 10 = 0");
        db.execute("insert into Settlement(Settlement, S_Money, dqje) values('账户甲', :v0, :v0)", {Money(100)});
        db.execute("update StockChange set Settlement = '账户甲' where rowid % 10 = 1");
        db.execute("update PJ_CK set Settlement = '账户甲' where rowid % 10 = 1");
    });
}

void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// The updates of a rename as prepared statements in one transaction; the
// first one renames the master row ("Table.Column" lists).
double rawRename(sqlite3* h, const QStringList& columns, const QString& master, const QString& from, const QString& to)
{
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const QByteArray f = from.toUtf8(), n = to.toUtf8();
    QStringList all{master};
    all += columns;
    for (const QString& tc : all) {
        const QString table = tc.section('.', 0, 0), col = tc.section('.', 1);
        const QByteArray sql = QStringLiteral("update %1 set %2 = ?1 where %2 = ?2").arg(table, col).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_RenameEmployeeOn100000Lines(benchmark::State& state)
{
    DbConnection& db = history();
    const QString names[2] = {QStringLiteral("员工甲"), QStringLiteral("员工乙")};
    state.counters["rows"] = double(db.scalar("select count(*) from StockChange where Personnel_Name = '员工甲'").toInt());
    Staff::PersonnelRecord r;
    r.Personnel_id = QStringLiteral("90001");
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        r.Personnel_Name = names[(n + 1) % 2];
        t.start();
        Staff::saveRecord(db, r, false, names[n % 2]);
        ns += t.nsecsElapsed();
        ++n;
    }
    if (n % 2) {  // back to the first name
        r.Personnel_Name = names[0];
        Staff::saveRecord(db, r, false, names[1]);
    }
    double base = 1e18;
    for (int i = 0; i < 2; ++i) {
        base = std::min(base, rawRename(db.handle(), Staff::nameColumns(), QStringLiteral("PersonnelBasic.Personnel_Name"), names[0], names[1]));
        base = std::min(base, rawRename(db.handle(), Staff::nameColumns(), QStringLiteral("PersonnelBasic.Personnel_Name"), names[1], names[0]));
    }
    report(state, double(ns) / 1e6 / double(n), base);
}

void BM_RenameAccountOn100000Lines(benchmark::State& state)
{
    DbConnection& db = history();
    const QString names[2] = {QStringLiteral("账户甲"), QStringLiteral("账户乙")};
    state.counters["rows"] = double(db.scalar("select count(*) from StockChange where Settlement = '账户甲'").toInt()
                                    + db.scalar("select count(*) from PJ_CK where Settlement = '账户甲'").toInt());
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        Accounts::editAccount(db, names[n % 2], names[(n + 1) % 2], Money(100));
        ns += t.nsecsElapsed();
        ++n;
    }
    if (n % 2) Accounts::editAccount(db, names[1], names[0], Money(100));
    double base = 1e18;
    for (int i = 0; i < 2; ++i) {
        base = std::min(base, rawRename(db.handle(), Accounts::nameColumns(), QStringLiteral("Settlement.Settlement"), names[0], names[1]));
        base = std::min(base, rawRename(db.handle(), Accounts::nameColumns(), QStringLiteral("Settlement.Settlement"), names[1], names[0]));
    }
    report(state, double(ns) / 1e6 / double(n), base);
}

// The part of a rename that is the history's: an employee on no document.
void BM_RenameEmployeeOnNoLines(benchmark::State& state)
{
    DbConnection& db = history();
    db.execute("insert into PersonnelBasic(Personnel_id, Personnel_Name) select '90002', '员工丙'"
               " where not exists(select 1 from PersonnelBasic where Personnel_id = '90002')");
    const QString names[2] = {QStringLiteral("员工丙"), QStringLiteral("员工丁")};
    Staff::PersonnelRecord r;
    r.Personnel_id = QStringLiteral("90002");
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        r.Personnel_Name = names[(n + 1) % 2];
        t.start();
        Staff::saveRecord(db, r, false, names[n % 2]);
        ns += t.nsecsElapsed();
        ++n;
    }
    const double base = rawRename(db.handle(), Staff::nameColumns(), QStringLiteral("PersonnelBasic.Personnel_Name"), names[n % 2],
                                  names[(n + 1) % 2]);
    report(state, double(ns) / 1e6 / double(n), base);
}

}  // namespace

BENCHMARK(BM_RenameEmployeeOnNoLines)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_RenameEmployeeOn100000Lines)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_RenameAccountOn100000Lines)->Unit(benchmark::kMillisecond)->Iterations(4);

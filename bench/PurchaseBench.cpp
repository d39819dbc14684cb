// The supplier picker on the generated shop history: its search as the
// operator types a supplier's name, one keystroke at a time (every prefix
// of the name), beside a baseline measured in the same run with the raw
// SQLite API (the same contains-search over the supplier table), and their
// ratio. The 10-line serial receipt through the purchase posting service is
// BM_SerialPurchase10Lines.

#include "ShopHistory.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void BM_SupplierPickerSearch(benchmark::State& state)
{
    DbConnection& db = ShopHistory::workingCopy(QStringLiteral("purchase"));
    const QString name = QStringLiteral("供货商57");
    int rows = 0;
    int64_t ns = 0, keystrokes = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        for (int n = 1; n <= name.size(); ++n) {
            t.start();
            rows = db.select(QStringLiteral("exec p_S_SelectGhs :Provide_id"), {name.left(n)}).rowCount();
            ns += t.nsecsElapsed();
            ++keystrokes;
        }
    }
    const double oursMs = double(ns) / 1e6 / double(std::max<int64_t>(1, keystrokes));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address, Provide_BZ from ProvideBasic"
                       " where Provide_id like ?1 or Provide_Name like ?1 or Provide_NameShort like ?1 order by Provide_id",
                       -1, &st, nullptr);
    int64_t baseNs = 0, baseN = 0;
    for (int round = 0; round < 20; ++round)
        for (int n = 1; n <= name.size(); ++n) {
            const QByteArray p = (QLatin1Char('%') + name.left(n) + QLatin1Char('%')).toUtf8();
            t.start();
            sqlite3_bind_text(st, 1, p.constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_reset(st);
            baseNs += t.nsecsElapsed();
            ++baseN;
        }
    sqlite3_finalize(st);
    const double baseMs = double(baseNs) / 1e6 / double(baseN);
    state.counters["rows"] = rows;
    state.counters["ours_ms_per_key"] = oursMs;
    state.counters["baseline_ms_per_key"] = baseMs;
    state.counters["ratio"] = baseMs > 0 ? oursMs / baseMs : 0;
}
BENCHMARK(BM_SupplierPickerSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The sale sheet on the generated shop history (1,000,000 movements):
// opening TF_S_XS, and the serial box's lookup of one scanned serial beside
// a baseline measured in the same run with the raw SQLite API (the indexed
// look-up of that serial in stock), and their ratio. The 10-line serial
// sale through the posting service is BM_SerialSale10Lines.

#include "ShopHistory.h"
#include "core/AppPaths.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "sales/ui/SaleSheet.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

namespace {

QApplication& saleApp()
{
    static int argc = 1;
    static char name[] = "qutovu_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
    return *a;
}

DbConnection& saleHistory() { return ShopHistory::workingCopy(QStringLiteral("sale")); }

void saleSession()
{
    SessionState& s = session();
    s.UseName = QStringLiteral("admin");
    s.UseID = QStringLiteral("01");
    s.UseWareList = QStringList{QStringLiteral("仓库1"), QStringLiteral("仓库2"), QStringLiteral("仓库3"), QStringLiteral("仓库4")};
    const QStringList all = Rights::allRights();
    for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
}

void BM_SaleSheetOpen(benchmark::State& state)
{
    saleApp();
    QTemporaryDir dir;
    qputenv("QUTOVU_HOME", dir.path().toUtf8());
    AppPaths::reset();
    DbConnection& db = saleHistory();
    saleSession();
    for (auto _ : state) {
        TF_S_XS sheet(db);
        sheet.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(sheet.sheetId());
    }
    qunsetenv("QUTOVU_HOME");
    AppPaths::reset();
}
BENCHMARK(BM_SaleSheetOpen)->Unit(benchmark::kMillisecond);

// One scanned serial: the box's procedure, then the raw look-up.
void BM_SaleSerialBox(benchmark::State& state)
{
    DbConnection& db = saleHistory();
    const QString serial = db.scalar(QStringLiteral("select ch from StockChange where W_Name = '仓库1' and ") + StockBatches::inStockSql()
                                     + QStringLiteral(" and ch <> '' order by Auto_ID LIMIT 1"))
                               .toString();
    int rows = 0;
    QElapsedTimer ours;
    int64_t ns = 0, iterations = 0;
    for (auto _ : state) {
        ours.start();
        rows = db.select(QStringLiteral("exec p_S_SpTm :P_Tm,:W_Name"), {serial, QStringLiteral("仓库1")}).rowCount();
        ns += ours.nsecsElapsed();
        ++iterations;
    }
    const double oursMs = double(ns) / 1e6 / double(std::max<int64_t>(1, iterations));
    // Baseline: the exact serial in stock in the warehouse, raw API.
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("select P_ID from StockChange where ch = ?1 and W_Name = ?2 and ") + StockBatches::inStockSql()).toUtf8();
    sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
    const QByteArray ch = serial.toUtf8(), w = QStringLiteral("仓库1").toUtf8();
    QElapsedTimer t;
    const int n = 200;
    t.start();
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_text(st, 1, ch.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, w.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
    }
    const double baseMs = double(t.nsecsElapsed()) / 1e6 / n;
    sqlite3_finalize(st);
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baseMs;
    state.counters["ratio"] = baseMs > 0 ? oursMs / baseMs : 0;
}
BENCHMARK(BM_SaleSerialBox)->Unit(benchmark::kMillisecond);

}  // namespace

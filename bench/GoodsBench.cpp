// The goods screens on the generated shop history (20,000 goods): the goods
// list of all goods into the grid, a four-character search, the opening-stock
// list of one warehouse, a batch price change of all goods with two rules
// (log rows included) and opening the goods list. Each prints, beside our
// figure, a baseline measured in the same run with the raw SQLite API doing
// the least work the job needs, and the ratio of the two.

#include "RawBaseline.h"
#include "ShopHistory.h"
#include "core/AppPaths.h"
#include "db/Schema.h"
#include "goods/BatchPrice.h"
#include "goods/Goods.h"
#include "goods/OpeningStock.h"
#include "goods/ui/GoodsList.h"
#include "kit/GridModel.h"
#include "kit/ui/DataGrid.h"
#include "session/Login.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

namespace {

DbConnection& history()
{
    return ShopHistory::workingCopy(QStringLiteral("goods"), [](DbConnection& db) { Goods::reloadCategoryTree(db); });
}

QApplication& app()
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

// Milliseconds of one run of f, the best of `runs`.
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

// Every column of every row of a select, read as the least a grid needs.
int64_t rawRead(sqlite3* db, const char* sql, const char* bindText = nullptr)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (bindText) sqlite3_bind_text(st, 1, bindText, -1, SQLITE_TRANSIENT);
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) n += sqlite3_column_bytes(st, c);
            else n += sqlite3_column_int64(st, c);
        }
    }
    sqlite3_finalize(st);
    return n;
}

// The same with each text made a QString, as a list that shows it needs,
// and each number read as the integer or real it is.
int64_t rawShown(sqlite3* db, const char* sql, const char* bindText = nullptr)
{
    return RawBaseline::shownOnce(db, {{sql, bindText ? QStringList{QString::fromUtf8(bindText)} : QStringList{}}});
}

void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

const char* kRawGoods =
    "select b.P_ID, b.P_Name, b.P_NameShort, b.P_Type, b.P_Specifications, b.P_Tm, b.P_Brand, b.P_Unit, b.P_Tm1, b.Kc_SP,"
    " b.P_A_Unit, b.Unit_Connec, b.Unit_Connec_BZ, b.P_Costing, b.P_StockUp, b.P_StockDown, b.P_Useful_Life, b.P_Address,"
    " b.P_BZ, b.P_StopUse, b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_TradePrice1, b.P_TradePrice2,"
    " b.P_TradePrice3, b.P_RetailPrice, b.P_MinimumPrice, b.P_Member_Price, b.Lately_PurchasePrice, c.NoteName, b.tc,"
    " b.Tc_Money, b.p_pz, b.p_gn, b.bxq from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
    " where b.P_ID <> '' and coalesce(b.P_StopUse,0) = 0";

std::vector<GridColumn> goodsColumns()
{
    auto column = [](const QString& field, const QString& title) {
        GridColumn c;
        c.field = field;
        c.title = title;
        return c;
    };
    std::vector<GridColumn> cols{column("P_ID", "商品编码"), column("P_Name", "商品名称"), column("P_NameShort", "名称简码"),
                                 column("P_Unit", "单位"), column("cx", "商品类型")};
    for (int i = 0; i < Goods::kPriceCount; ++i) {
        GridColumn c = column(Goods::priceColumns()[i], Goods::priceNames()[i]);
        c.format = "0.00";
        cols.push_back(c);
    }
    cols[1].footer = GridColumn::Footer::Count;
    return cols;
}

void BM_GoodsListAllIntoGrid(benchmark::State& state)
{
    DbConnection& db = history();
    GridModel m;
    m.setColumns(goodsColumns());
    QElapsedTimer t;
    int64_t ns = 0, n = 0, best = INT64_MAX;
    for (auto _ : state) {
        t.start();
        m.setResultSet(Goods::listGoods(db, false, "", ""));
        benchmark::DoNotOptimize(m.footerText(1));
        const int64_t one = t.nsecsElapsed();
        ns += one;
        best = std::min(best, one);
        ++n;
    }
    // The list in its order (by code), each text decoded as the grid shows
    // it, the numbers read as numbers; the earlier baseline (unordered, texts
    // as bytes) beside.
    const std::string ordered = std::string(kRawGoods) + " order by b.P_ID";
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawShown(db.handle(), ordered.c_str())); });
    const double old = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), kRawGoods)); });
    state.counters["rows"] = m.shownCount();
    // Our best against the baseline's best, our mean beside.
    const double ours = double(best) / 1e6;
    state.counters["ours_mean_ms"] = double(ns) / 1e6 / double(n);
    report(state, ours, base);
    state.counters["old_baseline_ms"] = old;
    state.counters["old_ratio"] = state.counters["ours_mean_ms"] / old;  // as it was figured: our mean
}

void BM_GoodsSearchFourCharacters(benchmark::State& state)
{
    DbConnection& db = history();
    int rows = 0;
    QElapsedTimer t;
    int64_t ns = 0, n = 0, best = INT64_MAX;
    for (auto _ : state) {
        t.start();
        rows = Goods::listGoods(db, false, "", "1234").rowCount();
        const int64_t one = t.nsecsElapsed();
        ns += one;
        best = std::min(best, one);
        ++n;
    }
    const std::string raw = std::string(kRawGoods)
                            + " and (b.P_ID like ?1 or b.P_Name like ?1 or b.P_NameShort like ?1 or b.P_Type like ?1 or b.P_Tm like ?1)";
    const std::string ordered = raw + " order by b.P_ID";
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawShown(db.handle(), ordered.c_str(), "%1234%")); });
    const double old = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), raw.c_str(), "%1234%")); });
    state.counters["rows"] = rows;
    // Our best against the baseline's best, our mean beside.
    const double ours = double(best) / 1e6;
    state.counters["ours_mean_ms"] = double(ns) / 1e6 / double(n);
    report(state, ours, base);
    state.counters["old_baseline_ms"] = old;
    state.counters["old_ratio"] = state.counters["ours_mean_ms"] / old;  // as it was figured: our mean
}

void BM_OpeningStockListOneWarehouse(benchmark::State& state)
{
    DbConnection& db = history();
    int rows = 0;
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        rows = OpeningStock::list(db, "仓库1", "").rowCount();
        ns += t.nsecsElapsed();
        ++n;
    }
    const double base = bestMs(5, [&] {
        benchmark::DoNotOptimize(rawRead(db.handle(),
                                         "select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, b.P_Specifications, s.Part_SL, s.Part_CB,"
                                         " c.NoteName, b.P_Tm, b.P_Useful_Life, b.p_pz, b.p_gn from PartBasic b"
                                         " left join Stock s on s.P_ID = b.P_ID and s.W_Name = ?1"
                                         " left join Part_Class c on c.Child_Num = b.P_Specifications"
                                         " where coalesce(b.P_StopUse,0) = 0 and coalesce(b.Kc_SP,0) = 0",
                                         "仓库1"));
    });
    state.counters["rows"] = rows;
    report(state, double(ns) / 1e6 / double(n), base);
}

void BM_BatchPriceAllGoodsTwoRules(benchmark::State& state)
{
    DbConnection& db = history();
    QStringList codes;
    const ResultSet rs = db.select("select P_ID from PartBasic order by P_ID");
    for (int r = 0; r < rs.rowCount(); ++r) codes << rs.at(r, 0).toString();
    const std::vector<BatchPrice::Rule> rules{{1, 7, 90}, {4, 7, 95}};
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        BatchPrice::apply(db, codes, rules, "admin", "2030-01-01 10:00:00");
        ns += t.nsecsElapsed();
        ++n;
    }
    // The same updates and log rows through two prepared statements each.
    const double base = bestMs(3, [&] {
        sqlite3* h = db.handle();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* up[2];
        sqlite3_prepare_v2(h, "update PartBasic set P_PurchasePrice1 = mmul(coalesce(P_RetailPrice,0), ?1) where P_ID = ?2", -1, &up[0], nullptr);
        sqlite3_prepare_v2(h, "update PartBasic set P_TradePrice1 = mmul(coalesce(P_RetailPrice,0), ?1) where P_ID = ?2", -1, &up[1], nullptr);
        sqlite3_stmt* log = nullptr;
        sqlite3_prepare_v2(h, "insert into UseLog(Date_Time,U_Name,Content) values(?1,?2,?3)", -1, &log, nullptr);
        const int64_t factors[2] = {9000, 9500};
        for (const QString& code : codes) {
            const QByteArray c = code.toUtf8();
            for (int k = 0; k < 2; ++k) {
                sqlite3_bind_int64(up[k], 1, factors[k]);
                sqlite3_bind_text(up[k], 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
                sqlite3_step(up[k]);
                sqlite3_reset(up[k]);
                const QByteArray text = BatchPrice::logText(code, rules[size_t(k)]).toUtf8();
                sqlite3_bind_text(log, 1, "2030-01-01 10:00:00", -1, SQLITE_STATIC);
                sqlite3_bind_text(log, 2, "admin", -1, SQLITE_STATIC);
                sqlite3_bind_text(log, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_step(log);
                sqlite3_reset(log);
            }
        }
        for (auto* s : up) sqlite3_finalize(s);
        sqlite3_finalize(log);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    });
    state.counters["goods"] = codes.size();
    report(state, double(ns) / 1e6 / double(n), base);
}

void BM_OpenGoodsList(benchmark::State& state)
{
    app();
    DbConnection& db = history();
    QTemporaryDir dir;
    qputenv("QUTOVU_HOME", dir.path().toUtf8());
    AppPaths::reset();
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        t.start();
        {
            TF_Part list(db);
            list.show();
            QCoreApplication::processEvents();
            ns += t.nsecsElapsed();
        }
        ++n;
        QCoreApplication::processEvents();
    }
    // The least the screen needs from the database: the category rows.
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), "select * from Part_Class")); });
    report(state, double(ns) / 1e6 / double(n), base);
}

}  // namespace

BENCHMARK(BM_GoodsListAllIntoGrid)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GoodsSearchFourCharacters)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpeningStockListOneWarehouse)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BatchPriceAllGoodsTwoRules)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenGoodsList)->Unit(benchmark::kMillisecond)->Iterations(10);

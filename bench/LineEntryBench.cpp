// The line entry kit on the generated shop history (20,000 goods): a
// four-character goods search of the sale-side picker in a warehouse and in
// return mode, the in-stock serial list of a handset with 1,000 serials, and
// a customer search of the customer picker. Each prints, beside our figure,
// a baseline measured in the same run with the raw SQLite API doing the
// least work the job needs, and the ratio of the two.

#include "ShopHistory.h"
#include "customers/CustomerPicker.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "goods/Pickers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <memory>

namespace {

// history() tops up this handset and the serial list benchmark reads it, so both have to use the
// same id.
const char* kHandset = "P000005";

// The working copy of this process; one handset gets 1,000 serials in stock
// in 仓库1.
DbConnection& history()
{
    return ShopHistory::workingCopy(QStringLiteral("lineentry"), [](DbConnection& db) {
        // Counts the serials already in stock, so that only the missing ones are bought. With 37
        // there, the loop runs from 37 to 999 and adds 963 lines, BENCH000037 to BENCH000999.
        const int inStock = db.select(QStringLiteral("select 1 from StockChange s where s.P_ID = :v0 and s.W_Name = '仓库1'"
                                                     " and coalesce(s.ch,'') <> '' and ")
                                          + StockBatches::inStockSql(QStringLiteral("s")),
                                      {kHandset})
                                .rowCount();
        ShopHistory::Document d;
        d.id = QStringLiteral("JHBENCH0001");
        d.dateTime = QStringLiteral("2030-01-01 09:00:00");
        d.warehouse = QStringLiteral("仓库1");
        d.partnerId = QStringLiteral("00001");
        d.partnerName = QStringLiteral("供货商1");
        for (int i = inStock; i < 1000; ++i)
            d.lines.push_back({QString::fromLatin1(kHandset), Money(1), Money(900), Money(1), QStringLiteral("BENCH%1").arg(i, 6, 10, QLatin1Char('0'))});
        // With 1,000 or more in stock there are no lines, and no empty purchase is posted.
        if (!d.lines.empty()) ShopHistory::postPurchase(db, d);
    });
}

// Runs f the given number of times and returns the shortest time in milliseconds, which leaves out
// slow first runs and disturbances.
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

// Runs one statement with the texts bound as ?1, ?2 and so on, and reads every column of every
// row. The result adds up text lengths and integer values, with null counting as 0; it is no row
// count and serves only to give the caller something to keep, so the reads are not optimized away.
int64_t rawRead(sqlite3* db, const char* sql, const std::vector<std::string>& texts)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it take its own copy
    // of the text.
    for (size_t i = 0; i < texts.size(); ++i) sqlite3_bind_text(st, int(i + 1), texts[i].c_str(), -1, SQLITE_TRANSIENT);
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

// Times ours() once per round and sets its mean against a baseline the caller has already
// measured, so the baseline runs stay out of the library's timing. ours() must return its row
// count, which is reported so that an empty search shows.
template <class F>
void measure(benchmark::State& state, F&& ours, double baselineMs)
{
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        rows = ours();
        ns += t.nsecsElapsed();
        ++n;
    }
    const double oursMs = double(ns) / 1e6 / double(n);
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// Shared by both goods baselines. All five columns reuse ?1, so the pattern is bound once and must
// be the first text; any other value starts at ?2. The query has to name PartBasic b.
const char* kGoodsText = "(b.P_ID like ?1 or b.P_Name like ?1 or b.P_NameShort like ?1 or b.P_Type like ?1 or b.P_Tm like ?1)";

void BM_PickerSearchInAWarehouse(benchmark::State& state)
{
    DbConnection& db = history();
    Pickers::Fields f;
    // The warehouse is what sets this search apart from the one in return mode, which leaves the
    // fields at their defaults and otherwise makes the same call.
    f.WName = QStringLiteral("仓库1");
    const std::string raw = std::string("select b.P_ID, b.P_Name, b.P_Unit, s.Part_SL, s.Part_CB, c.NoteName, b.P_RetailPrice"
                                        " from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
                                        " where s.W_Name = ?2 and coalesce(b.P_StopUse,0) = 0 and coalesce(b.Kc_SP,0) = 0 and ")
                            + kGoodsText;
    // The raw statement needs the percent signs written out, whereas the picker is given the bare
    // 1234.
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), raw.c_str(), {"%1234%", "仓库1"})); });
    measure(state, [&] { return Pickers::searchGoods(db, Pickers::Side::Sale, f, QString(), QStringLiteral("1234"), false).rowCount(); }, base);
}

void BM_PickerSearchInReturnMode(benchmark::State& state)
{
    DbConnection& db = history();
    Pickers::Fields f;
    // No stock row is joined here, so goods are found whether or not a warehouse holds them, and
    // the left join keeps those without a matching class.
    const std::string raw = std::string("select b.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, c.NoteName from PartBasic b"
                                        " left join Part_Class c on c.Child_Num = b.P_Specifications"
                                        " where b.P_ID <> '' and coalesce(b.P_StopUse,0) = 0 and ")
                            + kGoodsText;
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), raw.c_str(), {"%1234%"})); });
    measure(state, [&] { return Pickers::searchGoods(db, Pickers::Side::Sale, f, QString(), QStringLiteral("1234"), false).rowCount(); }, base);
}

void BM_SerialListOfAHandsetWithAThousandInStock(benchmark::State& state)
{
    DbConnection& db = history();
    // The in-stock condition comes from StockBatches, as in history(), so the baseline reads by
    // the same rule that counted the serials for the top-up.
    const std::string raw = (QStringLiteral("select s.ch, s.ys, s.pz from StockChange s where s.P_ID = ?1 and s.W_Name = ?2"
                                            " and coalesce(s.ch,'') <> '' and ")
                             + StockBatches::inStockSql(QStringLiteral("s")))
                                .toStdString();
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), raw.c_str(), {kHandset, "仓库1"})); });
    // 900 is also the price at which history() buys the added serials.
    measure(state, [&] { return int(Pickers::serialsInStock(db, QString::fromLatin1(kHandset), QStringLiteral("仓库1"), Money(900)).size()); },
            base);
}

void BM_CustomerSearch(benchmark::State& state)
{
    DbConnection& db = history();
    const char* raw = "select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, c.C_Address, c.C_BZ"
                      " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type where c.C_ID <> ''"
                      " and coalesce(c.C_Stop,0) = 0 and (c.C_ID like ?1 or c.C_Name like ?1 or c.C_NameShort like ?1 or c.C_Tel like ?1)";
    // One pattern serves the id, name, short name and telephone, again through a repeated ?1.
    const double base = bestMs(5, [&] { benchmark::DoNotOptimize(rawRead(db.handle(), raw, {"%客户12%"})); });
    measure(state, [&] { return CustomerPicker::search(db, QStringLiteral("客户12")).rowCount(); }, base);
}

}  // namespace

// No fixed iteration count is needed for these four: they only read, so the library may repeat
// them as often as it wants without changing the data.
BENCHMARK(BM_PickerSearchInAWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerSearchInReturnMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialListOfAHandsetWithAThousandInStock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerSearch)->Unit(benchmark::kMillisecond);

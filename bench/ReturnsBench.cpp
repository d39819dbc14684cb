// Returns and corrections on the generated shop history (1,000,000
// movements): the four views of the sales and returns query over one month
// and one year, each beside the raw SQLite read of the same period's rows;
// a 10-line return through the posting service beside the raw-database
// 10-line serial sale (PostingBaseline); reversing a 10-line sale beside
// posting it.

#include "PostingBaseline.h"
#include "ShopHistory.h"
#include "db/StockBatches.h"
#include "sales/SaleCorrections.h"
#include "sales/SalePosting.h"
#include "sales/SalesQuery.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("returns")); }

QDate lastDay(DbConnection& db)
{
    return QDate::fromString(db.scalar("select max(Date_Time) from StockChange where Date_Time < '2030'").toString().left(10),
                             QStringLiteral("yyyy-MM-dd"));
}

// The raw read of the period's rows: the least a list of them needs.
int rawRows(sqlite3* h, bool documents, const QString& from, const QString& to)
{
    const char* sql = documents
                          ? "select id, Date_Time, C_Name, YS_je, SS_je, YH_je from PJ_CK where Date_Time >= ?1 and Date_Time < ?2"
                            " and (Dj_zt = 1 or Dj_zt = 2)"
                          : "select Auto_ID, id, P_ID, T_P_Unit, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2"
                            " and (Zt = 4 or Zt = 5)";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// The goods with their categories, as the summary views show them.
void goodsTexts(sqlite3* h)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "select p.P_ID, p.P_Name, p.P_Type, k.NoteName from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
}

// Arg 0: the view (0 documents, 1 summary, 2 flow, 3 category); arg 1: days.
void BM_SalesQueryView(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate last = lastDay(db);
    Sales::SalesFilter f;
    f.to = last;
    f.from = last.addDays(1 - int(state.range(1)));
    const int view = int(state.range(0));
    std::vector<double> ours, base;
    int rows = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        switch (view) {
        case 0: rows = Sales::salesDocuments(db, f).rowCount(); break;
        case 1: rows = Sales::salesSummary(db, f).rowCount(); break;
        case 2: rows = Sales::salesFlow(db, f).rowCount(); break;
        default: rows = int(Sales::salesByCategory(db, f).size()); break;
        }
        ours.push_back(msSince(t0));
        t0 = Clock::now();
        raw = rawRows(db.handle(), view == 0, f.from.toString(QStringLiteral("yyyy-MM-dd")),
                      f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        // The summary and the categories also show the goods' texts.
        if (view == 1 || view == 3) goodsTexts(db.handle());
        base.push_back(msSince(t0));
    }
    state.counters["rows"] = rows;
    state.counters["raw_rows"] = raw;
    state.counters["ours_ms"] = median(ours);
    state.counters["base_ms"] = median(base);
    state.counters["ratio"] = median(ours) / std::max(median(base), 1e-6);
}
BENCHMARK(BM_SalesQueryView)
    ->ArgsProduct({{0, 1, 2, 3}, {31, 365}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Serials of 仓库1: in stock (for sales) or sold and not returned.
std::vector<std::pair<QString, QString>> serials(DbConnection& db, bool sold, int n)
{
    const QString where = sold ? QStringLiteral("Zt = 4 and T_SL > 0") : StockBatches::inStockSql();
    const ResultSet rs = db.select(QStringLiteral("select P_ID, ch from StockChange where W_Name = '仓库1' and ") + where
                                       + QStringLiteral(" and ch <> '' order by Auto_ID desc LIMIT :v0"),
                                   {n});
    std::vector<std::pair<QString, QString>> out;
    for (int r = 0; r < rs.rowCount(); ++r) out.emplace_back(rs.at(r, 0).toString(), rs.at(r, 1).toString());
    return out;
}

Sales::SaleSheet sheetOf(DbConnection& db, const QString& id, const std::vector<std::pair<QString, QString>>& lines)
{
    for (const auto& l : lines)
        db.run(QStringLiteral("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj"),
               {id, l.first, Money(1), Money(1999), QStringLiteral("admin"), QString(), QStringLiteral("台"), QString(), QString(),
                Money(1), l.second, QString(), QString(), 0});
    Sales::SaleSheet s;
    s.id = id;
    s.date = QDate(2030, 1, 1);
    s.time = QStringLiteral("10:00:00");
    s.customerId = QStringLiteral("00001");
    s.customerName = QStringLiteral("客户1");
    s.warehouse = QStringLiteral("仓库1");
    s.handler = QStringLiteral("张三");
    s.settlement = QStringLiteral("现金");
    s.operatorName = QStringLiteral("admin");
    s.due = s.received = Money(1999 * int(lines.size()));
    return s;
}

ShopHistory::Document baselineSale(const QString& id, const std::vector<std::pair<QString, QString>>& lines)
{
    ShopHistory::Document d;
    d.id = id;
    d.dateTime = QStringLiteral("2030-01-01 10:00:00");
    d.warehouse = QStringLiteral("仓库1");
    d.partnerId = QStringLiteral("00001");
    d.partnerName = QStringLiteral("客户1");
    for (const auto& l : lines) d.lines.push_back({l.first, Money(1), Money(1999), Money(1), l.second});
    d.paid = Money(1999 * int(lines.size()));
    return d;
}

constexpr int kRounds = 30;

void BM_Return10Lines(benchmark::State& state)
{
    DbConnection& db = history();
    std::vector<double> ours, base;
    int n = 0;
    for (auto _ : state) {
        auto sold = serials(db, true, 10 * kRounds);
        auto stock = serials(db, false, 10 * kRounds);
        for (int i = 0; i + 1 < kRounds && sold.size() >= 10 && stock.size() >= 10; ++i) {
            const std::vector<std::pair<QString, QString>> back(sold.end() - 10, sold.end());
            sold.resize(sold.size() - 10);
            const std::vector<std::pair<QString, QString>> out(stock.end() - 10, stock.end());
            stock.resize(stock.size() - 10);
            const Sales::SaleSheet s = sheetOf(db, QStringLiteral("XTBENCH%1").arg(++n), back);
            auto t0 = Clock::now();
            const auto r = Sales::postReturn(db, s, {});
            const double t = msSince(t0);
            if (!r.posted) state.SkipWithError((r.error + r.refusal).toStdString().c_str());
            t0 = Clock::now();
            PostingBaseline::serialSale(db.handle(), baselineSale(QStringLiteral("CKBASE%1").arg(n), out));
            const double b = msSince(t0);
            if (i < 3) continue;
            ours.push_back(t);
            base.push_back(b);
        }
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["base_ms"] = median(base);
    state.counters["ratio"] = median(ours) / std::max(median(base), 1e-6);
}
BENCHMARK(BM_Return10Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Reverse10LineSale(benchmark::State& state)
{
    DbConnection& db = history();
    std::vector<double> post, reverse;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            // Reversed sales give their serials back: the same ten serve again.
            const auto lines = serials(db, false, 10);
            const QString id = QStringLiteral("CKREV%1").arg(++n);
            const Sales::SaleSheet s = sheetOf(db, id, lines);
            auto t0 = Clock::now();
            const auto p = Sales::postSale(db, s, {}, {});
            const double tp = msSince(t0);
            if (!p.posted) state.SkipWithError((p.error + p.refusal).toStdString().c_str());
            t0 = Clock::now();
            const auto r = Sales::reversePosting(db, id, QStringLiteral("admin"), QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
            const double tr = msSince(t0);
            if (!r.done) state.SkipWithError((r.error + r.refusal).toStdString().c_str());
            if (i < 3) continue;
            post.push_back(tp);
            reverse.push_back(tr);
        }
    }
    state.counters["post_ms"] = median(post);
    state.counters["reverse_ms"] = median(reverse);
    state.counters["ratio"] = median(reverse) / std::max(median(post), 1e-6);
}
BENCHMARK(BM_Reverse10LineSale)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Returns and corrections on the generated shop history (1,000,000
// movements): the four views of the sales and returns query over one month
// and one year, each beside the least raw SQLite reads of what it shows;
// a 10-line return through the posting service beside the raw-database
// 10-line serial sale (PostingBaseline); reversing a 10-line sale beside
// posting it.

#include "DecodedReads.h"
#include "PostingBaseline.h"
#include "RawBaseline.h"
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

// The least raw reads that give every column a view shows or adds up, in
// the order it shows them (best of three, each column of each row read).
// Where two forms give the same columns, the cheaper one counts: the
// period's lines with the goods' texts read once beside them, or one
// select joining (or grouping and then joining) them.
double rawView(sqlite3* h, int view, const QString& from, const QString& to, bool decode)
{
    const QStringList period{from, to};
    const char* const kWhere = " where (s.Zt = 4 or s.Zt = 5) and s.Date_Time >= ?1 and s.Date_Time < ?2";
    switch (view) {
    case 0:
        // The headers' 21 columns: qk and lr come from the amounts and XS_CB.
        return RawBaseline::selects(h,
                                    {{"select id, Date_Time, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, YFK_JE, FK_xj, FK_czk,"
                                      " FK_xyk, FK_djq, XS_CB, Settlement, InvoiceNO, U_Name, bz, C_id, Dj_zt from PJ_CK"
                                      " where Date_Time >= ?1 and Date_Time < ?2 and (Dj_zt = 1 or Dj_zt = 2) order by Date_Time desc, id desc",
                                      period}},
                                    decode);
    case 1: {
        // Per goods and unit: code, name, unit, type, category and the sums
        // of quantity, cost, amount and profit.
        const QByteArray lines = QByteArray("select s.P_ID, s.T_P_Unit, s.Sl, s.Dj, s.dzl, s.Cb from StockChange s") + kWhere;
        const QByteArray grouped = QByteArray("select g.*, b.P_Name, b.P_Type, c.NoteName from (select s.P_ID, s.T_P_Unit, sum(s.Sl),"
                                              " sum(s.Sl * s.Cb), sum(s.Dj * s.Sl * s.dzl), sum((s.Dj * s.dzl - s.Cb) * s.Sl)"
                                              " from StockChange s")
                                   + kWhere
                                   + " group by s.P_ID, s.T_P_Unit) g join PartBasic b on b.P_ID = g.P_ID"
                                     " left join Part_Class c on c.Child_Num = b.P_Specifications order by g.P_ID, g.T_P_Unit";
        // The categories are few: the goods and the categories read apart
        // give the same columns without a seek per goods.
        return std::min({RawBaseline::selects(h,
                                              {{lines.constData(), period},
                                               {"select b.P_ID, b.P_Name, b.P_Type, c.NoteName from PartBasic b"
                                                " left join Part_Class c on c.Child_Num = b.P_Specifications",
                                                {}}},
                                              decode),
                         RawBaseline::selects(h,
                                              {{lines.constData(), period},
                                               {"select P_ID, P_Specifications, P_Name, P_Type from PartBasic", {}},
                                               {"select Child_Num, NoteName from Part_Class order by ID", {}}},
                                              decode),
                         RawBaseline::selects(h, {{grouped.constData(), period}}, decode)});
    }
    case 2: {
        // The lines' 19 columns with the goods' names, newest first; the
        // total and the profit come from price, rate, quantity and cost.
        const QByteArray cols = "select s.Auto_ID, s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, %1 s.T_P_Unit, s.Dj, s.dzl, s.Sl, s.Cb,"
                                " s.ch, s.ys, s.pz, s.bz, s.U_Name, s.Zt, s.Ztsm from StockChange s";
        const QByteArray joined = QByteArray(cols).replace("%1", "b.P_Name,") + " left join PartBasic b on b.P_ID = s.P_ID" + kWhere
                                  + " order by s.Auto_ID desc";
        const QByteArray alone = QByteArray(cols).replace("%1", "") + kWhere + " order by s.Auto_ID desc";
        return std::min(RawBaseline::selects(h, {{joined.constData(), period}}, decode),
                        RawBaseline::selects(h, {{alone.constData(), period}, {"select P_ID, P_Name from PartBasic", {}}}, decode));
    }
    default: {
        // Per category: the name and the sums of quantity and amount of
        // sales and of returns.
        const QByteArray lines = QByteArray("select s.P_ID, s.Zt, s.Sl, s.Dj, s.dzl from StockChange s") + kWhere;
        const QByteArray grouped = QByteArray("select c.NoteName, g.Zt, sum(g.sl), sum(g.je) from (select s.P_ID, s.Zt, sum(s.Sl) as sl,"
                                              " sum(s.Sl * s.dzl * s.Dj) as je from StockChange s")
                                   + kWhere
                                   + " group by s.P_ID, s.Zt) g join PartBasic b on b.P_ID = g.P_ID"
                                     " left join Part_Class c on c.Child_Num = b.P_Specifications group by c.NoteName, g.Zt";
        return std::min({RawBaseline::selects(h,
                                              {{lines.constData(), period},
                                               {"select b.P_ID, c.NoteName from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications",
                                                {}}},
                                              decode),
                         RawBaseline::selects(h,
                                              {{lines.constData(), period},
                                               {"select P_ID, P_Specifications from PartBasic", {}},
                                               {"select Child_Num, NoteName from Part_Class order by ID", {}}},
                                              decode),
                         RawBaseline::selects(h, {{grouped.constData(), period}}, decode)});
    }
    }
}

// The least raw reads of what each view shows, as above, with numbers read
// as numbers and the texts the view shows decoded, only those: the
// documents and the flow show every text they read; the summary shows a
// code's and unit's texts once per group and the names of the goods the
// lines name (noted by code); the categories show the category names. The
// cheapest form counts, the best of three runs of each.
double leastView(sqlite3* h, int view, const QString& from, const QString& to, bool decoding)
{
    using DecodedReads::Read;
    const char* const kWhere = " where (s.Zt = 4 or s.Zt = 5) and s.Date_Time >= ?1 and s.Date_Time < ?2";
    std::vector<DecodedReads::Reads> forms;
    std::vector<QByteArray> keep;  // the texts of the statements
    const auto sql = [&](const QByteArray& text) { return keep.emplace_back(text).constData(); };
    keep.reserve(16);
    switch (view) {
    case 0:
        forms.push_back({Read("select id, Date_Time, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, YFK_JE, FK_xj, FK_czk,"
                              " FK_xyk, FK_djq, XS_CB, Settlement, InvoiceNO, U_Name, bz, C_id, Dj_zt from PJ_CK"
                              " where Date_Time >= ?1 and Date_Time < ?2 and (Dj_zt = 1 or Dj_zt = 2) order by Date_Time desc, id desc",
                              true)});
        break;
    case 1: {
        const char* lines = sql(QByteArray("select s.P_ID, s.T_P_Unit, s.Sl, s.Dj, s.dzl, s.Cb from StockChange s") + kWhere);
        forms.push_back({Read(lines, 0, {0, 1}),
                         Read("select b.P_ID, b.P_Name, b.P_Type, c.NoteName from PartBasic b"
                              " left join Part_Class c on c.Child_Num = b.P_Specifications",
                              0, {1, 2, 3})});
        forms.push_back({Read(lines, 0, {0, 1}), Read("select P_ID, P_Specifications, P_Name, P_Type from PartBasic", 0, {2, 3}),
                         Read("select Child_Num, NoteName from Part_Class order by ID", true)});
        forms.push_back({Read(sql(QByteArray("select g.*, b.P_Name, b.P_Type, c.NoteName from (select s.P_ID, s.T_P_Unit, sum(s.Sl),"
                                             " sum(s.Sl * s.Cb), sum(s.Dj * s.Sl * s.dzl), sum((s.Dj * s.dzl - s.Cb) * s.Sl)"
                                             " from StockChange s")
                                  + kWhere
                                  + " group by s.P_ID, s.T_P_Unit) g join PartBasic b on b.P_ID = g.P_ID"
                                    " left join Part_Class c on c.Child_Num = b.P_Specifications order by g.P_ID, g.T_P_Unit"),
                              true)});
        break;
    }
    case 2: {
        const QByteArray cols = "select s.Auto_ID, s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, %1 s.T_P_Unit, s.Dj, s.dzl, s.Sl, s.Cb,"
                                " s.ch, s.ys, s.pz, s.bz, s.U_Name, s.Zt, s.Ztsm from StockChange s";
        forms.push_back({Read(sql(QByteArray(cols).replace("%1", "b.P_Name,") + " left join PartBasic b on b.P_ID = s.P_ID" + kWhere
                                  + " order by s.Auto_ID desc"),
                              true)});
        forms.push_back({Read::shownWithKey(sql(QByteArray(cols).replace("%1", "") + kWhere + " order by s.Auto_ID desc"), 5),
                         Read("select P_ID, P_Name from PartBasic", 0, {1})});
        break;
    }
    default: {
        const char* lines = sql(QByteArray("select s.P_ID, s.Zt, s.Sl, s.Dj, s.dzl from StockChange s") + kWhere);
        forms.push_back({Read(lines), Read("select b.P_ID, c.NoteName from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications")});
        forms.push_back({Read(lines), Read("select P_ID, P_Specifications from PartBasic"),
                         Read("select Child_Num, NoteName from Part_Class order by ID", true)});
        forms.push_back({Read(sql(QByteArray("select c.NoteName, g.Zt, sum(g.sl), sum(g.je) from (select s.P_ID, s.Zt, sum(s.Sl) as sl,"
                                             " sum(s.Sl * s.dzl * s.Dj) as je from StockChange s")
                                  + kWhere
                                  + " group by s.P_ID, s.Zt) g join PartBasic b on b.P_ID = g.P_ID"
                                    " left join Part_Class c on c.Child_Num = b.P_Specifications group by c.NoteName, g.Zt"),
                              true)});
        break;
    }
    }
    const QByteArray a = from.toUtf8(), b = to.toUtf8();
    double best = 1e18;
    for (const auto& reads : forms)
        for (int r = 0; r < 3; ++r) best = std::min(best, DecodedReads::decodedReads(h, reads, a, b, decoding));
    return best;
}

// Arg 0: the view (0 documents, 1 summary, 2 flow, 3 category); arg 1: days.
// Our figure is the best of the iterations, the baseline's the best of
// three: like against like.
void BM_SalesQueryView(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate last = lastDay(db);
    Sales::SalesFilter f;
    f.to = last;
    f.from = last.addDays(1 - int(state.range(1)));
    const int view = int(state.range(0));
    double ours = 1e18;
    int rows = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        switch (view) {
        case 0: rows = Sales::salesDocuments(db, f).rowCount(); break;
        case 1: rows = Sales::salesSummary(db, f).rowCount(); break;
        case 2: rows = Sales::salesFlow(db, f).rowCount(); break;
        default: rows = int(Sales::salesByCategory(db, f).size()); break;
        }
        ours = std::min(ours, msSince(t0));
    }
    const QString from = f.from.toString(QStringLiteral("yyyy-MM-dd")), to = f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    state.counters["rows"] = rows;
    RawBaseline::report(state, ours, leastView(db.handle(), view, from, to, true));
    // The same reads with no text decoded.
    state.counters["undecoded_baseline_ms"] = leastView(db.handle(), view, from, to, false);
    // The baseline before it read numbers as numbers and decoded the
    // shown texts: each cell's bytes, numbers made texts.
    const double old = rawView(db.handle(), view, from, to, false);
    state.counters["old_baseline_ms"] = old;
    state.counters["ratio_old"] = old > 0 ? ours / old : 0;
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

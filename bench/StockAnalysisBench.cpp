// The stock and goods analyses and the POS query over the generated history
// (1,000,000 movements, 20,000 goods), each beside the least work the
// database does for the same rows (the raw API reading the movement lines,
// the stock rows or the POS documents they rest on, and the goods whose
// names the view shows).

#include "PeriodBench.h"
#include "RawBaseline.h"
#include "ShopHistory.h"
#include "analyses/GoodsAnalyses.h"
#include "analyses/PosSales.h"
#include "db/StockSummary.h"
#include "inventory/StockViews.h"

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("analyses")); }

void run(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const QDate&, const QDate&)>& view,
         const char* baseline)
{
    DbConnection& db = history();
    const QDate to(2021, 12, 31);
    const QDate from = state.range(0) > 5000 ? QDate(2000, 1, 1) : to.addDays(1 - int(state.range(0)));
    periodBench(state, db, QString::fromUtf8(label), from, to, [&] { return view(db, from, to); }, baseline);
}

// Our runs as the baseline's: the best of the benchmark's iterations (the
// baseline is the best of three), with the mean printed beside it.
double timedBest(benchmark::State& state, const std::function<void()>& f)
{
    QElapsedTimer t;
    double best = 1e18, sum = 0;
    int n = 0;
    for (auto _ : state) {
        t.start();
        f();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        best = std::min(best, ms);
        sum += ms;
        ++n;
    }
    state.counters["ours_mean_ms"] = n ? sum / n : 0;
    return n ? best : 0;
}

// Like run, with a baseline of several reads (or writes) given as a
// function of the period (the day after `to` as its end), best of three
// against our best of three.
void runRaw(benchmark::State& state, const char* label, const std::function<int(DbConnection&, const QDate&, const QDate&)>& view,
            const std::function<double(sqlite3*, const QString& from, const QString& end)>& baseline)
{
    DbConnection& db = history();
    const QDate to(2021, 12, 31);
    const QDate from = state.range(0) > 5000 ? QDate(2000, 1, 1) : to.addDays(1 - int(state.range(0)));
    state.SetLabel(QStringLiteral("%1, %2 days").arg(QString::fromUtf8(label)).arg(from.daysTo(to) + 1).toStdString());
    int rows = 0;
    const double ours = timedBest(state, [&] { rows = view(db, from, to); });
    const double base = baseline(db.handle(), from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    state.counters["rows"] = rows;
    RawBaseline::report(state, ours, base);
}

// The views over the whole history, beside the raw API reading what each
// needs (best of three). With `best`, ours is the best of its runs too
// (like against like), and their mean is printed beside it.
void whole(benchmark::State& state, const char* label, const std::function<int(DbConnection&)>& view,
           const std::vector<RawBaseline::Select>& baseline, bool best = false)
{
    DbConnection& db = history();
    state.SetLabel(label);
    int rows = 0;
    double fastest = 1e18;
    const double mean = RawBaseline::timedMean(state, [&] {
        QElapsedTimer t;
        t.start();
        rows = view(db);
        fastest = std::min(fastest, double(t.nsecsElapsed()) / 1e6);
    });
    state.counters["rows"] = rows;
    RawBaseline::report(state, best ? fastest : mean, RawBaseline::selects(db.handle(), baseline));
    if (best) state.counters["ours_mean_ms"] = mean;
}

// Every intake and sale line (one pass in stored order) and the goods with
// their stock.
const std::vector<RawBaseline::Select> kSlowMoverReads{
    {"select P_ID, Zt, Sl from StockChange where +Zt >= 1 and +Zt <= 5", {}},
    {"select b.P_ID, b.P_Name, b.P_Unit, s.sl from PartBasic b left join (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) s"
     " on s.P_ID = b.P_ID order by b.P_ID",
     {}}};
// Every purchase line with its supplier and time and every sale line's
// time, goods by goods through their partial covering indexes, and the
// goods held with their stock (their texts decoded: the rows show them).
const std::vector<RawBaseline::Select> kPurchaseAndSaleReads{
    {"select P_ID, DW_Name, Date_Time from StockChange indexed by ix_StockChange_goods_purchases where Zt = 2", {}},
    {"select P_ID, Date_Time from StockChange indexed by ix_StockChange_goods_sales where Zt = 4", {}}};
const std::vector<RawBaseline::Select> kGoodsHeldRead{
    {"select s.P_ID, b.P_Name, b.P_Type, b.P_Unit, b.P_BZ, sum(s.Part_SL) from Stock s join PartBasic b on b.P_ID = s.P_ID group by s.P_ID", {}}};
// Every column the list shows of the serial lines in stock, through the
// partial in-stock index.
const std::vector<RawBaseline::Select> kSerialReads{
    {"select s.id, s.Ztsm, s.P_ID, b.P_Name, s.Dj * s.dzl, s.Date_Time, b.P_Unit, s.Dj, s.U_Name, s.W_Name, s.Personnel_Name, s.Settlement,"
     " s.bz, s.Dj * s.Sl * s.dzl, b.p_gn, s.Sl, s.ys, s.pz, s.ch, s.Auto_ID from StockChange s indexed by ix_StockChange_instock"
     " join PartBasic b on b.P_ID = s.P_ID where s.ch <> '' and s.T_SL > 0"
     " and (s.Zt = 1 or s.Zt = 2 or s.Zt = 5 or s.Zt = 8 or s.Zt = 10 or s.Zt = 12 or s.Zt = 16)",
     {}}};
const char* const kPos = "select id, U_Name, YS_je, SS_je from PJ_CK where Date_Time >= ?1 and Date_Time < ?2";

// The least the movement report reads: the goods it lists with their names,
// the current stock and cost per goods, and every movement line from the
// period's start to the end of today (here the period's last day), which
// derive the opening and closing backwards from the stock.
void BM_MovementReport(benchmark::State& s)
{
    runRaw(s, "进销存变动情况",
        [](DbConnection& db, const QDate& from, const QDate& to) {
            const TStockBD rq{from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")), QString(), QString()};
            return int(StockMovementSummary(db, rq, QDate(2021, 12, 31)).size());
        },
        [](sqlite3* h, const QString& from, const QString& end) {
            return RawBaseline::selects(h, {{"select P_ID, P_Name, P_Unit from PartBasic", {}}}, true)
                   + RawBaseline::selects(h, {{"select P_ID, sum(Part_SL), sum(Part_SL * Part_CB) from Stock group by P_ID", {}},
                                              {"select P_ID, Zt, Sl, Dj, dzl, Unit_SL, wx_zt from StockChange where Date_Time >= ?1 and Date_Time < ?2",
                                               {from, end}}});
        });
}
// The year's sale and return lines with their dates (the month), and the
// goods whose names the rows show.
void BM_MonthlyGoodsSales(benchmark::State& s)
{
    runRaw(s, "商品销售月分析",
        [](DbConnection& db, const QDate&, const QDate& to) { return GoodsAnalyses::monthlySales(db, ReportFilter(), to.year()).rowCount(); },
        [](sqlite3* h, const QString& from, const QString& end) {
            return RawBaseline::selects(h, {{"select P_ID, P_Name, P_Unit, P_Type from PartBasic", {}}}, true)
                   + RawBaseline::selects(h, {{"select P_ID, Date_Time, Sl, Dj, dzl from StockChange where Date_Time >= ?1 and Date_Time < ?2"
                                               " and Zt in (4, 5)",
                                               {from, end}}});
        });
}
void BM_SlowMovers(benchmark::State& s)
{
    whole(s, "滞销商品查询", [](DbConnection& db) { return GoodsAnalyses::slowMovers(db, QString(), QString()).rowCount(); }, kSlowMoverReads,
          true);
}
// Ours and the baseline in turns: each round runs the analysis once and the
// baseline's reads once, in swapped order every other round, and each side
// is its best over the rounds (at least five), so that a change of load
// meets both sides alike.
void BM_UnsoldAfterPurchase(benchmark::State& s)
{
    DbConnection& db = history();
    s.SetLabel("商品销售分析");
    int rows = 0, rounds = 0;
    double ours = 1e18, oursSum = 0, lines = 1e18, held = 1e18, heldUndecoded = 1e18;
    QElapsedTimer t;
    const auto round = [&] {
        const auto runOurs = [&] {
            t.start();
            rows = GoodsAnalyses::unsoldAfterPurchase(db, GoodsAnalyses::Unsold::WithinDays, 30).rowCount();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            ours = std::min(ours, ms);
            oursSum += ms;
        };
        if (rounds % 2 == 0) runOurs();
        lines = std::min(lines, RawBaseline::selectsOnce(db.handle(), kPurchaseAndSaleReads));
        held = std::min(held, RawBaseline::selectsOnce(db.handle(), kGoodsHeldRead, true));
        heldUndecoded = std::min(heldUndecoded, RawBaseline::selectsOnce(db.handle(), kGoodsHeldRead));
        if (rounds % 2 == 1) runOurs();
        ++rounds;
    };
    for (auto _ : s) round();
    while (rounds < 5) round();
    s.counters["rows"] = rows;
    s.counters["rounds"] = rounds;
    s.counters["ours_mean_ms"] = oursSum / rounds;
    RawBaseline::report(s, ours, lines + held);
    // The former baseline, which read the goods' texts without decoding them.
    s.counters["baseline_undecoded_ms"] = lines + heldUndecoded;
}
// The pivot's least work: the same work table dropped, made and filled by
// one statement that joins each warehouse's stock row to every goods, then
// read back.
double rawPivot(sqlite3* h, const QStringList& wares)
{
    const auto exec = [h](const QByteArray& sql, const std::vector<QByteArray>& binds = {}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
        for (size_t i = 0; i < binds.size(); ++i) sqlite3_bind_text(st, int(i + 1), binds[i].constData(), int(binds[i].size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(h));
    };
    QByteArray cols, values, joins, sl, cbzj, xszj;
    std::vector<QByteArray> names;
    for (int w = 1; w <= wares.size(); ++w) {
        const QByteArray n = QByteArray::number(w), t = "s" + n;
        for (const char* sfx : {"sl", "cb", "cbzj", "xsj", "xszj"}) cols += ", F_" + n + "_" + sfx + " MONEY default 0";
        joins += " left join Stock " + t + " on " + t + ".P_ID = b.P_ID and " + t + ".W_Name = ?" + n + " and " + t + ".Part_SL is not null";
        const QByteArray found = "case when " + t + ".P_ID is not null then ";
        const QByteArray f = " as F_" + n + "_";
        values += ", coalesce(" + t + ".Part_SL, 0)" + f + "sl, " + found + t + ".Part_CB else 0 end" + f + "cb, " + found + t + ".Part_SL * " + t
                  + ".Part_CB else 0 end" + f + "cbzj, " + found + "coalesce(b.P_RetailPrice, 0) else 0 end" + f + "xsj, " + found + t
                  + ".Part_SL * coalesce(b.P_RetailPrice, 0) else 0 end" + f + "xszj";
        sl += (w > 1 ? "+" : "") + QByteArray("F_") + n + "_sl";
        cbzj += (w > 1 ? "+" : "") + QByteArray("F_") + n + "_cbzj";
        xszj += (w > 1 ? "+" : "") + QByteArray("F_") + n + "_xszj";
        names.push_back(wares[w - 1].toUtf8());
    }
    const QByteArray create = "create table T_rawKC(P_ID varchar(50) collate nocase primary key, P_Name varchar(250), P_Unit varchar(50),"
                              " P_Type varchar(50), NoteName varchar(50), P_NameShort varchar(100), P_tm varchar(20)"
                              + cols + ", P_RetailPrice MONEY default 0, sl MONEY default 0, cbzj MONEY default 0, xszj MONEY default 0)";
    const QByteArray fill = "insert into T_rawKC select x.*, " + sl + ", " + cbzj + ", " + xszj
                            + " from (select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_Tm" + values
                            + ", coalesce(b.P_RetailPrice, 0) as F_p from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                            + joins + ") x";
    double best = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        exec("begin immediate");
        exec("drop table if exists T_rawKC");
        exec(create);
        exec(fill, names);
        exec("commit");
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best + RawBaseline::selects(h, {{"select * from T_rawKC order by P_ID", {}}}, true);
}

void BM_DistributionPivot(benchmark::State& s)
{
    static const QStringList wares{QStringLiteral("仓库1"), QStringLiteral("仓库2"), QStringLiteral("仓库3"), QStringLiteral("仓库4")};
    runRaw(s, "库存分布明细",
        [](DbConnection& db, const QDate&, const QDate&) { return StockViews::buildDistribution(db, QStringLiteral("01"), wares, QString()).rowCount(); },
        [](sqlite3* h, const QString&, const QString&) { return rawPivot(h, wares); });
}
void BM_SerialsInStock(benchmark::State& state)
{
    DbConnection& db = history();
    state.SetLabel("串号库存情况");
    int rows = 0;
    const double ours = timedBest(state, [&] { rows = StockViews::serialsInStock(db, QString(), QString(), QString(), QDate(2021, 12, 31)).rowCount(); });
    state.counters["rows"] = rows;
    RawBaseline::report(state, ours, RawBaseline::selects(db.handle(), kSerialReads));
    // The list shows its texts: the baseline that also decodes them, beside.
    state.counters["baseline_decoded_ms"] = RawBaseline::selects(db.handle(), kSerialReads, true);
}
void BM_PosDocuments(benchmark::State& s)
{
    run(s, "前台POS销售查询",
        [](DbConnection& db, const QDate& from, const QDate& to) {
            PosSales::PosFilter f;
            f.from = from;
            f.to = to;
            return PosSales::documents(db, f).rowCount() + PosSales::cashierTotals(db, f).rowCount();
        },
        kPos);
}

}  // namespace

BENCHMARK(BM_MovementReport)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonthlyGoodsSales)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SlowMovers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnsoldAfterPurchase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DistributionPivot)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SerialsInStock)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PosDocuments)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

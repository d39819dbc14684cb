// Postings and lookups on a generated shop history: a 10-line sale and a
// 10-line purchase receipt with serials at 10,000 and at 1,000,000
// movements, each beside the raw posting (PostingBaseline) on the same copy
// and beside that posting on a copy with only the indexes its own lookups
// need (least_ms, ratio_least), with the pages each side writes into the
// log and reads from the file per posting (*_pages, *_reads); the serial
// search, the stock list over all goods and one month's stock movement
// summary.
// Each side posts a sheet whose lines were staged in T_Table beforehand,
// as the clerk's screen leaves them (the staging is neither timed nor
// counted), and the posting runs as its own unit of work.
// The histories are cached under /tmp (see ShopHistory::cachedHistory).

#include "PostingBaseline.h"
#include "RawBaseline.h"
#include "ShopHistory.h"
#include "StockReads.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "db/StockSummary.h"
#include "repairs/RepairOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <time.h>

namespace {

ShopHistory::Size sizeFor(int64_t movements)
{
    ShopHistory::Size s;
    if (movements < 1000000) {
        s.goods = 2000;
        s.serials = int(movements / 5);
        s.movements = movements;
        s.customers = 200;
    }
    return s;
}

// A private working copy of the cached history, named after this process
// and reused by every benchmark and repetition of the run; removed at exit.
struct WorkingCopy {
    QString path;
    std::unique_ptr<DbConnection> db;
    ~WorkingCopy()
    {
        if (db) PostingBaseline::release(db->handle());
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
    }
};

// The copy of `kind` ("work", "least") of the history of that size,
// opened as opening the account set does (the current indexes, totals and
// triggers) and with the same page cache for every size, so that the
// figures compare; `prepare` runs on it once.
DbConnection& copyOf(const char* kind, int64_t movements, const std::function<void(DbConnection&)>& prepare = {})
{
    static std::map<std::pair<std::string, int64_t>, WorkingCopy> open;
    WorkingCopy& c = open[{kind, movements}];
    if (!c.db) {
        const QString cached = ShopHistory::cachedHistory(sizeFor(movements));
        c.path = QStringLiteral("/tmp/qutovu_bench_%1_%2_%3.db")
                     .arg(QLatin1String(kind))
                     .arg(QCoreApplication::applicationPid())
                     .arg(movements);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(c.path + QString::fromLatin1(suffix));
        DbConnection(cached).backupTo(c.path);
        c.db = std::make_unique<DbConnection>(c.path);
        Schema::upgrade(*c.db);
        if (prepare) prepare(*c.db);
        c.db->execute("PRAGMA cache_size=-65536");
    }
    return *c.db;
}

DbConnection& workingCopy(int64_t movements) { return copyOf("work", movements); }

// A second copy of the history with only the indexes the baseline
// posting's own lookups need (the serial's batch by serial, the sheet's
// lines by sheet) and the unique ones the stock row, the upserts and the
// keys rely on: the least work a posting can do, printed as a second
// baseline.
DbConnection& leastCopy(int64_t movements)
{
    return copyOf("least", movements, [](DbConnection& db) {
        const ResultSet rs = db.select(QStringLiteral(
            "select name from sqlite_master where type = 'index' and sql is not null and lower(sql) not like 'create unique%'"
            " and name not in ('ix_StockChange_ch', 'ix_T_Table_id')"));
        // The names come from the catalog.
        for (int r = 0; r < rs.rowCount(); ++r) db.execute(QStringLiteral("drop index \"%1\"").arg(rs.at(r, 0).toString()));
    });
}

// The serial handsets in stock in 仓库1 of a working copy (each copy its
// own), drawn from at random by the sale benchmarks and added to by the
// purchase benchmarks, and the numbers that continue from one benchmark and
// repetition to the next.
struct Shelf {
    std::vector<std::pair<QString, QString>> serials;  // goods, serial
    std::vector<QString> handsets;                     // goods with serials
    std::mt19937 rng{7};
    int sheet = 0;
    int serial = 0;
    // Told of each purchase that refills the shelf (the least-work copy
    // takes it in too).
    std::function<void(const ShopHistory::Document&)> refilled;
};

const QString kWare = QStringLiteral("仓库1");
const QString kWhen = QStringLiteral("2030-01-01 10:00:00");

// Each document a few seconds after the one before, as a counter posts
// them through the day (all after the history).
QString timeOf(int sheet)
{
    static const QDateTime start = QDateTime::fromString(kWhen, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return start.addSecs(int64_t(sheet) * 7).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Shelf& shelf(DbConnection& db)
{
    static std::map<const DbConnection*, Shelf> shelves;
    Shelf& s = shelves[&db];
    if (s.handsets.empty()) {
        const ResultSet rs = db.select(QStringLiteral("select P_ID, ch from StockChange where W_Name = :v0 and ")
                                           + StockBatches::inStockSql() + QStringLiteral(" and ch <> '' order by Auto_ID"),
                                       {kWare});
        QSet<QString> goods;
        for (int r = 0; r < rs.rowCount(); ++r) {
            s.serials.emplace_back(rs.at(r, 0).toString(), rs.at(r, 1).toString());
            goods.insert(rs.at(r, 0).toString());
        }
        s.handsets.assign(goods.begin(), goods.end());
        std::sort(s.handsets.begin(), s.handsets.end());
    }
    return s;
}

ShopHistory::Document purchaseOf(Shelf& s, const QString& prefix)
{
    ShopHistory::Document d;
    d.id = QStringLiteral("%1%2").arg(prefix).arg(++s.sheet, 6, 10, QLatin1Char('0'));
    d.dateTime = timeOf(s.sheet);
    d.warehouse = kWare;
    d.partnerId = QStringLiteral("00001");
    d.partnerName = QStringLiteral("供货商1");
    for (int i = 0; i < 10; ++i) {
        const QString goods = s.handsets[s.rng() % s.handsets.size()];
        d.lines.push_back({goods, Money(1), Money(1200), Money(1), QStringLiteral("99%1").arg(++s.serial, 13, 10, QLatin1Char('0'))});
    }
    d.paid = Money(1200 * 10 - 100);
    return d;
}

// Ten serials taken from the shelf at random; buys more in (untimed) when
// the shelf runs low.
ShopHistory::Document saleOf(DbConnection& db, Shelf& s, const QString& prefix)
{
    while (s.serials.size() < 40) {
        const ShopHistory::Document p = purchaseOf(s, QStringLiteral("RKSHELF"));
        ShopHistory::postPurchase(db, p);
        if (s.refilled) s.refilled(p);
        for (const auto& l : p.lines) s.serials.emplace_back(l.goods, l.serial);
    }
    ShopHistory::Document d;
    d.id = QStringLiteral("%1%2").arg(prefix).arg(++s.sheet, 6, 10, QLatin1Char('0'));
    d.dateTime = timeOf(s.sheet);
    d.warehouse = kWare;
    d.partnerId = QStringLiteral("00001");
    d.partnerName = QStringLiteral("客户1");
    for (int i = 0; i < 10; ++i) {
        const size_t k = s.rng() % s.serials.size();
        d.lines.push_back({s.serials[k].first, Money(1), Money(1999), Money(1), s.serials[k].second});
        s.serials[k] = s.serials.back();
        s.serials.pop_back();
    }
    d.paid = Money(1999 * 10 - 99);
    return d;
}

// Statements a call runs on the handle: each top-level statement once
// (the triggers' statements are not counted, on either side).
int64_t statementsOf(sqlite3* h, const std::function<void()>& call)
{
    int64_t n = 0;
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void* x) {
            const char* sql = static_cast<const char*>(x);
            if (!(sql && sql[0] == '-' && sql[1] == '-')) ++*static_cast<int64_t*>(ctx);
            return 0;
        },
        &n);
    call();
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return n;
}

// Pages written into the log and pages missed in the connection's cache
// (read from the file), as counted on the handle so far.
struct PageCounts {
    double written = 0, missed = 0;
};

PageCounts pageCounts(sqlite3* h)
{
    const auto now = [h](int op) {
        int cur = 0, hi = 0;
        sqlite3_db_status(h, op, &cur, &hi, 0);
        return double(cur);
    };
    return {now(SQLITE_DBSTATUS_CACHE_WRITE), now(SQLITE_DBSTATUS_CACHE_MISS)};
}

PageCounts operator-(PageCounts a, PageCounts b) { return {a.written - b.written, a.missed - b.missed}; }

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1) + 0.5)];
}

// Posts `kWarmUp` then `kMeasured` documents through our posting and as many
// through the baseline, alternating which goes first, on the same copy;
// reports the median and 90th percentile of each and their ratios.
constexpr int kWarmUp = 20;
constexpr int kMeasured = 200;

// Where the postings take their lines from a staged sheet, `stage` stages
// each document's lines first (not timed, not counted) on the handle it is
// posted on, so that every side posts the same staged sheet.
using Stage = std::function<void(sqlite3*, const ShopHistory::Document&)>;

template <typename Make, typename Ours, typename Base>
void ourPostingAgainstBaseline(benchmark::State& state, DbConnection& db, Make make, Ours ours, Base base,
                               DbConnection* least = nullptr, const std::function<void(const ShopHistory::Document&)>& leastBase = {},
                               const Stage& stage = {})
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // The thread's processor time: the work without the waits for the disk,
    // which other programs on the machine make uneven.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    std::vector<double> a, b, ac, bc, lw, aw, bw, lww, ar, br, lwr;
    int leastFailed = 0;
    for (auto _ : state) {
        a.clear();
        b.clear();
        ac.clear();
        bc.clear();
        lw.clear();
        for (auto* v : {&aw, &bw, &lww, &ar, &br, &lwr}) v->clear();
        for (int i = 0; i < kWarmUp + kMeasured; ++i) {
            const ShopHistory::Document ourDoc = make(QStringLiteral("QT"));
            const ShopHistory::Document baseDoc = make(QStringLiteral("C_"));
            if (stage) {
                stage(db.handle(), ourDoc);
                stage(db.handle(), baseDoc);
            }
            double tOurs = 0, tBase = 0, cOurs = 0, cBase = 0;
            if (i == kWarmUp + kMeasured - 1) {
                // The last pair is counted, not timed.
                state.counters["ours_stmts"] = double(statementsOf(db.handle(), [&] { ours(ourDoc); }));
                state.counters["base_stmts"] = double(statementsOf(db.handle(), [&] { base(baseDoc); }));
                continue;
            }
            if (least) {
                // The least work, on its own copy, between the pair.
                const ShopHistory::Document leastDoc = make(QStringLiteral("LW"));
                if (stage) stage(least->handle(), leastDoc);
                const PageCounts p0 = pageCounts(least->handle());
                const auto t0 = Clock::now();
                try {
                    leastBase(leastDoc);
                    if (i >= kWarmUp) {
                        lw.push_back(ms(Clock::now() - t0));
                        const PageCounts p = pageCounts(least->handle()) - p0;
                        lww.push_back(p.written);
                        lwr.push_back(p.missed);
                    }
                } catch (const std::exception&) {
                    ++leastFailed;  // a serial the least-work copy does not hold
                }
            }
            for (int k = 0; k < 2; ++k) {
                const bool oursNow = (k == 0) == (i % 2 == 0);
                const PageCounts p0 = pageCounts(db.handle());
                const double c0 = cpuMs();
                const auto t0 = Clock::now();
                if (oursNow) ours(ourDoc); else base(baseDoc);
                (oursNow ? tOurs : tBase) = ms(Clock::now() - t0);
                (oursNow ? cOurs : cBase) = cpuMs() - c0;
                const PageCounts p = pageCounts(db.handle()) - p0;
                if (i >= kWarmUp) {
                    (oursNow ? aw : bw).push_back(p.written);
                    (oursNow ? ar : br).push_back(p.missed);
                }
            }
            if (i < kWarmUp) continue;
            a.push_back(tOurs);
            b.push_back(tBase);
            ac.push_back(cOurs);
            bc.push_back(cBase);
        }
    }
    const double am = percentile(a, 0.5), a90 = percentile(a, 0.9), bm = percentile(b, 0.5), b90 = percentile(b, 0.9);
    state.counters["ours_cpu"] = percentile(ac, 0.5);
    state.counters["base_cpu"] = percentile(bc, 0.5);
    state.counters["ratio_cpu"] = percentile(ac, 0.5) / percentile(bc, 0.5);
    state.counters["ours_ms"] = am;
    state.counters["ours_p90"] = a90;
    state.counters["base_ms"] = bm;
    state.counters["base_p90"] = b90;
    state.counters["ratio"] = am / bm;
    state.counters["ratio_p90"] = a90 / b90;
    // Pages written into the log and read from the file per posting
    // (medians): the log grows by the written pages each commit.
    state.counters["ours_pages"] = percentile(aw, 0.5);
    state.counters["base_pages"] = percentile(bw, 0.5);
    state.counters["ours_reads"] = percentile(ar, 0.5);
    state.counters["base_reads"] = percentile(br, 0.5);
    if (!lw.empty()) {
        state.counters["least_pages"] = percentile(lww, 0.5);
        state.counters["least_reads"] = percentile(lwr, 0.5);
        state.counters["least_ms"] = percentile(lw, 0.5);
        state.counters["ratio_least"] = am / percentile(lw, 0.5);
    }
    if (least) state.counters["least_failed"] = leastFailed;
    state.counters["movements"] = double(db.scalar("select max(Auto_ID) from StockChange").toInt());
    state.counters["stmt_flushes"] = double(db.cacheFlushes());
    state.counters["checkpoints"] = double(db.walCheckpoints());
    state.counters["in_commit"] = double(db.walCheckpointsInCommit());
    state.counters["wal_MB"] = double(QFileInfo(db.path() + QStringLiteral("-wal")).size()) / 1e6;
}

void BM_SerialSale10Lines(benchmark::State& state)
{
    DbConnection& db = workingCopy(state.range(0));
    Shelf& s = shelf(db);
    DbConnection& least = leastCopy(state.range(0));
    s.refilled = [&](const ShopHistory::Document& p) { PostingBaseline::serialPurchase(least.handle(), p); };
    ourPostingAgainstBaseline(
        state, db, [&](const QString& who) { return saleOf(db, s, QStringLiteral("CK") + who); },
        [&](const ShopHistory::Document& d) { ShopHistory::postStagedSale(db, d); },
        [&](const ShopHistory::Document& d) { PostingBaseline::serialSale(db.handle(), d); }, &least,
        [&](const ShopHistory::Document& d) { PostingBaseline::serialSale(least.handle(), d); }, PostingBaseline::stageSheet);
    s.refilled = nullptr;
}

void BM_SerialPurchase10Lines(benchmark::State& state)
{
    DbConnection& db = workingCopy(state.range(0));
    Shelf& s = shelf(db);
    DbConnection& least = leastCopy(state.range(0));
    ourPostingAgainstBaseline(
        state, db, [&](const QString& who) { return purchaseOf(s, QStringLiteral("RK") + who); },
        [&](const ShopHistory::Document& d) {
            ShopHistory::postStagedPurchase(db, d);
            for (const auto& l : d.lines) s.serials.emplace_back(l.goods, l.serial);
        },
        [&](const ShopHistory::Document& d) {
            PostingBaseline::serialPurchase(db.handle(), d);
            for (const auto& l : d.lines) s.serials.emplace_back(l.goods, l.serial);
        },
        &least, [&](const ShopHistory::Document& d) { PostingBaseline::serialPurchase(least.handle(), d); }, PostingBaseline::stageSheet);
}

// What each index a posting writes costs it: on a copy of its own, the raw
// posting (PostingBaseline, the same index work as ours with the least
// statements) is timed and its pages counted, then the indexes of the
// tables it writes are dropped one at a time, each measured just before and
// after its drop, so that the difference is that index's share in the state
// the history left it in (not freshly built, whose full pages split on
// every insert). The serial index and the sheet's lines index stay, as in
// the least-work copy. Printed as a table on stderr: pages and ms per
// posting, and the figure left once all are gone (pages_left against
// least_pages of the posting benches). Medians of 60 postings on a loaded
// machine: a share of 4 pages or less, or below about 0.3 ms, is within
// their noise. It takes some minutes per size and kind.
void BM_PostingPagesPerIndex(benchmark::State& state)
{
    const bool sale = state.range(1) == 0;
    DbConnection& db = copyOf(sale ? "costs_sale" : "costs_receipt", state.range(0));
    Shelf& s = shelf(db);
    using Clock = std::chrono::steady_clock;
    struct Cost {
        double ms = 0, pages = 0, reads = 0;
    };
    const auto measure = [&] {
        std::vector<double> t, w, r;
        for (int i = 0; i < 70; ++i) {
            const ShopHistory::Document d = sale ? saleOf(db, s, QStringLiteral("CKIX")) : purchaseOf(s, QStringLiteral("RKIX"));
            PostingBaseline::stageSheet(db.handle(), d);
            const PageCounts p0 = pageCounts(db.handle());
            const auto t0 = Clock::now();
            if (sale) PostingBaseline::serialSale(db.handle(), d);
            else PostingBaseline::serialPurchase(db.handle(), d);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const PageCounts p = pageCounts(db.handle()) - p0;
            if (!sale)
                for (const auto& l : d.lines) s.serials.emplace_back(l.goods, l.serial);
            if (i < 10) continue;
            t.push_back(ms);
            w.push_back(p.written);
            r.push_back(p.missed);
        }
        return Cost{percentile(t, 0.5), percentile(w, 0.5), percentile(r, 0.5)};
    };
    const ResultSet rs = db.select(QStringLiteral(
        "select name from sqlite_master where type = 'index' and sql is not null and lower(sql) not like 'create unique%'"
        " and name not in ('ix_StockChange_ch', 'ix_T_Table_id') and tbl_name in ('StockChange', 'Stock', 'PJ_CK', 'PJ_RK', 'KhFk',"
        " 'GhsFk', 'UseLog', 'khxsje', 'CustomerBasic', 'ProvideBasic', 'PartBasic', 'T_Table', 'T_Table1') order by tbl_name, name"));
    for (auto _ : state) {
        const Cost all = measure();
        fprintf(stderr, "%s, %lld movements: %.2f ms, %.0f pages written, %.0f read per posting\n", sale ? "sale" : "receipt",
                static_cast<long long>(state.range(0)), all.ms, all.pages, all.reads);
        Cost left = all;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString name = rs.at(r, 0).toString();
            // Measured again just before the drop: the postings drift as
            // the shelf turns from the history's serials to those bought in.
            const Cost before = measure();
            // The names come from the catalog.
            db.execute(QStringLiteral("drop index \"%1\"").arg(name));
            left = measure();
            fprintf(stderr, "  %-36s %5.0f pages %6.2f ms %5.0f reads\n", qPrintable(name), before.pages - left.pages, before.ms - left.ms,
                    before.reads - left.reads);
        }
        state.counters["ms_all"] = all.ms;
        state.counters["pages_all"] = all.pages;
        state.counters["ms_left"] = left.ms;
        state.counters["pages_left"] = left.pages;
    }
}

void BM_SerialSearch(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    int rows = 0;
    for (auto _ : state) rows = db.select("exec p_S_SpTm :P_Tm,:W_Name", {"3456", "仓库2"}).rowCount();
    state.counters["rows"] = rows;
}

// Our best and mean over the benchmark's iterations of `f`, in ms; the
// mean goes beside the figure.
template <typename F>
double bestOf(benchmark::State& state, F&& f)
{
    double best = 1e18, total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms);
        total += ms;
        ++n;
    }
    state.counters["ours_mean_ms"] = n ? total / double(n) : 0;
    return n ? best : 0;
}

// Beside ours, the least raw reads that give every column of the list:
// the stock summed per goods through the covering index, and the goods
// with the texts they show (decoded) and the unit and price the
// computed columns need; or the same read apart (the cheapest shown).
void BM_StockListAllGoods(benchmark::State& state)
{
    DbConnection& db = workingCopy(state.range(0));
    int rows = 0;
    const double ours = bestOf(state, [&] {
        rows = db.select("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID", {0, "", "", "", ""}).rowCount();
    });
    // Summed by SQL and joined, or the stock rows and the goods read apart
    // (to be summed and matched by the reader): whichever is less.
    const double joined = RawBaseline::selects(
        db.handle(),
        {{"select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec, b.P_RetailPrice,"
          " b.P_Brand, t.zsl, t.zje from (select P_ID, sum(Part_SL) as zsl, sum(Part_SL * Part_CB) as zje from Stock group by P_ID) t"
          " join PartBasic b on b.P_ID = t.P_ID left join Part_Class c on c.Child_Num = b.P_Specifications order by t.P_ID",
          {}}},
        true);
    const double apart = RawBaseline::selects(
        db.handle(),
        {{"select P_ID, Part_SL, Part_CB from Stock", {}},
         {"select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec, b.P_RetailPrice,"
          " b.P_Brand from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications order by b.P_ID",
          {}}},
        true);
    // Or the stock rows, the goods and the categories each read apart, the
    // codes read as the keys they are (the procedure meets them in code
    // order and joins the categories from one read of them).
    double allApart = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        StockReads::stockRows(db.handle());
        StockReads::goodsAndCategories(db.handle());
        allApart = std::min(allApart, double(t.nsecsElapsed()) / 1e6);
    }
    RawBaseline::report(state, ours, std::min({joined, apart, allApart}));
    state.counters["baseline_joined_ms"] = joined;
    state.counters["baseline_apart_ms"] = apart;
    state.counters["baseline_all_apart_ms"] = allApart;
    state.counters["ratio_two_forms"] = ours / std::min(joined, apart);
    state.counters["rows"] = rows;
}

// One month's summary: arg 0 the first full month of the history (the
// longest way back from the current stock), arg 1 the last full month.
// Beside ours, the least raw reads that derive it: every goods with the
// texts it shows, the current stock and cost per goods, and the
// movements the closing is derived from, whichever way reads less: every
// line from the period's start to today replayed, or the running totals
// per goods less the lines outside the later range (before the period,
// in it, and the kinds without a column of their own after it).
void BM_MovementSummaryOneMonth(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    const auto day = [](const QString& v) { return QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd")); };
    const QDate last = day(db.scalar("select max(Date_Time) from StockChange where Date_Time < '2030'").toString());
    QDate first;
    if (state.range(0) == 0) {
        const QDate start = day(db.scalar("select min(Date_Time) from StockChange").toString());
        first = start.day() == 1 ? start : QDate(start.year(), start.month(), 1).addMonths(1);
    } else {
        first = QDate(last.year(), last.month(), 1).addMonths(-1);
    }
    const TStockBD rq{first.toString(QStringLiteral("yyyy-MM-dd")), first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")),
                      "", ""};
    size_t rows = 0;
    const double ours = bestOf(state, [&] { rows = StockMovementSummary(db, rq, last).size(); });

    const QString from = rq.dateFrom, after = first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString endToday = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<RawBaseline::Select> common{
        {"select P_ID, P_Name, P_Unit from PartBasic", {}},
        {"select P_ID, Part_SL, Part_CB from Stock", {}}};
    const char* const lines = "select P_ID, Zt, Sl, Dj, dzl, Unit_SL, wx_zt from StockChange where Date_Time >= ?1 and Date_Time < ?2";
    std::vector<RawBaseline::Select> replay = common, totals = common;
    replay.push_back({lines, {from, endToday}});
    totals.push_back({"select P_ID, rsl, csl from StockChange_Total", {}});
    totals.push_back({"select P_ID, Zt, Sl from StockChange where Date_Time < ?1 or Date_Time is null"
                      " or Date_Time >= ?2",
                      {from, endToday}});
    totals.push_back({lines, {from, after}});
    totals.push_back({"select P_ID, Zt, Unit_SL, wx_zt from StockChange where Zt in (6, 15, 16) and Date_Time >= ?1 and Date_Time < ?2",
                      {after, endToday}});
    const double replayMs = RawBaseline::selects(db.handle(), replay, true);
    const double totalsMs = RawBaseline::selects(db.handle(), totals, true);
    RawBaseline::report(state, ours, std::min(replayMs, totalsMs));
    state.counters["baseline_replay_ms"] = replayMs;
    state.counters["baseline_totals_ms"] = totalsMs;
    state.counters["rows"] = double(rows);
    state.SetLabel(rq.dateFrom.left(7).toStdString());
}

// Accessories bought into 仓库1 (untimed) for the repair orders to use.
struct PartsShelf {
    std::vector<QString> goods;
    int sheet = 0;
    std::mt19937 rng{11};
};

PartsShelf& partsShelf(DbConnection& db, int64_t movements)
{
    static std::map<int64_t, PartsShelf> shelves;
    PartsShelf& s = shelves[movements];
    if (s.goods.empty()) {
        ShopHistory::Document p;
        p.id = QStringLiteral("RKPARTS%1").arg(movements);
        p.dateTime = kWhen;
        p.warehouse = kWare;
        p.partnerId = QStringLiteral("00001");
        p.partnerName = QStringLiteral("供货商1");
        for (int i = 1; s.goods.size() < 40; i += 5) {
            const QString g = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
            s.goods.push_back(g);
            p.lines.push_back({g, Money(1000), Money(8), Money(1), QString()});
        }
        p.paid = Money(8 * 1000 * 40);
        ShopHistory::postPurchase(db, p);
    }
    return s;
}

// Six parts of one piece each and four labour lines.
ShopHistory::Document repairOf(PartsShelf& s, const QString& prefix)
{
    ShopHistory::Document d;
    d.id = QStringLiteral("WX%1%2").arg(prefix).arg(++s.sheet, 6, 10, QLatin1Char('0'));
    d.dateTime = timeOf(s.sheet);
    d.warehouse = kWare;
    d.partnerId = QStringLiteral("00001");
    d.partnerName = QStringLiteral("客户1");
    std::vector<QString> pool = s.goods;
    std::shuffle(pool.begin(), pool.end(), s.rng);
    for (int i = 0; i < 6; ++i) d.lines.push_back({pool[size_t(i)], Money(1), Money(25), Money(1), QString()});
    d.paid = Money(25 * 6 + 4 * 20);
    return d;
}

const std::vector<ShopHistory::Labour>& repairLabour()
{
    static const std::vector<ShopHistory::Labour> l{{QStringLiteral("WX001"), Money(1), Money(20)},
                                                    {QStringLiteral("WX002"), Money(1), Money(20)},
                                                    {QStringLiteral("WX003"), Money(1), Money(20)},
                                                    {QStringLiteral("WX004"), Money(1), Money(20)}};
    return l;
}

void BM_RepairOrder10Lines(benchmark::State& state)
{
    DbConnection& db = workingCopy(state.range(0));
    PartsShelf& s = partsShelf(db, state.range(0));
    ourPostingAgainstBaseline(
        state, db, [&](const QString& who) { return repairOf(s, who); },
        [&](const ShopHistory::Document& d) { ShopHistory::postRepair(db, d, repairLabour()); },
        [&](const ShopHistory::Document& d) { PostingBaseline::repairOrder(db.handle(), d, repairLabour()); });
}

// The sheet's next number on the last day of the history that has repairs.
void BM_NextRepairOrderNo(benchmark::State& state)
{
    DbConnection& db = workingCopy(1000000);
    const QDate day = QDate::fromString(
        db.scalar("select max(Date_Time) from StockChange where Zt = 6 and Date_Time < '2030'").toString().left(10), QStringLiteral("yyyy-MM-dd"));
    QString number;
    for (auto _ : state) number = Repairs::nextRepairOrderNo(db, day);
    state.SetLabel(number.toStdString());
}

}  // namespace

BENCHMARK(BM_RepairOrder10Lines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NextRepairOrderNo)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SerialSale10Lines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SerialPurchase10Lines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Sale (0) and receipt (1).
BENCHMARK(BM_PostingPagesPerIndex)->ArgsProduct({{10000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SerialSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockListAllGoods)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MovementSummaryOneMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

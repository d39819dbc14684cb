// The stock query's tabs, one goods' movement detail, distribution and
// serial list, and a 5,000-line stocktaking sheet (made from a warehouse,
// posted, reopened) on the generated shop history (1,000,000 movements).
// Each figure (the best of its iterations; a write, the mean) stands beside
// a baseline of the same run: the raw SQLite API doing the least reads and
// writes the view needs (best of three; a write, the mean), with their
// ratio and the figure's limit.

#include "RawBaseline.h"
#include "ShopHistory.h"
#include "StockReads.h"
#include "db/StockBatches.h"
#include "db/StockSummary.h"
#include "inventory/StockViews.h"
#include "inventory/Stocktaking.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace {

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("stockviews")); }

QDate dayOf(const QString& v) { return QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd")); }
QByteArray text(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); }

// The last day of the history: the views' "today".
QDate lastDay(DbConnection& db)
{
    static const QDate d = dayOf(db.scalar(QStringLiteral("select max(Date_Time) from StockChange where Date_Time < '2030'")).toString());
    return d;
}

// The goods (not a repair item) with the most movements.
QString busiestGoods(DbConnection& db)
{
    static const QString g = db.scalar(QStringLiteral("select P_ID from StockChange where P_ID like 'P%' group by P_ID order by count(*) desc limit 1"))
                                 .toString();
    return g;
}

const char* const kFragment = "3456";  // a 4-character fragment of serials and codes

// Steps the one statement `sql` with the texts bound as ?1, ?2 ..., reading
// every column of every row.
int64_t raw(sqlite3* db, const QByteArray& sql, const std::vector<QByteArray>& binds = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    for (size_t i = 0; i < binds.size(); ++i) sqlite3_bind_text(st, int(i + 1), binds[i].constData(), int(binds[i].size()), SQLITE_TRANSIENT);
    int64_t n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) n += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return n;
}

// The same, making each text cell a QString (the least a list that shows
// the text needs).
int64_t rawDecoded(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    int64_t n = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            n += sqlite3_column_type(st, c) == SQLITE_TEXT
                     ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)).size()
                     : sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return n;
}

void report(benchmark::State& state, const QString& label, double oursMs, double baseMs, int rows, double limitMs)
{
    state.SetLabel(label.toStdString());
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baseMs;
    state.counters["ratio"] = baseMs > 0 ? oursMs / baseMs : 0;
    state.counters["limit_ms"] = limitMs;
}

// Times `view` over the iterations and `baseline` three times (best of
// them); `cleanup` runs untimed after each. A write (`paired`) runs the
// baseline after each of our runs instead and gives the mean of both, so
// that the log folds and the page cache weigh on both sides alike.
void figure(benchmark::State& state, const QString& label, double limitMs, const std::function<int()>& view,
            const std::function<void()>& baseline, const std::function<void()>& cleanup = {}, bool paired = false)
{
    QElapsedTimer t;
    int64_t ns = 0, n = 0, baseNs = 0;
    // One untimed run of each first, so that both start on warm pages.
    int rows = view();
    if (cleanup) cleanup();
    baseline();
    if (cleanup) cleanup();
    double best = 1e18;
    for (auto _ : state) {
        t.start();
        rows = view();
        const int64_t one = t.nsecsElapsed();
        ns += one;
        best = std::min(best, double(one) / 1e6);
        ++n;
        if (cleanup) cleanup();
        if (paired) {
            t.start();
            baseline();
            baseNs += t.nsecsElapsed();
            if (cleanup) cleanup();
        }
    }
    double base = 1e18;
    if (paired)
        base = double(baseNs) / 1e6 / double(std::max<int64_t>(1, n));
    else
        for (int i = 0; i < 3; ++i) {
            t.start();
            baseline();
            base = std::min(base, double(t.nsecsElapsed()) / 1e6);
            if (cleanup) cleanup();
        }
    // A write's mean against the baseline's mean; a read's best against the
    // baseline's best, with its mean beside.
    const double mean = double(ns) / 1e6 / double(std::max<int64_t>(1, n));
    state.counters["ours_mean_ms"] = mean;
    report(state, label, paired || n == 0 ? mean : best, base, rows, limitMs);
}

const QStringList& warehouses()
{
    static const QStringList w{QStringLiteral("仓库1"), QStringLiteral("仓库2"), QStringLiteral("仓库3"), QStringLiteral("仓库4")};
    return w;
}

// ---- the stock query's tabs ----

// The goods the list names, with the texts it shows (decoded) and the unit
// and price its computed columns need, in code order.
const char* const kStockGoods =
    "select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec, b.P_RetailPrice,"
    " b.P_Brand from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications order by b.P_ID";

// Beside ours, the cheapest of three least reads of every column the list
// shows: the stock summed per goods in SQL and joined to the goods, the
// stock rows and the goods joined to their category read apart, or the
// stock rows, the goods and the categories each read apart (all three
// shown). The earlier baseline joined the goods and their category once
// per stock row and summed two products more than the list needs; it is
// printed beside, and so is the cheaper of the first two forms, the
// baseline before the third.
void BM_StockTab0AllGoods(benchmark::State& state)
{
    DbConnection& db = history();
    const auto joined = [&] {
        benchmark::DoNotOptimize(RawBaseline::shownOnce(db.handle(),
                           {{"select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec,"
                             " b.P_RetailPrice, b.P_Brand, t.zsl, t.zje from (select P_ID, sum(Part_SL) as zsl, sum(Part_SL * Part_CB) as zje"
                             " from Stock group by P_ID) t join PartBasic b on b.P_ID = t.P_ID"
                             " left join Part_Class c on c.Child_Num = b.P_Specifications order by t.P_ID",
                             {}}}));
    };
    const auto apart = [&] {
        StockReads::stockRows(db.handle());
        benchmark::DoNotOptimize(RawBaseline::shownOnce(db.handle(), {{kStockGoods, {}}}));
    };
    const auto best = [](const std::function<void()>& f) {
        double b = 1e18;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            f();
            b = std::min(b, double(t.nsecsElapsed()) / 1e6);
        }
        return b;
    };
    const auto allApart = [&] {
        StockReads::stockRows(db.handle());
        StockReads::goodsAndCategories(db.handle());
    };
    const double joinedMs = best(joined), apartMs = best(apart), allApartMs = best(allApart);
    const double least = std::min({joinedMs, apartMs, allApartMs});
    figure(
        state, QStringLiteral("库存情况 所有商品"), 200, [&] { return StockViews::stockByGoods(db, {}).rowCount(); },
        least == joinedMs ? std::function<void()>(joined) : least == apartMs ? std::function<void()>(apart) : std::function<void()>(allApart));
    state.counters["baseline_joined_ms"] = joinedMs;
    state.counters["baseline_apart_ms"] = apartMs;
    state.counters["baseline_all_apart_ms"] = allApartMs;
    state.counters["ratio_two_forms"] = state.counters["ours_ms"] / std::min(joinedMs, apartMs);
    const double old = best([&] {
        raw(db.handle(), "select b.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_Brand, b.P_A_Unit, b.Unit_Connec_BZ, b.P_RetailPrice,"
                         " sum(s.Part_SL), sum(s.Part_SL * s.Part_CB), sum(b.P_RetailPrice * s.Part_SL), sum(s.Part_SL / 10000), b.Unit_Connec"
                         " from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
                         " group by b.P_ID");
    });
    state.counters["old_baseline_ms"] = old;
    state.counters["old_ratio"] = state.counters["ours_ms"] / old;
}

void BM_StockTab1Distribution(benchmark::State& state)
{
    DbConnection& db = history();
    // Baseline: the same work table, dropped, created and filled by one
    // pivoting statement, then read.
    QByteArray cols, pivot, binds;
    const QByteArray sum = "coalesce(sum(case when s.W_Name = ?%1 then %2 end), 0)";
    for (int w = 1; w <= warehouses().size(); ++w) {
        for (const char* sfx : {"sl", "cb", "cbzj", "xsj", "xszj"}) cols += ", F_" + QByteArray::number(w) + "_" + sfx + " MONEY default 0";
        const QByteArray n = QByteArray::number(w);
        pivot += ", " + QByteArray(sum).replace("%1", n).replace("%2", "s.Part_SL") + ", "
                 + QByteArray(sum).replace("%1", n).replace("%2", "s.Part_CB") + ", "
                 + QByteArray(sum).replace("%1", n).replace("%2", "s.Part_SL * s.Part_CB") + ", b.P_RetailPrice, "
                 + QByteArray(sum).replace("%1", n).replace("%2", "s.Part_SL * b.P_RetailPrice");
    }
    const QByteArray create = "create table T_rawKC(P_ID varchar(50) collate nocase primary key, P_Name varchar(250), P_Unit varchar(50),"
                              " P_Type varchar(50), NoteName varchar(50), P_NameShort varchar(100), P_tm varchar(20)"
                              + cols + ", sl MONEY default 0, cbzj MONEY default 0, xszj MONEY default 0, P_RetailPrice MONEY default 0)";
    const QByteArray fill = "insert into T_rawKC select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_Tm" + pivot
                            + ", coalesce(sum(s.Part_SL), 0), coalesce(sum(s.Part_SL * s.Part_CB), 0), coalesce(sum(s.Part_SL * b.P_RetailPrice), 0),"
                              " coalesce(b.P_RetailPrice, 0)"
                              " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                              " left join Stock s on s.P_ID = b.P_ID and s.W_Name in (?1, ?2, ?3, ?4) group by b.P_ID";
    std::vector<QByteArray> names;
    for (const QString& w : warehouses()) names.push_back(w.toUtf8());
    figure(
        state, QStringLiteral("库存分布情况 4个仓库"), 1000,
        [&] { return StockViews::buildDistribution(db, QStringLiteral("01"), warehouses(), QString()).rowCount(); },
        [&] {
            sqlite3* h = db.handle();
            raw(h, "begin immediate");
            raw(h, "drop table if exists T_rawKC");
            raw(h, create);
            raw(h, fill, names);
            raw(h, "commit");
            raw(h, "select * from T_rawKC order by P_ID");
        });
}

// arg: days of the period ending on the history's last day.
void BM_StockTab2Movements(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate to = lastDay(db), from = to.addDays(1 - int(state.range(0)));
    const TStockBD rq{QString::fromUtf8(text(from)), QString::fromUtf8(text(to)), QString(), QString()};
    figure(
        state, QStringLiteral("进销存变动情况 %1天").arg(state.range(0)), state.range(0) > 31 ? 1000 : 300,
        [&] { return int(StockMovementSummary(db, rq, to).size()); },
        [&] {
            // Every goods with the names it shows, the current stock and cost
            // per goods, and every movement line from the period's start to
            // the end of today (here the period's last day), which derive the
            // opening and closing backwards from the stock.
            rawDecoded(db.handle(), "select P_ID, P_Name, P_Unit from PartBasic");
            raw(db.handle(), "select P_ID, sum(Part_SL), sum(Part_SL * Part_CB) from Stock group by P_ID");
            raw(db.handle(), "select P_ID, Zt, Sl, Dj, dzl, Unit_SL, wx_zt from StockChange where Date_Time >= ?1 and Date_Time < ?2",
                {text(from), text(to.addDays(1))});
        });
}

const QByteArray kSerialColumns = "select s.id, s.Ztsm, s.P_ID, b.P_Name, s.Dj * s.dzl, s.Date_Time, b.P_Unit, s.Dj, s.U_Name, s.W_Name,"
                                  " s.Personnel_Name, s.Settlement, s.bz, s.Dj * s.Sl * s.dzl, b.p_gn, s.Sl, s.ys, s.pz, s.ch, s.Auto_ID from ";
// The lines a fragment can match, through the serial index and the goods
// codes (the least a match on serial or goods needs to read).
const QByteArray kFragmentLines = "(select Auto_ID from StockChange where ch like ?1 union select Auto_ID from StockChange where P_ID in"
                                  " (select P_ID from PartBasic where P_ID like ?1 or P_Name like ?1 or P_NameShort like ?1 or P_Tm like ?1)) m"
                                  " join StockChange s on s.Auto_ID = m.Auto_ID";

// arg 0: every serial in stock, 1: those matching a 4-character fragment.
void BM_StockTab5SerialsInStock(benchmark::State& state)
{
    DbConnection& db = history();
    const bool fragment = state.range(0) == 1;
    const QString typed = fragment ? QString::fromLatin1(kFragment) : QString();
    // Every serial in stock: straight through the partial in-stock index.
    QByteArray sql = kSerialColumns + (fragment ? kFragmentLines : QByteArray("StockChange s indexed by ix_StockChange_instock"))
                     + " join PartBasic b on b.P_ID = s.P_ID where s.ch <> '' and " + StockBatches::inStockSql(QStringLiteral("s")).toUtf8();
    std::vector<QByteArray> binds;
    if (fragment) {
        sql += " and (s.P_ID like ?1 or b.P_Name like ?1 or s.ch like ?1 or b.P_NameShort like ?1 or b.P_Tm like ?1)";
        binds.push_back(QByteArray("%") + kFragment + "%");
    }
    figure(
        state, fragment ? QStringLiteral("串号库存情况 \"%1\"").arg(typed) : QStringLiteral("串号库存情况 所有"), fragment ? 300 : 1000,
        [&] { return StockViews::serialsInStock(db, QString(), typed, QString(), lastDay(db)).rowCount(); },
        [&] { raw(db.handle(), sql, binds); });
}

void BM_StockTab6SerialMovements(benchmark::State& state)
{
    DbConnection& db = history();
    figure(
        state, QStringLiteral("串号变动情况 \"%1\"").arg(QString::fromLatin1(kFragment)), 300,
        [&] { return StockViews::serialMovements(db, QString::fromLatin1(kFragment)).rowCount(); },
        [&] {
            raw(db.handle(), "select s.P_ID, b.P_Name, s.id, s.Ztsm, b.P_Unit, s.W_Name, s.ch, s.ys, s.pz, s.Dj, s.Sl, s.dzl, s.Dj * s.Sl * s.dzl,"
                             " s.Personnel_Name, s.U_Name, s.Date_Time, s.bz, s.DW_Name"
                             " from (select Auto_ID from StockChange where ch like ?1) m join StockChange s on s.Auto_ID = m.Auto_ID"
                             " join PartBasic b on b.P_ID = s.P_ID",
                {QByteArray("%") + kFragment + "%"});
        });
}

// ---- one goods ----

void BM_GoodsMovementDetailYear(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate to = lastDay(db), from = to.addDays(-364);
    const QString goods = busiestGoods(db);
    figure(
        state, QStringLiteral("商品明细 %1 365天").arg(goods), 300,
        [&] { return StockViews::movementDetail(db, QString(), goods, from, to, 0).rowCount(); },
        [&] {
            raw(db.handle(), "select s.id, s.Zt, s.Ztsm, s.P_ID, b.P_Name, s.Dj * s.dzl, s.KC_sl, s.Cb, s.Date_Time, b.P_Unit, s.U_Name, s.W_Name,"
                             " s.Personnel_Name, s.Settlement, s.bz, s.Dj * s.Sl * s.dzl, s.ch, s.Sl, s.Unit_SL"
                             " from StockChange s left join PartBasic b on b.P_ID = s.P_ID"
                             " where s.P_ID = ?1 and s.Date_Time >= ?2 and s.Date_Time < ?3 order by s.Date_Time, s.Auto_ID",
                {goods.toUtf8(), text(from), text(to.addDays(1))});
        });
}

void BM_GoodsDistribution(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate today = lastDay(db);
    const QString goods = busiestGoods(db);
    figure(
        state, QStringLiteral("商品分布 %1").arg(goods), 0,
        [&] {
            const int n = StockViews::goodsSpread(db, goods, warehouses()).rowCount();
            benchmark::DoNotOptimize(StockViews::goodsSales(db, goods, QString(), today));
            return n;
        },
        [&] {
            raw(db.handle(), "select W_Name, Part_SL, Part_CB, Part_SL * Part_CB from Stock where P_ID = ?1 and W_Name in (?2, ?3, ?4, ?5)",
                {goods.toUtf8(), warehouses()[0].toUtf8(), warehouses()[1].toUtf8(), warehouses()[2].toUtf8(), warehouses()[3].toUtf8()});
            // The year's sales once, split by day and month while read.
            raw(db.handle(), "select Date_Time, Unit_SL, Dj, Sl, dzl, Cb from StockChange where P_ID = ?1 and Zt in (4, 5) and Chain_ID = ''"
                             " and Date_Time >= ?2 and Date_Time < ?3",
                {goods.toUtf8(), text(QDate(today.year(), 1, 1)), text(today.addDays(1))});
        });
}

void BM_GoodsSerialList(benchmark::State& state)
{
    DbConnection& db = history();
    // The handset with the most serials in stock.
    static const QString goods = db.scalar(QStringLiteral("select P_ID from StockChange where ch <> '' and ")
                                           + StockBatches::inStockSql() + QStringLiteral(" group by P_ID order by count(*) desc limit 1"))
                                     .toString();
    const QByteArray sql = "select s.id, s.Date_Time, s.T_P_Unit, s.T_P_Tm, s.Dj, s.dzl, s.Sl, s.Dj * s.dzl * s.Sl, s.W_Name, s.Useful_Life,"
                           " s.Zt, s.T_SL, s.ch, s.ys, s.pz from StockChange s where s.P_ID = ?1 and s.ch <> '' and "
                           + StockBatches::inStockSql(QStringLiteral("s")).toUtf8() + " order by s.Date_Time, s.Auto_ID";
    figure(
        state, QStringLiteral("商品串号查询 %1").arg(goods), 0, [&] { return StockViews::serialBatches(db, goods, QString()).rowCount(); },
        [&] { raw(db.handle(), sql, {goods.toUtf8()}); });
}

// ---- stocktaking ----

// The cost bound under which about 5,000 of the warehouse's stock rows lie.
Money costBoundFor5000(DbConnection& db, const QString& ware)
{
    return db.scalar(QStringLiteral("select Part_CB from Stock where W_Name = :v0 order by Part_CB limit 1 offset 4999"), {ware}).toMoney();
}

Stocktaking::NewConditions fiveThousand(DbConnection& db, const QString& ware)
{
    Stocktaking::NewConditions c;
    c.costOp = int(Stocktaking::comparisons().indexOf(QStringLiteral("<=")));
    c.cost = costBoundFor5000(db, ware);
    return c;
}

QDateTime moment(int second) { return QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)).addSecs(second); }

void BM_StocktakingMake5000(benchmark::State& state)
{
    DbConnection& db = history();
    const QString ware = QStringLiteral("仓库1");
    const Stocktaking::NewConditions c = fiveThousand(db, ware);
    static int round = 0;
    QString made;
    const QByteArray bound = QByteArray::number(qlonglong(c.cost.raw()));
    figure(
        state, QStringLiteral("带商品盘点单 约5000行"), 1000,
        [&] {
            const Stocktaking::Header h = Stocktaking::newSheet(db, ware, moment(++round));
            made = h.number;
            return Stocktaking::addWarehouseGoods(db, h, c, QString());
        },
        [&] {
            raw(db.handle(), "insert into StockPD(pd_id, W_Name, Date_Time, P_ID, P_Name, P_Type, P_Unit, Part_SL, Part_CB, PD_SL, PDZT,"
                             " Personnel_Name, T_P_Unit, T_P_Tm, Unit_Connec, P_Costing, Chain_ID)"
                             " select 'PDRAW', ?1, '2026-01-05', b.P_ID, b.P_Name, b.P_Type, b.P_Unit, s.Part_SL, s.Part_CB, s.Part_SL, 0, '',"
                             " b.P_Unit, b.P_Tm, b.Unit_Connec, b.P_Costing, '' from Stock s join PartBasic b on b.P_ID = s.P_ID"
                             " where s.W_Name = ?1 and s.Part_CB <= ?2 order by s.P_ID",
                {ware.toUtf8(), bound});
        },
        [&] {
            Stocktaking::remove(db, made);
            Stocktaking::remove(db, QStringLiteral("PDRAW"));
        },
        true);
}

// A sheet of about 5,000 rows of the warehouse with a surplus of 1 on every
// tenth row and a shortfall of 1 on every tenth other row of goods without
// serials in stock there (untimed).
Stocktaking::Header countedSheet(DbConnection& db, const QString& ware, int second)
{
    const Stocktaking::Header h = Stocktaking::newSheet(db, ware, moment(second));
    Stocktaking::addWarehouseGoods(db, h, fiveThousand(db, ware), QString());
    Stocktaking::save(db, h.number, {QStringLiteral("张三"), QString(), QString(), QStringLiteral("admin"), QString()});
    db.execute(QStringLiteral("update StockPD set PD_SL = PD_SL + 10000 where pd_id = :v0 and id % 10 = 0"), {h.number});
    db.execute(QStringLiteral("update StockPD set PD_SL = PD_SL - 10000 where pd_id = :v0 and id % 10 = 5 and PD_SL >= 10000"
                              " and not exists(select 1 from StockChange c where c.P_ID = StockPD.P_ID and c.W_Name = StockPD.W_Name"
                              " and c.ch <> '' and c.T_SL > 0)"),
               {h.number});
    return h;
}

// The raw posting of a counted sheet: in one transaction the rows, the
// serials in stock per goods, and per row with a difference its stock row
// set to the count, the movement written and, for a shortfall, the oldest
// batches without serial taken down; every row marked posted.
int rawPosting(sqlite3* h, const Stocktaking::Header& sheet)
{
    const QByteArray ware = sheet.warehouse.toUtf8(), number = sheet.number.toUtf8();
    const auto prep = [h](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
        return st;
    };
    const auto bindText = [](sqlite3_stmt* st, int i, const QByteArray& v) { sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_STATIC); };
    raw(h, "begin immediate");
    raw(h, "select P_ID, sum(T_SL) from StockChange where W_Name = ?1 and ch <> '' and " + StockBatches::inStockSql().toUtf8() + " group by P_ID",
        {ware});
    sqlite3_stmt* rows = prep("select id, P_ID, PD_SL, Part_CB from StockPD where W_Name = ?1 and pd_id = ?2 and coalesce(PDZT,0) = 0 order by id");
    sqlite3_stmt* stock = prep("select Part_SL from Stock where P_ID = ?1 and W_Name = ?2");
    sqlite3_stmt* setStock = prep("update Stock set Part_SL = ?1 where P_ID = ?2 and W_Name = ?3");
    sqlite3_stmt* move = prep("insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, Personnel_Name, KC_sl, T_SL,"
                              " Unit_SL, dzl, ch) values(?1, ?2, ?3, ?4, ?5, ?6, ?5, '2026-01-05 10:00:00', 'admin', ?7, '张三', ?8, ?9, ?6, 10000, '')");
    sqlite3_stmt* batches = prep(("select Auto_ID, T_SL from StockChange where P_ID = ?1 and W_Name = ?2 and coalesce(ch,'') = '' and "
                                  + StockBatches::inStockSql().toUtf8() + " order by Auto_ID")
                                     .constData());
    sqlite3_stmt* take = prep("update StockChange set T_SL = ?1 where Auto_ID = ?2");
    sqlite3_stmt* done = prep("update StockPD set PDZT = 1, U_Name = 'admin' where id = ?1");
    bindText(rows, 1, ware);
    bindText(rows, 2, number);
    int n = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(rows, 0);
        const QByteArray goods(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
        const int64_t count = sqlite3_column_int64(rows, 2), cost = sqlite3_column_int64(rows, 3);
        bindText(stock, 1, goods);
        bindText(stock, 2, ware);
        const int64_t book = sqlite3_step(stock) == SQLITE_ROW ? sqlite3_column_int64(stock, 0) : 0;
        sqlite3_reset(stock);
        const int64_t diff = count - book;
        if (diff != 0) {
            bindText(setStock, 2, goods);
            bindText(setStock, 3, ware);
            sqlite3_bind_int64(setStock, 1, count);
            sqlite3_step(setStock);
            sqlite3_reset(setStock);
            bindText(move, 1, number + (diff < 0 ? "S" : "Y"));
            sqlite3_bind_int(move, 2, diff < 0 ? 9 : 10);
            sqlite3_bind_text(move, 3, diff < 0 ? "盘点报损" : "盘点报溢", -1, SQLITE_STATIC);
            bindText(move, 4, goods);
            sqlite3_bind_int64(move, 5, cost);
            sqlite3_bind_int64(move, 6, diff);
            bindText(move, 7, ware);
            sqlite3_bind_int64(move, 8, count);
            sqlite3_bind_int64(move, 9, diff > 0 ? diff : 0);
            sqlite3_step(move);
            sqlite3_reset(move);
            for (int64_t left = -diff; left > 0;) {
                bindText(batches, 1, goods);
                bindText(batches, 2, ware);
                if (sqlite3_step(batches) != SQLITE_ROW) break;
                const int64_t autoId = sqlite3_column_int64(batches, 0), tsl = sqlite3_column_int64(batches, 1);
                sqlite3_reset(batches);
                const int64_t used = std::min(left, tsl);
                sqlite3_bind_int64(take, 1, tsl - used);
                sqlite3_bind_int64(take, 2, autoId);
                sqlite3_step(take);
                sqlite3_reset(take);
                left -= used;
            }
            sqlite3_reset(batches);
        }
        sqlite3_bind_int64(done, 1, id);
        sqlite3_step(done);
        sqlite3_reset(done);
        ++n;
    }
    for (sqlite3_stmt* st : {rows, stock, setStock, move, batches, take, done}) sqlite3_finalize(st);
    raw(h, "commit");
    return n;
}

Stocktaking::Sheet sheetOf(const Stocktaking::Header& h, int second)
{
    Stocktaking::Sheet s;
    s.header = h;
    s.handler = QStringLiteral("张三");
    s.operatorName = QStringLiteral("admin");
    s.now = moment(second);
    return s;
}

// Posts a counted sheet per iteration (of 仓库2, then 仓库3, ...);
// the baseline posts the same kind of sheet of 仓库4 through the raw API.
void BM_StocktakingPost5000(benchmark::State& state)
{
    DbConnection& db = history();
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    int rows = 0;
    static int round = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const Stocktaking::Header h = countedSheet(db, warehouses()[int(n % 2) + 1], ++round);
        const Stocktaking::Sheet s = sheetOf(h, ++round);
        state.ResumeTiming();
        t.start();
        const Posting::PostResult r = Stocktaking::post(db, s, {true, {}});
        ns += t.nsecsElapsed();
        ++n;
        if (!r.posted) {
            state.SkipWithError((r.error + r.refusal).toUtf8().constData());
            return;
        }
        rows = Stocktaking::rows(db, h).rowCount();
    }
    double base = 1e18;
    for (int i = 0; i < 3; ++i) {
        const Stocktaking::Header h = countedSheet(db, warehouses()[3], ++round);
        t.start();
        rawPosting(db.handle(), h);
        base = std::min(base, double(t.nsecsElapsed()) / 1e6);
    }
    report(state, QStringLiteral("盘点 修正库存 约5000行"), double(ns) / 1e6 / double(std::max<int64_t>(1, n)), base, rows, 2000);
}

void BM_StocktakingReopen5000(benchmark::State& state)
{
    DbConnection& db = history();
    static const Stocktaking::Header h = countedSheet(db, QStringLiteral("仓库1"), 900);
    const char* const sql = "select id, P_ID, P_Name, Part_SL, Part_CB, Part_SL * Part_CB, PD_SL, PDZT, P_Unit, P_Type, Date_Time, U_Name,"
                            " PD_SL - Part_SL, (PD_SL - Part_SL) * Part_CB, T_P_Unit, T_P_Tm, Unit_Connec, P_Costing"
                            " from StockPD where W_Name = ?1 and pd_id = ?2 order by id";
    // Each text decoded, as the sheet shows them, and the numbers read as
    // numbers; the earlier baseline
    // (every cell through its bytes, nothing decoded) beside.
    figure(
        state, QStringLiteral("盘点 打开约5000行"), 300, [&] { return Stocktaking::rows(db, h).rowCount(); },
        [&] { benchmark::DoNotOptimize(RawBaseline::shownOnce(db.handle(), {{sql, {h.warehouse, h.number}}})); });
    double old = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        raw(db.handle(), sql, {h.warehouse.toUtf8(), h.number.toUtf8()});
        old = std::min(old, double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["old_baseline_ms"] = old;
    state.counters["old_ratio"] = state.counters["ours_ms"] / old;
}

}  // namespace

BENCHMARK(BM_StockTab0AllGoods)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockTab1Distribution)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockTab2Movements)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockTab5SerialsInStock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockTab6SerialMovements)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsMovementDetailYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsDistribution)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsSerialList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StocktakingMake5000)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_StocktakingPost5000)->Unit(benchmark::kMillisecond)->Iterations(2);
// Ten opens: the mean of three moved by 2x from run to run on a loaded
// machine, the first opens after the sheet's making paying for its freed
// memory.
BENCHMARK(BM_StocktakingReopen5000)->Unit(benchmark::kMillisecond)->Iterations(10);

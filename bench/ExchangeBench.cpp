// The exchange, the sales ranking, the goods import and the price sheet on
// the generated shop history (20,000 goods, 1,000,000 movements). Each
// prints our figure beside a baseline measured in the same run with the raw
// SQLite API doing the least work the job needs, and the ratio:
// - a 10-line serial exchange (5 back, 5 out) through the posting service,
//   beside the raw 10-line serial sale of PostingBaseline;
// - each ranking page over the last full month and the last year, beside
//   the cheaper of two raw reads that give what the page shows;
// - 2,000 goods imported from an .xls (arg 0) and an .xlsx (arg 1) file,
//   beside 2,000 raw inserts of one transaction each;
// - the price sheet's work table for all goods, beside one raw create and
//   insert ... select.

#include "PostingBaseline.h"
#include "RawBaseline.h"
#include "ShopHistory.h"
#include "../tests/support/XlsxWriter.h"
#include "db/StockBatches.h"
#include "goods/GoodsImport.h"
#include "goods/PriceSheet.h"
#include "kit/Biff8Writer.h"
#include "sales/ExchangePosting.h"
#include "sales/SalesRanking.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The benchmarks below all ask for the working copy under this one name, so they must allow for
// rows that another one has written.
DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("exchange")); }

// A ratio of 2 means our code took twice as long as the baseline. A baseline of zero gives ratio 0
// instead of a division by zero.
void report(benchmark::State& state, double oursMs, double baselineMs)
{
    state.counters["ours_ms"] = oursMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? oursMs / baselineMs : 0;
}

// Runs f once and returns the wall time in milliseconds. An exception from f passes through, so a
// failed step ends the run instead of leaving a time.
template <class F>
double ms(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void rawExec(sqlite3* h, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before it is freed; err can still be null
        // after a failure, hence the fallback.
        const std::string e = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(e);
    }
}

QString pick(DbConnection& db, const QString& sql) { return db.scalar(sql).toString(); }

// Each round picks serials, stages five lines back and five out under a new document id, and then
// times postExchange alone; picking and staging stay outside the figure. The baseline posts ten
// other serials in the same database.
void BM_Exchange10Lines(benchmark::State& state)
{
    DbConnection& db = history();
    const QString customer = pick(db, QStringLiteral("select C_id from CustomerBasic order by C_id LIMIT 1"));
    double ours = 0, baseline = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The newest five serials sold from this warehouse become the goods brought back. The
        // query runs again each round, so it sees what earlier rounds have posted.
        const ResultSet sold = db.select(QStringLiteral("select P_ID, ch, Dj from StockChange where Zt = 4 and T_SL > 0 and ch <> ''"
                                                        " and W_Name = '仓库1' order by Auto_ID desc LIMIT 5"));
        // Fifteen serials in stock: rows 0 to 4 go out in the exchange and rows 5 to 14 in the
        // baseline sale, so the two never sell the same serial within a round.
        const ResultSet stock = db.select(QStringLiteral("select P_ID, ch, Dj from StockChange where W_Name = '仓库1' and ")
                                          + StockBatches::inStockSql() + QStringLiteral(" and ch <> '' order by Auto_ID LIMIT 15"));
        // The loops below index these rows directly, so too few of them must stop the run here.
        if (sold.rowCount() < 5 || stock.rowCount() < 15) {
            state.SkipWithError("the history has too few serials");
            return;
        }
        // The padded round number keeps the ids apart: round 1 gives HH2999010101-0001. The staged
        // lines and the sheet must carry the same id, which is how the posting finds its lines.
        const QString id = QStringLiteral("HH29990101%1-0001").arg(round, 2, 10, QLatin1Char('0'));
        // Quantity -1 marks a line that comes back, here at 1000 each.
        for (int i = 0; i < 5; ++i)
            db.run(QStringLiteral("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj"),
                   {id, sold.at(i, 0), Money(-1), Money(1000), QStringLiteral("admin"), QString(), QString(), QString(), QString(), Money(1),
                    sold.at(i, 1), QString(), QString(), 0});
        // Quantity 1 marks a line that goes out, at 1100 each.
        for (int i = 0; i < 5; ++i)
            db.run(QStringLiteral("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj"),
                   {id, stock.at(i, 0), Money(1), Money(1100), QStringLiteral("admin"), QString(), QString(), QString(), QString(),
                    Money(1), stock.at(i, 1), QString(), QString(), 0});
        Sales::ExchangeSheet s;
        s.id = id;
        s.date = QDate(2999, 1, 1);
        s.customerId = customer;
        s.customerName = customer;
        s.returnWarehouse = s.outWarehouse = QStringLiteral("仓库1");
        s.handler = QStringLiteral("张三");
        s.settlement = QStringLiteral("现金");
        s.operatorName = QStringLiteral("admin");
        // Five out at 1100 less five back at 1000 leaves 500, paid in full.
        s.due = s.received = Money(500);
        Sales::PostingSettings st;
        st.Fkc = true;
        ours += ms([&] {
            const auto r = Sales::postExchange(db, s, st, {});
            // A refused posting would do less work and look fast, so it ends the run.
            if (!r.posted) throw std::runtime_error((r.refusal + r.error).toStdString());
        });
        ShopHistory::Document d;
        d.id = QStringLiteral("CK29990101%1-0001").arg(round, 2, 10, QLatin1Char('0'));
        d.dateTime = QStringLiteral("2999-01-01 10:00:00");
        d.warehouse = QStringLiteral("仓库1");
        d.partnerId = customer;
        d.partnerName = customer;
        // Ten lines at 1100 each, paid in full.
        d.paid = Money(11000);
        for (int i = 5; i < 15; ++i) d.lines.push_back({stock.at(i, 0).toString(), Money(1), Money(1100), Money(1), stock.at(i, 1).toString()});
        baseline += ms([&] { PostingBaseline::serialSale(db.handle(), d); });
    }
    report(state, ours / round, baseline / round);
}

// arg 0: the last full month (0) or the last year (1); arg 1: the page
// (goods, goods categories, customers, customer types, employees). The
// baseline is the cheaper of two raw reads that give every column the page
// shows, texts decoded: the period's lines with the names read once beside
// them, or the page's grouping made in one select.
void BM_RankingPages(benchmark::State& state)
{
    DbConnection& db = history();
    // BM_Exchange10Lines dates its documents 2999-01-01 in the same working copy. Without the
    // limit they could become the last day and move the period away from the generated history.
    const QDate last = QDate::fromString(pick(db, QStringLiteral("select max(Date_Time) from StockChange where Date_Time < '2990'")).left(10),
                                         QStringLiteral("yyyy-MM-dd"));
    // With a last day of 2024-05-20, the month runs from 2024-04-01 to 2024-04-30 and the year
    // from 2023-05-21 to 2024-05-20.
    const QDate from = state.range(0) == 0 ? QDate(last.year(), last.month(), 1).addMonths(-1) : last.addYears(-1).addDays(1);
    const QDate to = state.range(0) == 0 ? QDate(last.year(), last.month(), 1).addDays(-1) : last;
    SalesRanking::GoodsFilter g;
    g.from = from;
    g.to = to;
    SalesRanking::CustomerFilter c;
    c.from = from;
    c.to = to;
    const int page = int(state.range(1));
    double best = 1e18, sum = 0;
    int rows = 0, n = 0;
    for (auto _ : state) {
        const double one = ms([&] {
            switch (page) {
            case 0: rows = SalesRanking::goods(db, g).rowCount(); break;
            case 1: rows = SalesRanking::goodsCategories(db, g).rowCount(); break;
            case 2: rows = SalesRanking::customers(db, c).rowCount(); break;
            case 3: rows = SalesRanking::customerTypes(db, c).rowCount(); break;
            default: rows = SalesRanking::employees(db, from, to, QString()).rowCount(); break;
            }
        });
        best = std::min(best, one);
        sum += one;
        ++n;
    }
    // The upper bound is the day after the last one and is exclusive, because Date_Time also holds
    // a time: 2024-04-30 10:00:00 sorts after 2024-04-30 but before 2024-05-01.
    const QStringList period{from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    // Indexed by page, like names and grouped below, so the order of all three must follow the
    // switch above. Each select reads the columns the page groups by and the four its sums need.
    const char* const lines[] = {
        "select P_ID, T_P_Unit, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)",
        "select P_ID, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)",
        "select DW_ID, DW_Name, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)",
        "select DW_ID, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)",
        "select id, Personnel_Name, Sl, Dj, dzl, Cb from StockChange where Date_Time >= ?1 and Date_Time < ?2 and (Zt = 4 or Zt = 5)"};
    // The lookup tables a page needs beside its lines, each read once without a join. The
    // employees page needs none, as the name stands on the line itself.
    const std::vector<RawBaseline::Select> names[] = {
        {{"select P_ID, P_Name, P_Type, P_Specifications from PartBasic", {}}, {"select Child_Num, NoteName from Part_Class", {}}},
        {{"select P_ID, P_Specifications from PartBasic", {}}, {"select Child_Num, NoteName from Part_Class", {}}},
        {{"select C_id from CustomerBasic", {}}},
        {{"select C_id, C_Type from CustomerBasic", {}}, {"select Child_Num, NoteName from Customer_Type", {}}},
        {}};
    // Quantity, sales amount, cost and profit. The factors are held in ten-thousandths, so each
    // product is divided by 10000 once: quantity 20000 (2) times price 110000 (11) gives 220000
    // (22), and a dzl of 10000 leaves that unchanged.
    const char* const sums = "sum(s.Sl), sum(s.Sl * s.Dj / 10000 * s.dzl / 10000), sum(s.Cb * s.Sl / 10000),"
                             " sum((s.Dj * s.dzl / 10000 - s.Cb) * s.Sl / 10000)";
    const char* const period2 = " s.Date_Time >= ?1 and s.Date_Time < ?2 and (s.Zt = 4 or s.Zt = 5)";
    // The page's whole grouping in one select. The inner joins drop lines whose goods, customer or
    // category row is missing.
    const QByteArray grouped[] = {
        QByteArray("select s.P_ID, b.P_Name, s.T_P_Unit, b.P_Type, c.NoteName, ") + sums
            + " from StockChange s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications where"
            + period2 + " group by s.P_ID, b.P_Name, b.P_Type, c.NoteName, s.T_P_Unit",
        QByteArray("select b.P_Specifications, c.NoteName, ") + sums
            + " from StockChange s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications where"
            + period2 + " group by b.P_Specifications, c.NoteName",
        QByteArray("select s.DW_ID, s.DW_Name, ") + sums + " from StockChange s join CustomerBasic k on k.C_id = s.DW_ID where" + period2
            + " group by s.DW_ID, s.DW_Name",
        QByteArray("select k.C_Type, t.NoteName, ") + sums
            + " from StockChange s join CustomerBasic k on k.C_id = s.DW_ID join Customer_Type t on t.Child_Num = k.C_Type where" + period2
            + " group by k.C_Type, t.NoteName",
        QByteArray("select s.Personnel_Name, ") + sums + " from StockChange s where" + period2
            + " and substr(s.id, 1, 2) <> 'LS' group by s.Personnel_Name order by 2 desc"};
    std::vector<RawBaseline::Select> byLines = names[page];
    // The period's lines are read first, and only this select takes the two date parameters.
    byLines.insert(byLines.begin(), {lines[page], period});
    const double linesMs = RawBaseline::selects(db.handle(), byLines, true);
    const double groupedMs = RawBaseline::selects(db.handle(), {{grouped[page].constData(), period}}, true);
    state.counters["rows"] = rows;
    state.counters["ours_mean_ms"] = n ? sum / n : 0;
    state.counters["lines_baseline_ms"] = linesMs;
    state.counters["grouped_baseline_ms"] = groupedMs;
    // Our best round is set against the cheaper baseline; the mean goes out as a counter of its
    // own.
    report(state, best, std::min(linesMs, groupedMs));
}

// Writes a new file of 2000 goods each round, then times opening, column mapping and import
// together; writing the file is not timed.
void BM_GoodsImport2000(benchmark::State& state)
{
    DbConnection& db = history();
    QTemporaryDir dir;
    const bool xlsx = state.range(0) == 1;
    const QString path = dir.filePath(xlsx ? QStringLiteral("goods.xlsx") : QStringLiteral("goods.xls"));
    int round = 0;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        ++round;
        // Format and round are part of the code, as in IMPB1-7 or IMPX1-7, so the .xls and .xlsx
        // runs bring in new goods instead of meeting each other's.
        const QString prefix = QStringLiteral("IMP%1%2-").arg(xlsx ? 'X' : 'B').arg(round);
        // Row 0 of the file. autoMap works from these titles, so they must stay names it can
        // assign to columns.
        const QStringList titles{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("零售价格")};
        if (xlsx) {
            XlsxWriter w;
            for (int c = 0; c < 4; ++c) w.text(0, c, titles[c]);
            for (int r = 1; r <= 2000; ++r) {
                w.text(r, 0, prefix + QString::number(r));
                w.text(r, 1, QStringLiteral("导入商品%1").arg(r));
                w.text(r, 2, QStringLiteral("个"));
                // Prices run from 10 to 99: row 1 costs 11 and row 90 costs 10. The .xls branch
                // and the raw inserts use the same formula.
                w.number(r, 3, QString::number(r % 90 + 10));
            }
            w.save(path);
        } else {
            Biff8Writer w;
            for (int c = 0; c < 4; ++c) w.setText(0, c, titles[c]);
            for (int r = 1; r <= 2000; ++r) {
                w.setText(r, 0, prefix + QString::number(r));
                w.setText(r, 1, QStringLiteral("导入商品%1").arg(r));
                w.setText(r, 2, QStringLiteral("个"));
                w.setNumber(r, 3, r % 90 + 10);
            }
            w.save(path);
        }
        ours += ms([&] {
            const auto book = GoodsImport::open(path);
            const auto out = GoodsImport::run(db, book, GoodsImport::autoMap(book.titles), {QString(), QStringLiteral("admin"), QString()});
            // An import that skipped rows would look faster than it is, so anything short of 2000
            // ends the run.
            if (out.imported != 2000) throw std::runtime_error("import incomplete");
        });
        baseline += ms([&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.handle(), "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice,P_Specifications) values(?1,?2,?3,?4,'00000001')",
                               -1, &st, nullptr);
            for (int r = 1; r <= 2000; ++r) {
                // One transaction a row, so the baseline pays for 2000 commits. IMMEDIATE takes
                // the write lock at the start instead of at the insert.
                rawExec(db.handle(), "BEGIN IMMEDIATE");
                // The imported goods are already in PartBasic, so the prefix gives the raw rows
                // codes of their own, such as RAWIMPB1-7.
                const QByteArray code = (QStringLiteral("RAW") + prefix + QString::number(r)).toUtf8();
                const QByteArray name = QStringLiteral("导入商品%1").arg(r).toUtf8();
                sqlite3_bind_text(st, 1, code.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
                // The literal lasts as long as the program, so SQLite need not copy it, unlike
                // code and name, which end with this pass.
                sqlite3_bind_text(st, 3, "个", -1, SQLITE_STATIC);
                // Stored in ten-thousandths: row 1 costs 11 and is bound as 110000.
                sqlite3_bind_int64(st, 4, int64_t(r % 90 + 10) * 10000);
                sqlite3_step(st);
                sqlite3_reset(st);
                rawExec(db.handle(), "COMMIT");
            }
            sqlite3_finalize(st);
        });
    }
    report(state, ours / round, baseline / round);
}

// Each round times our build and then the raw one. Both figures are overwritten, so the report
// shows the last round.
void BM_PriceSheetBuild(benchmark::State& state)
{
    DbConnection& db = history();
    double ours = 0, baseline = 0;
    int rows = 0;
    for (auto _ : state) {
        ours = ms([&] { rows = PriceSheet::build(db, QStringLiteral("01")); });
        baseline = ms([&] {
            rawExec(db.handle(), "BEGIN IMMEDIATE");
            // The table of the round before is still there, and the create would fail on it.
            rawExec(db.handle(), "drop table if exists T_raw_Sptj");
            rawExec(db.handle(), "create table T_raw_Sptj(P_id varchar(100) primary key, P_Name, P_NameShort, P_Unit, P_Tm, P_Specifications,"
                                 " Lately_PurchasePrice, p1, p2, p3, t1, t2, t3, r, m, mp)");
            // The insert names no columns, so the select must give its 16 values in the order of
            // the create above. The left join keeps goods without a category, with an empty name,
            // and a null P_StopUse counts as still in use.
            rawExec(db.handle(), "insert into T_raw_Sptj select b.P_ID, b.P_Name, b.P_NameShort, b.P_Unit, b.P_Tm, coalesce(c.NoteName,''),"
                                 " b.Lately_PurchasePrice, b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_TradePrice1,"
                                 " b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice, b.P_Member_Price, b.P_MinimumPrice from PartBasic b"
                                 " left join Part_Class c on c.Child_Num = b.P_Specifications where coalesce(b.P_StopUse,0) = 0");
            rawExec(db.handle(), "COMMIT");
        });
    }
    state.counters["rows"] = rows;
    report(state, ours, baseline);
}

}  // namespace

BENCHMARK(BM_Exchange10Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
// Makes ten runs, two periods by five pages. The second list feeds the array indexes directly, so
// it must stay within 0 to 4.
BENCHMARK(BM_RankingPages)->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodsImport2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PriceSheetBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

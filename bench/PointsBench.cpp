// Promotions and points on the generated shop history (20,000 goods) with
// 100,000 members added through the member services and a month of points
// changed by hand: the promotion goods list, the preview of one goods, a
// month of points history and the reset of every member's points. Each
// prints, beside our figure, a baseline measured in the same run with the
// raw SQLite API doing the least work the job needs, and the ratio.

#include "RawBaseline.h"
#include "ShopHistory.h"
#include "customers/Promotions.h"
#include "members/Members.h"
#include "members/Points.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// memberId() pads to six digits, and 100,000 members just fit: 000001 to 100000.
constexpr int kMembers = 100000;
// The month that addMembers fills with hand-made changes and the history benchmark reads. The text
// bounds in that benchmark's baseline have to follow it.
const QDate kMonth(2024, 3, 1);

// Goods count from 0 and members from 1: goodsId(10) is P000010, memberId(0) is 000001.
QString goodsId(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }
QString memberId(int i) { return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')); }

// Fills the working copy before the benchmarks use it: member types first, since the members name
// one, then members with their point changes, then promotions.
void addMembers(DbConnection& db)
{
    // :v1 is used in all three rows, so the types differ in Dzl alone: 1 for the first, 0.8 for
    // the second and 0.9 for the third.
    db.execute(QStringLiteral("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无'),"
                              "('金卡',:v2,:v1,0,0,'无'),('银卡',:v3,:v1,0,0,'无')"),
               {Money(1), Money(10), Money::parse("0.8"), Money::parse("0.9")});
    // The fill up to commit() is one transaction, so it is not written to disk member by member.
    db.begin();
    for (int i = 0; i < kMembers; ++i) {
        Members::MemberInput m;
        m.id = memberId(i);
        m.name = QStringLiteral("会员%1").arg(i);
        m.type = QStringLiteral("普通会员");
        // Spreads the joining dates over 60 days, 1 January to 29 February 2024, so every member
        // has joined before the changes in March.
        m.joined = QDate(2024, 1, 1).addDays(i % 60);
        m.points = 50;
        Members::saveMember(db, m, true, Members::editorFee(Money(), QStringLiteral("现金")), QStringLiteral("admin"), QString(),
                            QDateTime(m.joined, QTime(9, 0)));
        // Every tenth member gets a change, 10,000 in total. As 10 and 31 share no factor, i % 31
        // reaches all days of March.
        if (i % 10 == 0) {
            Points::Change c;
            c.member = m.id;
            c.n = 5;
            // Must repeat the points given to the member above.
            c.current = 50;
            Points::change(db, c, QStringLiteral("admin"), QDateTime(kMonth.addDays(i % 31), QTime(10, 0)));
        }
    }
    // Puts a promotion on every tenth goods, P000000 to P019990, with sptj set on every other one
    // of them.
    for (int g = 0; g < 2000; ++g)
        db.execute(QStringLiteral("insert into Part_Money(P_ID,dzl,sptj,tjje,hytjje,rq_zt,zsz_zt) values(:v0,:v1,:v2,:v3,:v3,0,0)"),
                   Params{goodsId(g * 10), Money::parse("0.9"), Value(g % 2 == 0), Money(50)});
    db.commit();
}

// The four benchmarks share this copy. The reset leaves the points at 0, but its log rows are
// dated December and stay out of the March history.
DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("points"), addMembers); }

using RawBaseline::report;

double raw(sqlite3* h, const std::vector<RawBaseline::Select>& selects) { return RawBaseline::selects(h, selects); }

template <typename F>
double timed(benchmark::State& state, F&& f)
{
    return RawBaseline::timedMean(state, std::forward<F>(f));
}

void BM_PromotionGoodsList(benchmark::State& state)
{
    DbConnection& db = history();
    int rows = 0;
    // Our best against the baseline's best, our mean beside.
    const double ours = RawBaseline::timedBest(state, [&] { rows = Promotions::goods(db, QString(), QString()).rowCount(); });
    state.counters["rows"] = rows;
    // The left joins keep goods without a promotion or class row, and coalesce supplies the values
    // such goods show. An inner join would shorten the list to the 2,000 promoted ones.
    const std::vector<RawBaseline::Select> list{
        {"select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, c.NoteName, b.P_tm, b.P_TradePrice1, b.P_TradePrice2,"
         " b.P_TradePrice3, b.P_RetailPrice, coalesce(m.dzl,10000), coalesce(m.sptj,0), coalesce(m.tjje,0),"
         " coalesce(m.hytjje,0), coalesce(m.rq_zt,0), coalesce(m.rq1,''), coalesce(m.rq2,''), coalesce(m.rq3,''),"
         " coalesce(m.zsz_zt,0), coalesce(b.P_Member_Price,0), b.P_Specifications from PartBasic b"
         " left join Part_Money m on m.P_ID = b.P_ID left join Part_Class c on c.Child_Num = b.P_Specifications"
         " where b.P_StopUse = 0 order by b.P_ID",
         {}}};
    // Each text decoded, as the list shows them, and the numbers read as
    // numbers; the earlier baseline (texts left as bytes) beside.
    report(state, ours, RawBaseline::shown(db.handle(), list));
    const double old = raw(db.handle(), list);
    state.counters["old_baseline_ms"] = old;
    // ours_mean_ms has to be in the counters by now, put there by timedBest; reading a missing
    // counter would create it as 0.
    state.counters["old_ratio"] = old > 0 ? state.counters["ours_mean_ms"] / old : 0;  // as it was figured: our mean
}

void BM_PromotionPreview(benchmark::State& state)
{
    DbConnection& db = history();
    // P000010 is the second promoted goods (g = 1): dzl 0.9, sptj off, both prices 50.
    const QString goods = goodsId(10);
    size_t rows = 0;
    const double ours = timed(state, [&] { rows = Promotions::preview(db, goods).size(); });
    state.counters["rows"] = double(rows);
    // The goods id stands in the join condition of the second query, not in a where clause, so
    // member types without a row in Member_dzl for this goods still come out.
    report(state, ours,
           raw(db.handle(), {{"select b.P_Name, b.P_RetailPrice, m.dzl, m.sptj, m.tjje, m.hytjje, m.zsz_zt, b.P_Member_Price from PartBasic b"
                              " left join Part_Money m on m.P_ID = b.P_ID where b.P_ID = ?1",
                              {goods}},
                             {"select t.M_T_Name, t.Dzl, d.dzl from Member_Type t left join Member_dzl d on d.hylx = t.M_T_Name and d.P_ID = ?1"
                              " order by t.rowid",
                              {goods}}}));
}

void BM_PointsHistoryOneMonth(benchmark::State& state)
{
    DbConnection& db = history();
    // Our call is given the last day, 31 March, while the baseline compares below 1 April. As
    // text, 2024-03-31 10:00 sorts before 2024-04-01, so the last day is covered.
    const QDate to = kMonth.addMonths(1).addDays(-1);
    int rows = 0;
    const double ours = timed(state, [&] { rows = Points::history(db, kMonth, to, QString()).rowCount(); });
    state.counters["rows"] = rows;
    const QStringList p{QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")};
    // Three sources in one list: the logged changes, points earned on sales, and points spent,
    // which are negated. Sales with 0 points are left out, and order by 3 sorts the union by its
    // date column.
    report(state, ours,
           raw(db.handle(), {{"select b.M_ID, b.M_Name, i.Date_Time, i.Integral, i.U_Name, i.Integral_bz from M_Integral i"
                              " join Member b on b.M_ID = i.M_id where i.Date_Time >= ?1 and i.Date_Time < ?2"
                              " union all select b.M_ID, b.M_Name, h.Date_Time, h.jf, h.U_Name, '销售积分' from PJ_CK h"
                              " join Member b on b.M_ID = h.C_id where h.jf <> 0 and h.Date_Time >= ?1 and h.Date_Time < ?2"
                              " union all select b.M_ID, b.M_Name, h.Date_Time, -h.XF_JF, h.U_Name, '积分消费扣除' from PJ_CK h"
                              " join Member b on b.M_ID = h.C_id where h.XF_JF <> 0 and h.Date_Time >= ?1 and h.Date_Time < ?2"
                              " order by 3",
                              p}}));
}

// The least a durable reset needs: each member's outgoing log row and the
// points set to 0, in one BEGIN IMMEDIATE ... COMMIT.
double rawReset(sqlite3* h)
{
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Has to run before the update, because it reads the points about to be cleared: a member with
    // 50 gets a row of -50. Afterwards the condition would match nobody.
    sqlite3_exec(h,
                 "insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz) select M_ID, '2024-12-01 10:00', -M_Integral,"
                 " 'admin', '清除所有会员积分' from Member where M_Integral <> 0",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(h, "update Member set M_Integral = 0", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "insert into UseLog(Date_Time,U_Name,Content) values('2024-12-01 10:00:00','admin','清除所有会员积分')", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

// Gives every member points again (not timed).
void refill(DbConnection& db) { db.execute(QStringLiteral("update Member set M_Integral = :v0"), {Money(50)}); }

void BM_PointsReset(benchmark::State& state)
{
    DbConnection& db = history();
    // Moves what the fill left in the WAL into the database file and truncates the WAL, so the
    // timed resets do not start with that backlog.
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QElapsedTimer t;
    int64_t ns = 0, n = 0;
    for (auto _ : state) {
        // The refill is kept out of both clocks: the benchmark's is paused, and our own timer
        // starts after it.
        state.PauseTiming();
        refill(db);
        state.ResumeTiming();
        t.start();
        if (!Points::reset(db, true, false, QStringLiteral("admin"), QDateTime(QDate(2024, 12, 1), QTime(10, 0))).posted)
            state.SkipWithError("not reset");
        ns += t.nsecsElapsed();
        ++n;
    }
    double best = 1e18;
    for (int k = 0; k < 3; ++k) {
        // Without a refill the second round would find the points at 0 and write no member rows.
        refill(db);
        best = std::min(best, rawReset(db.handle()));
    }
    report(state, double(ns) / 1e6 / double(n), best);
}

}  // namespace

// A fixed iteration count replaces the library's search for a suitable one. The reset is
// registered last because it changes the members' points.
BENCHMARK(BM_PromotionGoodsList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PromotionPreview)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PointsHistoryOneMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointsReset)->Unit(benchmark::kMillisecond)->Iterations(3);

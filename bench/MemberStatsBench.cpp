// The reminders, the member follow-up, the members' consumption and the SMS
// send log on the generated shop history with 100,000 members added, their
// front-end purchases of the last fourteen months (about 400 lines a day)
// and 200 logged messages a day. Each prints our figure beside a baseline
// measured in the same run: the raw SQLite API stepping the same rows
// through a prepared statement, every column read and its text decoded as
// the list needs it, and the ratio.

#include "PeriodBench.h"
#include "RawBaseline.h"
#include "ShopHistory.h"
#include "core/Lunar.h"
#include "members/MemberStats.h"
#include "members/Reminders.h"
#include "members/SmsCentre.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

namespace {

// addMembers numbers the ids from M000000 to M099999 and draws each purchase line's member below
// the same limit, so every added line refers to a member that exists. The 425 filled days leave 60
// to spare beyond the 365-day window of BM_ConsumptionOneYear; a longer window needs kDays raised
// with it.
constexpr int kMembers = 100000;
constexpr int kDays = 425;

// The history's last day: "today" of these benches.
QDate lastDay(DbConnection& db)
{
    // The dates are stored as ISO text, so the text maximum is also the latest moment, and the
    // first ten characters are its day. addMembers adds lines up to and including this day and
    // none later, so the answer is the same before and after the fill.
    return QDate::fromString(db.scalar("select max(Date_Time) from StockChange").toString().left(10), "yyyy-MM-dd");
}

void run(sqlite3* h, const char* sql)
{
    // SQLite allocates the message and leaves its release to the caller. On success err stays
    // null, and sqlite3_free does nothing with null.
    char* err = nullptr;
    sqlite3_exec(h, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
}

// Members, their front-end lines and the send log, written straight in (the
// front end and the senders are outside this measurement).
void addMembers(DbConnection& db)
{
    sqlite3* h = db.handle();
    const QDate today = lastDay(db);
    // The fixed seed makes each fill draw the same numbers. All random columns share this one
    // generator, so adding, removing or moving a draw changes every value drawn after it.
    std::mt19937 rnd(7);
    // One transaction spans the whole fill up to the commit below. Without it each insert would be
    // a transaction of its own.
    run(h, "begin");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Sex,M_Birthday,BirState,M_Tel,M_Address,M_Money,"
                       "M_Integral,M_Consume,M_State,Add_RQ,End_Data,End_Rq,M_Bz) values(?1,?2,'HY',?3,'男',?4,?5,?6,'地址',?7,?8,?9,"
                       "?10,'2020-01-01',?11,?12,'')",
                       -1, &st, nullptr);
    for (int i = 0; i < kMembers; ++i) {
        const QByteArray id = QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("会员%1").arg(i).toUtf8();
        const QByteArray type = (i % 3 ? QStringLiteral("金卡") : QStringLiteral("银卡")).toUtf8();
        // Month and day as MM-dd. The day stops at 28, so it exists in every month.
        const QByteArray birthday = QStringLiteral("%1-%2").arg(1 + int(rnd() % 12), 2, 10, QLatin1Char('0')).arg(1 + int(rnd() % 28), 2, 10, QLatin1Char('0')).toUtf8();
        // Every tenth member gets an empty phone, stored below as empty text and not as null.
        const QByteArray tel = i % 10 ? QStringLiteral("13%1").arg(i, 9, 10, QLatin1Char('0')).toUtf8() : QByteArray();
        // Offsets run from -200 to 799 days, so some cards have already ended. The 30 offsets from
        // 0 to 29 fall in the window of BM_FollowUpEnding, about 3% of the members or 3,000 rows.
        const QByteArray end = today.addDays(int(rnd() % 1000) - 200).toString("yyyy-MM-dd").toUtf8();
        // Every seventh member has no last purchase and gets null below; the others bought 0 to
        // 699 days ago. For the 180-day follow-up that means 1/7 + 6/7 × 520/700, or about 78% of
        // the members.
        const QByteArray last = i % 7 ? today.addDays(-int(rnd() % 700)).toString("yyyy-MM-dd 10:00:00").toUtf8() : QByteArray();
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, type.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, birthday.constData(), -1, SQLITE_TRANSIENT);
        // One member in five has the flag 1, whose birthday kBirthdayRaw compares with the lunar
        // date instead of the solar one.
        sqlite3_bind_int(st, 5, i % 5 == 0 ? 1 : 0);
        if (tel.isEmpty()) sqlite3_bind_text(st, 6, "", -1, SQLITE_STATIC);
        else sqlite3_bind_text(st, 6, tel.constData(), -1, SQLITE_TRANSIENT);
        // Amounts go in as integers in ten-thousandths: a draw of 1234 is stored as 12340000.
        sqlite3_bind_int64(st, 7, int64_t(rnd() % 2000) * 10000);
        sqlite3_bind_int64(st, 8, int64_t(rnd() % 500) * 10000);
        sqlite3_bind_int64(st, 9, int64_t(rnd() % 20000) * 10000);
        sqlite3_bind_int(st, 10, i % 50 == 0 ? 1 : 0);
        sqlite3_bind_text(st, 11, end.constData(), -1, SQLITE_TRANSIENT);
        if (last.isEmpty()) sqlite3_bind_null(st, 12);
        else sqlite3_bind_text(st, 12, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A reset keeps the old bindings. Every pass binds all twelve parameters, the null
        // included, so no value carries over from the member before.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    // The purchase lines below pick from these goods by a remainder of the row count, so PartBasic
    // must hold at least one row.
    const ResultSet goods = db.select("select P_ID, P_RetailPrice, Lately_PurchasePrice from PartBasic limit 2000");
    sqlite3_prepare_v2(h,
                       "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,DW_ID,DW_Name,dzl,T_P_Unit,W_Name,U_Name) values"
                       "(?1,1,?2,?3,?4,?5,?6,?7,?8,?9,'个','仓库1','admin')",
                       -1, &st, nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(h, "insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(?1,?2,'生日快乐','','发送完成！','admin',1,'生日提醒')",
                       -1, &log, nullptr);
    // From 424 days back to the last day itself, oldest first: 425 × 400 = 170,000 purchase lines
    // and half as many messages.
    for (int d = kDays - 1; d >= 0; --d) {
        const QDate day = today.addDays(-d);
        for (int k = 0; k < 400; ++k) {
            const int m = int(rnd() % kMembers);
            const int g = int(rnd() % uint32_t(goods.rowCount()));
            // Two successive lines share a document number: k = 0 and 1 give -0000, k = 398 and
            // 399 give -0199. The LS prefix is what the consumption queries select by.
            const QByteArray doc = QStringLiteral("LS%1-%2").arg(day.toString("yyyyMMdd")).arg(k / 2, 4, 10, QLatin1Char('0')).toUtf8();
            // Forty lines to the hour from 9 o'clock, so k = 399 falls at 18:39 and no line leaves
            // its day. The minutes are k % 60 and do not rise steadily: k = 59 is 10:59, k = 60 is
            // 10:00.
            const QByteArray when = QStringLiteral("%1 %2:%3:00").arg(day.toString("yyyy-MM-dd")).arg(9 + k / 40, 2, 10, QLatin1Char('0')).arg(k % 60, 2, 10, QLatin1Char('0')).toUtf8();
            const QByteArray mid = QStringLiteral("M%1").arg(m, 6, 10, QLatin1Char('0')).toUtf8();
            const QByteArray mname = QStringLiteral("会员%1").arg(m).toUtf8();
            const QByteArray pid = goods.at(g, 0).toString().toUtf8();
            sqlite3_bind_text(st, 1, doc.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, pid.constData(), -1, SQLITE_TRANSIENT);
            // The added 10000 is one whole unit, so goods with a retail price of zero still sell
            // at 1.
            sqlite3_bind_int64(st, 3, goods.at(g, 1).toMoney().raw() + 10000);
            sqlite3_bind_int64(st, 4, 10000 * (1 + int64_t(rnd() % 3)));
            sqlite3_bind_int64(st, 5, goods.at(g, 2).toMoney().raw());
            sqlite3_bind_text(st, 6, when.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 7, mid.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 8, mname.constData(), -1, SQLITE_TRANSIENT);
            // Every fourth line carries the rate 0.95, the others 1.
            sqlite3_bind_int64(st, 9, k % 4 ? 10000 : 9500);
            sqlite3_step(st);
            sqlite3_reset(st);
            if (k % 2 == 0) {
                const QByteArray tel = QStringLiteral("13%1").arg(m, 9, 10, QLatin1Char('0')).toUtf8();
                sqlite3_bind_text(log, 1, when.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(log, 2, tel.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(log);
                sqlite3_reset(log);
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_finalize(log);
    // Some repayments due on the last day.
    run(h, "update PJ_CK set HK_Date_Time = (select substr(max(Date_Time),1,10) from StockChange) where rowid % 97 = 0");
    run(h, "commit");
    // ANALYZE gathers the planner's statistics, so it has to come after the rows are in. Our
    // queries and the raw ones run on this same database and plan from the same statistics.
    run(h, "analyze");
}

DbConnection& shop() { return ShopHistory::workingCopy(QStringLiteral("members"), addMembers); }

// Every row of each text with its parameters, every column read and each
// text decoded; the best of three.
double raw(sqlite3* h, const std::vector<RawBaseline::Select>& texts) { return RawBaseline::selects(h, texts, true); }

// Ours is the mean of the iterations, or with `best` their best (against
// the baseline's best), the mean beside.
void measure(benchmark::State& state, const std::function<int()>& ours, double baseline, bool best = false)
{
    // The baseline arrives as a finished number: the caller's raw() is an argument and so has run
    // before the first iteration here.
    QElapsedTimer t;
    int64_t ns = 0, n = 0, least = INT64_MAX;
    int rows = 0;
    for (auto _ : state) {
        t.start();
        rows = ours();
        const int64_t one = t.nsecsElapsed();
        ns += one;
        least = std::min(least, one);
        ++n;
    }
    const double mean = double(ns) / 1e6 / double(std::max<int64_t>(1, n));
    // Without iterations `least` would still be INT64_MAX, hence the test of n. Runs of 4, 6 and 5
    // ms against a baseline of 2 ms give a ratio of 2.5 by the mean and 2 by the best.
    const double ms = best && n ? double(least) / 1e6 : mean;
    // BM_SendLogOneMonth reads this counter after measure() returns, for its old ratio.
    if (best) state.counters["ours_mean_ms"] = mean;
    state.counters["rows"] = rows;
    state.counters["ours_ms"] = ms;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? ms / baseline : 0;
}

// The form of the stored dates, so that text comparison is date comparison. A bare day sorts
// before the same day with a time, which is why ranges use >= on the first day and < on the day
// after the last.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The amount still open is YS_je less the three other sums, null counting as 0: 100 - 60 - 10 - 0
// leaves 30 and the row is listed, while 0 or less drops it. addMembers sets the due date of every
// 97th row to the last day, which gives this query candidates.
const char* const kRepayRaw =
    "select p.id, p.Date_Time, p.C_id, c.C_Name, c.C_Tel, c.C_Linkman, c.C_Address, p.Personnel_Name,"
    " coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0), p.HK_Date_Time, p.bz, p.dj_zt"
    " from PJ_CK p join CustomerBasic c on c.C_id = p.C_id where (p.dj_zt = 1 or p.dj_zt = 4)"
    " and coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0) > 0"
    " and substr(coalesce(p.HK_Date_Time,''),1,10) = ?1";
// Stock is summed per P_ID before it is compared, and a limit of 0 switches its side off. With 5
// in stock, P_StockUp 0 and P_StockDown 10, the goods appear once, as 'd'. Goods without a Stock
// row do not appear.
const char* const kAlarmRaw =
    "with s as (select P_ID, sum(Part_SL) as sl from Stock group by P_ID)"
    " select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, s.sl, b.P_StockUp, b.P_StockDown, 'u', b.Lately_PurchasePrice, b.P_Tm"
    " from s join PartBasic b on b.P_ID = s.P_ID where s.sl > b.P_StockUp and b.P_StockUp <> 0 union all"
    " select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, s.sl, b.P_StockUp, b.P_StockDown, 'd', b.Lately_PurchasePrice, b.P_Tm"
    " from s join PartBasic b on b.P_ID = s.P_ID where s.sl < b.P_StockDown and b.P_StockDown <> 0";
// Each half has the same parameter at both ends of its range, which amounts to equality with one
// day: ?1 is the solar day, ?2 the lunar one.
const char* const kBirthdayRaw =
    "select M_ID, M_Name, 'x', '公历'||M_Birthday, M_Tel, M_Address, M_Bz, M_Money, M_Consume, M_Integral from Member"
    " where BirState = 0 and M_Birthday <> '' and M_Birthday >= ?1 and M_Birthday <= ?1 union all"
    " select M_ID, M_Name, 'x', '农历'||M_Birthday, M_Tel, M_Address, M_Bz, M_Money, M_Consume, M_Integral from Member"
    " where BirState = 1 and M_Birthday >= ?2 and M_Birthday <= ?2";

// The three lists count as one figure on both sides, so a change in the ratio does not tell which
// list moved. "Today" is the history's last day and not the clock's, since the due dates and the
// card ends were laid out around it.
void BM_RemindersOpening(benchmark::State& state)
{
    DbConnection& db = shop();
    const QDate today = lastDay(db);
    measure(
        state,
        [&] {
            return Reminders::repayments(db, Reminders::Repayment::Today, 0, today).rowCount() +
                   Reminders::stockAlarms(db, Reminders::Alarm::All, QString()).rowCount() +
                   Reminders::birthdays(db, 0, today).rowCount();
        },
        raw(db.handle(), {{kRepayRaw, {day(today)}}, {kAlarmRaw, {}},
                          {kBirthdayRaw, {today.toString("MM-dd"), LunarDateFormat(1, today)}}}));
}

const char* const kFollowUpColumns =
    "select M_ID, M_Name, End_Rq, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday,"
    " End_Data, M_Tel, M_Credentials, M_Address, M_Bz from Member where ";

// 会员消费跟踪 over half a year: most members of the history are listed.
void BM_FollowUpNoPurchase(benchmark::State& state)
{
    DbConnection& db = shop();
    const QDate today = lastDay(db);
    // Null means no purchase at all and is listed too. The cut-off day itself is included: with a
    // last day of 2024-07-01 it is 2024-01-03.
    const QByteArray sql = QByteArray(kFollowUpColumns) + "(End_Rq is null or substr(End_Rq,1,10) <= ?1)";
    measure(
        state, [&] { return MemberStats::followUp(db, MemberStats::FollowUp::NoPurchase, 180, Money(), today).rowCount(); },
        raw(db.handle(), {{sql.constData(), {day(today.addDays(-180))}}}));
}

// 会员到期跟踪 over the next 30 days.
void BM_FollowUpEnding(benchmark::State& state)
{
    DbConnection& db = shop();
    const QDate today = lastDay(db);
    // The end is exclusive and the start inclusive, so the window is today and the 29 days after
    // it. ?1 is the later date; the parameters below follow that order.
    const QByteArray sql = QByteArray(kFollowUpColumns) + "End_Data < ?1 and End_Data >= ?2";
    measure(
        state, [&] { return MemberStats::followUp(db, MemberStats::FollowUp::Ending, 30, Money(), today).rowCount(); },
        raw(db.handle(), {{sql.constData(), {day(today.addDays(30)), day(today)}}}));
}

// mmul is not built into SQLite, so this text needs a connection where it is registered; the
// benches pass the handle of the connection our own queries use.
const char* const kDetailRaw =
    "select s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.P_ID, b.P_Name, s.T_P_Unit, s.Dj, s.dzl, mmul(s.Dj, s.dzl), s.Sl,"
    " mmul(mmul(s.Dj, s.Sl), s.dzl) from StockChange s left join PartBasic b on b.P_ID = s.P_ID"
    " where s.id like 'LS%' and s.DW_ID <> '' and s.Date_Time >= ?1 and s.Date_Time < ?2 order by s.Date_Time desc";
const char* const kSummaryRaw =
    "select s.DW_ID, s.DW_Name, sum(s.Sl), sum(mmul(mmul(s.Sl, s.Dj), s.dzl)), sum(mmul(s.Cb, s.Sl)),"
    " sum(mmul(mmul(s.Dj, s.dzl) - s.Cb, s.Sl)) from StockChange s left join PartBasic b on b.P_ID = s.P_ID"
    " where s.id like 'LS%' and s.DW_ID <> '' and s.Date_Time >= ?1 and s.Date_Time < ?2 group by s.DW_ID, s.DW_Name";

// Both ends of the period count, hence 1 - days: 30 days start 29 days before the last. The raw
// queries take the day after `to` as their exclusive end. Of the added lines a month covers 12,000
// and a year 146,000.
void consumption(benchmark::State& state, int days)
{
    DbConnection& db = shop();
    const QDate to = lastDay(db), from = to.addDays(1 - days);
    MemberStats::Period p{from, to, QString(), QString()};
    measure(
        state,
        [&] { return MemberStats::consumptionDetail(db, p).rowCount() + MemberStats::consumptionSummary(db, p).rowCount(); },
        raw(db.handle(), {{kDetailRaw, {day(from), day(to.addDays(1))}}, {kSummaryRaw, {day(from), day(to.addDays(1))}}}));
}

void BM_ConsumptionOneMonth(benchmark::State& state) { consumption(state, 30); }
void BM_ConsumptionOneYear(benchmark::State& state) { consumption(state, 365); }

void BM_SendLogOneMonth(benchmark::State& state)
{
    DbConnection& db = shop();
    // Thirty days with both ends, which is 6,000 of the added messages.
    const QDate to = lastDay(db), from = to.addDays(-29);
    const std::vector<RawBaseline::Select> log{{"select id, Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record"
                                                " where Date_Time >= ?1 and Date_Time < ?2 order by id desc",
                                                {day(from), day(to.addDays(1))}}};
    // Texts decoded, the id and count read as the numbers they are. A
    // figure of a few milliseconds on a loaded machine: the best of 15
    // against our best of 20.
    double base = 1e18;
    for (int i = 0; i < 5; ++i) base = std::min(base, RawBaseline::shown(db.handle(), log));
    measure(state, [&] { return SmsCentre::sendLog(db, from, to, QString()).rowCount(); }, base, true);
    // The earlier baseline read the numbers through their text form.
    const double old = raw(db.handle(), log);
    state.counters["old_baseline_ms"] = old;
    // This must follow measure(), which sets ours_mean_ms when called with best = true.
    state.counters["old_ratio"] = old > 0 ? state.counters["ours_mean_ms"] / old : 0;  // as it was figured: our mean
}

}  // namespace

BENCHMARK(BM_RemindersOpening)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FollowUpNoPurchase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FollowUpEnding)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConsumptionOneMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ConsumptionOneYear)->Unit(benchmark::kMillisecond)->Iterations(3);
// These 20 iterations are the "best of 20" that is set against the baseline's best; changing the
// count shifts that balance.
BENCHMARK(BM_SendLogOneMonth)->Unit(benchmark::kMillisecond)->Iterations(20);

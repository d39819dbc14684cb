// Members on the generated shop history with 100,000 members added through
// the member services (joining fees and points, top-ups, and POS sales paid
// in part from the card through p_SavePOSCK): the member list of all
// members, a name fragment search, a month of top-up records, and one
// top-up posting. Each prints, beside our figure, a baseline measured in the
// same run with the raw SQLite API doing the least work the job needs, and
// the ratio of the two.

#include "RawBaseline.h"
#include "ShopHistory.h"
#include "members/Members.h"
#include "members/TopUp.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kMembers = 100000;
const QDate kFirst(2024, 1, 1);

QString memberId(int i) { return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')); }

// The members, their fees, top-ups and POS sales, made through the services
// inside one transaction of the caller (each posting is then a savepoint).
void addMembers(DbConnection& db)
{
    db.execute(QStringLiteral("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无')"),
               {Money(1), Money(10)});
    db.begin();
    const QStringList surnames{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈")};
    for (int i = 0; i < kMembers; ++i) {
        Members::MemberInput m;
        m.id = memberId(i);
        m.name = surnames[i % 5] + QStringLiteral("会员%1").arg(i);
        m.type = QStringLiteral("普通会员");
        m.tel = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        m.joined = kFirst.addDays(i % 365);
        m.sex = QStringLiteral("男");
        m.money = i % 4 == 0 ? Money(100) : Money();
        m.points = i % 3 == 0 ? 20 : 0;
        const QDateTime at(m.joined, QTime(9, 0));
        Members::saveMember(db, m, true, Members::editorFee(Money(90), QStringLiteral("现金")), QStringLiteral("admin"), QString(), at);
        if (i % 2 == 0) {
            TopUp::Payment p;
            p.memberId = m.id;
            p.received = Money(200);
            p.bonus = Money(10);
            p.settlement = QStringLiteral("现金");
            p.operatorName = QStringLiteral("admin");
            TopUp::postTopUp(db, p, QDateTime(kFirst.addDays((i * 7) % 365), QTime(10, i % 60)));
        }
        if (i % 5 == 0)
            db.run(QStringLiteral("exec p_SavePOSCK :id,:Date_Time,:C_id,:C_Name,:W_Name,:InvoiceNO,:YS_je,:SS_je,:YH_je,:Personnel_Name,:bz,"
                                  ":dj_zt,:Settlement,:SS,:sm,:HK_Date_Time,:YH,:FK_xj,:FK_czk,:FK_xyk,:FK_djq,:U_Name,:XS_CB,:Chain_ID,:th_id,"
                                  ":bcjf,:FK_JF,:XF_JF,:Temp_id"),
                   {QStringLiteral("LSM%1").arg(i), QStringLiteral("2024-06-01 11:00:00"), m.id, m.name, QStringLiteral("仓库1"),
                    QString(), Money(50), Money(50), Money(), QString(), QString(), 0, QStringLiteral("现金"), Money(50), QString(),
                    QString(), Money(), Money(30), Money(20) < m.money ? Money(20) : Money(), Money(), Money(),
                    QStringLiteral("admin"), Money(), QString(), QString(), 0, Money(), 0, QString()});
    }
    db.commit();
}

DbConnection& history() { return ShopHistory::workingCopy(QStringLiteral("members"), addMembers); }

using RawBaseline::report;

double raw(sqlite3* h, const char* sql, const QStringList& params, bool decode = false)
{
    return RawBaseline::selects(h, {{sql, params}}, decode);
}

template <typename F>
double timed(benchmark::State& state, F&& f)
{
    return RawBaseline::timedMean(state, std::forward<F>(f));
}

void BM_MemberListAll(benchmark::State& state)
{
    DbConnection& db = history();
    int rows = 0;
    const double ours = timed(state, [&] { rows = Members::search(db, QString(), QString(), true).rowCount(); });
    state.counters["rows"] = rows;
    const QByteArray sql =
        (QStringLiteral("select ") + QLatin1String(Members::kListColumns) + QStringLiteral(" from Member where M_ID <> '' order by rowid")).toUtf8();
    // The list shows every text it reads, so the least it can do is to read
    // the bytes and decode each text: that is the baseline of the ratio.
    // Reading the bytes alone is printed beside it (bytes_baseline_ms, and
    // bytes_ratio against it).
    const double bytes = raw(db.handle(), sql.constData(), {});
    report(state, ours, raw(db.handle(), sql.constData(), {}, true));
    state.counters["bytes_baseline_ms"] = bytes;
    state.counters["bytes_ratio"] = bytes > 0 ? ours / bytes : 0;
}

void BM_MemberNameFragment(benchmark::State& state)
{
    DbConnection& db = history();
    int rows = 0;
    const QString fragment = QStringLiteral("会员1234");
    const double ours = timed(state, [&] { rows = Members::search(db, fragment, QString(), false).rowCount(); });
    state.counters["rows"] = rows;
    const QString p = QLatin1Char('%') + fragment + QLatin1Char('%');
    report(state, ours,
           raw(db.handle(),
               "select M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday, End_Data, M_Tel,"
               " M_Credentials, M_Address, M_Bz from Member where M_ID <> '' and (M_ID like ?1 or M_Name like ?1 or M_NameShort like ?1 or M_Tel like ?1)"
               " and M_State = 0 order by rowid",
               {p}));
}

void BM_TopUpRecordsOneMonth(benchmark::State& state)
{
    DbConnection& db = history();
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    int rows = 0;
    const double ours = timed(state, [&] { rows = TopUp::records(db, from, to, QString()).rowCount(); });
    state.counters["rows"] = rows;
    report(state, ours,
           raw(db.handle(),
               "select m.M_ID, b.M_Name, m.M_DataTime, m.M_M_Money, m.M_Yh_Money, m.M_M_Money + m.M_Yh_Money, m.Settlement, m.U_Name,"
               " m.M_M_bz from M_Money m join Member b on b.M_ID = m.M_ID where m.M_DataTime >= ?1 and m.M_DataTime < ?2"
               " order by m.M_DataTime",
               {from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}));
}

// The least a durable top-up needs: the card credited and its record, in
// one BEGIN IMMEDIATE ... COMMIT.
double rawTopUp(sqlite3* h, const QString& id, int64_t credited)
{
    QElapsedTimer t;
    t.start();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(h, "update Member set M_Money = coalesce(M_Money,0) + ?1 where M_ID = ?2", -1, &up, nullptr);
    const QByteArray key = id.toUtf8();
    sqlite3_bind_int64(up, 1, credited);
    sqlite3_bind_text(up, 2, key.constData(), int(key.size()), SQLITE_STATIC);
    sqlite3_step(up);
    sqlite3_finalize(up);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,Settlement,dqje) values(?1,'2024-12-01 10:00:00',?2,0,'admin','现金',0)",
                       -1, &ins, nullptr);
    sqlite3_bind_text(ins, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(ins, 2, credited);
    sqlite3_step(ins);
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_TopUpPosting(benchmark::State& state)
{
    DbConnection& db = history();
    // The log of the members just added is folded first, so that neither
    // figure pays for it.
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    for (int k = 0; k < 5; ++k) rawTopUp(db.handle(), memberId(k), 10000);
    int i = 0;
    const double ours = timed(state, [&] {
        TopUp::Payment p;
        p.memberId = memberId(++i * 97 % kMembers);
        p.received = Money(50);
        p.settlement = QStringLiteral("现金");
        p.operatorName = QStringLiteral("admin");
        if (!TopUp::postTopUp(db, p, QDateTime(QDate(2024, 12, 1), QTime(10, 0))).posted) state.SkipWithError("not posted");
    });
    double best = 1e18;
    for (int k = 0; k < 20; ++k) best = std::min(best, rawTopUp(db.handle(), memberId(k * 89 % kMembers), 500000));
    report(state, ours, best);
}

}  // namespace

BENCHMARK(BM_MemberListAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MemberNameFragment)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TopUpRecordsOneMonth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TopUpPosting)->Unit(benchmark::kMillisecond)->Iterations(20);

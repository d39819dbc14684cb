/*
 * Builds the read-only member queries with BoundQuery, which collects the SQL text and its values
 * together until select() runs them. Both consumption queries share memberLines for their source
 * and filters, so the detail and the summary start from the same lines.
 */
#include "MemberStats.h"

#include "db/BoundQuery.h"

namespace MemberStats {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The front end's member lines of the period, the member text applied.
void memberLines(BoundQuery& q, const Period& p)
{
    // The left join keeps sales lines whose goods are not in PartBasic; their b columns are null.
    q.sql(S(" from StockChange s left join PartBasic b on b.P_ID = s.P_ID where s.id like 'LS%' and s.DW_ID <> ''"));
    q.period(S("s.Date_Time"), p.from, p.to);
    q.contains({S("s.DW_ID"), S("s.DW_Name")}, p.member);
}

}  // namespace

ResultSet followUp(DbConnection& db, FollowUp which, int days, Money amount, const QDate& today)
{
    BoundQuery q(S("select M_ID, M_Name, End_Rq, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday,"
                   " End_Data, M_Tel, M_Credentials, M_Address, M_Bz from Member where "));
    switch (which) {
    case FollowUp::NoPurchase:
        // Only the date part of End_Rq is compared. With 30 days on 2025-03-31 the limit is
        // 2025-03-01, that day included.
        q.sql(S("(End_Rq is null or substr(End_Rq,1,10) <= %1)").arg(q.bind(Value(today.addDays(-days)))));
        break;
    case FollowUp::Ending: {
        // Bound in a statement of its own, as C++ does not fix the order in which one call's
        // arguments are evaluated.
        const QString end = q.bind(Value(today.addDays(days)));
        q.sql(S("End_Data < %1 and End_Data >= %2").arg(end, q.bind(Value(today))));
        break;
    }
    case FollowUp::LowBalance: q.sql(S("M_Money <= %1").arg(q.bind(Value(amount)))); break;
    }
    return q.select(db);
}

ResultSet consumptionDetail(DbConnection& db, const Period& p)
{
    // For Dj 10, dzl 0.8 and Sl 3, zhj is 8 and zje 24.
    BoundQuery q(S("select s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.P_ID, b.P_Name, s.T_P_Unit, s.Dj as dj, s.dzl,"
                   " mvalue(mmul(s.Dj, s.dzl)) as zhj, s.Sl as sl, mvalue(mmul(mmul(s.Dj, s.Sl), s.dzl)) as zje"));
    memberLines(q, p);
    q.contains({S("s.P_ID"), S("b.P_Name"), S("b.P_NameShort")}, p.goods);
    q.sql(S(" order by s.Date_Time desc"));
    return q.select(db);
}

ResultSet consumptionSummary(DbConnection& db, const Period& p)
{
    // With Cb 5 on the same line, xscb is 15 and lr is (8 - 5) * 3 = 9.
    BoundQuery q(S("select s.DW_ID, s.DW_Name, mvalue(sum(s.Sl)) as xssl, mvalue(sum(mmul(mmul(s.Sl, s.Dj), s.dzl))) as xsje,"
                   " mvalue(sum(mmul(s.Cb, s.Sl))) as xscb, mvalue(sum(mmul(mmul(s.Dj, s.dzl) - s.Cb, s.Sl))) as lr"));
    memberLines(q, p);
    q.sql(S(" group by s.DW_ID, s.DW_Name"));
    return q.select(db);
}

}  // namespace MemberStats

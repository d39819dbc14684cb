/*
 * Adds up the figures of the takings reports per day, per month or for a whole shift, and sends a
 * summary to the owner by SMS. A Scope built by days, months or shift fixes the bounds, the
 * filters and the length of the date prefix used as grouping key. takings runs one query each over
 * movements, outbound documents and member top-ups, and merges them by that key into shared rows.
 * smsText turns such a row into the message that sendOwnerSms sends and records.
 */
#include "Takings.h"

#include "devices/SmsSend.h"

#include <QDebug>
#include <map>

namespace Takings {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The conditions of a table whose date column is `date`: :v0 / :v1 the
// bounds, then the warehouse and the operator when set.
QString where(const Scope& s, const char* date, bool byWarehouse, Params& p)
{
    // Refills `p` from scratch, so the caller can reuse one Params for several queries.
    p = {s.lo, s.hi};
    QString w = QStringLiteral(" where %1 >= :v0 and %1 %2 :v1").arg(QLatin1String(date), s.hiIncluded ? S("<=") : S("<"));
    if (byWarehouse && !s.warehouse.isEmpty()) {
        // The placeholder takes its number from the size before the value is appended. With both
        // filters set they become :v2 and :v3; without a warehouse the operator gets :v2.
        w += QStringLiteral(" and W_Name = :v%1").arg(p.size());
        p.emplace_back(s.warehouse);
    }
    if (!s.operatorName.isEmpty()) {
        w += QStringLiteral(" and U_Name = :v%1").arg(p.size());
        p.emplace_back(s.operatorName);
    }
    return w;
}

QString key(const Scope& s, const char* date)
{
    // Length 10 cuts "2024-05-17 09:30:00" to "2024-05-17" and length 7 to "2024-05". Length 0
    // gives every record the same empty key, hence one group.
    return s.keyLength > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(QLatin1String(date)).arg(s.keyLength) : S("''");
}

}  // namespace

Scope days(const QDate& from, const QDate& to, const QString& warehouse)
{
    Scope s;
    s.lo = from.toString(S("yyyy-MM-dd"));
    // The upper bound is the day after `to` and is excluded. For 2024-05-31 it is "2024-06-01", so
    // a record at "2024-05-31 23:59:59" is still counted.
    s.hi = to.addDays(1).toString(S("yyyy-MM-dd"));
    s.keyLength = 10;
    s.warehouse = warehouse;
    return s;
}

Scope months(const QDate& from, const QDate& to, const QString& warehouse)
{
    Scope s;
    // Only year and month of the two dates matter: 2024-01-20 to 2024-02-03 gives "2024-01" up to
    // but not including "2024-03".
    s.lo = from.toString(S("yyyy-MM"));
    s.hi = QDate(to.year(), to.month(), 1).addMonths(1).toString(S("yyyy-MM"));
    s.keyLength = 7;
    s.warehouse = warehouse;
    return s;
}

Scope shift(const QDateTime& from, const QDateTime& to, const QString& operatorName)
{
    Scope s;
    s.lo = from.toString(S("yyyy-MM-dd hh:mm:ss"));
    s.hi = to.toString(S("yyyy-MM-dd hh:mm:ss"));
    // A shift ends at an exact second, and a record stamped with that second still belongs to it.
    s.hiIncluded = true;
    s.operatorName = operatorName;
    return s;
}

std::vector<Row> takings(DbConnection& db, const Scope& scope)
{
    // Ordered by key, so the rows come out in date order. A key exists once any of the three
    // queries returns it; periods without records have no row.
    std::map<QString, Row> rows;
    const auto rowOf = [&](const QString& k) -> Row& {
        Row& r = rows[k];
        r.key = k;
        return r;
    };
    Params p;
    // Movement lines: one pass, a sum a figure.
    {
        const QString w = where(scope, "Date_Time", true, p);
        // The three helpers differ in sign and discount. For Dj 10, Sl -2 and dzl 0.8, `plain`
        // gives -20, `absolute` 20, and `factored` -16, or 16 with abs set.
        const auto plain = [](int zt) { return QStringLiteral("mvalue(sum(case when Zt = %1 then mmul(Dj, Sl) else 0 end))").arg(zt); };
        const auto absolute = [](int zt) {
            return QStringLiteral("mvalue(sum(case when Zt = %1 then mmul(Dj, abs(Sl)) else 0 end))").arg(zt);
        };
        // A line without a discount factor is at its full price.
        const auto factored = [&](int zt, bool abs) {
            return QStringLiteral("mvalue(sum(case when Zt = %1 then coalesce(mmul(mmul(Dj, %2), dzl), mmul(Dj, %2)) else 0 end))")
                .arg(zt)
                .arg(abs ? S("abs(Sl)") : S("Sl"));
        };
        // Lines with Zt 6 are valued in two ways: those with wx_zt 1 take the stored ze, and the
        // rest, including a null wx_zt, take the product with its factor.
        const QString wx = S("mvalue(sum(case when Zt = 6 and wx_zt = 1 then coalesce(ze, 0)"
                             " when Zt = 6 then coalesce(mmul(mmul(Dj, Sl), dzl), mmul(Dj, Sl)) else 0 end))");
        // The order of the sums must match the pointer list below, which assigns them by position.
        // "group by 1" groups on the key column.
        const QString sql = S("select ") + key(scope, "Date_Time") + S(" as k, ") + plain(1) + S(", ") + plain(2) + S(", ") + plain(3)
                            + S(", ") + plain(8) + S(", ") + plain(10) + S(", ") + factored(4, false) + S(", ") + factored(5, false)
                            + S(", ") + absolute(7) + S(", ") + absolute(9) + S(", ") + factored(7, true) + S(", ")
                            + factored(9, true) + S(", ") + plain(9) + S(", ") + wx + S(" from StockChange") + w + S(" group by 1");
        const ResultSet rs = db.select(sql, p);
        for (int i = 0; i < rs.rowCount(); ++i) {
            Row& r = rowOf(rs.at(i, 0).toString());
            // Column 0 holds the key, so entry c is read from column c + 1. A new figure needs a
            // sum, a pointer and a higher loop limit together.
            Money* f[] = {&r.qcjz, &r.jhrk, &r.cgth, &r.dbrk, &r.byrk, &r.xsck, &r.xsth, &r.dbck, &r.bsck, &r.dbckDzl, &r.bsckDzl, &r.bs, &r.wx};
            for (int c = 0; c < 13; ++c) *f[c] = rs.at(i, c + 1).toMoney();
        }
    }
    // Outbound documents of every kind.
    {
        const QString w = where(scope, "Date_Time", true, p);
        // Each term has its own coalesce, because one null would make the whole difference null
        // and drop that document from the sum. With YS_je 100, SS_je 60, YH_je 5 and YFK_JE 10, 25
        // goes to qk. The total cost takes in every dj_zt, while the last two sums cover only 1
        // and 4, and 2.
        const QString sql =
            S("select ") + key(scope, "Date_Time")
            + S(" as k, mvalue(sum(coalesce(YS_je,0))), mvalue(sum(coalesce(XS_CB,0))), mvalue(sum(coalesce(YH_je,0))),"
                " mvalue(sum(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) - coalesce(YFK_JE,0))),"
                " mvalue(sum(coalesce(FK_xj,0))), mvalue(sum(coalesce(FK_czk,0))), mvalue(sum(coalesce(FK_xyk,0))),"
                " mvalue(sum(coalesce(FK_djq,0))), mvalue(sum(coalesce(FK_JF,0))),"
                " mvalue(sum(case when dj_zt in (1,4) then coalesce(XS_CB,0) else 0 end)),"
                " mvalue(sum(case when dj_zt = 2 then coalesce(XS_CB,0) else 0 end)) from PJ_CK")
            + w + S(" group by 1");
        const ResultSet rs = db.select(sql, p);
        for (int i = 0; i < rs.rowCount(); ++i) {
            Row& r = rowOf(rs.at(i, 0).toString());
            // Same positional rule as above, here with eleven sums.
            Money* f[] = {&r.ys, &r.cb, &r.yh, &r.qk, &r.xj, &r.czk, &r.xyk, &r.djq, &r.jf, &r.cbSale, &r.cbReturn};
            for (int c = 0; c < 11; ++c) *f[c] = rs.at(i, c + 1).toMoney();
        }
    }
    // Member top-ups: no warehouse.
    {
        // Passing false leaves out the warehouse condition, so a report limited to one warehouse
        // still shows the top-ups of all; the operator filter still applies.
        const QString w = where(scope, "M_DataTime", false, p);
        const ResultSet rs = db.select(
            S("select ") + key(scope, "M_DataTime") + S(" as k, mvalue(sum(coalesce(M_M_Money,0))) from M_Money") + w + S(" group by 1"), p);
        for (int i = 0; i < rs.rowCount(); ++i) rowOf(rs.at(i, 0).toString()).hyjf = rs.at(i, 1).toMoney();
    }
    // Guarantees the single row of an ungrouped scope even when no query returned anything. A null
    // QString equals an empty one as a map key, so an existing row is reused.
    if (scope.keyLength == 0) rowOf(QString());
    std::vector<Row> out;
    out.reserve(rows.size());
    for (auto& [k, r] : rows) out.push_back(r);
    return out;
}

QString smsText(const Row& r, bool monthly)
{
    const auto f = [](Money m) { return m.format(2); };
    // `monthly` changes only the wording; the period and the figures come from the row, which must
    // have been built with the matching scope.
    return (monthly ? S("(营业月报表)日期:") : S("(营业日报表)日期:")) + r.key + S("入库金额:") + f(r.rk()) + S("出库金额:") + f(r.ck())
           + S("销售金额:") + f(r.xs()) + S("销售成本:") + f(r.cb) + S("销售欠款:") + f(r.qk) + S("会员交费:") + f(r.hyjf)
           + (monthly ? S("当月利润:") : S("当日利润:")) + f(r.lr()) + (monthly ? S("当月营业额:") : S("当日营业额:")) + f(r.yyzz());
}

QString ownerPhones(DbConnection& db) { return db.scalar(S("select Tel from Sys_Setup")).toString(); }

void setOwnerPhones(DbConnection& db, const QString& text)
{
    // Has no where clause, so each row of Sys_Setup gets the same text and ownerPhones reads it
    // back from whichever row comes first.
    db.execute(S("update Sys_Setup set Tel = :v0"), {text.trimmed()});
}

QString sendOwnerSms(DbConnection& db, const QString& text, const QString& numbers, const QString& operatorName,
                     const QDateTime& now)
{
    const QString tel = numbers.trimmed();
    const QString body = text.trimmed();
    QString result;
    // Sending comes before the record, because the row stores the result text in zt.
    SMS_Send(tel, body, result);
    // By now the message has been handed over, so a failed insert is only logged and the caller
    // still receives the result of the sending.
    try {
        db.execute(S("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(:v0,:v1,:v2,null,:v3,:v4,1,:v5)"),
                   {now.toString(S("yyyy-MM-dd hh:mm:ss")), tel, body, result, operatorName, S("给老板发短信")});
    } catch (const std::exception& e) {
        qWarning() << "owner message: the SMS_Record row was not written:" << e.what();
    }
    return result;
}

}  // namespace Takings

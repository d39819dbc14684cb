/*
 * Posts, changes, deletes and lists the money movements that are not sales or purchases: income
 * and expense records in Fy_Sr_jl, and deposits, withdrawals and transfers in Xj_Yh_jl. Each
 * posting goes the same way: check the input, check the operator's right, then inside Posting::run
 * lock the accounts, check the stored data again and write. A Refused thrown inside the run breaks
 * it off, and the result's `posted` tells the caller whether it went through. The statement
 * functions read both tables together with the purchase, sale and member payment tables.
 */
#include "MoneyRecords.h"

#include "db/AccountBalance.h"
#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "session/Rights.h"

namespace MoneyRecords {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

using Posting::Refused;

// Year, month and day at fixed width make the text sort by time, which the period comparisons and
// the sorts by rq depend on.
QString day(const QDate& d) { return d.toString(S("yyyy-MM-dd")); }
QString stamp(const QDateTime& t) { return t.toString(S("yyyy-MM-dd hh:mm:ss")); }
// The picked date with the time of day of `now`.
QString dateNow(const QDate& d, const QDateTime& now) { return day(d) + QLatin1Char(' ') + now.time().toString(S("hh:mm:ss")); }

// Called inside the posting's run, next to the change it describes.
void writeLog(DbConnection& db, const QString& op, const QString& text, const QDateTime& now)
{
    db.execute(S("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"), {stamp(now), op, text});
}

// A null first column would look like a missing row, so the queries handed in select the constant
// 1.
bool exists(DbConnection& db, const QString& sql, const Params& p) { return !db.scalar(sql, p).isNull(); }

bool accountExists(DbConnection& db, const QString& name)
{
    return exists(db, S("select 1 from Settlement where Settlement = :v0"), {name});
}
// A null Personnel_Stop counts as not stopped.
bool employeeActive(DbConnection& db, const QString& name)
{
    return exists(db, S("select 1 from PersonnelBasic where Personnel_Name = :v0 and coalesce(Personnel_Stop,0) = 0"), {name});
}

// A period of days as an index can serve it: from <= rq < the day after to.
Params period(const QDate& from, const QDate& to) { return {day(from), day(to.addDays(1))}; }

}  // namespace

// The texts are static, so the returned reference stays valid. A kind other than Expense gets the
// income texts.
const KindTexts& texts(Kind k)
{
    static const KindTexts expense{S("费用"),         S("费用名称不能为空，请选择！"), S("付款方式不能为空，请选择！"),
                                   S("修改费用支出"), S("是否要删除该费用支出记录?"),   1, 5, 6};
    static const KindTexts income{S("收入"),         S("收入名称不能为空，请选择！"), S("收款方式不能为空，请选择！"),
                                  S("修改其它收入"), S("是否要删除该其它收入记录?"),   2, 7, 8};
    return k == Expense ? expense : income;
}

QString emptyEmployeeText() { return S("经办人不能为空，请选择！"); }

// The first failing field decides the message, in the order item, employee, account.
QString checkRecord(const Record& r)
{
    const KindTexts& t = texts(r.kind);
    if (r.item.trimmed().isEmpty()) return t.emptyItem;
    if (r.employee.trimmed().isEmpty()) return emptyEmployeeText();
    if (r.account.trimmed().isEmpty()) return t.emptyAccount;
    return {};
}

// An id of 0 means a new record, any other id an edit. Both pass the same checks, but they need
// different rights and store the balance in a different order.
PostResult saveRecord(DbConnection& db, const Record& r, const QDateTime& now)
{
    PostResult out;
    const KindTexts& t = texts(r.kind);
    out.refusal = checkRecord(r);
    if (!out.refusal.isEmpty()) return out;
    if (!Rights::postingAllowed(db, r.operatorName, Rights::MoneyFlow, r.id == 0 ? t.addRight : t.editRight, out)) return out;
    // The user picks just a day; the current time is added, so an edit also gives the record a new
    // time of day.
    const QString rq = dateNow(r.date, now);
    const bool done = Posting::run(db, out, [&] {
        Posting::lockAccounts(db, {r.account});
        // The names were picked from lists that may be outdated by now, so they are looked up
        // again inside the run. A name that has vanished is reported with the text for an empty
        // field, asking the user to choose again.
        if (!exists(db, S("select 1 from Fy_Sr where mc = :v0 and zt = :v1"), {r.item, t.itemWord})) throw Refused(t.emptyItem);
        if (!employeeActive(db, r.employee)) throw Refused(emptyEmployeeText());
        if (!accountExists(db, r.account)) throw Refused(t.emptyAccount);
        if (r.id == 0) {
            // The row is not written yet, so its effect is handed over as a signed change: an
            // expense of 30.00 passes -30.00, an income of 30.00 passes 30.00. The column je
            // itself stores the amount as entered, and zt tells the direction.
            const Money dqje = AccountBalance::Getdqje(db, r.account, r.kind == Expense ? -r.amount : r.amount);
            db.execute(S("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name,dqje)"
                         " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                       {r.item, r.amount, rq, r.employee, r.account, r.remark, int(r.kind), r.operatorName, dqje});
            return;
        }
        // The account the record named before is taken too.
        const Value before = db.scalar(S("select Settlement from Fy_Sr_jl where id = :v0 and zt = :v1"), {r.id, int(r.kind)});
        // A null scalar can mean a missing record or one without an account; the second query
        // tells them apart, and only the missing one is refused.
        if (before.isNull() && !exists(db, S("select 1 from Fy_Sr_jl where id = :v0 and zt = :v1"), {r.id, int(r.kind)}))
            throw Refused(S("该记录已经不存在！"));
        Posting::lockAccounts(db, {before.toString(), r.account});
        // U_Name is left alone, so the record keeps the operator who entered it; the editor
        // appears in the log.
        db.execute(S("update Fy_Sr_jl set mc=:v0, je=:v1, rq=:v2, Personnel_Name=:v3, Settlement=:v4, bz=:v5 where id=:v6"),
                   {r.item, r.amount, rq, r.employee, r.account, r.remark, r.id});
        // Read after the update, when the row already carries the new account and amount, so no
        // change is handed over as it is for a new record.
        db.execute(S("update Fy_Sr_jl set dqje=:v0 where id=:v1"), {AccountBalance::Getdqje(db, r.account), r.id});
        writeLog(db, r.operatorName, t.editLog, now);
        out.useLog = t.editLog;
    });
    out.posted = done;
    return out;
}

PostResult deleteRecord(DbConnection& db, Kind kind, qint64 id, const QString& operatorName, const QDateTime& now)
{
    PostResult out;
    const KindTexts& t = texts(kind);
    if (!Rights::postingAllowed(db, operatorName, Rights::MoneyFlow, t.deleteRight, out)) return out;
    const bool done = Posting::run(db, out, [&] {
        // Read before the delete, because the log text needs the item and amount and the lock
        // needs the account. Asking for the kind as well refuses an id that belongs to the other
        // kind.
        const ResultSet row = db.select(S("select mc, je, Settlement from Fy_Sr_jl where id = :v0 and zt = :v1"), {id, int(kind)});
        if (row.isEmpty()) throw Refused(S("该记录已经不存在！"));
        Posting::lockAccounts(db, {row.at(0, 2).toString()});
        db.execute(S("delete from Fy_Sr_jl where id = :v0"), {id});
        const QString log = kind == Expense ? S("删除费用支出:[费用名称") + row.at(0, 0).toString() + S("];[付款金额")
                                            : S("删除其它收入:[收入名称") + row.at(0, 0).toString() + S("];[收款金额");
        out.useLog = log + row.at(0, 1).toMoney().toString() + S("元]");
        writeLog(db, operatorName, out.useLog, now);
    });
    out.posted = done;
    // The text was set inside the run, so a posting that did not complete must not hand it to the
    // caller.
    if (!done) out.useLog.clear();
    return out;
}

ResultSet recordSummary(DbConnection& db, Kind kind, const QDate& from, const QDate& to, const QString& item)
{
    // The upper bound is the day after `to`, exclusive: for a single day the range runs from that
    // day to the next, which includes a record at 23:59:59.
    Params p = period(from, to);
    p.emplace_back(int(kind));
    QString sql = S("select mc, mvalue(sum(je)) as zje from Fy_Sr_jl where rq >= :v0 and rq < :v1 and zt = :v2");
    // The parameters are numbered by position, so the item must be added after the kind to become
    // :v3. An empty item means all items of the kind.
    if (!item.isEmpty()) {
        sql += S(" and mc = :v3");
        p.emplace_back(item);
    }
    return db.select(sql + S(" group by mc"), p);
}

ResultSet recordDetail(DbConnection& db, Kind kind, const QDate& from, const QDate& to, const QString& item)
{
    Params p = period(from, to);
    p.emplace_back(int(kind));
    QString sql = S("select id, mc, rq, je, Personnel_Name, Settlement, bz, zt, U_Name, dqje from Fy_Sr_jl"
                    " where rq >= :v0 and rq < :v1 and zt = :v2");
    if (!item.isEmpty()) {
        sql += S(" and mc = :v3");
        p.emplace_back(item);
    }
    // Newest first; the id settles the order of records with the same second.
    return db.select(sql + S(" order by rq desc, id desc"), p);
}

// ---------------------------------------------------------------------------

QString checkMovement(const Movement& m)
{
    // Also run by saveMovement, so a caller that skips the check gets the same message as a
    // refusal.
    if (m.account.trimmed().isEmpty()) return S("账户名称不能为空，请选择！");
    if (m.employee.trimmed().isEmpty()) return emptyEmployeeText();
    return {};
}

// An empty `tId` means a new movement. An edit keeps its number and rewrites the row in place,
// unlike saveTransfer, which replaces its rows.
PostResult saveMovement(DbConnection& db, const Movement& m, const QDateTime& now)
{
    PostResult out;
    out.refusal = checkMovement(m);
    if (!out.refusal.isEmpty()) return out;
    if (!Rights::postingAllowed(db, m.operatorName, Rights::MoneyFlow, m.tId.isEmpty() ? 3 : 9, out)) return out;
    // Here the sign is stored in je itself: a withdrawal of 50.00 is written as -50.00. The
    // statement therefore takes je from this table as it is, while it negates expenses from
    // Fy_Sr_jl.
    const Money je = m.deposit ? m.amount : -m.amount;
    const QString sm = m.account + (m.deposit ? S("入款") : S("出款"));
    const QString rq = stamp(m.when);
    const bool done = Posting::run(db, out, [&] {
        if (m.tId.isEmpty()) {
            // The second name is no account; it is locked in the branch that draws a new number,
            // as saveTransfer does with a name of its own.
            Posting::lockAccounts(db, {m.account, S("#CR")});
        } else {
            const ResultSet rows = db.select(S("select distinct mc from Xj_Yh_jl where T_ID = :v0"), {m.tId});
            if (rows.isEmpty()) throw Refused(S("该记录已经不存在！"));
            // Both the account now chosen and the one stored so far are locked, since moving a
            // movement changes the balance of both. The list may hold the same name twice when the
            // account is unchanged.
            QStringList names{m.account};
            for (int i = 0; i < rows.rowCount(); ++i) names << rows.at(i, 0).toString();
            Posting::lockAccounts(db, names);
        }
        if (!accountExists(db, m.account)) throw Refused(S("账户名称不能为空，请选择！"));
        if (!employeeActive(db, m.employee)) throw Refused(emptyEmployeeText());
        if (m.tId.isEmpty()) {
            const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Cash, now);
            // The balance is computed while the arguments are built, before the insert runs, so
            // the signed amount is passed along.
            db.execute(S("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID,dqje) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                       {m.account, je, rq, m.employee, m.remark, m.operatorName, sm, id, AccountBalance::Getdqje(db, m.account, je)});
            out.number = id;
            return;
        }
        // The row first, then the balance of the account it now names, so
        // that a move to another account stores that account's balance.
        db.execute(S("update Xj_Yh_jl set mc=:v0, je=:v1, rq=:v2, Personnel_Name=:v3, bz=:v4, sm=:v5 where T_ID=:v6"),
                   {m.account, je, rq, m.employee, m.remark, sm, m.tId});
        db.execute(S("update Xj_Yh_jl set dqje=:v0 where T_ID=:v1"), {AccountBalance::Getdqje(db, m.account), m.tId});
        out.number = m.tId;
    });
    out.posted = done;
    // A number drawn in a run that did not complete must not reach the caller.
    if (!done) out.number.clear();
    return out;
}

QString checkTransfer(const Transfer& t)
{
    if (t.from.trimmed().isEmpty()) return S("出款账户不能为空，请选择！");
    if (t.to.trimmed().isEmpty()) return S("入款账户不能为空，请选择！");
    // Trimmed and without regard to case, so "Cash" and "cash " count as the same account.
    if (t.from.trimmed().compare(t.to.trimmed(), Qt::CaseInsensitive) == 0) return S("出款账户与入款账户不能相同，请选择！");
    if (t.employee.trimmed().isEmpty()) return emptyEmployeeText();
    return {};
}

// A transfer is two rows with one T_ID, one for each account. Editing does not update them: the
// old rows are deleted and a new pair is written under a new number.
PostResult saveTransfer(DbConnection& db, const Transfer& t, const QDateTime& now)
{
    PostResult out;
    out.refusal = checkTransfer(t);
    if (!out.refusal.isEmpty()) return out;
    if (!Rights::postingAllowed(db, t.operatorName, Rights::MoneyFlow, t.tId.isEmpty() ? 3 : 9, out)) return out;
    const QString rq = dateNow(t.date, now);
    const bool done = Posting::run(db, out, [&] {
        // For an edit the accounts of the old rows are added below, so up to four accounts are
        // locked in one call, before the first write.
        QStringList names{t.from, t.to, S("#ZZ")};
        if (!t.tId.isEmpty()) {
            const ResultSet rows = db.select(S("select distinct mc from Xj_Yh_jl where T_ID = :v0"), {t.tId});
            if (rows.isEmpty()) throw Refused(S("该记录已经不存在！"));
            for (int i = 0; i < rows.rowCount(); ++i) names << rows.at(i, 0).toString();
        }
        Posting::lockAccounts(db, names);
        if (!accountExists(db, t.from)) throw Refused(S("出款账户不能为空，请选择！"));
        if (!accountExists(db, t.to)) throw Refused(S("入款账户不能为空，请选择！"));
        if (!employeeActive(db, t.employee)) throw Refused(emptyEmployeeText());
        // Must come before the balances are read, or the old amounts would still count in them.
        if (!t.tId.isEmpty()) db.execute(S("delete from Xj_Yh_jl where T_ID = :v0"), {t.tId});
        // Drawn for edits as well, so the caller must go on with `number` from the result; the old
        // `tId` no longer exists.
        const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::CashTransfer, now);
        const QString insert =
            S("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID,dqje) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)");
        // A transfer of 200.00 writes -200.00 here and 200.00 in the next insert, so the pair adds
        // up to zero across the accounts.
        db.execute(insert, {t.from, -t.amount, rq, t.employee, t.remark, t.operatorName, S("转账出款"), id,
                            AccountBalance::Getdqje(db, t.from, -t.amount)});
        db.execute(insert, {t.to, t.amount, rq, t.employee, t.remark, t.operatorName, S("转账入款"), id,
                            AccountBalance::Getdqje(db, t.to, t.amount)});
        out.number = id;
    });
    out.posted = done;
    if (!done) out.number.clear();
    return out;
}

QString notEditableText() { return S("只能修改出款、入款、转账的记录，其它记录不能修改！"); }

// `account` and `amount` serve just the log text. What is deleted depends on `tId` alone, so for a
// transfer both of its rows go, whichever one was chosen.
PostResult deleteMovement(DbConnection& db, const QString& tId, const QString& account, Money amount, const QString& operatorName,
                          const QDateTime& now)
{
    PostResult out;
    // Statement lines from the other tables carry an empty T_ID; they belong to documents of their
    // own and are turned away here before the rights check.
    if (tId.isEmpty()) {
        out.refusal = notEditableText();
        return out;
    }
    if (!Rights::postingAllowed(db, operatorName, Rights::MoneyFlow, 10, out)) return out;
    const bool done = Posting::run(db, out, [&] {
        const ResultSet rows = db.select(S("select distinct mc from Xj_Yh_jl where T_ID = :v0"), {tId});
        if (rows.isEmpty()) throw Refused(S("该记录已经不存在！"));
        QStringList names;
        // A transfer names two accounts, and both balances change with the delete.
        for (int i = 0; i < rows.rowCount(); ++i) names << rows.at(i, 0).toString();
        Posting::lockAccounts(db, names);
        db.execute(S("delete from Xj_Yh_jl where T_ID = :v0"), {tId});
        out.useLog = S("删除出入款:[账户名称") + account + S("];[金额") + amount.toString() + S("元]");
        writeLog(db, operatorName, out.useLog, now);
    });
    out.posted = done;
    if (!done) out.useLog.clear();
    return out;
}

namespace {

// The sources of the statement, each with its date column; :v0 and :v1 the
// period, :v2 the account when one is chosen.
struct Source {
    // The columns are matched by position in the union, so each source must deliver them in this
    // order.
    const char* select;  // account, rq, zje, Personnel_Name, sm, bz, T_ID, dqje
    const char* date;
    const char* account;
};
// Amounts are signed from the account's point of view: purchases and expenses are negated, the
// others taken as stored. The first entry also gives the union its column names, which the outer
// queries use. Sources without a number deliver an empty T_ID, which marks their lines as not
// editable in this module.
const Source kSources[] = {
    {"select mc as Settlement, rq, je as zje, Personnel_Name, sm, bz, T_ID, dqje from Xj_Yh_jl", "rq", "mc"},
    {"select Settlement, Date_Time, -SF, Personnel_Name, Sm, bz, '', dqje from PJ_RK", "Date_Time", "Settlement"},
    {"select Settlement, Date_Time, SS, Personnel_Name, sm, bz, '', dqje from PJ_CK", "Date_Time", "Settlement"},
    {"select Settlement, rq, -je, Personnel_Name, '费用支出', bz, '', dqje from Fy_Sr_jl where zt = 0", "rq", "Settlement"},
    {"select Settlement, rq, je, Personnel_Name, '其它收入', bz, '', dqje from Fy_Sr_jl where zt = 1", "rq", "Settlement"},
    {"select Settlement, M_DataTime, M_M_Money, '', '会员交费', M_M_bz, '', dqje from M_Money", "M_DataTime", "Settlement"},
};

QString sourceSql(const Source& s, bool oneAccount)
{
    QString sql = QString::fromUtf8(s.select);
    // Two sources already filter on zt and need "and" here. The test looks for lower case "where"
    // between spaces, so new entries must be written that way.
    sql += sql.contains(S(" where ")) ? S(" and ") : S(" where ");
    sql += QStringLiteral("%1 >= :v0 and %1 < :v1").arg(QLatin1String(s.date));
    if (oneAccount) sql += QStringLiteral(" and %1 = :v2").arg(QLatin1String(s.account));
    return sql;
}

// :v2 is bound exactly when an account is given. The callers derive the flag for statementUnion
// from the same test, so text and parameters agree.
Params cashParams(const QDate& from, const QDate& to, const QString& account)
{
    Params p = period(from, to);
    if (!account.isEmpty()) p.emplace_back(account);
    return p;
}

// The opening lines come last in the text, so that the parameters appear
// in their order; the sort by rq puts them first.
QString statementUnion(bool one)
{
    // The six sources are limited to the period, the opening lines are not: each account's S_Money
    // appears whatever days are asked for.
    QStringList parts;
    for (const Source& s : kSources) parts << sourceSql(s, one);
    parts << S("select Settlement, '', S_Money, '', '期初建账', '', '', dqje from Settlement") + (one ? S(" where Settlement = :v2") : QString());
    return parts.join(S(" union all "));
}

}  // namespace

ResultSet cashSummary(DbConnection& db, const QDate& from, const QDate& to, const QString& account)
{
    // The opening amount is part of the sum: an opening of 100.00 and one withdrawal of 30.00 in
    // the period give 70.00. An account without movements still appears, through its opening line.
    return db.select(S("select Settlement, mvalue(sum(zje)) as je from (") + statementUnion(!account.isEmpty()) + S(") z group by Settlement"),
                     cashParams(from, to, account));
}

ResultSet cashStatement(DbConnection& db, const QDate& from, const QDate& to, const QString& account)
{
    // Sorting is by time alone, so lines of different accounts are mixed when no account is
    // chosen.
    return db.select(S("select Settlement, rq, mvalue(zje) as zje, Personnel_Name, sm, bz, T_ID, mvalue(dqje) as dqje from (")
                         + statementUnion(!account.isEmpty()) + S(") z order by rq"), cashParams(from, to, account));
}
QStringList itemNames(DbConnection& db, Kind kind)
{
    QStringList out;
    // Listed by id, and looked up with the same kind word that saveRecord checks, so a listed item
    // passes there unless it has changed since.
    const ResultSet rs = db.select(S("select mc from Fy_Sr where zt = :v0 order by id"), {texts(kind).itemWord});
    for (int i = 0; i < rs.rowCount(); ++i) out << rs.at(i, 0).toString();
    return out;
}

QStringList activeEmployees(DbConnection& db)
{
    QStringList out;
    // The same condition as in employeeActive, so the names offered are those a posting accepts.
    const ResultSet rs = db.select(S("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0"));
    for (int i = 0; i < rs.rowCount(); ++i) out << rs.at(i, 0).toString();
    return out;
}

}  // namespace MoneyRecords

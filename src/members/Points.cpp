/*
 * Reads and writes the single-row points settings, and moves member points in a way that keeps the
 * balance and its log in step. A manual change and the reset each run inside Posting::run, where
 * the change to Member.M_Integral and the M_Integral rows that explain it belong to one unit of
 * work. The settings writers are plain updates with no unit of their own. The history joins those
 * log rows with the points that the PJ_CK headers earned and spent, so it shows the same three
 * sources that make up a balance.
 */
#include "Points.h"

#include "db/PostingUnit.h"
#include "db/ProcSupport.h"
#include "members/Members.h"
#include "session/Rights.h"

#include <QRegularExpression>

namespace Points {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using Posting::Refused;

QString day(const QDate& d) { return d.toString(S("yyyy-MM-dd")); }

// A column name cannot be bound as a parameter, so it is picked from these two constants and
// joined into the SQL by notes() and saveNotes().
QString noteColumn(bool deduct) { return deduct ? S("jfbz_dec") : S("jfbz_add"); }

// Called from inside the reset's unit of work, so the log line belongs to the same unit as the
// change it reports.
void useLog(DbConnection& db, const QString& op, const QString& text, const QDateTime& now)
{
    db.execute(S("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"), {now.toString(S("yyyy-MM-dd hh:mm:ss")), op, text});
}

}  // namespace

// The cells are read by position, so the select list and the indexes must change together. Without
// a row the defaults of Scheme stand: earning by grade, doubling off, a multiple of 2.
Scheme scheme(DbConnection& db)
{
    Scheme s;
    const ResultSet rs = db.select(S("select jf_zt, jf_je, jf_jf, jf_tjsp, jf_Double_zt, rq1, rq2, rq3, jf_Double_sr, jf_Double_sl, jfxf"
                                     " from Member_JF LIMIT 1"));
    if (rs.isEmpty()) return s;
    s.earning = int(rs.at(0, 0).toInt());
    s.perAmount = rs.at(0, 1).toMoney();
    s.points = rs.at(0, 2).toMoney();
    s.specialPriceExcluded = rs.at(0, 3).toBool();
    s.doubling = int(rs.at(0, 4).toInt());
    s.rq1 = rs.at(0, 5).toString();
    s.rq2 = rs.at(0, 6).toString();
    s.rq3 = rs.at(0, 7).toString();
    s.birthday = rs.at(0, 8).toBool();
    s.multiple = int(rs.at(0, 9).toInt());
    s.pointsPerYuan = rs.at(0, 10).toMoney();
    return s;
}

// There is no where clause because the table holds one row. If that row is absent the update
// changes nothing and reports nothing, and the same goes for the other two scheme writers.
void saveEarning(DbConnection& db, int earning, Money perAmount, Money points, bool specialPriceExcluded)
{
    db.execute(S("update Member_JF set jf_zt=:v0, jf_je=:v1, jf_jf=:v2, jf_tjsp=:v3"),
               {earning, perAmount, points, Value(specialPriceExcluded)});
}

void saveDoubling(DbConnection& db, bool on, bool byWeekdays, const QDate& from, const QDate& to, const Week& week, bool birthday,
                  int multiple)
{
    QString mask;
    // One character for each day in the order of Week, Sunday first: Sunday and Saturday alone
    // give "1000001".
    for (bool b : week) mask += b ? QLatin1Char('1') : QLatin1Char('0');
    // Off wins over the weekday choice, so byWeekdays counts only while doubling is on.
    const int kind = !on ? JfDoubleOff : byWeekdays ? JfDoubleWeekdays : JfDoubleDates;
    db.execute(S("update Member_JF set jf_Double_zt=:v0, rq1=:v1, rq2=:v2, rq3=:v3, jf_Double_sr=:v4, jf_Double_sl=:v5"),
               {kind, day(from), day(to), mask, Value(birthday), multiple});
}

void savePaying(DbConnection& db, bool on, Money pointsPerYuan)
{
    // Paying with points has no flag of its own: a stored 0 is what switches it off, so the old
    // rate is lost when it is turned off.
    db.execute(S("update Member_JF set jfxf=:v0"), {on ? pointsPerYuan : Money()});
}

ResultSet categories(DbConnection& db)
{
    return db.select(S("select ID, Father_Num, Child_Num, NoteName, Folder, FileType, jf from Part_Class order by ID"));
}

// Integer division by the scale drops the fraction toward zero: a typed 3.75 becomes 3, not 4.
Money wholeRate(Money typed) { return Money::fromUnits(typed.raw() / Money::Scale); }

PostResult setCategoryRate(DbConnection& db, int64_t id, Money rate, bool children, const QString& operatorName)
{
    PostResult out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, Members::kPointsScheme, out)) return out;
    const int64_t whole = wholeRate(rate).raw() / Money::Scale;
    out.posted = Posting::run(db, out, [&] {
        // Zero rows changed means that the category was deleted since the list was read. Throwing
        // here also keeps the children's update from running.
        if (db.execute(S("update Part_Class set jf=:v0 where ID=:v1"), {Value(whole), Value(id)}) == 0)
            throw Refused(S("该商品类型已经不存在！"));
        if (children)
            db.execute(S("update Part_Class set jf=:v0 where Father_Num = (select c.Child_Num from Part_Class c where c.ID=:v1)"),
                       {Value(whole), Value(id)});
    });
    return out;
}

ResultSet specialGoods(DbConnection& db, const QString& codeList, const QString& text)
{
    // The left join keeps goods whose category code matches no Part_Class row; their cx is then
    // null.
    QString sql = S("select b.P_ID, b.P_Name, b.P_Unit, c.NoteName as cx, b.P_pz, b.P_gn, b.P_RetailPrice, b.P_MinimumPrice,"
                    " b.P_Member_Price, b.P_jf_zt, coalesce(b.P_jf,0) as P_jf from PartBasic b"
                    " left join Part_Class c on c.Child_Num = b.P_Specifications where b.P_StopUse = 0");
    Params p;
    proc::addCodeList(sql, p, S("b.P_Specifications"), codeList);
    proc::addContains(sql, p, {S("b.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_Type"), S("b.P_Brand"), S("b.P_tm")},
                      text.trimmed());
    return db.select(sql + S(" order by b.P_ID"), p);
}

void setSpecial(DbConnection& db, const QString& goods, bool on, int64_t points)
{
    db.execute(S("update PartBasic set P_jf_zt=:v0, P_jf=:v1 where P_ID=:v2"), {Value(on), Value(on ? points : 0), goods});
}

QString resetRefusal(const QString& operatorName)
{
    // The reset goes by the operator's name, compared exactly, and not by a member right.
    return operatorName == QLatin1String("admin") ? QString() : S("该功能只能admin用户操作！");
}

PostResult reset(DbConnection& db, bool points, bool consumption, const QString& operatorName, const QDateTime& now)
{
    PostResult out;
    out.refusal = resetRefusal(operatorName);
    if (!out.refusal.isEmpty()) return out;
    out.posted = Posting::run(db, out, [&] {
        if (points) {
            // The log keeps the history whole: each member's points go out
            // through its own row.
            db.execute(S("insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz)"
                         " select M_ID, :v0, mvalue(-M_Integral), :v1, :v2 from Member where M_Integral <> :v3"),
                       {now.toString(S("yyyy-MM-dd hh:mm")), operatorName, S("清除所有会员积分"), Money()});
            db.execute(S("update Member set M_Integral = :v0"), {Money()});
            useLog(db, operatorName, S("清除所有会员积分"), now);
        }
        if (consumption) {
            // Consumption has no row for each member to balance it; the UseLog line is the only
            // trace written here.
            db.execute(S("update Member set M_Consume = :v0"), {Money()});
            useLog(db, operatorName, S("清除所有会员累计金额"), now);
        }
    });
    return out;
}

QString deductText() { return S("会员积分小于要减少的积分，请重新输入！"); }

PostResult change(DbConnection& db, const Change& c, const QString& operatorName, const QDateTime& now)
{
    PostResult out;
    // An early answer from the balance that the dialog showed, which may be out of date by now;
    // the update below makes the binding check.
    if (c.deduct && c.n > c.current) {
        out.refusal = deductText();
        out.focus = Posting::Focus::Amount;
        return out;
    }
    // A negative n would turn an addition into a deduction that skips the guard, so the sign is
    // carried by `deduct` alone.
    if (c.n < 0) {
        out.refusal = S("请输入正确的积分！");
        out.focus = Posting::Focus::Amount;
        return out;
    }
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, Members::kPoints, out)) return out;
    if (c.n == 0) {
        out.posted = true;  // nothing to write
        return out;
    }
    const Money n = Money::fromUnits(c.n);
    const Money delta = c.deduct ? -n : n;
    out.posted = Posting::run(db, out, [&] {
        // The deduction holds its guard in the update itself: points a POS
        // sale spent meanwhile are never overdrawn.
        const QString guard = c.deduct ? S(" and coalesce(M_Integral,0) >= :v2") : QString();
        Params p{delta, c.member};
        // The guard's :v2 exists only for a deduction, so its value is added only then and must
        // stay third, after the delta and the member.
        if (c.deduct) p.push_back(n);
        // No row changed has two possible causes, and the member is read again to tell them apart.
        // Example: the dialog showed 50, a sale has since left 30, and 40 are deducted. The early
        // check passes, 30 >= 40 fails here, the member still exists, and so the deduction text is
        // given.
        if (db.execute(S("update Member set M_Integral = coalesce(M_Integral,0) + :v0 where M_ID = :v1") + guard, p) == 0) {
            if (Members::member(db, c.member).isEmpty()) throw Refused(S("该会员已经不存在，请重新查询！"));
            throw Refused(deductText());
        }
        // Logs the same signed delta that was added to the balance, so a deduction of 40 is stored
        // as -40.
        db.execute(S("insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz) values(:v0,:v1,:v2,:v3,:v4)"),
                   {c.member, now.toString(S("yyyy-MM-dd hh:mm")), delta, operatorName, c.note});
    });
    if (out.posted) out.number = c.member;
    return out;
}

QStringList notes(DbConnection& db, bool deduct)
{
    const QString text = db.scalar(S("select ") + noteColumn(deduct) + S(" from Sys_Setup LIMIT 1")).toString();
    QStringList out;
    // Blank lines are dropped, but a kept line is returned as stored, with its leading and
    // trailing spaces.
    for (const QString& l : text.split(QRegularExpression(S("\r\n|\n|\r"))))
        if (!l.trimmed().isEmpty()) out << l;
    return out;
}

void saveNotes(DbConnection& db, bool deduct, const QString& text)
{
    // Replaces the whole remembered text, so the caller passes all notes, one to a line, and not
    // just a new one.
    db.execute(S("update Sys_Setup set ") + noteColumn(deduct) + S(" = :v0"), {text.trimmed()});
}

ResultSet history(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    // The engine numbers the parameters by their first appearance: each part
    // binds its own, in the order it names them.
    const QString typed = text.trimmed();
    Params p;
    // Appends the value and returns its placeholder, so a call must come at the point where the
    // SQL text names it: the first value becomes :v0, the next :v1.
    auto next = [&](const Value& v) {
        p.push_back(v);
        return S(":v%1").arg(p.size() - 1);
    };
    auto part = [&](const QString& select, const QString& time) {
        // Only the two sales parts compare with zero. The manual part has no %1 and must not take
        // a parameter that its text never names.
        QString sql = select.contains(S("%1")) ? select.arg(next(Money())) : select;
        sql += S(" and ") + time + S(" >= ") + next(day(from));
        // The end is the day after `to`, exclusive, because the times are text with a clock part:
        // for a period ending 05-31, a row of 05-31 18:20 is still below 06-01.
        sql += S(" and ") + time + S(" < ") + next(proc::dayAfter(day(to)));
        proc::addContains(sql, p, {S("b.M_ID"), S("b.M_Name"), S("b.M_NameShort")}, typed);
        return sql;
    };
    QString sql = part(S("select b.M_ID, b.M_Name, i.Date_Time, mvalue(i.Integral) as Integral, i.U_Name, i.Integral_bz, i.id as k,"
                         " 0 as src from M_Integral i join Member b on b.M_ID = i.M_id where 1=1"),
                       S("i.Date_Time"));
    sql += S(" union all ");
    sql += part(S("select b.M_ID, b.M_Name, h.Date_Time, mvalue(h.jf), h.U_Name, '销售积分', 0, 1"
                  " from PJ_CK h join Member b on b.M_ID = h.C_id where h.jf <> %1"),
                S("h.Date_Time"));
    sql += S(" union all ");
    // A sale that both earned and spent points gives two lines, one from the part above and one
    // from here, with the spent points negated.
    sql += part(S("select b.M_ID, b.M_Name, h.Date_Time, mvalue(-h.XF_JF), h.U_Name, '积分消费扣除', 0, 2"
                  " from PJ_CK h join Member b on b.M_ID = h.C_id where h.XF_JF <> %1"),
                S("h.Date_Time"));
    // At the same time, src puts manual rows first, then earned, then spent points; k keeps manual
    // rows in the order of their ids.
    return db.select(S("select M_ID, M_Name, Date_Time, mvalue(Integral) as Integral, U_Name, Integral_bz from (") + sql
                         + S(") x order by Date_Time, src, k"),
                     p);
}

}  // namespace Points

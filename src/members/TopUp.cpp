/*
 * Takes stored-value payments on member cards: it proposes a bonus, posts the top-up or refund,
 * builds receipt and message texts, and keeps the bonus tiers. A posting is checked for input and
 * rights first; then the card balance, the account balance and the M_Money record are handled
 * inside one Posting::run call, where a thrown Refused ends the work. Receipts and message texts
 * are built from the values passed in, apart from a reprint, which reads the card again. The
 * listing functions only read.
 */
#include "TopUp.h"

#include "db/AccountBalance.h"
#include "db/PostingUnit.h"
#include "db/ProcSupport.h"
#include "members/Members.h"
#include "session/Rights.h"

namespace TopUp {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
using Posting::Refused;
}  // namespace

// Takes the largest bonus among the tiers reached, not the bonus of the highest tier. With tiers
// 100/10 and 200/30, 250 received gives 30, and 50 reaches none, so max is null and the result is
// 0. A refund gets no bonus.
Money proposeBonus(DbConnection& db, Money received)
{
    if (received < Money()) return Money();
    const Value v = db.scalar(S("select mvalue(max(yhje)) from hyczyh where czje <= :v0"), {received});
    return v.isNull() ? Money() : v.toMoney();
}

// A negative received amount passes on purpose, since refunds use the same path; only the bonus
// must not be negative.
QString checkPayment(const Payment& p)
{
    if (p.settlement.trimmed().isEmpty()) return S("请先选择收款账户！");
    if (p.bonus < Money()) return S("赠送金额不能为负数！");
    return {};
}

// Uses the amounts as the operator sees them on the form, not reformatted from the Payment. The
// lines are parted by "\r".
QString confirmText(const Payment& p, const QString& receivedText, const QString& bonusText)
{
    return S("会员编号：") + p.memberId + S("\r实收金额：") + receivedText + S("\r优惠金额：") + bonusText + S("\r收款账户：")
           + p.settlement + S("\r请确定以前的交费信息是否正确？");
}

// Refusals before Posting::run touch no data. Inside it the order matters: the account must exist
// before the card is changed, and the card must be changed before the payment is recorded.
PostResult postTopUp(DbConnection& db, const Payment& p, const QDateTime& now)
{
    PostResult out;
    out.refusal = checkPayment(p);
    if (!out.refusal.isEmpty()) {
        out.focus = Posting::Focus::Settlement;
        return out;
    }
    // Fills out with the refusal itself, so returning it as it stands is enough.
    if (!Rights::postingAllowed(db, p.operatorName, Rights::Member, Members::kStoredValue, out)) return out;
    const Money credited = p.credited();
    out.posted = Posting::run(db, out, [&] {
        if (db.scalar(S("select 1 from Settlement where Settlement = :v0"), {p.settlement}).isNull())
            throw Refused(S("请先选择收款账户！"));
        // A refund may not take the card below 0: the update itself holds
        // the guard, so two counters refunding at once cannot both pass it.
        const QString guard = credited < Money() ? S(" and coalesce(M_Money,0) + :v0 >= 0") : QString();
        // A null balance counts as 0. With 50 on the card and -80 credited, the guard finds -30
        // and no row is updated.
        if (db.execute(S("update Member set M_Money = coalesce(M_Money,0) + :v0 where M_ID = :v1") + guard, {credited, p.memberId})
            == 0) {
            // No updated row has two possible causes, a missing member or the refund guard, so the
            // member is looked up to give the right message.
            if (Members::member(db, p.memberId).isEmpty()) throw Refused(S("该会员已经不存在，请重新查询！"));
            throw Refused(S("退款金额不能大于卡内金额！"));
        }
        // Only the received money enters the settlement account; the bonus is credit on the card
        // and never passes through it.
        const Money dqje = AccountBalance::Getdqje(db, p.settlement, p.received);
        db.execute(S("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,M_M_bz,Settlement,Chain_ID,dqje)"
                     " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                   {p.memberId, now.toString(S("yyyy-MM-dd hh:mm:ss")), p.received, p.bonus, p.operatorName, p.note, p.settlement,
                    p.chainId, dqje});
    });
    if (out.posted) out.number = p.memberId;
    return out;
}

// An unknown member returns a default Card with exists false, so callers should test that before
// using the other fields.
Card card(DbConnection& db, const QString& memberId)
{
    Card c;
    const ResultSet rs = db.select(S("select M_Name, M_Tel, M_Money, M_Integral from Member where M_ID = :v0"), {memberId});
    if (rs.isEmpty()) return c;
    c.exists = true;
    c.name = rs.at(0, 0).toString();
    c.tel = rs.at(0, 1).toString();
    c.money = rs.at(0, 2).toMoney();
    c.points = rs.at(0, 3).toMoney().roundToUnits();
    return c;
}

// Replaces each placeholder with its value. Sale amounts, earned points and the birthday have no
// value in a top-up, so they become zeros or nothing instead of reaching the customer as raw
// placeholders.
QString messageText(const QString& templ, const QString& memberId, const QString& name, Money received, Money bonus,
                    int64_t points, Money balance, const QDateTime& now)
{
    QString t = templ;
    const std::pair<const char*, QString> fill[] = {
        {"<会员卡号>", memberId},
        {"<会员姓名>", name.trimmed()},
        {"<交费金额>", received.format(2)},
        {"<优惠金额>", bonus.format(2)},
        {"<消费金额>", Money().format(2)},
        {"<累计消费>", Money().format(2)},
        {"<本次积分>", S("0")},
        {"<当前积分>", QString::number(points)},
        {"<卡内余额>", balance.format(2)},
        {"<当前日期>", now.toString(S("yyyy-MM-dd"))},
        {"<当前时间>", now.toString(S("hh:mm:ss"))},
        {"<生日日期>", QString()},
    };
    for (const auto& [key, value] : fill) t.replace(S(key), value);
    return t;
}

// A failed log row is ignored, so it cannot disturb a top-up already posted. A null name is stored
// as SQL null, while an empty one stays an empty string.
void recordSms(DbConnection& db, const QString& tel, const QString& text, const QString& name, const QString& result,
               const QString& operatorName, const QString& bz, const QDateTime& now)
{
    try {
        db.execute(S("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(:v0,:v1,:v2,:v3,:v4,:v5,1,:v6)"),
                   {now.toString(S("yyyy-MM-dd hh:mm:ss")), tel, text, name.isNull() ? Value() : Value(name), result, operatorName,
                    bz});
    } catch (const std::exception&) {
    }
}

TPrint_Hycz receiptOf(const Payment& p, const QString& name, Money balance, const QDateTime& now)
{
    TPrint_Hycz r;
    r.M_ID = p.memberId;
    r.M_Name = name;
    r.DateTime = now.toString(S("yyyy-MM-dd hh:mm:ss"));
    r.Balance = balance;
    r.Paid = p.received;
    r.Bonus = p.bonus;
    r.Operator = p.operatorName;
    r.Settlement = p.settlement;
    r.Note = p.note;
    return r;
}

// Paid and bonus come from the old record, but name and balance come from the card as it is now,
// so the balance may differ from the one on the first receipt.
TPrint_Hycz reprintOf(DbConnection& db, const QString& memberId, const QString& dateTime, Money paid, Money bonus,
                      const QString& operatorName, const QString& settlement, const QString& note)
{
    const Card c = card(db, memberId);
    TPrint_Hycz r;
    r.M_ID = memberId;
    r.M_Name = c.name;
    r.DateTime = dateTime;
    r.Balance = c.money;
    r.Paid = paid;
    r.Bonus = bonus;
    r.Operator = operatorName;
    r.Settlement = settlement;
    r.Note = note;
    return r;
}

void setSmsConfirmation(DbConnection& db, bool on) { db.execute(S("update Sys_Setup set SMS_Tx=:v0"), {Value(on)}); }

// Quotes the amounts as typed, not as Money, for example "储值[100]元，赠送[10]元"; saveTier stores it in
// bz.
QString tierText(const Tier& t) { return S("储值[") + t.czjeText + S("]元，赠送[") + t.yhjeText + S("]元"); }

ResultSet tiers(DbConnection& db) { return db.select(S("select * from hyczyh order by id")); }

QString saveTier(DbConnection& db, const Tier& t, int64_t id)
{
    const QString name = t.name.trimmed();
    if (name.isEmpty()) return S("优惠名称不能为空！");
    // The order has to match :v0 to :v4 of the update; the insert takes only the first four.
    const Params p{name, t.czje, t.yhje, tierText(t), Value(id)};
    // Id 0 stands for a tier not stored yet and leads to an insert.
    if (id != 0)
        db.execute(S("update hyczyh set mc=:v0, czje=:v1, yhje=:v2, bz=:v3 where id=:v4"), p);
    else
        db.execute(S("insert into hyczyh(mc,czje,yhje,bz) values(:v0,:v1,:v2,:v3)"), {p[0], p[1], p[2], p[3]});
    return {};
}

void deleteTier(DbConnection& db, int64_t id) { db.execute(S("delete from hyczyh where id = :v0"), {Value(id)}); }

ResultSet activeMembers(DbConnection& db, const QString& text, const QString& type)
{
    return Members::search(db, text, type, false);
}

ResultSet records(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    // The range is half open, from the first day up to but not including the day after the last.
    // For 1 to 3 May the limit is 4 May, so payments late on 3 May are included.
    QString sql = S("select m.M_ID, b.M_Name, m.M_DataTime, m.M_M_Money, m.M_Yh_Money,"
                    " mvalue(coalesce(m.M_M_Money,0) + coalesce(m.M_Yh_Money,0)) as zje, m.Settlement, m.U_Name, m.M_M_bz"
                    " from M_Money m join Member b on b.M_ID = m.M_ID where m.M_DataTime >= :v0 and m.M_DataTime < :v1");
    Params p{Value(from), Value(to.addDays(1))};
    // Extends both the SQL and its parameters, so it has to run before the order clause is added.
    proc::addContains(sql, p, {S("m.M_ID"), S("b.M_Name"), S("b.M_NameShort")}, text.trimmed());
    return db.select(sql + S(" order by m.M_DataTime"), p);
}

}  // namespace TopUp

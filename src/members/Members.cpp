/*
 * Keeps members and member types: lists, checks, saving, deleting and card changes. The writers
 * that return a PostResult follow one path: check the input where there is any to check, ask
 * Rights::postingAllowed, then do the database work in a Posting::run unit, where a thrown Refused
 * carries the reason for stopping. Tests that depend on stored rows are made inside that unit,
 * next to the writes they guard. Members are tied to their payments, points and sales by number,
 * and to their type by name, so changing either has to reach the other tables.
 */
#include "Members.h"

#include "core/Pinyin.h"
#include "db/AccountBalance.h"
#include "db/ProcSupport.h"
#include "db/PostingUnit.h"
#include "session/Rights.h"

namespace Members {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using Posting::Refused;

// Points are stored through Money as whole units; saveMember reads them back with
// toMoney().roundToUnits().
Value points(int64_t p) { return Value(Money::fromUnits(p)); }

void useLog(DbConnection& db, const QDateTime& now, const QString& op, const QString& text)
{
    db.execute(S("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {now.toString(S("yyyy-MM-dd hh:mm:ss")), op, text});
}

}  // namespace

const char* const kListColumns =
    "M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday, End_Data, M_Tel, M_Credentials,"
    " M_Address, M_Bz";

QString allTypes() { return S("所有类型"); }

QStringList typeNames(DbConnection& db)
{
    QStringList out;
    const ResultSet rs = db.select(S("select M_T_Name from Member_Type order by rowid"));
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

std::vector<TypeChoice> types(DbConnection& db)
{
    std::vector<TypeChoice> out;
    const ResultSet rs = db.select(S("select M_T_Name, Dzl from Member_Type order by rowid"));
    for (int r = 0; r < rs.rowCount(); ++r) out.push_back({rs.at(r, 0).toString(), rs.at(r, 1).toMoney()});
    return out;
}

ResultSet search(DbConnection& db, const QString& text, const QString& type, bool disabledToo)
{
    // The condition on M_ID leaves out rows without a number and gives every later filter a where
    // clause to extend with "and".
    QString sql = S("select ") + S(kListColumns) + S(" from Member where M_ID <> ''");
    Params p;
    // Only an empty text leaves the filter out: blanks are searched as typed.
    proc::addContains(sql, p, {S("M_ID"), S("M_Name"), S("M_NameShort"), S("M_Tel")}, text);
    if (!type.isEmpty() && type != allTypes()) {
        // The placeholder takes the index its value is about to get: with one value already in p
        // it is :v1. The text must therefore be extended before the push_back.
        sql += QStringLiteral(" and M_Type = :v%1").arg(p.size());
        p.push_back(Value(type));
    }
    if (!disabledToo) sql += S(" and coalesce(M_State,0) = 0");
    sql += S(" order by rowid");
    return db.select(sql, p);
}

ResultSet member(DbConnection& db, const QString& id) { return db.select(S("select * from Member where M_ID = :v0"), {id}); }

// Proposes the highest number plus one, padded to five digits: 00007 gives 00008, an empty table
// 00001, and 99999 gives 100000. A single number that is not made of digits makes the result
// empty, as does automatic being off.
QString NextMemberNo(DbConnection& db, bool automatic)
{
    if (!automatic) return {};
    int64_t top = 0;
    const ResultSet rs = db.select(S("select M_ID from Member"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString id = rs.at(r, 0).toString().trimmed();
        bool ok = !id.isEmpty();
        // isDigit also accepts digits of other scripts, so the code range is limited to ASCII.
        for (const QChar c : id) ok = ok && c.isDigit() && c.unicode() < 128;
        // toLongLong clears ok when the digits do not fit into 64 bits, which then ends in the
        // same empty result.
        const qlonglong n = ok ? id.toLongLong(&ok) : 0;
        if (!ok) return {};  // a number that is not a whole number
        top = std::max<int64_t>(top, n);
    }
    return QStringLiteral("%1").arg(top + 1, 5, 10, QLatin1Char('0'));
}

bool hasBusiness(DbConnection& db, const QString& id)
{
    return !db.scalar(S("select 1 from StockChange where DW_ID = :v0 LIMIT 1"), {id}).isNull();
}

// The zero padding matters, because SendBirthdayMessages compares this text with "MM-dd": 3 and 7
// must give "03-07". Zero for both means no birthday and gives an empty text.
QString birthdayText(int month, int day)
{
    if (month == 0 && day == 0) return {};
    return QStringLiteral("%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

// Returns the first rule broken, with the field it concerns. Imported members may lack a name or a
// type, but the number, the passwords and the birthday are checked for them too.
Check checkMember(const MemberInput& m)
{
    if (m.id.trimmed().isEmpty()) return {S("会员编号不能为空，请重新输入！"), Field::Id};
    if (!m.imported && m.name.trimmed().isEmpty()) return {S("会员姓名不能为空，请重新输入！"), Field::Name};
    if (!m.imported && m.type.trimmed().isEmpty()) return {S("会员类型不能为空，请重新输入！"), Field::Type};
    if (m.pass.trimmed() != m.passConfirm.trimmed()) return {S("两次输入的密码不相同，请重新输入！"), Field::Pass};
    // Checked in a leap year, so 29 February is a birthday of every year.
    if ((m.birthMonth != 0 || m.birthDay != 0) && !QDate(2000, m.birthMonth, m.birthDay).isValid())
        return {S("请输入正确的会员生日！"), Field::BirthMonth};
    return {};
}

JoiningFee editorFee(Money received, const QString& account)
{
    return {received, account, S("添加会员时交费"), S("添加会员时增加积分")};
}

// Adds or edits one member. Input, right and receiving account are checked before the unit of work
// starts; whether the number exists is checked inside it. Adding also writes the opening payment
// and points rows, while editing never changes the stored value, the number or the branch.
PostResult saveMember(DbConnection& db, const MemberInput& m, bool adding, const JoiningFee& fee, const QString& operatorName,
                      const QString& chainId, const QDateTime& now)
{
    PostResult out;
    const Check c = checkMember(m);
    if (!c.ok()) {
        out.refusal = c.text;
        return out;
    }
    // An import needs the import right even though it adds members. out is returned as
    // postingAllowed left it.
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, m.imported ? kImportExport : adding ? kAdd : kEdit, out)) return out;
    const QString id = m.id.trimmed();
    // Only a new member with a stored value needs an account; an edit ignores m.money altogether.
    const bool withFee = adding && !m.money.isZero();
    if (withFee && fee.account.trimmed().isEmpty()) {
        out.refusal = S("请先选择收款帐户！");
        out.focus = Posting::Focus::Settlement;
        return out;
    }
    // The order is that of the insert's columns, :v0 to :v20. The update below takes its values
    // from the same list by position, so a change here must be followed in both statements and in
    // the erase.
    const Params row{id,
                     m.name,
                     PinyinInitials(m.name, 0, 50),
                     m.type.trimmed(),
                     points(m.points),
                     m.money,
                     m.consume,
                     m.pass,
                     m.joined.toString(S("yyyy-MM-dd")),
                     Value(m.disabled ? 1 : 0),
                     m.expiry.isNull() ? QString() : m.expiry.toString(S("yyyy-MM-dd")),
                     m.sex,
                     Value(m.birthCalendar),
                     birthdayText(m.birthMonth, m.birthDay),
                     m.tel,
                     m.credentials,
                     m.address,
                     m.note,
                     operatorName,
                     Value(m.autoUpgrade),
                     chainId};
    const bool done = Posting::run(db, out, [&] {
        if (adding) {
            if (!member(db, id).isEmpty()) throw Refused(S("该会员编号已经存在，请重新输入！"));
            db.execute(S("insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Integral,M_Money,M_Consume,M_Pass,Add_RQ,M_State,"
                         "End_Data,M_Sex,BirState,M_Birthday,M_Tel,M_Credentials,M_Address,M_Bz,U_Name,zdsj,Chain_ID)"
                         " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,:v20)"),
                       row);
            if (withFee) {
                // This can refuse after the Member row was inserted, so it relies on the unit of
                // work to take that row back.
                if (db.scalar(S("select 1 from Settlement where Settlement = :v0"), {fee.account}).isNull())
                    throw Refused(S("请先选择收款帐户！"));
                // The account's balance including this receipt; the rest of
                // the stored value is the bonus given at joining.
                const Money dqje = AccountBalance::Getdqje(db, fee.account, fee.received);
                // A stored value of 250 with 200 received is written as 200 in M_M_Money and 50 in
                // M_Yh_Money.
                db.execute(S("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,M_M_bz,Settlement,Chain_ID,dqje)"
                             " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                           {id, now.toString(S("yyyy-MM-dd hh:mm:ss")), fee.received, m.money - fee.received, operatorName,
                            fee.note, fee.account, chainId, dqje});
            }
            // Opening points get a history row, so that the M_Integral rows add up to the member's
            // points from the start.
            if (m.points != 0)
                db.execute(S("insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz) values(:v0,:v1,:v2,:v3,:v4)"),
                           {id, now.toString(S("yyyy-MM-dd hh:mm")), points(m.points), operatorName, fee.pointsNote});
            return;
        }
        // The old values are read in the same unit as the update, since both the refusal and the
        // points adjustment are worked out from them.
        const ResultSet old = db.select(S("select M_Integral, M_Consume from Member where M_ID = :v0") + db.lockRows(), {id});
        if (old.isEmpty()) throw Refused(S("该会员已经不存在，请重新查询！"));
        const int64_t oldPoints = old.at(0, 0).toMoney().roundToUnits();
        const Money oldConsume = old.at(0, 1).toMoney();
        // A member with business can still be edited, as long as points and consumption come back
        // unchanged. If points may change, the difference is logged below: from 100 to 80 writes
        // -20.
        if ((oldPoints != m.points || oldConsume != m.consume) && hasBusiness(db, id))
            throw Refused(S("该会员已经发生过业务，不能修改会员积分和累计消费！"));
        // Every column but the number, the stored value and the branch; the
        // number last (values bind in the order the text names them first).
        Params p(row.begin() + 1, row.end() - 1);
        // M_Money is at index 5 in row and at 4 here, as the number is already gone. Of 21 values
        // 18 remain, and the number at the end makes 19, for :v0 to :v18.
        p.erase(p.begin() + 4);  // M_Money
        p.push_back(Value(id));
        db.execute(S("update Member set M_Name=:v0,M_NameShort=:v1,M_Type=:v2,M_Integral=:v3,M_Consume=:v4,M_Pass=:v5,"
                     "Add_RQ=:v6,M_State=:v7,End_Data=:v8,M_Sex=:v9,BirState=:v10,M_Birthday=:v11,M_Tel=:v12,"
                     "M_Credentials=:v13,M_Address=:v14,M_Bz=:v15,U_Name=:v16,zdsj=:v17 where M_ID=:v18"),
                   p);
        // The points stay the sum of their history.
        if (oldPoints != m.points)
            db.execute(S("insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz) values(:v0,:v1,:v2,:v3,:v4)"),
                       {id, now.toString(S("yyyy-MM-dd hh:mm")), points(m.points - oldPoints), operatorName,
                        S("修改会员时调整积分")});
    });
    out.posted = done;
    if (done) out.number = id;
    return out;
}

// Says why a member cannot be deleted, or returns an empty text. Any sales line, payment or points
// row is enough, since those rows refer to the member by number.
QString deleteRefusal(DbConnection& db, const QString& id)
{
    if (hasBusiness(db, id)) return S("该会员已经发生过业务，不能删除！");
    if (!db.scalar(S("select 1 from M_Money where M_ID = :v0 LIMIT 1"), {id}).isNull()
        || !db.scalar(S("select 1 from M_Integral where M_id = :v0 LIMIT 1"), {id}).isNull())
        return S("该会员已经有交费或积分记录，不能删除！");
    return {};
}

PostResult deleteMember(DbConnection& db, const QString& id, const QString& operatorName)
{
    PostResult out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, kDelete, out)) return out;
    out.posted = Posting::run(db, out, [&] {
        // The rows are not used; the select is run for the clause that lockRows() adds, ahead of
        // the checks.
        db.select(S("select M_ID from Member where M_ID = :v0") + db.lockRows(), {id});
        const QString refusal = deleteRefusal(db, id);
        if (!refusal.isEmpty()) throw Refused(refusal);
        db.execute(S("delete from Member where M_ID = :v0"), {id});
    });
    return out;
}

PostResult changeCard(DbConnection& db, const QString& oldId, const QString& newIdTyped, const QString& note,
                      const QString& operatorName, const QDateTime& now)
{
    PostResult out;
    const QString newId = newIdTyped.trimmed();
    if (newId.isEmpty()) {
        out.refusal = S("更换的新卡号不能为空！");
        return out;
    }
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, kCardChange, out)) return out;
    // Built once, so the text written to UseLog and the one returned to the caller are the same.
    const QString log = S("会员换卡：由卡号") + oldId + S(" 换成") + newId + S(" 备注：") + note;
    out.posted = Posting::run(db, out, [&] {
        // The own number exists too, and is refused the same way.
        if (!member(db, newId).isEmpty()) throw Refused(S("该会员卡号已经存在，请重新输入！"));
        // No row changed means the old number is gone; refusing here comes before the other tables
        // are touched.
        if (db.execute(S("update Member set M_ID = :v0 where M_ID = :v1"), {newId, oldId}) == 0)
            throw Refused(S("该会员已经不存在，请重新查询！"));
        db.execute(S("update M_Money set M_ID = :v0 where M_ID = :v1"), {newId, oldId});
        db.execute(S("update M_Integral set M_id = :v0 where M_id = :v1"), {newId, oldId});
        // Here and in StockChange only "LS" documents are changed; other documents that carry the
        // same text keep it.
        db.execute(S("update PJ_CK set C_id = :v0 where C_id = :v1 and id like 'LS%'"), {newId, oldId});
        db.execute(S("update StockChange set DW_ID = :v0 where DW_ID = :v1 and id like 'LS%'"), {newId, oldId});
        useLog(db, now, operatorName, log);
    });
    if (out.posted) {
        out.useLog = log;
        out.number = newId;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Member types.

Check checkType(const TypeInput& t)
{
    // The Field values only tell the caller which input is meant: Type stands for the discount and
    // Consume for the interval.
    if (t.name.trimmed().isEmpty()) return {S("会员类型不能为空！"), Field::Name};
    // Both ends pass: a rate of exactly 0 or 1 is accepted.
    if (t.dzl > Money(1) || t.dzl < Money()) return {S("折扣率应该大于0小于1，请重新输入！"), Field::Type};
    if (t.xx < t.sx) return {S("升级区间下限不能大于上限，请重新输入！"), Field::Consume};
    return {};
}

// Uses the texts as typed, not the amounts: "1000" and "5000" give "升级区间为：1000元至5000元". Only when
// both amounts are zero is it "无".
QString intervalText(const TypeInput& t)
{
    if (t.sx.isZero() && t.xx.isZero()) return S("无");
    return S("升级区间为：") + t.sxText + S("元至") + t.xxText + S("元");
}

ResultSet typeList(DbConnection& db)
{
    return db.select(S("select rowid as id, M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz from Member_Type order by rowid"));
}

// A rowId of 0 adds a type, any other value updates that row. oldName is needed only to carry a
// rename over to the members and discounts.
PostResult saveType(DbConnection& db, const TypeInput& t, int64_t rowId, const QString& oldName, const QString& operatorName)
{
    PostResult out;
    const Check c = checkType(t);
    if (!c.ok()) {
        out.refusal = c.text;
        return out;
    }
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, kTypes, out)) return out;
    const QString name = t.name.trimmed();
    out.posted = Posting::run(db, out, [&] {
        const Value other = db.scalar(S("select rowid from Member_Type where M_T_Name = :v0"), {name});
        // Finding the type's own row is no duplicate, so it can be saved under an unchanged name.
        // When adding, rowId is 0 and differs from the row found.
        if (!other.isNull() && other.toInt() != rowId) throw Refused(S("该会员类型已经存在，请重新输入！"));
        const Params p{name, t.dzl, t.jf, t.sx, t.xx, intervalText(t)};
        if (rowId == 0) {
            db.execute(S("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values(:v0,:v1,:v2,:v3,:v4,:v5)"), p);
            return;
        }
        Params q = p;
        q.push_back(Value(rowId));
        if (db.execute(S("update Member_Type set M_T_Name=:v0,Dzl=:v1,M_T_Jf=:v2,sx=:v3,xx=:v4,sjbz=:v5 where rowid=:v6"), q) == 0)
            throw Refused(S("该会员类型已经不存在，请重新查询！"));
        // A rename takes the members and the grade's goods discounts along.
        if (!oldName.isEmpty() && oldName != name) {
            // Members refer to their type by name, so without this they would keep a name that
            // Member_Type no longer has.
            db.execute(S("update Member set M_Type = :v0 where M_Type = :v1"), {name, oldName});
            db.execute(S("update Member_dzl set hylx = :v0 where hylx = :v1"), {name, oldName});
        }
    });
    return out;
}

QString typeDeleteRefusal(DbConnection& db, const QString& name)
{
    if (!db.scalar(S("select 1 from Member where M_Type = :v0 LIMIT 1"), {name}).isNull()) return S("该类型已经有会员在使用，不能删除！");
    return {};
}

PostResult deleteType(DbConnection& db, const QString& name, const QString& operatorName)
{
    PostResult out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Member, kTypes, out)) return out;
    out.posted = Posting::run(db, out, [&] {
        // Checked in the same unit as the delete, since members would otherwise be left with a
        // type that is not in the list.
        if (const QString refusal = typeDeleteRefusal(db, name); !refusal.isEmpty()) throw Refused(refusal);
        db.execute(S("delete from Member_Type where M_T_Name = :v0"), {name});
    });
    return out;
}

// The update has no where clause and so sets every row of Sys_Setup. The key is written exactly as
// passed, so the caller must supply it in its stored form.
void saveCardSettings(DbConnection& db, bool enabled, int kind, int port, const QString& scrambledKey)
{
    db.execute(S("update Sys_Setup set IC=:v0, IC_LX=:v1, IC_DK=:v2, IC_MM=:v3"), {Value(enabled), Value(kind), Value(port), scrambledKey});
}

}  // namespace Members

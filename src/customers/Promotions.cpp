/*
 * Keeps each goods' discount rate, special price and member-grade rates along with the
 * buy-and-get-gifts schemes, and works out the prices these settings lead to. Reads of the
 * settings share one column list whose first three parameters are defaults, so a goods without a
 * settings row counts as undiscounted. A save checks its input, then the operator's right, and
 * then writes inside Posting::run, where throwing Refused skips the remaining steps. Single and
 * bulk price saves both go through writeSetting and add a log row that changeLog reads back. The
 * preview feeds stored values to the two final-price functions and writes nothing.
 */
#include "Promotions.h"

#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "db/ProcSupport.h"
#include "session/Rights.h"

#include <algorithm>

namespace Promotions {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using Posting::Refused;

// ISO order, year first, makes the stored text sort by date, so the SQL range in changeLog can
// compare plain strings.
QString day(const QDate& d) { return d.toString(S("yyyy-MM-dd")); }

// The settings columns of a goods row, with the defaults of a goods that has
// no Part_Money row.
const char* const kSettings =
    " mvalue(coalesce(m.dzl,:v0)) as dzl, coalesce(m.sptj,:v1) as sptj, mvalue(coalesce(m.tjje,:v2)) as tjje,"
    " mvalue(coalesce(m.hytjje,:v2)) as hytjje, coalesce(m.rq_zt,0) as rq_zt, coalesce(m.rq1,'') as rq1,"
    " coalesce(m.rq2,'') as rq2, coalesce(m.rq3,'') as rq3, coalesce(m.zsz_zt,0) as zsz_zt";
// These fill :v0 to :v2 of kSettings in this order: rate 1, no special, zero amount. A query that
// embeds kSettings must start its parameters with them and number its own from :v3, as preview
// does with the goods code.
Params settingDefaults() { return {Money(1), Value(false), Money()}; }

// The period columns of a Part_Money write.
struct PeriodCols {
    int kind = SpecialAlways;
    QString rq1, rq2, rq3;
};
// Fills just the columns that belong to the chosen period kind. The others stay empty, so a row
// switched from dates to weekdays loses its old dates when writeSetting stores all three.
PeriodCols periodCols(int period, const QDate& from, const QDate& to, const Week& week)
{
    PeriodCols c;
    c.kind = period;
    if (period == SpecialDates) {
        c.rq1 = day(from);
        c.rq2 = day(to);
    } else if (period == SpecialWeekdays) {
        c.rq3 = weekMask(week);
    }
    return c;
}

// Updates the goods' Part_Money row (the first by P_ID) or inserts one.
// `mode` < 0 leaves zsz_zt as it is.
void writeSetting(DbConnection& db, const QString& goods, Money dzl, bool sptj, Money tjje, Money hytjje, const PeriodCols& pc,
                  int mode, const QString& chainId)
{
    // An aggregate without a match still yields one row holding NULL, which is how a goods without
    // settings is told from one to update.
    const Value row = db.scalar(S("select min(id) from Part_Money where P_ID = :v0"), {goods});
    // The order here is fixed by :v0 to :v9, which the update and the insert number alike. What is
    // pushed later differs between the two branches.
    Params p{dzl, Value(sptj), tjje, hytjje, pc.kind, pc.rq1, pc.rq2, pc.rq3, Value(false), chainId};
    if (!row.isNull()) {
        QString sql = S("update Part_Money set dzl=:v0, sptj=:v1, tjje=:v2, hytjje=:v3, rq_zt=:v4, rq1=:v5, rq2=:v6, rq3=:v7,"
                        " dxzk=:v8, Chain_ID=:v9");
        if (mode >= 0) {
            sql += S(", zsz_zt=:v10");
            p.push_back(mode);
        }
        p.push_back(row);
        // The id is the last parameter, so its number depends on the mode: :v11 when zsz_zt was
        // added as :v10, otherwise :v10.
        db.execute(sql + S(" where id=:v%1").arg(p.size() - 1), p);
    } else {
        // A new row has no earlier mode to keep, so a negative mode is stored as 0, the same value
        // kSettings reads for a missing row.
        p.push_back(std::max(mode, 0));
        p.push_back(goods);
        db.execute(S("insert into Part_Money(dzl,sptj,tjje,hytjje,rq_zt,rq1,rq2,rq3,dxzk,Chain_ID,zsz_zt,P_ID)"
                     " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11)"),
                   p);
    }
}

void writeLog(DbConnection& db, const QString& goods, const QString& text, const QString& operatorName, const QString& chainId,
              const QDateTime& now)
{
    db.execute(S("insert into Part_Money_mx(p_id,rq,u_name,Chain_ID,bz) values(:v0,:v1,:v2,:v3,:v4)"),
               {goods, now.toString(S("yyyy-MM-dd hh:mm:ss")), operatorName, chainId, text});
}

// Dates are compared just for an active special limited to dates. Equal dates pass and give a
// special of one day.
QString periodCheck(bool sptj, int period, const QDate& from, const QDate& to)
{
    if (sptj && period == SpecialDates && to < from) return S("特价开始日期大于截止日期，请重新设置！");
    return {};
}

}  // namespace

// Writes one character per flag in array order: with the first and last flag set the mask is
// "1000001". An empty Week gives seven zeros, not an empty string.
QString weekMask(const Week& sundayFirst)
{
    QString m;
    for (bool b : sundayFirst) m += b ? QLatin1Char('1') : QLatin1Char('0');
    return m;
}

// Reverse of weekMask. A short or empty mask leaves the remaining days off, characters past the
// seventh are ignored, and anything but '1' counts as off.
Week weekOf(const QString& mask)
{
    Week w{};
    for (int i = 0; i < 7 && i < mask.size(); ++i) w[size_t(i)] = mask.at(i) == QLatin1Char('1');
    return w;
}

Money capRate(const QString& typed)
{
    Money r;
    if (typed.trimmed().isEmpty() || !Money::tryParse(typed.trimmed(), r) || r > Money(1)) return Money(1);
    return r;
}

ResultSet goods(DbConnection& db, const QString& codeList, const QString& text)
{
    // Left joins keep goods that have no settings row or no matching category. The member price
    // reuses :v2, the zero default, so no further parameter is needed before the filters are
    // added.
    QString sql = S("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, c.NoteName as cx, b.P_tm, b.P_TradePrice1,"
                    " b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice,")
                  + S(kSettings)
                  + S(", mvalue(coalesce(b.P_Member_Price,:v2)) as P_Member_Price, b.P_Specifications from PartBasic b left join Part_Money m on m.P_ID = b.P_ID"
                      " left join Part_Class c on c.Child_Num = b.P_Specifications where b.P_StopUse = 0");
    Params p = settingDefaults();
    proc::addCodeList(sql, p, S("b.P_Specifications"), codeList);
    proc::addContains(sql, p, {S("b.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_Type"), S("b.P_Brand"), S("b.P_tm")},
                      text.trimmed());
    return db.select(sql + S(" order by b.P_ID"), p);
}

// An active special replaces the discount altogether, so its rate shows as 1. Otherwise a retail
// price of 100 at rate 0.9 gives 90. The flag alone decides; the special's period plays no part in
// the result.
Final nonMemberFinal(const Setting& s)
{
    if (s.sptj) return {Money(1), s.tjje};
    return {s.dzl, s.retail * s.dzl};
}

// The first rule that fits wins: the member special price, then the goods' own rate for the grade,
// then the goods and grade rates combined. The own rate applies to the retail price, whereas the
// combined rate applies to the member price.
Final memberFinal(const Setting& s, Money gradeDzl, std::optional<Money> goodsGradeDzl)
{
    if (s.sptj) return {Money(1), s.hytjje};
    if (goodsGradeDzl) return {*goodsGradeDzl, s.retail * *goodsGradeDzl};
    // With member price 80, goods rate 0.9 and grade rate 0.8, this branch multiplies the rates to
    // 0.72 and gives 57.60. Under LowestRate the smaller rate, 0.8, gives 64.
    if (s.zsz != LowestRate) {
        const Money rate = s.dzl * gradeDzl;
        return {rate, s.member * rate};
    }
    const Money rate = gradeDzl < s.dzl ? gradeDzl : s.dzl;  // a tie shows the goods rate
    return {rate, s.member * rate};
}

// Returns the non-member row first and then one row per member grade, all copied from a base row
// with the goods' values. An unknown goods code gives an empty list.
std::vector<PreviewRow> preview(DbConnection& db, const QString& goodsId)
{
    std::vector<PreviewRow> out;
    Params p = settingDefaults();
    p.push_back(goodsId);
    const ResultSet g = db.select(S("select b.P_Name, b.P_RetailPrice,") + S(kSettings)
                                      + S(", mvalue(coalesce(b.P_Member_Price,:v2)) as P_Member_Price from PartBasic b left join Part_Money m on m.P_ID = b.P_ID where b.P_ID = :v3"),
                                  p);
    if (g.isEmpty()) return out;
    Setting s;
    s.retail = g.at(0, S("P_RetailPrice")).toMoney();
    s.member = g.at(0, S("P_Member_Price")).toMoney();
    s.dzl = g.at(0, S("dzl")).toMoney();
    s.sptj = g.at(0, S("sptj")).toBool();
    s.tjje = g.at(0, S("tjje")).toMoney();
    s.hytjje = g.at(0, S("hytjje")).toMoney();
    s.zsz = int(g.at(0, S("zsz_zt")).toInt());
    PreviewRow base;
    base.name = g.at(0, 0).toString();
    base.retail = s.retail;
    base.member = s.member;
    base.dzl = s.dzl;
    base.sptj = s.sptj;
    base.tjje = s.tjje;
    base.hytjje = s.hytjje;

    PreviewRow nm = base;
    nm.kind = S("非会员");
    nm.gradeDzl = S("1.000");
    nm.mode = S("无");
    nm.goodsGradeDzl = S("无");
    nm.final = nonMemberFinal(s);
    out.push_back(nm);

    // The goods condition belongs in the join, not in a where clause; there it would drop the
    // grades that have no rate of their own for this goods.
    const ResultSet grades = db.select(
        S("select t.M_T_Name, t.Dzl, d.dzl as gd from Member_Type t left join Member_dzl d on d.hylx = t.M_T_Name and d.P_ID = :v0"
          " order by t.rowid"),
        {goodsId});
    for (int r = 0; r < grades.rowCount(); ++r) {
        PreviewRow row = base;
        row.kind = grades.at(r, 0).toString();
        const Money gradeDzl = grades.at(r, 1).toMoney();
        row.gradeDzl = gradeDzl.format(3);
        // Tests the mode the same way as memberFinal. The label is shown even when a special or an
        // own grade rate decides the price.
        row.mode = s.zsz != LowestRate ? S("按折上折方式") : S("按折扣率最低方式");
        // The optional keeps a missing rate apart from a stored rate of 0: a missing one falls
        // through to the combined rate, while 0 would be used as it is.
        std::optional<Money> gd;
        if (!grades.at(r, 2).isNull()) gd = grades.at(r, 2).toMoney();
        row.goodsGradeDzl = gd ? gd->format(3) : S("无");
        row.final = memberFinal(s, gradeDzl, gd);
        out.push_back(row);
    }
    return out;
}

// ---------------------------------------------------------------------------
// One goods.

QString checkPrice(const PriceInput& p)
{
    if (const QString t = periodCheck(p.sptj, p.period, p.from, p.to); !t.isEmpty()) return t;
    // A weekday special with no day ticked would never apply, so it is refused here. Without the
    // special tick the days do not matter.
    if (p.sptj && p.period == SpecialWeekdays && weekMask(p.week) == S("0000000")) return S("请选择特价商品的星期！");
    return {};
}

// Built from the text fields of the input, not from its Money values, so the log shows the amounts
// in the form the caller passed them.
QString priceLogText(const PriceInput& p)
{
    QString t = S("[零售价格:") + p.retailText + S("];[会员售价:") + p.memberText + S("];[零售折扣:") + p.dzlText + S("]");
    if (p.sptj)
        t += S(";启用特价.[普通特价:") + p.tjjeText + S("];[会员特价:") + p.hytjjeText + S("]");
    else
        t += S(";未启用特价.");
    return t;
}

// Saves one goods' prices and settings and, if asked, spreads its discount or grade rates over a
// category. All writes share one unit of work, and the number is set to the goods code after a
// successful posting.
PostResult savePrice(DbConnection& db, const PriceInput& p, const QString& operatorName, const QString& chainId,
                     const QDateTime& now)
{
    PostResult out;
    out.refusal = checkPrice(p);
    if (!out.refusal.isEmpty()) return out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Sale, kRight, out)) return out;
    // Without the special tick the weekday mask stays empty.
    PeriodCols pc = periodCols(p.period, p.from, p.to, p.sptj ? p.week : Week{});
    // periodCols turns the empty week into "0000000", so the mask has to be cleared separately.
    if (!p.sptj && p.period == SpecialWeekdays) pc.rq3.clear();
    out.posted = Posting::run(db, out, [&] {
        // The update doubles as the existence test: no row changed means the goods is gone, and
        // the throw comes before any setting or log row is written.
        if (db.execute(S("update PartBasic set P_RetailPrice=:v0, P_Member_Price=:v1 where P_ID=:v2"), {p.retail, p.member, p.goods})
            == 0)
            throw Refused(S("该商品已经不存在，请重新查询！"));
        writeSetting(db, p.goods, p.dzl, p.sptj, p.tjje, p.hytjje, pc, p.mode, chainId);
        // The fragment has :v1 built in, so each statement that embeds it must pass the category
        // as its second parameter.
        const QString inCategory = S("select P_ID from PartBasic where P_Specifications = :v1");
        if (p.categoryDiscount) {
            // Changes the rate alone; the other goods of the category keep their special prices
            // and periods.
            db.execute(S("update Part_Money set dzl=:v0 where P_ID in (") + inCategory + S(")"), {p.dzl, p.category});
            // Gives the category's goods without a settings row one with the new rate and no
            // special. The not exists test prevents a second row for goods already covered by the
            // update above or by writeSetting.
            db.execute(S("insert into Part_Money(P_ID,dzl,sptj,tjje,hytjje,rq_zt,rq1,rq2,rq3,dxzk,Chain_ID)"
                         " select b.P_ID,:v0,:v1,:v2,:v2,0,'','','',:v1,:v3 from PartBasic b where b.P_Specifications = :v4"
                         " and not exists(select 1 from Part_Money m where m.P_ID = b.P_ID)"),
                       {p.dzl, Value(false), Money(), chainId, p.category});
        }
        // Old rates are deleted before new ones go in, so saving again leaves no duplicates. The
        // category switch widens both the delete and the insert from this goods to its whole
        // category.
        for (const PriceInput::Grade& g : p.grades) {
            if (p.categoryGrades)
                db.execute(S("delete from Member_dzl where hylx = :v0 and P_ID in (") + inCategory + S(")"), {g.name, p.category});
            else
                db.execute(S("delete from Member_dzl where hylx = :v0 and P_ID = :v1"), {g.name, p.goods});
            // With grade rates switched off the delete is the whole job: the goods fall back to
            // the combined rate in memberFinal.
            if (!p.gradesOn) continue;
            if (p.categoryGrades)
                db.execute(S("insert into Member_dzl(hylx,P_ID,dzl) select :v0, P_ID, :v1 from PartBasic where P_Specifications = :v2"),
                           {g.name, g.dzl, p.category});
            else
                db.execute(S("insert into Member_dzl(hylx,P_ID,dzl) values(:v0,:v1,:v2)"), {g.name, p.goods, g.dzl});
        }
        // One log row is written, under the edited goods, even when the save also reached other
        // goods of the category.
        writeLog(db, p.goods, priceLogText(p), operatorName, chainId, now);
    });
    if (out.posted) out.number = p.goods;
    return out;
}

// ---------------------------------------------------------------------------
// Many goods.

QString checkBulk(const BulkInput& b) { return periodCheck(b.sptj, b.period, b.from, b.to); }

QString bulkLogText(const BulkInput& b)
{
    if (b.sptj)
        return S("批量调价,[零售折扣:") + b.dzlText + S("];启用特价,[普通折扣:") + b.tjText + S("],[会员折扣:") + b.hytjText + S("]");
    return S("批量调价,[零售折扣:") + b.dzlText + S("];未启用特价.");
}

// Applies one set of rates to a list of goods in a single unit of work. A goods that no longer
// exists throws, which ends the loop for the whole list.
PostResult saveBulk(DbConnection& db, const QStringList& goodsIds, const BulkInput& b, const QString& operatorName,
                    const QString& chainId, const QDateTime& now)
{
    PostResult out;
    out.refusal = checkBulk(b);
    if (!out.refusal.isEmpty()) return out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Sale, kRight, out)) return out;
    // The mask is built once and may be "0000000" here.
    const PeriodCols pc = periodCols(b.period, b.from, b.to, b.week);
    const QString log = bulkLogText(b);
    out.posted = Posting::run(db, out, [&] {
        for (const QString& id : goodsIds) {
            const ResultSet g = db.select(S("select P_RetailPrice from PartBasic where P_ID = :v0"), {id});
            if (g.isEmpty()) throw Refused(S("商品[%1]已经不存在，请重新查询！").arg(id));
            const Money retail = g.at(0, 0).toMoney();
            // In a bulk save the special prices are factors of each goods' own retail price:
            // retail 50 with factor 0.8 stores 40. Mode -1 keeps the stored combining mode.
            writeSetting(db, id, b.dzl, b.sptj, b.tj * retail, b.hytj * retail, pc, -1, chainId);
            writeLog(db, id, log, operatorName, chainId, now);
        }
    });
    return out;
}

// ---------------------------------------------------------------------------
// Buy-N-get-gifts schemes.

QString offerText(Money buy, const std::vector<Gift>& gifts)
{
    Money sum;
    for (const Gift& g : gifts) sum = sum + g.zssl;
    return S("买") + buy.toString() + S("送") + sum.toString();
}

// Reports the first problem together with the field it belongs to. An empty text means the scheme
// passed.
SchemeCheck checkScheme(const SchemeInput& s)
{
    if (s.goods.trimmed().isEmpty()) return {S("请选择要购买的商品！"), SchemeField::Goods};
    if (s.xssl <= Money()) return {S("请输入正确的购买数量！"), SchemeField::Quantity};
    if (s.gifts.empty()) return {S("请选择要赠送的商品！"), SchemeField::Gifts};
    return {};
}

// An empty id creates a scheme, any other id rewrites that one. The header is written first
// because the gift rows carry its id.
PostResult saveScheme(DbConnection& db, const SchemeInput& s, const QString& operatorName, const QDateTime& now)
{
    PostResult out;
    const SchemeCheck c = checkScheme(s);
    if (!c.text.isEmpty()) {
        out.refusal = c.text;
        return out;
    }
    if (!Rights::postingAllowed(db, operatorName, Rights::Sale, kRight, out)) return out;
    const QString rq = now.toString(S("yyyy-MM-dd hh:mm"));
    // Without a period both dates are stored empty, whatever the input's dates hold.
    const QString ks = s.period ? day(s.from) : QString(), jz = s.period ? day(s.to) : QString();
    const QString offer = offerText(s.xssl, s.gifts);
    QString id = s.id;
    out.posted = Posting::run(db, out, [&] {
        if (!s.id.isEmpty()) {
            // If no header row changed, the scheme was deleted meanwhile; the throw comes before
            // its gift rows are touched.
            if (db.execute(S("update cxfa set rq=:v0, P_ID=:v1, ksrq=:v2, jzrq=:v3, zt=:v4, zsfs=:v5, xssl=:v6, u_name=:v7, bz=:v8"
                             " where id=:v9"),
                           {rq, s.goods, ks, jz, Value(s.enabled), offer, s.xssl, operatorName, s.bz, s.id})
                == 0)
                throw Refused(S("该设置已经不存在，请重新查询！"));
            // Gifts are replaced as a whole, not compared one by one, so the insert loop below
            // serves new and edited schemes alike.
            db.execute(S("delete from cxfamx where cxfa_id = :v0"), {s.id});
        } else {
            // A second scheme within the same second takes the next free one.
            id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::PromotionScheme, now);
            db.execute(S("insert into cxfa(id,rq,P_ID,ksrq,jzrq,zt,zsfs,xssl,u_name,bz) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)"),
                       {id, rq, s.goods, ks, jz, Value(s.enabled), offer, s.xssl, operatorName, s.bz});
        }
        for (const Gift& g : s.gifts)
            db.execute(S("insert into cxfamx(cxfa_id,P_ID,zssl,bz) values(:v0,:v1,:v2,:v3)"), {id, g.goods, g.zssl, g.bz});
    });
    if (out.posted) out.number = id;
    return out;
}

// Removes the gift rows before the header they refer to. An id that matches nothing is not
// refused.
PostResult deleteScheme(DbConnection& db, const QString& id, const QString& operatorName)
{
    PostResult out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Sale, kRight, out)) return out;
    out.posted = Posting::run(db, out, [&] {
        db.execute(S("delete from cxfamx where cxfa_id = :v0"), {id});
        db.execute(S("delete from cxfa where id = :v0"), {id});
    });
    return out;
}

// Switches the flag alone; the save time, operator and gifts of the scheme stay as they were.
PostResult setEnabled(DbConnection& db, const QString& id, bool enabled, const QString& operatorName)
{
    PostResult out;
    if (!Rights::postingAllowed(db, operatorName, Rights::Sale, kRight, out)) return out;
    out.posted = Posting::run(db, out, [&] { db.execute(S("update cxfa set zt = :v0 where id = :v1"), {Value(enabled), id}); });
    return out;
}

ResultSet schemes(DbConnection& db, const QString& text, bool disabledToo)
{
    // The where 1=1 lets each optional filter be added with a leading "and". The left join keeps
    // schemes whose goods no longer exists, with empty goods columns.
    QString sql = S("select a.id, a.rq, a.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, a.ksrq, a.jzrq, a.zt, a.zsfs, a.xssl, a.u_name, a.bz"
                    " from cxfa a left join PartBasic b on b.P_ID = a.P_ID where 1=1");
    Params p;
    if (!disabledToo) {
        // A NULL flag fails this comparison too, so such a scheme appears just when disabled ones
        // are asked for.
        sql += S(" and a.zt <> :v0");
        p.push_back(Value(false));
    }
    proc::addContains(sql, p, {S("a.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_tm")}, text.trimmed());
    return db.select(sql + S(" order by a.id"), p);
}

// Reads the header for editing, with no row for an unknown id; the gifts come separately from
// gifts().
ResultSet scheme(DbConnection& db, const QString& id)
{
    return db.select(S("select a.id, a.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, a.ksrq, a.jzrq, a.zt, a.xssl, a.bz, a.zsfs"
                       " from cxfa a left join PartBasic b on b.P_ID = a.P_ID where a.id = :v0"),
                     {id});
}

ResultSet gifts(DbConnection& db, const QString& schemeId)
{
    return db.select(S("select g.P_ID, b.P_Name, b.P_Unit, b.P_RetailPrice, g.zssl, g.bz from cxfamx g"
                       " left join PartBasic b on b.P_ID = g.P_ID where g.cxfa_id = :v0 order by g.id"),
                     {schemeId});
}

// Goods marked as stopped are left out, as in goods().
ResultSet pickGoods(DbConnection& db, const QString& text)
{
    QString sql = S("select P_ID, P_Name, P_Unit, P_Type, P_RetailPrice from PartBasic where P_StopUse = 0");
    Params p;
    proc::addContains(sql, p, {S("P_ID"), S("P_Name"), S("P_NameShort"), S("P_tm")}, text.trimmed());
    return db.select(sql + S(" order by P_ID"), p);
}

ResultSet changeLog(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    QString sql = S("select x.rq, x.p_id as P_ID, b.P_Name, x.u_name, x.bz from Part_Money_mx x left join PartBasic b on b.P_ID = x.p_id"
                    " where x.rq >= :v0 and x.rq < :v1");
    // The range is half open so that the whole last day counts: with an end date of 2024-03-05 the
    // limit is 2024-03-06, and an entry at 23:59:59 on the 5th is still found.
    Params p{day(from), proc::dayAfter(day(to))};
    proc::addContains(sql, p, {S("x.p_id"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_Type"), S("b.P_Brand"), S("b.P_tm")},
                      text.trimmed());
    // A bulk save stamps all its rows with the same time, so the row id is needed to keep their
    // order stable.
    return db.select(sql + S(" order by x.rq, x.id"), p);
}

}  // namespace Promotions

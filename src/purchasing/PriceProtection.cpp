/*
 * Finds the serials still held in a supplier's purchase batches and turns a price drop on them
 * into a refund document. Both serial look-ups share one statement and one row reader, and merge()
 * gathers their lines. payable() is the sum that check() judges and save() books. After the check
 * and the operator's right, save() writes serial rows, batch prices, payment document and supplier
 * balance within one Posting::run. The last two functions read the serial rows back, by record and
 * by serial.
 */
#include "PriceProtection.h"

#include "session/Rights.h"
#include "db/PostingUnit.h"

#include "db/BoundQuery.h"
#include "db/DocumentNumbers.h"

namespace PriceProtection {

namespace {

// Callers bind the supplier as :v0 and the quantity 1 as :v1, so a condition they append starts at
// :v2. lineOf() reads the columns by position and must change together with this list.
const QString kBatches = QStringLiteral(
    "select c.P_ID, p.P_Name, c.ys, c.ch, c.Dj, c.Auto_ID, c.Date_Time from StockChange c join PartBasic p on p.P_ID = c.P_ID"
    " where c.Zt = 2 and c.DW_ID = :v0 and c.T_SL = :v1");

Line lineOf(const ResultSet& r, int i)
{
    Line l;
    l.goods = r.at(i, 0).toString();
    l.goodsName = r.at(i, 1).toString();
    l.colour = r.at(i, 2).toString();
    l.serial = r.at(i, 3).toString();
    // Both prices start equal, so a line adds nothing to payable() until dj1 gets the new price.
    l.dj = l.dj1 = r.at(i, 4).toMoney();
    l.autoId = r.at(i, 5).toInt();
    l.dateTime = r.at(i, 6).toString();
    return l;
}

}  // namespace

std::optional<Line> eligibleSerial(DbConnection& db, const QString& providerId, const QString& serial)
{
    const ResultSet r = db.select(kBatches + QStringLiteral(" and c.ch = :v2 order by c.Auto_ID"), {providerId, Money(1), serial.trimmed()});
    if (r.isEmpty()) return std::nullopt;
    return lineOf(r, 0);
}

std::vector<Line> eligibleSerials(DbConnection& db, const QString& providerId, const QString& goods)
{
    // Rows with an empty ch are left out: merge() goes by serial and would fold them into one
    // line.
    const ResultSet r = db.select(kBatches + QStringLiteral(" and c.P_ID = :v2 and c.ch <> '' order by c.Date_Time, c.Auto_ID"),
                                  {providerId, Money(1), goods});
    std::vector<Line> out;
    for (int i = 0; i < r.rowCount(); ++i) out.push_back(lineOf(r, i));
    return out;
}

ResultSet deliveredGoods(DbConnection& db, const QString& providerId, const QString& text)
{
    // The supplier is bound twice, for the latest purchase date and for the exists test. A null
    // P_StopUse counts as not stopped, and the left join keeps goods without a matching category.
    BoundQuery q(QStringLiteral(
        "select p.P_ID, p.P_Name, p.P_Unit, p.p_pz as P_PZ, p.p_gn as P_GN, k.NoteName as splx, p.P_PurchasePrice1, p.P_PurchasePrice2, p.P_PurchasePrice3,"
        " p.P_Address, (select max(c.Date_Time) from StockChange c where c.P_ID = p.P_ID and c.Zt = 2 and c.DW_ID = "));
    q.sql(q.bind(Value(providerId)));
    q.sql(QStringLiteral(") as zjrq from PartBasic p left join Part_Class k on k.Child_Num = p.P_Specifications"
                         " where coalesce(p.P_StopUse,0) = 0 and exists(select 1 from StockChange c where c.P_ID = p.P_ID and c.Zt = 2"
                         " and c.DW_ID = "));
    q.sql(q.bind(Value(providerId)) + QLatin1Char(')'));
    q.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm"),
                QStringLiteral("p.P_Tm1")},
               text);
    q.sql(QStringLiteral(" order by p.P_ID"));
    return q.select(db);
}

void merge(std::vector<Line>& lines, const Line& l)
{
    // The line already there keeps its old price, batch and place; only the new price and remark
    // are taken over, so a serial's refund is counted once.
    for (Line& x : lines)
        if (x.serial == l.serial) {
            x.dj1 = l.dj1;
            x.remark = l.remark;
            return;
        }
    lines.push_back(l);
}

Money payable(const std::vector<Line>& lines)
{
    Money s;
    for (const Line& l : lines) s += l.difference();
    return s;
}

Posting::Preparation check(const Record& r)
{
    using Posting::Focus;
    Posting::Preparation s;
    const Money due = payable(r.lines);
    // Only the first refusal that applies is given. The empty list comes before the amounts,
    // because its payable is zero and a positive paid amount would be refused for the wrong
    // reason. With 150 payable, 160 is refused, 140 raises the question and 150 passes.
    if (r.providerId.isEmpty())
        s.refuse(QStringLiteral("请选择供货商！"), Focus::Partner);
    else if (r.staff.isEmpty())
        s.refuse(QStringLiteral("请选择经办人！"), Focus::Handler);
    else if (r.cash && r.settlement.isEmpty())
        s.refuse(QStringLiteral("请选择付款方式！"), Focus::Settlement);
    else if (r.lines.empty())
        s.refuse(QStringLiteral("请选择要价保的商品！"), Focus::Grid);
    else if (r.paid > due)
        s.refuse(QStringLiteral("实付金额不能大于应付金额！"), Focus::Amount);
    else if (r.paid < due)
        s.questions << QStringLiteral("应付金额大于实付金额，差额将做为优惠处理，是否继续保存?");
    return s;
}

Posting::PostResult save(DbConnection& db, const Record& r, const QDateTime& now, const Posting::Answers& answers)
{
    Posting::PostResult res;
    if (!res.accept(check(r), answers)) return res;
    try {
        res.refusal = Rights::operatorRefusal(db, r.useName, Rights::Purchase, 23);
    } catch (const std::exception& e) {
        Posting::failed(res, e);
        return res;
    }
    if (!res.refusal.isEmpty()) return res;
    const Money due = payable(r.lines);
    const QString settlement = r.cash ? r.settlement : QString();
    const bool done = Posting::run(db, res, [&] {
            const ResultSet sup = db.select(QStringLiteral("select Provide_Name from ProvideBasic where Provide_id = :v0"), {r.providerId});
            if (sup.isEmpty()) throw Posting::Refused(QStringLiteral("供货商[%1]不存在。").arg(r.providerId));
            const QString name = sup.at(0, 0).toString();
            const QString id = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Payment, now);
            // ghsjb stores the number without its first two characters, while PJ_RK, GhsFk and
            // res.number carry it whole. The remainder is also read back as the document's time,
            // with now as the fallback when it doesn't parse.
            const QString stampText = id.mid(2);
            QDateTime t = QDateTime::fromString(stampText, QStringLiteral("yyyyMMddhhmmss"));
            if (!t.isValid()) t = now;
            const QString dateTime = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            for (const Line& l : r.lines) {
                // due and paid belong to the whole record and repeat on each serial's row, so they
                // must not be summed over rows.
                db.execute(QStringLiteral("insert into ghsjb(djid,rq,dw_id,dw_name,ygmc,yfje,sfje,zfzt,fkfs,bz,p_id,ys,ch,dj,dj1,spbz,u_name)"
                                          " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16)"),
                           {stampText, t.toString(QStringLiteral("yyyy-MM-dd hh:mm")), r.providerId, name, r.staff, due, r.paid,
                            r.cash ? 1 : 2, settlement, r.remark, l.goods, l.colour, l.serial, l.dj, l.dj1, l.remark, r.useName});
                // The batch must still be the supplier's and still hold the serial.
                const int n = db.execute(QStringLiteral("update StockChange set Dj = :v0 where Auto_ID = :v1 and Zt = 2 and T_SL = :v2"
                                                        " and DW_ID = :v3"),
                                         {l.dj1, Value(int64_t(l.autoId)), Money(1), r.providerId});
                if (n != 1) throw Posting::Refused(QStringLiteral("串号[%1]已不在该供货商的进货库存中，不能价保。").arg(l.serial));
            }
            // A refund is booked as a negative payment. With 150 payable and 140 paid in cash,
            // YF_je is -150, SF_je -140 and YH_je -10, leaving nothing open. As a credit SF_je is
            // zero, and the open -140 equals the change made to the supplier's balance.
            const Money sf = r.cash ? -r.paid : Money();
            const Money yh = -(due - r.paid);
            const QString sm = QStringLiteral("付款:[%1]付款给[%2]%3元.价保补差").arg(settlement, name, r.paid.format(2));
            db.execute(QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                      "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE)"
                                      " values(:v0,:v1,:v2,:v3,'','',:v4,:v5,:v6,:v7,:v8,3,:v9,:v10,:v11,:v12,:v13,:v14)"),
                       {id, dateTime, r.providerId, name, -due, sf, yh, r.staff, r.remark, settlement, sf, sm, yh, r.useName, Money()});
            db.execute(QStringLiteral("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,"
                                      "Personnel_Name) values(:v0,:v1,:v2,:v3,'',3,:v4,:v5,:v6,:v7)"),
                       {id, dateTime, sf, settlement, r.providerId, name, yh, r.staff});
            // A balance below zero is a prepayment, as PurchaseAmounts::setSupplier() reads it, so
            // the credit is subtracted; a null balance counts as zero.
            if (!r.cash)
                db.execute(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money,0) - :v0 where Provide_id = :v1"),
                           {r.paid, r.providerId});
            res.number = id;
        });
    res.posted = done;
    // The number may already be set when the run fails, and an unposted result must not carry one.
    if (!done) res.number.clear();
    return res;
}

ResultSet records(DbConnection& db, const QDate& from, const QDate& to, const QString& supplier, const QString& text)
{
    // The text filter acts on serial rows before they are grouped, so one matching serial shows
    // the record with its full amounts. rq holds no seconds, so djid orders records of the same
    // minute.
    BoundQuery q(QStringLiteral("select g.rq, g.dw_id, g.dw_name, g.yfje, g.sfje,"
                                " case when g.zfzt = 1 then '现金支付' else '存入预付款' end as zffs, g.ygmc, g.bz, g.djid,"
                                " g.fkfs, g.u_name, g.zfzt from ghsjb g left join PartBasic p on p.P_ID = g.p_id where 1=1"));
    q.period(QStringLiteral("g.rq"), from, to);
    if (!supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("g.dw_name"), supplier);
    q.contains({QStringLiteral("g.ch"), QStringLiteral("g.p_id"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    q.sql(QStringLiteral(" group by g.djid, g.rq, g.dw_id, g.dw_name, g.ygmc, g.yfje, g.sfje, g.fkfs, g.bz, g.u_name, g.zfzt"
                         " order by g.rq, g.djid"));
    return q.select(db);
}

ResultSet recordLines(DbConnection& db, const QString& djid)
{
    // djid is the number as ghsjb holds it, not the longer one in PostResult::number.
    return db.select(QStringLiteral("select g.p_id, p.P_Name, g.ys, g.ch, g.dj, g.dj1, mvalue(g.dj - g.dj1) as ce, g.spbz"
                                    " from ghsjb g left join PartBasic p on p.P_ID = g.p_id where g.djid = :v0 order by g.id"),
                     {djid});
}

}  // namespace PriceProtection

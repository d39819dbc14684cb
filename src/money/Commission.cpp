/*
 * Stores how an employee earns commission and computes the commissions of a period. save writes
 * the mode and rate to the employee's row and the tiers to Personnel_Tc; tiersOf reads them back
 * in the same order. earnings first reads the employees, then makes one grouped read for each
 * source their modes need, and joins the results in memory by employee name. The mode on the
 * employee's row decides which figure becomes the commission.
 */
#include "Commission.h"

#include "db/BoundQuery.h"

#include <QHash>

namespace Commission {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// A value that is no mode gets the caption of mode 0, so a stray number in the database still has
// a text.
QString modeCaption(int mode)
{
    switch (mode) {
    case StaffTcByGoods: return S("按商品销售提成");
    case StaffTcTierPercent: return S("按销售额分等级百分比提成");
    case StaffTcProfitPercent: return S("按销售利润百分比提成");
    case StaffTcTierAmount: return S("按销售额分等级固定金额提成");
    default: return S("该员不参与提成");
    }
}

QString tierExplanation(Money first, Money second, Money value, TierKind kind)
{
    return first.format(2) + S("至") + second.format(2) + S("元提成") + value.format(2)
           + (kind == TierPercent ? S("%") : S("元"));
}

// Equal whole parts pass: 100.90 and 100.20 both reduce to 100 and are accepted, while 101.00 and
// 100.90 are refused.
QString checkTier(Money first, Money second)
{
    // Whole-number parts, as the boxes show them.
    if (first.raw() / Money::Scale > second.raw() / Money::Scale) return S("等级上限不能大于等级下限！");
    return QString();
}

// The explanation is fixed here and stored with the tier; earnings later shows that stored text as
// the note instead of building it again.
Tier makeTier(Money first, Money second, Money value, TierKind kind)
{
    return {first, second, value, tierExplanation(first, second, value, kind)};
}

// The order matters beyond display: earnings takes the first tier that fits, and save inserts the
// vector from front to back.
std::vector<Tier> tiersOf(DbConnection& db, const QString& personnelId)
{
    const ResultSet rs =
        db.select(S("select Tc_SX, Tc_XX, Tc_JE, Tc_bz from Personnel_Tc where Personnel_id = :v0 order by rowid"), {personnelId});
    std::vector<Tier> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.at(r, 0).toMoney(), rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney(), rs.at(r, 3).toString()});
    return out;
}

void save(DbConnection& db, const QString& personnelId, const QString& personnelName, int mode, Money profitRate,
          const std::vector<Tier>& tiers)
{
    asUnit(db, [&] {
        // The rate is zeroed outside the profit mode, so a rate left over from an earlier choice
        // does not stay on the row.
        db.execute(S("update PersonnelBasic set Personnel_Tc = :v0, Personnel_Tc_Je = :v1 where Personnel_id = :v2"),
                   {mode, mode == StaffTcProfitPercent ? profitRate : Money(), personnelId});
        // The old tiers go before the mode is looked at, so a switch to a mode without tiers
        // leaves none behind.
        db.execute(S("delete from Personnel_Tc where Personnel_id = :v0"), {personnelId});
        if (mode != StaffTcTierPercent && mode != StaffTcTierAmount) return;
        const int kind = mode == StaffTcTierPercent ? TierPercent : TierAmount;
        // The number serves tiersOf and the next save, the name serves earnings, which matches
        // tiers by name.
        for (const Tier& t : tiers)
            db.execute(S("insert into Personnel_Tc(Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz)"
                         " values(:v0, :v1, :v2, :v3, :v4, :v5, :v6)"),
                       {personnelId, personnelName, t.Tc_SX, t.Tc_XX, kind, t.Tc_JE, t.Tc_bz});
    });
}

// Differs from modeCaption just in the text for no commission, which is shorter in the reports.
QString modeReportText(int mode)
{
    switch (mode) {
    case StaffTcByGoods:
    case StaffTcTierPercent:
    case StaffTcProfitPercent:
    case StaffTcTierAmount:
        return modeCaption(mode);
    default:
        return S("不提成");
    }
}

std::vector<Earning> earnings(DbConnection& db, const QDate& from, const QDate& to, const QString& employee, bool enabledOnly)
{
    // The always true condition lets the optional filters be appended with "and" in any
    // combination.
    BoundQuery staff(S("select Personnel_Tc, Personnel_Tc_Je, Personnel_Name from PersonnelBasic where 1=1"));
    if (enabledOnly) staff.sql(S(" and coalesce(Personnel_Stop, 0) = 0"));
    staff.equalsIfSet(S("Personnel_Name"), employee);
    staff.sql(S(" order by Personnel_id"));
    const ResultSet people = staff.select(db);
    // Without employees there is nothing to report, and the name list of the document query below
    // would be empty.
    if (people.isEmpty()) return {};
    // The per-goods commissions and the tiers are read only for the modes
    // that use them.
    // Only the listed employees' documents and lines are added up: the
    // others' would be grouped for nothing.
    QStringList names, byGoodsNames;
    bool byTier = false;
    for (int i = 0; i < people.rowCount(); ++i) {
        const int mode = int(people.at(i, 0).toInt());
        names << people.at(i, 2).toString();
        if (mode == StaffTcByGoods) byGoodsNames << names.back();
        byTier = byTier || mode == StaffTcTierPercent || mode == StaffTcTierAmount;
    }
    const bool byGoods = !byGoodsNames.isEmpty();

    // A null amount counts as 0; otherwise one missing column would make the whole difference null
    // and drop that document from the sum.
    BoundQuery docs(S("select Personnel_Name, mvalue(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0))) as ze,"
                      " mvalue(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0) - coalesce(XS_CB, 0))) as lr"
                      " from PJ_CK where dj_zt in (1, 2)"));
    docs.period(S("Date_Time"), from, to);
    docs.sql(S(" and Personnel_Name in (") + docs.bindList(names) + S(") group by Personnel_Name"));
    const ResultSet sold = docs.select(db);

    // The sale and return lines as the covering index
    // ix_StockChange_sale_lines is written.
    BoundQuery lines(S("select Personnel_Name, mvalue(sum(tcje)) as tc from StockChange where (Zt = 4 or Zt = 5)"));
    lines.period(S("Date_Time"), from, to);
    lines.sql(S(" and Personnel_Name in (") + lines.bindList(byGoodsNames) + S(") group by Personnel_Name"));
    // The query text is built in any case but run only when someone is in mode 1, so an empty name
    // list is never executed.
    const ResultSet perGoods = byGoods ? lines.select(db) : ResultSet();

    BoundQuery tierRead(S("select Personnel_Name, Tc_SX, Tc_XX, Tc_JE, Tc_bz from Personnel_Tc where 1=1"));
    tierRead.equalsIfSet(S("Personnel_Name"), employee);
    tierRead.sql(S(" order by rowid"));
    const ResultSet tiers = byTier ? tierRead.select(db) : ResultSet();

    // The grouped reads have one row a name, so a name maps to a single row index. Tiers have
    // several, and their index lists keep the rowid order.
    QHash<QString, int> soldAt, goodsAt;
    for (int i = 0; i < sold.rowCount(); ++i) soldAt.insert(sold.at(i, 0).toString(), i);
    for (int i = 0; i < perGoods.rowCount(); ++i) goodsAt.insert(perGoods.at(i, 0).toString(), i);
    QHash<QString, std::vector<int>> tiersOfName;
    for (int i = 0; i < tiers.rowCount(); ++i) tiersOfName[tiers.at(i, 0).toString()].push_back(i);

    std::vector<Earning> out;
    out.reserve(size_t(people.rowCount()));
    for (int i = 0; i < people.rowCount(); ++i) {
        Earning e;
        e.name = people.at(i, 2).toString();
        e.mode = int(people.at(i, 0).toInt());
        e.modeText = modeReportText(e.mode);
        // An employee without documents in the period is missing from the read and keeps the
        // default amounts, but still gets a line in the result.
        if (const int s = soldAt.value(e.name, -1); s >= 0) {
            e.sales = sold.at(s, 1).toMoney();
            e.profit = sold.at(s, 2).toMoney();
        }
        const Money rate = people.at(i, 1).toMoney();
        switch (e.mode) {
        case StaffTcByGoods:
            if (const int g = goodsAt.value(e.name, -1); g >= 0) e.commission = perGoods.at(g, 1).toMoney();
            break;
        case StaffTcProfitPercent:
            // The rate is a percentage: a profit of 2000.00 at rate 5 gives 2000.00 × 0.05 =
            // 100.00. A negative profit gives a negative commission.
            e.commission = e.profit * (rate / Money::fromUnits(100));
            e.note = S("按销售利润的") + rate.toString() + S("%提成");
            break;
        case StaffTcTierPercent:
        case StaffTcTierAmount: {
            int hit = -1;
            // With tiers 0 to 5000 at 2 and 5000 to 10000 at 3, sales of exactly 5000.00 fit both;
            // the first is taken and the percentage mode yields 100.00, not 150.00.
            for (int t : tiersOfName.value(e.name))
                if (tiers.at(t, 1).toMoney() <= e.sales && tiers.at(t, 2).toMoney() >= e.sales) {
                    hit = t;
                    break;
                }
            if (hit < 0) {
                e.note = S("销售金额不在提成等级中");
            } else {
                const Money v = tiers.at(hit, 3).toMoney();
                // The percentage applies to the whole sales total, not to the part above the first
                // bound. In the fixed mode the tier's value is the commission itself, whatever the
                // total.
                e.commission = e.mode == StaffTcTierPercent ? e.sales * (v / Money::fromUnits(100)) : v;
                e.note = tiers.at(hit, 4).toString();
            }
            break;
        }
        // Mode 0 and unknown values keep the default commission and an empty note.
        default:
            break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace Commission

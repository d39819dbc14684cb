#include "Commission.h"

namespace Commission {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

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

QString checkTier(Money first, Money second)
{
    // Whole-number parts, as the boxes show them.
    if (first.raw() / Money::Scale > second.raw() / Money::Scale) return S("等级上限不能大于等级下限！");
    return QString();
}

Tier makeTier(Money first, Money second, Money value, TierKind kind)
{
    return {first, second, value, tierExplanation(first, second, value, kind)};
}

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
        db.execute(S("update PersonnelBasic set Personnel_Tc = :v0, Personnel_Tc_Je = :v1 where Personnel_id = :v2"),
                   {mode, mode == StaffTcProfitPercent ? profitRate : Money(), personnelId});
        db.execute(S("delete from Personnel_Tc where Personnel_id = :v0"), {personnelId});
        if (mode != StaffTcTierPercent && mode != StaffTcTierAmount) return;
        const int kind = mode == StaffTcTierPercent ? TierPercent : TierAmount;
        for (const Tier& t : tiers)
            db.execute(S("insert into Personnel_Tc(Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz)"
                         " values(:v0, :v1, :v2, :v3, :v4, :v5, :v6)"),
                       {personnelId, personnelName, t.Tc_SX, t.Tc_XX, kind, t.Tc_JE, t.Tc_bz});
    });
}

}  // namespace Commission

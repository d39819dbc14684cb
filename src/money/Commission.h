#pragma once
// Commission settings of an employee: the mode (PersonnelBasic.Personnel_Tc),
// the rate of the profit mode and the sales-amount tiers of the two tier
// modes (Personnel_Tc).

#include "db/DbConnection.h"

#include <QString>
#include <vector>

namespace Commission {

enum Mode { StaffTcNone = 0, StaffTcByGoods = 1, StaffTcTierPercent = 2, StaffTcProfitPercent = 3, StaffTcTierAmount = 4 };
enum TierKind { TierPercent = 0, TierAmount = 1 };

// The radio captions of the five modes.
QString modeCaption(int mode);

struct Tier {
    Money Tc_SX;  // first bound ("等级上限"): the lower end of the range
    Money Tc_XX;  // second bound ("等级下限"): the upper end
    Money Tc_JE;  // percentage or fixed amount
    QString Tc_bz;
};

// "0.00至5000.00元提成2.00%" (percentage) or "...元提成50.00元" (amount).
QString tierExplanation(Money first, Money second, Money value, TierKind kind);
// The tier panel's check: "等级上限不能大于等级下限！" when the whole-number
// part of the first bound exceeds that of the second, else "".
QString checkTier(Money first, Money second);
Tier makeTier(Money first, Money second, Money value, TierKind kind);

// The tiers of an employee number, in the order they were entered.
std::vector<Tier> tiersOf(DbConnection& db, const QString& personnelId);

// One unit of work: the mode and rate (0 but for the profit mode) on the
// employee's row, all the employee's tiers replaced by `tiers` for the two
// tier modes, dropped for the others.
void save(DbConnection& db, const QString& personnelId, const QString& personnelName, int mode, Money profitRate,
          const std::vector<Tier>& tiers);

}  // namespace Commission

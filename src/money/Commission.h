#pragma once
// Commission settings of an employee: the mode (PersonnelBasic.Personnel_Tc),
// the rate of the profit mode and the sales-amount tiers of the two tier
// modes (Personnel_Tc).

#include "db/DbConnection.h"

#include <QDate>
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

// The text of a mode in the commission reports ("不提成" for 0 and any
// value that is no mode).
QString modeReportText(int mode);

// One employee's commission of a period.
struct Earning {
    QString name;
    Money sales;   // Σ (YS_je − YH_je) of his sales and returns (PJ_CK kinds 1, 2)
    Money profit;  // Σ (YS_je − YH_je − XS_CB) of the same documents
    int mode = StaffTcNone;
    QString modeText;
    Money commission;
    QString note;  // the tier's explanation, "销售金额不在提成等级中", the profit rate's text
};

// The commissions of the days `from` to `to` (both included), one a
// employee in the order of their numbers: every employee, or the enabled
// ones only, or the one named `employee` when it is not empty. One grouped
// read a source: documents, per-goods commissions of the sale and return
// lines (mode 1), tiers (read in the order entered, both bounds inclusive,
// the first that holds the sales total wins). Repairs stay out.
std::vector<Earning> earnings(DbConnection& db, const QDate& from, const QDate& to, const QString& employee, bool enabledOnly);

}  // namespace Commission

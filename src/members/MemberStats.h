#pragma once
// Member follow-up (members who stopped buying, whose membership ends soon,
// whose stored value runs low) and the members' purchases at the POS front
// end of a period, line by line and summed per member. Read only.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>

namespace MemberStats {

enum class FollowUp { NoPurchase, Ending, LowBalance };
// NoPurchase: last purchase on or before today - days, or never.
// Ending: end date from today up to (not including) today + days.
// LowBalance: stored value at most `amount`. The columns the list shows.
ResultSet followUp(DbConnection& db, FollowUp which, int days, Money amount, const QDate& today);

struct Period {
    QDate from, to;
    QString member;  // number or name contains it
    QString goods;   // code, name or short name contains it (the detail only)
};
// The front end's lines ("LS" documents) with a member, newest first.
ResultSet consumptionDetail(DbConnection& db, const Period& p);
// The same lines (without the goods filter) summed per member.
ResultSet consumptionSummary(DbConnection& db, const Period& p);

}  // namespace MemberStats

#pragma once
// Balances and last prices the sheets read.

#include "DbConnection.h"

#include <QString>

namespace AccountBalance {

// Balance of a money account plus `base` (the amount the caller is about to
// store, so that the result is the balance after it). Reads the running
// total kept by the triggers: as fast with a long history as with a short one.
Money Getdqje(DbConnection& db, const QString& account, Money base = Money());

// Last sale price of the goods to the customer (0 when none).
Money Get_khxsje(DbConnection& db, const QString& customer, const QString& goods);

}  // namespace AccountBalance

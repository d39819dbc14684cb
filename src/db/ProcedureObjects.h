#pragma once
// The database objects the stored procedures rely on: the indexes of every
// posting and lookup, the running account totals and the four triggers
// that store an account's balance on every new header (`dqje`), and the
// running movement totals per goods and warehouse (`StockChange_Total`)
// that the stock movement summary reads.
//
// ProcedureObjects::ensure is idempotent; the account-set creation calls
// it after the tables exist (and the upgrade may call it again).

#include "DbConnection.h"

#include <QString>
#include <QStringList>

namespace ProcedureObjects {

void ensure(DbConnection& db);

// The tables these objects add to an account set.
QStringList ownTables();

// The balance of a money account from the full sums over the history
// (opening amount + receipts - payments + cash entries - expenses + income
// + member top-ups), plus `base`. Kept for checking the running totals.
Money fullBalance(DbConnection& db, const QString& account, Money base = Money());

}  // namespace ProcedureObjects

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
#include <functional>

namespace ProcedureObjects {

void ensure(DbConnection& db);

// The text of every object ensure makes.
QString definitions();

// Whether the set's indexes and triggers are still those a writeStamp with
// the same program definitions (the schema's and these objects' texts)
// found: nothing dropped, added or changed since. Always false on the
// server engine, whose objects are made again at each upgrade.
bool isCurrent(DbConnection& db, const QString& programDefinitions);
// Records the set's present objects as current, in the caller's unit of
// work (the file's user_version).
void writeStamp(DbConnection& db, const QString& programDefinitions);

// Runs `body`, which empties tables that move money or stock wholesale,
// without the running-total triggers, so that a delete of all rows is not
// one trigger call per row; then puts the triggers back and rebuilds both
// running totals from what is left. For the caller's unit of work.
void withoutTotalTriggers(DbConnection& db, const std::function<void()>& body);

// Deletes the StockChange rows that `where` (a condition on its columns,
// with `params`) selects, with one grouped change of the movement totals
// in place of the per-row trigger; for the caller's unit of work.
void deleteMovements(DbConnection& db, const QString& where, const Params& params);

// The tables these objects add to an account set.
QStringList ownTables();

// The balance of a money account from the full sums over the history
// (opening amount + receipts - payments + cash entries - expenses + income
// + member top-ups), plus `base`. Kept for checking the running totals.
Money fullBalance(DbConnection& db, const QString& account, Money base = Money());

}  // namespace ProcedureObjects

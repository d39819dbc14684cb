#pragma once
// The account-set schema (tables, indexes, base rows), the registry of
// account sets, and the numbered upgrade steps that bring an older set to
// the current data version.

#include "DbConnection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace Schema {

constexpr int kDataVersion = 66;

// The registry Tovu_DBSetStandard: table DBSet. Idempotent.
void createRegistry(DbConnection& db);

// A new account set in its current form: every table at data version 49,
// the base rows (operator admin, root categories, the Sys_Setup and
// Company rows, the rows the upgrade steps insert) and Data_ver 1..49.
// Runs in one transaction of its own.
void createAccountSet(DbConnection& db);
// What a new set of a shop needs for its first document: the account 现金,
// the warehouse 总仓 granted to admin and the default customer 零售客户.
// The template holds them; so does a set made without it.
void addStarterRows(DbConnection& db);

// The tables as they stood before the first upgrade step (data version 0).
void createBaseSchema(DbConnection& db);

// Highest applied step (max D_VER), 0 when none.
int dataVersion(DbConnection& db);

// Applies the missing steps one at a time up to kDataVersion; each step is
// idempotent and recorded in Data_ver. `manual` is the "升级数据库" re-run:
// every step runs again, but statements that reset data run only when the
// step brings the set to its version for the first time.
// `progress` (may be empty) is told each step number as it starts.
// Each step runs in a transaction of its own (a savepoint when the caller
// holds one); a step that fails is rolled back, left unrecorded, and its
// error reaches the caller.
void upgrade(DbConnection& db, bool manual = false, const std::function<void(int)>& progress = {});

// One upgrade step by itself (0, 3, 4 and numbers above 49 do nothing).
// `firstTime` is false on a re-run of a step the set already has: the
// statements that reset data are then left out. Writes no Data_ver row.
void upgradeStep(DbConnection& db, int version, bool firstTime);

// The lookup indexes of a set at the current version (idempotent); stamps
// them as current.
void ensureIndexes(DbConnection& db);
// Whether the set's indexes and triggers are those the last ensureIndexes
// of this program left (see ProcedureObjects::isCurrent).
bool objectsCurrent(DbConnection& db);

// The tables of an account set at the current version.
QStringList accountSetTables();

// Writes a new account-set file (the template Tovu_DB, with the starter
// rows) at `path`, replacing what is there; the file is a single
// self-contained database.
void writeTemplate(const QString& path);

// The template beside the executable: AppPaths::executableDir() + "/Tovu_DB".
QString templatePath();

}  // namespace Schema

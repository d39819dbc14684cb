#pragma once
// An account set for the procedure tests and the benchmarks: the tables the
// stored procedures read and write, with the procedure indexes and triggers.

#include "app/DbConnection.h"

namespace ProcTables {

// Creates the tables (when missing) and the indexes and triggers of the
// procedures. Runs in a transaction of its own.
void create(DbConnection& db);

}  // namespace ProcTables

#pragma once
// An account set for the procedure tests and the benchmarks: the tables the
// stored procedures read and write, with the procedure indexes and triggers.

#include "db/DbConnection.h"

namespace ProcTables {

// A new account set (Schema::createAccountSet) with the indexes and
// triggers of the procedures (ProcedureObjects::ensure).
void create(DbConnection& db);

}  // namespace ProcTables

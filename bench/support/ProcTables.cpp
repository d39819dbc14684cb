#include "ProcTables.h"

#include "db/Schema.h"

namespace ProcTables {

void create(DbConnection& db)
{
    // The account set's creation makes the posting indexes and triggers too.
    Schema::createAccountSet(db);
}

}  // namespace ProcTables

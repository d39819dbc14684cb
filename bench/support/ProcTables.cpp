#include "ProcTables.h"

#include "db/ProcedureObjects.h"
#include "db/Schema.h"

namespace ProcTables {


void create(DbConnection& db)
{
    Schema::createAccountSet(db);
    db.begin();
    try {
        ProcedureObjects::ensure(db);
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace ProcTables

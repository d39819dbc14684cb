#pragma once
// Registry of the stored procedures: C++ functions reached by the texts
// "exec p_Name :a,:b". Names are found without regard to case.

#include "DbConnection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

using ProcedureFn = std::function<DbOutcome(DbConnection& conn, const Params& args)>;

struct Procedure {
    QString name;
    QStringList params;   // parameter names in the procedure's order
    int required = -1;    // arguments that must be given; -1 = all of them
    ProcedureFn fn;
    // A reading procedure changes nothing in the set: outside a transaction
    // its statements run as they are, without the write lock another
    // program may hold (a writing one is a unit of work of its own, and
    // waits for that lock). Inside a caller's transaction both run as part
    // of the caller's unit (see DbConnection::runProcedure).
    bool reads = false;
};

class ProcedureRegistry {
public:
    static ProcedureRegistry& instance();

    void add(Procedure p);
    const Procedure* find(const QString& name) const;
    QStringList names() const;

private:
    ProcedureRegistry();
    QHash<QString, Procedure> procs_;  // lower-case name
};

// Helpers for procedure bodies.
inline DbOutcome rowsOutcome(ResultSet rs)
{
    DbOutcome o;
    o.rows = std::move(rs);
    o.hasRows = true;
    return o;
}
inline DbOutcome countOutcome(int n)
{
    DbOutcome o;
    o.rowsAffected = n;
    return o;
}

// Defined by the database folder: registers every built-in procedure.
void registerBuiltinProcedures(ProcedureRegistry& reg);

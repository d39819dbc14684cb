/*
 * Keeps the procedures in a hash under their lower-cased names, filled by
 * registerBuiltinProcedures while the single instance is constructed on first use.
 */
#include "Procedures.h"

ProcedureRegistry& ProcedureRegistry::instance()
{
    static ProcedureRegistry reg;
    return reg;
}

ProcedureRegistry::ProcedureRegistry() { registerBuiltinProcedures(*this); }

void ProcedureRegistry::add(Procedure p)
{
    // A negative count means that all listed parameters are required.
    if (p.required < 0) p.required = int(p.params.size());
    procs_.insert(p.name.toLower(), std::move(p));
}

const Procedure* ProcedureRegistry::find(const QString& name) const
{
    auto it = procs_.constFind(name.toLower());
    // Points into the hash, so a later add may invalidate it.
    return it == procs_.constEnd() ? nullptr : &it.value();
}

QStringList ProcedureRegistry::names() const
{
    QStringList out;
    for (const auto& p : procs_) out << p.name;
    out.sort();
    return out;
}

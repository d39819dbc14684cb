// The procedures every account set has, registered by name.

#include "Procedures.h"
#include "LoginProcedures.h"
#include "ProcSupport.h"

namespace {

// p_ExeSQL runs a statement text that the program composed itself (work
// tables, lists built by a screen). A plain text parameter is refused: there
// is no way to hand it text that an operator typed.
DbOutcome p_ExeSQL(DbConnection& conn, const Params& args)
{
    const Value& sql = args.at(0);
    if (!sql.isProgramSql()) throw DbError(QStringLiteral("p_ExeSQL 只执行程序自身的语句"));
    return conn.executeScript(sql.toString());
}

}  // namespace

void registerBuiltinProcedures(ProcedureRegistry& reg)
{
    reg.add({QStringLiteral("p_ExeSQL"), {QStringLiteral("sql")}, -1, p_ExeSQL});
    registerLoginProcedures(reg);
    registerSheetProcedures(reg);
    registerPostingProcedures(reg);
    registerLookupProcedures(reg);
}

// Procedures of the login: the single-login marker and the per-login
// clean-up.

#include "LoginProcedures.h"

#include "db/LoginMarker.h"

namespace {

DbOutcome p_LineData(DbConnection& conn, const Params& args)
{
    ResultSet rs({Column{QStringLiteral("LineData"), QString()}});
    rs.addRow({Value(LoginMarker::claim(conn, args.at(0).toString()))});
    return rowsOutcome(std::move(rs));
}

// Called once per login with the operator and today's date; the login only
// needs it to succeed.
DbOutcome p_LoginClear(DbConnection&, const Params&) { return countOutcome(0); }

}  // namespace

void registerLoginProcedures(ProcedureRegistry& reg)
{
    // Neither writes to the set: the marker is a lock beside it.
    reg.add({QStringLiteral("p_LineData"), {QStringLiteral("U_Name")}, -1, p_LineData, true});
    reg.add({QStringLiteral("p_LoginClear"), {QStringLiteral("U_Name"), QStringLiteral("End_Data")}, -1, p_LoginClear, true});
}

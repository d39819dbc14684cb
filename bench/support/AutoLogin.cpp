/*
 * Looks the operator up by exact name and logs in with his stored password, false if none matches.
 */
#include "AutoLogin.h"

#include "session/DataModule.h"
#include "session/Login.h"

bool loginWithStoredPassword(TDM& dm, const QString& name, bool operatorChange)
{
    for (const auto& op : Login::loadOperators(dm.ADOConnection1()))
        if (op.name == name) return Login::login(dm, op, op.password, operatorChange).ok;
    return false;
}

#include "AutoLogin.h"

#include "app/DataModule.h"
#include "app/Login.h"

bool loginWithStoredPassword(TDM& dm, const QString& name, bool operatorChange)
{
    for (const auto& op : Login::loadOperators(dm.ADOConnection1()))
        if (op.name == name) return Login::login(dm, op, op.password, operatorChange).ok;
    return false;
}

#pragma once
// For benchmarks and screen tests only: the main window's logins without
// the login dialog.

#include "AutoLogin.h"
#include "app/ui/LoginDialog.h"
#include "session/DataModule.h"

// Every login the main window asks for (start-up, shift handover, another
// account set) logs `name` in with his stored password instead of showing
// the dialog.
inline void useStoredPasswordLogins(const QString& name = QStringLiteral("admin"))
{
    setLoginRunner([name](TDM& dm, int tag, QLabel*) { return loginWithStoredPassword(dm, name, tag != 0); });
}

// The account-set chooser that takes the first set listed.
struct FirstAccountSet : IAccountChooser {
    bool ChooseAccount(int, const std::vector<AccountSetRow>& rows, QString& db, QString& name) override
    {
        if (rows.empty()) return false;
        db = rows[0].S_Name;
        name = rows[0].DB_Name;
        return true;
    }
};

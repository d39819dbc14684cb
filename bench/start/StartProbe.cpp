// The program as it starts, with its logins answered by the stored password
// of "admin" and the first account set chosen, so that the start benchmark
// can time it from exec to exit (with QUTOVU_QUIT_WHEN_SHOWN set it ends once
// the main window is painted).

#include "StoredPasswordLogins.h"
#include "app/ui/Entry.h"
#include "session/DataModule.h"

namespace {

struct FirstSet : IAccountChooser {
    bool ChooseAccount(int, const std::vector<AccountSetRow>& rows, QString& db, QString& name) override
    {
        if (rows.empty()) return false;
        db = rows[0].S_Name;
        name = rows[0].DB_Name;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    useStoredPasswordLogins();
    FirstSet chooser;
    return RunProgram(argc, argv, &chooser);
}

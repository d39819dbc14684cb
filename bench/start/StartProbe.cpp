// The program as it starts, with its logins answered by the stored password
// of "admin" and the first account set chosen, so that the start benchmark
// can time it from exec to exit (with QUTOVU_QUIT_WHEN_SHOWN set it ends once
// the main window is painted).

#include "MainStamp.h"
#include "StoredPasswordLogins.h"
#include "app/ui/Entry.h"
#include "session/DataModule.h"

namespace {

}  // namespace

int main(int argc, char** argv)
{
    stampMain();
    useStoredPasswordLogins();
    FirstAccountSet chooser;
    return RunProgram(argc, argv, &chooser);
}

#pragma once
// Files that hold account sets, backups or secrets are their owner's
// alone: files 0600, folders 0700.

#include <QString>

namespace PrivateFiles {

// Takes the group's and others' rights away from a file (owner's kept)
// or a folder (0700). Nothing happens to a missing path.
void narrow(const QString& path);

// At start: the program folder's SQLData/ with every file in it, and the
// settings files SysSetup.ini and Sys_Setup.ini.
void narrowProgramFolder();

}  // namespace PrivateFiles

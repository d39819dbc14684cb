#pragma once
// The program folder: SysSetup.ini, Sys_Setup.ini, Grid.ini, SQLData/,
// report/, DebugLog/ and the template Tovu_DB live there.
// QUTOVU_HOME overrides; else the executable's folder when it is writable;
// else $XDG_DATA_HOME/qutovu (created on first use).

#include <QString>

namespace AppPaths {

QString home();
// A file or folder inside the program folder.
QString file(const QString& name);
QString sqlDataDir();
// Where file dialogs start: backups in the program folder's "Backup" folder
// (made on first use), exports and imports in the user's documents.
QString backupDir();
QString documentsDir();
// The folder of the executable itself (where the template and the report
// templates are installed).
QString executableDir();
// Forget the cached folder (tests change QUTOVU_HOME between cases).
void reset();

}  // namespace AppPaths

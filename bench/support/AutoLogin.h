#pragma once
// For benchmarks and tests only: logs an operator in with his stored
// password, as if he had typed it, so that a main window can be built
// without a login dialog.

#include <QString>

class TDM;

bool loginWithStoredPassword(TDM& dm, const QString& name, bool operatorChange);


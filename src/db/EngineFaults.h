#pragma once
// The one place where the engines' faults become the program's words: a
// full disk, a read-only file or database, a lost server connection, a
// refused login, a set locked by others and a file that is no set. The
// clerk reads the program's sentence first and the engine's own text after
// it as the detail; both go to the debug log (DebugLog/db.log and the
// installed sink). Other errors keep the engine's text.

#include <QString>
#include <functional>

namespace EngineFaults {

enum class Fault { None, DiskFull, ReadOnly, ConnectionLost, AuthRefused, Locked, NotASet };

// From an SQLite (extended) result code.
Fault ofSqlite(int code);
// From the server's SQLSTATE (may be null), whether the connection is
// gone, and the server's text (a login refused before any SQLSTATE).
Fault ofServer(const char* sqlState, bool connectionLost, const QString& text);

// The program's sentence for the fault (empty for None).
QString sentence(Fault f);
// The clerk's text: the sentence, then "详细信息：" and the engine's text on
// a line of its own; logged. For None the engine's text as it stands.
QString describe(Fault f, const QString& engineText);

// Where the log lines go besides DebugLog/db.log (the debug window).
void setLogSink(std::function<void(const QString&)> sink);

}  // namespace EngineFaults

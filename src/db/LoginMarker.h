#pragma once
// The single-login marker: one operator name is logged in to one account
// set at most once at a time. The marker is a lock on a file beside the
// account set, held by the running program for (account set, operator) and
// released when the program ends or dies. The operator's name never becomes
// part of a path or a statement: the file is named by a digest of it. On the
// server engine the marker is a session lock of the server keyed by that
// digest, held by the connection.

#include <QString>

class DbConnection;

namespace LoginMarker {

// Claims the marker for that name on that connection's account set.
// 0 when it was free and is now held; 1 when it is held already (by this
// connection or by another program).
int claim(const DbConnection& db, const QString& markerName);
// Drops a marker this program holds; nothing when it holds none.
void release(const DbConnection& db, const QString& markerName);
// Drops every marker held for that connection (when it closes).
void releaseAll(const DbConnection& db);

}  // namespace LoginMarker

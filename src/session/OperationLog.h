#pragma once
// The operation log UseLog: what the log viewer lists and clears.

#include "db/DbConnection.h"

#include <QDate>

namespace OperationLog {

// Rows whose date lies between from and to (inclusive); every operator
// when `name` is empty or "所有操作员".
ResultSet query(DbConnection& db, const QDate& from, const QDate& to, const QString& name);
// Deletes every row of every period and operator, then writes the row
// "清除所有日志" for the operator. Needs the session operator's right
// U_Setup 17 (else DbError, nothing changes).
void clearAll(DbConnection& db, const QString& useName);

}  // namespace OperationLog

/*
 * Lists UseLog rows by period and operator, and empties the table. Clearing asks for the right
 * first and leaves one entry naming the operator who did it.
 */
#include "OperationLog.h"

#include "Rights.h"

#include <QDateTime>

namespace OperationLog {

ResultSet query(DbConnection& db, const QDate& from, const QDate& to, const QString& name)
{
    // Date_Time holds "yyyy-mm-dd hh:mm:ss": a range on the text keeps the
    // index usable and counts the whole last day.
    const QString lo = from.toString(QStringLiteral("yyyy-MM-dd"));
    // For 2024-03-31 the bound is "2024-03-31 99", which sorts after "2024-03-31 23:59:59" and
    // before "2024-04-01". The lower bound has no time, so it sorts before midnight of its day.
    const QString hi = to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 99");
    if (name.isEmpty() || name == QStringLiteral("所有操作员"))
        return db.select(QStringLiteral("select Date_Time, U_Name, Content from UseLog where Date_Time >= :v0 and Date_Time < :v1"),
                         {lo, hi});
    return db.select(QStringLiteral("select Date_Time, U_Name, Content from UseLog"
                                    " where Date_Time >= :v0 and Date_Time < :v1 and U_Name = :v2"),
                     {lo, hi, name});
}

void clearAll(DbConnection& db, const QString& useName)
{
    Rights::require(Rights::Setup, Rights::kDeleteLog);
    // The delete and the entry that records it share one savepoint, released only after both
    // succeeded.
    DbConnection::Savepoint sp(db);
    db.execute(QStringLiteral("delete from UseLog"));
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), useName,
                QStringLiteral("清除所有日志")});
    sp.release();
}

}  // namespace OperationLog

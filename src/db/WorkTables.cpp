/*
 * Turns an operator code of 1 to 20 Latin letters and digits into a table name, throwing DbError
 * before an unfit code can enter one.
 */
#include "WorkTables.h"

#include "DbConnection.h"

QString operatorWorkTable(const QString& operatorCode, const QString& suffix)
{
    bool ok = !operatorCode.isEmpty() && operatorCode.size() <= 20;
    for (QChar c : operatorCode)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            ok = false;
    if (!ok) throw DbError(QStringLiteral("操作员编号不能用作表名：") + operatorCode);
    return QStringLiteral("T_") + operatorCode + suffix;
}

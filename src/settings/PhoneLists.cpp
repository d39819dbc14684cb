/*
 * Reads and writes one text column of Sys_Setup per list, picked by a tag; an unknown tag stops
 * before any SQL is built.
 */
#include "PhoneLists.h"

#include <QStringList>

namespace PhoneLists {

QString columnOf(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("p_ys");
    case 2: return QStringLiteral("p_pz");
    case 3: return QStringLiteral("p_gn");
    default: return QString();
    }
}

QString load(DbConnection& db, int tag)
{
    const QString column = columnOf(tag);
    if (column.isEmpty()) return QString();
    // The column name comes from the fixed list above.
    return db.scalar(QStringLiteral("select %1 from Sys_Setup").arg(column)).toString();
}

QString normalize(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must follow the CR LF step: run first, it would turn each pair into two line breaks.
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t = t.trimmed();
    return t.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

bool save(DbConnection& db, int tag, const QString& text)
{
    const QString column = columnOf(tag);
    if (column.isEmpty()) return false;
    // A column name cannot be a bound value, so it is put into the statement; the text itself is
    // bound.
    db.execute(QStringLiteral("update Sys_Setup set %1 = :v0").arg(column), {normalize(text)});
    return true;
}

}  // namespace PhoneLists

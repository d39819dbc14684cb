/*
 * Finds how many characters a text column is declared to hold by reading its type from the schema
 * and taking the number in the brackets.
 */
#include "ColumnLength.h"

#include "db/DbConnection.h"

#include <QRegularExpression>

namespace ColumnLength {

int fromDeclaredType(const QString& type)
{
    // Anchored at the start only, so text after the bracket is ignored. "character varying(30)"
    // gives 30, while "varchar(max)" has no digits and gives 0.
    static const QRegularExpression sized(QStringLiteral("^\\s*n?(?:var)?char(?:acter)?(?:\\s+varying)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sized.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int of(DbConnection& db, const QString& table, const QString& column)
{
    // Table-valued pragma with bound names: the names never become SQL text.
    const Value type = db.scalar(QStringLiteral("select type from pragma_table_info(:v0) where name=:v1 collate nocase"),
                                 {table, column});
    return type.isNull() ? 0 : fromDeclaredType(type.toString());
}

}  // namespace ColumnLength

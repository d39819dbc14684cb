#pragma once
// The declared length of a text column, read from the schema of the open
// database: "varchar(50)" holds 50 characters. Edit boxes take their limit
// from here instead of a number typed per box.

#include <QString>

class DbConnection;

namespace ColumnLength {

// The length in the declared type of table.column (varchar(n), char(n),
// nvarchar(n) ...); 0 when the type declares none (text) or the column or
// table does not exist. Names are checked against the schema, never put
// into a statement.
int of(DbConnection& db, const QString& table, const QString& column);

// The length inside a declared type text: "varchar(50)" gives 50, "TEXT" 0.
int fromDeclaredType(const QString& type);

}  // namespace ColumnLength

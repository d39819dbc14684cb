#pragma once
// Warehouses (WareBasic): adding with the grant to every operator, renaming
// through every table that names a warehouse, deleting while no stock row
// names it. The session's UseWareList follows each change.

#include "db/DbConnection.h"

#include <QString>
#include <QStringList>

namespace Warehouses {

// The tables whose W_Name follows a rename, in the order they are rewritten
// (after WareBasic).
const QStringList& nameTables();

ResultSet list(DbConnection& db);  // id, W_Name ordered by id

enum class SaveResult { Saved, Empty, NameExists };
inline QString emptyMessage() { return QStringLiteral("仓库名称不能为空！"); }
inline QString existsMessage() { return QStringLiteral("该仓库名称已经存在，请重新输入！"); }
inline QString inUseMessage() { return QStringLiteral("该仓库已经在使用，不能删除！"); }

// One unit of work each. The name is trimmed; a name another warehouse has
// writes nothing. Adding grants the warehouse to every operator (U_Ware).
// Renaming to the same name rewrites only the WareBasic row.
SaveResult add(DbConnection& db, const QString& name);
SaveResult rename(DbConnection& db, const QString& oldName, const QString& name);

// A Stock row of the name (any quantity) blocks the deletion.
bool inUse(DbConnection& db, const QString& name);
// False (nothing deleted) when in use. Documents keep the deleted name.
bool remove(DbConnection& db, const QString& id);

}  // namespace Warehouses

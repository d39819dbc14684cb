#pragma once
// Income and expense items (Fy_Sr): one table for both kinds, told apart
// by the kind word "费用" or "收入". The records (Fy_Sr_jl) name their item
// and carry their own kind (zt 0 expense, 1 income).

#include "db/DbConnection.h"

#include <QString>

namespace Items {

inline QString expenseKind() { return QStringLiteral("费用"); }
inline QString incomeKind() { return QStringLiteral("收入"); }
// Fy_Sr_jl.zt of the records of a kind: 0 for "费用", 1 for "收入".
int recordKind(const QString& kind);

// The items of a kind (id, mc, zt, bz).
ResultSet listItems(DbConnection& db, const QString& kind);

enum class SaveResult { Saved, Empty, NameExists };
// kind + "名称不能为空！" / kind + "名称已经存在，请重新输入！".
QString saveMessage(SaveResult r, const QString& kind);

// A new item (itemId 0): the name must be new within the kind. An edit: the
// name must not be used by any other item of either kind; in one unit of
// work the item and the records of its own kind that carry the old name
// take the new name. The name is trimmed, the remark kept as typed.
SaveResult saveItem(DbConnection& db, const QString& kind, qint64 itemId, const QString& name, const QString& remark);

// Records of the item's kind that name it.
bool inUse(DbConnection& db, const QString& kind, const QString& name);
inline QString inUseMessage(const QString& kind) { return kind + QStringLiteral("已经在使用，不能删除！"); }
// False (nothing deleted) when the item is in use.
bool deleteItem(DbConnection& db, const QString& kind, qint64 itemId, const QString& name);

}  // namespace Items

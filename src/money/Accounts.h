#pragma once
// Money accounts (Settlement): the list, the dialog's save with the rename
// cascade through every table that names an account, and deletion.

#include "db/DbConnection.h"

#include <QString>
#include <QStringList>

namespace Accounts {

// The tables whose column names the account, in the order a rename
// rewrites them ("Table.Column").
const QStringList& nameColumns();

ResultSet listAccounts(DbConnection& db);
// The accounts' names, as the sheets offer them: in table order or
// (`sorted`) by name.
QStringList names(DbConnection& db, bool sorted = false);

// A movement line (StockChange) names the account: its opening amount is
// fixed and it cannot be deleted.
bool usedByMovements(DbConnection& db, const QString& name);

enum class SaveResult { Saved, Empty, NameExists };
// The name trimmed; "付款方式不能为空！" when empty, else "".
QString checkName(const QString& name);
inline QString existsMessage() { return QStringLiteral("该付款方式已经存在，请重新输入！"); }

// One unit of work. Adding inserts the row with the opening amount as
// S_Money and dqje. Editing updates the row of `oldName` and, when the
// trimmed name differs from it, renames the account in every column of
// nameColumns(); the running totals of the balance follow the documents, and
// the balances stored on the documents stay as they were. A name another
// account has writes nothing.
SaveResult addAccount(DbConnection& db, const QString& name, Money opening);
SaveResult editAccount(DbConnection& db, const QString& oldName, const QString& name, Money opening);

// False (nothing deleted) when a movement line names the account. Other
// records keep the deleted name.
bool deleteAccount(DbConnection& db, const QString& name);

}  // namespace Accounts

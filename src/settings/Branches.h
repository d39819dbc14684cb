#pragma once
// Branches (Chain): the list, adding and editing a branch with its name
// carried into the staff and operator records, and deleting a branch no
// movement line names. The head office "01" is neither stopped nor deleted.

#include "db/DbConnection.h"

#include <QString>

namespace Branches {

inline QString headOffice() { return QStringLiteral("01"); }

struct Record {
    QString Chain_id, Chain_Name, Chain_Tel, Chain_Address, Chain_bz;
    bool Chain_Stop = false;
};

// Chain_ID, Chain_Name, Chain_Tel, Chain_Address, Chain_Stop, Chain_bz in
// table order; stopped branches only when `withStopped`.
ResultSet list(DbConnection& db, bool withStopped);
Record load(DbConnection& db, const QString& id);

enum class SaveResult { Saved, EmptyId, EmptyName, IdExists, HeadOfficeStopped };
QString saveMessage(SaveResult r);

// One unit of work each; a refusal writes nothing. Id and name are stored
// trimmed, telephone, address and remark as typed.
SaveResult add(DbConnection& db, const Record& r);
// Updates the row of r.Chain_id, then renames `oldName` to the new name in
// PersonnelBasic and Users (every row of that name, whichever branch it
// meant: staff carry only the name).
SaveResult update(DbConnection& db, const Record& r, const QString& oldName);

enum class RemoveResult { Removed, HeadOffice, InUse };
QString removeMessage(RemoveResult r);
// Why the branch cannot go (Removed when it can).
RemoveResult check(DbConnection& db, const QString& id);
// Deletes the row unless check() refuses.
RemoveResult remove(DbConnection& db, const QString& id);

}  // namespace Branches

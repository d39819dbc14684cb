#pragma once
// Employees (PersonnelBasic): the next employee number, the dialog's save
// with the rename cascade through every column that stores an employee's
// name, the list's query, deletion and disabling.

#include "db/DbConnection.h"

#include <QString>
#include <QStringList>

namespace Staff {

// The next five-digit number: the highest Personnel_id read as a whole
// number plus 1 ("00001" on an empty table); "" when an id is not a number
// (NextCode). A database error reaches the caller.
QString NextPersonnelId(DbConnection& db);

struct PersonnelRecord {
    QString Personnel_id, Personnel_Name, Personnel_Section, Personnel_BZ, Chain_Name;
    bool Personnel_Stop = false;
};

// The checks before anything is written: the message ("" when none) and
// the box at fault (0 number, 1 name, 2 branch).
struct Refusal {
    QString message;
    int box = -1;
    bool refused() const { return !message.isEmpty(); }
};
// `branchShown`: the branch box is visible and must not be empty.
Refusal checkRecord(const PersonnelRecord& r, bool branchShown);

// The columns holding an employee's name, in the order a rename rewrites
// them ("Table.Column").
const QStringList& nameColumns();

enum class SaveResult { Saved, Empty, IdExists, NameExists };
QString saveMessage(SaveResult r);
// An empty number or name writes nothing (Empty; checkRecord gives the
// notice). One unit of work. Adding inserts the row (number and name trimmed,
// commission mode and rate 0); editing updates the row of that number and,
// when the trimmed name differs from `oldName`, renames the employee in
// every column of nameColumns(). A number already used (adding), or a name
// another employee has, writes nothing. Database errors reach the caller
// with nothing written.
SaveResult saveRecord(DbConnection& db, const PersonnelRecord& r, bool adding, const QString& oldName = QString());

// The list: rows with a number; only enabled ones unless `withDisabled`;
// filtered by a text contained in number, name or short name.
ResultSet listEmployees(DbConnection& db, bool withDisabled, const QString& search);

// Refused ("该员工已经发生过业务，不能删除！") when a movement line names the
// employee; the commission tiers stay.
bool usedByMovements(DbConnection& db, const QString& name);
bool deleteEmployee(DbConnection& db, const QString& id, const QString& name);

void toggleStop(DbConnection& db, const QString& id);

}  // namespace Staff

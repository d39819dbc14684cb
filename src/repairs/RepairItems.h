#pragma once
// Repair items (RepairBasic) and the pickers' data: the item search, a new
// item, the items staged for a sheet in T_Table1 (under the sheet's
// number) and their move into the sheet as labour lines, and the staff
// search of the technician picker.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>

namespace Repairs {

// Items whose code, name or pinyin initials contain the text (all for an
// empty text), by code.
ResultSet searchItems(DbConnection& db, const QString& text);

struct NewItem {
    QString code, name, note;
    Money hours = Money(1), charge, commission;
};
// Adds the item in one unit of work; the refusal to show, empty when added.
// A database failure reaches the caller.
QString addItem(DbConnection& db, const NewItem& item);

// Stages an item for the sheet: charge per hour, hours, fee.
void stageItem(DbConnection& db, const QString& docId, const QString& itemCode, Money hours, Money charge, Money fee,
               const QString& userName);
// The staged rows of the sheet (Auto_ID, P_ID, R_Name, dj, sl, ze, bz).
ResultSet stagedItems(DbConnection& db, const QString& docId);
// New hours set the fee to hours × the staged charge.
void setStagedHours(DbConnection& db, int64_t autoId, Money hours);
void setStagedFee(DbConnection& db, int64_t autoId, Money fee);
void setStagedNote(DbConnection& db, int64_t autoId, const QString& note);
void deleteStaged(DbConnection& db, int64_t autoId);
// Moves the staged rows into the sheet as labour lines, in one unit of
// work; the refusal when nothing is staged (nothing changes then).
QString saveStaged(DbConnection& db, const QString& docId, const QString& userName);

// Employees not stopped whose number, name or pinyin initials contain the
// trimmed text.
ResultSet searchStaff(DbConnection& db, const QString& text);

}  // namespace Repairs

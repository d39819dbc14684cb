#pragma once
// The reminders of the day: repayments due on sales and repairs, customers
// who stopped buying, goods beyond their stock limits and members whose
// birthday is near. Read only; "today" is the caller's.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>
#include <QStringList>

namespace Reminders {

enum class Repayment { Today, Overdue, All, Within };
// Open sales and repairs (qk = YS_je - SS_je - YH_je - YFK_JE > 0) with their
// customer. Within: repayment dates after today up to today + days. An
// empty repayment date counts as overdue.
ResultSet repayments(DbConnection& db, Repayment which, int days, const QDate& today);

// Active customers with their last document (rq) and spending (zje);
// customers without documents have rq null and zje 0.
struct Inactive {
    bool byDays = false;
    int days = 0;
    bool byAmount = false;
    Money amount;
};
ResultSet inactiveCustomers(DbConnection& db, const Inactive& f, const QDate& today);

enum class Alarm { All, Upper, Lower };
ResultSet stockAlarms(DbConnection& db, Alarm which, const QString& text);

// Members whose birthday falls from today to today + days (0: today only):
// solar ones by "mm-dd", lunar ones by the lunar "mm-dd" of those days. A
// window past the year's end goes on from the year's start; a solar 29
// February shows on 28 February of a year without one.
ResultSet birthdays(DbConnection& db, int days, const QDate& today);

// The non-empty phones of a column, in row order, duplicates kept.
QStringList phones(const ResultSet& rows, const QString& column);

}  // namespace Reminders

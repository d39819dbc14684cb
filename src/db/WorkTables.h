#pragma once
// Operators' own work tables (a price sheet being edited, the stock
// distribution of the stock query): one table per operator, rebuilt by the
// screen that owns it.

#include <QString>

// The name of an operator's work table: "T_" + the operator's code +
// `suffix`. The code must be letters and digits (DbError otherwise), so the
// name is always a plain identifier; an operator's name never becomes part
// of it.
QString operatorWorkTable(const QString& operatorCode, const QString& suffix);

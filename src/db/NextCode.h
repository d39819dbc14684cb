#pragma once
// The next code of a master table whose codes are whole numbers: the
// highest stored code read as a whole number plus one, at least five digits
// ("00001" on an empty table, "100000" after "99999"); "" when a stored code
// is not a whole number of 32 bits, so that the operator types one. Blank
// codes are passed over. The engine's own cast turns "A7" into 0 without
// failing, so every code is read here. A database error reaches the caller.

#include "DbConnection.h"

#include <QString>

namespace NextCode {

enum class Codes {
    Goods,      // PartBasic.P_ID
    Employees,  // PersonnelBasic.Personnel_id
    Customers,  // CustomerBasic.C_id
};

QString next(DbConnection& db, Codes codes);

}  // namespace NextCode

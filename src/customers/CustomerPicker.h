#pragma once
// The customer picker's core: the customer list's base select narrowed to
// enabled customers, searched by code, name, short name or phone (and the
// plate number in the repair screens' mode), or by a customer-type branch.

#include "db/DbConnection.h"

#include <QString>

namespace CustomerPicker {

// Mode 2: the repair screens; the plate number CarNO is selected and
// searched too.
ResultSet search(DbConnection& db, const QString& text, int mode = 0);
// The customers of the type list ("'00000002','00000005'"); the root
// "00000001" (or an empty list) gives every enabled customer.
ResultSet byType(DbConnection& db, const QString& typeList, int mode = 0);

// The customer of that id, or the default customer (`mr`) for an empty id;
// no row when there is none.
ResultSet customerOrDefault(DbConnection& db, const QString& id);
// The goods a customer (by name) bought in documents of movement kind `zt`.
ResultSet boughtGoods(DbConnection& db, const QString& customerName, int zt);

}  // namespace CustomerPicker

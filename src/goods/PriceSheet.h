#pragma once
// The price adjustment sheet's core: a work table per operator holding a
// copy of the nine prices of every enabled goods, edited row by row, and a
// save that writes the rows changed since the sheet opened back into
// PartBasic in one unit of work.
//
// The work table's name is "T_" + the operator's code + "_Sptj"; the code
// is checked to be letters and digits before it becomes part of a name.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QStringList>
#include <array>
#include <vector>

namespace PriceSheet {

// The nine editable prices in grid order (P_PurchasePrice1 ..
// P_RetailPrice, P_Member_Price, P_MinimumPrice).
const QStringList& priceColumns();
using Prices = std::array<Money, 9>;

// The table name for an operator code; DbError for a code that is not
// letters and digits.
QString workTable(const QString& useId);

// Drops and rebuilds the work table from PartBasic (enabled goods only,
// the category as its name); gives the rows copied.
int build(DbConnection& db, const QString& useId);

// Work-table rows: all, or those whose code, name, short name or barcode
// contains `text` (trimmed; empty lists all).
ResultSet search(DbConnection& db, const QString& useId, const QString& text);
// Rows whose category name is one of `names`.
ResultSet inCategories(DbConnection& db, const QString& useId, const QStringList& names);

// An edited row into the work table.
void updateRow(DbConnection& db, const QString& useId, const QString& goods, const Prices& prices);

// One price of a row (column one of priceColumns(), else DbError).
void updatePrice(DbConnection& db, const QString& useId, const QString& goods, const QString& column, Money value);

// The goods category tree's nodes: Child_Num, NoteName, Father_Num.
ResultSet categories(DbConnection& db);

// The prices of the given goods' work-table rows into PartBasic, in one
// unit of work; errors reach the caller and nothing is written.
void save(DbConnection& db, const QString& useId, const QStringList& goods);

}  // namespace PriceSheet

#pragma once
// Stock batches: every inbound movement line of a batch kind keeps in T_SL
// how much of it is still in stock. Consumption and restore walk a goods'
// batches in one warehouse in a fixed order, oldest line (Auto_ID) first,
// and never take a batch below 0 nor give it more than its own quantity.

#include "DbConnection.h"

#include <QString>
#include <optional>

namespace StockBatches {

// The in-stock rule, the one definition of it: a movement line holds stock
// while its remainder T_SL is above zero and its kind (Zt) is a batch kind,
// one that brings goods in as a batch: opening (1), purchase (2), sale
// return (5), transfer in (8), overage (10), split in (12), loan return
// (16). A bundle made (13) comes in without a batch. A serial is in stock
// where such a line carries it.
bool isBatchKind(int zt);
bool inStock(int zt, Money remaining);
// The same rule as SQL conditions on StockChange; `alias` qualifies the
// columns ("s" gives "s.T_SL > 0 and (s.Zt = 1 or ...)"). The partial indexes
// on the lines in stock are written with inStockSql() too, so that every
// query through it can use them.
QString batchKindSql(const QString& alias = QString());  // "(Zt = 1 or Zt = 2 or ... or Zt = 16)"
QString inStockSql(const QString& alias = QString());    // "T_SL > 0 and " + batchKindSql()

// Takes `quantity` out of the batches without serial of the goods in the
// warehouse, oldest first (a serial leaves only by its own line), and returns the cost of what it took at the batches' prices
// (divided by `unitFactor` when it is not 0). What the batches cannot cover
// is taken from nowhere and costs 0.
Money UpdataStock(DbConnection& db, const QString& goods, const QString& warehouse, Money quantity, Money unitFactor);

// Gives back what the movement lines of a document took: an outbound line
// returns its quantity to the batches of its goods and warehouse (a serial
// line to the batch of its serial), oldest first and each up to its own
// quantity; a serial line to the latest batch of its serial before it, the
// one it left; an inbound batch line of the document no longer holds stock.
// Nothing is given to the document's own lines, which leave with it.
void UpateStockChange(DbConnection& db, const QString& documentId);

// Gives `quantity` back to the batches (serial '' = goods without serial),
// oldest first, each up to its own quantity, never to the lines of
// `exceptDocument`. Returns what found no room.
Money restore(DbConnection& db, const QString& goods, const QString& warehouse, const QString& serial, Money quantity,
              const QString& exceptDocument = QString());

struct SerialBatch {
    int64_t autoId = 0;
    int zt = 0;
    Money dj;
    Money cb;
    Money tsl;
    // The cost a sale takes for this serial: the batch's cost when a
    // customer gave it back (kind 5), else its price.
    Money saleCost() const { return zt == 5 ? cb : dj; }
};

// The oldest batch in stock that carries the serial for these goods in this
// warehouse.
std::optional<SerialBatch> serialInStock(DbConnection& db, const QString& serial, const QString& goods,
                                         const QString& warehouse);

// Takes the serial out of stock in that warehouse (its batches of those
// goods go to 0). Throws DbError when it is not in stock there.
void takeSerialOut(DbConnection& db, const QString& serial, const QString& goods, const QString& warehouse);

// Sum of T_SL over the batches in stock of the goods in the warehouse.
Money batchTotal(DbConnection& db, const QString& goods, const QString& warehouse);

}  // namespace StockBatches

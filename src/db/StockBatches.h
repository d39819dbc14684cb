#pragma once
// Stock batches: every inbound movement line of a batch kind keeps in T_SL
// how much of it is still in stock. Consumption and restore walk a goods'
// batches in one warehouse in a fixed order, oldest line (Auto_ID) first,
// and never take a batch below 0 nor give it more than its own quantity.

#include "DbConnection.h"

#include <QString>
#include <optional>

namespace StockBatches {

// Takes `quantity` out of the batches of the goods in the warehouse, oldest
// first, and returns the cost of what it took at the batches' prices
// (divided by `unitFactor` when it is not 0). What the batches cannot cover
// is taken from nowhere and costs 0.
Money UpdataStock(DbConnection& db, const QString& goods, const QString& warehouse, Money quantity, Money unitFactor);

// Gives back what the movement lines of a document took: an outbound line
// returns its quantity to the batches of its goods and warehouse (a serial
// line to the batch of its serial), oldest first and each up to its own
// quantity; an inbound batch line of the document no longer holds stock.
void UpateStockChange(DbConnection& db, const QString& documentId);

// Gives `quantity` back to the batches (serial '' = goods without serial),
// oldest first, each up to its own quantity. Returns what found no room.
Money restore(DbConnection& db, const QString& goods, const QString& warehouse, const QString& serial, Money quantity);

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
SerialBatch takeSerialOut(DbConnection& db, const QString& serial, const QString& goods, const QString& warehouse);

// Sum of T_SL over the batches in stock of the goods in the warehouse.
Money batchTotal(DbConnection& db, const QString& goods, const QString& warehouse);

}  // namespace StockBatches

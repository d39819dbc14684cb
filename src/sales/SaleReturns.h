#pragma once
// What the return sheet does besides posting: its numbers, holding, the
// scanned serial that comes back, and taking the lines over from a sale.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "SalePosting.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Sales {


// Holds the return in one unit of work (held sheets of kind 5), under the
// held number it was opened from, else a new stamped one.
void holdReturn(DbConnection& db, const SaleSheet& sheet, const QDateTime& stamp);

// The latest sale line of a serial that has not come back (kind 4, T_SL
// above 0), with the price and discount paid and the customer it went to.
struct SoldSerial {
    bool found = false;
    QString goods, unit, barcode, colour, config, customerId, customerName, saleId;
    Money price, dzl = Money(1);
};
SoldSerial soldSerial(DbConnection& db, const QString& serial);
// The sold serial becomes a return line of quantity 1 at the price paid.
void addReturnedSerial(DbConnection& db, const QString& docId, const QString& serial, const SoldSerial& sold,
                       const QString& userName);

// The chooser lines of a sale (ticked, with a quantity) become the sheet's
// lines in one unit of work, each remark followed by the sale's number.
void takeOverSale(DbConnection& db, const QString& sheetId, const QString& saleId, const QString& userName);

}  // namespace Sales

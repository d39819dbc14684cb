#pragma once
// Numbers of open sale sheets. A number is reserved in memory while its
// sheet is open, so that two sheets of one operator open at the same time
// (the tab and the modal "订单出库" sheet) never share one, although neither
// has posted yet.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace Sales {

// The next free "CK" number of the day for the operator, reserved.
QString reserveSaleNumber(DbConnection& db, const QDate& date, const QString& operatorCode, const QString& operatorName);
// Gives the number back (the sheet closed, posted or moved to another date).
void releaseSaleNumber(const QString& number);
bool isReserved(const QString& number);

}  // namespace Sales

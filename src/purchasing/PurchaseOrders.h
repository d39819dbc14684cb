#pragma once
// Purchase orders: TempSheet rows of kind 22 under the order number. An
// order touches neither stock nor money; receipts count it down (the
// receipt posting) and close it when nothing is left to deliver, and
// holding a receipt taken from it closes it at once.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace Purchasing {

struct OrderSheet {
    QString id;  // the order number
    QDate date, deliveryDate;
    QString supplierId, supplierName;
    QString warehouse, handler, settlement, remark;
    Money deposit;  // 预付订金
    QString chainId;
};

// The next "CD" number of the order date; every operator's orders count.
QString nextOrderNumber(DbConnection& db, const QDate& date, const QString& operatorCode);

// Checks of "保存(F5)" before the store: gives the message ("" when fine).
QString orderFieldRefusal(DbConnection& db, const OrderSheet& sheet);
// Whether an order of this number is stored (the overwrite question).
bool orderStored(DbConnection& db, const QString& id);
// Serials twice on the sheet: the refusal and the first line carrying the
// first of them ("" when none).
QString orderDuplicateSerials(DbConnection& db, const QString& id, int* line = nullptr);
// Stores the sheet's lines as the order (replacing a stored one of that
// number) in one unit of work; the lines leave T_Table.
void storeOrder(DbConnection& db, const OrderSheet& sheet);

// The order list: one row per order of the period ("yyyy-mm-dd", both
// inclusive) whose supplier exists; `typed` searches the supplier's code,
// name, short name and telephone; delivered orders only with `delivered`.
ResultSet orderList(DbConnection& db, const QString& from, const QString& to, const QString& typed, bool delivered);
// The lines of one order.
ResultSet orderLines(DbConnection& db, const QString& id);

// "修改": a delivered order is refused ("" otherwise); the order's rows
// are copied into T_Table under its number.
QString editRefusal(DbConnection& db, const QString& id);
void copyOrderToSheet(DbConnection& db, const QString& orderId, const QString& sheetId, const QString& userName);
void deleteOrder(DbConnection& db, const QString& id);
// Savezt of a stored order (-1 when none).
int orderState(DbConnection& db, const QString& id);

}  // namespace Purchasing

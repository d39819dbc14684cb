#pragma once
// Sales orders: held-sheet rows of kind 44 in TempSheet under an "XD"
// number. An order changes nothing else; a sale that takes it over counts
// its quantities down when it posts.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace SalesOrders {

constexpr int kOrderKind = 44;

struct Order {
    QString id;
    QDate date, deliveryDate;
    QString customerId, customerName, warehouse, handler, settlement, remark;
    Money deposit;
    QString chainId;
};

// The next number of the day: all orders of that date count, whoever
// entered them.
QString nextNumber(DbConnection& db, const QDate& date, const QString& operatorCode);
bool exists(DbConnection& db, const QString& id);

// The refusal of the sheet's lines before a save (duplicate serials), or "".
QString duplicateSerials(DbConnection& db, const QString& sheetId);
// Saves the sheet's T_Table lines as the order (replacing earlier rows of
// the number) in one unit of work.
void save(DbConnection& db, const Order& order);

// The order list: open orders of the period (all with showSold), filtered
// by customer id, name, short name or phone containing `text`.
ResultSet list(DbConnection& db, const QDate& from, const QDate& to, const QString& text, bool showSold);
ResultSet lines(DbConnection& db, const QString& id);
bool isDone(DbConnection& db, const QString& id);
void remove(DbConnection& db, const QString& id);
// Copies every line of the order (delivered ones too) into T_Table under
// `sheetId`.
void copyLines(DbConnection& db, const QString& id, const QString& sheetId, const QString& useName);

}  // namespace SalesOrders

#pragma once
// The sales ranking: sales (kind 4) and sales returns (kind 5) of a period
// totalled by goods, goods category, customer, customer type and employee.
// Every total: xssl = sum of sl, xsje = sum of sl x dj x dzl, xscb = sum of
// cb x sl, lr = sum of (dj x dzl - cb) x sl; returns count with the sign of
// their stored quantity. The goods rows also give ll = lr / xsje x 100 (0
// when xsje is 0). Every filter is bound; the period is a range of
// Date_Time from the first day to the day after the last.

#include "db/DbConnection.h"

#include <QDate>
#include <QStringList>

namespace SalesRanking {

enum class Kind { All, Sales, Returns };

struct GoodsFilter {
    QDate from, to;
    QString partner;          // customer or member name (DW_Name), empty: all
    QString goods;            // contained in code, name, short name or barcode
    QStringList categories;   // category codes (a node and its descendants), empty: all
    Kind kind = Kind::All;
    QString warehouse;        // empty: "所有仓库"
    QString handler;          // empty: "所有员工"
};
ResultSet goods(DbConnection& db, const GoodsFilter& f);
ResultSet goodsCategories(DbConnection& db, const GoodsFilter& f);

struct CustomerFilter {
    QDate from, to;
    QString text;             // contained in id, name, phone or short name
    QStringList types;        // customer type codes, empty: all
};
ResultSet customers(DbConnection& db, const CustomerFilter& f);
ResultSet customerTypes(DbConnection& db, const CustomerFilter& f);

// Documents numbered "LS…" are left out; `text` picks the employees whose
// id, name or short name contains it. Sorted by quantity, highest first.
ResultSet employees(DbConnection& db, const QDate& from, const QDate& to, const QString& text);

// The nodes of the goods category tree (Part_Class) or the customer type
// tree (Customer_Type): Child_Num, NoteName, Father_Num in table order.
ResultSet treeNodes(DbConnection& db, bool customerTypes);
// A node's code followed by the codes of all its descendants.
QStringList withDescendants(const ResultSet& nodes, const QString& code);

}  // namespace SalesRanking

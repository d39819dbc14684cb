#pragma once
// The repair query's four lists over posted repair orders (PJ_CK kind 4,
// StockChange kind 6): the orders, their labour lines, their part lines and
// each technician's work. They only read.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Repairs {

// A list filter is skipped at its "all" entry ("所有员工", "所有类型") or
// empty; a text filter is skipped when blank and matches by "contains".
struct RepairQueryFilter {
    QDate from, to;
    QString person;    // orders, parts: the handler; labour, performance: the technician
    QString customer;  // orders: C_id or C_Name; lines: DW_Name
    QString plate, number, model;
    QString goods;     // labour: the item's code, name or short name; parts: the goods'
    bool debtsOnly = false;  // orders: every order with a debt, whatever its date
};

ResultSet repairOrders(DbConnection& db, const RepairQueryFilter& f);
ResultSet repairLabour(DbConnection& db, const RepairQueryFilter& f);
ResultSet repairParts(DbConnection& db, const RepairQueryFilter& f);
// One row per technician with labour lines in the period: cs lines, zsl
// hours, zje fees, tcje commission.
ResultSet repairPerformance(DbConnection& db, const RepairQueryFilter& f);

// The lists of the filter bars: repair staff not stopped, customers not
// stopped, the vehicle models of the repair orders.
QStringList repairTechnicians(DbConnection& db);
QStringList activeCustomerNames(DbConnection& db);
QStringList repairModels(DbConnection& db);

}  // namespace Repairs

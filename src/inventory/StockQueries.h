#pragma once
// The two lists of posted stock documents: the transfer query (库存调拔查询,
// kinds 7 and 8: one row per side of each transfer) and the damage and
// overage query (报损报溢查询, kinds 9 and 10, stocktaking corrections
// included). Every filter is a bound value; the period compares the
// movement time as text so that the index on (Zt, Date_Time) serves it.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace StockQueries {

struct Filter {
    QDate from, to;     // inclusive
    QString warehouse;  // empty: 所有仓库
    QString handler;    // empty: 所有员工
};

// id, Date_Time, ztsm, W_Name, Personnel_Name, zsl (sum of |Sl|), zje (sum
// of |Sl| x Dj), grouped by document, side, time, warehouse and handler.
ResultSet transfers(DbConnection& db, const Filter& f);

enum class DamageType { All, Damage, Overage };  // "所有", "报损单", "报溢单"
// id, zt, ztsm, zsl, zje, Date_Time, W_Name, Personnel_Name.
ResultSet damagesAndOverages(DbConnection& db, const Filter& f, DamageType type);

}  // namespace StockQueries

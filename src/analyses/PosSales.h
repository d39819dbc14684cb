#pragma once
// What the back office reads of the POS front end's retail sales: its sale
// documents (numbers beginning "LS") with their lines, its sold lines, and
// per cashier the collections by means of payment. Only reads; every value
// is bound.

#include "db/DbConnection.h"

#include <QDate>

namespace PosSales {

struct PosFilter {
    QDate from, to;
    QString text;      // "contains"; blank: no condition
    QString employee;  // whole name; empty: every employee
    QString cashier;   // whole operator name; empty: every cashier
};

// 销售单查询: the POS sale headers (Dj_zt 1) of the period, newest first:
// id Date_Time C_id C_Name W_Name lr YS_je SS_je YH_je Personnel_Name bz
// Dj_zt FK_Xj FK_Czk FK_Xyk FK_Djq fk_jf U_Name. The text matches C_id, id
// or C_Name.
ResultSet documents(DbConnection& db, const PosFilter& f);
// Every line of one document: id Zt Ztsm P_ID P_Name T_P_Unit Dj sl zje
// Date_Time U_Name W_Name DW_Name dzl DW_id Personnel_Name.
ResultSet documentLines(DbConnection& db, const QString& id);
// 销售流水查询: the POS sale lines (Zt 4) of the period, newest first, the
// columns of documentLines; the text matches the goods, the number, the
// barcode and the member.
ResultSet soldLines(DbConnection& db, const PosFilter& f);
// 收银员收款统计: the POS headers of every kind in the period per cashier:
// u_name ys ss yh xj czk xyk djq jf. The text is not used.
ResultSet cashierTotals(DbConnection& db, const PosFilter& f);
// The POS lines of one cashier in the period, every kind.
ResultSet cashierLines(DbConnection& db, const QString& cashier, const QDate& from, const QDate& to);

}  // namespace PosSales

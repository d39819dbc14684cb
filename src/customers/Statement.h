#pragma once
// The receivables statement ("收款账务"): balances per customer, the headers
// behind them, every customer header of a period, the sold and returned
// goods lines, and the payment history of one document.
//
// For a header, open = YS_je - SS_je - YH_je - yfk_je: qk is open when above
// 0, yf its amount when below 0; a customer's je (应收余额) is the sum of
// YS_je - SS_je - YH_je, which is what its C_Money holds.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace Statement {

struct Filter {
    QDate from, to;
    bool allTime = false;   // "显示所有账务": the period is not applied
    QString customerName;   // exact name; empty for all
    QString handler;        // empty or "所有员工" for all
    QString typeList;       // "'00000002','00000005'"; empty for all types
};

// Page 0 ("应收款统计"): C_id, C_Name, YS, SS, YH, yfk, qk, t_yf, je per
// customer; `owingOnly` ("显示所有欠款客户") keeps the rows with je above 0.
ResultSet customerBalances(DbConnection& db, const Filter& f, bool owingOnly = false);
// The detail of page 0: the customer's headers, newest first (the period
// applies unless f.allTime).
ResultSet customerHeaders(DbConnection& db, const QString& customerId, const Filter& f);
// The caption of that detail.
QString detailCaption(const QString& customerName, const Filter& f);

// Page 1 ("应收实收明细账"): every customer's headers, newest first.
// `owingOnly` ("显示所有欠款单据") lists the headers with open above 0 of any
// date; `kind` 1, 2 or 3 restricts to sales, returns or receipts (qk then is
// the plain open amount and yf is empty), 0 lists all.
ResultSet documents(DbConnection& db, const Filter& f, bool owingOnly, int kind = 0);
// The goods lines of a header (none for a receipt, kind 3).
ResultSet goodsLines(DbConnection& db, const QString& id, int kind);

// Page 2 ("应收单明细"): every customer header of the period.
ResultSet periodHeaders(DbConnection& db, const Filter& f);
// Page 3 ("应收款对账"): sale and return lines (Zt 4, 5) of the period.
ResultSet reconciliation(DbConnection& db, const Filter& f);

// "收款过程": the payment records of a document.
ResultSet paymentRecords(DbConnection& db, const QString& documentId);
// The header that history shows on top.
ResultSet header(DbConnection& db, const QString& documentId);

// Enabled customers for the customer box's panel (id, mc, dh, dz), the text
// contained in code, name, short name or plate number.
ResultSet customerChoices(DbConnection& db, const QString& text);

}  // namespace Statement

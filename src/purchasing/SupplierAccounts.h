#pragma once
// What the shop owes its suppliers, from the supplier document headers
// PJ_RK and the movement lines (never from ProvideBasic.Provide_Money).
//
// Per document the remainder r = YF_je - SF_je - YH_je - yfk_je: qk (欠款金额)
// is r when positive, yf (我方预付) is -r when negative; a supplier's balance
// 应付余额 is the sum of YF_je - SF_je - YH_je.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace SupplierAccounts {

// The query row of the accounts screen.
struct Filter {
    QDate from, to;
    QString supplier;  // a supplier name, compared whole; blank = every supplier
    QString handler;   // a handler name; empty or "所有员工" = every handler
    bool allTime = false;  // "显示所有账务": the summary ignores the period and the handler
};

// 应付款统计: one row per supplier: Provide_id, Provide_Name, YF, SF, YH, yfk,
// qk, t_yf, je.
ResultSet summary(DbConnection& db, const Filter& f);
// The supplier's documents of every kind (by id), newest first, with qk and
// yf; in the period unless allTime.
ResultSet supplierDocuments(DbConnection& db, const QString& providerId, const Filter& f);
// 应付实付款明细账: every kind (kind 0) or one dj_zt (1, 2, 3) in the period,
// supplier and handler filters, newest first. The kind variants show the
// signed remainder as qk and leave yf empty.
ResultSet ledger(DbConnection& db, const Filter& f, int kind = 0);
// The goods lines of a document, quantities as their absolute value; none
// for a payment.
ResultSet documentGoods(DbConnection& db, const QString& documentId);
// 付款单明细: all columns of the documents in the period, newest first.
ResultSet paymentDocuments(DbConnection& db, const Filter& f);
// 应付款对账: purchase and return lines in the period (DW_Name = supplier).
ResultSet reconciliation(DbConnection& db, const Filter& f);
// 付款过程: every GhsFk row that paid the document.
ResultSet paymentHistory(DbConnection& db, const QString& documentId);

// A supplier's totals over all its documents (the payment dialog's header).
struct Totals {
    Money yf, sf, yh, yfk;
    Money owed() const { return yf - sf - yh; }  // 我方欠款 when >= 0, else 我方预付 = -owed
};
Totals totals(DbConnection& db, const QString& providerId);

// The supplier search box's drop-down: suppliers not stopped whose id, name,
// short name or phone contains the text (every one for a blank text).
ResultSet suppliersMatching(DbConnection& db, const QString& text);

}  // namespace SupplierAccounts

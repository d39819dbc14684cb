#pragma once
// The takings of the shop: goods in and out, sales, cost, profit, new debt,
// member top-ups and the payments by kind, over a period, grouped by day or
// month (the business report) or as one row (the shift handover). One
// routine serves both, so that the two reports always agree. A payment
// column a document leaves empty counts 0; the takings (营业额) are top-ups
// + cash + bank card + voucher: stored-value and points payments are shown
// but not added.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace Takings {

struct Scope {
    // Date-time texts: lo <= Date_Time, and Date_Time < hi (or <= hi when
    // hiIncluded, for whole date-times).
    QString lo, hi;
    bool hiIncluded = false;
    int keyLength = 0;     // 10 by day, 7 by month, 0: one row for the whole scope
    QString warehouse;     // empty: every warehouse (top-ups never filtered)
    QString operatorName;  // empty: every operator
};
// Days from..to, both included.
Scope days(const QDate& from, const QDate& to, const QString& warehouse = QString());
// The months of from..to, both included.
Scope months(const QDate& from, const QDate& to, const QString& warehouse = QString());
// A shift: both date-times included.
Scope shift(const QDateTime& from, const QDateTime& to, const QString& operatorName = QString());

struct Row {
    QString key;  // the day or month ("" for one row)
    // Movement lines.
    Money qcjz, jhrk, cgth, dbrk, byrk;  // kinds 1, 2, 3 (negative), 8, 10: price × quantity
    Money xsck, xsth;                    // kinds 4, 5 (negative): price × quantity × discount factor
    Money dbck, bsck;                    // kinds 7, 9: price × |quantity|
    Money dbckDzl, bsckDzl;              // the same × discount factor
    Money bs;                            // kind 9: price × quantity (negative)
    Money wx;                            // kind 6: parts at price × quantity × factor, labour at its fee
    // Outbound documents (every kind).
    Money ys, cb, yh, qk, xj, czk, xyk, djq, jf;
    Money cbSale, cbReturn;  // XS_CB of kinds 1 and 4, and of kind 2
    // Member top-ups.
    Money hyjf;

    // The report's figures.
    Money rk() const { return qcjz + jhrk + cgth + dbrk + byrk; }
    Money ck() const { return xsck + xsth + dbckDzl + bsckDzl; }
    Money xs() const { return ys - yh; }
    Money lr() const { return ys - yh - cb + bs + byrk; }
    Money yyzz() const { return hyjf + xj + xyk + djq; }
};

// One row per key that has a movement line, an outbound document or a
// top-up in the scope, by key; with keyLength 0 exactly one row.
std::vector<Row> takings(DbConnection& db, const Scope& scope);

// The business report's SMS text of a row.
QString smsText(const Row& r, bool monthly);

// The owner's phone numbers (Sys_Setup.Tel), one a line.
QString ownerPhones(DbConnection& db);
// Stores the text trimmed.
void setOwnerPhones(DbConnection& db, const QString& text);

// Sends the text to the numbers (one a line) in one gateway call and
// writes its SMS_Record row ("给老板发短信"); a failed insert is left
// unrecorded. Gives the result text.
QString sendOwnerSms(DbConnection& db, const QString& text, const QString& numbers, const QString& operatorName,
                     const QDateTime& now);

}  // namespace Takings

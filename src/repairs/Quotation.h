#pragma once
// The quotation: a repair estimated before the work, its lines kept in
// T_Table under the "GJ" number while its sheet is open (the same two line
// kinds as the repair order), saved into Quotations (one row per line, each
// row repeating the header), listed, deleted and turned into repair-order
// lines. A quotation moves no stock, money or customer balance.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Repairs {

// The header of a quotation as its sheet shows it.
struct QuotationSheet {
    QString id;
    QDate date;
    QString time;  // "hh:mm:ss" of the save; empty: the time of saving
    QString customerId, customerName, contact, phone;
    QString plate, carType, fault, remark, handler;
    Money other;
};

// "GJ" + yyyymmdd + the seconds of `now` + "-" + one more than the day's
// highest sequence among the saved quotations of that date and the lines
// an open sheet keeps in T_Table or T_Table1 under a number of that date.
QString nextQuotationNo(DbConnection& db, const QDate& date, const QDateTime& now = QDateTime::currentDateTime());

// The sheet's checks before saving or converting, in order: lines,
// customer, handler. Empty: none refuses.
QString quotationRefusal(DbConnection& db, const QuotationSheet& sheet);

// One unit of work: every parts line, then every labour line, as a
// Quotations row with the same header (the customer's stored name, both
// estimates, one Date_Time). The sheet's lines stay in T_Table. Gives the
// name written; a failure rolls back and reaches the caller.
QString saveQuotation(DbConnection& db, const QuotationSheet& sheet);

// The sheet's own conversion: its lines change owner to the repair order's
// number, as they are (kind, price, quantity, fee, 确认更换, remark).
void moveQuotationLines(DbConnection& db, const QString& quotationId, const QString& repairId);
// A saved quotation's rows become T_Table lines of the repair order, each
// with its own remark and 确认更换 flag, in the quotation's order. Both the
// quotation query and the repair sheet's quotation tab convert through it.
void quotationToRepairLines(DbConnection& db, const QString& quotationId, const QString& repairId, const QString& userName);

// The header of a saved quotation.
struct QuotationHead {
    bool found = false;
    QString id, dateTime, customerId, customerName, contact, phone, plate, carType, fault, remark, handler;
    Money parts, labour, other;
    Money total() const { return parts + labour + other; }
};
QuotationHead quotationHead(DbConnection& db, const QString& id);

// The quotation query: every quotation once (labour-only ones included),
// dated from..to (both included), newest first.
struct QuotationFilter {
    QDate from, to;
    QString customer;  // contained in C_ID, C_Name or CarNO
    QString handler;   // empty or "所有员工": every handler
};
ResultSet quotationList(DbConnection& db, const QuotationFilter& f);

// Deletes the quotations' rows of both kinds in one unit of work.
void deleteQuotations(DbConnection& db, const QStringList& ids);
// Deletes every quotation.
void deleteAllQuotations(DbConnection& db);

}  // namespace Repairs

#pragma once
// Document numbers.
//
// Daily sequence: prefix + "yyyymmdd" + operator code (two characters) +
// "-" + four digits, one more than the highest tail used that day.
// Timestamp forms: prefix + the current date and time; two documents made
// in the same second get different numbers (the later one takes the next
// free second).

#include "DbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace DocumentNumbers {

// Where the last tail of a daily sequence is looked up.
enum class Sequence {
    Sale,            // "CK": p_Getid kind 4
    SaleReturn,      // "XT": p_Getid kind 5
    Purchase,        // "RK": p_Getid kind 2
    PurchaseReturn,  // "CT": p_Getid kind 3
    Exchange,        // "HH": customer headers of kind 1 beginning with "HH" and movements of kind 16
    Loan,            // "JH": movements of kind 15
    LoanReturn,      // "HH": the same sequence as Exchange
    SaleOrder,       // "XD": held sheets of kind 44, all operators
    PurchaseOrder,   // "CD": held sheets of kind 22, all operators
    Transfer,        // "DB": movements of kind 7
    Damage,          // "BS": movements of kind 9
    Overage,         // "BY": movements of kind 10
    Split,           // "CF": p_Getid kind 11
    Bundle,          // "KB": p_Getid kind 13
    Repair,          // "WX": movements and held sheets of kind 6, all operators, and the lines of
                     // that day's sheets still in T_Table or T_Table1; the "operator code" is
                     // the two digits of the seconds of the clock
};

QString prefixOf(Sequence s);

// The number after the larger (as text) of two last tails; both empty
// gives "-0001".
QString formatDaily(const QString& prefix, const QDate& date, const QString& operatorCode, const QString& tail1,
                    const QString& tail2 = QString());

// The highest tail used for the sequence on that day (by that operator,
// where the sequence counts per operator); '' when none. The transfer,
// damage and overage sequences count only numbers of their daily form
// (prefix + date + `operatorCode` + "-"), so the stamped ids stocktaking
// gives its corrections do not move them.
QString lastTail(DbConnection& db, Sequence s, const QDate& date, const QString& operatorName,
                 const QString& operatorCode = QString());

// The next number of a daily sequence.
QString nextDaily(DbConnection& db, Sequence s, const QDate& date, const QString& operatorCode, const QString& operatorName);

// Numbers of open sheets and dialogs. Every sheet and dialog that posts
// takes its daily number here: the next number of the sequence that no
// posted document and no other open sheet or dialog of this program holds,
// reserved in memory until it is given back (the sheet closed, posted or
// moved to another date). So two of them open at the same time (two tabs,
// the modal delivery sheet, the exchange and the return of lent goods that
// share the "HH" numbers) never share one, although neither has posted yet.
QString reserve(DbConnection& db, Sequence s, const QDate& date, const QString& operatorCode, const QString& operatorName);
void release(const QString& number);
bool isReserved(const QString& number);

// Whether a posted document (a movement line, a sale or purchase header)
// holds the number already.
bool isTaken(DbConnection& db, const QString& number);
// The first statement of a posting's unit of work: takes the number for the
// rest of the unit (on the server two postings under one number wait for
// each other), and refuses a number another counter has posted under since
// the sheet reserved it; the unit of work rolls back. The refusal's text is
// numberTakenText().
void checkFree(DbConnection& db, const QString& number);
QString numberTakenText(const QString& number);

// Timestamp numbers.
enum class Stamped {
    HeldSheet,  // "T-" + yyyymmdd + hhmmss, in TempSheet (holds and the records of reversed or deleted documents)
    Receipt,    // "SK" + yyyymmddhhmmss, in PJ_CK
    Payment,    // "FK" + yyyymmddhhmmss, in PJ_RK
    Stocktake,  // "PD" + yyyymmddhhmmss
    StocktakeDamage,   // "BS" + yyyymmddhhmmss, the shortfalls a stocktaking posts (StockChange)
    StocktakeOverage,  // "BY" + yyyymmddhhmmss, its surpluses
    Cash,       // "CR" + yyyymmddhhmmss
    CashTransfer,  // "ZZ" + yyyymmddhhmmss
    PromotionScheme,  // yyyymmddhhmmss, in cxfa
};

// The number for `now`, or for the first later second whose number is not
// used yet.
QString nextStamped(DbConnection& db, Stamped kind, const QDateTime& now);

}  // namespace DocumentNumbers

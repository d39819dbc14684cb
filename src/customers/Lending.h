#pragma once
// Lending goods to customers: the loan (借货出库, kind 15), the return of
// lent goods (还货入库, kind 16) and the sale of lent goods (借转销售, a sale
// document whose goods left the warehouse with the loan). A loan has no
// header: its movement rows share the loan number, and each row keeps its
// open quantity as T_SL = -Sl >= 0. Screens, tests and the history
// generator post through these services alike; checks that read only run
// before the unit of work and again on the rows inside it.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QString>
#include <vector>

namespace Lending {

using Posting::Answers;
using Posting::PostResult;
using Posting::Preparation;

// ---- Loan

struct LoanLine {
    QString goods;
    QString unit;  // the line's unit (the goods' auxiliary unit counts Unit_Connec pieces)
    Money quantity;
    QString serial, colour, config, note;
};

struct Loan {
    QString id;  // "JH" number
    QDate date;
    QString time;  // "hh:mm:ss"; empty: the time of posting
    QString customerId, customerName;
    QString warehouse, handler, remark;
    QString operatorName, chainId;
    std::vector<LoanLine> lines;
};

struct LoanSettings {
    bool Fkc = false;
    bool CK_TS = false;
};

// The save checks, the line rules and the stock check ("借出数量"). Reads only.
Preparation prepareLoan(DbConnection& db, const Loan& loan, const LoanSettings& settings);
// The checks again, then one unit of work.
PostResult postLoan(DbConnection& db, const Loan& loan, const LoanSettings& settings, const Answers& answers = {});

// ---- Return and sale of lent goods

// One line of the return or sale dialog: a loan row and what of it goes.
struct LentLine {
    int64_t loanRow = 0;  // StockChange.Auto_ID of the loan line
    Money quantity;
    Money price;  // sale only
    QString note;
};

struct LentDocument {
    QString id;  // "HH" (return) or "CK" (sale) number
    QDate date;
    QString time;
    QString customerId, customerName;
    QString warehouse, handler, remark;
    QString settlement;          // sale only
    Money received, discount;    // sale only; the receivable is the lines' total
    QString operatorName, chainId;
    std::vector<LentLine> lines;
};

// The open quantity of a loan row (0 when it is no open loan line).
Money openQuantity(DbConnection& db, int64_t loanRow);

PostResult postReturn(DbConnection& db, const LentDocument& doc);

Money saleTotal(const LentDocument& doc);
PostResult postSale(DbConnection& db, const LentDocument& doc);

// ---- Lists of the lending screen

// The filter of the open-loan and return pages. The period is on the
// movement date; `typeList` is a customer-type list as the type tree gives
// it ("'00000002','00000005'"; empty or the root: every customer); `text`
// is searched literally (its % and _ included) in the customer's code,
// name, phone and short name and in the serial.
struct ListFilter {
    QDate from, to;
    QString typeList;
    QString text;
};

// Open loan lines (abs(Sl) as sl, Dj x abs(Sl) as zje), newest first, with
// the customer's contact data and the goods' retail price.
ResultSet openLoans(DbConnection& db, const ListFilter& f);
// Return movements, newest first.
ResultSet loanReturns(DbConnection& db, const ListFilter& f);

// The open lines a return or sale dialog starts with, in the shape of
// openLoans: mode 0 the loan row itself, 1 the open lines of its loan, 2
// those of its customer; always from the row's warehouse.
ResultSet openLinesFor(DbConnection& db, int mode, int64_t loanRow);
// The customer's open serial lines lent from the warehouse (the serial
// chooser of the dialogs), in the shape of openLoans.
ResultSet lentSerials(DbConnection& db, const QString& customerId, const QString& warehouse);
// The open lines of one loan as its print shows them (p_id, p_name, P_Unit,
// id, sl, ch, ys, pz, bz).
ResultSet loanView(DbConnection& db, const QString& loanId);

// Serial entry on the loan sheet: the in-stock batches of the warehouse
// whose serial contains the typed text (literally), oldest first, as sheet
// lines of one piece each (P_ID, P_Name, T_P_Unit, bz, ch, ys, pz, gn).
ResultSet serialsToLend(DbConnection& db, const QString& warehouse, const QString& typed);

}  // namespace Lending

#pragma once
// The purchase posting service: a receipt or return sheet's lines in
// T_Table (under its number) become a posted supplier document in one unit
// of work. Screens, tests and the history generator call it alike. What a
// posting has to ask (the price prompt, the return's stock question, the
// manual cost of goods entering a warehouse for the first time) is found by
// the prepare step before anything is written and goes into the post as
// answers; printing follows the commit and never undoes it.
//
// Stock, batches and the weighted cost are kept per base unit: a line in
// the goods' auxiliary unit moves quantity x Unit_Connec base units. The
// lines carry discount rate 1, so payable, batch price and cost agree.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"
#include "db/DocumentNumbers.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace Purchasing {

// The header of a receipt or return as the sheet shows it (amounts as
// their boxes show them).
struct PurchaseSheet {
    QString id;    // the sheet's number
    QDate date;
    QString time;  // "hh:mm:ss" of the posting; empty: the time of posting
    QString supplierId, supplierName;
    QString warehouse, handler, settlement, invoice, remark;
    Money payable, paid, discount, owed;  // a return: due, received, discount, owed
    Money deduction;   // the prepayment deducted when "扣除预付款：" is enabled and ticked
    QString heldId;    // the held sheet it was opened from
    QString orderId;   // a receipt: the purchase order taken over
    QString receiptOf; // a return: the posted receipt it was started from
    QString operatorName;
    QString chainId;
};

struct ReceiptSettings {
    Money PurchasePrice_TS;  // 0: no price prompt
};
struct ReturnSettings {
    bool Fkc = false;    // stock may go below zero
    bool CK_TS = false;  // ask when a return exceeds stock
};

using Posting::Answers;
using Posting::CostRequest;
using Posting::PostResult;
using Posting::Preparation;

// Receipts: serials twice on the sheet or already in stock are refused;
// the price prompt and the manual costs are asked.
Preparation prepareReceipt(DbConnection& db, const PurchaseSheet& sheet, const ReceiptSettings& settings);
PostResult postReceipt(DbConnection& db, const PurchaseSheet& sheet, const ReceiptSettings& settings, const Answers& answers);

// Returns: serials twice, the stock list (refused while stock may not go
// below zero, else asked when CK_TS), a negative owed amount, the manual
// costs. The lines leave through their batches: a serial its own goods'
// batch in the warehouse, other goods the oldest batches first.
Preparation prepareReturn(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings);
PostResult postReturn(DbConnection& db, const PurchaseSheet& sheet, const ReturnSettings& settings, const Answers& answers);

// Holds the sheet (kind 2 receipt, 3 return) in one unit of work under the
// held number it came from, else a new stamped one; a receipt taken from a
// purchase order closes that order. Gives the held number. Errors reach the
// caller.
QString holdSheet(DbConnection& db, const PurchaseSheet& sheet, int kind, const QDateTime& stamp);

// The sheet's lines are replaced, in one unit of work, by the chooser lines
// kept of a held sheet (`fromHeld`), or of an order or a posted receipt;
// they carry discount rate 1. A return from a receipt gets the receipt's
// number and ";" after each line remark.
void openHeld(DbConnection& db, const QString& sheetId, const QString& heldId, const QString& userName);
void openChosen(DbConnection& db, const QString& sheetId, const QString& chosenId, const QString& userName,
                const QString& remarkSuffix = QString());
// The head of a held sheet or order; no row when there is none.
ResultSet heldHead(DbConnection& db, const QString& heldId);

// "供货商欠款" of a receipt's print: the balance after the sheet from the
// balance before, the owed amount and the deduction.
QString receiptBalanceText(Money balanceBefore, Money owed, Money deduction);
// The same for a return: the balance before minus what is still owed.
QString returnBalanceText(Money balanceBefore, Money owed);

// Line helpers of the two sheets.
// A serial typed on the return sheet: the first serial in stock in the
// warehouse that contains the text becomes a line of quantity 1 at the
// price it came in at; false when there is none (nothing written).
bool addReturnSerial(DbConnection& db, const QString& sheetId, const QString& typed, const QString& warehouse,
                     const QString& userName);
// The receipt's typed serial of a line.
void setLineSerial(DbConnection& db, int64_t autoId, const QString& serial);
// A chosen price for every line of the sheet with these goods.
void setGoodsPrice(DbConnection& db, const QString& sheetId, const QString& goods, Money price);
// A date change: the sheet's lines and the held rows filed under the old
// number move to the new one (held rows take the new date), in one unit of
// work.
void moveSheet(DbConnection& db, const QString& from, const QString& to, const QDate& date);

}  // namespace Purchasing

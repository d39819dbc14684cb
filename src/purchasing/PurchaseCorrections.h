#pragma once
// Taking a posted purchase receipt or purchase return back out of the books,
// each in one unit of work: reverse posting leaves the document's lines as an
// open held sheet (TempSheet kind 2 or 3, Savezt 0) that the receipt or return
// sheet can reopen and post again; deletion leaves them as a closed record
// (Savezt 1) with the reason in the operation log. Both give back the supplier
// balance the posting changed, the stock and the batches, return what later
// payments spread onto the document to their payment documents, and delete
// the document's own payment rows, its movement lines and its header.
//
// The balance goes back by what the posting added (YF_je - SF - YH, the
// amounts entered with it), so a deducted prepayment is not lost. What is
// refused before anything changes: a document that is not there, a receipt
// whose batches no longer hold all they brought in (a serial sold or moved,
// goods taken from its batch) and a return whose serial is in stock again,
// both with the list of those serials (goods codes for goods without
// serial); and a deletion without a reason.

#include "db/DbConnection.h"
#include "goods/PostedCorrections.h"

#include <QDateTime>
#include <QString>

namespace PurchaseCorrections {

using PostedCorrections::Correction;
using CorrectionResult = PostedCorrections::Result;

// The header of a posted receipt (djZt 1) or return (djZt 2) as the
// confirmation shows it; an empty id when there is none.
using PostedCorrections::PostedHead;
PostedHead postedHead(DbConnection& db, const QString& id);

// Reads only: the text that refuses the correction, empty when it may run.
QString correctionRefusal(DbConnection& db, const QString& id, Correction kind);

// The correction in one unit of work (its rules checked again inside it).
// `now` names the record ("T-" + the next free second) and stamps it.
CorrectionResult reversePosting(DbConnection& db, const QString& id, const QString& operatorName, const QDateTime& now);
CorrectionResult deleteDocument(DbConnection& db, const QString& id, const QString& reason, const QString& operatorName,
                                const QDateTime& now);

}  // namespace PurchaseCorrections

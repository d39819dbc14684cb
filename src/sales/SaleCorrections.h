#pragma once
// Taking a posted sale or sales return back out of the books, each in one
// unit of work: reverse posting leaves the document's lines as an open held
// sheet (TempSheet, Savezt 0) that the sale or return sheet can reopen and
// post again; deletion leaves them as a closed record (Savezt 1) with the
// reason in the operation log. Both give back the customer balance the
// posting changed, the stock and the batches, and delete the payments, the
// movement lines and the header.
//
// What would leave the books wrong is refused before anything changes:
// documents of the POS front end ("LS"), a sale already returned or one of
// whose serials was returned since, the reverse posting of an exchange
// ("HH"), and a return (or the taken-back side of an exchange) whose goods
// no longer all lie in its own batch.

#include "db/DbConnection.h"
#include "goods/PostedCorrections.h"

#include <QDateTime>
#include <QString>

namespace Sales {

using PostedCorrections::Correction;
using CorrectionResult = PostedCorrections::Result;

// The header of a posted sale or return as the confirmation shows it; an
// empty id when there is none.
using PostedCorrections::PostedHead;
PostedHead postedHead(DbConnection& db, const QString& id);

// Reads only: the text that refuses the correction, empty when it may run.
QString correctionRefusal(DbConnection& db, const QString& id, Correction kind);

// The correction in one unit of work (its rules checked again inside it).
// `now` names the record ("T-" + the next free second) and stamps it.
CorrectionResult reversePosting(DbConnection& db, const QString& id, const QString& operatorName, const QDateTime& now);
CorrectionResult deleteDocument(DbConnection& db, const QString& id, const QString& reason, const QString& operatorName,
                                const QDateTime& now);

}  // namespace Sales

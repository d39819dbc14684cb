#pragma once
// What reverse posting and deletion of a posted document share, on the
// customer side and the supplier side alike: the copy of its movement lines
// left in TempSheet, the stock rows given back, the batch checks, the log
// text and the unit of work that runs them.

#include "db/DbConnection.h"
#include "db/PostingUnit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace PostedCorrections {

enum class Correction { Reverse, Delete };

struct Result {
    bool done = false;
    QString refusal;   // a rule refused it ("系统信息"); nothing changed
    QString error;     // the unit of work failed and was rolled back
    QString recordId;  // the TempSheet id of the record left
    QString useLog;    // the operation log text written
};

// The header of a posted document (djZt 1) or its return (djZt 2) as the
// confirmation shows it; an empty id when there is none.
struct PostedHead {
    QString id, dateTime, partnerId, partnerName, warehouse;
    int djZt = 0;
    Money due;
};
// Where a side keeps its headers: the table and its partner and due columns.
struct HeadColumns {
    const char* table;
    const char* partnerId;
    const char* partnerName;
    const char* due;
};
PostedHead readHead(DbConnection& db, const HeadColumns& columns, const QString& id);

// A rule refused the correction inside the unit of work (rolled back).
using Posting::Refused;

// Copies the document's movement lines into TempSheet, one row per line in
// their order, under the next free "T-" stamp of `now`; the copy is of held
// kind `kind`, open (Savezt 0, remark "反结帐单据:" + id) after a reverse
// posting, else closed (Savezt 1, "删除单据:" + id). Gives the copy's id.
QString keepLines(DbConnection& db, const QString& id, int kind, bool reverse, const QString& operatorName, const QDateTime& now);

// Per goods and warehouse of the document's stock lines (labour lines
// carry none): Part_SL changes by `sign` x the sum of their base quantities
// (Unit_SL).
void giveBackStock(DbConnection& db, const QString& id, int sign);

// Takes, for the rest of the unit of work, the stock rows the document's
// movement lines name and then its header (the posting road's order).
void lockDocument(DbConnection& db, Posting::Headers headers, const QString& id);

// Where a side keeps its payment rows and what they add to a header.
struct PaymentColumns {
    const char* payments;  // KhFk, GhsFk
    const char* headers;   // PJ_CK, PJ_RK
    const char* paid;      // SS_je, SF_je
    const char* cash;      // FK_xj, or null
};
// What later payment documents spread onto the document goes back to them:
// their unspread amounts (paid and discount) grow by it and their payment
// rows point at themselves again. Gives the total given back (paid and
// discount).
Money returnLaterPayments(DbConnection& db, const PaymentColumns& columns, const QString& id);

// The money side of a customer's document (PJ_CK) or a supplier's (PJ_RK)
// taken out: the partner's balance loses what the document left open,
// later payments spread onto it go back to their vouchers, and the
// document's own payment rows are deleted.
void takeOutCustomerMoney(DbConnection& db, const QString& id, const QString& customerId);
void takeOutSupplierMoney(DbConnection& db, const QString& id, const QString& supplierId);

// The lines of movement kind `zt` of the document whose own batch no longer
// holds everything it brought in: their serial, or the goods code of a line
// without serial, each once, in line order.
QStringList brokenBatches(DbConnection& db, const QString& id, int zt);

// A returned serial's sale line (the latest of those goods and serial
// before the document's return line) counts as sold again, so that the
// serial can be returned again once the return is taken out.
void reopenReturnedSales(DbConnection& db, const QString& id);

// The operation log text: "反结账：单号[N],单据总额<amount>元", or for a
// deletion "删除单据：单号[N],单据总额<amount>元,删除原因：<reason>".
QString logText(bool reverse, const QString& id, const QString& amountText, const QString& reason);
void writeLog(DbConnection& db, const QString& operatorName, const QDateTime& now, const QString& text);

// Runs `body` as one unit of work (Posting::run: a deadlock runs it again)
// and fills the result (any type with done, refusal, error, recordId and
// useLog): a Refused is a refusal, any other failure an error; either way
// nothing is kept. `body` sets recordId and
// useLog.
template <typename Result, typename Body>
Result run(DbConnection& db, Body&& body)
{
    Result result;
    Posting::PostResult unit;
    result.done = Posting::run(db, unit, [&] {
        result = Result();
        body(result);
    });
    result.refusal = unit.refusal;
    result.error = unit.error;
    if (!result.done) {
        result.recordId.clear();
        result.useLog.clear();
    }
    return result;
}

}  // namespace PostedCorrections

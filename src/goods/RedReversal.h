#pragma once
// Red reversal (红冲): a posted document taken out of the books for good, in
// one unit of work on the posting road. Its header goes to Del_pj and its
// movement lines to Del_StockChange; the partner's balance loses what the
// document left open (later vouchers that paid onto it get their shares
// back), its own payment rows go, what its outbound lines took from the
// batches goes back to them and its inbound batch lines leave with it, the
// stock rows move back, and the lines and header are deleted. The whole
// document is reversed, whichever of its rows was chosen.
//
// The kinds, chosen by the movement kind of the chosen row: purchase
// receipts and returns (2, 3), sales, returns and exchanges (4, 5), repair
// orders (6), transfers (7, 8), damage and overage (9, 10). Split and bundle
// documents (11 to 14) are refused; other kinds have no reversal.
//
// Stock is checked on the document's lines that brought goods in and that
// the reversal takes out again (purchase, sales return, transfer in,
// overage), stock goods only, summed in base units per goods and warehouse:
// with stock going out at zero not allowed a shortage refuses, else it is
// asked when the shop wants to be asked. The answer is passed in.
//
// Writes no operation-log row.

#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QString>

namespace RedReversal {

enum class Kind { None, Purchase, Sale, Repair, Transfer, DamageOverage, SplitBundle };
Kind kindOf(int zt);

struct Settings {
    bool Fkc = false;    // stock may go out at zero
    bool CK_TS = false;  // ask when stock is short
};

// Reads only: what refuses the document before it is confirmed (it is gone,
// a front-end or stored-value/points document, a split or bundle, a sale
// whose serial was returned since); empty when it may be confirmed.
QString refusal(DbConnection& db, const QString& id, int zt);

// Reads only: the refusal, or the stock shortage as a refusal or a question.
Posting::Preparation prepare(DbConnection& db, const QString& id, int zt, const Settings& settings);

// The reversal in one unit of work; its right (U_Other 2) and its checks are
// taken again inside it. A kind without reversal does nothing (not posted,
// no refusal).
Posting::PostResult reverse(DbConnection& db, const QString& id, int zt, const Settings& settings, const Posting::Answers& answers,
                            const QString& operatorName);

}  // namespace RedReversal

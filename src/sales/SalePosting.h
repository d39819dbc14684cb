#pragma once
// The sale posting service: a sheet's lines in T_Table (under its number)
// become a posted sale in one unit of work. Screens, tests and the history
// generator call it alike. What the posting has to ask (stock confirmation,
// minimum prices, manual costs) is found by prepareSale before anything is
// written and goes into postSale as answers; printing and the customer
// message follow the commit and never undo it.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Sales {

// The header of a sale as the sheet shows it (amounts as their boxes show
// them).
struct SaleSheet {
    QString id;    // the sheet's number
    QDate date;
    QString time;  // "hh:mm:ss" of the movements; empty: the time of posting
    QString customerId, customerName;
    QString warehouse, handler, settlement, invoice, remark;
    Money due, received, discount, owed;
    Money prepaymentUsed;  // K when "扣除预付款：" is enabled and ticked, else 0
    bool repaymentDateTicked = false;
    QDate repaymentDate;
    QString heldId;   // the held sheet it was opened from
    QString orderId;  // the sales order taken over
    QString returnOf; // a return: the sale it was taken over from
    QString operatorName;
    QString chainId;
    QString phone;    // the customer's phone, for the message
};

struct PostingSettings {
    bool Fkc = false;                // stock may go out at zero
    bool CK_TS = false;              // ask when a line exceeds stock
    bool P_MinimumPrice_TS = false;  // ask when a price is below the minimum price
};

using Posting::Answers;
using Posting::CostRequest;
using Posting::PostResult;
using Posting::Preparation;

// The checks before the unit of work (serials, stock, prices) and the cost
// requests, reading only.
Preparation prepareSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings);

// The checks again, then the unit of work (lines, header, log). The sheet's
// lines are gone from T_Table when it returns posted.
PostResult postSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const Answers& answers);

// The return direction: the sheet's lines come back into stock as kind 5
// ("销售退货") with negative quantities, each a new batch; a returned
// serial's sale lines of its own goods count as returned; the header (kind
// 2) carries the amounts negated. prepareReturn reads only: duplicate
// serials, serials not sold or already returned, a negative remainder, and
// the manual costs to ask for.
Preparation prepareReturn(DbConnection& db, const SaleSheet& sheet);
PostResult postReturn(DbConnection& db, const SaleSheet& sheet, const Answers& answers);

// Holds the sheet in one unit of work: its lines go to TempSheet under the
// held number it was opened from, else a new stamped one made of `stamp`;
// a sales order taken over stays open and the held sheet keeps it
// (`XSDD_ID`), so that posting the held sheet later counts the order down;
// the number's staged picker lines go. Errors reach the caller.
void holdSale(DbConnection& db, const SaleSheet& sheet, const QDateTime& stamp);

// The head of a held sheet or order (customer, warehouse, handler, invoice,
// remark, account, prepaid amount, the order a held sale took over); no
// row when there is none.
ResultSet heldHead(DbConnection& db, const QString& heldId);
// The sheet's lines are replaced, in one unit of work, by those of a held
// sheet (`fromHeld`) or by the chosen lines of an order.
void openIntoSheet(DbConnection& db, const QString& sheetId, const QString& chosen, bool fromHeld, const QString& userName);

// The text of the customer message: the template with its fields replaced.
QString saleMessage(const QString& pattern, const SaleSheet& sheet, const QString& date, const QString& time);

struct MessageSettings {
    bool khxf = false;
    QString khxf_nr;
    QString SMS_Name, SMS_Pass;
    bool SMS_TX = false;  // the dialog shows the text before it goes
};
// Sends the customer message after a posting when the settings ask for it.
// `dialog` (when SMS_TX is set) gets the composed text and may change it;
// false means the operator did not send. Without the dialog the gateway's
// content check runs too: a refused text is not sent, its SMS_Record row
// says why. Returns whether a message went to the gateway.
bool sendSaleMessage(DbConnection& db, const SaleSheet& sheet, const MessageSettings& settings,
                     const std::function<bool(QString& text)>& dialog = {});

}  // namespace Sales

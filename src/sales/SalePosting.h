#pragma once
// The sale posting service: a sheet's lines in T_Table (under its number)
// become a posted sale in one unit of work. Screens, tests and the history
// generator call it alike. What the posting has to ask (stock confirmation,
// minimum prices, manual costs) is found by prepareSale before anything is
// written and goes into postSale as answers; printing and the customer
// message follow the commit and never undo it.

#include "core/Money.h"
#include "db/DbConnection.h"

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
    QString operatorName;
    QString chainId;
    QString phone;    // the customer's phone, for the message
};

struct PostingSettings {
    bool Fkc = false;                // stock may go out at zero
    bool CK_TS = false;              // ask when a line exceeds stock
    bool P_MinimumPrice_TS = false;  // ask when a price is below the minimum price
};

// One goods costed by hand that has no stock row in the warehouse yet: the
// cost dialog shows these and the net price as the proposed cost.
struct CostRequest {
    QString goods, name, unit, brandType;
    Money proposed;
};

struct Preparation {
    QString refusal;           // shown with caption "系统信息"; nothing is posted
    int refusalLine = -1;      // the line (0-based, in Auto_ID order) to move the grid to
    QStringList questions;     // asked in order, caption "系统提示", Yes/No, No preselected
    std::vector<CostRequest> costs;
    bool ok() const { return refusal.isEmpty(); }
};

struct Answers {
    bool confirmed = false;       // Yes to every question of the preparation
    QHash<QString, Money> costs;  // typed cost per goods; a missing one is a Cancel
};

struct PostResult {
    bool posted = false;
    bool cancelled = false;  // a No to a question
    QString refusal;         // a check before the unit of work ("系统信息")
    QString error;           // the unit of work failed and was rolled back ("保存失败")
    QString useLog;          // the operation log text written
};

// P1 to P3 and the cost requests, reading only.
Preparation prepareSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings);

// The checks again, then the unit of work (lines, header, log). The sheet's
// lines are gone from T_Table when it returns posted.
PostResult postSale(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const Answers& answers);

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

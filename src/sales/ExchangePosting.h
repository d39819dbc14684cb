#pragma once
// The exchange direction of the sale posting service: in one unit of work
// the sheet's lines with a quantity below 0 (stored negative, shown
// positive) come back into the return warehouse as kind 5 "销售换货退回",
// the others leave the given-out warehouse as kind 4 "销售换货换出", and
// one customer header of kind 1 carries the difference: positive when the
// customer pays, negated when the customer is paid back. What has to be
// asked is found by prepareExchange before anything is written.

#include "SalePosting.h"

namespace Sales {

struct ExchangeSheet {
    QString id;  // "HH" + yyyymmdd + operator code + "-" + sequence
    QDate date;
    QString time;  // "hh:mm:ss" of the movements; empty: the time of posting
    QString customerId, customerName;
    QString returnWarehouse, outWarehouse, handler, settlement, remark;
    // The boxes: due is the absolute difference of the two sides.
    Money due, received, discount, owed;
    Money prepaymentUsed;  // collecting with "扣除预付款：" ticked; a refund posts 0
    bool repaymentDateTicked = false;
    QDate repaymentDate;
    QString operatorName;
    QString chainId;
};

// The sides' totals from the sheet's lines (each line's dj x |sl| x dzl,
// to two decimals as the grids show them).
struct ExchangeTotals {
    Money back, out;
    bool refund() const { return out < back; }
    Money due() const { return abs(out - back); }
};
ExchangeTotals exchangeTotals(DbConnection& db, const QString& id);

// One side's lines for its grid, in Auto_ID order: the given-out lines
// (sl >= 0) as stored, or the returned lines with sl and zje made positive.
ResultSet exchangeLines(DbConnection& db, const QString& id, bool returned);


// Reads only: duplicate serials anywhere on the sheet, serial lines of more
// than one piece, returned serials not sold, the stock pre-check against
// the given-out warehouse, minimum prices, the manual costs to ask for.
Preparation prepareExchange(DbConnection& db, const ExchangeSheet& sheet, const PostingSettings& settings);

// The checks again, then the unit of work. A given-out line short of stock
// inside the loop is a refusal ("系统信息"); a manual cost not answered
// rolls back silently (cancelled). No operation-log row, no message.
PostResult postExchange(DbConnection& db, const ExchangeSheet& sheet, const PostingSettings& settings, const Answers& answers);

}  // namespace Sales

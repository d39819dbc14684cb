#pragma once
// Stock movement summary: per goods, the opening stock of a period, the
// period's inbound and outbound quantities and amounts per movement kind,
// and the closing stock, derived backwards from the current stock.

#include "DbConnection.h"
#include "KeyRows.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

struct TStockBD {
    QString dateFrom;   // "yyyy-mm-dd"
    QString dateTo;     // "yyyy-mm-dd"
    QString warehouse;  // '' = all warehouses
    QString filter;     // '' = all goods
};

struct StockSummaryRow {
    QString spid, spmc, dw;
    Money qcsl, qcje;
    Money cgsl, cgje, xtsl, xtje, bysl, byje, drsl, drje, cfrksl, cfrkje, kbrksl, kbrkje, rkzsl, rkzje;
    Money xssl, xsje, ctsl, ctje, bssl, bsje, dcsl, dcje, cfcksl, cfckje, kbcksl, kbckje, ckzsl, ckzje;
    Money qmsl, qmje;
};

// How the movements after the period are summed: straight from them, or as
// the running totals (StockChange_Total) less the movements up to the end
// of the period and those after today. Both give the same figures; Auto
// takes the one that reads fewer movements.
enum class LaterMovements { Auto, Direct, FromTotals };

// `today` bounds the later movements (those dated after it are counted
// nowhere). Reads only.
std::vector<StockSummaryRow> StockMovementSummary(DbConnection& db, const TStockBD& request,
                                                  const QDate& today = QDate::currentDate(),
                                                  LaterMovements way = LaterMovements::Auto);

#pragma once
// Stock movement summary: per goods, the opening stock of a period, the
// period's inbound and outbound quantities and amounts per movement kind,
// and the closing stock, derived backwards from the current stock.

#include "DbConnection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

// The row of a goods code as the database gives it back: by the code as
// stored, and only where a line spells a code in other letter case (the
// codes compare without case) by the folded one.
class GoodsRows {
public:
    void add(const QString& code, size_t row);
    // `missing` when no goods has the code.
    size_t find(const QString& code, size_t missing) const;

private:
    QHash<QString, size_t> exact_;
    bool lowerCase_ = false;  // a code with a lower-case letter was added
    mutable QHash<QString, size_t> folded_;
};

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

#pragma once
// Opening stock: per goods and warehouse the starting quantity and cost,
// or one inbound movement of one piece per handset serial. An entry can be
// repeated, and then replaces the previous one, until the goods has any
// other movement in that warehouse.

#include "db/DbConnection.h"
#include "core/Money.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace OpeningStock {

// One line of the serial grid, cells as typed.
struct SerialLine {
    QString serial, cost, colour, configuration;
};

// The goods of the list: not disabled, stocked, with their Stock row in the
// warehouse (absent values stay null) and a text contained in code, name,
// short name, barcode or auxiliary barcode.
ResultSet list(DbConnection& db, const QString& warehouse, const QString& search);

// True when the goods has a movement other than opening stock there.
bool hasBusiness(DbConnection& db, const QString& goods, const QString& warehouse);

// The serial lines of the goods' current opening entry in the warehouse
// (ch, ys, pz, dj of its opening movements, oldest first).
std::vector<SerialLine> entryLines(DbConnection& db, const QString& goods, const QString& warehouse);

// Quantity and unit cost of the serial grid: lines whose serial is not
// blank count; their costs that read as numbers add up.
struct Count {
    Money quantity, cost;
};
Count recount(const std::vector<SerialLine>& lines);

struct Entry {
    QString warehouse, goods;
    Money quantity, cost;           // used when no line carries a serial
    bool serials = false;           // serial mode: quantity and cost come from the lines
    std::vector<SerialLine> lines;  // serial mode only
    QString useName, chainId;
    QDateTime at;                   // the save's time stamp
};

// One unit of work: the Stock row set (or inserted) with quantity, cost and
// opening quantity, the previous opening movements of the pair removed, one
// movement of one piece per serial, or one movement of the whole quantity
// when no line carries a serial. Refused, with nothing written: goods with
// other movements there, a serial typed twice, a serial of these goods
// already in stock outside this entry. Gives the refusal's message, ""
// when it saved; database errors reach the caller.
QString save(DbConnection& db, const Entry& e);

}  // namespace OpeningStock

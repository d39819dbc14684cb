#pragma once
// The least work a durable posting needs, written directly on the SQLite C
// API over the account set's own tables: the yardstick the posting
// benchmarks print our figures against. Each call is one BEGIN IMMEDIATE ...
// COMMIT on the connection's handle (so with its synchronous=FULL), through
// statements prepared once per handle and reused. The tables' own triggers
// (the running totals) fire as they would for any writer.

#include "ShopHistory.h"

struct sqlite3;

namespace PostingBaseline {

// A sale of serial lines (quantity 1 each): per line the stock row, the
// serial's batch taken out, the movement, the stock row lowered and the
// customer's last price; then the header, the customer's balance (when the
// sale leaves something owed), the payment row, the operation-log line and
// the sheet's lines emptied.
void serialSale(sqlite3* db, const ShopHistory::Document& doc);

// A purchase receipt of serial lines: per line the stock row (new or with
// its weighted average cost), the movement as a batch in stock and the
// goods' last purchase price; then the header, the supplier's balance (when
// something is left owed), the payment row, the log line and the sheet's
// lines emptied.
void serialPurchase(sqlite3* db, const ShopHistory::Document& doc);

// A repair order: per part line the stock row, its batches without serial
// taken oldest first, the movement and the stock row lowered; per labour
// line its movement; then the header, the customer's balance (when
// something is left owed), the payment row, the held copies marked done and
// the sheet's lines emptied.
void repairOrder(sqlite3* db, const ShopHistory::Document& doc, const std::vector<ShopHistory::Labour>& labour);

// The sheet's lines staged in T_Table as the clerk's screen leaves them
// before the posting (one unit, not part of the posting's work): the
// postings above then empty a sheet that holds its lines.
void stageSheet(sqlite3* db, const ShopHistory::Document& doc);

// Finalizes the statements prepared for `db` (before it is closed).
void release(sqlite3* db);

}  // namespace PostingBaseline

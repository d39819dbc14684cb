#pragma once
// What the directions of the sale posting service share: the lines as
// the posting reads them, the stock row, the commission, the duplicate
// serial refusal and the posting of one sold or returned line.

#include "SalePosting.h"
#include "db/PostingUnit.h"
#include "kit/SheetLines.h"

#include <optional>

namespace Sales::shared {

// One line of the sheet as the posting reads it.
struct SaleLine : SheetLines::PostingLine {
    Money net() const { return dj * dzl; }
};

using Posting::StockRow;
using Posting::stockRow;

// The sheet's lines in Auto_ID order (exec p_OpenSpxx).
std::vector<SaleLine> readLines(DbConnection& db, const QString& id);
// Commission of a line by the goods' code, with the line's quantity and total.
Money commission(const SaleLine& l, Money cost);
// Serials entered twice: sets the sale's refusal; true when there are some.
bool refuseDuplicates(const std::vector<SaleLine>& lines, Preparation& p);
// The cost a returned serial was sold at (its goods' oldest sale line not
// taken back), or none.
std::optional<Money> soldSerialCost(DbConnection& db, const QString& goods, const QString& serial);
QString notSold(const QString& serial);
// A line going out of sheet.warehouse as kind 4 (stock, cost, serial,
// commission, movement line); l.sl positive.
void postLine(DbConnection& db, const SaleSheet& sheet, const PostingSettings& settings, const Answers& answers,
              const SaleLine& l, const QString& dateTime, const QString& ztsm);
// A line coming back into sheet.warehouse as kind 5, a new batch; l.sl
// positive (the movement line carries it negated).
void postReturnLine(DbConnection& db, const SaleSheet& sheet, const Answers& answers, const SaleLine& l, const QString& dateTime,
                    const QString& ztsm);

}  // namespace Sales::shared

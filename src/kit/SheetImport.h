#pragma once
// What the workbook imports share: the title row of the first worksheet,
// fields mapped to sheet columns by their titles, the rows to import and
// the operation-log row of an import's counts.

#include "db/DbConnection.h"
#include "kit/Spreadsheet.h"

#include <QStringList>
#include <vector>

namespace SheetImport {

constexpr int kMaxTitles = 50;
constexpr int kLastRow = 65535;     // 1-based, the last row read
constexpr int kTitleSearchRows = 20;  // rows searched for the titles

struct Workbook {
    int titleRow = 0;    // 0-based row of the titles
    QStringList titles;  // that row from column 1 to the first empty title, at most 50
    Spreadsheet::Sheet sheet;
};
// Reads the workbook and takes the first row that holds titles: the first
// of the first 20 rows with a title equal to one of `captions`, else the
// first with two or more filled cells, else the first filled one (so that a
// merged heading above the titles is passed over). Throws
// Spreadsheet::Error when the file cannot be read.
Workbook open(const QString& path, const QStringList& captions);
int findTitleRow(const Spreadsheet::Sheet& sheet, const QStringList& captions);
// Takes another row (0-based) as the title row.
void setTitleRow(Workbook& book, int row);

// For each caption the first column (1-based) whose title equals it, 0 when none.
std::vector<int> mapByTitle(const QStringList& titles, const QStringList& captions);

// The rows to import (0-based), from the row under the titles to the last
// row that holds anything (at most row 65535); blank rows among them are
// left out and counted.
struct Rows {
    std::vector<int> rows;
    int blank = 0;
};
Rows dataRows(const Workbook& book);

// Why a row cannot be imported as it stands: the first mapped column
// (1-based, 0 for none) whose cell could not be read, as "第7行第1列（商品编码）："
// and the reason; "" when every cell reads.
QString rowProblem(const Workbook& book, int row, const std::vector<int>& columns);
// The outcome line of the blank rows, "" when there were none.
QString blankRowsLine(int blank);

// Appends the UseLog row; a failure to write it does not undo the import.
void writeUseLog(DbConnection& db, const QString& useName, const QString& text);

}  // namespace SheetImport

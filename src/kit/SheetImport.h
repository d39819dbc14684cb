#pragma once
// What the workbook imports share: the title row of the first worksheet,
// fields mapped to sheet columns by their titles, the rows to import (up to
// the first empty code) and the operation-log row of an import's counts.

#include "db/DbConnection.h"
#include "core/Money.h"
#include "kit/Spreadsheet.h"

#include <QStringList>
#include <vector>

namespace SheetImport {

constexpr int kMaxTitles = 50;
constexpr int kLastRow = 65535;  // 1-based, the last row read

struct Workbook {
    QStringList titles;  // row 1 from column 1 to the first empty title, at most 50
    Spreadsheet::Sheet sheet;
};
// Throws Spreadsheet::Error when the file cannot be read.
Workbook open(const QString& path);

// For each caption the first column (1-based) whose title equals it, 0 when none.
std::vector<int> mapByTitle(const QStringList& titles, const QStringList& captions);

// The data rows: from row 2 to the row before the first empty (trimmed)
// cell in `codeColumn` (1-based; 0 gives none), at most to row 65535.
int dataRows(const Spreadsheet::Sheet& sheet, int codeColumn);

// A number cell of a row: empty text gives `given` false and no refusal;
// else the text must read as a number from `min` to `max` (four decimals),
// or the refusal names the row (1-based, as the sheet shows it), the column
// (its letter and the field's caption) and the value.
struct NumberCell {
    bool given = false;
    Money value;
    QString refusal;
};
NumberCell numberCell(const QString& text, int sheetRow, int sheetColumn, const QString& caption, Money min, Money max);

// The rows past the last one read, when the data rows (`rows`, from
// dataRows) reach it; else 0.
int rowsBeyond(const Spreadsheet::Sheet& sheet, int rows);

// The closing line of an import: rows read, imported and failed (left out
// when `imported` is -1, for an import that tells them itself), and those
// past the last row the format allows (then left unread).
QString countsLine(int read, int imported, int failed, int beyond);

// Appends the UseLog row; a failure to write it does not undo the import.
void writeUseLog(DbConnection& db, const QString& useName, const QString& text);

}  // namespace SheetImport

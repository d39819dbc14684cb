#pragma once
// The program's one spreadsheet reader: the first worksheet of an Excel
// workbook as text cells. ".xls" (BIFF) is read with libfreexl, ".xlsx"
// (Office Open XML) with libzip and QXmlStreamReader. A number cell reads as
// plain text without exponent or needless decimals ("861234567890123",
// "12.5"); an .xlsx formula gives its cached value, an .xls formula reads
// empty. Dates read as "yyyy-mm-dd" (.xls) or as their serial number (.xlsx).

#include <QString>
#include <stdexcept>
#include <vector>

namespace Spreadsheet {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Sheet {
public:
    // 0-based; a cell outside the sheet is empty.
    QString cell(int row, int col) const
    {
        if (row < 0 || row >= int(rows_.size())) return {};
        const auto& r = rows_[size_t(row)];
        return col >= 0 && col < int(r.size()) ? r[size_t(col)] : QString();
    }
    int rowCount() const { return int(rows_.size()); }
    void set(int row, int col, const QString& text);
    // Rows of the worksheet after the last one read (beyond maxRows).
    int rowsBeyond() const { return beyond_; }
    // The reader raises it to the highest such row seen.
    void countBeyond(int rows) { beyond_ = rows > beyond_ ? rows : beyond_; }

private:
    std::vector<std::vector<QString>> rows_;
    int beyond_ = 0;
};

// Reads at most maxRows rows and maxCols columns of the first worksheet;
// the kind follows the file's first bytes (a zip archive is .xlsx). Throws
// Error with the reason when the file cannot be read; a member of an .xlsx
// that would unpack beyond some tens of MB, or at a compression ratio no
// workbook has, is refused before it is unpacked (the reason in Chinese).
Sheet readFirstSheet(const QString& path, int maxRows = 65535, int maxCols = 256);

// A number as the reader gives it.
QString numberText(double v);

}  // namespace Spreadsheet

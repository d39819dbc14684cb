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

private:
    std::vector<std::vector<QString>> rows_;
};

// Reads at most maxRows rows and maxCols columns of the first worksheet;
// the kind follows the file's first bytes (a zip archive is .xlsx). Throws
// Error with the reason when the file cannot be read.
Sheet readFirstSheet(const QString& path, int maxRows = 65535, int maxCols = 256);

// A number as the reader gives it.
QString numberText(double v);

}  // namespace Spreadsheet

#pragma once
// The program's one spreadsheet reader: the first worksheet of an Excel
// workbook as text cells. ".xls" (BIFF) is read with libfreexl, formulas'
// cached results with our own reader of the format (XlsFormulas); ".xlsx"
// (Office Open XML) with libzip and QXmlStreamReader. A number cell reads as
// a spreadsheet shows it, plain text of at most 15 significant digits
// without exponent or needless decimals ("861234567890123", "12.5"); a
// formula gives its cached result (numbers, texts, TRUE/FALSE); a cell whose
// number format shows a date reads as "yyyy-mm-dd" ("yyyy-mm-dd hh:mm:ss"
// with a time, "hh:mm:ss" for a time alone) in both formats. A cell whose
// value cannot be taken as read (an error result, a formula without a
// result, a number of more than 15 digits) reads empty and carries the
// reason.

#include <QString>
#include <map>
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

    // Why the cell's value could not be read, "" when it could.
    QString problem(int row, int col) const;
    void setProblem(int row, int col, const QString& why);
    // No text and no problem in any cell of the row.
    bool rowIsBlank(int row) const;

private:
    std::vector<std::vector<QString>> rows_;
    std::map<std::pair<int, int>, QString> problems_;
};

// The reasons a cell carries.
QString unreadableCell();   // "无法读取单元格的值"
QString numberTooLong();    // "数字超过15位，请把该列设为文本格式后重新输入"

// Reads at most maxRows rows and maxCols columns of the first worksheet;
// the kind follows the file's first bytes (a zip archive is .xlsx). Throws
// Error with the reason when the file cannot be read.
Sheet readFirstSheet(const QString& path, int maxRows = 65535, int maxCols = 256);

// A number as the reader gives it: at most 15 significant digits, the
// shortest text that shows them; empty for a whole number of more than 15
// digits (and for infinities), which a spreadsheet does not keep exactly.
QString numberText(double v);

}  // namespace Spreadsheet

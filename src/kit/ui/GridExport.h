#pragma once
// Export of a grid to an Excel 97-2003 file: the operator names the file
// (".xls" is appended), every shown row of the visible columns is written,
// then "导出完成！". Numbers stay numbers (money with the column's decimals
// as its number format, whole numbers beyond 15 digits as texts), dates
// become date cells; texts (codes, serials, IMEIs) and columns with the
// format "@" stay texts. The format holds 65,535 rows under the titles: a
// longer list is exported cut only when the operator agrees, and the message
// says so.

#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// The file-name question (Form1.SaveDialog1); tests answer it. An empty
// answer cancels.
using SaveFileNameProvider = std::function<QString(QWidget* parent)>;
void setSaveFileNameProvider(SaveFileNameProvider p);  // null restores the dialog

// Asks for the file name (through the provider when one is set) and gives
// it with ".xls" appended when it lacks it; "" when cancelled.
QString askXlsFileName(QWidget* parent);

// Data rows an .xls file holds under its title row.
constexpr int kMaxXlsRows = 65535;

// Writes the grid's shown rows (titles in the first row, at most kMaxXlsRows rows). Throws
// std::runtime_error when the file cannot be written.
void writeGridXls(const DataGrid& grid, const QString& path);

// The whole export; false when nothing was written (empty grid, cancelled,
// or the file could not be written, which is reported).
bool exportGrid(DataGrid& grid, QWidget* parent = nullptr);

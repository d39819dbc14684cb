#pragma once
// Export of a grid to an Excel 97-2003 file: the operator names the file
// (".xls" is appended), every shown row of the visible columns is written,
// then "导出完成！". Numbers stay numbers; texts (codes, serials, IMEIs) and
// columns with the format "@" stay texts.

#include <QString>
#include <functional>

class DataGrid;
class QWidget;

// The file-name question (Form1.SaveDialog1); tests answer it. An empty
// answer cancels.
using SaveFileNameProvider = std::function<QString(QWidget* parent)>;
void setSaveFileNameProvider(SaveFileNameProvider p);  // null restores the dialog

// Writes the grid's shown rows (titles in the first row). Throws
// std::runtime_error when the file cannot be written.
void writeGridXls(const DataGrid& grid, const QString& path);

// The whole export; false when nothing was written (empty grid, cancelled,
// or the file could not be written, which is reported).
bool exportGrid(DataGrid& grid, QWidget* parent = nullptr);

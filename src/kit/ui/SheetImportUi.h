#pragma once
// What the workbook import dialogs share on screen: the "标题行：" box and
// the map grid's drop-down lists of sheet titles.

#include <QStringList>
#include <functional>
#include <vector>

class QSpinBox;
class QTableWidget;
class QWidget;

namespace SheetImportUi {

// The box of the title row (1-based), disabled until a workbook is open;
// `chosen` runs when the operator takes another row.
QSpinBox* titleRowBox(QWidget* parent, std::function<void(int row)> chosen);
// Shows the row the dialog took, without running `chosen`.
void showTitleRow(QSpinBox* box, int row);

// Fills the drop-down list in column 1 of every map grid row with "无" and
// the titles, and selects the column `map` gives the row (0: "无").
void fillMapBoxes(QTableWidget* grid, const QStringList& titles, const std::vector<int>& map);

}  // namespace SheetImportUi

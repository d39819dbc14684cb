#pragma once
// Goods import from the first worksheet of an Excel workbook: the sheet's
// columns are mapped to twenty goods fields, every row becomes one goods
// record (with its opening stock in one warehouse when a quantity is
// mapped) in a unit of work of its own, and the outcome of each row is
// listed. One operation-log row tells the counts.

#include "db/DbConnection.h"
#include "kit/SheetImport.h"

#include <QStringList>
#include <array>
#include <functional>

namespace GoodsImport {

constexpr int kFields = 20;
enum Field {
    Code, Name, Unit, Category, Config, Function, Disabled, Purchase1, Purchase2, Purchase3, Trade1, Trade2, Trade3,
    Retail, Minimum, Member, Maker, Note, Quantity, Cost
};
// The fields' captions in map order (商品编码 .. 成本均价).
const QStringList& fieldCaptions();

// A sheet column (1-based) per field; 0 is "无".
using ColMap = std::array<int, kFields>;

using Workbook = SheetImport::Workbook;
// Throws Spreadsheet::Error when the file cannot be read.
Workbook open(const QString& path);

// Each field whose caption equals a title takes the first such column.
ColMap autoMap(const QStringList& titles);

// The data rows to import: from the row under the titles to the last row
// that holds anything, blank rows left out and counted.
SheetImport::Rows dataRows(const Workbook& book);

// The refusal before an import ("" when it may start).
QString check(const ColMap& map, const QString& warehouse);

struct Options {
    QString warehouse;  // where the opening stock goes (when Quantity is mapped)
    QString useName, chainId;
};
struct Outcome {
    QStringList lines;  // "开始导入数据", one line per row, then the blank rows skipped
    int imported = 0, failed = 0, blank = 0;
    QString useLog;
};
// `progress` gets the number of rows done after each row. A row whose code
// is empty, or with a mapped cell that could not be read, fails with a line
// naming its row (and column).
Outcome run(DbConnection& db, const Workbook& book, const ColMap& map, const Options& options,
            const std::function<void(int done, int total)>& progress = {});

}  // namespace GoodsImport

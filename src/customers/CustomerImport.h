#pragma once
// Customer import from the first worksheet of an Excel workbook: the sheet's
// columns are mapped to nine customer fields and every row is saved as a new
// customer (with its opening header when an opening amount is given) in a
// unit of work of its own, through the customers' own save. The outcome of
// each row is listed; one operation-log row tells the counts.

#include "db/DbConnection.h"
#include "kit/SheetImport.h"

#include <QDateTime>
#include <QStringList>
#include <array>

namespace CustomerImport {

constexpr int kFields = 9;
enum Field { Code, Name, Type, Linkman, Tel, Address, Note, Opening, Salesman };
// The fields' captions in map order (客户编号 .. 业务员).
const QStringList& fieldCaptions();

// A sheet column (1-based) per field; 0 is "无".
using ColMap = std::array<int, kFields>;

// Throws Spreadsheet::Error when the file cannot be read.
SheetImport::Workbook open(const QString& path);
// Each field whose caption equals a title takes the first such column.
ColMap autoMap(const QStringList& titles);
// The data rows to import, blank rows left out and counted.
SheetImport::Rows dataRows(const SheetImport::Workbook& book);

// "请选客户编号对应字段！" when the code is not mapped, else "".
QString check(const ColMap& map);

struct Outcome {
    QStringList lines;  // "开始导入数据", one line per row, the blank rows skipped, then the totals
    int imported = 0, failed = 0, blank = 0;
    QString useLog;
};
// `now` stamps the opening headers. A row whose code is empty, or with a
// mapped cell that could not be read, fails with a line naming its row.
Outcome run(DbConnection& db, const SheetImport::Workbook& book, const ColMap& map, const QString& useName,
            const QDateTime& now = QDateTime::currentDateTime());

}  // namespace CustomerImport

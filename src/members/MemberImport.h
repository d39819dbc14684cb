#pragma once
// Member import from the first worksheet of a workbook: its columns mapped
// to fourteen member fields, each row saved as a new member through the
// member's own save in a unit of work of its own. An imported balance is
// credited as a bonus (nothing enters the cash account); imported points go
// to the points log. One operation-log row tells the counts.

#include "db/DbConnection.h"
#include "kit/SheetImport.h"

#include <QDateTime>
#include <QStringList>
#include <array>

namespace MemberImport {

constexpr int kFields = 14;
enum Field { Id, Name, Type, Points, Money_, Consume, Joined, Sex, Birthday, Expiry, Tel, Credentials, Address, Note };
// The fields' captions in map order (会员编号 .. 备注).
const QStringList& fieldCaptions();

// A sheet column (1-based) per field; 0 is "无".
using ColMap = std::array<int, kFields>;

// Throws Spreadsheet::Error when the file cannot be read.
SheetImport::Workbook open(const QString& path);
ColMap autoMap(const QStringList& titles);
// "请选会员编号对应字段！" when the number is not mapped, else "".
QString check(const ColMap& map);

// A date cell: "yyyy-mm-dd" and the like, or month and day only (then of
// `today`'s year); a null date for anything else.
QDate cellDate(const QString& text, const QDate& today);

struct Outcome {
    QStringList lines;  // "开始导入数据", one line per row, the totals
    int imported = 0, failed = 0;
    QString useLog;
};
// Rows from the one under the titles on; the first row with an empty
// member number ends the import.
Outcome run(DbConnection& db, const SheetImport::Workbook& book, const ColMap& map, const QString& useName,
            const QString& chainId, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace MemberImport

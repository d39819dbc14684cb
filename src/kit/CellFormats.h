#pragma once
// What a spreadsheet's number format says about a number cell: whether it
// shows a date, a date and time or a time, and the text such a cell reads
// as ("yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"). Shared by the .xls
// and .xlsx readers, which find the format of a cell in different places.

#include <QString>

namespace CellFormats {

enum class DateKind { None, Date, DateTime, Time };

// The kind of a format given by its number (the built-in formats of Excel,
// the Chinese ones included) and its code (a workbook's own formats, 164
// onward; empty for a built-in one).
DateKind dateKind(int formatId, const QString& code);
// The kind a format code shows: dates when it has year, month or day
// parts, times when it has hours or seconds; quoted texts, escaped
// characters and [colour] or [$-804] sections do not count.
DateKind dateKindOfCode(const QString& code);

// A serial number of the 1900 (or 1904) date system as the text of that
// kind; empty when the serial is not a day a spreadsheet shows.
QString serialText(double serial, DateKind kind, bool date1904 = false);

}  // namespace CellFormats

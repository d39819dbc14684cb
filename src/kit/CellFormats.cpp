/*
 * Decides from a number format whether a cell shows a date, a time or both, and turns the cell's
 * serial number into text of that kind. dateKind answers from the format number where that is
 * enough and otherwise has dateKindOfCode scan the code. The kind found is what serialText needs
 * to choose its output.
 */
#include "CellFormats.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace CellFormats {

DateKind dateKindOfCode(const QString& code)
{
    // Only the first section (positive numbers) decides.
    bool date = false, time = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (quoted) {
            if (c == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;  // the next character is shown as it is
        } else if (c == QLatin1Char('[')) {
            const int end = int(code.indexOf(QLatin1Char(']'), i));
            // An unclosed bracket ends the scan, and what was found before it still counts.
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Elapsed hours, minutes or seconds: [h]:mm
            if (!inner.isEmpty() && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s'))
                && inner.count(inner[0]) == inner.size())
                time = true;
            // Jumps past the bracket, so the "d" in [Red] is not taken for a day.
            i = end;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('m')) {
            // An "m" counts as a month for now; the check after the loop settles whether it means
            // minutes.
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        }
    }
    // "mm" beside hours or seconds is minutes.
    if (date && time) {
        // With "h:mm" both flags are set but there is no year or day, so it is a time. "yyyy-mm-dd
        // hh:mm" keeps both parts.
        QString stripped = code.toLower();
        stripped.remove(QLatin1Char('m'));
        if (!stripped.contains(QLatin1Char('y')) && !stripped.contains(QLatin1Char('d'))) return DateKind::Time;
        return DateKind::DateTime;
    }
    if (time) return DateKind::Time;
    return date ? DateKind::Date : DateKind::None;
}

DateKind dateKind(int id, const QString& code)
{
    // A workbook's own format goes by its code. For the built-in numbers listed below, a code
    // passed along is ignored.
    if (!code.isEmpty() && id >= 164) return dateKindOfCode(code);
    switch (id) {
    case 14: case 15: case 16: case 17:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return DateKind::Date;
    case 22:
        return DateKind::DateTime;
    case 18: case 19: case 20: case 21: case 32: case 33: case 34: case 35: case 45: case 46: case 47: case 55: case 56:
        return DateKind::Time;
    default:
        return code.isEmpty() ? DateKind::None : dateKindOfCode(code);
    }
}

QString serialText(double serial, DateKind kind, bool date1904)
{
    // The upper limit is 9999-12-31 in the 1900 system. Values that are not finite must be turned
    // away before llround.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial > 2958465.0) return {};
    // Rounding to whole seconds before the split lets a time just short of midnight carry into the
    // next day. 45000.5 gives day 45000 and 43200 seconds, 2023-03-15 12:00:00.
    const qint64 secs = std::llround(serial * 86400.0);
    const qint64 days = secs / 86400;
    const int rest = int(secs % 86400);
    const QString time = QTime(0, 0).addSecs(rest).toString(QStringLiteral("hh:mm:ss"));
    if (kind == DateKind::Time) return time;
    // In the 1900 system, serials 60 and 61 both read as 1900-03-01.
    QDate d;
    if (date1904) d = QDate(1904, 1, 1).addDays(days);
    // Before 1900-03-01 the 1900 system counts a 29 February that never was.
    else d = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
    return kind == DateKind::DateTime ? day + QLatin1Char(' ') + time : day;
}

}  // namespace CellFormats

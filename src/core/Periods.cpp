/*
 * Turns a period shortcut into a pair of dates and its caption into the shortcut and back; the way
 * back searches through periodCaption, so a changed caption needs editing in one place.
 */
#include "Periods.h"

DateRange periodRange(Period p, const QDate& today)
{
    switch (p) {
    case Period::Today: return {today, today};
    case Period::Yesterday: return {today.addDays(-1), today.addDays(-1)};
    // On a Wednesday (day 3) this goes back 2 days, on a Sunday (day 7) 6 days.
    case Period::ThisWeek: return {today.addDays(1 - today.dayOfWeek()), today};  // Monday is day 1
    case Period::ThisMonth: return {QDate(today.year(), today.month(), 1), today};
    case Period::ThisYear: return {QDate(today.year(), 1, 1), today};
    // Rows dated before 2000 fall outside even this range.
    case Period::All: return {QDate(2000, 1, 1), today};
    }
    return {today, today};
}

QString periodCaption(Period p)
{
    switch (p) {
    case Period::Today: return QStringLiteral("今天");
    case Period::Yesterday: return QStringLiteral("昨天");
    case Period::ThisWeek: return QStringLiteral("本周");
    case Period::ThisMonth: return QStringLiteral("本月");
    case Period::ThisYear: return QStringLiteral("本年");
    case Period::All: return QStringLiteral("所有");
    }
    return {};
}

bool periodFromCaption(const QString& caption, Period& out)
{
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All}) {
        // Only the given caption is trimmed; without a match `out` keeps its value.
        if (periodCaption(p) == caption.trimmed()) {
            out = p;
            return true;
        }
    }
    return false;
}

/*
 * Fills a pair of date boxes from a named period and then runs the query, so the query already
 * sees the new dates. Either box and the query may be null. Today's date comes from a replaceable
 * function, with the system date as the fallback.
 */
#include "PeriodShortcuts.h"

#include <QDateEdit>

namespace {
std::function<QDate()>& todayFn()
{
    static std::function<QDate()> f;
    return f;
}
}  // namespace

QDate periodToday() { return todayFn() ? todayFn()() : QDate::currentDate(); }
void setPeriodToday(std::function<QDate()> today) { todayFn() = std::move(today); }

void applyPeriod(Period p, QDateEdit* from, QDateEdit* to, const std::function<void()>& query)
{
    const DateRange r = periodRange(p, periodToday());
    if (from) from->setDate(r.from);
    if (to) to->setDate(r.to);
    if (query) query();
}

bool applyPeriod(const QString& caption, QDateEdit* from, QDateEdit* to, const std::function<void()>& query)
{
    Period p;
    // An unknown caption changes no date and runs no query.
    if (!periodFromCaption(caption, p)) return false;
    applyPeriod(p, from, to, query);
    return true;
}

#pragma once
// The period shortcuts of the list screens: set both date pickers and run
// the screen's query at once.

#include "core/Periods.h"

#include <QDate>
#include <functional>

class QDateEdit;

// "Today" of the shortcuts; tests fix it (null restores the clock).
QDate periodToday();
void setPeriodToday(std::function<QDate()> today);

void applyPeriod(Period p, QDateEdit* from, QDateEdit* to, const std::function<void()>& query);
// The same by caption ("今天" ...); false for another caption.
bool applyPeriod(const QString& caption, QDateEdit* from, QDateEdit* to, const std::function<void()>& query);

#pragma once
// The period shortcuts of the list screens: 今天, 昨天, 本周, 本月, 本年, 所有.

#include <QDate>
#include <QString>
#include <utility>

enum class Period { Today, Yesterday, ThisWeek, ThisMonth, ThisYear, All };

struct DateRange {
    QDate from, to;
};

// The dates the shortcut stands for, counted from `today`.
DateRange periodRange(Period p, const QDate& today);
// The shortcut's caption ("今天" ...) and back; false for an unknown caption.
QString periodCaption(Period p);
bool periodFromCaption(const QString& caption, Period& out);

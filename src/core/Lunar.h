#pragma once
// The Chinese lunar calendar for the lunar years 1901 to 2050 (table driven)
// and the date styles the program writes with it.

#include <QDate>
#include <QDateTime>
#include <QString>

struct LunarDate {
    int year = 0, month = 0, day = 0;
};

struct LunarMonthLength {
    int days = 0;      // 29 or 30
    int leapDays = 0;  // days of its leap repetition, 0 when not repeated
};

// 0, or the month (1..12) that the year repeats.
int LunarLeapMonth(int year);
// For a year before 1901: 30 and 0.
LunarMonthLength LunarMonthDays(int year, int month);
int LunarYearDays(int year);
LunarDate SolarToLunar(const QDate& date);
inline LunarDate SolarToLunar(const QDateTime& dt) { return SolarToLunar(dt.date()); }

// Styles: 1 lunar "mm-dd"; 2 "yyyy-mm-d"; 3 "yyyy/mm/d"; 4 "yyyy年mm月d日";
// 5 and 6 style 4 in Chinese digits. Any other style gives "".
QString LunarDateFormat(int style, const QDate& date);
inline QString LunarDateFormat(int style, const QDateTime& dt) { return LunarDateFormat(style, dt.date()); }

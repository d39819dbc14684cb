/*
 * Checks the lunar calendar against known years and dates. The first test compares leap month,
 * month lengths and year length for years with different leap patterns. The second converts solar
 * dates, most of them at the turn of a lunar month or year, and the last fixes the text of each
 * date style.
 */
#include "core/Lunar.h"

#include <gtest/gtest.h>

TEST(Lunar, TellingYearsOfTheTables)
{
    struct Row {
        // months holds the twelve regular months only and leapDays the extra one. They must add up
        // to yearDays: in 2020 the twelve give 355, and 29 more make 384.
        int year, leap, leapDays, yearDays;
        std::vector<int> months;
    };
    const Row rows[] = {
        {1901, 0, 0, 354, {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29}},
        {1903, 5, 29, 383, {29, 30, 29, 30, 29, 30, 29, 29, 30, 30, 29, 30}},
        {2020, 4, 29, 384, {29, 30, 30, 30, 30, 29, 29, 30, 29, 30, 29, 30}},
        {2023, 2, 29, 384, {29, 30, 29, 30, 30, 29, 30, 30, 29, 30, 29, 30}},
        {2033, 11, 29, 384, {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 30}},
        {2050, 3, 30, 384, {29, 30, 29, 29, 30, 29, 30, 30, 29, 30, 30, 29}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.year);
        EXPECT_EQ(LunarLeapMonth(r.year), r.leap);
        EXPECT_EQ(LunarYearDays(r.year), r.yearDays);
        for (int m = 1; m <= 12; ++m) {
            const LunarMonthLength l = LunarMonthDays(r.year, m);
            EXPECT_EQ(l.days, r.months[size_t(m - 1)]) << "month " << m;
            // The leap length is reported with the month it follows and is 0 for the others.
            EXPECT_EQ(l.leapDays, m == r.leap ? r.leapDays : 0) << "month " << m;
        }
    }
    EXPECT_EQ(LunarMonthDays(1900, 5).days, 30);
    EXPECT_EQ(LunarMonthDays(1900, 5).leapDays, 0);
}

TEST(Lunar, SolarToLunarMonthAndDay)
{
    // 2020 has a leap fourth month, so 23 April and 23 May both give 04-01: the text does not tell
    // the leap month from the regular one. 1 January 1901 still falls in the eleventh month of the
    // lunar year before.
    const struct {
        QDate date;
        const char* lunar;
    } cases[] = {
        {QDate(1901, 1, 1), "11-11"},  {QDate(1901, 1, 20), "12-01"}, {QDate(1901, 2, 19), "01-01"},
        {QDate(2023, 1, 22), "01-01"}, {QDate(2024, 2, 10), "01-01"}, {QDate(2020, 5, 23), "04-01"},
        {QDate(2020, 4, 23), "04-01"}, {QDate(2051, 2, 11), "01-01"}, {QDate(2024, 3, 5), "01-25"},
    };
    for (const auto& c : cases) EXPECT_EQ(LunarDateFormat(1, c.date), QString(c.lunar)) << c.date.toString().toStdString();
    const LunarDate d = SolarToLunar(QDate(2024, 2, 10));
    EXPECT_EQ(d.year, 2024);
    // A time of day changes nothing.
    EXPECT_EQ(LunarDateFormat(1, QDateTime(QDate(2020, 5, 23), QTime(23, 59, 59))), "04-01");
}

TEST(Lunar, DateStyles)
{
    const QDate d(2024, 3, 5);
    // Styles 2 to 6 pad the month to two digits but not the day, so 5 March gives 03 and 5.
    EXPECT_EQ(LunarDateFormat(2, d), "2024-03-5");
    EXPECT_EQ(LunarDateFormat(3, d), "2024/03/5");
    EXPECT_EQ(LunarDateFormat(4, d), "2024年03月5日");
    EXPECT_EQ(LunarDateFormat(5, d), "二○二四年○三月五日");
    EXPECT_EQ(LunarDateFormat(6, d), "贰零贰肆年零叁月伍日");
    // Numbers outside the known styles give an empty text and no error.
    EXPECT_EQ(LunarDateFormat(0, d), "");
    EXPECT_EQ(LunarDateFormat(7, d), "");
}

/*
 * Checks the conversions between serial day numbers and civil dates and times, and that
 * ScopedClock swaps the clock returned by CurrentClock for its lifetime. Serial days count from
 * 1899-12-30, with the fraction as the time of day.
 */
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono;
using namespace korvane;

TEST(DateTime, SerialDaysCountFromTheEndOf1899)
{
    EXPECT_EQ(SerialFromDate(year{1899} / 12 / 30), 0.0);
    EXPECT_EQ(SerialFromDate(year{1900} / 1 / 1), 2.0);
    EXPECT_EQ(SerialFromDate(year{2024} / 3 / 10), 45361.0);
    EXPECT_EQ(DateFromSerialDay(45361), year{2024} / 3 / 10);
}

TEST(DateTime, CivilRoundTripAndMillisecondRounding)
{
    struct Case {
        double serial;
        int hour, minute, second, millisecond;
        year_month_day date;
    };
    // eightHours is a third of a day past midnight of 2024-03-10. Stepping it one representable
    // double toward zero checks that times are rounded to the millisecond, not truncated.
    const double eightHours = 45361 + 8 * (1.0 / 24);
    const Case cases[] = {
        {45361.0, 0, 0, 0, 0, year{2024} / 3 / 10},
        {45361.5, 12, 0, 0, 0, year{2024} / 3 / 10},
        // A computed 08:00 a hair below the whole second shows as 08:00:00.
        {std::nextafter(eightHours, 0.0), 8, 0, 0, 0, year{2024} / 3 / 10},
        // The last half millisecond of a day carries into the next day.
        {45361.0 + (kMillisecondsPerDay - 0.4) / kMillisecondsPerDay, 0, 0, 0, 0, year{2024} / 3 / 11},
    };
    for (const auto& c : cases) {
        const CivilDateTime civil = CivilFromSerial(c.serial);
        EXPECT_EQ(civil.date, c.date) << c.serial;
        EXPECT_EQ(civil.hour, c.hour) << c.serial;
        EXPECT_EQ(civil.minute, c.minute) << c.serial;
        EXPECT_EQ(civil.second, c.second) << c.serial;
        EXPECT_EQ(civil.millisecond, c.millisecond) << c.serial;
    }
    const CivilDateTime civil{year{2024} / 12 / 31, 23, 59, 58, 999};
    const CivilDateTime back = CivilFromSerial(SerialFromCivil(civil));
    EXPECT_EQ(back.date, civil.date);
    // The time of day is compared as total milliseconds, so the check passes if that total is
    // right.
    EXPECT_EQ(back.hour * 3600000 + back.minute * 60000 + back.second * 1000 + back.millisecond,
              23 * 3600000 + 59 * 60000 + 58 * 1000 + 999);
}

TEST(Clock, ScopedClockReplacesAndRestoresTheClockInForce)
{
    // 0.25 of a day is 06:00 on 2024-03-10, and 60 seconds add 60/86400 of a day.
    ManualClock manual(45361.25);
    {
        ScopedClock scope(manual);
        EXPECT_EQ(CurrentClock().Now(), 45361.25);
        manual.AdvanceSeconds(60);
        EXPECT_EQ(CurrentClock().Now(), 45361.25 + 60 * (1.0 / 60) * (1.0 / 60) * (1.0 / 24));
    }
    // The system clock is back: some day after 2020.
    EXPECT_GT(CurrentClock().Now(), 43831.0);
}

/*
 * Table-driven checks of how a schedule record turns a moment into its current occurrence, its
 * next occurrence and whether it is active. The cases cover daily and periodic kinds, calendar
 * units, end dates, defective fields and unusual arithmetic. RunCases builds each record with
 * MakeEvent, requires it to be free of defects, and compares all three results at every probe. The
 * last two tests drive UpdateState under a manual clock and compare record images, so that changes
 * to any field other than the driven line and LastEvent show up.
 */
#include "ScheduleTestSupport.h"

#include "platform/Clock.h"
#include "schedule/SchEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace korvane;
using korvane::test::At;
using korvane::test::MakeEvent;
using korvane::test::Schedule;
using korvane::test::Show;
using korvane::test::TimeOfDay;

namespace {

// One moment to judge and the three results expected there; "none" stands where GetEventTime finds
// no occurrence.
struct Probe {
    const char* now;
    const char* current; // GetEventTime(now, false) shown by Show()
    const char* next;
    bool active;
};

struct Case {
    const char* name;
    Schedule schedule;
    std::vector<Probe> probes;
};

// An ASSERT failure returns from this function, so a case with a defect also skips every later
// case in the same list.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const TSchEvent event = MakeEvent(c.schedule);
        ASSERT_EQ(event.Defect(), std::nullopt) << c.name;
        for (const Probe& p : c.probes) {
            const SerialDateTime now = At(p.now);
            EXPECT_EQ(Show(event.GetEventTime(now, false)), p.current) << c.name << " at " << p.now;
            EXPECT_EQ(Show(event.GetEventTime(now, true)), p.next) << c.name << " at " << p.now;
            EXPECT_EQ(event.IsActive(now), p.active) << c.name << " at " << p.now;
        }
    }
}

// Short names for the enumerators used in the designated initializers below.
constexpr auto Periodic = ScheduleKind::Periodic;
constexpr auto Time = StopCondition::Time;
constexpr auto Duration = StopCondition::Duration;

} // namespace

// With an empty Schedule the probes show a daily occurrence at 08:00 from the first day on, with
// no end. Under a stop time only now's time of day is compared with it. So just after midnight the
// previous day's occurrence is active again until 12:00. A stop time of day earlier than the
// start's time of day leaves no occurrence at all.
TEST(SchEventEvaluation, DailyAndPeriodicSchedulesWithTheirStopModes)
{
    // A run of fixed duration is already off at its end: 10:00 for 10 minutes is off at 10:10.
    // Under a stop time, a periodic occurrence past that day's stop moves to 08:00 the next day.
    // Every 4 hours from 08:00, 16:00 is past 12:00, so at 17:00 current and next both show the
    // next day's 08:00. After 24 years of 2-minute periods a run still ends exactly at 00:21.
    RunCases({
        {"daily 08:00, no end time", {},
         {{"2024-03-10 07:59", "none", "2024-03-10 08:00:00", false},
          {"2024-03-10 08:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-11 07:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2031-07-01 23:00", "2031-07-01 08:00:00", "2031-07-02 08:00:00", true}}},
        {"daily 08:00 until 12:00: only the time of day of now counts", {.stop = Time, .endTime = "12:00"},
         {{"2024-03-10 07:59:59", "none", "2024-03-10 08:00:00", false},
          {"2024-03-10 08:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-10 11:59:59", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-10 12:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-11 00:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-11 12:00", "2024-03-11 08:00:00", "2024-03-12 08:00:00", false}}},
        {"daily 13:00 until 12:00: never", {.start = "2024-03-10 13:00", .stop = Time, .endTime = "12:00"},
         {{"2024-03-09 10:00", "none", "none", false}, {"2024-03-11 11:00", "none", "none", false}}},
        {"every 4 hours until 12:00: late occurrences move to the next day at 08:00",
         {.kind = Periodic, .period = 4, .unit = TimeUnit::Hours, .stop = Time, .endTime = "12:00"},
         {{"2024-03-10 13:00", "2024-03-10 12:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-10 17:00", "2024-03-11 08:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-11 01:00", "2024-03-11 00:00:00", "2024-03-11 04:00:00", true}}},
        {"every 30 minutes for 10 minutes",
         {.kind = Periodic, .start = "2024-03-10 10:00", .period = 30, .unit = TimeUnit::Minutes, .stop = Duration,
          .duration = 10, .durationType = TimeUnit::Minutes},
         {{"2024-03-10 09:59", "none", "2024-03-10 10:00:00", false},
          {"2024-03-10 10:05", "2024-03-10 10:00:00", "2024-03-10 10:30:00", true},
          {"2024-03-10 10:10", "2024-03-10 10:00:00", "2024-03-10 10:30:00", false},
          {"2024-03-10 10:31", "2024-03-10 10:30:00", "2024-03-10 11:00:00", true}}},
        {"every 2 minutes for 1 minute, 24 years on: over at the exact end of the run",
         {.kind = Periodic, .start = "2000-01-01 10:00", .period = 2, .unit = TimeUnit::Minutes, .stop = Duration,
          .duration = 1, .durationType = TimeUnit::Minutes},
         {{"2024-03-10 00:20:59.999", "2024-03-10 00:20:00", "2024-03-10 00:22:00", true},
          {"2024-03-10 00:21", "2024-03-10 00:20:00", "2024-03-10 00:22:00", false}}},
        {"every 90 seconds, no end time",
         {.kind = Periodic, .start = "2024-03-10 10:00", .period = 90, .unit = TimeUnit::Seconds},
         {{"2024-03-10 10:04:29", "2024-03-10 10:03:00", "2024-03-10 10:04:30", true}}},
        {"a start 100 years back is found by one division, at whole seconds",
         {.start = "1924-03-10 08:00"},
         {{"2024-03-10 09:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true}}},
        {"every 2 days for 6 hours",
         {.period = 2, .stop = Duration, .duration = 6, .durationType = TimeUnit::Hours},
         {{"2024-03-11 09:00", "2024-03-10 08:00:00", "2024-03-12 08:00:00", false},
          {"2024-03-12 13:59", "2024-03-12 08:00:00", "2024-03-14 08:00:00", true}}},
    });
}

// Months and years step the calendar, not elapsed time. The count is the calendar-month (or year)
// difference between now and the start, divided by the period. So the occurrence is the one due in
// now's month even when it lies later in that month, and active then only means now is before that
// run's end. On the 1st of February, a monthly 1-hour run on the 15th yields February's 15th and
// is active. Before the start, the start itself is the occurrence.
TEST(SchEventEvaluation, SchedulesCountedInMonthsAndYears)
{
    // A fractional period is multiplied by the count and cut to whole months. From January, 2.5
    // gives March first, then June (5), then August (7.5 cut to 7). Month overflow carries into
    // the year, while June plus 6 stays in December. A run counted in months or years ends at
    // 00:00 of the matching day, dropping the start's time of day. Neither the end date nor the
    // stop time moves or drops a calendar occurrence, but whether it is active still follows now's
    // time of day.
    RunCases({
        {"monthly for 1 hour: the calendar month is counted, not the time elapsed",
         {.kind = Periodic, .start = "2024-01-15 10:00", .unit = TimeUnit::Months, .stop = Duration,
          .duration = 1, .durationType = TimeUnit::Hours},
         {{"2024-01-01 00:00", "2024-01-15 10:00:00", "2024-01-15 10:00:00", true},
          {"2024-01-20 00:00", "2024-01-15 10:00:00", "2024-02-15 10:00:00", false},
          {"2024-02-01 00:00", "2024-02-15 10:00:00", "2024-03-15 10:00:00", true},
          {"2024-02-15 10:59:59", "2024-02-15 10:00:00", "2024-03-15 10:00:00", true},
          {"2024-02-15 11:00", "2024-02-15 10:00:00", "2024-03-15 10:00:00", false},
          {"2024-11-20 00:00", "2024-11-15 10:00:00", "2024-12-15 10:00:00", false},
          {"2024-12-15 10:30", "2024-12-15 10:00:00", "2025-01-15 10:00:00", true}}},
        {"month rule: November plus 1, December plus 1",
         {.kind = Periodic, .start = "2023-11-15 10:00", .unit = TimeUnit::Months},
         {{"2023-12-20 00:00", "2023-12-15 10:00:00", "2024-01-15 10:00:00", true}}},
        {"month rule: June plus 6 stays in the year",
         {.kind = Periodic, .start = "2024-06-15 10:00", .period = 6, .unit = TimeUnit::Months},
         {{"2024-12-20 00:00", "2024-12-15 10:00:00", "2025-06-15 10:00:00", true}}},
        {"month rule: January plus 2.5 is March",
         {.kind = Periodic, .start = "2024-01-15 10:00", .period = 2.5, .unit = TimeUnit::Months},
         {{"2024-02-10 00:00", "2024-01-15 10:00:00", "2024-03-15 10:00:00", true},
          {"2024-06-10 00:00", "2024-06-15 10:00:00", "2024-08-15 10:00:00", true}}},
        {"yearly: only the years are counted",
         {.kind = Periodic, .start = "2020-03-10 08:00", .period = 2, .unit = TimeUnit::Years},
         {{"2023-03-01 00:00", "2022-03-10 08:00:00", "2024-03-10 08:00:00", true},
          {"2024-01-01 00:00", "2024-03-10 08:00:00", "2026-03-10 08:00:00", true}}},
        {"months ignore the end date and the stop time",
         {.kind = Periodic, .start = "2024-01-15 10:00", .unit = TimeUnit::Months, .stop = Time,
          .endTime = "09:00", .endDate = "2024-01-01"},
         {{"2023-12-31 08:00", "2024-01-15 10:00:00", "2024-01-15 10:00:00", true},
          {"2023-12-31 09:00", "2024-01-15 10:00:00", "2024-01-15 10:00:00", false}}},
        {"a run of 1 month ends at 00:00 of the same day a month later",
         {.kind = Periodic, .start = "2023-11-15 10:00", .unit = TimeUnit::Years, .stop = Duration,
          .durationType = TimeUnit::Months},
         {{"2023-12-14 23:59:59", "2023-11-15 10:00:00", "2024-11-15 10:00:00", true},
          {"2023-12-15 00:00", "2023-11-15 10:00:00", "2024-11-15 10:00:00", false}}},
        {"a run of 1 month from 15 December ends in January of the next year",
         {.kind = Periodic, .start = "2023-12-15 10:00", .period = 2, .unit = TimeUnit::Years, .stop = Duration,
          .durationType = TimeUnit::Months},
         {{"2024-01-14 23:59:59", "2023-12-15 10:00:00", "2025-12-15 10:00:00", true},
          {"2024-01-15 00:00", "2023-12-15 10:00:00", "2025-12-15 10:00:00", false}}},
        {"a run of 2 years",
         {.kind = Periodic, .start = "2020-02-10 10:00", .period = 5, .unit = TimeUnit::Years, .stop = Duration,
          .duration = 2, .durationType = TimeUnit::Years},
         {{"2022-02-09 23:59:59", "2020-02-10 10:00:00", "2025-02-10 10:00:00", true},
          {"2022-02-10 00:00", "2020-02-10 10:00:00", "2025-02-10 10:00:00", false}}},
    });
}

TEST(SchEventEvaluation, EndDateBoundsOccurrencesAndRuns)
{
    // An occurrence later than 00:00 of the end date is dropped; one exactly at it is kept. With
    // the end date on the 11th, midnight of the 11th still occurs but 04:00 does not. A 16:00 or
    // 20:00 occurrence moved past the stop time to 08:00 on the 11th is dropped too. A run already
    // begun goes on: 22:00 on the 11th for 4 hours still lasts until 02:00.
    RunCases({
        {"daily 08:00 for 2 hours until 12 March",
         {.stop = Duration, .duration = 2, .durationType = TimeUnit::Hours, .endDate = "2024-03-12"},
         {{"2024-03-10 07:00", "none", "2024-03-10 08:00:00", false},
          {"2024-03-11 09:00", "2024-03-11 08:00:00", "none", true},
          {"2024-03-12 08:00", "none", "none", false},
          {"2024-03-13 09:00", "none", "none", false}}},
        {"daily 22:00 for 4 hours until 12 March: the last run crosses midnight",
         {.start = "2024-03-10 22:00", .stop = Duration, .duration = 4, .durationType = TimeUnit::Hours,
          .endDate = "2024-03-12"},
         {{"2024-03-11 21:59", "2024-03-10 22:00:00", "2024-03-11 22:00:00", false},
          {"2024-03-11 22:00", "2024-03-11 22:00:00", "none", true},
          {"2024-03-12 01:59:59", "2024-03-11 22:00:00", "none", true},
          {"2024-03-12 02:00", "2024-03-11 22:00:00", "none", false},
          {"2024-03-12 22:30", "none", "none", false}}},
        {"an occurrence moved past its day's stop time is bound by the end date too",
         {.kind = Periodic, .period = 4, .unit = TimeUnit::Hours, .stop = Time, .endTime = "12:00",
          .endDate = "2024-03-11"},
         {{"2024-03-10 17:00", "none", "none", false},
          {"2024-03-10 21:00", "none", "2024-03-11 00:00:00", false},
          {"2024-03-11 01:00", "2024-03-11 00:00:00", "none", true},
          {"2024-03-11 13:00", "none", "none", false}}},
    });
}

// Each record here passes Defect() yet never occurs: kind Never, a zero period in days or months,
// or a run of zero length.
TEST(SchEventEvaluation, SchedulesWithoutOccurrences)
{
    RunCases({
        {"kind Never", {.kind = ScheduleKind::Never}, {{"2024-03-11 09:00", "none", "none", false}}},
        {"daily period 0", {.period = 0}, {{"2024-03-11 09:00", "none", "none", false}}},
        {"periodic period 0 months", {.kind = Periodic, .period = 0, .unit = TimeUnit::Months},
         {{"2024-01-01 09:00", "none", "none", false}}},
        {"duration 0 hours", {.stop = Duration, .duration = 0, .durationType = TimeUnit::Hours},
         {{"2024-03-11 09:00", "none", "none", false}}},
    });
}

// Cases where the arithmetic leaves the outcome open: what the program does.
TEST(SchEventEvaluation, ShortMonthsNegativeAmountsAndLongSpans)
{
    // Short months clamp to their last day: monthly from the 31st gives February's 29th in a leap
    // year and April's 30th. Negative amounts keep the same formulas, so the next occurrence lies
    // before the current one, and a negative run ends before it starts and is never active. Every
    // second from 1900 counts about 3.9 billion, beyond the signed 32-bit range. An occurrence
    // past 9999 is none, while a run ending past it stays active.
    RunCases({
        {"monthly on the 31st: a shorter month has its last day",
         {.kind = Periodic, .start = "2024-01-31 10:00", .unit = TimeUnit::Months},
         {{"2024-02-10 00:00", "2024-02-29 10:00:00", "2024-03-31 10:00:00", true},
          {"2024-04-30 12:00", "2024-04-30 10:00:00", "2024-05-31 10:00:00", true}}},
        {"yearly on 29 February: 28 February in a plain year",
         {.kind = Periodic, .start = "2024-02-29 10:00", .unit = TimeUnit::Years},
         {{"2025-03-01 00:00", "2025-02-28 10:00:00", "2026-02-28 10:00:00", true},
          {"2027-06-01 00:00", "2027-02-28 10:00:00", "2028-02-29 10:00:00", true}}},
        {"a run of 1 month from 31 January ends on the last day of February",
         {.kind = Periodic, .start = "2024-01-31 10:00", .unit = TimeUnit::Years, .stop = Duration,
          .durationType = TimeUnit::Months},
         {{"2024-02-28 23:59:59", "2024-01-31 10:00:00", "2025-01-31 10:00:00", true},
          {"2024-02-29 00:00", "2024-01-31 10:00:00", "2025-01-31 10:00:00", false}}},
        {"negative days: the formulas unchanged",
         {.period = -1},
         {{"2024-03-12 09:00", "2024-03-12 08:00:00", "2024-03-11 08:00:00", true}}},
        {"negative months: the same formulas, the carry keeps the month in 1 to 12",
         {.kind = Periodic, .start = "2024-01-15 10:00", .period = -1, .unit = TimeUnit::Months},
         {{"2024-03-20 00:00", "2024-03-15 10:00:00", "2024-02-15 10:00:00", true},
          {"2024-01-20 00:00", "2024-01-15 10:00:00", "2023-12-15 10:00:00", true}}},
        {"a negative duration in months ends before the run begins",
         {.kind = Periodic, .start = "2024-01-15 10:00", .unit = TimeUnit::Months, .stop = Duration,
          .duration = -1, .durationType = TimeUnit::Months},
         {{"2024-01-01 00:00", "2024-01-15 10:00:00", "2024-01-15 10:00:00", false},
          {"2024-01-15 10:30", "2024-01-15 10:00:00", "2024-02-15 10:00:00", false}}},
        {"every second for 124 years: no 32-bit wrap of the count",
         {.kind = Periodic, .start = "1900-01-01 00:00", .unit = TimeUnit::Seconds},
         {{"2024-03-10 08:00:00.250", "2024-03-10 08:00:00", "2024-03-10 08:00:01", true}}},
        {"an occurrence after the year 9999 is none",
         {.kind = Periodic, .start = "2024-03-10 08:00", .period = 8000, .unit = TimeUnit::Years},
         {{"2025-01-01 00:00", "2024-03-10 08:00:00", "none", true}}},
        {"a run that would end after the year 9999 goes on",
         {.stop = Duration, .duration = 9000, .durationType = TimeUnit::Years},
         {{"2025-01-01 00:00", "2024-12-31 08:00:00", "2025-01-01 08:00:00", true}}},
    });
}

// A record read from a file with values the program never writes: no
// occurrence, never active, and its driven line is switched off if it can be.
TEST(SchEventEvaluation, DefectiveRecordsAreInertAndNamed)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // For each case: the text Defect() must contain, the change that causes it, and whether the
    // driven line can still be found and switched off.
    struct Defective {
        const char* defect;
        std::function<void(TSchEvent&)> spoil;
        bool lineReachable;
    };
    const Defective cases[] = {
        {"ScheduleKind is 3, outside 0 to 2", [](TSchEvent& e) { e.ScheduleKind = ScheduleKind{3}; }, true},
        {"StopCondition is 3, outside 0 to 2", [](TSchEvent& e) { e.StopCondition = StopCondition{3}; }, true},
        {"DurationType is 6, outside 0 to 5", [](TSchEvent& e) { e.DurationType = TimeUnit{6}; }, true},
        {"Schedules[2].PeriodType is 200, outside 0 to 5",
         [](TSchEvent& e) {
             // Slot 2 gets a copy of the daily slot so that PeriodType is its only bad field. The
             // kind becomes Periodic so that slot 2 is the one in force.
             e.Schedules[2] = e.Schedules[1];
             e.Schedules[2].PeriodType = TimeUnit{200};
             e.ScheduleKind = ScheduleKind::Periodic;
         },
         true},
        {"LineCount is 25, outside 0 to 24", [](TSchEvent& e) { e.LineCount = 25; }, true},
        {"LineIndex is 3, outside 0 to LineCount - 1 (2)", [](TSchEvent& e) { e.LineIndex = 3; }, false},
        {"LineIndex is -1", [](TSchEvent& e) { e.LineIndex = -1; }, false},
        {"LineIndex is 24",
         [](TSchEvent& e) {
             // LineCount is first raised to its largest accepted value, so only LineIndex, equal
             // to the count, is out of range.
             e.LineCount = 24;
             e.LineIndex = 24;
         },
         false},
        {"Lines[1].Mode is 3, outside 0 to 2", [](TSchEvent& e) { e.Lines[1].Mode = LineMode{3}; }, true},
        {"Lines[1].Index is 24, outside 0 to 23", [](TSchEvent& e) { e.Lines[1].Index = 24; }, true},
        {"Schedules[1].Start lies outside the years 1 to 9999",
         [](TSchEvent& e) { e.Schedules[1].Start = nan; }, true},
        {"Schedules[1].Start lies outside the years 1 to 9999",
         [](TSchEvent& e) { e.Schedules[1].Start = 1e300; }, true},
        {"Schedules[1].Period is not a finite number", [](TSchEvent& e) { e.Schedules[1].Period = inf; }, true},
        {"EndDate is not a finite number", [](TSchEvent& e) { e.EndDate = nan; }, true},
        {"EndTime is not a finite number", [](TSchEvent& e) { e.EndTime = nan; }, true},
        {"Duration is not a finite number", [](TSchEvent& e) { e.Duration = -inf; }, true},
        {"LastEvent lies outside the years 1 to 9999", [](TSchEvent& e) { e.LastEvent = 5e6; }, true},
    };
    const SerialDateTime now = At("2024-03-11 09:00");
    ManualClock clock(now);
    ScopedClock scoped(clock);
    for (const Defective& c : cases) {
        TSchEvent event = MakeEvent({});
        event.LineIndex = 1;
        // Marked as recording so that switching it off makes UpdateState return true.
        event.Lines[1].Recording = true;
        ASSERT_EQ(event.Defect(), std::nullopt);
        ASSERT_TRUE(event.IsActive(now));
        c.spoil(event);
        // Kept to show that no path through a defective record moves LastEvent.
        const SerialDateTime lastEvent = event.LastEvent;

        ASSERT_TRUE(event.Defect().has_value()) << c.defect;
        EXPECT_NE(event.Defect()->find(c.defect), std::string::npos) << *event.Defect();
        EXPECT_EQ(event.GetEventTime(now, false), 0) << c.defect;
        EXPECT_EQ(event.GetEventTime(now, true), 0) << c.defect;
        EXPECT_FALSE(event.IsActive(now)) << c.defect;
        // Snapshot used to show that an unreachable line leaves the whole record image unchanged.
        const TSchEvent::Image before = event.ToImage();
        // A reachable line is switched off; otherwise nothing is touched.
        EXPECT_EQ(event.UpdateState(false, clock.Now()), c.lineReachable) << c.defect;
        if (c.lineReachable) {
            EXPECT_FALSE(event.Lines[1].Recording) << c.defect;
            EXPECT_FALSE(event.UpdateState(false, clock.Now())) << c.defect;
        } else {
            EXPECT_EQ(event.ToImage(), before) << c.defect;
            // The out-of-range LineIndex leaves no driven line, which is why nothing is switched.
            EXPECT_EQ(event.DrivenLine(), nullptr) << c.defect;
        }
        EXPECT_EQ(event.LastEvent, lastEvent) << c.defect;
    }
}

TEST(SchEventUpdateState, SwitchesOnOnceStampsTheMomentAndSuspendSwitchesOff)
{
    ManualClock clock(At("2024-03-10 07:59:59"));
    ScopedClock scoped(clock);
    TSchEvent event = MakeEvent({.stop = Time, .endTime = "12:00"});
    event.LineIndex = 2;
    // Taken before any tick, so the later comparisons cover every field of the record.
    const TSchEvent::Image untouched = event.ToImage();

    EXPECT_FALSE(event.UpdateState(false, clock.Now()));
    EXPECT_EQ(event.ToImage(), untouched);

    // LastEvent takes the exact moment of switching, 125 ms after the occurrence, not the
    // occurrence time.
    clock.Set(At("2024-03-10 08:00:00.125"));
    EXPECT_TRUE(event.UpdateState(false, clock.Now()));
    EXPECT_TRUE(event.Lines[2].Recording);
    EXPECT_EQ(event.LastEvent, At("2024-03-10 08:00:00.125"));

    // Still active a second later: there is no switch, so LastEvent stays.
    clock.AdvanceSeconds(1);
    EXPECT_FALSE(event.UpdateState(false, clock.Now()));
    EXPECT_EQ(event.LastEvent, At("2024-03-10 08:00:00.125"));

    // Only the driven line and LastEvent changed.
    TSchEvent expected = TSchEvent::FromImage(untouched);
    expected.Lines[2].Recording = true;
    expected.LastEvent = event.LastEvent;
    EXPECT_EQ(event.ToImage(), expected.ToImage());

    // A true first argument switches the line off while the event is still due, and leaves
    // LastEvent as it was.
    EXPECT_TRUE(event.UpdateState(true, clock.Now()));
    EXPECT_FALSE(event.Lines[2].Recording);
    EXPECT_EQ(event.LastEvent, At("2024-03-10 08:00:00.125"));
    EXPECT_FALSE(event.UpdateState(true, clock.Now()));

    // Back on after the suspension, with a new LastEvent; off at the stop time.
    clock.Set(At("2024-03-10 09:00"));
    // Switching back on mid-run stamps 09:00, the moment of the switch, not the occurrence's
    // 08:00.
    EXPECT_TRUE(event.UpdateState(false, clock.Now()));
    EXPECT_EQ(event.LastEvent, At("2024-03-10 09:00"));
    clock.Set(At("2024-03-10 12:00"));
    // At exactly 12:00 the stop time is reached and the line goes off; LastEvent keeps the moment
    // it was switched on.
    EXPECT_TRUE(event.UpdateState(false, clock.Now()));
    EXPECT_FALSE(event.Lines[2].Recording);
    EXPECT_EQ(event.LastEvent, At("2024-03-10 09:00"));
}

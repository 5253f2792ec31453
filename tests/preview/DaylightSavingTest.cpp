// What events do when the clock is set forward in spring and back in autumn
// (Europe/Berlin, 2026: 29 March 02:00 -> 03:00, 25 October 03:00 -> 02:00).
// Events judge the wall clock's reading, so an hour that the clock skips
// never happens, and an hour that it repeats happens twice.
#include "PreviewSupport.h"
#include "ScheduleTestSupport.h"

#include "preview/SchedulePreview.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// A switch as the test expects it: when in UTC, what the clock showed, on or off.
struct Seen {
    const char* utc;
    const char* wall;
    bool on;
};

void ExpectSwitches(const Schedule& schedule, const char* fromUtc, const char* toUtc, const std::vector<Seen>& expected)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    const TSchEvent event = MakeEvent(schedule);
    const RealTime from = Utc(fromUtc);
    const RealTime to = Utc(toUtc);
    const EventTrack track = TrackEvent(event, from, to, ClockChangesBetween(from, to));
    ASSERT_EQ(track.switches.size(), expected.size()) << schedule.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(track.switches[i].at, Utc(expected[i].utc)) << schedule.name << " switch " << i;
        EXPECT_EQ(Show(track.switches[i].wall), expected[i].wall) << schedule.name << " switch " << i;
        EXPECT_EQ(track.switches[i].on, expected[i].on) << schedule.name << " switch " << i;
    }
}

TEST(DaylightSaving, TheClockChangesOfAYearAndTheMomentsTheyMake)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    const std::vector<ClockChange> changes = ClockChangesBetween(Utc("2026-01-01 00:00:00"), Utc("2027-01-01 00:00:00"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].at, Utc("2026-03-29 01:00:00"));
    EXPECT_EQ(Show(changes[0].before), "2026-03-29 02:00:00");
    EXPECT_EQ(Show(changes[0].after), "2026-03-29 03:00:00");
    EXPECT_EQ(changes[1].at, Utc("2026-10-25 01:00:00"));
    EXPECT_EQ(Show(changes[1].before), "2026-10-25 03:00:00");
    EXPECT_EQ(Show(changes[1].after), "2026-10-25 02:00:00");

    // A reading in the skipped hour is first shown when the clock jumps; one
    // in the repeated hour the first time round.
    EXPECT_EQ(RealTimeOf(At("2026-03-29 02:30")), Utc("2026-03-29 01:00:00"));
    EXPECT_EQ(RealTimeOf(At("2026-10-25 02:30")), Utc("2026-10-25 00:30:00"));
    EXPECT_EQ(RealTimeOf(At("2026-10-25 03:30")), Utc("2026-10-25 02:30:00"));
    EXPECT_EQ(RealTimeOf(At("2026-07-01 12:00:00.250")), Utc("2026-07-01 10:00:00.250"));
    for (const char* utc : {"2026-03-29 00:59:59.999", "2026-03-29 01:00:00", "2026-10-25 01:30:00"})
        EXPECT_EQ(SerialOfWall(WallAt(Utc(utc))), LocalSerialAt(Utc(utc))) << utc;
}

TEST(DaylightSaving, ARunThatStartsInTheSkippedHourStartsWhenTheClockJumps)
{
    // What is left of it: the run still lasts until 03:30 by the clock.
    ExpectSwitches({.name = "02:30 for an hour", .start = "2026-03-01 02:30", .stop = StopCondition::Duration,
                    .duration = 1, .durationType = TimeUnit::Hours},
                   "2026-03-28 23:00:00", "2026-03-29 06:00:00",
                   {{"2026-03-29 01:00:00", "2026-03-29 03:00:00", true},
                    {"2026-03-29 01:30:00", "2026-03-29 03:30:00", false}});
    // A run that lies wholly in the skipped hour does not happen that day.
    ExpectSwitches({.name = "02:30 for 20 minutes", .start = "2026-03-01 02:30", .stop = StopCondition::Duration,
                    .duration = 20, .durationType = TimeUnit::Minutes},
                   "2026-03-28 23:00:00", "2026-03-29 06:00:00", {});
}

TEST(DaylightSaving, ARunInTheRepeatedHourHappensTwice)
{
    ExpectSwitches({.name = "02:30 for 20 minutes", .start = "2026-03-01 02:30", .stop = StopCondition::Duration,
                    .duration = 20, .durationType = TimeUnit::Minutes},
                   "2026-10-24 23:00:00", "2026-10-25 06:00:00",
                   {{"2026-10-25 00:30:00", "2026-10-25 02:30:00", true},
                    {"2026-10-25 00:50:00", "2026-10-25 02:50:00", false},
                    {"2026-10-25 01:30:00", "2026-10-25 02:30:00", true},
                    {"2026-10-25 01:50:00", "2026-10-25 02:50:00", false}});
    // On when the clock goes back: the line goes off, for the clock then
    // reads a moment before the run, and the run comes again.
    ExpectSwitches({.name = "02:40 for 30 minutes", .start = "2026-03-01 02:40", .stop = StopCondition::Duration,
                    .duration = 30, .durationType = TimeUnit::Minutes},
                   "2026-10-24 23:00:00", "2026-10-25 06:00:00",
                   {{"2026-10-25 00:40:00", "2026-10-25 02:40:00", true},
                    {"2026-10-25 01:00:00", "2026-10-25 02:00:00", false},
                    {"2026-10-25 01:40:00", "2026-10-25 02:40:00", true},
                    {"2026-10-25 02:10:00", "2026-10-25 03:10:00", false}});
}

TEST(DaylightSaving, ARunAcrossTheChangeKeepsItsClockTimes)
{
    // 01:00 to 04:00 by the clock: two real hours in spring, four in autumn.
    const Schedule schedule{.name = "01:00 for 3 hours", .start = "2026-03-01 01:00", .stop = StopCondition::Duration,
                            .duration = 3, .durationType = TimeUnit::Hours};
    ExpectSwitches(schedule, "2026-03-28 23:30:00", "2026-03-29 06:00:00",
                   {{"2026-03-29 00:00:00", "2026-03-29 01:00:00", true},
                    {"2026-03-29 02:00:00", "2026-03-29 04:00:00", false}});
    ExpectSwitches(schedule, "2026-10-24 22:30:00", "2026-10-25 06:00:00",
                   {{"2026-10-24 23:00:00", "2026-10-25 01:00:00", true},
                    {"2026-10-25 03:00:00", "2026-10-25 04:00:00", false}});
}

TEST(DaylightSaving, APeriodicEventKeepsItsClockTimesThroughTheChange)
{
    const Schedule schedule{.name = "every 30 minutes for 10", .kind = ScheduleKind::Periodic,
                            .start = "2026-03-01 00:00", .period = 30, .unit = TimeUnit::Minutes,
                            .stop = StopCondition::Duration, .duration = 10, .durationType = TimeUnit::Minutes};
    // Spring: the runs of 02:00 and 02:30 do not happen.
    ExpectSwitches(schedule, "2026-03-29 00:20:00", "2026-03-29 01:45:00",
                   {{"2026-03-29 00:30:00", "2026-03-29 01:30:00", true},
                    {"2026-03-29 00:40:00", "2026-03-29 01:40:00", false},
                    {"2026-03-29 01:00:00", "2026-03-29 03:00:00", true},
                    {"2026-03-29 01:10:00", "2026-03-29 03:10:00", false},
                    {"2026-03-29 01:30:00", "2026-03-29 03:30:00", true},
                    {"2026-03-29 01:40:00", "2026-03-29 03:40:00", false}});
    // Autumn: those of 02:00 and 02:30 happen twice. (The arithmetic in days
    // puts the occurrence of 02:30 a millisecond late on this day.)
    ExpectSwitches(schedule, "2026-10-24 23:50:00", "2026-10-25 01:45:00",
                   {{"2026-10-25 00:00:00", "2026-10-25 02:00:00", true},
                    {"2026-10-25 00:10:00", "2026-10-25 02:10:00", false},
                    {"2026-10-25 00:30:00.001", "2026-10-25 02:30:00.001", true},
                    {"2026-10-25 00:40:00", "2026-10-25 02:40:00", false},
                    {"2026-10-25 01:00:00", "2026-10-25 02:00:00", true},
                    {"2026-10-25 01:10:00", "2026-10-25 02:10:00", false},
                    {"2026-10-25 01:30:00.001", "2026-10-25 02:30:00.001", true},
                    {"2026-10-25 01:40:00", "2026-10-25 02:40:00", false}});
}

TEST(DaylightSaving, ThePreviewNamesTheChange)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    const SchedulePreview preview = PreviewSchedule({}, Utc("2026-10-24 12:00:00"), Utc("2026-10-25 12:00:00"));
    ASSERT_EQ(preview.clockChanges.size(), 1u);
    EXPECT_EQ(Show(preview.clockChanges[0].after), "2026-10-25 02:00:00");
}

} // namespace

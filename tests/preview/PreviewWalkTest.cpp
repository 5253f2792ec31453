// The walk from one possible change to the next finds exactly the changes
// that judging the event at every moment finds, across midnight, month ends
// and the clock changes of a real time zone.
#include "PreviewSupport.h"
#include "ScheduleTestSupport.h"

#include "preview/SchedulePreview.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// One schedule of each shape the walk handles: runs in or across the skipped and repeated hours, a
// run across midnight with an end date, a fixed end time, short and long periods, a monthly run
// from the 31st, which shorter months lack, a yearly run and one with only an end date. Built once
// and shared by both clock-change tests.
const std::vector<Schedule>& Table()
{
    static const std::vector<Schedule> table{
        {.name = "daily 02:30 for an hour", .start = "2026-03-01 02:30", .stop = StopCondition::Duration,
         .duration = 1, .durationType = TimeUnit::Hours},
        {.name = "daily 01:00 for 3 hours", .start = "2026-03-01 01:00", .stop = StopCondition::Duration,
         .duration = 3, .durationType = TimeUnit::Hours},
        {.name = "daily 22:00 for 4 hours, ending", .start = "2026-03-01 22:00", .stop = StopCondition::Duration,
         .duration = 4, .durationType = TimeUnit::Hours, .endDate = "2026-10-25"},
        {.name = "daily 08:00 until 12:00", .start = "2026-03-01 08:00", .stop = StopCondition::Time,
         .endTime = "12:00"},
        {.name = "every 30 minutes for 10", .kind = ScheduleKind::Periodic, .start = "2026-03-01 00:00", .period = 30,
         .unit = TimeUnit::Minutes, .stop = StopCondition::Duration, .duration = 10, .durationType = TimeUnit::Minutes},
        {.name = "every 90 seconds for 30", .kind = ScheduleKind::Periodic, .start = "2026-03-01 00:00:10",
         .period = 90, .unit = TimeUnit::Seconds, .stop = StopCondition::Duration, .duration = 30,
         .durationType = TimeUnit::Seconds},
        {.name = "every 4 hours until 12:00", .kind = ScheduleKind::Periodic, .start = "2026-03-01 08:00",
         .period = 4, .unit = TimeUnit::Hours, .stop = StopCondition::Time, .endTime = "12:00"},
        {.name = "monthly from the 31st for a day", .kind = ScheduleKind::Periodic, .start = "2026-01-31 10:00",
         .period = 1, .unit = TimeUnit::Months, .stop = StopCondition::Duration, .duration = 1},
        {.name = "yearly for 2 hours", .kind = ScheduleKind::Periodic, .start = "2025-03-29 01:30", .period = 1,
         .unit = TimeUnit::Years, .stop = StopCondition::Duration, .duration = 2, .durationType = TimeUnit::Hours},
        {.name = "no end, from the change", .start = "2026-03-29 02:15", .endDate = "2026-10-25"},
    };
    return table;
}

void ExpectSameAsScan(RealTime from, RealTime to)
{
    const std::vector<ClockChange> changes = ClockChangesBetween(from, to);
    // Each window is chosen to hold exactly one clock change, so the walk is tested across it.
    ASSERT_EQ(changes.size(), 1u) << "the window holds a clock change";
    std::size_t switched = 0;
    for (const Schedule& schedule : Table()) {
        const TSchEvent event = MakeEvent(schedule);
        const EventTrack walked = TrackEvent(event, from, to, changes);
        // A 10 s step resolves every entry in the table; the closest switches are those of the 90
        // s period, 30 s on then 60 s off.
        const EventTrack scanned = ScanEvent(event, from, to, seconds{10});
        EXPECT_EQ(walked.activeAtFrom, scanned.activeAtFrom) << schedule.name;
        ASSERT_EQ(walked.switches.size(), scanned.switches.size()) << schedule.name;
        for (std::size_t i = 0; i < walked.switches.size(); ++i) {
            // The walk must match the scan switch by switch: the moment, the direction and the
            // wall reading.
            EXPECT_EQ(walked.switches[i].at, scanned.switches[i].at) << schedule.name << " switch " << i;
            EXPECT_EQ(walked.switches[i].on, scanned.switches[i].on) << schedule.name << " switch " << i;
            EXPECT_EQ(walked.switches[i].wall, scanned.switches[i].wall) << schedule.name << " switch " << i;
        }
        // Counts only the events that switched at all.
        switched += walked.switches.empty() ? 0 : 1;
    }
    // With ten schedules in the table at least eight must switch, so the comparison cannot pass on
    // empty tracks.
    EXPECT_GE(switched, Table().size() - 2) << "most events switch in the window";
}

TEST(PreviewWalk, AgreesWithJudgingEveryMomentAcrossTheSpringChange)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    ExpectSameAsScan(Utc("2026-03-28 06:00:00"), Utc("2026-03-30 06:00:00"));
}

TEST(PreviewWalk, AgreesWithJudgingEveryMomentAcrossTheAutumnChange)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    ExpectSameAsScan(Utc("2026-10-24 06:00:00"), Utc("2026-10-26 06:00:00"));
}

TEST(PreviewWalk, ChainedRunsOfAShortPeriodCostNothingUntilTheyEnd)
{
    const ScopedTimeZone utc("UTC");
    // Every second, each run a minute long: the line stays on, and only the
    // end date ends it. The window is a week; the walk must not judge every
    // second of it to find two switches.
    const TSchEvent event = MakeEvent({.kind = ScheduleKind::Periodic, .start = "2026-03-01 00:00", .period = 1,
                                       .unit = TimeUnit::Seconds, .stop = StopCondition::Duration, .duration = 1,
                                       .durationType = TimeUnit::Minutes, .endDate = "2026-03-05"});
    // A UTC zone and no clock changes. Each new run starts a second after the last while that one
    // lasts a minute, so the line never goes off between runs, and the week holds only the first
    // switch on and the final switch off.
    const EventTrack track = TrackEvent(event, Utc("2026-02-28 12:00:00"), Utc("2026-03-07 12:00:00"), {});
    ASSERT_EQ(track.switches.size(), 2u);
    EXPECT_EQ(track.switches[0].at, Utc("2026-03-01 00:00:00"));
    EXPECT_TRUE(track.switches[0].on);
    // The first occurrence after 00:00 of the end day is none, and with it the run.
    EXPECT_EQ(track.switches[1].at, Utc("2026-03-05 00:00:01"));
    EXPECT_FALSE(track.switches[1].on);
}

TEST(PreviewWalk, JoinedRunsEndAtTheFirstOccurrencePastAnEndDateOnTheirGrid)
{
    // Every 30 minutes for 40: on for good until 00:30 of the end day, the
    // first occurrence after its 00:00, which lies on the grid.
    const ScopedTimeZone utc("UTC");
    const TSchEvent event = MakeEvent({.kind = ScheduleKind::Periodic, .start = "2024-03-10 08:00", .period = 30,
                                       .unit = TimeUnit::Minutes, .stop = StopCondition::Duration, .duration = 40,
                                       .durationType = TimeUnit::Minutes, .endDate = "2024-03-12"});
    const RealTime from = Utc("2024-03-11 23:00:00");
    const RealTime to = Utc("2024-03-13 01:00:00");
    // Runs of 40 minutes every 30 overlap, so the line stays on until the end date stops new runs.
    const EventTrack walked = TrackEvent(event, from, to, {});
    const EventTrack scanned = ScanEvent(event, from, to, seconds{10});
    ASSERT_EQ(walked.switches.size(), 1u);
    // `at(0)` throws rather than reading past the end if the scan found no switch.
    EXPECT_EQ(walked.switches[0].at, scanned.switches.at(0).at);
    // Compared only to the minute: the line above already checks the exact moment, and here only
    // the wall reading of 00:30 matters.
    EXPECT_EQ(Show(walked.switches[0].wall).substr(0, 16), "2024-03-12 00:30");
}

TEST(PreviewSchedule, InitialLinesAndSameMomentWritesFollowTheListOrder)
{
    const ScopedTimeZone utc("UTC");
    Schedule vox{.name = "vox", .start = "2026-03-01 08:00", .stop = StopCondition::Duration, .duration = 2,
                 .durationType = TimeUnit::Hours};
    TSchEvent first = MakeEvent(vox);
    TSchEvent second = MakeEvent(vox);
    second.Lines[0].Mode = LineMode::Continuous;
    TSchEvent otherLine = MakeEvent(vox);
    otherLine.LineIndex = 2;

    // The window opens at 09:00, in the middle of the 08:00 to 10:00 run, so the lines start
    // switched on.
    const SchedulePreview preview =
        PreviewSchedule({&first, &second, &otherLine}, Utc("2026-03-02 09:00:00"), Utc("2026-03-03 09:00:00"));
    ASSERT_EQ(preview.initial.size(), 2u);
    EXPECT_EQ(preview.initial[0].line, 1);
    EXPECT_EQ(preview.initial[0].event, 1u) << "the later event's write is the one that stays";
    EXPECT_EQ(preview.initial[0].mode, LineMode::Continuous);
    EXPECT_EQ(preview.initial[1].line, 3);

    std::vector<std::pair<std::size_t, LineMode>> writes;
    for (const LineWrite& write : preview.writes)
        writes.emplace_back(write.event, write.mode);
    // At each shared moment the writes come in list order: all three Disable at 10:00, then each
    // event's own mode at 08:00 the next day.
    const std::vector<std::pair<std::size_t, LineMode>> expected{
        {0, LineMode::Disable}, {1, LineMode::Disable}, {2, LineMode::Disable}, // 10:00
        {0, LineMode::Vox},     {1, LineMode::Continuous}, {2, LineMode::Vox},  // 08:00 next day
    };
    EXPECT_EQ(writes, expected);
    // Entry 3 is the first write of the second group.
    EXPECT_EQ(preview.writes[3].at, Utc("2026-03-03 08:00:00"));
}

} // namespace

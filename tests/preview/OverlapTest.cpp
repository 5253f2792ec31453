/*
 * Checks FindOverlaps and how runs are clipped at the preview window. Daily events of fixed length
 * are put on chosen lines and previewed over one UTC day. The pairs reported, the time they share
 * and their handover flag are then compared with times worked out by hand.
 */
#include "PreviewSupport.h"
#include "ScheduleTestSupport.h"

#include "preview/SchedulePreview.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

TSchEvent DailyRun(const char* start, double hours, int lineIndex)
{
    TSchEvent event = MakeEvent({.start = start, .stop = StopCondition::Duration, .duration = hours,
                                 .durationType = TimeUnit::Hours});
    event.LineIndex = lineIndex;
    return event;
}

TEST(Overlaps, RunsOfOneLineThatShareTimeAndHandoversThatFail)
{
    const ScopedTimeZone utc("UTC");
    const std::vector<TSchEvent> events{
        DailyRun("2026-03-01 08:00", 2, 0), // 0: line 1, 08-10
        DailyRun("2026-03-01 10:00", 2, 0), // 1: line 1, 10-12: touches 0, no overlap
        DailyRun("2026-03-01 08:00", 4, 1), // 2: line 2, 08-12
        DailyRun("2026-03-01 09:00", 1, 1), // 3: line 2, 09-10, within 2
        DailyRun("2026-03-01 09:00", 1, 2), // 4: line 3, same time as 3, other line
        DailyRun("2026-03-01 11:30", 1, 0), // 5: line 1, 11:30-12:30, overlaps 1
        DailyRun("2026-03-01 08:00", 1, 2), // 6: line 3, 08-09, ends as 4 begins, later in the list
    };
    std::vector<const TSchEvent*> list;
    for (const TSchEvent& event : events)
        list.push_back(&event);
    // The events start on 1 March, and the window holds only their occurrences of 2 March.
    const SchedulePreview preview = PreviewSchedule(list, Utc("2026-03-02 00:00:00"), Utc("2026-03-03 00:00:00"));
    const std::vector<RunOverlap> overlaps = FindOverlaps(preview);

    // Events 0 and 1 only touch at 10:00 and give nothing. The three found are 3 inside 2, the
    // handover between 4 and 6, and 5 across the end of 1; first and second are positions in
    // `list`.
    ASSERT_EQ(overlaps.size(), 3u);
    EXPECT_EQ(overlaps[0].first, 2u);
    EXPECT_EQ(overlaps[0].second, 3u);
    EXPECT_EQ(overlaps[0].line, 2);
    EXPECT_EQ(overlaps[0].start, Utc("2026-03-02 09:00:00"));
    EXPECT_EQ(overlaps[0].stop, Utc("2026-03-02 10:00:00"));
    EXPECT_EQ(Show(overlaps[0].wallStop), "2026-03-02 10:00:00");
    // Runs 2 and 3 share time without switching the line at one tick, so this is no handover.
    EXPECT_FALSE(overlaps[0].handover);
    // At 09:00 one tick switches line 3 on for 4 and off for 6, in that
    // order: 4 finds its line off until its run ends.
    EXPECT_EQ(overlaps[1].first, 4u);
    EXPECT_EQ(overlaps[1].second, 6u);
    EXPECT_TRUE(overlaps[1].handover);
    EXPECT_EQ(overlaps[1].start, Utc("2026-03-02 09:00:00"));
    EXPECT_EQ(overlaps[1].stop, Utc("2026-03-02 10:00:00"));
    // Event 1 runs 10:00 to 12:00 and event 5 from 11:30, so they share 11:30 to 12:00.
    EXPECT_EQ(overlaps[2].first, 1u);
    EXPECT_EQ(overlaps[2].second, 5u);
    EXPECT_EQ(overlaps[2].start, Utc("2026-03-02 11:30:00"));
    EXPECT_EQ(overlaps[2].stop, Utc("2026-03-02 12:00:00"));
}

TEST(Overlaps, RunsClippedAtTheWindowsEdgesSayWhere)
{
    const ScopedTimeZone utc("UTC");
    const TSchEvent night = DailyRun("2026-03-01 22:00", 10, 0); // 22:00 - 08:00
    const SchedulePreview preview = PreviewSchedule({&night}, Utc("2026-03-02 06:00:00"), Utc("2026-03-02 23:00:00"));
    // The run begun the evening before is cut at 06:00, and the one starting at 22:00 is cut at
    // 23:00. The flags say which end was cut.
    ASSERT_EQ(preview.runs.size(), 2u);
    EXPECT_TRUE(preview.runs[0].begunBefore);
    EXPECT_EQ(preview.runs[0].start, Utc("2026-03-02 06:00:00"));
    EXPECT_EQ(preview.runs[0].stop, Utc("2026-03-02 08:00:00"));
    EXPECT_FALSE(preview.runs[0].endsAfter);
    EXPECT_FALSE(preview.runs[1].begunBefore);
    EXPECT_TRUE(preview.runs[1].endsAfter);
    EXPECT_EQ(preview.runs[1].stop, Utc("2026-03-02 23:00:00"));
}

} // namespace

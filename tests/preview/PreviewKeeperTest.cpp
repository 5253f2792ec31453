/*
 * Drives PreviewKeeper with a ScheduleList. Refresh acts as a periodic tick and returns true only
 * when it takes a preview made in the background, while RefreshNow makes one at once. The tests
 * check when a preview is made again and what window it covers. They also check that its overlaps
 * and event indexes line up with the list, and that a build still under way outlives both the list
 * and the keeper.
 */
#include "PreviewSupport.h"
#include "ScheduleTestSupport.h"

#include "preview/PreviewKeeper.h"
#include "scheduler/ScheduleList.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// Ticks until the keeper takes a preview made in the background.
bool TickUntilTaken(PreviewKeeper& keeper, const ScheduleList& list, RealTime now)
{
    // Gives up after 500 ticks of 10 ms, about five seconds.
    for (int tick = 0; tick < 500; ++tick) {
        if (keeper.Refresh(list, now))
            return true;
        std::this_thread::sleep_for(milliseconds{10});
    }
    return false;
}

void AppendRun(ScheduleList& list, const char* start)
{
    ScheduleRow& row = list.Append(std::make_unique<TSchEvent>(MakeEvent(
        {.start = start, .stop = StopCondition::Duration, .duration = 2, .durationType = TimeUnit::Hours})));
    list.NameRow(row, start);
}

TEST(PreviewKeeper, MakesThePreviewAgainOnlyWhenTheListChangesOrTheHourTurns)
{
    const ScopedTimeZone utc("UTC");
    ScheduleList list{DateTimeFormat{}};
    AppendRun(list, "2026-03-01 08:00");
    PreviewKeeper keeper(hours{24});
    RealTime now = Utc("2026-03-02 07:30:00");

    ASSERT_TRUE(TickUntilTaken(keeper, list, now));
    // From 07:30 the window starts at the hour, 07:00, and ends at 08:00 the next day.
    EXPECT_EQ(keeper.Preview().from, Utc("2026-03-02 07:00:00"));
    EXPECT_EQ(keeper.Preview().to, Utc("2026-03-03 08:00:00"));
    EXPECT_EQ(keeper.Preview().runs.size(), 2u);
    EXPECT_TRUE(keeper.Overlaps().empty());

    // Nothing changed, a minute on: nothing is made.
    now += minutes{1};
    // Same list and same hour: five seconds of ticks must take nothing.
    EXPECT_FALSE(TickUntilTaken(keeper, list, now));

    AppendRun(list, "2026-03-01 09:00");
    ASSERT_TRUE(TickUntilTaken(keeper, list, now));
    ASSERT_EQ(keeper.Overlaps().size(), 1u) << "09:00 to 10:00; the next day's runs begin after the window";
    // Overlap indexes point into Events(), which follows list order, so index 1 is the appended
    // 09:00 row.
    EXPECT_EQ(keeper.Events()[keeper.Overlaps()[0].second].name, "2026-03-01 09:00");
    EXPECT_EQ(keeper.IndexOf(list.At(1).event.get()), 1);

    now += hours{1};
    // Moving into the next hour shifts the window to start at 08:00.
    ASSERT_TRUE(TickUntilTaken(keeper, list, now));
    EXPECT_EQ(keeper.Preview().from, Utc("2026-03-02 08:00:00"));
}

TEST(PreviewKeeper, ShowsAChangeAtOnceWhenAskedAndSurvivesItsListWhileMaking)
{
    const ScopedTimeZone utc("UTC");
    ScheduleList list{DateTimeFormat{}};
    AppendRun(list, "2026-03-01 08:00");
    {
        PreviewKeeper keeper(hours{24 * 7});
        keeper.RefreshNow(list, Utc("2026-03-02 10:00:00"));
        EXPECT_EQ(keeper.Preview().runs.size(), 8u) << "the run under way and one a day for seven days";
        AppendRun(list, "2026-03-01 09:00");
        keeper.Refresh(list, Utc("2026-03-02 10:00:00")); // starts making one from a copy
        // Clearing frees the rows' events while the build may still run, and the keeper is then
        // destroyed mid-build; the test passes if neither crashes.
        list.Clear();
    } // and is left while it makes it
}

} // namespace

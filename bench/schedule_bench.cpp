// The scheduler tick's cost per event: UpdateState and the four list texts.
// The cost must not grow with the distance to the start.
#include "platform/Clock.h"
#include "schedule/SchEvent.h"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

const DateTimeFormat kFormat{"dd.MM.yyyy", "HH:mm:ss"};
const SerialDateTime kNow = 45361.0 + 9.5 / 24; // 10 March 2024 09:30

// Monthly uses the periodic schedule slot as well, with a period of one month.
enum Kind { Daily, Periodic, Monthly };

TSchEvent MakeEvent(Kind kind, double daysBack)
{
    tIniLine line;
    SetFixedText(line.ChannelName, "Studio A");
    TSchEvent event(&line, 1);
    event.StopCondition = StopCondition::Duration;
    event.Duration = 2;
    event.DurationType = TimeUnit::Hours;
    event.ScheduleKind = kind == Daily ? ScheduleKind::Daily : ScheduleKind::Periodic;
    tSchedule& schedule = event.Schedules[static_cast<std::size_t>(event.ScheduleKind)];
    // Starts 1.5 hours before now, `daysBack` days back: 08:00 then. For daily and 4-hourly
    // events, whole days back keep an 08:00 run today, so the 2-hour run spans 09:30.
    schedule.Start = kNow - daysBack - 1.5 / 24;
    schedule.Period = kind == Periodic ? 4 : 1;
    schedule.PeriodType = kind == Periodic ? TimeUnit::Hours : kind == Monthly ? TimeUnit::Months : TimeUnit::Days;
    return event;
}

void TickOneEvent(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const double daysBack = static_cast<double>(state.range(1));
    // The scoped clock makes this manual clock the one the code reads. Advancing it a second each
    // pass gives every tick a new time, as the live tick would.
    ManualClock clock(kNow);
    ScopedClock scoped(clock);
    TSchEvent event = MakeEvent(kind, daysBack);
    for (auto _ : state) {
        clock.AdvanceSeconds(1);
        // Each result goes to DoNotOptimize so that none of the five calls is dropped as unused.
        benchmark::DoNotOptimize(event.UpdateState(false, clock.Now()));
        benchmark::DoNotOptimize(event.ChannelText());
        benchmark::DoNotOptimize(event.StatusText());
        benchmark::DoNotOptimize(event.LastEventText(kFormat));
        benchmark::DoNotOptimize(event.NextEventText(kFormat, clock.Now()));
    }
    // The label names the schedule kind and the distance back, so results for 1, 3652 and 36524
    // days can be compared for growth.
    state.SetLabel((kind == Daily ? "daily, " : kind == Periodic ? "every 4 hours, " : "monthly, ")
                   + std::to_string(state.range(1)) + " days back");
}

// 1 day, 10 years and 100 years back.
BENCHMARK(TickOneEvent)->ArgsProduct({{Daily, Periodic, Monthly}, {1, 3652, 36524}});

} // namespace

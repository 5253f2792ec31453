// The preview's cost: it must grow with the switches in the window, not with
// the window's length, and a list of 1,000 events over a day is what the
// window's views pay when the list changes or the hour turns.
#include "platform/DateTime.h"
#include "preview/SchedulePreview.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

using namespace korvane;
using namespace std::chrono;

namespace {

const RealTime kFrom = sys_days{year{2026} / 3 / 10} + hours{9} + minutes{30};
const SerialDateTime kStart = SerialFromDate(year{2026} / 1 / 1);

enum Kind { DailyTwoHours, HalfHourlyTenMinutes, EverySecondChained, Count };

TSchEvent MakeEvent(Kind kind, int lineIndex)
{
    tIniLine lines[kMaxLines];
    for (int i = 0; i < kMaxLines; ++i) {
        lines[i].Index = i;
        lines[i].Mode = LineMode::Vox;
    }
    TSchEvent event(lines, kMaxLines);
    event.LineIndex = lineIndex;
    event.StopCondition = StopCondition::Duration;
    event.ScheduleKind = kind == DailyTwoHours ? ScheduleKind::Daily : ScheduleKind::Periodic;
    tSchedule& schedule = event.Schedules[static_cast<std::size_t>(event.ScheduleKind)];
    schedule.Start = kStart + (lineIndex % 12) / 24.0;
    switch (kind) {
    case DailyTwoHours:
        event.Duration = 2;
        event.DurationType = TimeUnit::Hours;
        break;
    case HalfHourlyTenMinutes:
        schedule.Period = 30;
        schedule.PeriodType = TimeUnit::Minutes;
        event.Duration = 10;
        event.DurationType = TimeUnit::Minutes;
        break;
    default: // a run of a minute every second: on for good
        schedule.Period = 1;
        schedule.PeriodType = TimeUnit::Seconds;
        event.Duration = 1;
        event.DurationType = TimeUnit::Minutes;
        break;
    }
    return event;
}

const char* const kKindNames[] = {"daily, 2 h runs", "every 30 min, 10 min runs", "every second, joined runs"};

void OneEvent(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const TSchEvent event = MakeEvent(kind, 0);
    const RealTime to = kFrom + days{state.range(1)};
    std::size_t writes = 0;
    for (auto _ : state) {
        const SchedulePreview preview = PreviewSchedule({&event}, kFrom, to);
        writes = preview.writes.size();
        benchmark::DoNotOptimize(writes);
    }
    state.counters["switches"] = static_cast<double>(writes);
    state.SetLabel(std::string(kKindNames[kind]) + ", " + std::to_string(state.range(1)) + " days");
}
BENCHMARK(OneEvent)->ArgsProduct({{DailyTwoHours, HalfHourlyTenMinutes, EverySecondChained}, {1, 7, 30}})
    ->Unit(benchmark::kMicrosecond);

// 1,000 events on 24 lines, as an operator's schedule might hold them:
// daily runs of 30 minutes, each line's runs one after the other (every
// tenth one overlapping its neighbour), and every fifth event a periodic one
// of 10 minutes every 30. Made again whenever the list changes or the hour
// turns, over the timeline's 24 hours or 7 days plus the hour.
void ThousandEvents(benchmark::State& state)
{
    std::vector<TSchEvent> events;
    for (int i = 0; i < 1000; ++i) {
        TSchEvent event = MakeEvent(i % 5 == 4 ? HalfHourlyTenMinutes : DailyTwoHours, i % kMaxLines);
        if (event.ScheduleKind == ScheduleKind::Daily) {
            event.Schedules[1].Start = kStart + (i / kMaxLines) * (34.0 / 1440);
            event.Duration = i % 10 == 0 ? 40 : 30;
            event.DurationType = TimeUnit::Minutes;
        }
        events.push_back(event);
    }
    std::vector<const TSchEvent*> list;
    for (const TSchEvent& event : events)
        list.push_back(&event);
    const RealTime to = kFrom + hours{state.range(0)};
    std::size_t writes = 0;
    std::size_t overlaps = 0;
    for (auto _ : state) {
        const SchedulePreview preview = PreviewSchedule(list, kFrom, to);
        writes = preview.writes.size();
        overlaps = FindOverlaps(preview).size();
        benchmark::DoNotOptimize(overlaps);
    }
    state.counters["switches"] = static_cast<double>(writes);
    state.counters["overlaps"] = static_cast<double>(overlaps);
}
BENCHMARK(ThousandEvents)->Arg(25)->Arg(7 * 24 + 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The figures must not depend on the machine's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The timeline's cost to the window's tick over 1,000 events, shown at
// 1000 x 600 pixels: a tick that finds the preview up to date and moves
// the now marker by a pixel or two (its strip painted), and a tick after a
// change of the list, which makes the preview again and paints every bar
// (as the turn of the hour does). The preview alone is measured beside it.

#include "loggerconfig/IniLine.h"
#include "platform/Clock.h"
#include "platform/FixedText.h"
#include "preview/PreviewKeeper.h"
#include "preview/WallClock.h"
#include "scheduler/ScheduleList.h"
#include "ui/TimelineView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

using namespace korvane;
using namespace std::chrono;

namespace {

const DateTimeFormat kFormat{"dd.MM.yyyy", "HH:mm:ss"};
constexpr int kEvents = 1000;

SerialDateTime Day()
{
    return SerialFromCivil({year{2024} / 3 / 10});
}

// 1,000 daily events over the 24 lines, each recording 45 minutes from its
// own minute of the day, vox and continuous in turn: about 42 runs a line
// each day, many of them overlapping.
void Fill(ScheduleList& list)
{
    std::array<tIniLine, kMaxLines> lines{};
    for (int i = 0; i < kMaxLines; ++i) {
        lines[std::size_t(i)].Index = i;
        SetFixedText(lines[std::size_t(i)].ChannelName, "Ch" + std::to_string(i + 1));
    }
    const ManualClock constructed(Day());
    const ScopedClock scope(constructed);
    for (int i = 0; i < kEvents; ++i) {
        auto event = std::make_unique<TSchEvent>(lines.data(), kMaxLines);
        event->LineIndex = i % kMaxLines;
        event->Lines[std::size_t(i % kMaxLines)].Mode = i % 2 ? LineMode::Vox : LineMode::Continuous;
        event->ScheduleKind = ScheduleKind::Daily;
        event->Schedules[1].Start = Day() - 30 + (i * 37 % 1440) / 1440.0;
        event->StopCondition = StopCondition::Duration;
        event->Duration = 45;
        event->DurationType = TimeUnit::Minutes;
        ScheduleRow& row = list.Append(std::move(event));
        list.NameRow(row, "Event " + std::to_string(i));
    }
}

// Ten past noon, and three minutes later: the same hour, the marker a
// pixel or two further on.
RealTime Noon(int minute)
{
    return RealTimeOf(Day() + (12 * 60 + minute) / 1440.0);
}

class Shown {
public:
    explicit Shown(hours span)
    {
        Fill(m_List);
        m_View.SetSpan(span);
        m_View.resize(1000, 600);
        m_View.show();
        m_View.Tick(Noon(10));
        QApplication::processEvents();
    }
    ScheduleList& List() { return m_List; }
    TimelineView& View() { return m_View; }

private:
    ScheduleList m_List{kFormat};
    TimelineView m_View{m_List, kFormat};
};

void BM_TimelineTick(benchmark::State& state)
{
    Shown shown{hours(state.range(0))};
    int minute = 10;
    for (auto _ : state) {
        minute = minute == 10 ? 13 : 10;
        shown.View().Tick(Noon(minute));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TimelineTick)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMicrosecond);

void BM_TimelineRecompute(benchmark::State& state)
{
    Shown shown{hours(state.range(0))};
    ScheduleRow& row = shown.List().At(0);
    for (auto _ : state) {
        shown.List().NameRow(row, row.caption);
        shown.View().Tick(Noon(10));
        QApplication::processEvents();
    }
    state.counters["runs"] = double(shown.View().Keeper().Preview().runs.size());
    state.counters["overlaps"] = double(shown.View().Keeper().Overlaps().size());
}
BENCHMARK(BM_TimelineRecompute)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMillisecond);

void BM_PreviewAlone(benchmark::State& state)
{
    ScheduleList list{kFormat};
    Fill(list);
    PreviewKeeper keeper{hours(state.range(0))};
    ScheduleRow& row = list.At(0);
    for (auto _ : state) {
        list.NameRow(row, row.caption);
        keeper.Refresh(list, Noon(10));
    }
}
BENCHMARK(BM_PreviewAlone)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

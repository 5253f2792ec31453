// The timeline's cost to the window's tick over 1,000 events, shown at
// 1000 x 600 pixels: a tick that finds the preview up to date and moves the
// now marker, and the ticks after a change of the list (or the turn of the
// hour), which have the preview made aside and then paint every bar. Beside
// them the whole done at once, as when the timeline comes into sight, and
// the preview alone.

#include "loggerconfig/IniLine.h"
#include "platform/Clock.h"
#include "platform/FixedText.h"
#include "preview/PreviewKeeper.h"
#include "preview/WallClock.h"
#include "scheduler/ScheduleList.h"
#include "ui/TimelineView.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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

// Minutes past noon: the same hour, which keeps the preview.
RealTime Noon(int minute)
{
    return RealTimeOf(Day() + (12 * 60 + minute) / 1440.0);
}

// Counts the paint events of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// The view on screen (offscreen) over the list, at ten past noon.
class Shown {
public:
    explicit Shown(hours span)
    {
        Fill(m_List);
        m_View.SetSpan(span);
        m_View.resize(1000, 600);
        m_View.show();
        m_View.ShowNow(Noon(10));
        QApplication::processEvents();
    }
    ScheduleList& List() { return m_List; }
    TimelineView& View() { return m_View; }

private:
    ScheduleList m_List{kFormat};
    TimelineView m_View{m_List, kFormat};
};

// A tick that finds the preview up to date: the marker moves half an hour
// back or forth, its strip is painted.
void BM_TimelineTick(benchmark::State& state)
{
    Shown shown{hours(state.range(0))};
    PaintCount paints(shown.View());
    int minute = 10;
    for (auto _ : state) {
        minute = minute == 10 ? 40 : 10;
        shown.View().Tick(Noon(minute));
        QApplication::processEvents();
    }
    state.counters["paints"] = benchmark::Counter(paints.count, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimelineTick)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMicrosecond);

// The window's thread's CPU time, in microseconds.
double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// After a change of the list: the tick that has the preview made aside
// (the events copied), a later one that takes it and has it painted aside,
// and one that shows the picture; the ticks in between find nothing to do.
// The waits between ticks are not counted. Reported beside the whole: the
// slowest tick of each round, on average.
void BM_TimelineTicksForANewPreview(benchmark::State& state)
{
    Shown shown{hours(state.range(0))};
    ScheduleRow& row = shown.List().At(0);
    std::string name = "A";
    double slowest = 0;
    double slowestSum = 0;
    double ticks = 0;
    const auto tick = [&] {
        const double start = ThreadMicroseconds();
        shown.View().Tick(Noon(10));
        QApplication::processEvents();
        slowest = std::max(slowest, ThreadMicroseconds() - start);
        ++ticks;
    };
    for (auto _ : state) {
        slowestSum += std::exchange(slowest, 0);
        name = name == "A" ? "B" : "A";
        shown.List().NameRow(row, name);
        tick();
        do {
            state.PauseTiming();
            std::this_thread::sleep_for(milliseconds(20));
            state.ResumeTiming();
            tick();
        } while (shown.View().Shown().events.at(0).name != name);
    }
    state.counters["runs"] = double(shown.View().Shown().preview.runs.size());
    state.counters["overlaps"] = double(shown.View().Shown().overlaps.size());
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
    state.counters["slowest_tick_us"] =
        benchmark::Counter(slowestSum + slowest, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TimelineTicksForANewPreview)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMillisecond);

// The whole at once, as when the timeline is shown or its span changes:
// the preview made, laid out and every bar painted.
void BM_TimelineShowNow(benchmark::State& state)
{
    Shown shown{hours(state.range(0))};
    for (auto _ : state) {
        shown.View().ShowNow(Noon(10));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TimelineShowNow)->Arg(24)->Arg(7 * 24)->Unit(benchmark::kMillisecond);

// The preview alone, as the keeper makes it.
void BM_PreviewAlone(benchmark::State& state)
{
    ScheduleList list{kFormat};
    Fill(list);
    PreviewKeeper keeper{hours(state.range(0))};
    for (auto _ : state)
        keeper.RefreshNow(list, Noon(10));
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

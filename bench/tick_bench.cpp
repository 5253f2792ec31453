// One scheduler tick of the main window over many events: every event's
// decision and four texts, the model's update and the list's sort. No event
// changes its state, so logger.ini is never written and the numbers are
// those of the walk alone.

#include "loggerconfig/IniLine.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "ui/Main.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace korvane;
using namespace std::chrono;

namespace {

const DateTimeFormat kFormat{"dd.MM.yyyy", "HH:mm:ss"};
const SerialDateTime kNoon = SerialFromCivil({year{2024} / 3 / 10, 12});

// A window over `count` events in files of a fresh folder, with the clock at
// noon of 10 March 2024.
class Bench {
public:
    enum class Kind {
        Steady,      // daily 08:00 to 09:00: idle at noon, texts unchanged from tick to tick
        EverySecond, // periodic every second, kept off: "Next Event" moves on every tick
    };

    Bench(int count, Kind kind) : m_Folder(MakeFolder())
    {
        std::ofstream ini(m_Folder / "logger.ini", std::ios::binary);
        for (int i = 0; i < 4; ++i)
            ini << "[" << LineSectionName(i) << "]\r\nChannelName=Ch" << i + 1 << "\r\nMode=vox\r\n";
        ini.close();

        std::array<tIniLine, 4> lines{};
        for (int i = 0; i < 4; ++i) {
            lines[std::size_t(i)].Index = i;
            SetFixedText(lines[std::size_t(i)].ChannelName, "Ch" + std::to_string(i + 1));
            lines[std::size_t(i)].Mode = LineMode::Vox;
        }
        std::ofstream sch(m_Folder / "data.sch", std::ios::binary);
        for (int i = 0; i < count; ++i) {
            TSchEvent event(lines.data(), 4);
            SetFixedText(event.Name, "Event " + std::to_string(i));
            event.LineIndex = i % 4;
            if (kind == Kind::Steady) {
                event.Schedules[1].Start = kNoon - 0.5 + 8.0 / 24 - i % 1000;
                event.StopCondition = StopCondition::Duration;
                event.DurationType = TimeUnit::Hours;
            } else {
                event.ScheduleKind = ScheduleKind::Periodic;
                event.Schedules[2].Start = kNoon - 0.5;
                event.Schedules[2].PeriodType = TimeUnit::Seconds;
            }
            const auto image = event.ToImage();
            sch.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
        sch.close();

        g_Options.m_IniFile = (m_Folder / "logger.ini").string();
        g_Options.m_SchFile = (m_Folder / "data.sch").string();
        g_Options.SetOptFile((m_Folder / "data.opt").string());
        m_Form = std::make_unique<TMainForm>(kFormat);
        m_Form->Timer().stop();
        m_Form->Scheduler().m_Suspend = kind == Kind::EverySecond; // nothing switches, nothing is written
        m_Form->TimerTimer();
    }

    ~Bench()
    {
        m_Form.reset();
        std::filesystem::remove_all(m_Folder);
    }

    TMainForm& Form() { return *m_Form; }
    ManualClock& Clock() { return m_Clock; }

private:
    static std::filesystem::path MakeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-tick-XXXXXX").string();
        return mkdtemp(pattern.data());
    }

    ManualClock m_Clock{kNoon};
    ScopedClock m_ClockScope{m_Clock};
    std::filesystem::path m_Folder;
    std::unique_ptr<TMainForm> m_Form;
};

void BM_TickSteady(benchmark::State& state)
{
    Bench bench(int(state.range(0)), Bench::Kind::Steady);
    for (auto _ : state)
        bench.Form().TimerTimer();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickSteady)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TickNextEventMoves(benchmark::State& state)
{
    Bench bench(int(state.range(0)), Bench::Kind::EverySecond);
    for (auto _ : state) {
        bench.Clock().AdvanceSeconds(1);
        bench.Form().TimerTimer();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickNextEventMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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

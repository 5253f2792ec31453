// Fixtures and a start-up probe for the measuring scripts of this folder.
//
//   startup_harness files <folder> <events>   logger.ini with 24 lines, data.sch
//       with <events> idle daily events, data.opt naming both
//   startup_harness switching <folder>        the same with 24 events, one per
//       line, switching on at every even second and off at every odd one;
//       prints the first switch-on as seconds since the epoch
//   startup_harness start <folder>            the program's start-up on those
//       files, ended as soon as the main window is on the screen; prints the
//       milliseconds from entering main to that moment

#include "loggerconfig/IniLine.h"
#include "options/Options.h"
#include "platform/DateTime.h"
#include "platform/Clock.h"
#include "prompter/Prompter.h"
#include "schedule/ScheduleFile.h"
#include "ui/Application.h"
#include "ui/LocaleFormat.h"
#include "ui/Main.h"
#include "ui/QtPrompter.h"

#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

std::array<tIniLine, kMaxLines> Lines()
{
    std::array<tIniLine, kMaxLines> lines{};
    for (int i = 0; i < kMaxLines; ++i) {
        lines[std::size_t(i)].Index = i;
        SetFixedText(lines[std::size_t(i)].ChannelName, "Channel " + std::to_string(i + 1));
        lines[std::size_t(i)].Mode = LineMode::Vox;
    }
    return lines;
}

void WriteFiles(const fs::path& folder, const std::vector<std::unique_ptr<TSchEvent>>& events)
{
    std::ofstream ini(folder / "logger.ini", std::ios::binary);
    for (const tIniLine& line : Lines())
        ini << "[" << LineSectionName(line.Index) << "]\r\nChannelName=" << GetFixedText(line.ChannelName)
            << "\r\nMode=disable\r\n";
    ini.close();

    TOptions options((folder / "data.opt").string());
    options.m_IniFile = (folder / "logger.ini").string();
    options.m_SchFile = (folder / "data.sch").string();
    NamedMutex schFileAccess(kSchFileMutexName);
    Require(WriteScheduleFile(options.m_SchFile, schFileAccess, events).Ok(), "the schedule file is written");
    Require(options.SaveOptions({kWindowNormal, 0, 0, options.m_Width, options.m_Height}).empty(),
            "data.opt is written");
}

// Daily runs of an hour at times spread over the day, none of them now.
int Files(const fs::path& folder, int count)
{
    const auto lines = Lines();
    const SerialDateTime today = std::floor(CurrentClock().Now());
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (int i = 0; i < count; ++i) {
        auto& event = *events.emplace_back(std::make_unique<TSchEvent>(lines.data(), kMaxLines));
        SetFixedText(event.Name, "Event " + std::to_string(i));
        event.LineIndex = i % kMaxLines;
        event.ScheduleKind = ScheduleKind::Daily;
        event.Schedules[1].Start = today - 1 - i % 1000 + (i % 20) / 24.0;
        event.StopCondition = StopCondition::Duration;
        event.Duration = 1;
        event.DurationType = TimeUnit::Hours;
        event.EndDateEnabled = true;
        event.EndDate = today - 2; // over: idle whatever the time of day
    }
    WriteFiles(folder, events);
    return 0;
}

int Switching(const fs::path& folder)
{
    // The first switch-on a few seconds ahead, on an even second.
    const std::time_t unixStart = (std::time(nullptr) + 5) / 2 * 2;
    std::tm local{};
    localtime_r(&unixStart, &local);
    using namespace std::chrono;
    const SerialDateTime wholeStart = SerialFromCivil(
        {year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
    const auto lines = Lines();
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (int i = 0; i < kMaxLines; ++i) {
        auto& event = *events.emplace_back(std::make_unique<TSchEvent>(lines.data(), kMaxLines));
        SetFixedText(event.Name, "Line " + std::to_string(i + 1));
        event.LineIndex = i;
        event.ScheduleKind = ScheduleKind::Periodic;
        event.Schedules[2].Start = wholeStart;
        event.Schedules[2].Period = 2;
        event.Schedules[2].PeriodType = TimeUnit::Seconds;
        event.StopCondition = StopCondition::Duration;
        event.Duration = 1;
        event.DurationType = TimeUnit::Seconds;
    }
    WriteFiles(folder, events);
    std::printf("%lld\n", static_cast<long long>(unixStart));
    return 0;
}

int Start(const fs::path& folder, int argc, char** argv)
{
    const auto entered = std::chrono::steady_clock::now();
    Application application(argc, argv);
    QtPrompter prompter;
    const ScopedPrompter prompterScope(prompter);
    g_Options.SetOptFile((folder / "data.opt").string());
    Require(g_Options.LoadOptions().Ok(), "data.opt is read");
    Application::setApplicationDisplayName(QStringLiteral("Korvane"));

    auto* form = new TMainForm(SystemDateTimeFormat());
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents(); // the first paint
    const auto shown = std::chrono::steady_clock::now();
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(shown - entered).count());
    delete form;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "files" && argc == 4)
        return Files(argv[2], std::atoi(argv[3]));
    if (command == "switching" && argc == 3)
        return Switching(argv[2]);
    if (command == "start" && argc == 3)
        return Start(argv[2], argc, argv);
    std::fprintf(stderr, "usage: startup_harness files <folder> <events> | switching <folder> | start <folder>\n");
    return 2;
}

// korvane_demo DIR: a first-run demo beside the korvane in DIR. Unless DIR
// already holds a data.opt, it writes a logger.ini with four lines, a
// data.sch whose events switch those lines within the next minute (each of
// the two files only when missing), and a data.opt pointing at both.

#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/NamedMutex.h"
#include "prompter/Prompter.h"
#include "platform/StandardDirs.h"
#include "schedule/ScheduleFile.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

// One channel per demo line: kChannels[i] goes into section line0(i+1), so "Studio A" is in
// [line01].
constexpr const char* kChannels[] = {"Studio A", "Studio B", "Phone in", "Newsroom"};
constexpr int kLineCount = 4;

// CRLF line ends throughout. Every line starts at Mode=disable, so no line records until an event
// switches it on. The "0" prefix gives two-digit section names only while kLineCount stays below
// 10.
std::string DemoIni()
{
    std::string text = "[logger]\r\nName=Korvane demo\r\n";
    for (int i = 0; i < kLineCount; ++i)
        text += "[line0" + std::to_string(i + 1) + "]\r\nChannelName=" + kChannels[i] + "\r\nMode=disable\r\n";
    return text;
}

std::vector<std::unique_ptr<TSchEvent>> DemoEvents(SerialDateTime now)
{
    // The template every event is built from: each line carries its demo channel and Vox mode.
    std::array<tIniLine, kLineCount> lines{};
    for (int i = 0; i < kLineCount; ++i) {
        lines[i].Index = i;
        SetFixedText(lines[i].ChannelName, kChannels[i]);
        lines[i].Mode = LineMode::Vox;
    }
    // Starting at the current minute, the periodic events switch within it.
    const SerialDateTime minute = std::floor(now * 1440) / 1440;
    const auto make = [&](const char* name, int line, ScheduleKind kind, SerialDateTime start, double period,
                          TimeUnit unit) {
        auto event = std::make_unique<TSchEvent>(lines.data(), kLineCount);
        SetFixedText(event->Name, name);
        event->LineIndex = line;
        event->ScheduleKind = kind;
        // Schedules is indexed by kind, so the one filled here is the schedule that the event's
        // kind uses.
        tSchedule& schedule = event->Schedules[static_cast<std::size_t>(kind)];
        schedule.Start = start;
        schedule.Period = period;
        schedule.PeriodType = unit;
        return event;
    };
    std::vector<std::unique_ptr<TSchEvent>> events;
    events.push_back(make("Every minute for 20 seconds", 0, ScheduleKind::Periodic, minute, 1, TimeUnit::Minutes));
    events.back()->StopCondition = StopCondition::Duration;
    events.back()->Duration = 20;
    events.back()->DurationType = TimeUnit::Seconds;

    events.push_back(make("Every 2 minutes for 1 minute", 1, ScheduleKind::Periodic, minute, 2, TimeUnit::Minutes));
    events.back()->StopCondition = StopCondition::Duration;
    events.back()->Duration = 1;
    events.back()->DurationType = TimeUnit::Minutes;
    events.back()->Lines[1].Mode = LineMode::Continuous;

    // Today at 09:00, repeating daily and stopping at 17:00 through EndTime = 17/24 of a day.
    events.push_back(make("Office hours", 2, ScheduleKind::Daily, std::floor(now) + 9.0 / 24, 1, TimeUnit::Days));
    events.back()->StopCondition = StopCondition::Time;
    events.back()->EndTime = 17.0 / 24;
    return events;
}

// An existing data.opt counts as a finished setup and returns 0 untouched. data.opt is written
// last, so a failure on an earlier file leaves no data.opt and a rerun tries again.
int Setup(const std::string& directory)
{
    const std::string optFile = JoinPath(directory, "data.opt");
    if (std::filesystem::exists(optFile))
        return 0;
    TOptions options(optFile);
    options.m_IniFile = JoinPath(directory, "logger.ini");
    options.m_SchFile = JoinPath(directory, "data.sch");

    if (!std::filesystem::exists(options.m_IniFile)
        && ReplaceFileDurably(options.m_IniFile, DemoIni()).status != WriteStatus::Ok) {
        std::fprintf(stderr, "korvane_demo: cannot write %s\n", options.m_IniFile.c_str());
        return 1;
    }
    if (!std::filesystem::exists(options.m_SchFile)) {
        NamedMutex schFileAccess(kSchFileMutexName);
        const Result<> written = WriteScheduleFile(options.m_SchFile, schFileAccess, DemoEvents(CurrentClock().Now()));
        if (!written.Ok()) {
            std::fprintf(stderr, "korvane_demo: %s\n", written.Message().c_str());
            return 1;
        }
    }
    // SaveOptions hands back its messages instead of a status, so success is judged below by
    // whether data.opt now exists.
    for (const std::string& message : options.SaveOptions({kWindowNormal, 0, 0, options.m_Width, options.m_Height}))
        ShowErrorBox(message);
    if (!std::filesystem::exists(optFile))
        return 1; // the reason has been shown
    std::printf("Demo set up in %s: logger.ini, data.sch, data.opt\n", directory.c_str());
    return 0;
}

} // namespace
} // namespace korvane

int main(int argc, char** argv)
{
    // Status 2 marks a usage error, as distinct from 1 for a failed setup.
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_demo DIR\n");
        return 2;
    }
    try {
        // Without a trailing separator: paths are joined with one.
        const auto directory = std::filesystem::absolute(argv[1]).lexically_normal();
        return korvane::Setup((directory.has_filename() ? directory : directory.parent_path()).string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane_demo: %s\n", error.what());
        return 1;
    }
}

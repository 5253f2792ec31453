#pragma once

// The two states that the crash writers flip between, shared by the writer
// and the test that kills it.

#include "Lines.h"
#include "Moments.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "schedule/SchEvent.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace korvane::test {

inline const DateTimeFormat kCrashFormat{"dd.MM.yyyy", "HH:mm:ss"};
inline const SerialDateTime kCrashMoment = At(12);

// Holds the clock at kCrashMoment, so that no event is due and the window
// writes nothing but the schedule file.
class ScopedCrashClock {
public:
    ManualClock clock{kCrashMoment};

private:
    ScopedClock m_Scope{clock};
};

// The line that flips: line05, "Alpha" recording in vox, or "Beta channel"
// switched off. The names differ in length, so a torn write shows.
inline tIniLine CrashLine(bool alpha)
{
    return MakeLine(4, alpha ? "Alpha" : "Beta channel", alpha, alpha ? LineMode::Vox : LineMode::Disable);
}

// logger.ini as the program writes it, with line05 in either state: the 24
// lines and enough of the logger's other settings that a write takes a
// while (about 12 KB).
inline std::string CrashIniText(bool alpha)
{
    std::string text;
    for (int i = 1; i <= 24; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        const bool flipping = i == 5;
        text += "[line" + number + "]\r\nChannelName="
                + (flipping ? (alpha ? "Alpha" : "Beta channel") : "Ch" + number) + "\r\nMode="
                + (flipping && !alpha ? "disable" : "vox") + "\r\n";
    }
    for (int i = 0; i < 200; ++i)
        text += "[device" + std::to_string(i) + "]\r\nGain=" + std::to_string(i * 7 % 100)
                + "\r\nPath=/var/spool/logger/device" + std::to_string(i) + "\r\n";
    return text;
}

// The names in `folder`, to see that nothing was left beside the files.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline const std::string kSpareName = "Spare";

// An event that is never due, with a distinct name and line.
inline TSchEvent CrashEvent(const std::string& name, int lineIndex)
{
    const ScopedCrashClock clock; // the defaults come from this moment, not the real time of day
    std::vector<tIniLine> lines;
    for (int i = 0; i < kMaxLines; ++i)
        lines.push_back(MakeLine(i, "Ch" + std::to_string(i + 1), false, LineMode::Vox));
    TSchEvent event(lines.data(), kMaxLines);
    SetFixedText(event.Name, name);
    event.LineIndex = lineIndex;
    event.ScheduleKind = ScheduleKind::Never;
    return event;
}

inline TSchEvent SpareEvent()
{
    return CrashEvent(kSpareName, 23);
}

// data.sch at the start: 40 events without the spare one.
inline std::vector<TSchEvent> CrashEvents()
{
    std::vector<TSchEvent> events;
    for (int i = 0; i < 40; ++i)
        events.push_back(CrashEvent("Event " + std::to_string(100 + i), i % kMaxLines));
    return events;
}

} // namespace korvane::test

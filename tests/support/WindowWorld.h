#pragma once

#include "FakePrompter.h"
#include "TempDir.h"
#include "loggerconfig/IniParser.h"
#include "platform/Clock.h"
#include "schedule/SchEvent.h"
#include "ui/Main.h"

#include <QPointer>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace QTest {
// QCOMPARE of byte strings, shown as they are on a failure.
template <>
inline char* toString(const std::string& text)
{
    return qstrdup(text.c_str());
}
} // namespace QTest

namespace korvane::test {

// 10 March 2024, plus `day` days, at the given time of day.
SerialDateTime At(int hour, int minute = 0, int second = 0, int millisecond = 0, int day = 0);

// logger.ini with the sections line01 to line<count>: channel "Ch<n>",
// switched on in "vox" mode.
std::string IniText(int count);

// An event of a table of `lineCount` such lines, on line `lineIndex`,
// daily from 10 March at hour:minute, each run lasting `minutes`.
TSchEvent DailyEvent(const std::string& name, int lineIndex, int hour, int minute, double minutes, int lineCount);

// The events as data.sch holds them.
std::string ScheduleBytes(const std::vector<TSchEvent>& events);

// One window's world: logger.ini and data.sch in a fresh folder that the
// options point at, the clock standing at `now`, scripted answers. The
// window is made by Start() and destroyed with the world.
class WindowWorld {
public:
    WindowWorld(const std::string& iniText, const std::string& schBytes, SerialDateTime now);
    ~WindowWorld();

    TMainForm& Start();
    // One tick of the window at `now`.
    void TickAt(SerialDateTime now);

    // The Mode of the first section `section` of logger.ini.
    std::string Mode(const std::string& section) const;
    // The row whose event is named `name`.
    EventListModel::Row& Row(const std::string& name) const;

    std::filesystem::path Ini() const { return m_Dir / "logger.ini"; }
    std::filesystem::path Sch() const { return m_Dir / "data.sch"; }

    ManualClock clock;
    FakePrompter prompter;

private:
    TempDir m_Dir;
    ScopedClock m_ClockScope{clock};
    ScopedIniRetryPause m_Pause{std::chrono::milliseconds(1)};
    QPointer<TMainForm> m_Form;
};

} // namespace korvane::test

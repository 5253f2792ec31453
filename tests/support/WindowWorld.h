#pragma once

#include "FakePrompter.h"
#include "Moments.h"
#include "TempDir.h"
#include "loggerconfig/IniParser.h"
#include "platform/Clock.h"
#include "schedule/SchEvent.h"
#include "ui/Main.h"

#include <QPointer>
#include <QStringList>
#include <QTest>

#include <filesystem>
#include <functional>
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

// The date and time format of the windows in these suites.
inline const DateTimeFormat kWindowFormat{"dd.MM.yyyy", "HH:mm:ss"};

// logger.ini with the sections line01 to line<count>: channel
// "<prefix><n>", switched off ("disable").
std::string IniText(int count, const std::string& prefix = "Ch");

// An event of a table of `lineCount` such lines, on line `lineIndex`,
// daily from 10 March at hour:minute, each run lasting `minutes`.
TSchEvent DailyEvent(const std::string& name, int lineIndex, int hour, int minute, double minutes, int lineCount);

// The events as data.sch holds them.
std::string ScheduleBytes(const std::vector<TSchEvent>& events);

// The names of the events in data.sch bytes, in file order.
std::vector<std::string> EventNames(const std::string& schBytes);

// The value of `key` in the first section `section` of the logger.ini at
// `path`, or "<no section>" / "<no key>".
std::string IniValue(const std::filesystem::path& path, const std::string& section, const std::string& key = "Mode");

// Lets a window's deferred deletion happen.
void ProcessDeletions();

// The window's rows: their captions in list order, the row shown as
// `caption`, and selecting that row as the user does.
QStringList Captions(TMainForm& form);
ScheduleRow& RowNamed(TMainForm& form, const std::string& caption);
void Select(TMainForm& form, const std::string& caption);

// One window test's files: logger.ini and data.sch (none when `events` is
// empty) in a fresh folder that the options point at, with the window's
// placement set to a normal 600 x 460 at the origin; the clock standing at
// `now`; scripted answers; 1 ms between tries to open logger.ini.
class WindowFiles {
public:
    WindowFiles(const std::string& iniText, const std::vector<TSchEvent>& events, SerialDateTime now = At(7));

    std::filesystem::path Ini() const { return dir / "logger.ini"; }
    std::filesystem::path Sch() const { return dir / "data.sch"; }
    std::filesystem::path Opt() const { return dir / "data.opt"; }

    // A main window on these files; the caller owns it.
    QPointer<TMainForm> NewWindow() const { return new TMainForm(kWindowFormat); }

    // Runs `pause` once inside the next write of logger.ini: the file is
    // away, so the write waits and lets events run, as it does when another
    // program holds the file.
    void PauseNextWrite(std::function<void()> pause);

    TempDir dir;
    ManualClock clock;
    FakePrompter prompter;

private:
    ScopedClock m_ClockScope{clock};
    ScopedIniRetryPause m_Pause{std::chrono::milliseconds(1)};
};

// The same files with data.sch holding `schBytes` as given, and the one
// window on them, destroyed with the world.
class WindowWorld : public WindowFiles {
public:
    WindowWorld(const std::string& iniText, const std::string& schBytes, SerialDateTime now);
    ~WindowWorld();

    TMainForm& Start();
    // One tick of the window at `now`.
    void TickAt(SerialDateTime now);

    // The Mode of the first section `section` of logger.ini.
    std::string Mode(const std::string& section) const { return IniValue(Ini(), section); }
    // The row whose event is named `name`.
    ScheduleRow& Row(const std::string& name) const;

private:
    QPointer<TMainForm> m_Form;
};

} // namespace korvane::test

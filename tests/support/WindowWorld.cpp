/*
 * Builds the files and the window that the window tests run against, and reads back what the
 * window wrote. WindowFiles writes logger.ini and, when there are events, data.sch into a fresh
 * folder, points g_Options at them and stands the manual clock at the given moment. WindowWorld
 * writes data.sch bytes exactly as given, creates its window in Start, deletes it on destruction
 * and ticks it through TickAt. The free helpers turn events into data.sch bytes and back into
 * names, read one logger.ini value, and find or select rows of a window by caption.
 */
#include "WindowWorld.h"

#include "Lines.h"
#include "options/Options.h"
#include "ui_Main.h"

#include <QtGlobal>

namespace korvane::test {

// Each section name comes from LineSectionName(i), and each section ends in CRLF. Channel numbers
// count from 1, so IniText(2) gives two sections, with channels Ch1 and Ch2.
std::string IniText(int count, const std::string& prefix)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[" + LineSectionName(i) + "]\r\nChannelName=" + prefix + std::to_string(i + 1) + "\r\nMode=disable\r\n";
    return text;
}

TSchEvent DailyEvent(const std::string& name, int lineIndex, int hour, int minute, double minutes, int lineCount)
{
    std::vector<tIniLine> lines;
    for (int i = 0; i < lineCount; ++i)
        lines.push_back(MakeLine(i, "Ch" + std::to_string(i + 1), false, LineMode::Vox));
    // The fields the test does not set come from this moment, not from the
    // real time of day.
    ManualClock constructed(At(0));
    const ScopedClock scope(constructed);
    TSchEvent event(lines.data(), lineCount);
    SetFixedText(event.Name, name);
    event.LineIndex = lineIndex;
    event.ScheduleKind = ScheduleKind::Daily;
    event.Schedules[1].Start = At(hour, minute);
    event.StopCondition = StopCondition::Duration;
    event.Duration = minutes;
    event.DurationType = TimeUnit::Minutes;
    return event;
}

std::string ScheduleBytes(const std::vector<TSchEvent>& events)
{
    std::string bytes;
    for (const TSchEvent& event : events) {
        // The images are appended back to back with no header or separator, so the result's size
        // is the number of events times the image size.
        const TSchEvent::Image image = event.ToImage();
        bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    }
    return bytes;
}

std::vector<std::string> EventNames(const std::string& schBytes)
{
    std::vector<std::string> names;
    // Steps one whole image at a time and drops any partial image left at the end. A name runs
    // from the start of its image up to the first NUL, but never longer than 50 bytes. When no NUL
    // follows, find returns npos, and the 50-byte cap applies.
    for (std::size_t at = 0; at + TSchEvent::kImageSize <= schBytes.size(); at += TSchEvent::kImageSize)
        names.push_back(schBytes.substr(at, std::min(schBytes.find('\0', at), at + 50) - at));
    return names;
}

std::string IniValue(const std::filesystem::path& path, const std::string& section, const std::string& key)
{
    TIniParser parser;
    parser.Parse(ReadFileBytes(path).c_str());
    const TIniParser::tSect* sect = parser.FindSection(section);
    if (!sect)
        return "<no section>";
    // Only the first matching key of the section counts. The two marker strings let a failed
    // QCOMPARE show whether the section or the key was missing.
    for (const auto& entry : sect->Data)
        if (entry.Key == key)
            return entry.Value;
    return "<no key>";
}

void ProcessDeletions()
{
    // Only deferred-delete events are sent, so objects scheduled by deleteLater are destroyed here
    // while other posted events still wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList Captions(TMainForm& form)
{
    QStringList captions;
    for (int i = 0; i < form.Events().Count(); ++i)
        captions << QString::fromStdString(form.Events().At(i).caption);
    return captions;
}

ScheduleRow& RowNamed(TMainForm& form, const std::string& caption)
{
    for (int i = 0; i < form.Events().Count(); ++i)
        if (form.Events().At(i).caption == caption)
            return form.Events().At(i);
    // qFatal ends the whole run, so a missing caption stops the tests instead of returning a
    // reference to nothing.
    qFatal("no row %s", caption.c_str());
}

void Select(TMainForm& form, const std::string& caption)
{
    // The row's position is its index in the model. ClearAndSelect with Rows replaces any earlier
    // selection with that whole row, as a click would.
    form.Form().ListView->selectionModel()->select(form.EventModel().index(RowNamed(form, caption).position, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

WindowFiles::WindowFiles(const std::string& iniText, const std::vector<TSchEvent>& events, SerialDateTime now)
    : clock(now)
{
    WriteFileBytes(Ini(), iniText);
    // With no events, no data.sch is written at all, which is different from writing an empty
    // file.
    if (!events.empty())
        WriteFileBytes(Sch(), ScheduleBytes(events));
    g_Options.m_IniFile = Ini();
    g_Options.m_SchFile = Sch();
    g_Options.SetOptFile(Opt());
    // The fixed placement makes every test's window open with the same normal size at the origin.
    g_Options.m_Left = g_Options.m_Top = 0;
    g_Options.m_Width = 600;
    g_Options.m_Height = 460;
    g_Options.m_WindowState = kWindowNormal;
}

void WindowFiles::PauseNextWrite(std::function<void()> pause)
{
    // The content is kept and the file removed. The window's next write then finds no logger.ini
    // and waits, running the prompter's onProcessEvents hook while it waits.
    const std::string saved = ReadFileBytes(Ini());
    std::filesystem::remove(Ini());
    // The done flag makes the hook act only on its first call. It runs pause, then puts the saved
    // text back so the waiting write can go through. Later calls do nothing.
    prompter.onProcessEvents = [this, saved, pause, done = false]() mutable {
        if (done)
            return;
        done = true;
        pause();
        WriteFileBytes(Ini(), saved);
    };
}

WindowWorld::WindowWorld(const std::string& iniText, const std::string& schBytes, SerialDateTime now)
    : WindowFiles(iniText, {}, now)
{
    // The base gets no events, so it writes no data.sch. The bytes are then written as given,
    // which lets a test hand in a schedule file built any way it likes.
    WriteFileBytes(Sch(), schBytes);
}

WindowWorld::~WindowWorld()
{
    // m_Form is a QPointer, so it is null when Start was never called or the window has already
    // been destroyed, and deleting null does nothing.
    delete m_Form;
}

TMainForm& WindowWorld::Start()
{
    // Start must come before TickAt and Row, because they use m_Form without checking it.
    m_Form = NewWindow();
    return *m_Form;
}

void WindowWorld::TickAt(SerialDateTime now)
{
    // The clock moves first so that the timer handler reads the new time.
    clock.Set(now);
    m_Form->TimerTimer();
}

ScheduleRow& WindowWorld::Row(const std::string& name) const
{
    // This matches the event's stored Name, not the row caption that RowNamed uses. The two can
    // differ when a typed name is longer than the stored name keeps.
    ScheduleList& list = m_Form->Events();
    for (int i = 0; i < list.Count(); ++i)
        if (GetFixedText(list.At(i).event->Name) == name)
            return list.At(i);
    qFatal("no event named %s", name.c_str());
}

} // namespace korvane::test

#include "WindowWorld.h"

#include "options/Options.h"

#include <QtGlobal>

namespace korvane::test {

using namespace std::chrono;

SerialDateTime At(int hour, int minute, int second, int millisecond, int day)
{
    return SerialFromCivil({sys_days{year{2024} / 3 / 10} + days{day}, hour, minute, second, millisecond});
}

std::string IniText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[" + LineSectionName(i) + "]\r\nChannelName=Ch" + std::to_string(i + 1) + "\r\nMode=disable\r\n";
    return text;
}

TSchEvent DailyEvent(const std::string& name, int lineIndex, int hour, int minute, double minutes, int lineCount)
{
    std::vector<tIniLine> lines(static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        tIniLine& line = lines[static_cast<std::size_t>(i)];
        line.Index = i;
        SetFixedText(line.ChannelName, "Ch" + std::to_string(i + 1));
        line.Mode = LineMode::Vox;
    }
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
        const TSchEvent::Image image = event.ToImage();
        bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    }
    return bytes;
}

WindowWorld::WindowWorld(const std::string& iniText, const std::string& schBytes, SerialDateTime now)
{
    clock.Set(now);
    WriteFileBytes(Ini(), iniText);
    WriteFileBytes(Sch(), schBytes);
    g_Options.m_IniFile = Ini();
    g_Options.m_SchFile = Sch();
    g_Options.SetOptFile(m_Dir / "data.opt");
}

WindowWorld::~WindowWorld()
{
    delete m_Form;
}

TMainForm& WindowWorld::Start()
{
    m_Form = new TMainForm(DateTimeFormat{"dd.MM.yyyy", "HH:mm:ss"});
    return *m_Form;
}

void WindowWorld::TickAt(SerialDateTime now)
{
    clock.Set(now);
    m_Form->TimerTimer();
}

std::string WindowWorld::Mode(const std::string& section) const
{
    TIniParser parser;
    parser.Parse(ReadFileBytes(Ini()).c_str());
    const TIniParser::tSect* sect = parser.FindSection(section);
    if (!sect)
        return "<no section>";
    for (const auto& entry : sect->Data)
        if (entry.Key == "Mode")
            return entry.Value;
    return "<no key>";
}

EventListModel::Row& WindowWorld::Row(const std::string& name) const
{
    EventListModel& list = m_Form->Events();
    for (int i = 0; i < list.Count(); ++i)
        if (GetFixedText(list.At(i).event->Name) == name)
            return list.At(i);
    qFatal("no event named %s", name.c_str());
}

} // namespace korvane::test

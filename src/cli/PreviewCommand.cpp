/*
 * Loads the schedule, previews it over a window, and prints either the switches and clock changes
 * that the preview foresees or the overlaps FindOverlaps finds, as text or JSON. PreviewedSchedule
 * keeps the event list beside the raw pointers that PreviewSchedule takes. Preview results name
 * events by index, which Name and Channel resolve. Both commands print what they found even from a
 * damaged schedule and report the damage only in their exit status.
 */
#include "cli/Commands.h"

#include "cli/Output.h"
#include "platform/FixedText.h"
#include "preview/SchedulePreview.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Objects keep their keys in the order written: moments and lines first.
using Json = nlohmann::ordered_json;

std::string JsonTextOf(const Json& json, int indent)
{
    // Invalid UTF-8 in an event name is replaced rather than thrown on. An indent of -1 gives one
    // line, the form PrintJsonArray takes for its elements.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The schedule as the preview names it: an event by its index in the list.
class PreviewedSchedule {
public:
    // The events are held by reference, so they must outlive this object; the commands pass
    // loaded->events, which lives until they return.
    explicit PreviewedSchedule(const SchEvents& events) : m_Events(events)
    {
        for (const auto& event : events)
            m_Pointers.push_back(event.get());
    }

    SchedulePreview Preview(const PreviewWindow& window) const
    {
        return PreviewSchedule(m_Pointers, window.from, window.to);
    }

    // at() checks the index and throws std::out_of_range for one outside the list; main turns that
    // into an error message and kExitBadFile.
    std::string Name(std::size_t event) const { return GetFixedText(m_Events.at(event)->Name); }
    std::string Channel(std::size_t event) const { return m_Events.at(event)->ChannelText(); }

private:
    const SchEvents& m_Events;
    std::vector<const TSchEvent*> m_Pointers;
};

std::string ModeText(LineMode mode)
{
    // The mode's enum value indexes kModeTexts, so the enum order and the text order must match.
    return std::string(kModeTexts.at(static_cast<std::size_t>(mode)));
}

// `line` counts from 1.
std::string SectionOf(int line)
{
    return LineSectionName(line - 1);
}

// What an event does to its line, as the JSON lists it.
Json LineJson(const PreviewedSchedule& schedule, std::size_t event, int line, LineMode mode)
{
    Json object = Json::object();
    object["line"] = line;
    object["section"] = SectionOf(line);
    object["channel"] = schedule.Channel(event);
    object["mode"] = ModeText(mode);
    object["event"] = schedule.Name(event);
    return object;
}

// "02:00", or "01:59:45" when the change falls within a minute.
std::string ClockTimeText(SerialDateTime wall)
{
    const CivilDateTime civil = CivilFromSerial(wall);
    char text[16];
    // A change on a whole minute prints as HH:MM; otherwise seconds are shown and milliseconds
    // dropped, so 01:59:45.500 prints as 01:59:45.
    if (civil.second == 0 && civil.millisecond == 0)
        std::snprintf(text, sizeof text, "%02d:%02d", civil.hour, civil.minute);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", civil.hour, civil.minute, civil.second);
    return text;
}

std::string ClockChangeText(const ClockChange& change)
{
    // Forward when the reading after the change is later than the one before it; for example,
    // 02:00 to 03:00 reads "clock goes forward from 02:00 to 03:00".
    return std::string("clock goes ") + (change.after > change.before ? "forward" : "back") + " from "
           + ClockTimeText(change.before) + " to " + ClockTimeText(change.after);
}

std::string WindowText(const SchedulePreview& preview)
{
    return MomentText(LocalSerialAt(preview.from)) + " to " + MomentText(LocalSerialAt(preview.to));
}

void PrintPreviewJson(const PreviewedSchedule& schedule, const SchedulePreview& preview, std::optional<int> line)
{
    Json json = Json::object();
    // The window's ends are real times, converted to local serial date-times for MomentText; clock
    // changes and writes already carry their wall readings.
    json["from"] = MomentText(LocalSerialAt(preview.from));
    json["to"] = MomentText(LocalSerialAt(preview.to));
    json["initial"] = Json::array();
    for (const LineOn& on : preview.initial) {
        if (!line || on.line == *line)
            json["initial"].push_back(LineJson(schedule, on.event, on.line, on.mode));
    }
    json["clock_changes"] = Json::array();
    // Clock changes are listed whatever the line filter, since they concern every line.
    for (const ClockChange& change : preview.clockChanges)
        json["clock_changes"].push_back(Json{{"moment", MomentText(change.before)}, {"to", MomentText(change.after)}});
    json["switches"] = Json::array();
    for (const LineWrite& write : preview.writes) {
        if (line && write.line != *line)
            continue;
        Json object{{"moment", MomentText(write.wall)}};
        // update() appends the line's keys after "moment", so in the ordered JSON the moment stays
        // first.
        object.update(LineJson(schedule, write.event, write.line, write.mode));
        json["switches"].push_back(std::move(object));
    }
    PrintLine(JsonTextOf(json, 4));
}

void PrintPreviewText(const PreviewedSchedule& schedule, const SchedulePreview& preview, std::optional<int> line)
{
    PrintLine("From " + WindowText(preview) + ".");
    std::string recording;
    for (const LineOn& on : preview.initial) {
        if (line && on.line != *line)
            continue;
        recording += (recording.empty() ? "" : ", ") + std::string("line ") + std::to_string(on.line) + " ("
                     + schedule.Channel(on.event) + ", " + ModeText(on.mode) + ", " + schedule.Name(on.event) + ")";
    }
    PrintLine("Recording at the start: " + (recording.empty() ? std::string("no line") : recording) + ".");

    // A clock change comes before the writes of its moment, which the new
    // reading times.
    std::vector<std::vector<std::string>> table{{"MOMENT", "LINE", "CHANNEL", "MODE", "EVENT"}};
    // The iterator only moves forward, so each clock change is added once, as a two-cell row,
    // before the first shown write whose real moment is at or after it. PrintTable lets that
    // second cell run on over the remaining columns.
    auto change = preview.clockChanges.begin();
    const auto changesUpTo = [&](RealTime moment) {
        for (; change != preview.clockChanges.end() && change->at <= moment; ++change)
            table.push_back({MomentText(change->before), ClockChangeText(*change)});
    };
    for (const LineWrite& write : preview.writes) {
        if (line && write.line != *line)
            continue;
        changesUpTo(write.at);
        table.push_back({MomentText(write.wall), std::to_string(write.line), schedule.Channel(write.event),
                         ModeText(write.mode), schedule.Name(write.event)});
    }
    // Changes after the last shown write, up to the window's end, are listed too.
    changesUpTo(preview.to);

    PrintLine("");
    // A table holding only its header had neither a shown switch nor a clock change.
    if (table.size() == 1)
        PrintLine("No switch in this window.");
    else
        PrintTable(table);
}

} // namespace

int RunPreview(const CommandContext& context, const PreviewWindow& window, std::optional<int> line)
{
    const std::optional<LoadedSchedule> loaded = LoadSchedule();
    if (!loaded)
        return kExitBadFile;
    const PreviewedSchedule schedule(loaded->events);
    const SchedulePreview preview = schedule.Preview(window);
    if (context.json)
        PrintPreviewJson(schedule, preview, line);
    else
        PrintPreviewText(schedule, preview, line);
    // A damaged schedule still previews; only the exit status tells of it.
    return loaded->damaged ? kExitBadFile : kExitOk;
}

int RunConflicts(const CommandContext& context, const PreviewWindow& window)
{
    const std::optional<LoadedSchedule> loaded = LoadSchedule();
    if (!loaded)
        return kExitBadFile;
    const PreviewedSchedule schedule(loaded->events);
    const SchedulePreview preview = schedule.Preview(window);
    const std::vector<RunOverlap> overlaps = FindOverlaps(preview);

    std::vector<std::string> json;
    std::vector<std::vector<std::string>> table{{"LINE", "SECTION", "KIND", "FIRST", "SECOND", "FROM", "UNTIL"}};
    for (const RunOverlap& overlap : overlaps) {
        const std::string section = SectionOf(overlap.line);
        const std::string first = schedule.Name(overlap.first);
        const std::string second = schedule.Name(overlap.second);
        const std::string from = MomentText(overlap.wallStart);
        const std::string until = MomentText(overlap.wallStop);
        const std::string kind = overlap.handover ? "handover" : "overlap";
        // The JSON and table rows are both built, though only one of them is printed.
        json.push_back(JsonTextOf(Json{{"line", overlap.line},
                                       {"section", section},
                                       {"kind", kind},
                                       {"first", first},
                                       {"second", second},
                                       {"from", from},
                                       {"until", until}},
                                  -1));
        table.push_back({std::to_string(overlap.line), section, kind, first, second, from, until});
    }
    if (context.json)
        PrintJsonArray(json);
    else if (overlaps.empty())
        PrintLine("No two events of one line fight over it from " + WindowText(preview) + ".");
    else
        PrintTable(table);
    // A damaged schedule gives kExitConflicts even when no overlap is found.
    return loaded->damaged || !overlaps.empty() ? kExitConflicts : kExitOk;
}

} // namespace korvane

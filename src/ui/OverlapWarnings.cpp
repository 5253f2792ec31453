/*
 * Turns the keeper's run overlaps into warning lines for each event row, keyed by the event's
 * identity address. Each overlap adds one line to both events it joins. A handover, where one tick
 * starts one event and stops the other, says which switch-off is written last and how long the
 * line stays off. Any other overlap says the later switch wins. Past kNamedOverlaps named lines,
 * an event's further overlaps are only counted, and a closing line gives that count.
 */
#include "ui/OverlapWarnings.h"

#include "loggerconfig/IniLine.h"

namespace korvane {
namespace {

// Two periodic events can meet at every run: a row names its first few
// overlaps and counts the rest.
constexpr std::size_t kNamedOverlaps = 5;

} // namespace

OverlapWarnings FindOverlapWarnings(const PreviewKeeper& keeper, const DateTimeFormat& format)
{
    OverlapWarnings warnings;
    // Counts, for each event identity, the overlaps past kNamedOverlaps that got no line of their
    // own.
    std::unordered_map<const void*, std::size_t> unnamed;
    const auto& events = keeper.Events();
    const auto warn = [&](std::size_t event, std::string line) {
        std::vector<std::string>& lines = warnings[events.at(event).identity];
        // Once an event holds five lines, each further overlap only raises its count. Example:
        // eight overlaps give five lines and then "And 3 more overlaps.".
        if (lines.size() == kNamedOverlaps)
            ++unnamed[events.at(event).identity];
        else
            lines.push_back(std::move(line));
    };
    for (const RunOverlap& overlap : keeper.Overlaps()) {
        // overlap.line counts from one, while LineSectionName takes an index that counts from
        // zero.
        const std::string section = LineSectionName(overlap.line - 1);
        const std::string start = FormatDateTime(overlap.wallStart, format);
        const std::string stop = FormatDateTime(overlap.wallStop, format);
        const std::string& first = events.at(overlap.first).name;
        const std::string& second = events.at(overlap.second).name;
        if (overlap.handover) {
            // One tick starts the first and stops the second, whose
            // "disable" comes last: the first's run finds its line off.
            warn(overlap.first, "Starts on " + section + " at " + start + " as \"" + second
                                    + "\" stops; the switch-off of \"" + second
                                    + "\" is written last, so the line stays off until " + stop + ".");
            warn(overlap.second, "Stops on " + section + " at " + start + " as \"" + first
                                     + "\" starts; its switch-off is written last, so the line stays off until " + stop
                                     + ".");
            continue;
        }
        const std::string where = "\" on " + section + " from " + start + " until " + stop + ". The later switch wins.";
        warn(overlap.first, "Overlaps with \"" + second + where);
        warn(overlap.second, "Overlaps with \"" + first + where);
    }
    // Runs after every named line is in, so the count line always comes last in its event's list;
    // only events that reached five lines have an entry here.
    for (const auto& [identity, count] : unnamed)
        warnings[identity].push_back("And " + std::to_string(count)
                                     + (count == 1 ? " more overlap." : " more overlaps."));
    return warnings;
}

} // namespace korvane

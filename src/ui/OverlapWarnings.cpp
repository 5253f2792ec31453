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
    std::unordered_map<const void*, std::size_t> unnamed;
    const auto& events = keeper.Events();
    for (const RunOverlap& overlap : keeper.Overlaps()) {
        const auto warn = [&](std::size_t event, std::size_t other) {
            std::vector<std::string>& lines = warnings[events.at(event).identity];
            if (lines.size() == kNamedOverlaps) {
                ++unnamed[events.at(event).identity];
                return;
            }
            lines.push_back("Overlaps with \"" + events.at(other).name + "\" on " + LineSectionName(overlap.line - 1)
                            + " from " + FormatDateTime(overlap.wallStart, format) + " until "
                            + FormatDateTime(overlap.wallStop, format) + ". The later switch wins.");
        };
        warn(overlap.first, overlap.second);
        warn(overlap.second, overlap.first);
    }
    for (const auto& [identity, count] : unnamed)
        warnings[identity].push_back("And " + std::to_string(count)
                                     + (count == 1 ? " more overlap." : " more overlaps."));
    return warnings;
}

} // namespace korvane

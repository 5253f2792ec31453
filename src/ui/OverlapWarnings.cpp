#include "ui/OverlapWarnings.h"

#include "loggerconfig/IniLine.h"

namespace korvane {

OverlapWarnings FindOverlapWarnings(const PreviewKeeper& keeper, const DateTimeFormat& format)
{
    OverlapWarnings warnings;
    const auto& events = keeper.Events();
    for (const RunOverlap& overlap : keeper.Overlaps()) {
        const std::string where = "\" on " + LineSectionName(overlap.line - 1) + " from "
                                  + FormatDateTime(overlap.wallStart, format) + " until "
                                  + FormatDateTime(overlap.wallStop, format) + ". The later switch wins.";
        const auto warn = [&](std::size_t event, std::size_t other) {
            warnings[events.at(event).identity].push_back("Overlaps with \"" + events.at(other).name + where);
        };
        warn(overlap.first, overlap.second);
        warn(overlap.second, overlap.first);
    }
    return warnings;
}

} // namespace korvane

#pragma once

#include "platform/FixedText.h"
#include "schedule/SchEvent.h"

#include <string_view>

namespace korvane::test {

// A line of the logger's table: section "line" + two digits of index + 1.
inline tIniLine MakeLine(int index, std::string_view channel, bool recording, LineMode mode)
{
    tIniLine line;
    line.Index = index;
    SetFixedText(line.ChannelName, channel);
    line.Recording = recording;
    line.Mode = mode;
    return line;
}

} // namespace korvane::test

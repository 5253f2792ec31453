#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// What a hand-written logger.ini most often gets wrong for Korvane's syntax:
// lines that end in LF alone, and comment lines. One hint for each that the
// text holds, naming the first line where it does; none when neither.
std::vector<std::string> IniSyntaxHints(std::string_view text);

} // namespace korvane

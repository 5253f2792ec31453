/*
 * Reads the text once, line by line, and keeps the number of the first line that ends in LF
 * without a CR before it and of the first line whose first non-blank character is ';'. It then
 * turns each of those it found into one hint. Empty text gives no hints.
 */
#include "cli/IniHints.h"

#include <optional>

namespace korvane {

std::vector<std::string> IniSyntaxHints(std::string_view text)
{
    std::optional<int> lfAlone;
    std::optional<int> comment;
    int number = 1;
    for (std::size_t begin = 0; begin < text.size(); ++number) {
        const std::size_t end = text.find('\n', begin);
        const std::string_view line = text.substr(begin, end == std::string_view::npos ? end : end - begin);
        if (end != std::string_view::npos && !lfAlone && (line.empty() || line.back() != '\r'))
            lfAlone = number;
        if (const std::size_t first = line.find_first_not_of(" \t");
            !comment && first != std::string_view::npos && line[first] == ';')
            comment = number;
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    std::vector<std::string> hints;
    if (lfAlone)
        hints.push_back("hint: CRLF line ends are needed; line " + std::to_string(*lfAlone) + " ends in LF alone");
    if (comment)
        hints.push_back("hint: logger.ini takes no comment lines; line " + std::to_string(*comment)
                        + " begins with ';'");
    return hints;
}

} // namespace korvane

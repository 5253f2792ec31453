// The INI parser on any bytes: it either fails with one of its five messages
// and keeps no model, or its model, composed as text, parses back to itself.
#include "FuzzSupport.h"

#include "loggerconfig/IniParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

using namespace korvane;
using namespace korvane::fuzz;

namespace {

constexpr std::array<std::string_view, 5> kParseErrors = {
    "Bad ini file expression: '[' expected",
    "Bad ini file expression: Section name expected",
    "Bad ini file expression: ']' expected",
    "Bad ini file expression: '=' expected",
    "Bad ini file expression: data expected",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A NUL byte in the input ends the text there, as it does in a file.
    const std::string text(reinterpret_cast<const char*>(data), size);

    TIniParser parser;
    if (const std::optional<std::string> error = parser.Parse(text.c_str())) {
        Check(std::ranges::find(kParseErrors, *error) != kParseErrors.end(),
              "a failed parse gives one of the five messages");
        Check(parser.Sections().empty(), "a failed parse keeps no model");
        return 0;
    }

    const std::string composed = parser.BuildText();
    Check(composed.find('\0') == std::string::npos, "the composed text holds no NUL byte");
    TIniParser again;
    Check(!again.Parse(composed.c_str()), "the composed text parses");
    Check(again.Sections() == parser.Sections(), "the composed text reads back as the same model");
    return 0;
}

// The recording lines of logger.ini on any file: reading fills the line table
// from the first section of each line's name, and writing one line either
// leaves the file as it was, with a message, or changes that line's channel
// and mode and nothing else.
#include "FuzzSupport.h"

#include "loggerconfig/LoggerIniFile.h"
#include "platform/FixedText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using namespace korvane;
using namespace korvane::fuzz;

namespace {

using Sections = std::vector<TIniParser::tSect>;

// The model of `text`, or nothing when it does not parse.
std::optional<Sections> ModelOf(const std::string& text)
{
    TIniParser parser;
    if (parser.Parse(text.c_str()))
        return std::nullopt;
    return parser.Sections();
}

// What reading must give: the number of line sections, or 0 when the file
// does not parse or a line section holds an unknown mode.
void CheckRead(const std::string& text, const std::array<tIniLine, kMaxLines>& lines, int count)
{
    const auto model = ModelOf(text);
    int expected = 0;
    bool modesKnown = true;
    for (int i = 0; model && i < kMaxLines; ++i) {
        const auto sect = std::ranges::find(*model, LineSectionName(i), &TIniParser::tSect::Name);
        if (sect == model->end())
            continue;
        ++expected;
        const std::string* channel = nullptr;
        const std::string* mode = nullptr;
        for (const auto& entry : sect->Data) {
            if (entry.Key == "ChannelName")
                channel = &entry.Value;
            else if (entry.Key == "Mode" && std::ranges::find(kModeTexts, entry.Value) == kModeTexts.end())
                modesKnown = false;
            else if (entry.Key == "Mode")
                mode = &entry.Value;
        }
        if (!modesKnown)
            break;
        const tIniLine& line = lines[static_cast<std::size_t>(i)];
        Check(line.Index == i, "a read line record carries its index");
        if (mode)
            Check(kModeTexts[static_cast<std::size_t>(line.Mode)] == *mode, "the last Mode entry decides");
        if (channel) {
            // Cut to the field's 50 bytes, or up to 3 bytes earlier where
            // the cut would split a UTF-8 sequence.
            const std::string read = GetFixedText(line.ChannelName);
            Check(channel->starts_with(read) && (read.size() == channel->size() || read.size() >= 47),
                  "the last ChannelName entry decides, cut to its field");
        }
    }
    Check(count == (modesKnown ? expected : 0), "reading counts the line sections of a sound file");
}

// The model that writing `line` into `before` must give: the first section
// of the line's name holds the line's channel and mode in its first
// ChannelName and Mode entries, appended where missing.
Sections Written(Sections model, const tIniLine& line)
{
    if (line.Index < 0 || line.Index >= kMaxLines)
        return model;
    const std::string name = LineSectionName(line.Index);
    auto sect = std::ranges::find(model, name, &TIniParser::tSect::Name);
    if (sect == model.end())
        sect = model.insert(model.end(), TIniParser::tSect{name, {}});
    const auto mode = static_cast<std::size_t>(line.Mode);
    TIniParser::SetValue(*sect, "ChannelName", GetFixedText(line.ChannelName));
    TIniParser::SetValue(*sect, "Mode", line.Recording && mode < kModeTexts.size() ? kModeTexts[mode] : "disable");
    return model;
}

// Whether `value` reads back as itself after "ChannelName=": one token,
// which skips leading blanks and ends at CR, TAB, "=", "[" or "]".
bool Spellable(const std::string& value)
{
    if (value.empty() || std::string_view(" \n\r\t").find(value[0]) != std::string_view::npos)
        return false;
    return value.size() == 1 || value.find_first_of("\r\t=[]") == std::string::npos;
}

void CheckWrite(const std::filesystem::path& ini, const std::string& before, const tIniLine& line)
{
    const Result<IniLinesWritten> write = LoggerIniFile(ini.string()).WriteIniLines({&line, 1});
    Check(write.Ok(), "a file that exists is reached");
    const bool refused = !write->refusals.empty();
    const std::string after = ReadFile(ini);

    const auto old = ModelOf(before);
    if (!old || before.find('\0') != std::string::npos) {
        Check(refused && after == before, "a file that does not read back whole is left alone, with a message");
        return;
    }
    const Sections expected = Written(*old, line);
    const bool validIndex = line.Index >= 0 && line.Index < kMaxLines;
    if (refused && after == before) {
        Check(!validIndex || !Spellable(GetFixedText(line.ChannelName)),
              "only a channel name that has no spelling in the file is refused");
        return;
    }
    Check(!refused || !validIndex, "a write that went ahead reports nothing");
    const auto written = ModelOf(after);
    Check(written.has_value(), "a written file parses");
    Check(*written == expected, "a write changes the line's channel and mode and nothing else");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    tIniLine line;
    line.Index = input.ConsumeIntegralInRange<std::int32_t>(-1, kMaxLines);
    line.Recording = input.ConsumeBool();
    line.Mode = static_cast<LineMode>(input.ConsumeIntegralInRange<int>(0, 3));
    SetFixedText(line.ChannelName, input.ConsumeRandomLengthString(60));
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::filesystem::path ini = WorkDir() / "logger.ini";
    WriteFile(ini, text);

    const Result<IniLinesRead> read = LoggerIniFile(ini.string()).ReadIniLines();
    Check(!read.FailedToAccess(), "a file that exists is reached");
    CheckRead(text, read->lines, read->found);
    CheckWrite(ini, text, line);
    return 0;
}

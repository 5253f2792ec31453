#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// What the logger does with a line, as logger.ini's Mode spells it. A record
// read from a file may hold any byte value; the line then stays off.
enum class LineMode : std::uint8_t { Disable = 0, Vox = 1, Continuous = 2 };

// The logger lines the program handles, line01 to line24.
inline constexpr int kMaxLines = 24;

// One recording line of the logger: a 56-byte record, also stored inside
// every event record of the schedule file.
struct tIniLine {
    static constexpr std::size_t kImageSize = 56;
    using Image = std::array<std::uint8_t, kImageSize>;

    std::int32_t Index = 0;               // 0 to 23, section "line" + two digits of Index + 1
    std::array<char, 50> ChannelName{};   // fixed-width text
    bool Recording = false;               // run-time state: the owning event holds the line on
    LineMode Mode = LineMode::Disable;

    Image ToImage() const;
    void ToImage(std::span<std::uint8_t, kImageSize> out) const;
    static tIniLine FromImage(std::span<const std::uint8_t, kImageSize> bytes);

    bool operator==(const tIniLine&) const = default;
};

// A line as logger.ini spells it: the texts of its Mode and ChannelName
// entries (the last of each; empty where there is none).
struct IniLineText {
    std::string mode;
    std::string channel;
    bool operator==(const IniLineText&) const = default;
};

// Every line of a file as it spells it; nothing where it has no section.
using IniLineTexts = std::array<std::optional<IniLineText>, kMaxLines>;

// The line modes as the file spells them, indexed by LineMode.
inline constexpr std::array<std::string_view, 3> kModeTexts = {"disable", "vox", "continuous"};

// "line01" to "line24" for the line record indexes 0 to 23.
std::string LineSectionName(int index);

// The mode that `text` spells exactly; any other text raises "Ini file
// error: unknown record type met".
LineMode ModeOfText(std::string_view text);

// The Mode text that a write stores for `line`: its mode while it is
// recording, else "disable" (also for a mode byte outside the table).
std::string_view ModeTextOf(const tIniLine& line);

// The texts that a write stores for `line`.
IniLineText TextOf(const tIniLine& line);

} // namespace korvane

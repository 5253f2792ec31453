/*
 * Maps logger line records to and from their logger.ini texts (section names, mode words, channel
 * names) and to and from a 56-byte image, the form kept inside schedule event records.
 */
#include "loggerconfig/IniLine.h"

#include "platform/Error.h"
#include "platform/FixedText.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace korvane {
namespace {

// The line record, 56 bytes.
constexpr std::size_t kIndexOffset = 0;
// ChannelName takes the 50 bytes 4 to 53, so Recording sits at 54 and Mode at 55, the last byte of
// the 56.
constexpr std::size_t kChannelNameOffset = 4;
constexpr std::size_t kRecordingOffset = 54;
constexpr std::size_t kModeOffset = 55;

} // namespace

std::string LineSectionName(int index)
{
    // The number is one-based and padded to two digits: index 4 gives "line05", index 9 gives
    // "line10", index 23 gives "line24".
    return (index + 1 < 10 ? "line0" : "line") + std::to_string(index + 1);
}

LineMode ModeOfText(std::string_view text)
{
    const auto mode = std::ranges::find(kModeTexts, text);
    if (mode == kModeTexts.end())
        throw Error("Ini file error: unknown record type met");
    // The position in kModeTexts is the enum value, so "vox" at position 1 gives LineMode::Vox.
    return static_cast<LineMode>(mode - kModeTexts.begin());
}

std::string_view ModeTextOf(const tIniLine& line)
{
    const auto mode = static_cast<std::size_t>(line.Mode);
    return line.Recording && mode < kModeTexts.size() ? kModeTexts[mode] : kModeTexts[0];
}

IniLineText TextOf(const tIniLine& line)
{
    return {std::string(ModeTextOf(line)), GetFixedText(line.ChannelName)};
}

void tIniLine::ToImage(std::span<std::uint8_t, kImageSize> out) const
{
    std::uint8_t* bytes = out.data();
    PutInt32(bytes + kIndexOffset, Index);
    std::memcpy(bytes + kChannelNameOffset, ChannelName.data(), ChannelName.size());
    bytes[kRecordingOffset] = Recording;
    bytes[kModeOffset] = static_cast<std::uint8_t>(Mode);
}

tIniLine::Image tIniLine::ToImage() const
{
    Image image{};
    ToImage(image);
    return image;
}

tIniLine tIniLine::FromImage(std::span<const std::uint8_t, kImageSize> bytes)
{
    const std::uint8_t* in = bytes.data();
    tIniLine line;
    line.Index = GetInt32(in + kIndexOffset);
    std::memcpy(line.ChannelName.data(), in + kChannelNameOffset, line.ChannelName.size());
    // Any nonzero byte counts as recording; the mode byte is cast as read, so it may lie outside
    // the three enumerators.
    line.Recording = in[kRecordingOffset] != 0;
    line.Mode = static_cast<LineMode>(in[kModeOffset]);
    return line;
}

} // namespace korvane

// The byte images of the records: explicit little-endian fields at fixed
// offsets, so that the schedule file is the same on every compiler and word
// size. Gaps are written as zero bytes and ignored when read.
#include "schedule/SchEvent.h"

#include "platform/LittleEndian.h"

#include <cstring>

namespace korvane {
namespace {

template <typename Enum>
std::uint8_t EnumByte(Enum value)
{
    return static_cast<std::uint8_t>(value);
}

template <std::size_t N>
void PutText(std::uint8_t* out, const std::array<char, N>& field)
{
    std::memcpy(out, field.data(), N);
}

template <std::size_t N>
void GetText(std::array<char, N>& field, const std::uint8_t* in)
{
    std::memcpy(field.data(), in, N);
}

// The schedule record, 32 bytes.
void PutSchedule(std::uint8_t* out, const tSchedule& schedule)
{
    out[0] = schedule.Enabled;
    PutDouble(out + 8, schedule.Start);
    PutDouble(out + 16, schedule.Period);
    out[24] = EnumByte(schedule.PeriodType);
}

tSchedule GetSchedule(const std::uint8_t* in)
{
    tSchedule schedule;
    schedule.Enabled = in[0] != 0;
    schedule.Start = GetDouble(in + 8);
    schedule.Period = GetDouble(in + 16);
    schedule.PeriodType = static_cast<TimeUnit>(in[24]);
    return schedule;
}

constexpr std::size_t kLinesOffset = 96;
constexpr std::size_t kSchedulesOffset = 1448;

} // namespace

void tIniLine::ToImage(std::span<std::uint8_t, kImageSize> out) const
{
    std::uint8_t* bytes = out.data();
    PutInt32(bytes, Index);
    PutText(bytes + 4, ChannelName);
    bytes[54] = Recording;
    bytes[55] = EnumByte(Mode);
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
    line.Index = GetInt32(in);
    GetText(line.ChannelName, in + 4);
    line.Recording = in[54] != 0;
    line.Mode = static_cast<LineMode>(in[55]);
    return line;
}

TSchEvent::Image TSchEvent::ToImage() const
{
    Image image{};
    std::uint8_t* out = image.data();
    PutText(out, Name);
    out[50] = EndDateEnabled;
    PutDouble(out + 56, EndDate);
    PutDouble(out + 64, EndTime);
    PutDouble(out + 72, Duration);
    out[80] = EnumByte(DurationType);
    out[81] = EnumByte(StopCondition);
    PutDouble(out + 88, LastEvent);
    for (std::size_t i = 0; i < Lines.size(); ++i)
        Lines[i].ToImage(std::span<std::uint8_t, tIniLine::kImageSize>(out + kLinesOffset + tIniLine::kImageSize * i,
                                                                         tIniLine::kImageSize));
    PutInt32(out + 1440, LineIndex);
    PutInt32(out + 1444, LineCount);
    for (std::size_t i = 0; i < Schedules.size(); ++i)
        PutSchedule(out + kSchedulesOffset + tSchedule::kImageSize * i, Schedules[i]);
    out[1544] = EnumByte(ScheduleKind);
    return image;
}

TSchEvent TSchEvent::FromImage(std::span<const std::uint8_t, kImageSize> bytes)
{
    const std::uint8_t* in = bytes.data();
    TSchEvent event{Unfilled{}};
    GetText(event.Name, in);
    event.EndDateEnabled = in[50] != 0;
    event.EndDate = GetDouble(in + 56);
    event.EndTime = GetDouble(in + 64);
    event.Duration = GetDouble(in + 72);
    event.DurationType = static_cast<TimeUnit>(in[80]);
    event.StopCondition = static_cast<korvane::StopCondition>(in[81]);
    event.LastEvent = GetDouble(in + 88);
    for (std::size_t i = 0; i < event.Lines.size(); ++i)
        event.Lines[i] = tIniLine::FromImage(std::span<const std::uint8_t, tIniLine::kImageSize>(
            in + kLinesOffset + tIniLine::kImageSize * i, tIniLine::kImageSize));
    event.LineIndex = GetInt32(in + 1440);
    event.LineCount = GetInt32(in + 1444);
    for (std::size_t i = 0; i < event.Schedules.size(); ++i)
        event.Schedules[i] = GetSchedule(in + kSchedulesOffset + tSchedule::kImageSize * i);
    event.ScheduleKind = static_cast<korvane::ScheduleKind>(in[1544]);
    return event;
}

TSchEvent TSchEvent::FromFileRecord(std::span<const std::uint8_t, kImageSize> bytes)
{
    TSchEvent event = FromImage(bytes);
    for (tIniLine& line : event.Lines)
        line.Recording = false;
    return event;
}

} // namespace korvane

// The byte images of the event records: explicit little-endian fields at the
// offsets of SchRecordLayout.h, so that the schedule file is the same on
// every compiler and word size.
#include "schedule/SchEvent.h"

#include "platform/LittleEndian.h"
#include "schedule/SchRecordLayout.h"

#include <cstring>

namespace korvane {
namespace {

namespace layout = schrecord;

// The size checks tie this file's records to the layout header, so a change to either side fails
// the build instead of shifting every record in the schedule file.
static_assert(TSchEvent::kImageSize == layout::kSize);
static_assert(tSchedule::kImageSize == layout::kScheduleSize);

// The enumeration's stored byte is written as it stands, so a value outside the enumeration that
// came in from a file goes back out unchanged.
template <typename Enum>
std::uint8_t EnumByte(Enum value)
{
    return static_cast<std::uint8_t>(value);
}

// All N bytes of the field are copied, including whatever follows the text, and no terminator is
// added or checked.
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

// Only the four fields are written; the gaps (bytes 1 to 7 and 25 to 31 of the 32) keep the zeros
// of the value-initialised image.
void PutSchedule(std::uint8_t* out, const tSchedule& schedule)
{
    out[layout::kScheduleEnabled] = schedule.Enabled;
    PutDouble(out + layout::kScheduleStart, schedule.Start);
    PutDouble(out + layout::kSchedulePeriod, schedule.Period);
    out[layout::kSchedulePeriodType] = EnumByte(schedule.PeriodType);
}

tSchedule GetSchedule(const std::uint8_t* in)
{
    tSchedule schedule;
    // Any nonzero byte reads as true, so a record holding 2 here is written back as 1.
    schedule.Enabled = in[layout::kScheduleEnabled] != 0;
    schedule.Start = GetDouble(in + layout::kScheduleStart);
    schedule.Period = GetDouble(in + layout::kSchedulePeriod);
    // The byte is kept even when it names no TimeUnit; Defect() reports such a value.
    schedule.PeriodType = static_cast<TimeUnit>(in[layout::kSchedulePeriodType]);
    return schedule;
}

std::span<std::uint8_t, tIniLine::kImageSize> LineSlot(std::uint8_t* record, std::size_t i)
{
    return std::span<std::uint8_t, tIniLine::kImageSize>(record + layout::kLines + tIniLine::kImageSize * i,
                                                         tIniLine::kImageSize);
}

std::span<const std::uint8_t, tIniLine::kImageSize> LineSlot(const std::uint8_t* record, std::size_t i)
{
    return std::span<const std::uint8_t, tIniLine::kImageSize>(record + layout::kLines + tIniLine::kImageSize * i,
                                                               tIniLine::kImageSize);
}

} // namespace

TSchEvent::Image TSchEvent::ToImage() const
{
    // Value-initialised, so every gap between fields is zero, as the layout requires.
    Image image{};
    std::uint8_t* out = image.data();
    PutText(out + layout::kName, Name);
    out[layout::kEndDateEnabled] = EndDateEnabled;
    PutDouble(out + layout::kEndDate, EndDate);
    PutDouble(out + layout::kEndTime, EndTime);
    PutDouble(out + layout::kDuration, Duration);
    out[layout::kDurationType] = EnumByte(DurationType);
    out[layout::kStopCondition] = EnumByte(StopCondition);
    PutDouble(out + layout::kLastEvent, LastEvent);
    // Every slot of Lines is written, not just the first LineCount, so FromImage restores the
    // unused entries as well.
    for (std::size_t i = 0; i < Lines.size(); ++i)
        Lines[i].ToImage(LineSlot(out, i));
    PutInt32(out + layout::kLineIndex, LineIndex);
    PutInt32(out + layout::kLineCount, LineCount);
    for (std::size_t i = 0; i < Schedules.size(); ++i)
        PutSchedule(out + layout::kSchedules + layout::kScheduleSize * i, Schedules[i]);
    out[layout::kScheduleKind] = EnumByte(ScheduleKind);
    return image;
}

TSchEvent TSchEvent::FromImage(std::span<const std::uint8_t, kImageSize> bytes)
{
    const std::uint8_t* in = bytes.data();
    // Every one of the thirteen fields is assigned below, so skipping the defaults and the clock
    // read leaves nothing unset.
    TSchEvent event{Unfilled{}};
    GetText(event.Name, in + layout::kName);
    event.EndDateEnabled = in[layout::kEndDateEnabled] != 0;
    event.EndDate = GetDouble(in + layout::kEndDate);
    event.EndTime = GetDouble(in + layout::kEndTime);
    event.Duration = GetDouble(in + layout::kDuration);
    event.DurationType = static_cast<TimeUnit>(in[layout::kDurationType]);
    event.StopCondition = static_cast<korvane::StopCondition>(in[layout::kStopCondition]);
    event.LastEvent = GetDouble(in + layout::kLastEvent);
    for (std::size_t i = 0; i < event.Lines.size(); ++i)
        event.Lines[i] = tIniLine::FromImage(LineSlot(in, i));
    // Both counts are taken as stored; DrivenLine yields null when LineIndex names no valid entry.
    event.LineIndex = GetInt32(in + layout::kLineIndex);
    event.LineCount = GetInt32(in + layout::kLineCount);
    for (std::size_t i = 0; i < event.Schedules.size(); ++i)
        event.Schedules[i] = GetSchedule(in + layout::kSchedules + layout::kScheduleSize * i);
    event.ScheduleKind = static_cast<korvane::ScheduleKind>(in[layout::kScheduleKind]);
    return event;
}

TSchEvent TSchEvent::FromFileRecord(std::span<const std::uint8_t, kImageSize> bytes)
{
    // With every Recording flag false, the next UpdateState sees a change for an active event,
    // stamps LastEvent and reports it.
    TSchEvent event = FromImage(bytes);
    for (tIniLine& line : event.Lines)
        line.Recording = false;
    return event;
}

} // namespace korvane

#pragma once

#include "loggerconfig/IniLine.h"
#include "platform/DateTime.h"
#include "platform/FixedText.h"
#include "schedule/DateTimeFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// Enumerations are stored as single bytes. A record read from a file may hold
// any byte value, so the fields keep it as it is; Defect() tells.
enum class ScheduleKind : std::uint8_t { Never = 0, Daily = 1, Periodic = 2 };
enum class StopCondition : std::uint8_t { NoEndTime = 0, Time = 1, Duration = 2 };
enum class TimeUnit : std::uint8_t { Seconds = 0, Minutes = 1, Hours = 2, Days = 3, Months = 4, Years = 5 };

// One schedule of an event: a 32-byte record.
struct tSchedule {
    static constexpr std::size_t kImageSize = 32;

    bool Enabled = false;
    SerialDateTime Start = 0;
    double Period = 1.0;
    TimeUnit PeriodType = TimeUnit::Hours;

    bool operator==(const tSchedule&) const = default;
};

// A scheduled event: which logger line to switch on, by which schedule, and
// when each run stops. Its 1552-byte image is the record of the schedule file.
class TSchEvent {
public:
    static constexpr std::size_t kImageSize = 1552;
    using Image = std::array<std::uint8_t, kImageSize>;

    // Copies the first `lineCount` (0 to 24) records of `lines`, which may be
    // null, and reads the clock for the defaults.
    explicit TSchEvent(const tIniLine* lines = nullptr, int lineCount = 0);

    Image ToImage() const;
    // The record exactly as the bytes hold it.
    static TSchEvent FromImage(std::span<const std::uint8_t, kImageSize> bytes);
    // A record read from the schedule file: as FromImage, but no line is
    // recording yet, so that an active event switches on at the next tick.
    static TSchEvent FromFileRecord(std::span<const std::uint8_t, kImageSize> bytes);

    // The occurrence in force at `now` (next false) or the first one after
    // it (next true); 0 for none.
    SerialDateTime GetEventTime(SerialDateTime now, bool next) const;
    // Whether the driven line should be recording at `now`.
    bool IsActive(SerialDateTime now) const;
    // With stop condition Duration, the end of the run that began at
    // `occurrence`; IsActive holds before it.
    SerialDateTime RunEndOf(SerialDateTime occurrence) const;
    // One scheduler tick: evaluates the event at `now` (or switches it off
    // when `suspend` is set), stores the outcome in the driven line and
    // returns whether its Recording flag changed.
    bool UpdateState(bool suspend, SerialDateTime now);

    // The list texts of the event.
    std::string ChannelText() const;
    std::string StatusText() const;
    std::string LastEventText(const DateTimeFormat& format) const;
    std::string NextEventText(const DateTimeFormat& format, SerialDateTime now) const;

    // The line this event drives, Lines[LineIndex]; null when LineIndex does
    // not name a valid entry.
    const tIniLine* DrivenLine() const;

    // A record read from a file may hold values the program never writes.
    // Such an event has no occurrence, is never active and never switches
    // its line on; this names the first bad field, or is empty for a sound
    // event. The value is a property of the record, so a caller can report
    // it once when the event enters the list rather than on every tick.
    std::optional<std::string> Defect() const;
    // How the window and korvanectl report such an event, shown as `name`.
    static std::string DefectReport(std::string_view name, std::string_view defect);

    std::array<char, 50> Name;
    bool EndDateEnabled;
    SerialDateTime EndDate;      // whole day: the last day of the event
    SerialDateTime EndTime;      // time of day: the stop time for StopCondition::Time
    double Duration;             // in DurationType units, for StopCondition::Duration
    TimeUnit DurationType;
    korvane::StopCondition StopCondition;
    SerialDateTime LastEvent;    // when the line was last switched on; 0 for never
    std::array<tIniLine, kMaxLines> Lines;
    std::int32_t LineIndex;
    std::int32_t LineCount;
    std::array<tSchedule, 3> Schedules;   // indexed by ScheduleKind
    korvane::ScheduleKind ScheduleKind;

private:
    // A record about to be filled field by field from its image: no
    // defaults, no clock read.
    struct Unfilled {};
    explicit TSchEvent(Unfilled) {}

    tIniLine* DrivenLineSlot();
    bool FindDefect(std::string* message) const;
};

} // namespace korvane

#pragma once

#include "loggerconfig/IniLine.h"

#include <cstddef>

// The event record of data.sch, 1552 bytes, little-endian, the file holding
// nothing but these records one after the other. Gaps are written as zero
// and ignored when read. Doubles are IEEE 754 binary64 serial date-times
// (days since 1899-12-30) or amounts.
namespace korvane::schrecord {

inline constexpr std::size_t kName = 0;            // 50 bytes of text, zero-padded
inline constexpr std::size_t kEndDateEnabled = 50; // 1 byte, 0 or 1
inline constexpr std::size_t kEndDate = 56;        // double
inline constexpr std::size_t kEndTime = 64;        // double
inline constexpr std::size_t kDuration = 72;       // double
inline constexpr std::size_t kDurationType = 80;   // 1 byte, TimeUnit
inline constexpr std::size_t kStopCondition = 81;  // 1 byte, StopCondition
inline constexpr std::size_t kLastEvent = 88;      // double, 0 for never
inline constexpr std::size_t kLines = 96;          // 24 line records of tIniLine::kImageSize bytes
inline constexpr std::size_t kLineIndex = 1440;    // int32
inline constexpr std::size_t kLineCount = 1444;    // int32
inline constexpr std::size_t kSchedules = 1448;    // 3 schedule records of 32 bytes, by ScheduleKind
inline constexpr std::size_t kScheduleKind = 1544; // 1 byte, ScheduleKind
inline constexpr std::size_t kSize = 1552;

// The schedule record, 32 bytes, inside the event record.
inline constexpr std::size_t kScheduleEnabled = 0;    // 1 byte, 0 or 1
inline constexpr std::size_t kScheduleStart = 8;      // double
inline constexpr std::size_t kSchedulePeriod = 16;    // double
inline constexpr std::size_t kSchedulePeriodType = 24; // 1 byte, TimeUnit
inline constexpr std::size_t kScheduleSize = 32;

static_assert(kLines + kMaxLines * tIniLine::kImageSize == kLineIndex, "the line records end at LineIndex");
static_assert(kSchedules + 3 * kScheduleSize == kScheduleKind, "the schedule records end at ScheduleKind");

} // namespace korvane::schrecord

/*
 * Tests the fixed-layout byte image of TSchEvent that ToImage writes and that FromImage and
 * FromFileRecord read back. The helpers decode little-endian integers, doubles and raw bytes at a
 * given offset, so each check names a field by its position. kGaps lists padding ranges that must
 * be zero when written and are ignored when read. The tests cover a freshly built event under a
 * manual clock, a copied line table, every field with a round trip, full-width texts, and a file
 * record that loads with Recording cleared.
 */
#include "Lines.h"
#include "ScheduleTestSupport.h"

#include "platform/Clock.h"
#include "platform/Error.h"
#include "schedule/SchEvent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace korvane;
using korvane::test::At;
using korvane::test::MakeLine;

namespace {

// Builds the value least significant byte first: the loop runs from byte 3 down to byte 0,
// shifting each earlier byte up, so the bytes 04 03 02 01 give 0x01020304. The cast back to signed
// makes FE FF FF FF read as -2.
std::int32_t Int32At(const TSchEvent::Image& image, std::size_t offset)
{
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = bits << 8 | image[offset + i];
    return static_cast<std::int32_t>(bits);
}

// Assembles eight bytes the same way, and bit_cast reinterprets the bit pattern as a double, so
// stored values compare exactly rather than through a numeric conversion.
double DoubleAt(const TSchEvent::Image& image, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | image[offset + i];
    return std::bit_cast<double>(bits);
}

// Keeps embedded zero bytes in the string, so padding and unterminated texts compare byte for
// byte.
std::string BytesAt(const TSchEvent::Image& image, std::size_t offset, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(image.data()) + offset, size);
}

// The byte ranges that carry nothing.
const std::vector<std::pair<std::size_t, std::size_t>> kGaps = {
    {51, 5}, {82, 6}, {1449, 7}, {1473, 7}, {1481, 7}, {1505, 7}, {1513, 7}, {1537, 7}, {1545, 7},
};

} // namespace

TEST(SchEventImage, FreshEventWithoutLinesHasTheConstructedValuesAtTheirOffsets)
{
    const SerialDateTime now = At("2024-03-10 08:30:15.250");
    ManualClock clock(now);
    // The clock is installed before TSchEvent() is built, because the expected Start, EndDate and
    // EndTime values below all derive from this fixed now.
    ScopedClock scoped(clock);
    const TSchEvent::Image image = TSchEvent().ToImage();

    // 96 header bytes plus 24 line records of 56 bytes reach 1440, LineIndex and LineCount reach
    // 1448, three 32-byte schedule records reach 1544, and ScheduleKind plus 7 padding bytes end
    // at 1552.
    EXPECT_EQ(image.size(), 1552u);
    // Name takes the first 50 bytes, with zeros after its text.
    EXPECT_EQ(BytesAt(image, 0, 50), std::string("New Event") + std::string(41, '\0'));

    const std::pair<std::size_t, std::uint8_t> bytes[] = {
        {50, 0},                          // EndDateEnabled
        {80, 3},                          // DurationType Days
        {81, 0},                          // StopCondition No End Time
        {1448, 0}, {1480, 1}, {1512, 1},  // Enabled of the three schedules
        {1472, 2}, {1504, 3}, {1536, 2},  // PeriodType of the three schedules
        {1544, 1},                        // ScheduleKind Daily
    };
    for (const auto& [offset, value] : bytes)
        EXPECT_EQ(image[offset], value) << "offset " << offset;

    // EndDate holds the whole-day part of now and EndTime the remainder, so together they add back
    // to now.
    const std::pair<std::size_t, double> doubles[] = {
        {56, 45361.0},                    // EndDate: today
        {64, now - 45361.0},              // EndTime: the time of day
        {72, 1.0},                        // Duration
        {88, 0.0},                        // LastEvent
        {1456, now}, {1488, now}, {1520, now},  // Start of the three schedules
        {1464, 1.0}, {1496, 1.0}, {1528, 1.0},  // Period of the three schedules
    };
    for (const auto& [offset, value] : doubles)
        EXPECT_EQ(DoubleAt(image, offset), value) << "offset " << offset;

    EXPECT_EQ(Int32At(image, 1440), 0); // LineIndex
    EXPECT_EQ(Int32At(image, 1444), 0); // LineCount
    // An event built without lines leaves all 24 line records as zeros.
    EXPECT_EQ(BytesAt(image, 96, 1344), std::string(1344, '\0')) << "24 constructed line records";
    for (const auto& [offset, size] : kGaps)
        EXPECT_EQ(BytesAt(image, offset, size), std::string(size, '\0')) << "gap at " << offset;
}

TEST(SchEventImage, LineTableIsCopiedToTheFrontAndTheRestKeepsConstructedValues)
{
    std::vector<tIniLine> table;
    // Recording is on for odd indices and the modes cycle through 0, 1 and 2, so the five records
    // differ from each other and from a default line.
    for (int i = 0; i < 5; ++i)
        table.push_back(MakeLine(i, "Channel " + std::to_string(i), i % 2 == 1, static_cast<LineMode>(i % 3)));
    const TSchEvent event(table.data(), 5);
    const TSchEvent::Image image = event.ToImage();

    EXPECT_EQ(Int32At(image, 1444), 5);
    for (std::size_t i = 0; i < 24; ++i) {
        const tIniLine::Image expected = i < 5 ? table[i].ToImage() : tIniLine{}.ToImage();
        EXPECT_EQ(BytesAt(image, 96 + 56 * i, 56),
                  std::string(reinterpret_cast<const char*>(expected.data()), expected.size()))
            << "line " << i;
    }
    EXPECT_EQ(DoubleAt(image, 1456), event.Schedules[0].Start);
    // A count above the 24 slots, and a negative count with a null table, must both throw Error.
    EXPECT_THROW(TSchEvent(table.data(), 25), Error);
    EXPECT_THROW(TSchEvent(nullptr, -1), Error);
}

TEST(SchEventImage, EveryFieldIsLittleEndianAtItsOffsetAndRoundTrips)
{
    TSchEvent event(nullptr, 0);
    SetFixedText(event.Name, "Morning news");
    event.EndDateEnabled = true;
    event.EndDate = 45363.0;
    event.EndTime = 0.5;
    event.Duration = -2.75;
    event.DurationType = TimeUnit::Months;
    event.StopCondition = StopCondition::Duration;
    event.LastEvent = At("2024-03-09 22:00:00.125");
    for (int i = 0; i < 24; ++i)
        event.Lines[i] = MakeLine(i, "Line " + std::to_string(i), i == 7, static_cast<LineMode>(i % 3));
    // A value with four distinct bytes makes the byte order visible in the image.
    event.LineIndex = 0x01020304;
    event.LineCount = -2;
    event.Schedules[2] = {true, At("2024-01-15 10:00"), 2.5, TimeUnit::Years};
    event.ScheduleKind = ScheduleKind::Periodic;

    const TSchEvent::Image image = event.ToImage();
    EXPECT_EQ(BytesAt(image, 1440, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(BytesAt(image, 1444, 4), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(BytesAt(image, 56, 8), std::string("\0\0\0\0\x60\x26\xE6\x40", 8)); // 45363.0
    EXPECT_EQ(BytesAt(image, 64, 8), std::string("\0\0\0\0\0\0\xE0\x3F", 8));     // 0.5
    EXPECT_EQ(image[50], 1);
    // Enum fields take one byte holding the enumerator's value, which the test expects to be 4 for
    // Months here and 2 for StopCondition::Duration at 81.
    EXPECT_EQ(image[80], 4);
    EXPECT_EQ(image[81], 2);
    EXPECT_EQ(DoubleAt(image, 72), -2.75);
    EXPECT_EQ(DoubleAt(image, 88), event.LastEvent);
    // The last record starts at 1384: Index in its first 4 bytes, ChannelName from +4, Recording
    // at +54 and Mode at +55, which ends exactly at LineIndex's offset 1440.
    EXPECT_EQ(Int32At(image, 96 + 56 * 23), 23);                                   // Lines[23].Index
    EXPECT_EQ(BytesAt(image, 96 + 56 * 23 + 4, 8), std::string("Line 23\0", 8));   // its ChannelName
    EXPECT_EQ(image[96 + 56 * 7 + 54], 1);                                         // Lines[7].Recording
    EXPECT_EQ(image[96 + 56 * 23 + 55], 2);                                        // Lines[23].Mode, the last byte
    EXPECT_EQ(image[1512], 1);
    EXPECT_EQ(DoubleAt(image, 1520), event.Schedules[2].Start);
    EXPECT_EQ(DoubleAt(image, 1528), 2.5);
    EXPECT_EQ(image[1536], 5);
    EXPECT_EQ(image[1544], 2);
    for (const auto& [offset, size] : kGaps)
        EXPECT_EQ(BytesAt(image, offset, size), std::string(size, '\0')) << "gap at " << offset;

    // Gap bytes in a stored record are ignored; the rest comes back unchanged.
    TSchEvent::Image stored = image;
    // Filling the gaps with 0xAB shows that FromImage ignores them; re-encoding writes zeros
    // again, so back.ToImage() must equal the original image.
    for (const auto& [offset, size] : kGaps)
        std::memset(stored.data() + offset, 0xAB, size);
    const TSchEvent back = TSchEvent::FromImage(stored);
    EXPECT_EQ(back.ToImage(), image);
    EXPECT_EQ(back.Lines, event.Lines);
    EXPECT_EQ(back.Schedules, event.Schedules);
    EXPECT_EQ(back.LineIndex, event.LineIndex);
    EXPECT_EQ(back.LastEvent, event.LastEvent);
}

TEST(SchEventImage, FullWidthTextsHaveNoZeroAndReadingStopsAtTheFieldEnd)
{
    const std::string fifty(50, 'N');
    TSchEvent event(nullptr, 0);
    // Text longer than the 50-byte field is cut to 50 bytes, and no terminating zero is stored.
    SetFixedText(event.Name, fifty + "overflow");
    event.EndDateEnabled = true;
    event.Lines[0] = MakeLine(0, std::string(50, 'C'), true, LineMode::Continuous);

    const TSchEvent::Image image = event.ToImage();
    // Byte 50 is EndDateEnabled, so no zero follows the full name; reading must stop at the
    // field's end.
    EXPECT_EQ(BytesAt(image, 0, 51), fifty + "\x01");
    // The 50-byte ChannelName runs directly into Recording (1) and Mode (2, Continuous).
    EXPECT_EQ(BytesAt(image, 96 + 4, 52), std::string(50, 'C') + "\x01\x02");

    const TSchEvent back = TSchEvent::FromImage(image);
    EXPECT_EQ(GetFixedText(back.Name), fifty);
    EXPECT_EQ(GetFixedText(back.Lines[0].ChannelName), std::string(50, 'C'));
    EXPECT_EQ(tIniLine::FromImage(event.Lines[0].ToImage()), event.Lines[0]);
}

TEST(SchEventImage, FileRecordComesInWithNoLineRecording)
{
    TSchEvent event(nullptr, 0);
    for (int i = 0; i < 24; ++i)
        event.Lines[i] = MakeLine(i, "L", true, LineMode::Vox);
    const TSchEvent::Image image = event.ToImage();

    const TSchEvent exact = TSchEvent::FromImage(image);
    // FromFileRecord clears every line's Recording but keeps its Mode, while FromImage keeps both.
    const TSchEvent loaded = TSchEvent::FromFileRecord(image);
    for (int i = 0; i < 24; ++i) {
        EXPECT_TRUE(exact.Lines[i].Recording) << i;
        EXPECT_FALSE(loaded.Lines[i].Recording) << i;
        EXPECT_EQ(loaded.Lines[i].Mode, LineMode::Vox) << i;
    }
}

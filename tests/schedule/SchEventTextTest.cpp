/*
 * Tests the text shown for dates and events: FormatDateTime with regional date and time patterns,
 * and TSchEvent's ChannelText, StatusText, LastEventText and NextEventText. Each test is
 * table-driven, pairing an input with the exact expected string. The next-event cases reuse one
 * event under a manual clock fixed at 07:00. Before each check they rewrite only the schedule slot
 * that the chosen ScheduleKind selects.
 */
#include "ScheduleTestSupport.h"

#include "platform/Clock.h"
#include "schedule/SchEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace korvane;
using korvane::test::At;

namespace {

// A day-first, 24-hour format and a month-first, 12-hour format with an AM/PM marker.
const DateTimeFormat kGerman{"dd.MM.yyyy", "HH:mm:ss"};
const DateTimeFormat kUs{"M/d/yyyy", "h:mm:ss AP"};

} // namespace

TEST(DateTimeFormat, PatternsOfTheRegionalSettings)
{
    struct Case {
        SerialDateTime value;
        DateTimeFormat format;
        std::string text;
    };
    // Summing fractions of a day can miss exact 08:00 slightly; nextafter toward zero then gives a
    // value just below it, which must still show 08:00:00.
    const SerialDateTime eight = 45361 + 8 * (1.0 / 24); // a computed 08:00
    // A value within half a millisecond of midnight shows the next day, while .999 at 08:00 shows
    // 08:00:00, so seconds are never rounded up from milliseconds. Quoted text is copied
    // literally, and '' gives one quote. The third and fourth fields supply AM/PM designators, the
    // 't' token prints nothing, and 1e7 and NaN give an empty string.
    const Case cases[] = {
        {At("2024-03-10 08:00"), kGerman, "10.03.2024 08:00:00"},
        {At("2024-03-10"), kGerman, "10.03.2024 00:00:00"},
        {std::nextafter(eight, 0.0), kGerman, "10.03.2024 08:00:00"},
        {At("2024-03-10 23:59:59.999") + 0.6 / 86400000, kGerman, "11.03.2024 00:00:00"},
        {At("2024-03-10 08:00:00.999"), kGerman, "10.03.2024 08:00:00"}, // no milliseconds shown
        {At("2024-03-10 08:00"), kUs, "3/10/2024 8:00:00 AM"},
        {At("2024-03-10"), kUs, "3/10/2024 12:00:00 AM"},
        {At("2024-03-10 12:00"), kUs, "3/10/2024 12:00:00 PM"},
        {At("2024-11-05 13:05:09"), kUs, "11/5/2024 1:05:09 PM"},
        {At("2024-11-05 13:05:09"), {"yy-MM-dd", "hh:mm:ss ap"}, "24-11-05 01:05:09 pm"},
        {At("2024-11-05 13:05:09"), {"d/M/yy", "AP h:m:s", "vorm.", "nachm."}, "5/11/24 nachm. 1:5:9"},
        {At("2024-11-05 13:05:09"), {"yyyy'年'M'月'd'日'", "H'h'mm''ss"}, "2024年11月5日 13h05'09"},
        {At("2024-11-05 13:05:09"), {"dd.MM.yyyy", "HH:mm:ss t"}, "05.11.2024 13:05:09"},
        {At("0001-01-01 00:00"), kGerman, "01.01.0001 00:00:00"},
        {At("9999-12-31 23:59:59"), kGerman, "31.12.9999 23:59:59"},
        {1e7, kGerman, ""},
        {std::numeric_limits<double>::quiet_NaN(), kGerman, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.value, c.format), c.text) << c.format.datePattern << ' ' << c.format.timePattern;
}

TEST(SchEventText, ChannelAndStatusReadTheDrivenLine)
{
    tIniLine lines[3];
    for (int i = 0; i < 3; ++i)
        lines[i].Index = i;
    // 52 characters go into a 50-byte field; only the first 50 are read back.
    SetFixedText(lines[1].ChannelName, std::string(50, 'x') + "yz");
    SetFixedText(lines[2].ChannelName, "Studio B");
    lines[1].Recording = true; // as the table stands; the event's own copy decides
    TSchEvent event(lines, 3);

    struct Case {
        int lineIndex;
        bool recording;
        std::string channel;
        std::string status;
    };
    // Index 3 sets Recording in slot 3, yet the expected texts are empty and Idle, because only
    // the three copied lines count; -1 is outside too.
    const Case cases[] = {
        {0, false, "", "Idle"},
        {1, true, std::string(50, 'x'), "Recording"},
        {2, false, "Studio B", "Idle"},
        {2, true, "Studio B", "Recording"},
        {3, true, "", "Idle"},  // outside the event's lines
        {-1, true, "", "Idle"},
    };
    for (const Case& c : cases) {
        event.LineIndex = c.lineIndex;
        // The guard keeps the write inside the 24-slot array.
        if (c.lineIndex >= 0 && c.lineIndex < 24)
            event.Lines[c.lineIndex].Recording = c.recording;
        EXPECT_EQ(event.ChannelText(), c.channel) << c.lineIndex;
        EXPECT_EQ(event.StatusText(), c.status) << c.lineIndex;
    }
}

TEST(SchEventText, LastAndNextEvent)
{
    ManualClock clock(At("2024-03-10 07:00"));
    ScopedClock scoped(clock);
    tIniLine line;
    TSchEvent event(&line, 1);
    // LastEvent is 0 on a new event, which reads as Never.
    EXPECT_EQ(event.LastEventText(kGerman), "Never");
    event.LastEvent = 45361 + 8 * (1.0 / 24);
    EXPECT_EQ(event.LastEventText(kGerman), "10.03.2024 08:00:00");
    EXPECT_EQ(event.LastEventText(kUs), "3/10/2024 8:00:00 AM");

    struct Case {
        const char* name;
        ScheduleKind kind;
        const char* start;
        double period;
        TimeUnit unit;
        bool endDateEnabled;
        std::string next;
    };
    // At 07:00 a daily 08:00 start is still due today. A midnight start is next due at the
    // following midnight. With the end date on the 10th enabled, that day's 08:00 run is Never.
    // Kind Never and period 0 both give Never, and a start still in the future is itself the next
    // event.
    const Case cases[] = {
        {"daily 08:00", ScheduleKind::Daily, "2024-03-10 08:00", 1, TimeUnit::Days, false, "10.03.2024 08:00:00"},
        {"daily at midnight", ScheduleKind::Daily, "2024-03-09 00:00", 1, TimeUnit::Days, false,
         "11.03.2024 00:00:00"},
        {"next beyond the end day", ScheduleKind::Daily, "2024-03-08 08:00", 1, TimeUnit::Days, true, "Never"},
        {"kind Never", ScheduleKind::Never, "2024-03-10 08:00", 1, TimeUnit::Days, false, "Never"},
        {"period 0", ScheduleKind::Daily, "2024-03-10 08:00", 0, TimeUnit::Days, false, "Never"},
        {"monthly, start in the future", ScheduleKind::Periodic, "2024-05-20 09:30", 1, TimeUnit::Months, false,
         "20.05.2024 09:30:00"},
    };
    for (const Case& c : cases) {
        event.ScheduleKind = c.kind;
        // The schedule is indexed by the kind's value, so each case writes the slot that the event
        // reads.
        tSchedule& schedule = event.Schedules[static_cast<std::size_t>(c.kind)];
        schedule.Start = At(c.start);
        schedule.Period = c.period;
        schedule.PeriodType = c.unit;
        event.EndDateEnabled = c.endDateEnabled;
        // The end date is set again on every pass, since the same event carries over between
        // cases.
        event.EndDate = At("2024-03-10");
        EXPECT_EQ(event.NextEventText(kGerman, clock.Now()), c.next) << c.name;
    }
}

/*
 * Runs korvanectl's events command as a separate process on schedule files built by the test
 * support, and compares its JSON and table output with what the same records give when evaluated
 * in-process. Each test turns Schedule descriptions into TSchEvent records with ListedEvent,
 * writes them with WriteSchedule into a TempDir and calls Events with a fixed --at moment, so no
 * result depends on the clock. Moments are passed both as local date-time text and as a serial
 * printed with %.17g. SameDouble then demands that both forms parse to the same bits.
 */
#include "CliRunner.h"
#include "ScheduleTestSupport.h"
#include "TempDir.h"

#include "schedule/ScheduleFile.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// The event of `s` on line 3, as korvanectl lists it.
std::unique_ptr<TSchEvent> ListedEvent(const Schedule& s)
{
    auto event = std::make_unique<TSchEvent>(MakeEvent(s));
    event->LineIndex = 2;
    return event;
}

// Each call names its own schedule file with --schedule, ahead of the subcommand and the test's
// extra arguments.
CliResult Events(const fs::path& schedule, const QStringList& more)
{
    return RunCli(QStringList{"--schedule", Arg(schedule), "events"} + more);
}

// "2024-03-10T08:00:00.250" as the test support writes it.
SerialDateTime AtArg(std::string moment)
{
    // Index 10 is the 'T' after the ten characters of "2024-03-10", so "2024-03-10T08:00:00.250"
    // becomes "2024-03-10 08:00:00.250", the form At takes; every probe is long enough to have
    // that index.
    moment[10] = ' ';
    return At(moment);
}

bool SameDouble(double a, double b)
{
    // Comparing bit patterns rather than with == makes a rounding difference in the last bit fail,
    // and tells 0.0 from -0.0.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The evaluation cases of the schedule tests, asked of the command line.
TEST(KorvanectlEvents, AgreesWithTheEvaluationAtItsEdgeCases)
{
    // Short names that keep each row of the case table on a few lines.
    constexpr auto Periodic = ScheduleKind::Periodic;
    constexpr auto Time = StopCondition::Time;
    constexpr auto Duration = StopCondition::Duration;
    // One moment to ask about, with the expected Show texts of the current and next occurrence
    // ("none" where there is no such time) and whether the line should be on.
    struct Probe {
        const char* at;
        const char* current;
        const char* next;
        bool active;
    };
    // Probes sit on the edges of each rule. For example, "every 30 minutes for 10" at 10:10:00 is
    // off, because the 10:00 run lasts 10 minutes and its end is excluded, and on again at 10:31
    // in the 10:30 run. The 2-minute rule started in 2000 checks that 00:20:59.999 is still on
    // after 24 years of periods and 00:21:00 is not. End times and end dates are likewise probed
    // just before and exactly at the bound.
    const std::vector<std::pair<Schedule, std::vector<Probe>>> cases{
        {{"daily 08:00"},
         {{"2024-03-10T07:59:00", "none", "2024-03-10 08:00:00", false},
          {"2024-03-10T08:00:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-11T07:00:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true}}},
        {{.name = "daily 08:00 until 12:00", .stop = Time, .endTime = "12:00"},
         {{"2024-03-10T11:59:59", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true},
          {"2024-03-10T12:00:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-11T00:00:00", "2024-03-10 08:00:00", "2024-03-11 08:00:00", true}}},
        {{.name = "every 4 hours until 12:00", .kind = Periodic, .period = 4, .unit = TimeUnit::Hours, .stop = Time, .endTime = "12:00"},
         {{"2024-03-10T13:00:00", "2024-03-10 12:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-10T17:00:00", "2024-03-11 08:00:00", "2024-03-11 08:00:00", false},
          {"2024-03-11T01:00:00", "2024-03-11 00:00:00", "2024-03-11 04:00:00", true}}},
        {{"every 30 minutes for 10", Periodic, "2024-03-10 10:00", 30, TimeUnit::Minutes, Duration, "00:00", 10,
          TimeUnit::Minutes},
         {{"2024-03-10T10:05:00", "2024-03-10 10:00:00", "2024-03-10 10:30:00", true},
          {"2024-03-10T10:10:00", "2024-03-10 10:00:00", "2024-03-10 10:30:00", false},
          {"2024-03-10T10:31:00", "2024-03-10 10:30:00", "2024-03-10 11:00:00", true}}},
        {{"every 2 minutes for 1, 24 years on", Periodic, "2000-01-01 10:00", 2, TimeUnit::Minutes, Duration, "00:00",
          1, TimeUnit::Minutes},
         {{"2024-03-10T00:20:59.999", "2024-03-10 00:20:00", "2024-03-10 00:22:00", true},
          {"2024-03-10T00:21:00", "2024-03-10 00:20:00", "2024-03-10 00:22:00", false}}},
        {{"monthly for 1 hour", Periodic, "2024-01-15 10:00", 1, TimeUnit::Months, Duration, "00:00", 1,
          TimeUnit::Hours},
         {{"2024-01-01T00:00:00", "2024-01-15 10:00:00", "2024-01-15 10:00:00", true},
          {"2024-02-01T00:00:00", "2024-02-15 10:00:00", "2024-03-15 10:00:00", true},
          {"2024-12-15T10:30:00", "2024-12-15 10:00:00", "2025-01-15 10:00:00", true}}},
        {{.name = "daily for 2 hours until 12 March", .stop = Duration, .duration = 2, .durationType = TimeUnit::Hours,
          .endDate = "2024-03-12"},
         {{"2024-03-11T09:00:00", "2024-03-11 08:00:00", "none", true},
          {"2024-03-12T08:00:00", "none", "none", false}}},
        {{.name = "daily 22:00 for 4 hours until 12 March", .start = "2024-03-10 22:00", .stop = Duration, .duration = 4,
          .durationType = TimeUnit::Hours, .endDate = "2024-03-12"},
         {{"2024-03-12T01:59:59", "2024-03-11 22:00:00", "none", true},
          {"2024-03-12T02:00:00", "2024-03-11 22:00:00", "none", false}}},
        {{"never", ScheduleKind::Never}, {{"2024-03-11T09:00:00", "none", "none", false}}},
    };

    // All cases go into one file, so the listing's entry i is expected to be case i, in file
    // order.
    TempDir dir;
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (const auto& [schedule, probes] : cases)
        events.push_back(ListedEvent(schedule));
    WriteSchedule(dir / "data.sch", events);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TSchEvent& event = *events[i];
        for (const Probe& probe : cases[i].second) {
            // The expected moment is computed in-process from the same text the command receives.
            const SerialDateTime now = AtArg(probe.at);
            char serial[32];
            // 17 significant digits are enough for a double to parse back to the same value, so
            // the serial argument names exactly `now`.
            std::snprintf(serial, sizeof serial, "%.17g", now);
            // The local date-time and the serial number name the same moment.
            for (const QString& at : {QString(probe.at), QString(serial)}) {
                // The label names the schedule and which form of the moment failed.
                const std::string where = cases[i].first.name + " at " + at.toStdString();
                const CliResult result = Events(dir / "data.sch", {"--json", "--at", at});
                ASSERT_EQ(result.status, 0) << where << "\n" << result.err;
                const QJsonObject listing = JsonOf(result);
                // "at" echoes the moment the command evaluated; equal bits prove the text and the
                // serial parsed alike.
                EXPECT_TRUE(SameDouble(listing["at"].toDouble(), now)) << where;
                // The listing is indexed by file position, so this is the record written for case
                // i.
                const QJsonObject shown = listing["events"].toArray()[static_cast<qsizetype>(i)].toObject();
                ASSERT_EQ(shown["name"].toString().toStdString(), cases[i].first.name);

                // What the evaluation gives, to the last bit, and what it means.
                const double current = shown["current"].toDouble(-1);
                // The fallback of -1 makes a missing or non-numeric key fail the exact comparison
                // below.
                const double next = shown["next"].toDouble(-1);
                // The command must return exactly what GetEventTime gives on the written record:
                // false asks for the current occurrence, true for the next.
                EXPECT_TRUE(SameDouble(current, event.GetEventTime(now, false))) << where;
                EXPECT_TRUE(SameDouble(next, event.GetEventTime(now, true))) << where;
                EXPECT_EQ(Show(current), probe.current) << where;
                EXPECT_EQ(Show(next), probe.next) << where;
                EXPECT_EQ(shown["active"], QJsonValue(probe.active)) << where;
                // next_text says "Never" where next is zero and otherwise shows the same text as
                // Show.
                EXPECT_EQ(shown["next_text"].toString().toStdString(), next == 0 ? "Never" : probe.next) << where;
            }
        }
    }
}

// Names are stored as given and shown as the expected list says. A repeated name gains " 1", " 2",
// and an empty name becomes " 1". Every expected name keeps at most 50 characters, so the second
// 50-x name is unchanged and the second 49-y name gains only a space.
TEST(KorvanectlEvents, LoadsTheFileAsTheWindowDoes)
{
    const std::string x50(50, 'x');
    const std::string y49(49, 'y');
    // Each pair is the stored name and the name the listing is expected to show.
    const std::vector<std::pair<std::string, std::string>> names{
        {"Same", "Same"},   {"Same", "Same 1"}, {"", " 1"},  {"Same", "Same 2"},
        {x50, x50},         {x50, x50},         {y49, y49},  {y49, y49 + " "},
    };
    TempDir dir;
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (const auto& [stored, shown] : names)
        events.push_back(ListedEvent({stored}));
    // Saved while recording, with a last switch-on and a channel of its own.
    events[0]->Lines[2].Recording = true;
    // The stored moment carries 400 ms: last_event must keep it bit for bit, while last_text shows
    // whole seconds.
    events[0]->LastEvent = At("2024-03-09 08:00:00.400");
    // The channel is written into the record's fixed-size text field, and the listing must show
    // it.
    SetFixedText(events[0]->Lines[2].ChannelName, "Studio A");
    WriteSchedule(dir / "data.sch", events);

    // A fixed moment before any 08:00 start keeps the output independent of the clock.
    const CliResult result = Events(dir / "data.sch", {"--json", "--at", "2024-03-10T07:00:00"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QJsonArray shown = JsonOf(result)["events"].toArray();
    // Every record is listed, duplicates included; none is dropped or merged.
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(shown[static_cast<qsizetype>(i)]["name"].toString().toStdString(), names[i].second) << i;

    const QJsonObject first = shown[0].toObject();
    EXPECT_EQ(first["line_index"].toInt(-1), 2);
    EXPECT_EQ(first["section"].toString(), "line03");
    EXPECT_EQ(first["channel"].toString(), "Studio A");
    // kind and stop_condition are listed as raw numbers, as the default Schedule yields them.
    EXPECT_EQ(first["kind"].toInt(-1), 1);
    EXPECT_EQ(first["stop_condition"].toInt(-1), 0);
    EXPECT_TRUE(SameDouble(first["last_event"].toDouble(), At("2024-03-09 08:00:00.400")));
    EXPECT_EQ(first["last_text"].toString(), "2024-03-09 08:00:00");
    // The second record was never switched on, so its last switch-on reads "Never".
    EXPECT_EQ(shown[1]["last_text"].toString(), "Never");
    // A sound record has a JSON null defect.
    EXPECT_TRUE(first["defect"].isNull());
}

TEST(KorvanectlEvents, TableShowsTimeLeftLikeATimerList)
{
    // The LEFT column shows the two largest units of the distance to the next start. From
    // 2024-03-10 08:00:00 to 2024-03-11 12:00:30 is 1 day 4 h 0 min 30 s, so "1 day 4h left". 2
    // min 43 s gives "2min 43s left", a quarter second "250ms left", and a start one day back "1
    // day ago".
    const struct {
        Schedule schedule;
        const char* next;
        const char* left;
    } rows[]{
        {{"In a moment", ScheduleKind::Periodic, "2024-03-10 08:00:00.250"}, "2024-03-10 08:00:00", "250ms left"},
        {{"Soon", ScheduleKind::Periodic, "2024-03-10 08:02:43"}, "2024-03-10 08:02:43", "2min 43s left"},
        {{"Tomorrow", ScheduleKind::Periodic, "2024-03-11 12:00:30"}, "2024-03-11 12:00:30", "1 day 4h left"},
        {{"In two days", ScheduleKind::Periodic, "2024-03-12 08:00"}, "2024-03-12 08:00:00", "2 days left"},
        {{.name = "Backwards", .start = "2024-03-09 08:00", .period = -1}, "2024-03-09 08:00:00", "1 day ago"},
        {{"Not scheduled", ScheduleKind::Never}, "Never", "-"},
    };
    TempDir dir;
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (const auto& row : rows)
        events.push_back(ListedEvent(row.schedule));
    WriteSchedule(dir / "data.sch", events);

    // The table form takes the moment with a space instead of 'T'.
    const CliResult result = Events(dir / "data.sch", {"--at", "2024-03-10 08:00:00"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QStringList lines = QString::fromStdString(result.out).split('\n');
    // Splitting output that ends in a newline yields an empty last element, hence ten.
    ASSERT_EQ(lines.size(), 10) << result.out; // header, 6 rows, blank, footer, end
    // Columns are split on two or more spaces, so cells with single spaces inside, like "2min 43s
    // left" or "Channel 3", stay whole.
    EXPECT_EQ(lines[0].split(QRegularExpression("  +")),
              QStringList({"NAME", "LINE", "CHANNEL", "KIND", "ACTIVE", "NEXT", "LEFT", "MODE", "RUN ENDS"}));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        const bool never = row.schedule.kind == ScheduleKind::Never;
        const bool active = row.schedule.name == "Backwards"; // with no end time
        const QStringList expected{QString::fromStdString(row.schedule.name), "3", "Channel 3",
                                   never ? "Never" : row.schedule.kind == ScheduleKind::Daily ? "Daily" : "Periodic",
                                   active ? "yes" : "no", row.next, row.left, "vox", active ? "never" : "-"};
        EXPECT_EQ(lines[static_cast<qsizetype>(i) + 1].split(QRegularExpression("  +")), expected);
    }
    // The footer counts the events and repeats the moment evaluated.
    EXPECT_EQ(lines[8], "6 events at 2024-03-10 08:00:00.");
}

// While an event is active, the end of its current run: where its line is
// switched off, which a next run that begins at once pushes on. The listing
// adds the mode and that end and changes nothing else.
TEST(KorvanectlEvents, ShowTheModeAndWhenTheCurrentRunEnds)
{
    constexpr auto Periodic = ScheduleKind::Periodic;
    constexpr auto Duration = StopCondition::Duration;
    // runEnds is the JSON value expected, with null meaning JSON null. shown is the table cell,
    // where "-" marks a line that is off and "never" an active run without end. At 10:10, "hourly
    // for 20 minutes" runs from 10:00 to 10:20, while "hourly, off now" ran from 09:30 to 09:50
    // and is off. Back-to-back runs push the end to the last occurrence: 00:00 on 12 March plus 30
    // minutes is 00:30.
    const struct {
        Schedule schedule;
        LineMode mode;
        const char* runEnds; // null: none
        const char* shown;   // in the table
    } rows[]{
        {{.name = "until noon", .stop = StopCondition::Time, .endTime = "12:00"}, LineMode::Vox, "2024-03-11 12:00:00",
         "2024-03-11 12:00:00"},
        {{"hourly for 20 minutes", Periodic, "2024-03-11 08:00", 1, TimeUnit::Hours, Duration, "00:00", 20,
          TimeUnit::Minutes},
         LineMode::Continuous, "2024-03-11 10:20:00", "2024-03-11 10:20:00"},
        {{"hourly, off now", Periodic, "2024-03-11 08:30", 1, TimeUnit::Hours, Duration, "00:00", 20,
          TimeUnit::Minutes},
         LineMode::Vox, nullptr, "-"},
        {{"back to back until 12 March", Periodic, "2024-03-11 08:00", 30, TimeUnit::Minutes, Duration, "00:00", 30,
          TimeUnit::Minutes, "2024-03-12"},
         LineMode::Vox, "2024-03-12 00:30:00", "2024-03-12 00:30:00"}, // the last occurrence is 00:00
        {{"back to back for ever", Periodic, "2024-03-11 08:00", 30, TimeUnit::Minutes, Duration, "00:00", 30,
          TimeUnit::Minutes},
         LineMode::Vox, nullptr, "never"},
        {{.name = "no end time"}, LineMode::Disable, nullptr, "never"},
    };
    TempDir dir;
    std::vector<std::unique_ptr<TSchEvent>> events;
    for (const auto& row : rows) {
        events.push_back(ListedEvent(row.schedule));
        // The mode goes on the line the event switches, index 2, so the listing's mode column has
        // something to show.
        events.back()->Lines[2].Mode = row.mode;
    }
    WriteSchedule(dir / "data.sch", events);
    const char* const at = "2024-03-11T10:10"; // without seconds: 10:10:00

    const CliResult json = Events(dir / "data.sch", {"--json", "--at", at});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject listing = JsonOf(json);
    // at_text completes the minutes-only argument with seconds.
    EXPECT_EQ(listing["at_text"].toString(), "2024-03-11 10:10:00");
    const QJsonArray listed = listing["events"].toArray();
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const QJsonObject shown = listed[static_cast<qsizetype>(i)].toObject();
        const std::string name = rows[i].schedule.name;
        // kModeTexts is indexed by the LineMode value.
        EXPECT_EQ(shown["mode"].toString().toStdString(), kModeTexts[static_cast<std::size_t>(rows[i].mode)]) << name;
        if (rows[i].runEnds)
            EXPECT_EQ(shown["run_ends"].toString().toStdString(), rows[i].runEnds) << name;
        else
            EXPECT_TRUE(shown["run_ends"].isNull()) << name;
        EXPECT_EQ(shown.keys().size(), 15) << name; // the 13 keys there were, and the 2 added
    }

    // The table is asked at the same moment, so its cells must agree with the JSON.
    const CliResult table = Events(dir / "data.sch", {"--at", at});
    ASSERT_EQ(table.status, 0) << table.err;
    const QStringList lines = QString::fromStdString(table.out).split('\n');
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const QStringList cells = lines[static_cast<qsizetype>(i) + 1].split(QRegularExpression("  +"));
        // Nine cells per row: the mode is cell 7 and RUN ENDS cell 8.
        ASSERT_EQ(cells.size(), 9) << lines[static_cast<qsizetype>(i) + 1].toStdString();
        EXPECT_EQ(cells[7].toStdString(), kModeTexts[static_cast<std::size_t>(rows[i].mode)]);
        EXPECT_EQ(cells[8].toStdString(), rows[i].shown) << rows[i].schedule.name;
    }
}

TEST(KorvanectlEvents, ReportsBadAndMissingFiles)
{
    TempDir dir;
    std::vector<std::unique_ptr<TSchEvent>> events;
    events.push_back(ListedEvent({"Broken"}));
    events.push_back(ListedEvent({"Sound"}));
    // Kind 7 is outside the three kinds, which makes the first record damaged while the second
    // stays sound.
    events[0]->ScheduleKind = ScheduleKind{7};
    WriteSchedule(dir / "damaged.sch", events);
    // One byte more than a record image, all zeros: a file the format check must reject.
    WriteFileBytes(dir / "short.sch", std::string(TSchEvent::kImageSize + 1, '\0'));
    WriteFileBytes(dir / "empty.sch", "");

    // A damaged record is listed, inert, and named on stderr.
    const CliResult damaged = Events(dir / "damaged.sch", {"--json", "--at", "2024-03-10T09:00:00"});
    // A damaged record still gives a listing, but exit status 1.
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "korvanectl: Scheduled event \"Broken\" is damaged and never switches its line on: "
                           "ScheduleKind is 7, outside 0 to 2.\n");
    const QJsonArray listed = JsonOf(damaged)["events"].toArray();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0]["kind"].toInt(), 7);
    EXPECT_EQ(listed[0]["defect"].toString(), "ScheduleKind is 7, outside 0 to 2");
    // The damaged record is inert: never active and with a next time of zero, while the sound one
    // beside it is still evaluated as active.
    EXPECT_EQ(listed[0]["active"], QJsonValue(false));
    EXPECT_EQ(listed[0]["next"].toDouble(-1), 0);
    EXPECT_EQ(listed[1]["active"], QJsonValue(true));

    // A file of the wrong format gives no listing at all, only the message and the path on stderr.
    const CliResult shortFile = Events(dir / "short.sch", {});
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_EQ(shortFile.out, "");
    EXPECT_EQ(shortFile.err, "korvanectl: Bad schedule file format.\n" + (dir / "short.sch").string() + "\n");

    // An empty file and a missing file both count as no events, with status 0.
    for (const char* name : {"empty.sch", "missing.sch"}) {
        const CliResult none = Events(dir / name, {"--json"});
        EXPECT_EQ(none.status, 0) << name;
        EXPECT_EQ(JsonOf(none)["events"].toArray().size(), 0) << name;
    }
    // In table form a missing file is also noted on stderr.
    EXPECT_NE(Events(dir / "missing.sch", {}).err.find("no schedule file at"), std::string::npos);
}

} // namespace
} // namespace korvane::test

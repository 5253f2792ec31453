// korvanectl preview and conflicts on schedule files, checked against the
// events' own evaluation. The suite runs with TZ=UTC: the wall clock reads
// real time, and a moment given on the command line names it.
#include "CliRunner.h"
#include "Lines.h"
#include "ScheduleTestSupport.h"
#include "TempDir.h"

#include "platform/Clock.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// These short aliases keep the schedule table below readable.
constexpr auto Periodic = ScheduleKind::Periodic;
constexpr auto Time = StopCondition::Time;
constexpr auto Duration = StopCondition::Duration;

// The event of `s` on `line` (1 to 24) of a logger whose line N is
// "Channel N", switched on in `mode`.
std::unique_ptr<TSchEvent> OnLine(const Schedule& s, int line, LineMode mode = LineMode::Vox)
{
    auto event = std::make_unique<TSchEvent>(MakeEvent(s));
    for (int index = 0; index < kMaxLines; ++index)
        event->Lines[static_cast<std::size_t>(index)] =
            MakeLine(index, "Channel " + std::to_string(index + 1), false, mode);
    // LineCount is set to kMaxLines so that every line slot filled above counts.
    event->LineCount = kMaxLines;
    event->LineIndex = line - 1;
    return event;
}

// A moment of the UTC wall clock as real time.
RealTime Utc(std::chrono::year_month_day date, std::chrono::milliseconds time = 0ms)
{
    // sys_days is midnight UTC of the date, and the time of day is added to it. Because the suite
    // runs with TZ=UTC, this is also the local wall-clock moment.
    return std::chrono::sys_days{date} + time;
}

// What korvanectl prints, parsed with its keys in the order written.
Json ParsedJson(const CliResult& result)
{
    // Parsing without exceptions turns bad output into a discarded value and a reported failure
    // instead of a throw, so the test goes on.
    const Json json = Json::parse(result.out, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << result.out;
    return json;
}

Json LineJson(const TSchEvent& event, int line, const std::string& mode)
{
    return Json{{"line", line},
                {"section", LineSectionName(line - 1)},
                {"channel", event.ChannelText()},
                {"mode", mode},
                {"event", GetFixedText(event.Name)}};
}

Json SwitchJson(const std::string& moment, const TSchEvent& event, const std::string& mode)
{
    Json object{{"moment", moment}};
    // update appends the line fields after "moment", so the moment comes first, as it does in the
    // printed switches.
    object.update(LineJson(event, event.LineIndex + 1, mode));
    return object;
}

std::string OnMode(const TSchEvent& event)
{
    // The mode that the driven line is switched on in, as printed when an event turns on. Turning
    // off prints "disable" instead.
    return std::string(kModeTexts.at(static_cast<std::size_t>(event.DrivenLine()->Mode)));
}

// The preview found apart from korvanectl: each event's IsActive read at
// every `step` of the window, the first millisecond of each change found
// by bisection. Sound only when no run and no pause is shorter than `step`.
struct Walk {
    // initial lists the lines that are on at `from`, and switches lists every change in time
    // order. The counters let the test require at least one on and one off for each event.
    Json initial = Json::array();
    Json switches = Json::array();
    std::vector<int> onSwitches;  // by event
    std::vector<int> offSwitches; // by event
};

Walk WalkIsActive(const SchEvents& events, RealTime from, RealTime to, std::chrono::milliseconds step)
{
    struct Change {
        RealTime at;
        std::size_t event;
        bool on;
    };
    std::vector<Change> changes;
    Walk walk;
    walk.onSwitches.resize(events.size());
    walk.offSwitches.resize(events.size());
    for (std::size_t index = 0; index < events.size(); ++index) {
        const TSchEvent& event = *events[index];
        // Each probe turns the real time into the local serial date-time that IsActive takes.
        const auto active = [&](RealTime t) { return event.IsActive(LocalSerialAt(t)); };
        bool state = active(from);
        if (state)
            walk.initial.push_back(LineJson(event, event.LineIndex + 1, OnMode(event)));
        // Steps through the window by `step`. The last step is cut short so that `to` itself is
        // probed.
        for (RealTime t = from; t < to;) {
            const RealTime next = std::min(t + step, to);
            if (active(next) != state) {
                RealTime before = t; // still in the old state
                RealTime after = next;
                // Bisection keeps `before` in the old state and `after` in the new one, halving
                // the gap until they are 1 ms apart, so `after` is the first millisecond of the
                // new state. A 1000 ms gap takes about ten halvings.
                while (after - before > 1ms) {
                    const RealTime middle = before + (after - before) / 2;
                    (active(middle) == state ? before : after) = middle;
                }
                state = !state;
                // Changes from all events are collected first, then merged into one timeline.
                changes.push_back({after, index, state});
                ++(state ? walk.onSwitches : walk.offSwitches)[index];
            }
            t = next;
        }
    }
    // By time; list order within a moment, the order of the tick.
    std::ranges::stable_sort(changes, {}, &Change::at);
    // Switching off is printed as "disable". Each moment is formatted from the local serial
    // date-time, as in the window's output.
    for (const Change& change : changes) {
        const TSchEvent& event = *events[change.event];
        walk.switches.push_back(
            SwitchJson(MomentText(LocalSerialAt(change.at)), event, change.on ? OnMode(event) : "disable"));
    }
    return walk;
}

// Compares two long lists, naming their first difference rather than all.
void ExpectSameList(const Json& shown, const Json& expected)
{
    // Compares item by item only over the common prefix, then the sizes. One mismatch in a list of
    // hundreds yields one message.
    const std::size_t common = std::min(shown.size(), expected.size());
    for (std::size_t index = 0; index < common; ++index) {
        if (shown[index] != expected[index]) {
            ADD_FAILURE() << "first difference at " << index << ": " << shown[index].dump() << "\n expected "
                          << expected[index].dump();
            // Returning here skips the size check, which would add only noise after a mismatch.
            return;
        }
    }
    EXPECT_EQ(shown.size(), expected.size());
}

CliResult Preview(const fs::path& schedule, const QStringList& more)
{
    // Preview and Conflicts give only the schedule and the command, with the caller's options
    // after the command.
    return RunCli(QStringList{"--schedule", Arg(schedule), "preview"} + more);
}

CliResult Conflicts(const fs::path& schedule, const QStringList& more)
{
    return RunCli(QStringList{"--schedule", Arg(schedule), "conflicts"} + more);
}

// Every kind of schedule and stop, each event on a line of its own, over
// the turn of a month and a year, where monthly and yearly events switch.
// No run and no pause is shorter than 30 seconds.
TEST(KorvanectlPreview, EverySwitchIsWhereTheEventsOwnEvaluationChanges)
{
    // Each row pairs a schedule with the mode its line is switched on in. Row i goes on line i+1,
    // so no two events share a line and none can hide another's switches.
    const std::vector<std::pair<Schedule, LineMode>> table{
        {{.name = "daily 08:00 until 10:30", .start = "2023-12-01 08:00", .stop = Time, .endTime = "10:30"},
         LineMode::Vox},
        {{.name = "daily 22:00 for 4 hours",
          .start = "2023-12-01 22:00",
          .stop = Duration,
          .duration = 4,
          .durationType = TimeUnit::Hours},
         LineMode::Continuous},
        {{.name = "daily 09:00 until 12:00, last day 31 December",
          .start = "2023-12-01 09:00",
          .stop = Time,
          .endTime = "12:00",
          .endDate = "2023-12-31"},
         LineMode::Vox},
        {{.name = "from 30 December 12:00 on, last day 1 January",
          .start = "2023-12-30 12:00",
          .endDate = "2024-01-01"},
         LineMode::Continuous},
        {{.name = "every 90 seconds for 30 seconds since 2000",
          .kind = Periodic,
          .start = "2000-01-01 10:00:15",
          .period = 90,
          .unit = TimeUnit::Seconds,
          .stop = Duration,
          .duration = 30,
          .durationType = TimeUnit::Seconds},
         LineMode::Vox},
        {{.name = "every 20 minutes for 5 minutes",
          .kind = Periodic,
          .start = "2023-12-01 00:07",
          .period = 20,
          .unit = TimeUnit::Minutes,
          .stop = Duration,
          .duration = 5,
          .durationType = TimeUnit::Minutes},
         LineMode::Continuous},
        {{.name = "every 5 hours for 90 minutes",
          .kind = Periodic,
          .start = "2023-12-01 00:00",
          .period = 5,
          .unit = TimeUnit::Hours,
          .stop = Duration,
          .duration = 90,
          .durationType = TimeUnit::Minutes},
         LineMode::Vox},
        {{.name = "monthly from 31 August 10:00 for 1 hour",
          .kind = Periodic,
          .start = "2023-08-31 10:00",
          .period = 1,
          .unit = TimeUnit::Months,
          .stop = Duration,
          .duration = 1,
          .durationType = TimeUnit::Hours},
         LineMode::Continuous},
        {{.name = "yearly from 31 December 2021 12:00 for 6 hours",
          .kind = Periodic,
          .start = "2021-12-31 12:00",
          .period = 1,
          .unit = TimeUnit::Years,
          .stop = Duration,
          .duration = 6,
          .durationType = TimeUnit::Hours},
         LineMode::Vox},
        {{.name = "every 2 days from 13:00 until 14:00",
          .kind = Periodic,
          .start = "2023-12-02 13:00",
          .period = 2,
          .unit = TimeUnit::Days,
          .stop = Time,
          .endTime = "14:00"},
         LineMode::Continuous},
    };
    TempDir dir;
    SchEvents events;
    for (const auto& [schedule, mode] : table)
        events.push_back(OnLine(schedule, static_cast<int>(events.size()) + 1, mode));
    WriteSchedule(dir / "data.sch", events);

    using std::chrono::December;
    using std::chrono::January;
    // The window starts on an odd second and spans the turn of the year, so the end dates and the
    // monthly and yearly repeats all take effect inside it.
    const RealTime from = Utc(2023y / December / 30, 9h + 30min + 20s);
    const RealTime to = Utc(2024y / January / 2, 3h);
    const CliResult result =
        Preview(dir / "data.sch", {"--json", "--from", "2023-12-30T09:30:20", "--to", "2024-01-02 03:00:00"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Json shown = ParsedJson(result);

    // A 1-second step is finer than every run and pause in the table, all 30 seconds or longer, so
    // the walk misses no change.
    const Walk walk = WalkIsActive(events, from, to, 1s);
    for (std::size_t index = 0; index < events.size(); ++index) {
        // Each event must switch both on and off in the window, or its row would test nothing.
        EXPECT_GT(walk.onSwitches[index], 0) << table[index].first.name;
        EXPECT_GT(walk.offSwitches[index], 0) << table[index].first.name;
    }
    ASSERT_TRUE(shown.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : shown.items())
        keys.push_back(key);
    // Keys are collected in printed order, which ordered_json keeps, and compared with the
    // expected layout.
    EXPECT_EQ(keys, (std::vector<std::string>{"from", "to", "initial", "clock_changes", "switches"}));
    EXPECT_EQ(shown["from"], "2023-12-30T09:30:20.000");
    EXPECT_EQ(shown["to"], "2024-01-02T03:00:00.000");
    // With TZ=UTC there is no daylight-saving shift, so no clock change is listed.
    EXPECT_EQ(shown["clock_changes"], Json::array());
    // At least two events are on at the start, so the comparison of initial covers more than an
    // empty list.
    EXPECT_GE(walk.initial.size(), 2u);
    EXPECT_EQ(shown["initial"], walk.initial);
    ExpectSameList(shown["switches"], walk.switches);
}

// Two events of one line with one schedule switch at the same moments: the
// later in the file writes last, and its mode stands.
TEST(KorvanectlPreview, TheLaterEventInTheFileWritesLastAtAMomentBothSwitch)
{
    // Both events share this start and duration and differ only in name and mode.
    const Schedule schedule{
        .start = "2024-03-10 08:00", .stop = Duration, .duration = 4, .durationType = TimeUnit::Hours};
    Schedule vox = schedule;
    vox.name = "Vox desk";
    Schedule continuous = schedule;
    continuous.name = "Continuous desk";
    using Writes = std::vector<std::pair<std::string, std::string>>; // event, mode
    const struct {
        bool voxFirst;
        Writes writes;
    } cases[]{
        {true,
         {{"Vox desk", "vox"},
          {"Continuous desk", "continuous"},
          {"Vox desk", "disable"},
          {"Continuous desk", "disable"}}},
        {false,
         {{"Continuous desk", "continuous"},
          {"Vox desk", "vox"},
          {"Continuous desk", "disable"},
          {"Vox desk", "disable"}}},
    };
    // Each order gets its own folder and file.
    for (const auto& c : cases) {
        TempDir dir;
        SchEvents events;
        events.push_back(OnLine(c.voxFirst ? vox : continuous, 2, c.voxFirst ? LineMode::Vox : LineMode::Continuous));
        events.push_back(OnLine(c.voxFirst ? continuous : vox, 2, c.voxFirst ? LineMode::Continuous : LineMode::Vox));
        WriteSchedule(dir / "data.sch", events);
        const CliResult result =
            Preview(dir / "data.sch", {"--json", "--from", "2024-03-10T00:00:00", "--to", "2024-03-10T23:00:00"});
        ASSERT_EQ(result.status, 0) << result.err;
        const Json switches = ParsedJson(result)["switches"];
        Writes writes;
        for (const Json& shown : switches)
            writes.emplace_back(shown["event"].get<std::string>(), shown["mode"].get<std::string>());
        const std::string order = c.voxFirst ? "vox first" : "continuous first";
        // At 08:00 both switch on in file order, and at 12:00 both switch off in file order. The
        // second write at 08:00 therefore leaves the later event's mode on the line.
        ASSERT_EQ(writes, c.writes) << order;
        // Each pair shares a moment, so the order within the pair comes from the file and not from
        // time.
        EXPECT_EQ(switches[0]["moment"], switches[1]["moment"]) << order;
        EXPECT_EQ(switches[2]["moment"], switches[3]["moment"]) << order;
    }
}

// A stop time recorded from 00:00 of each day on; 12:00 and 18:00 lie
// exactly on a serial date-time, so the switches fall on the whole second.
struct TwoLinesFixture {
    TempDir dir;
    // dir is declared first, so it is built before schedule is derived from it.
    fs::path schedule = dir / "data.sch";

    TwoLinesFixture()
    {
        SchEvents events;
        events.push_back(OnLine({.name = "Early", .start = "2024-03-09 06:00", .stop = Time, .endTime = "12:00"}, 1));
        events.push_back(OnLine({.name = "Morning", .start = "2024-03-09 08:00", .stop = Time, .endTime = "18:00"}, 2,
                                LineMode::Continuous));
        WriteSchedule(schedule, events);
    }
};

TEST(KorvanectlPreview, LineKeepsOnlyThatLineAtTheStartAndInTheSwitches)
{
    const TwoLinesFixture fixture;
    const QStringList window{"--json", "--from", "2024-03-10T09:00:00", "--to", "2024-03-10T19:00:00"};
    // Without a filter, the 09:00 to 19:00 window starts with both lines on and sees both stop.
    const Json every = ParsedJson(Preview(fixture.schedule, window));
    EXPECT_EQ(every["initial"].size(), 2u);
    EXPECT_EQ(every["switches"].size(), 2u);

    const CliResult result = Preview(fixture.schedule, window + QStringList{"--line", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Json shown = ParsedJson(result);
    EXPECT_EQ(shown["initial"], Json::array({Json{{"line", 2},
                                                  {"section", "line02"},
                                                  {"channel", "Channel 2"},
                                                  {"mode", "continuous"},
                                                  {"event", "Morning"}}}));
    EXPECT_EQ(shown["switches"], Json::array({Json{{"moment", "2024-03-10T18:00:00.000"},
                                                   {"line", 2},
                                                   {"section", "line02"},
                                                   {"channel", "Channel 2"},
                                                   {"mode", "disable"},
                                                   {"event", "Morning"}}}));
}

TEST(KorvanectlPreview, TableListsTheStartAndTheSwitchesOrSaysThereAreNone)
{
    const TwoLinesFixture fixture;
    const CliResult result =
        Preview(fixture.schedule, {"--from", "2024-03-10T09:00:00", "--to", "2024-03-10T19:00:00"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The output ends with a newline, so split yields a trailing empty item, counted as "end".
    const QStringList lines = QString::fromStdString(result.out).split('\n');
    ASSERT_EQ(lines.size(), 7) << result.out; // window, start, blank, header, two rows, end
    EXPECT_EQ(lines[0], "From 2024-03-10T09:00:00.000 to 2024-03-10T19:00:00.000.");
    EXPECT_EQ(lines[1],
              "Recording at the start: line 1 (Channel 1, vox, Early), line 2 (Channel 2, continuous, Morning).");
    // Columns are padded with two or more spaces, so the rows are split on such runs instead of on
    // fixed widths.
    const QRegularExpression columns("  +");
    EXPECT_EQ(lines[3].split(columns), QStringList({"MOMENT", "LINE", "CHANNEL", "MODE", "EVENT"}));
    EXPECT_EQ(lines[4].split(columns), QStringList({"2024-03-10T12:00:00.000", "1", "Channel 1", "disable", "Early"}));
    EXPECT_EQ(lines[5].split(columns),
              QStringList({"2024-03-10T18:00:00.000", "2", "Channel 2", "disable", "Morning"}));

    // Both events have stopped by 18:30, so no line is on at the start and no switch follows.
    const CliResult quiet = Preview(fixture.schedule, {"--from", "2024-03-10T18:30:00", "--to", "2024-03-10T19:00:00"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "From 2024-03-10T18:30:00.000 to 2024-03-10T19:00:00.000.\n"
                         "Recording at the start: no line.\n\nNo switch in this window.\n");
}

// Without --from and --to, the 24 hours from now.
TEST(KorvanectlPreview, TheWindowIsTheNext24HoursByDefault)
{
    TempDir dir;
    WriteSchedule(dir / "data.sch", {});
    // The program reads the clock between these two readings, so its window start must fall
    // between them.
    const SerialDateTime before =
        LocalSerialAt(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    const Json shown = ParsedJson(Preview(dir / "data.sch", {"--json"}));
    const SerialDateTime after =
        LocalSerialAt(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    const auto from = shown["from"].get<std::string>();
    EXPECT_GE(from, MomentText(before));
    EXPECT_LE(from, MomentText(after));
    // The expected end is the start plus one serial day. The start text is rejoined with a space
    // for At, and adding 1 moves it by exactly 24 hours.
    EXPECT_EQ(shown["to"].get<std::string>(), MomentText(At(from.substr(0, 10) + " " + from.substr(11)) + 1));
}

// A damaged record is named and takes no part; the others are previewed.
TEST(KorvanectlPreview, ADamagedEventIsReportedAndLeftOut)
{
    TempDir dir;
    SchEvents events;
    events.push_back(OnLine({.name = "Broken"}, 1));
    // Setting the kind to 7, outside 0 to 2, damages the record. The error names it, the status
    // becomes 1, and the other events are still previewed.
    events.back()->ScheduleKind = ScheduleKind{7};
    events.push_back(OnLine({.name = "Sound", .start = "2024-03-10 08:00", .stop = Time, .endTime = "12:00"}, 2));
    WriteSchedule(dir / "data.sch", events);
    const CliResult result =
        Preview(dir / "data.sch", {"--json", "--from", "2024-03-10T00:00:00", "--to", "2024-03-11T00:00:00"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "korvanectl: Scheduled event \"Broken\" is damaged and never switches its line on: "
                          "ScheduleKind is 7, outside 0 to 2.\n");
    const Json shown = ParsedJson(result);
    // Sound still produces switches, and none of them may come from Broken.
    ASSERT_FALSE(shown["switches"].empty()) << result.out;
    for (const Json& write : shown["switches"])
        EXPECT_EQ(write["event"], "Sound");
}

// Runs that only touch, and runs that overlap on two different lines: no
// conflict. Each event starts on the window's day, and its stop time lies
// exactly on a serial date-time.
SchEvents NearMisses()
{
    SchEvents events;
    events.push_back(OnLine({.name = "Touch A", .start = "2024-03-10 06:00", .stop = Time, .endTime = "12:00"}, 3));
    events.push_back(OnLine({.name = "Touch B", .start = "2024-03-10 12:00", .stop = Time, .endTime = "18:00"}, 3));
    events.push_back(OnLine({.name = "Apart A", .start = "2024-03-10 06:00", .stop = Time, .endTime = "12:00"}, 4));
    events.push_back(OnLine({.name = "Apart B", .start = "2024-03-10 09:00", .stop = Time, .endTime = "15:00"}, 5));
    return events;
}

TEST(KorvanectlConflicts, FindsExactlyTheOverlapsOfOneLineAndExitsWith1)
{
    TempDir dir;
    SchEvents events = NearMisses();
    events.push_back(OnLine({.name = "P", .start = "2024-03-10 06:00", .stop = Time, .endTime = "12:00"}, 1));
    events.push_back(OnLine({.name = "R", .start = "2024-03-10 15:00", .stop = Time, .endTime = "21:00"}, 2));
    events.push_back(OnLine({.name = "Q", .start = "2024-03-10 09:00", .stop = Time, .endTime = "15:00"}, 1));
    events.push_back(OnLine({.name = "S", .start = "2024-03-10 18:00", .stop = Time, .endTime = "22:30"}, 2));
    // Runs that touch, where the one that stops comes later in the list: its
    // "disable" is written after the other's mode, at the same tick.
    events.push_back(OnLine({.name = "Late", .start = "2024-03-10 12:00", .stop = Time, .endTime = "18:00"}, 6));
    events.push_back(OnLine({.name = "Early", .start = "2024-03-10 06:00", .stop = Time, .endTime = "12:00"}, 6));
    WriteSchedule(dir / "data.sch", events);
    const QStringList window{"--from", "2024-03-10T00:00:00", "--to", "2024-03-11T00:00:00"};

    const CliResult json = Conflicts(dir / "data.sch", window + QStringList{"--json"});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.err, "");
    // The conflicts are listed by their start (09:00, then 12:00, then 18:00), not by line number.
    EXPECT_EQ(ParsedJson(json), Json::array({
                                    Json{{"line", 1},
                                         {"section", "line01"},
                                         {"kind", "overlap"},
                                         {"first", "P"},
                                         {"second", "Q"},
                                         {"from", "2024-03-10T09:00:00.000"},
                                         {"until", "2024-03-10T12:00:00.000"}},
                                    Json{{"line", 6},
                                         {"section", "line06"},
                                         {"kind", "handover"},
                                         {"first", "Late"},
                                         {"second", "Early"},
                                         {"from", "2024-03-10T12:00:00.000"},
                                         {"until", "2024-03-10T18:00:00.000"}},
                                    Json{{"line", 2},
                                         {"section", "line02"},
                                         {"kind", "overlap"},
                                         {"first", "R"},
                                         {"second", "S"},
                                         {"from", "2024-03-10T18:00:00.000"},
                                         {"until", "2024-03-10T21:00:00.000"}},
                                }));

    const CliResult table = Conflicts(dir / "data.sch", window);
    EXPECT_EQ(table.status, 1);
    const QStringList lines = QString::fromStdString(table.out).split('\n');
    // Header, three rows and the trailing empty item after the final newline.
    ASSERT_EQ(lines.size(), 5) << table.out;
    const QRegularExpression columns("  +");
    EXPECT_EQ(lines[0].split(columns), QStringList({"LINE", "SECTION", "KIND", "FIRST", "SECOND", "FROM", "UNTIL"}));
    EXPECT_EQ(lines[1].split(columns),
              QStringList({"1", "line01", "overlap", "P", "Q", "2024-03-10T09:00:00.000", "2024-03-10T12:00:00.000"}));
}

TEST(KorvanectlConflicts, NearMissesAreNoConflict)
{
    TempDir dir;
    WriteSchedule(dir / "data.sch", NearMisses());
    const QStringList window{"--from", "2024-03-10T00:00:00", "--to", "2024-03-11T00:00:00"};

    const CliResult json = Conflicts(dir / "data.sch", window + QStringList{"--json"});
    // With no conflict the status is 0. JSON output gives an empty array, and the table form gives
    // one sentence naming the window.
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(ParsedJson(json), Json::array());
    const CliResult text = Conflicts(dir / "data.sch", window);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "No two events of one line fight over it from 2024-03-10T00:00:00.000 to 2024-03-11T00:00:00.000.\n");
}

} // namespace
} // namespace korvane::test

// korvaned as a real process on fixture files, with no display.
#include "Child.h"
#include "Lines.h"
#include "MutexChild.h"
#include "TempDir.h"
#include "history/JournalFollower.h"
#include "loggerconfig/LoggerIniFile.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"
#include "service/ServiceStatus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// One second as a fraction of a day, the unit of SerialDateTime here, so that a whole day back is
// `Now() - 1` and seconds convert by dividing by kSecond.
constexpr double kSecond = 1.0 / 86'400;

// Three line sections, all disabled. Each test starts from these bytes unless it removes or
// rewrites the file. The CR LF endings match what the service writes back.
const std::string kIniText = "[line01]\r\nChannelName=One\r\nMode=disable\r\n"
                             "[line02]\r\nChannelName=Two\r\nMode=disable\r\n"
                             "[line03]\r\nChannelName=Three\r\nMode=disable\r\n";

// An event on line `index` (0 to 2) of the fixture's lines, daily from
// `start`, each run `seconds` long (0: no end).
std::unique_ptr<TSchEvent> Event(const std::string& name, int index, SerialDateTime start, double seconds = 0)
{
    // Every event gets the same three lines, with channel names "1" to "3" in Vox mode. These are
    // the names that appear in the logs and in the metrics labels below.
    tIniLine lines[3];
    for (int i = 0; i < 3; ++i)
        lines[i] = test::MakeLine(i, std::to_string(i + 1), false, LineMode::Vox);
    auto event = std::make_unique<TSchEvent>(lines, 3);
    SetFixedText(event->Name, name);
    event->LineIndex = index;
    // Only the second schedule slot is set. It fixes the daily start of the event.
    event->Schedules[1].Start = start;
    // A zero or negative length leaves the stop condition as the event's default, so the event
    // records with no end.
    if (seconds > 0) {
        event->StopCondition = StopCondition::Duration;
        event->Duration = seconds;
        event->DurationType = TimeUnit::Seconds;
    }
    return event;
}

// Since yesterday, with no end: recording from the first tick.
std::unique_ptr<TSchEvent> Always(const std::string& name, int index)
{
    // Starting one day back puts the start in the past, so the event is already due at the
    // service's first walk.
    return Event(name, index, CurrentClock().Now() - 1);
}

class ServiceTest : public ::testing::Test {
protected:
    // The logger.ini is written before every test, so tests that want it absent must remove it
    // first.
    ServiceTest() { test::WriteFileBytes(ini, kIniText); }

    void WriteSchedule(const SchEvents& events)
    {
        NamedMutex mutex(kSchFileMutexName);
        // The named mutex is the one the service also takes on the schedule file, so the write
        // cannot be read half done.
        ASSERT_TRUE(WriteScheduleFile(schedule.string(), mutex, events).Ok());
    }

    test::Child Start(const std::vector<std::string>& more = {}) const
    {
        // Every run points the service at this test's own temporary files. Only the extra
        // arguments differ between tests.
        std::vector<std::string> argv = {KORVANED,          "--ini",    ini.string(),   "--schedule",
                                         schedule.string(), "--status", status.string()};
        argv.insert(argv.end(), more.begin(), more.end());
        return test::Child(argv);
    }

    // The Mode of every line section, or nothing when the file is away.
    std::map<std::string, std::string> Modes() const
    {
        std::map<std::string, std::string> modes;
        // Reads the ini the same way the service does and collects only the Mode keys, keyed by
        // section name.
        const Result<IniLinesRead> read = LoggerIniFile(ini.string(), [] { return false; }).ReadIniLines();
        for (const TIniParser::tSect& sect : read->document.Sections())
            for (const TIniParser::tSectData& entry : sect.Data)
                if (entry.Key == "Mode")
                    modes[sect.Name] = entry.Value;
        return modes;
    }

    // Waits at most `limit` for `condition`.
    static bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition)
    {
        // Polls every 2 ms until the limit passes. The condition is checked once more after the
        // loop, so a state reached right at the deadline still counts.
        for (const auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(2ms))
            if (condition())
                return true;
        return condition();
    }

    bool ModeWithin(std::chrono::milliseconds limit, const std::string& section, const std::string& mode) const
    {
        // The map's operator[] yields an empty string for a missing section, so an absent file or
        // section never matches a mode.
        return Within(limit, [&] { return Modes()[section] == mode; });
    }

    const test::PrivateRuntimeDir runtimeDir; // our locks meet no other test's
    const test::TempDir dir;
    const std::filesystem::path ini = dir / "logger.ini";
    const std::filesystem::path schedule = dir / "data.sch";
    const std::filesystem::path status = dir / "status.json";
};

// A run due two seconds from now: its line goes on at the due second and
// off when the run ends, each within a few milliseconds of the second.
TEST_F(ServiceTest, LinesSwitchOnTime)
{
    // Rounds now up to the next whole second, then adds two. For example, 10.3 s becomes 11 s, so
    // the run is due at 13 s; an exact whole second leaves the due time 2 s later.
    const SerialDateTime due = std::ceil(CurrentClock().Now() / kSecond) * kSecond + 2 * kSecond;
    SchEvents events;
    events.push_back(Event("Soon", 0, due, 1));
    WriteSchedule(events);
    test::Child service = Start();

    // On failure the stream appends the service's stderr, read without waiting, to help explain
    // why the line never switched.
    ASSERT_TRUE(ModeWithin(4s, "line01", "vox")) << service.Wait(0ms).err;
    // How late the switch came, in seconds, measured from the due time.
    const double onLate = (CurrentClock().Now() - due) / kSecond;
    EXPECT_LT(onLate, 0.5) << "switched on " << onLate << " s after due";
    ASSERT_TRUE(ModeWithin(3s, "line01", "disable"));
    // The run lasts one second, so its end is one second after due; that second is subtracted.
    const double offLate = (CurrentClock().Now() - due) / kSecond - 1;
    EXPECT_LT(offLate, 0.5) << "switched off " << offLate << " s after the run's end";

    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    // The log line names the line number, the section, the channel name, the new mode and the
    // event that caused the switch.
    EXPECT_NE(ended.err.find("line 1 (line01) \"1\" -> vox, event \"Soon\""), std::string::npos) << ended.err;
}

// Another process rewrites data.sch: the new event switches within a second
// or two, and the event that records all along is never switched off.
TEST_F(ServiceTest, ARewrittenScheduleIsTakenWithoutInterruptingARecording)
{
    SchEvents events;
    events.push_back(Always("Steady", 1));
    WriteSchedule(events);
    test::Child service = Start();
    ASSERT_TRUE(ModeWithin(3s, "line02", "vox")) << service.Wait(0ms).err;

    // The watcher samples line02's Mode every millisecond while the schedule is rewritten. If a
    // single "disable" were read at any point, the set would hold it and the last check would
    // fail.
    std::atomic<bool> watching = true;
    std::set<std::string> seen;
    std::thread watcher([&] {
        while (watching) {
            if (const auto modes = Modes(); modes.contains("line02"))
                seen.insert(modes.at("line02"));
            std::this_thread::sleep_for(1ms);
        }
    });
    events.front()->LastEvent = CurrentClock().Now(); // as another copy that evaluated it saves it
    events.push_back(Always("Added", 2));
    WriteSchedule(events);
    // Line03 going to vox is the sign that the rewritten file was taken.
    const bool added = ModeWithin(2500ms, "line03", "vox");
    std::this_thread::sleep_for(1500ms); // a few ticks more
    watching = false;
    watcher.join();

    EXPECT_TRUE(added);
    // line02 must have shown only "vox" throughout, never switched off and on again.
    EXPECT_EQ(seen, std::set<std::string>{"vox"});
}

// SIGHUP takes the schedule file again though nothing changed: the events
// are kept as they are, and the line that records is not touched.
TEST_F(ServiceTest, SighupTakesTheScheduleAgainWithoutTouchingALine)
{
    SchEvents events;
    events.push_back(Always("Steady", 1));
    WriteSchedule(events);
    test::Child service = Start();
    ASSERT_TRUE(ModeWithin(3s, "line02", "vox")) << service.Wait(0ms).err;

    // The file is unchanged, so only the signal can make the service read it again.
    service.Signal(SIGHUP);
    std::this_thread::sleep_for(1500ms);
    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);

    // This log line is written on every load of the schedule. It must appear once at start and
    // again after SIGHUP.
    const std::string loaded = "schedule " + schedule.string() + ": 1 events";
    const std::size_t first = ended.err.find(loaded);
    ASSERT_NE(first, std::string::npos) << ended.err;
    EXPECT_NE(ended.err.find(loaded, first + 1), std::string::npos) << "taken again:\n" << ended.err;
    // Looks for a second switch-on of line02 after the first one. There must be none.
    EXPECT_EQ(ended.err.find("line 2 (line02) \"2\" -> vox", ended.err.find("line 2 (line02) \"2\" -> vox") + 1),
              std::string::npos)
        << "switched on once:\n"
        << ended.err;
}

// A schedule file copied over without a rename is away, or half written,
// for a moment: the running schedule goes on.
TEST_F(ServiceTest, AMissingOrDamagedScheduleLeavesTheScheduleRunning)
{
    SchEvents events;
    events.push_back(Always("Steady", 1));
    WriteSchedule(events);
    test::Child service = Start();
    ASSERT_TRUE(ModeWithin(3s, "line02", "vox")) << service.Wait(0ms).err;

    // With the file gone and then filled with garbage, line02 must stay on through several walks.
    std::filesystem::remove(schedule);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Modes()["line02"], "vox");
    test::WriteFileBytes(schedule, "half a record");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Modes()["line02"], "vox");

    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    // Each failed read logs its own reason and says that the previous schedule is kept.
    EXPECT_NE(ended.err.find("no schedule file at " + schedule.string() + "; the previous schedule runs on"),
              std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find("Bad schedule file format: " + schedule.string() + "; the previous schedule runs on"),
              std::string::npos)
        << ended.err;
}

// Started with no logger.ini, the service must create none, log the read error once rather than on
// every walk, and switch the line when the file appears, logging the problem as solved.
TEST_F(ServiceTest, ALoggerIniThatAppearsLaterIsWritten)
{
    std::filesystem::remove(ini);
    SchEvents events;
    events.push_back(Always("Waiting", 0));
    WriteSchedule(events);
    test::Child service = Start();
    std::this_thread::sleep_for(2500ms); // a few ticks
    EXPECT_FALSE(std::filesystem::exists(ini)) << "nothing is created in its place";

    test::WriteFileBytes(ini, kIniText);

    EXPECT_TRUE(ModeWithin(3s, "line01", "vox"));
    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    EXPECT_EQ(ended.status, 0);
    // Counts the occurrences of a text in the stderr. The search starts one past each hit, so
    // overlapping matches count too.
    const auto count = [&](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = ended.err.find(text); at != std::string::npos; at = ended.err.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("problem: Ini file reading error: " + ini.string()), 1u) << "logged once, not at every tick:\n"
                                                                             << ended.err;
    EXPECT_EQ(count("solved: "), 1u) << ended.err;
}

TEST_F(ServiceTest, ASecondServiceEndsAtOnceNamingTheFirst)
{
    // An empty schedule is enough; only the service's lock on its paths is tested.
    WriteSchedule({});
    test::Child first = Start();
    // The status file appearing is taken as the sign that the first service holds its place.
    ASSERT_TRUE(Within(3s, [&] { return std::filesystem::exists(status); }));

    // Same paths as the first service. The call blocks until the second process ends; without a
    // limit on its own.
    const test::ChildResult second = test::RunProgram(
        {KORVANED, "--ini", ini.string(), "--schedule", schedule.string(), "--status", status.string()});

    // Exit status 1 from the second service, and a message naming the first service's pid as
    // published in its status file.
    EXPECT_EQ(second.status, 1);
    const Result<ServiceStatus> published = ReadStatusFile(status.string());
    ASSERT_TRUE(published.Ok());
    EXPECT_NE(second.err.find("(pid " + std::to_string(published->pid) + ")"), std::string::npos) << second.err;
    // The first service must still be running after the second has left.
    EXPECT_FALSE(first.Ended());
}

// SIGTERM switches off every line the service holds on, and only those; the
// status that korvanectl shows agrees with the service until then.
TEST_F(ServiceTest, StatusAgreesAndSigtermSwitchesEveryHeldLineOff)
{
    // line04 is already continuous and no event names it. It must still be continuous after
    // SIGTERM, because the service does not hold it.
    test::WriteFileBytes(ini, kIniText + "[line04]\r\nChannelName=Four\r\nMode=continuous\r\n");
    SchEvents events;
    events.push_back(Always("A", 0));
    events.push_back(Always("B", 2));
    // Event B's copy of line03 is set to continuous, so the service writes continuous and not vox
    // there.
    events.back()->Lines[2].Mode = LineMode::Continuous;
    WriteSchedule(events);
    test::Child service = Start();
    ASSERT_TRUE(ModeWithin(3s, "line03", "continuous"));
    // The status is read only once it reports a last switch, so the JSON shown below reflects both
    // events.
    ASSERT_TRUE(Within(2s, [&] {
        const Result<ServiceStatus> published = ReadStatusFile(status.string());
        return published.Ok() && published->lastSwitch.has_value();
    }));

    const test::ChildResult shown =
        test::RunProgram({KORVANECTL, "status", "--json", "--status", status.string()});
    EXPECT_EQ(shown.status, 0) << shown.err;
    for (const char* part : {"\"running\": true", "\"event\": \"A\"", "\"section\": \"line01\"", "\"mode\": \"vox\"",
                             "\"event\": \"B\"", "\"mode\": \"continuous\"", "\"error\": null"})
        EXPECT_NE(shown.out.find(part), std::string::npos) << part << " in\n" << shown.out;
    EXPECT_NE(shown.out.find(ini.string()), std::string::npos);

    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(Modes(), (std::map<std::string, std::string>{
                           {"line01", "disable"}, {"line02", "disable"}, {"line03", "disable"}, {"line04", "continuous"}}));

    // Once the service has ended, korvanectl is expected to exit with 4 and to report it as not
    // running.
    const test::ChildResult after = test::RunProgram({KORVANECTL, "status", "--json", "--status", status.string()});
    EXPECT_EQ(after.status, 4);
    EXPECT_NE(after.out.find("\"running\": false"), std::string::npos) << after.out;
}

// Every switch of the service goes to the history beside the schedule file;
// a Mode changed by hand is recorded once, shown in the status, and not
// written back.
TEST_F(ServiceTest, TheHistoryHoldsEverySwitchAndAnEditByHandOnce)
{
    SchEvents events;
    events.push_back(Always("Steady", 1));
    WriteSchedule(events);
    test::Child service = Start();
    ASSERT_TRUE(ModeWithin(3s, "line02", "vox")) << service.Wait(0ms).err;

    // Kept before the service ends, so every history entry can be checked against this process.
    const long pid = service.Pid();
    // line02 as the service wrote it, line03 switched by hand.
    test::WriteFileBytes(dir / "edit.tmp", "[line01]\r\nChannelName=One\r\nMode=disable\r\n"
                                           "[line02]\r\nChannelName=2\r\nMode=vox\r\n"
                                           "[line03]\r\nChannelName=Three\r\nMode=continuous\r\n");
    // The rename replaces logger.ini in one step, so the service never reads a half-written file.
    std::filesystem::rename(dir / "edit.tmp", ini);
    ASSERT_TRUE(Within(3s, [&] {
        const Result<ServiceStatus> published = ReadStatusFile(status.string());
        return published.Ok() && published->changedOutside.size() == 1;
    }));
    const ServiceStatus shown = ReadStatusFile(status.string()).Value();
    EXPECT_EQ(shown.changedOutside[0], (OutsideStatus{3, "line03", "Three", "continuous", "disable"}));
    std::this_thread::sleep_for(1500ms); // a few ticks more
    // The service must not switch line03 back to disable, although no event holds it on.
    EXPECT_EQ(Modes()["line03"], "continuous") << "not written back";

    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    EXPECT_EQ(ended.status, 0) << ended.err;
    const std::vector<SwitchEntry> history = ReadJournal((dir / "history.jsonl").string());
    // Three entries in order: the scheduled switch-on, the hand edit, and the switch-off on
    // SIGTERM.
    ASSERT_EQ(history.size(), 3u) << test::ReadFileBytes(dir / "history.jsonl");
    const auto expect = [&](const SwitchEntry& entry, int line, const char* mode, const char* previous,
                            SwitchCause cause) {
        EXPECT_EQ(entry.line, line);
        EXPECT_EQ(entry.mode, mode);
        EXPECT_EQ(entry.previous, previous);
        EXPECT_EQ(entry.cause, cause);
        EXPECT_EQ(entry.by, "korvaned");
        EXPECT_EQ(entry.pid, pid);
        EXPECT_TRUE(entry.Written()) << entry.result;
    };
    expect(history[0], 2, "vox", "disable", SwitchCause::Schedule);
    EXPECT_EQ(history[0].event, "Steady");
    EXPECT_TRUE(history[0].due);
    expect(history[1], 3, "continuous", "disable", SwitchCause::Outside);
    // An outside change carries no event name.
    EXPECT_FALSE(history[1].event);
    expect(history[2], 2, "disable", "vox", SwitchCause::Suspend);
}

// The status of parse_metrics.py when the Prometheus client is not
// installed, and of a program that cannot be started.
constexpr int kParserMissing = 77;
// Also the status that Exec in Child.cpp gives when execvp fails.
constexpr int kNoProgram = 127;

// The samples of the metrics file at `path` as the Prometheus client's
// parser reads them (see parse_metrics.py).
nlohmann::json ParsedMetrics(const std::filesystem::path& path)
{
    // The Python parser prints the samples as JSON on stdout.
    const test::ChildResult parsed = test::RunProgram({KORVANE_METRICS_PYTHON, PARSE_METRICS, path.string()});
    EXPECT_EQ(parsed.status, 0) << parsed.err << "\n" << test::ReadFileBytes(path);
    // On failure an empty array is returned rather than parse throwing, so every later SampleValue
    // reports its own missing sample.
    return parsed.status == 0 ? nlohmann::json::parse(parsed.out) : nlohmann::json::array();
}

// The value of the sample `name` with exactly `labels`; NaN, and a failure,
// when there is none.
double SampleValue(const nlohmann::json& samples, const std::string& name,
                   const std::map<std::string, std::string>& labels = {})
{
    // Labels are compared as a whole map, so a sample with one label more or less does not match.
    for (const nlohmann::json& sample : samples)
        if (sample.at("name") == name && sample.at("labels").get<std::map<std::string, std::string>>() == labels)
            return sample.at("value").get<double>();
    ADD_FAILURE() << "no sample " << name << " in " << samples.dump(1);
    return std::nan("");
}

// korvaned with --metrics: the file follows the lines, the switches by cause
// and an outside change, and is left at the end with every line it held
// off; a channel name with a quote, a backslash and a line feed reaches the
// parser intact.
TEST_F(ServiceTest, MetricsFileFollowsTheSwitchesAndParses)
{
    // Running the parser without a file only probes whether it can run here.
    const test::ChildResult probe = test::RunProgram({KORVANE_METRICS_PYTHON, PARSE_METRICS});
    if (probe.status == kParserMissing || probe.status == kNoProgram)
        GTEST_SKIP() << "no parser of the metrics here (" << KORVANE_METRICS_PYTHON << "): " << probe.err;
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::filesystem::path folder = dir / "textfile";
    const std::filesystem::path metrics = folder / "korvane.prom";
    std::filesystem::create_directory(folder);
    SchEvents events;
    events.push_back(Always("On", 0));
    WriteSchedule(events);
    const auto unixNow = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const double started = unixNow();
    test::Child service = Start({"--metrics", metrics.string()});

    const auto holds = [&](const std::string& line) {
        // A newline on both sides makes the match a whole line, so a different value or a longer
        // name that begins with this text does not match.
        return test::ReadFileBytes(metrics).find("\n" + line + "\n") != std::string::npos;
    };
    ASSERT_TRUE(Within(4s, [&] {
        return std::filesystem::exists(metrics)
               && holds(R"(korvane_line_mode{line="1",section="line01",channel="1"} 1)");
    })) << service.Wait(0ms).err;

    // A quote, a line feed and a backslash, all of which the metrics text format must escape.
    const std::string channel = "Say \"hi\"\n\\o/";
    // line01 is kept as the service wrote it, and line03 is turned continuous by hand. This makes
    // exactly one outside switch.
    ASSERT_EQ(ReplaceFileAtomically(ini.string(), "[line01]\r\nChannelName=1\r\nMode=vox\r\n"
                                                  "[line02]\r\nChannelName=Two\r\nMode=disable\r\n"
                                                  "[line03]\r\nChannelName="
                                                      + channel + "\r\nMode=continuous\r\n")
                  .status,
              WriteStatus::Ok);
    ASSERT_TRUE(Within(3s, [&] { return holds(R"(korvane_switches_total{cause="outside",result="written"} 1)"); }))
        << test::ReadFileBytes(metrics);
    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    ASSERT_EQ(ended.status, 0) << ended.err;

    const nlohmann::json samples = ParsedMetrics(metrics);
    const auto line = [](const char* number, const char* section, const std::string& name) {
        return std::map<std::string, std::string>{{"line", number}, {"section", section}, {"channel", name}};
    };
    // After SIGTERM line01 reads 0, and line03, set continuous outside the service, reads 2.
    EXPECT_EQ(SampleValue(samples, "korvane_line_mode", line("1", "line01", "1")), 0) << "switched off at the end";
    EXPECT_EQ(SampleValue(samples, "korvane_line_mode", line("2", "line02", "Two")), 0);
    EXPECT_EQ(SampleValue(samples, "korvane_line_mode", line("3", "line03", channel)), 2);
    const auto switches = [&](const char* cause, const char* result) {
        return SampleValue(samples, "korvane_switches_total", {{"cause", cause}, {"result", result}});
    };
    EXPECT_EQ(switches("schedule", "written"), 1);
    EXPECT_EQ(switches("suspend", "written"), 1);
    EXPECT_EQ(switches("outside", "written"), 1);
    EXPECT_EQ(switches("schedule", "failed"), 0);
    // Only the scheduled switch is timed, so suspend and outside switches add no latency sample.
    EXPECT_EQ(SampleValue(samples, "korvane_switch_latency_seconds_count"), 1) << "the scheduled switch alone";
    EXPECT_EQ(SampleValue(samples, "korvane_switch_latency_seconds_bucket", {{"le", "+Inf"}}), 1);
    EXPECT_GE(SampleValue(samples, "korvane_switch_latency_seconds_sum"), 0);
    EXPECT_EQ(SampleValue(samples, "korvane_logger_ini_problem"), 0);
    EXPECT_EQ(SampleValue(samples, "korvane_logger_ini_failures_total"), 0);
    const double lastWalk = SampleValue(samples, "korvane_last_walk_timestamp_seconds");
    // The start time is rounded down, so a last walk stamped in whole seconds during the start
    // second still passes.
    EXPECT_GE(lastWalk, std::floor(started));
    EXPECT_LE(lastWalk, unixNow());

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Nothing but the final file is left in the folder, so a partial write is never picked up.
    EXPECT_EQ(names, std::vector<std::string>{"korvane.prom"}) << "no temporary file is left";
}

// A metrics file that cannot be written is logged once and stops nothing;
// the file shows a logger.ini that is away as a problem, and the lines once
// it is back.
TEST_F(ServiceTest, MetricsThatCannotBeWrittenAreLoggedOnceAndStopNothing)
{
    const std::filesystem::path folder = dir / "textfile";
    const std::filesystem::path metrics = folder / "korvane.prom";
    // The service starts with neither logger.ini nor the metrics folder present.
    std::filesystem::remove(ini);
    SchEvents events;
    events.push_back(Always("On", 0));
    WriteSchedule(events);
    test::Child service = Start({"--metrics", metrics.string()});
    std::this_thread::sleep_for(2500ms); // a few ticks without the folder

    std::filesystem::create_directory(folder);
    const auto holds = [&](const std::string& line) {
        return test::ReadFileBytes(metrics).find("\n" + line + "\n") != std::string::npos;
    };
    ASSERT_TRUE(Within(3s, [&] { return std::filesystem::exists(metrics); })) << service.Wait(0ms).err;
    EXPECT_TRUE(holds("korvane_logger_ini_problem 1")) << test::ReadFileBytes(metrics);
    // The failure counter must have grown while the ini was missing, so a zero there is a failure.
    EXPECT_FALSE(holds("korvane_logger_ini_failures_total 0")) << test::ReadFileBytes(metrics);
    // While there is no logger.ini, no line samples are written at all.
    EXPECT_EQ(test::ReadFileBytes(metrics).find("korvane_line_mode{"), std::string::npos);

    test::WriteFileBytes(ini, kIniText);
    EXPECT_TRUE(ModeWithin(3s, "line01", "vox"));
    EXPECT_TRUE(Within(2s, [&] {
        return holds(R"(korvane_line_mode{line="1",section="line01",channel="1"} 1)")
               && holds("korvane_logger_ini_problem 0");
    })) << test::ReadFileBytes(metrics);
    service.Signal(SIGTERM);
    const test::ChildResult ended = service.Wait(5s);
    EXPECT_EQ(ended.status, 0);
    // The reason is the strerror text of the failed write into the missing folder.
    const std::string problem = "the metrics cannot be written to " + metrics.string() + ": No such file or directory";
    const std::size_t first = ended.err.find("problem: " + problem);
    EXPECT_NE(first, std::string::npos) << ended.err;
    // Searching again from one past the first hit finds no second "problem" line, even though
    // several walks failed.
    EXPECT_EQ(ended.err.find("problem: " + problem, first + 1), std::string::npos) << "logged once:\n" << ended.err;
    EXPECT_NE(ended.err.find("solved: " + problem), std::string::npos) << ended.err;
    EXPECT_TRUE(std::filesystem::exists(metrics)) << "left for the collector, its last walk growing old";
}

} // namespace
} // namespace korvane

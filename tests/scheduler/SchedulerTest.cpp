// The scheduler without any window: walks over a fixture schedule at given
// moments switch the lines in a real logger.ini.
#include "scheduler/Scheduler.h"

#include "Moments.h"
#include "ScheduleTestSupport.h"
#include "TempDir.h"
#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

using test::At;

const DateTimeFormat kFormat{"yyyy-MM-dd", "HH:mm:ss"};

// Every line section's Mode, as the logger would read it.
std::map<std::string, std::string> Modes(const std::string& iniPath)
{
    const Result<IniLinesRead> read = LoggerIniFile(iniPath).ReadIniLines();
    EXPECT_TRUE(read.Ok()) << read.Message();
    std::map<std::string, std::string> modes;
    for (const TIniParser::tSect& sect : read->document.Sections())
        for (const TIniParser::tSectData& entry : sect.Data)
            if (entry.Key == "Mode")
                modes[sect.Name] = entry.Value;
    return modes;
}

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest()
    {
        test::WriteFileBytes(iniPath, "[line01]\r\nChannelName=Channel 1\r\nMode=disable\r\n"
                                      "[line02]\r\nChannelName=Channel 2\r\nMode=disable\r\n"
                                      "[line03]\r\nChannelName=Channel 3\r\nMode=disable\r\n");
    }

    // Adds an event to the end of the list, named as the list names it.
    ScheduleRow& Add(test::Schedule schedule, int line = 0)
    {
        auto event = std::make_unique<TSchEvent>(test::MakeEvent(schedule));
        event->LineIndex = line;
        ScheduleRow& row = scheduler.Rows().Append(std::move(event));
        scheduler.Rows().NameRow(row, schedule.name);
        return row;
    }

    // Every write of the scheduler, reaching the file unless `unreachable` is set.
    Result<IniLinesWritten> Write(const std::function<std::vector<tIniLine>()>& currentLines)
    {
        ++writes;
        if (unreachable)
            return Failure{FailureKind::Access, kIniWritingError};
        return LoggerIniFile(iniPath).WriteIniLines(currentLines);
    }

    const test::TempDir dir;
    const std::string iniPath = (dir / "logger.ini").string();
    const std::string schPath = (dir / "data.sch").string();
    int writes = 0;
    bool unreachable = false;
    TScheduler scheduler{kFormat, [this](const auto& currentLines) { return Write(currentLines); }};
};

// Daily runs of four hours: from 08:00 on line01, from 12:00 on line02.
TEST_F(SchedulerTest, AWalkSwitchesTheLinesThatAreDueAndWritesOncePerWalk)
{
    const test::Schedule fourHours{.stop = StopCondition::Duration, .duration = 4, .durationType = TimeUnit::Hours};
    test::Schedule morning = fourHours;
    morning.name = "Morning";
    test::Schedule noon = fourHours;
    noon.name = "Noon";
    noon.start = "2024-03-10 12:00";
    Add(morning, 0);
    Add(noon, 1);

    EXPECT_TRUE(scheduler.Walk(At("2024-03-11 07:59:59")).switched.empty());
    EXPECT_EQ(writes, 0) << "nothing changed, nothing written";
    EXPECT_EQ(Modes(iniPath)["line01"], "disable");

    const WalkReport report = scheduler.Walk(At("2024-03-11 08:00:00.010"));
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(report.switched.size(), 1u);
    EXPECT_EQ(report.switched[0].event, "Morning");
    EXPECT_EQ(report.switched[0].line.Index, 0);
    EXPECT_TRUE(report.switched[0].line.Recording);
    EXPECT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "vox"}, {"line02", "disable"}, {"line03", "disable"}}));
    const ScheduleRow& first = scheduler.Rows().At(0);
    EXPECT_EQ(first.texts[1], "Recording");
    EXPECT_EQ(first.texts[2], "2024-03-11 08:00:00");
    EXPECT_EQ(first.texts[3], "2024-03-12 08:00:00");

    scheduler.Walk(At("2024-03-11 12:00:00.010"));
    EXPECT_EQ(writes, 2) << "both changes in one rewrite";
    EXPECT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "disable"}, {"line02", "vox"}, {"line03", "disable"}}));
}

// Two events on one line: each row is judged once, in list order, and the
// later one's decision is what the file gets.
TEST_F(SchedulerTest, OnOneLineTheLaterRowOfTheListWins)
{
    Add({.name = "On", .start = "2024-03-10 08:00"}, 2);
    Add({.name = "Off", .start = "2024-03-12 08:00"}, 2);
    scheduler.Rows().At(1).event->Lines[2].Recording = true; // held on, so that it switches off

    scheduler.Walk(At("2024-03-11 09:00"));

    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Modes(iniPath)["line03"], "disable");
}

TEST_F(SchedulerTest, DamagedEventsAreReportedOnceAndNeverSwitch)
{
    ScheduleRow& damaged = Add({.name = "Broken"}, 0);
    damaged.event->Duration = std::numeric_limits<double>::quiet_NaN();
    damaged.event->StopCondition = StopCondition::Duration;

    const std::vector<std::string> first = scheduler.Walk(At("2024-03-11 09:00")).problems;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("Scheduled event \"Broken\" is damaged"), std::string::npos) << first[0];
    EXPECT_TRUE(scheduler.Walk(At("2024-03-11 09:00:01")).problems.empty());
    EXPECT_EQ(Modes(iniPath)["line01"], "disable");
}

// While logger.ini cannot be reached, the decisions stay pending and the
// next walk that reaches it writes them, in their latest state.
TEST_F(SchedulerTest, LinesThatCouldNotBeWrittenAreWrittenByALaterWalk)
{
    Add({.name = "Morning", .start = "2024-03-10 08:00"}, 0);
    unreachable = true;
    scheduler.Walk(At("2024-03-11 08:00:01"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Modes(iniPath)["line01"], "disable");

    unreachable = false;
    scheduler.Walk(At("2024-03-11 08:00:02"));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Modes(iniPath)["line01"], "vox");

    scheduler.Walk(At("2024-03-11 08:00:03"));
    EXPECT_EQ(writes, 2) << "a written line is not written again";
}

// The switch history hears of every write: what reached the file, with its
// cause, due second and previous mode; a file out of reach once per record,
// however many walks fail; a refused record with its refusal.
TEST_F(SchedulerTest, EverySwitchIsToldWithItsCauseAndOutcome)
{
    std::vector<SwitchEntry> told;
    scheduler.SetSwitchObserver([&](const std::vector<LineSwitch>& switches) {
        for (const LineSwitch& done : switches)
            told.push_back(EntryOf(done, At("2024-03-11 08:00:00.004"), "korvaned"));
    });
    ScheduleRow& morning = Add({.name = "Morning",
                                .start = "2024-03-10 08:00",
                                .stop = StopCondition::Duration,
                                .duration = 4,
                                .durationType = TimeUnit::Hours},
                               0);

    scheduler.Walk(At("2024-03-11 08:00:00.003"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].due, "2024-03-11T08:00:00.000");
    EXPECT_EQ(told[0].time, "2024-03-11T08:00:00.004");
    EXPECT_EQ(told[0].cause, SwitchCause::Schedule);
    EXPECT_EQ(told[0].event, "Morning");
    EXPECT_EQ(told[0].line, 1);
    EXPECT_EQ(told[0].section, "line01");
    EXPECT_EQ(told[0].channel, "Channel 1");
    EXPECT_EQ(told[0].mode, "vox");
    EXPECT_EQ(told[0].previous, "disable");
    EXPECT_EQ(told[0].result, kWrittenResult);

    unreachable = true;
    scheduler.Walk(At("2024-03-11 12:00:00.010"));
    scheduler.Walk(At("2024-03-11 12:00:01.010"));
    ASSERT_EQ(told.size(), 2u) << "one failure told for two failed walks";
    EXPECT_EQ(told[1].result, kIniWritingError);
    EXPECT_EQ(told[1].mode, "disable");
    unreachable = false;
    scheduler.Walk(At("2024-03-11 12:00:02.010"));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_TRUE(told[2].Written());
    EXPECT_EQ(told[2].due, "2024-03-11T12:00:00.000") << "due when it was decided";
    EXPECT_EQ(told[2].previous, "vox");

    // A channel name that logger.ini cannot spell is refused, and said so.
    SetFixedText(morning.event->Lines[0].ChannelName, "=odd");
    scheduler.SwitchLineOff(*morning.event, 0);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[3].cause, SwitchCause::Command);
    EXPECT_FALSE(told[3].due);
    EXPECT_NE(told[3].result.find("cannot be stored"), std::string::npos) << told[3].result;

    scheduler.Walk(At("2024-03-12 08:00:00.010"));
    scheduler.SuspendWalk(At("2024-03-12 08:00:01"));
    ASSERT_EQ(told.size(), 6u);
    EXPECT_EQ(told[5].cause, SwitchCause::Suspend);
    EXPECT_FALSE(told[5].due);
}

TEST_F(SchedulerTest, TheSuspendWalkSwitchesOffEveryLineItHolds)
{
    Add({.name = "A", .start = "2024-03-10 08:00"}, 0);
    Add({.name = "B", .start = "2024-03-10 08:00"}, 1);
    Add({.name = "Later", .start = "2024-03-12 08:00"}, 2);
    scheduler.Walk(At("2024-03-11 09:00"));
    ASSERT_EQ(Modes(iniPath)["line02"], "vox");
    const std::string textsBefore = scheduler.Rows().At(0).texts[1];

    scheduler.SuspendWalk(At("2024-03-11 09:00:01"));

    EXPECT_TRUE(scheduler.m_Suspend);
    EXPECT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "disable"}, {"line02", "disable"}, {"line03", "disable"}}));
    EXPECT_EQ(scheduler.Rows().At(0).texts[1], textsBefore) << "no text of the list is touched";
    EXPECT_EQ(writes, 2);
}

TEST_F(SchedulerTest, TheLineTableComesFromLoggerIni)
{
    LoggerIniFile ini(iniPath);
    ASSERT_TRUE(scheduler.ReadLineTable(ini).Ok());
    EXPECT_EQ(scheduler.m_IniLineCount, 3);
    EXPECT_FALSE(scheduler.m_Suspend);
    EXPECT_EQ(GetFixedText(scheduler.m_IniLines[2].ChannelName), "Channel 3");

    test::WriteFileBytes(iniPath, "[general]\r\nk=v\r\n");
    ASSERT_TRUE(scheduler.ReadLineTable(ini).Ok());
    EXPECT_EQ(scheduler.m_IniLineCount, 0);
    EXPECT_TRUE(scheduler.m_Suspend) << "nothing is switched on without a line section";
}

// Saved in list order; loaded with unique names, no line recording, and the
// texts of the moment given.
TEST_F(SchedulerTest, SavingAndLoadingTheScheduleFile)
{
    Add({.name = "Same", .start = "2024-03-10 08:00"}, 0);
    Add({.name = "Other", .start = "2024-03-10 09:00"}, 1);
    scheduler.Walk(At("2024-03-11 09:30"));
    ASSERT_TRUE(scheduler.SaveSchEvents(schPath).Ok());

    TScheduler loaded(kFormat, [](const auto&) { return Result<IniLinesWritten>(); });
    ASSERT_TRUE(loaded.LoadSchEvents(schPath, At("2024-03-11 09:30")).Ok());

    ASSERT_EQ(loaded.Rows().Count(), 2);
    EXPECT_EQ(loaded.Rows().At(0).caption, "Same");
    EXPECT_EQ(loaded.Rows().At(1).caption, "Other");
    EXPECT_EQ(loaded.Rows().At(1).texts[1], "Idle") << "a loaded event switches on at the next walk";
    EXPECT_EQ(loaded.Rows().At(1).texts[3], "2024-03-12 09:00:00");

    // A missing file leaves the list; a damaged one empties it.
    ASSERT_TRUE(loaded.LoadSchEvents((dir / "none.sch").string(), At("2024-03-11 09:30")).Ok());
    EXPECT_EQ(loaded.Rows().Count(), 2);
    test::WriteFileBytes(schPath, "not a schedule");
    const Result<> damaged = loaded.LoadSchEvents(schPath, At("2024-03-11 09:30"));
    EXPECT_EQ(damaged.Message(), "Bad schedule file format");
    EXPECT_EQ(loaded.Rows().Count(), 0);
}

// Another copy rewrites the schedule file: what did not change keeps its
// state and its line, whatever run-time state the other copy saved.
TEST_F(SchedulerTest, AReloadKeepsUnchangedEventsRunningAndSwitchesOffWhatWentAway)
{
    Add({.name = "Kept", .start = "2024-03-10 08:00"}, 0);
    Add({.name = "Changed", .start = "2024-03-10 08:00"}, 1);
    Add({.name = "Gone", .start = "2024-03-10 08:00"}, 2);
    scheduler.Walk(At("2024-03-11 09:00"));
    ASSERT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "vox"}, {"line02", "vox"}, {"line03", "vox"}}));

    // As another copy saves it: "Kept" with its own last switch, "Changed"
    // in continuous mode, "Gone" left out, "New" added.
    SchEvents saved;
    saved.push_back(std::make_unique<TSchEvent>(*scheduler.Rows().At(0).event));
    saved.back()->LastEvent = At("2024-03-11 08:00:00.500");
    saved.push_back(std::make_unique<TSchEvent>(*scheduler.Rows().At(1).event));
    saved.back()->Lines[1].Mode = LineMode::Continuous;
    saved.push_back(std::make_unique<TSchEvent>(test::MakeEvent({.name = "New", .start = "2024-03-12 08:00"})));
    NamedMutex mutex(kSchFileMutexName);
    ASSERT_TRUE(WriteScheduleFile(schPath, mutex, saved).Ok());

    const Result<std::vector<LineSwitch>> reloaded = scheduler.ReloadSchEvents(schPath, At("2024-03-11 09:00:01"));

    ASSERT_TRUE(reloaded.Ok()) << reloaded.Message();
    EXPECT_EQ(writes, 2) << "the two lines that went off in one rewrite";
    std::vector<std::string> offFor;
    for (const LineSwitch& off : reloaded.Value())
        offFor.push_back(LineSectionName(off.line.Index) + " " + off.event);
    EXPECT_EQ(offFor, (std::vector<std::string>{"line02 Changed", "line03 Gone"}));
    EXPECT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "vox"}, {"line02", "disable"}, {"line03", "disable"}}));
    ASSERT_EQ(scheduler.Rows().Count(), 3);
    EXPECT_EQ(scheduler.Rows().At(0).texts[1], "Recording");
    EXPECT_EQ(scheduler.Rows().At(2).caption, "New");

    // The changed event is decided afresh; the kept one is not written again.
    scheduler.Walk(At("2024-03-11 09:00:02"));
    EXPECT_EQ(Modes(iniPath), (std::map<std::string, std::string>{
                                  {"line01", "vox"}, {"line02", "continuous"}, {"line03", "disable"}}));
    EXPECT_EQ(writes, 3);

    // A damaged file keeps the schedule that runs.
    test::WriteFileBytes(schPath, "damaged");
    EXPECT_EQ(scheduler.ReloadSchEvents(schPath, At("2024-03-11 09:00:03")).Message(), "Bad schedule file format");
    EXPECT_EQ(scheduler.Rows().Count(), 3);
    EXPECT_EQ(writes, 3);
}

} // namespace
} // namespace korvane

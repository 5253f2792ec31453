// What korvanectl set-line records in the switch history beside the schedule.
#include "CliRunner.h"
#include "MutexChild.h"
#include "TempDir.h"

#include "history/JournalFollower.h"
#include "platform/Clock.h"
#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Section line03 with CRLF line ends, channel Phone and mode continuous; the cases switch from
// this state, so "continuous" is the previous mode they expect whenever the file parses and its
// mode is known.
const std::string kPhoneIni = "[line03]\r\nChannelName=Phone\r\nMode=continuous\r\n";

// Each fixture owns a fresh TempDir, so no case sees another's logger.ini or journal.
struct SetLineFixture {
    TempDir dir;
    fs::path ini = dir / "logger.ini";
    fs::path schedule = dir / "data.sch"; // never created: its history lies beside it all the same
    // The journal is looked for in the schedule's folder; the test that moves the schedule into
    // "gone" expects the warning to name gone/history.jsonl.
    fs::path journal = dir / "history.jsonl";

    CliResult SetLine(const QStringList& arguments) const
    {
        return RunCli(QStringList{"--ini", Arg(ini), "--schedule", Arg(schedule), "set-line"} + arguments);
    }
};

// Whether the switch is written or refused, exactly one manual entry must be appended, and its
// result says which.
TEST(KorvanectlSetLineHistory, RecordsOneManualEntryWrittenOrFailed)
{
    // Table of cases: status is the expected exit code, and "{ini}" in result stands for the
    // fixture's ini path.
    const struct {
        const char* name;
        std::optional<std::string> ini; // nothing: no logger.ini
        QStringList arguments;
        int status;
        const char* channel;
        const char* mode;
        // The mode the section held before the switch; nullopt where the section had no Mode or
        // the file could not be read.
        std::optional<std::string> previous;
        std::string result;
    } cases[]{
        {"written, after the mode the file held", kPhoneIni, {"3", "vox"}, 0, "Phone", "vox", "continuous",
         "written"},
        {"written into a section appended, which held no mode", kPhoneIni,
         {"2", "disable", "--channel", "Studio B"}, 0, "Studio B", "disable", std::nullopt, "written"},
        {"a channel name refused", kPhoneIni, {"3", "vox", "--channel", "A=B"}, 1, "A=B", "vox", "continuous",
         "Ini file error: the channel name \"A=B\" cannot be stored in {ini}; line03 was not switched to vox"},
        {"a file that does not parse", "[line03]\r\nMode\r\n", {"3", "vox", "--channel", "A"}, 1, "A", "vox",
         std::nullopt,
         "Ini file error: {ini} does not parse (Bad ini file expression: '=' expected); line03 was not switched to "
         "vox"},
        {"a mode unknown, so the channel is too", "[line03]\r\nChannelName=Phone\r\nMode=Vox\r\n", {"3", "vox"}, 1,
         "", "vox", std::nullopt, "Ini file error: unknown record type met"},
        {"logger.ini out of reach", std::nullopt, {"3", "vox", "--channel", "A"}, 3, "A", "vox", std::nullopt,
         "Ini file writing error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps the journal empty until this run, so the count below must
        // be exactly one.
        const SetLineFixture fixture;
        if (c.ini)
            WriteFileBytes(fixture.ini, *c.ini);
        // start and end bracket the command; the entry's time is compared with them as text.
        const std::string start = MomentText(CurrentClock().Now());
        const CliResult result = fixture.SetLine(c.arguments);
        const std::string end = MomentText(CurrentClock().Now());
        EXPECT_EQ(result.status, c.status) << result.err;
        // A history warning here would mean the append failed, even in the cases whose switch
        // failed.
        EXPECT_EQ(result.err.find("switch history"), std::string::npos) << result.err;

        const std::vector<SwitchEntry> entries = ReadJournal(fixture.journal.string());
        ASSERT_EQ(entries.size(), 1u);
        const SwitchEntry& entry = entries.front();
        EXPECT_LE(start, entry.time);
        EXPECT_LE(entry.time, end);
        EXPECT_GT(entry.pid, 0);
        // The entry carries the pid of the process that ran set-line, not this test's.
        EXPECT_NE(entry.pid, static_cast<long>(getpid()));
        std::string expectedResult = c.result;
        // Only the first "{ini}" is replaced; 5 is its length.
        if (const auto at = expectedResult.find("{ini}"); at != std::string::npos)
            expectedResult.replace(at, 5, fixture.ini.string());
        // The first argument is the line; "3" gives 3 and section "line03", and every case uses a
        // single digit.
        const int line = c.arguments.front().toInt();
        // time and pid come from the entry itself since they vary per run; every other field must
        // match exactly.
        const SwitchEntry expected{.time = entry.time,
                                   .due = std::nullopt,
                                   .line = line,
                                   .section = "line0" + std::to_string(line),
                                   .channel = c.channel,
                                   .mode = c.mode,
                                   .previous = c.previous,
                                   .cause = SwitchCause::Manual,
                                   .event = std::nullopt,
                                   .by = "korvanectl",
                                   .pid = entry.pid,
                                   .result = expectedResult};
        EXPECT_EQ(entry, expected) << EntryJson(entry);
    }
}

// The switch stands whatever becomes of its entry.
TEST(KorvanectlSetLineHistory, AHistoryThatCannotBeWrittenIsOneWarning)
{
    // Not const, so the schedule can be moved below.
    SetLineFixture fixture;
    WriteFileBytes(fixture.ini, kPhoneIni);
    // "gone" is never created, so the journal beside the schedule cannot be opened while
    // logger.ini stays writable.
    fixture.schedule = fixture.dir / "gone" / "data.sch";
    const CliResult result = fixture.SetLine({"3", "vox"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "korvanectl: The switch history cannot be written to "
                              + (fixture.dir / "gone" / "history.jsonl").string() + ": No such file or directory\n");
    // The mode is switched although the history failed.
    EXPECT_EQ(ReadFileBytes(fixture.ini), "[line03]\r\nChannelName=Phone\r\nMode=vox\r\n");
}

// A program that compares logger.ini with the history under logger.ini's lock
// must never find a manual switch in the file before its entry. The history
// here is a FIFO, whose opening for the append waits until the test reads:
// meanwhile the line is in the file, and the lock must still be held.
TEST(KorvanectlSetLineHistory, TheEntryIsAppendedBeforeLoggerIniIsUnlocked)
{
    const PrivateRuntimeDir runtime; // the lock meets no other test's
    SetLineFixture fixture;
    WriteFileBytes(fixture.ini, kPhoneIni);
    // Opening a FIFO for writing blocks until a reader opens it, so set-line stalls at its append.
    ASSERT_EQ(mkfifo(fixture.journal.c_str(), 0600), 0);
    Child setLine(
        {KORVANECTL, "--ini", fixture.ini.string(), "--schedule", fixture.schedule.string(), "set-line", "3", "vox"});

    const std::string switched = "[line03]\r\nChannelName=Phone\r\nMode=vox\r\n";
    // Polls every millisecond until the switch shows in the file, or the child has ended without
    // it.
    while (ReadFileBytes(fixture.ini) != switched && !setLine.Ended())
        usleep(1000);
    // If the child ended first, its stderr explains why.
    ASSERT_EQ(ReadFileBytes(fixture.ini), switched) << setLine.Wait().err;
    // A set-line that appended only after unlocking would have unlocked by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(NamedMutex::Owner("Korvane::m_hIniFileAccess").has_value()) << "logger.ini unlocked before the entry";

    // Opening for reading lets the writer's open return; reads run until EOF, which comes when
    // set-line closes its end.
    const int fifo = open(fixture.journal.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::string appended;
    char buffer[512];
    for (ssize_t got; (got = read(fifo, buffer, sizeof buffer)) > 0;)
        appended.append(buffer, static_cast<std::size_t>(got));
    close(fifo);
    // Waiting only after reading, since before it the child is still blocked on the FIFO and the
    // wait would never return.
    const CliResult ended = setLine.Wait();
    EXPECT_EQ(ended.status, 0) << ended.err;
    // Only the first line is parsed as the entry.
    const std::optional<SwitchEntry> entry = ParseEntry(appended.substr(0, appended.find('\n')));
    ASSERT_TRUE(entry) << appended;
    EXPECT_EQ(entry->mode, "vox");
    EXPECT_EQ(entry->previous, "continuous");
}

} // namespace
} // namespace korvane::test

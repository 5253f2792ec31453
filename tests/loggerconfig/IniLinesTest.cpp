/*
 * Tests the reading and writing of [lineNN] records in logger.ini through LoggerIniFile. Reading
 * fills a fixed table of records, and writing rewrites one section per record while keeping
 * everything else in the file. A write that would lose configuration is refused with one message.
 * A missing file is retried, and a named mutex held by another process blocks access. Each test
 * gets a private runtime directory, a temporary directory and a zero retry pause, and the
 * fixture's Ini() counts the waits between tries and can run a hook at each one. Two tests start
 * the separate writer program as child processes.
 */
#include "loggerconfig/LoggerIniFile.h"

#include "Child.h"
#include "Lines.h"
#include "MutexChild.h"
#include "TempDir.h"
#include "platform/FixedText.h"
#include "platform/NamedMutex.h"
#include "prompter/Prompter.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Lines = std::array<tIniLine, kMaxLines>;

// Another process holds this name in AMutexHeldElsewhereFailsTheAttempt and expects access to
// fail, so it has to be the name the file access locks.
const std::string kMutexName = "Korvane::m_hIniFileAccess";

using test::MakeLine;

// Each test gets a fresh fixture, so its mutex, directory and wait count never carry over from
// another test.
class IniLinesTest : public ::testing::Test {
protected:
    void WriteIni(const std::string& bytes) const { test::WriteFileBytes(iniPath, bytes); }
    std::string IniBytes() const { return test::ReadFileBytes(iniPath); }

    // The file, counting the waits between two tries.
    LoggerIniFile Ini()
    {
        // The callback runs between two tries: it counts the wait, runs a test's hook, and lets
        // the access go on.
        return LoggerIniFile(iniPath, [this] {
            ++waits;
            if (onWait)
                onWait();
            // Returning true asks for another try; TheCallerBetweenTriesCanGiveUp shows that false
            // stops the access.
            return true;
        });
    }
    // Writes a single record, passed as a span of one element.
    Result<IniLinesWritten> Write(const tIniLine& line) { return Ini().WriteIniLines({&line, 1}); }

    const test::PrivateRuntimeDir runtimeDir; // our mutex meets no other test's
    const test::TempDir dir;
    const std::string iniPath = (dir / "logger.ini").string();
    // A zero pause lets the fifty retries of the missing-file test finish at once.
    const ScopedIniRetryPause pause{0ms};
    int waits = 0;
    // Lets a test change the file or the records to write while the access waits between two
    // tries.
    std::function<void()> onWait;
};

TEST_F(IniLinesTest, ReadIniLinesFillsRecordsFromLineSections)
{
    struct Filled {
        int record;
        std::optional<std::string> channel;
        std::optional<LineMode> mode;
    };
    struct Case {
        const char* what;
        std::string text;
        int count;
        std::vector<Filled> filled;
        std::string error = "";
        int reached = kMaxLines; // records from here on are not touched at all
    };
    // Sixty bytes, ten more than the channel-name field holds.
    const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    // In the mode case, the capitalised "Disable" is outside the mode table, so reading stops at
    // line02 after its name was stored. reached=2 then leaves records 2 and on with no Index
    // either.
    const std::vector<Case> cases = {
        {"line01 to line03 and another section",
         "[line01]\r\nChannelName=One\r\nMode=vox\r\n[line02]\r\nMode=continuous\r\n"
         "[line03]\r\nChannelName=Three\r\n[general]\r\nChannelName=x\r\nMode=vox\r\n",
         3, {{0, "One", LineMode::Vox}, {1, {}, LineMode::Continuous}, {2, "Three", {}}}},
        {"two digits up to line24",
         "[line09]\r\nMode=disable\r\n[line10]\r\nMode=vox\r\n[line24]\r\nChannelName=Last\r\n",
         3, {{8, {}, LineMode::Disable}, {9, {}, LineMode::Vox}, {23, "Last", {}}}},
        {"names that are not line sections",
         "[line1]\r\nMode=vox\r\n[Line01]\r\nMode=vox\r\n[line00]\r\nMode=vox\r\n[line25]\r\nMode=vox\r\n"
         "[ line02 ]\r\nMode=vox\r\n[line003]\r\nMode=vox\r\n",
         0, {}},
        {"the count is of sections found, not a run at the front",
         "[line01]\r\n[line03]\r\nChannelName=Three\r\n", 2, {{2, "Three", {}}}},
        {"the last of repeated keys decides, other keys are ignored",
         "[line01]\r\nMode=vox\r\nGain=3\r\nmode=disable\r\nMode=continuous\r\nChannelName=a\r\nChannelName=b\r\n",
         1, {{0, "b", LineMode::Continuous}}},
        {"a 60-byte channel name keeps its first 50 bytes", "[line01]\r\nChannelName=" + sixty + "\r\n",
         1, {{0, sixty.substr(0, 50), {}}}},
        {"LF line ends: the only value keeps its line feed", "[line01]\nChannelName=A\n", 1, {{0, "A\n", {}}}},
        {"an empty file", "", 0, {}},
        {"a file that does not parse", "[line01]\nChannelName=A\nMode=vox\n", 0, {},
         "Bad ini file expression: '[' expected"},
        {"a mode text out of the table stops the reading",
         "[line01]\r\nChannelName=A\r\nMode=vox\r\n[line02]\r\nChannelName=B\r\nMode=Disable\r\nChannelName=C\r\n"
         "[line03]\r\nMode=vox\r\n",
         0, {{0, "A", LineMode::Vox}, {1, "B", {}}}, "Ini file error: unknown record type met", 2},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.text);
        // The value is read even when a message is set, because a parse or mode error still
        // returns the records filled so far.
        const Result<IniLinesRead> read = Ini().ReadIniLines();
        const Lines& lines = read->lines;

        EXPECT_EQ(read->found, c.count);

        // Records that the reading did not reach keep their defaults.
        Lines expected{};
        // The reading sets Index on every record it reaches, including records whose section is
        // absent.
        for (int i = 0; i < c.reached; ++i)
            expected[i].Index = i;
        // Only the fields a case names differ from the defaults: an absent optional means the
        // field is left as it was.
        for (const Filled& f : c.filled) {
            if (f.channel)
                SetFixedText(expected[f.record].ChannelName, *f.channel);
            if (f.mode)
                expected[f.record].Mode = *f.mode;
        }
        for (int i = 0; i < kMaxLines; ++i)
            EXPECT_EQ(lines[i], expected[i]) << "record " << i;
        // A parse or mode error shows up only in the message, while FailedToAccess stays false
        // because the file itself was reached.
        EXPECT_EQ(read.Message(), c.error);
        EXPECT_FALSE(read.FailedToAccess());
    }
}

TEST_F(IniLinesTest, WriteIniLineRewritesItsSectionAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::string before;
        tIniLine line;
        std::string after;
    };
    // Exactly fifty bytes, which fills the field with no terminator left over.
    const std::string fifty(50, 'n');
    // In the first case the blank line goes, leading blanks before a key go, the blank after '='
    // goes, and trailing blanks of key and value stay. Gain=3 and the other sections are kept.
    const std::vector<Case> cases = {
        {"its section changes in place, the layout is normalised",
         "[general]\r\n  Path = /var/rec \r\n\r\n[line05]\r\nChannelName=Renamed\r\nGain=3\r\nMode=disable\r\n"
         "[line06]\r\nMode=vox\r\n",
         MakeLine(4, "Desk", true, LineMode::Vox),
         "[general]\r\nPath =/var/rec \r\n[line05]\r\nChannelName=Desk\r\nGain=3\r\nMode=vox\r\n"
         "[line06]\r\nMode=vox\r\n"},
        {"continuous", "[line05]\r\nChannelName=Desk\r\nMode=disable\r\n",
         MakeLine(4, "Desk", true, LineMode::Continuous), "[line05]\r\nChannelName=Desk\r\nMode=continuous\r\n"},
        {"not recording is disable whatever the mode", "[line05]\r\nChannelName=Desk\r\nMode=vox\r\n",
         MakeLine(4, "Desk", false, LineMode::Continuous), "[line05]\r\nChannelName=Desk\r\nMode=disable\r\n"},
        {"a damaged mode byte keeps the line off", "[line05]\r\nChannelName=Desk\r\nMode=vox\r\n",
         MakeLine(4, "Desk", true, static_cast<LineMode>(7)), "[line05]\r\nChannelName=Desk\r\nMode=disable\r\n"},
        {"the first of two Mode entries changes, a missing name is appended",
         "[line05]\r\nMode=disable\r\nMode=disable\r\n", MakeLine(4, "Desk", true, LineMode::Vox),
         "[line05]\r\nMode=vox\r\nMode=disable\r\nChannelName=Desk\r\n"},
        {"the first of two sections changes", "[line05]\r\nMode=disable\r\n[line05]\r\nMode=disable\r\n",
         MakeLine(4, "Desk", true, LineMode::Vox),
         "[line05]\r\nMode=vox\r\nChannelName=Desk\r\n[line05]\r\nMode=disable\r\n"},
        {"a missing section is appended at the end", "[line01]\r\nMode=vox\r\n[general]\r\nk=v\r\n",
         MakeLine(23, "Last", true, LineMode::Continuous),
         "[line01]\r\nMode=vox\r\n[general]\r\nk=v\r\n[line24]\r\nChannelName=Last\r\nMode=continuous\r\n"},
        {"an empty file gets the one section", "", MakeLine(0, "A b\n\xC3\xA9 ", false, LineMode::Disable),
         "[line01]\r\nChannelName=A b\n\xC3\xA9 \r\nMode=disable\r\n"},
        {"a channel name that fills its field", "[line10]\r\nChannelName=x\r\nMode=disable\r\n",
         MakeLine(9, fifty, true, LineMode::Vox), "[line10]\r\nChannelName=" + fifty + "\r\nMode=vox\r\n"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.before);
        // The test keeps a copy so it can check that writing does not change the caller's record.
        const tIniLine line = c.line;

        const Result<IniLinesWritten> written = Write(line);

        EXPECT_EQ(IniBytes(), c.after);
        EXPECT_EQ(line, c.line);
        ASSERT_TRUE(written.Ok());
        // written lists the records actually stored, here the single record passed.
        EXPECT_EQ(written->written, std::vector<tIniLine>{line});
        EXPECT_TRUE(written->refusals.empty());
    }
}

TEST_F(IniLinesTest, AWriteThatWouldLoseConfigurationIsRefusedWithOneMessage)
{
    struct Case {
        const char* what;
        std::string before;
        std::string channel;
        std::string reason;
    };
    // The section is named line05, so a record with index 4 targets it: the section number is the
    // index plus one.
    const std::string good = "[line05]\r\nChannelName=Desk\r\nMode=disable\r\n[general]\r\nk=v\r\n";
    // The NUL cases use the s suffix so the bytes after the NUL stay in the string.
    const std::vector<Case> cases = {
        {"LF line ends", "[general]\nPath=x\nLevel=3\n[line05]\nMode=disable\n", "Desk",
         "does not parse (Bad ini file expression: '[' expected)"},
        {"a byte-order mark", "\xEF\xBB\xBF" + good, "Desk", "does not parse (Bad ini file expression: '[' expected)"},
        {"a NUL byte inside", "[line05]\r\nChannelName=Desk\r\n\0[general]\r\nk=v\r\n"s, "Desk", "holds a NUL byte"},
        {"a NUL byte at the end", good + '\0', "Desk", "holds a NUL byte"},
        {"an empty channel name", good, "", "the channel name \"\" cannot be stored"},
        {"a CR in the channel name", good, "a\rb", "cannot be stored"},
        {"a TAB in the channel name", good, "a\tb", "cannot be stored"},
        {"a '=' in the channel name", good, "a=b", "cannot be stored"},
        {"a '[' in the channel name", good, "[a", "cannot be stored"},
        {"a ']' in the channel name", good, "a]", "cannot be stored"},
        {"a leading space", good, " a", "cannot be stored"},
        {"a leading line feed", good, "\na", "cannot be stored"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.before);
        const tIniLine line = MakeLine(4, c.channel, true, LineMode::Vox);

        const Result<IniLinesWritten> written = Write(line);

        // A refused write leaves the file byte for byte as it was.
        EXPECT_EQ(IniBytes(), c.before);
        // A refusal is not an access failure: Ok stays true and the reason goes into refusals.
        ASSERT_TRUE(written.Ok());
        EXPECT_TRUE(written->written.empty());
        ASSERT_EQ(written->refusals.size(), 1u);
        // The shown text names both the reason and the section and mode the record would have set.
        const std::string shown = ErrorBoxText(written->refusals[0]);
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_NE(shown.find("line05 was not switched to vox."), std::string::npos);
    }
}

// Several records in one rewrite: applied in order, a record that cannot be
// stored is reported alone and the others are still written; a file that
// does not parse names every record in one message.
TEST_F(IniLinesTest, SeveralLinesInOneRewrite)
{
    const std::string before = "[line01]\r\nChannelName=A\r\nMode=disable\r\n[line02]\r\nChannelName=B\r\nMode=vox\r\n";
    // "B=C" is refused because of its '='. The last record targets line01 again and is applied
    // after the first, so continuous wins. New creates line03.
    const std::vector<tIniLine> lines = {MakeLine(0, "A", true, LineMode::Vox), MakeLine(1, "B=C", true, LineMode::Vox),
                                         MakeLine(2, "New", true, LineMode::Continuous),
                                         MakeLine(0, "A", true, LineMode::Continuous)};
    WriteIni(before);

    Result<IniLinesWritten> written = Ini().WriteIniLines(lines);

    // line02 keeps B and vox because its record was refused, and line03 is appended as a new
    // section.
    EXPECT_EQ(IniBytes(), "[line01]\r\nChannelName=A\r\nMode=continuous\r\n[line02]\r\nChannelName=B\r\nMode=vox\r\n"
                          "[line03]\r\nChannelName=New\r\nMode=continuous\r\n");
    EXPECT_EQ(written->written, (std::vector<tIniLine>{lines[0], lines[2], lines[3]}));
    ASSERT_EQ(written->refusals.size(), 1u);
    EXPECT_NE(written->refusals[0].find("\"B=C\" cannot be stored"), std::string::npos);
    EXPECT_NE(ErrorBoxText(written->refusals[0]).find("; line02 was not switched to vox."), std::string::npos);

    // The missing ']' makes the whole file fail to parse, so no record can be applied.
    const std::string broken = "[line01\r\nMode=disable\r\n";
    WriteIni(broken);
    written = Ini().WriteIniLines(lines);
    EXPECT_EQ(IniBytes(), broken);
    EXPECT_TRUE(written->written.empty());
    ASSERT_EQ(written->refusals.size(), 1u);
    // One message lists every record in order, and repeats line01 as often as it was passed.
    EXPECT_NE(ErrorBoxText(written->refusals[0])
                  .find("; line01 was not switched to vox, line02 was not switched to vox, line03 was "
                        "not switched to continuous, line01 was not switched to continuous."),
              std::string::npos)
        << written->refusals[0];

    WriteIni(before);
    // With only the refused record passed, nothing is left to apply and the file is not rewritten.
    written = Ini().WriteIniLines({&lines[1], 1});
    EXPECT_EQ(IniBytes(), before) << "nothing left to write, nothing rewritten";
    EXPECT_EQ(written->refusals.size(), 1u);
}

TEST_F(IniLinesTest, WriteReplacesTheTargetOfALinkAndKeepsItsPermissions)
{
    // real gets mode 0640 (owner read/write, group read), and iniPath is made a symbolic link to
    // it.
    const fs::path real = dir / "real.ini";
    test::WriteFileBytes(real, "[line01]\r\nMode=disable\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, iniPath);
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);

    ASSERT_TRUE(Write(line).Ok());

    // The link stays a link and the new text lands in its target.
    EXPECT_TRUE(fs::is_symlink(iniPath));
    // Mode changes in place, while ChannelName is missing from the section and so is appended.
    EXPECT_EQ(test::ReadFileBytes(real), "[line01]\r\nMode=vox\r\nChannelName=A\r\n");
    // The rewrite keeps the target's permission bits.
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file that is away is tried 50 times; then the access fails to reach it,
// and nothing is written.
TEST_F(IniLinesTest, AMissingFileIsTriedFiftyTimesThenFailsToReachIt)
{
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        waits = 0;

        // Fault() gives the failure as a plain Result, so the read and write paths can be compared
        // the same way.
        const Result<> failure = writing ? Result<>(*Write(line).Fault()) : Result<>(*Ini().ReadIniLines().Fault());

        EXPECT_TRUE(failure.FailedToAccess());
        EXPECT_EQ(failure.Message(), writing ? kIniWritingError : kIniReadingError);
        EXPECT_EQ(waits, 50);
        // The failed write does not create the file.
        EXPECT_FALSE(fs::exists(iniPath));
    }
}

// The caller between two tries decides whether to go on: an ending program
// gives up after the current try.
TEST_F(IniLinesTest, TheCallerBetweenTriesCanGiveUp)
{
    int asked = 0;
    // The callback allows another try for its first two calls and refuses on the third, so three
    // tries are made.
    LoggerIniFile ini(iniPath, [&] { return ++asked < 3; });

    EXPECT_TRUE(ini.ReadIniLines().FailedToAccess());

    EXPECT_EQ(asked, 3);
}

// A write that waits stores each line as it is when the file can be written.
TEST_F(IniLinesTest, AWriteThatWaitedTakesTheLinesAsTheyAreThen)
{
    // The writer is given a callable rather than a vector, and it calls it only when the file can
    // be written.
    std::vector<tIniLine> lines{MakeLine(0, "A", true, LineMode::Vox)};
    // The first try finds no file, so the hook changes the records and creates the file before the
    // second try.
    onWait = [&] {
        lines = {MakeLine(0, "A", false, LineMode::Vox), MakeLine(1, "B", true, LineMode::Continuous)};
        WriteIni("[line01]\r\nMode=vox\r\n");
    };

    EXPECT_TRUE(Ini().WriteIniLines([&] { return lines; }).Ok());

    // One wait: the first try found no file and the second succeeded.
    EXPECT_EQ(waits, 1);
    // line01 is now not recording, so Mode becomes disable and the missing name is appended. The
    // line02 added by the hook is stored too.
    EXPECT_EQ(IniBytes(), "[line01]\r\nMode=disable\r\nChannelName=A\r\n[line02]\r\nChannelName=B\r\nMode=continuous\r\n");
}

TEST_F(IniLinesTest, AMutexHeldElsewhereFailsTheAttempt)
{
    WriteIni("[line01]\r\nMode=disable\r\n");
    // The child takes the named mutex in another process and reports "Acquired" once it holds it.
    test::MutexChild other(kMutexName);
    ASSERT_EQ(other.Wait(0ms), "Acquired");
    // A short lock timeout makes the attempts give up quickly instead of waiting for the child.
    const ScopedMutexTimeout timeout(50ms);
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);

    EXPECT_TRUE(Ini().ReadIniLines().FailedToAccess());
    EXPECT_TRUE(Write(line).FailedToAccess());

    EXPECT_EQ(waits, 0) << "the file is not opened without the mutex";
    EXPECT_EQ(IniBytes(), "[line01]\r\nMode=disable\r\n");
}

TEST_F(IniLinesTest, TwoProcessesWritingDifferentLinesLoseNoUpdate)
{
    // Both lines start with the name start and disable, which is what each writer expects to find
    // before its first write.
    WriteIni("[line01]\r\nChannelName=start\r\nMode=disable\r\n[line02]\r\nChannelName=start\r\nMode=disable\r\n"
             "[general]\r\nk=v\r\n");
    test::Child a({KORVANE_INI_LINE_WRITER, "write", iniPath, "0", "200", "A"});
    test::Child b({KORVANE_INI_LINE_WRITER, "write", iniPath, "1", "200", "B"});
    const test::ChildResult endA = a.Wait();
    const test::ChildResult endB = b.Wait();

    EXPECT_EQ(endA.status, 0) << endA.err;
    EXPECT_EQ(endB.status, 0) << endB.err;
    // The last n is 199, which is odd, so both lines end recording as vox, and the [general]
    // section is kept.
    EXPECT_EQ(IniBytes(), "[line01]\r\nChannelName=A-199\r\nMode=vox\r\n[line02]\r\nChannelName=B-199\r\nMode=vox\r\n"
                          "[general]\r\nk=v\r\n");
}

TEST_F(IniLinesTest, AFileOutOfReachEndsTheRealProcessWithStatus3)
{
    // No file exists at iniPath, so the child's reading retries and then ends the process with
    // status 3 and the reading error on stderr.
    const test::ChildResult run = test::RunProgram({KORVANE_INI_LINE_WRITER, "read", iniPath});

    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(kIniReadingError), std::string::npos);
}

} // namespace
} // namespace korvane

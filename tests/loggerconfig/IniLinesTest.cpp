#include "loggerconfig/IniParser.h"

#include "Child.h"
#include "FakePrompter.h"
#include "Lines.h"
#include "MutexChild.h"
#include "ScopedOptions.h"
#include "TempDir.h"
#include "options/Options.h"
#include "platform/NamedMutex.h"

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

const std::string kMutexName = "Korvane::m_hIniFileAccess";
const std::string kReadQuestion = "Ini file reading error. Would you like to browse for it?";
const std::string kWriteQuestion = "Ini file writing error. Would you like to browse for it?";
const std::string kAnyFile = "Any file (*.*)|*.*";

using test::MakeLine;

class IniLinesTest : public ::testing::Test {
protected:
    IniLinesTest() { g_Options.m_IniFile = iniPath; }

    void WriteIni(const std::string& bytes) const { test::WriteFileBytes(iniPath, bytes); }
    std::string IniBytes() const { return test::ReadFileBytes(iniPath); }

    const test::ScopedOptions savedOptions;
    const test::PrivateRuntimeDir runtimeDir; // our mutex meets no other test's
    const test::TempDir dir;
    const std::string iniPath = (dir / "logger.ini").string();
    test::FakePrompter prompter;
    const ScopedIniRetryPause pause{0ms};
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
    const std::string sixty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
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

    const tIniLine untouched = MakeLine(-1, "old", true, static_cast<LineMode>(9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.text);
        prompter.shown.clear();
        Lines lines;
        lines.fill(untouched);

        EXPECT_EQ(TIniParser().ReadIniLines(lines.data()), c.count);

        Lines expected;
        expected.fill(untouched);
        for (int i = 0; i < c.reached; ++i)
            expected[i].Index = i;
        for (const Filled& f : c.filled) {
            if (f.channel)
                SetFixedText(expected[f.record].ChannelName, *f.channel);
            if (f.mode)
                expected[f.record].Mode = *f.mode;
        }
        for (int i = 0; i < kMaxLines; ++i)
            EXPECT_EQ(lines[i], expected[i]) << "record " << i;
        const std::vector<std::string> errors =
            c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{ErrorBoxText(c.error)};
        EXPECT_EQ(prompter.Errors(), errors);
        EXPECT_EQ(prompter.shown.size(), errors.size()) << "no question is asked";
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
    const std::string fifty(50, 'n');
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
        const tIniLine line = c.line;

        TIniParser().WriteIniLine(&line);

        EXPECT_EQ(IniBytes(), c.after);
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(prompter.shown.empty());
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
    const std::string good = "[line05]\r\nChannelName=Desk\r\nMode=disable\r\n[general]\r\nk=v\r\n";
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
        prompter.shown.clear();
        const tIniLine line = MakeLine(4, c.channel, true, LineMode::Vox);

        TIniParser().WriteIniLine(&line);

        EXPECT_EQ(IniBytes(), c.before);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "error");
        EXPECT_NE(prompter.shown[0].text.find(c.reason), std::string::npos) << prompter.shown[0].text;
        EXPECT_NE(prompter.shown[0].text.find("line05 was not switched to vox."), std::string::npos);
    }
}

// Several records in one rewrite: applied in order, a record that cannot be
// stored is reported alone and the others are still written; a file that
// does not parse names every record in one message.
TEST_F(IniLinesTest, SeveralLinesInOneRewrite)
{
    const std::string before = "[line01]\r\nChannelName=A\r\nMode=disable\r\n[line02]\r\nChannelName=B\r\nMode=vox\r\n";
    const std::vector<tIniLine> lines = {MakeLine(0, "A", true, LineMode::Vox), MakeLine(1, "B=C", true, LineMode::Vox),
                                         MakeLine(2, "New", true, LineMode::Continuous),
                                         MakeLine(0, "A", true, LineMode::Continuous)};
    WriteIni(before);

    TIniParser().WriteIniLines(lines);

    EXPECT_EQ(IniBytes(), "[line01]\r\nChannelName=A\r\nMode=continuous\r\n[line02]\r\nChannelName=B\r\nMode=vox\r\n"
                          "[line03]\r\nChannelName=New\r\nMode=continuous\r\n");
    ASSERT_EQ(prompter.Errors().size(), 1u);
    EXPECT_NE(prompter.Errors()[0].find("\"B=C\" cannot be stored"), std::string::npos);
    EXPECT_NE(prompter.Errors()[0].find("; line02 was not switched to vox."), std::string::npos);

    prompter.shown.clear();
    const std::string broken = "[line01\r\nMode=disable\r\n";
    WriteIni(broken);
    TIniParser().WriteIniLines(lines);
    EXPECT_EQ(IniBytes(), broken);
    ASSERT_EQ(prompter.Errors().size(), 1u);
    EXPECT_NE(prompter.Errors()[0].find("; line01 was not switched to vox, line02 was not switched to vox, line03 was "
                                        "not switched to continuous, line01 was not switched to continuous."),
              std::string::npos)
        << prompter.Errors()[0];

    prompter.shown.clear();
    WriteIni(before);
    TIniParser().WriteIniLines({&lines[1], 1});
    EXPECT_EQ(IniBytes(), before) << "nothing left to write, nothing rewritten";
    EXPECT_EQ(prompter.Errors().size(), 1u);
}

TEST_F(IniLinesTest, WriteReplacesTheTargetOfALinkAndKeepsItsPermissions)
{
    const fs::path real = dir / "real.ini";
    test::WriteFileBytes(real, "[line01]\r\nMode=disable\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, iniPath);
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);

    TIniParser().WriteIniLine(&line);

    EXPECT_TRUE(fs::is_symlink(iniPath));
    EXPECT_EQ(test::ReadFileBytes(real), "[line01]\r\nMode=vox\r\nChannelName=A\r\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(IniLinesTest, AMissingFileIsTriedFiftyTimesThenNoEndsWithStatus3)
{
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        prompter.shown.clear();
        prompter.processEventsCalls = 0;
        Lines lines{};
        TIniParser parser;

        try {
            writing ? void(parser.WriteIniLine(&line)) : void(parser.ReadIniLines(lines.data()));
            ADD_FAILURE() << "the operation returned";
        } catch (const test::ExitRequested& exit) {
            EXPECT_EQ(exit.status, 3);
        }

        EXPECT_EQ(prompter.processEventsCalls, 50);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "yesno");
        EXPECT_EQ(prompter.shown[0].text, writing ? kWriteQuestion : kReadQuestion);
        EXPECT_EQ(prompter.shown[0].caption, "Warning");
        EXPECT_FALSE(fs::exists(iniPath));
    }
}

// Once the program is told to end, an access that fails gives up after its
// current try: no question, no exit, and nothing written.
TEST_F(IniLinesTest, AnEndingProgramGivesUpWithoutAQuestion)
{
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);
    for (const bool writing : {false, true}) {
        for (const bool duringQuestion : {false, true}) {
            SCOPED_TRACE(std::string(writing ? "write" : "read") + (duringQuestion ? ", during the question" : ""));
            test::FakePrompter ending;
            if (duringQuestion)
                ending.onQuestion = [&] { ending.RequestEnd(); };
            else
                ending.RequestEnd();
            Lines lines{};
            TIniParser parser;

            if (writing)
                EXPECT_FALSE(parser.WriteIniLine(&line));
            else
                EXPECT_EQ(parser.ReadIniLines(lines.data()), 0);

            EXPECT_EQ(ending.shown.size(), duringQuestion ? 1u : 0u);
            EXPECT_EQ(ending.processEventsCalls, duringQuestion ? 50 : 0);
            EXPECT_FALSE(fs::exists(iniPath));
        }
    }
}

// A write that waits stores each line as it is when the file can be written.
TEST_F(IniLinesTest, AWriteThatWaitedTakesTheLinesAsTheyAreThen)
{
    std::vector<tIniLine> lines{MakeLine(0, "A", true, LineMode::Vox)};
    prompter.onProcessEvents = [&] {
        lines = {MakeLine(0, "A", false, LineMode::Vox), MakeLine(1, "B", true, LineMode::Continuous)};
        WriteIni("[line01]\r\nMode=vox\r\n");
    };

    EXPECT_TRUE(TIniParser().WriteIniLines([&] { return lines; }));

    EXPECT_EQ(prompter.processEventsCalls, 1);
    EXPECT_EQ(IniBytes(), "[line01]\r\nMode=disable\r\nChannelName=A\r\n[line02]\r\nChannelName=B\r\nMode=continuous\r\n");
}

TEST_F(IniLinesTest, AMutexHeldElsewhereFailsTheAttempt)
{
    WriteIni("[line01]\r\nMode=disable\r\n");
    test::MutexChild other(kMutexName);
    ASSERT_EQ(other.Wait(0ms), "Acquired");
    const ScopedMutexTimeout timeout(50ms);
    const tIniLine line = MakeLine(0, "A", true, LineMode::Vox);

    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        prompter.shown.clear();
        Lines lines{};
        TIniParser parser;
        EXPECT_THROW(writing ? void(parser.WriteIniLine(&line)) : void(parser.ReadIniLines(lines.data())),
                     test::ExitRequested);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, writing ? kWriteQuestion : kReadQuestion);
    }
    EXPECT_EQ(prompter.processEventsCalls, 0) << "the file is not opened without the mutex";
    EXPECT_EQ(IniBytes(), "[line01]\r\nMode=disable\r\n");
}

TEST_F(IniLinesTest, CancellingTheDialogAsksAgain)
{
    prompter.yesNoAnswers = {true, true, false};
    Lines lines{};

    EXPECT_THROW(TIniParser().ReadIniLines(lines.data()), test::ExitRequested);

    std::vector<std::string> kinds;
    for (const auto& shown : prompter.shown)
        kinds.push_back(shown.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"yesno", "browse", "yesno", "browse", "yesno"}));
    EXPECT_EQ(prompter.shown[1].text, iniPath) << "the dialog starts at the current path";
    EXPECT_EQ(prompter.shown[1].caption, kAnyFile);
    EXPECT_EQ(prompter.processEventsCalls, 50) << "no new attempt before a file was chosen";
}

TEST_F(IniLinesTest, AChosenPathServesThisAndLaterParsersAndATooLongOneIsRefused)
{
    const std::string other = (dir / "other.ini").string();
    test::WriteFileBytes(other, "[line02]\r\nChannelName=Found\r\n");
    const std::string tooLong = "/" + std::string(259, 'x');
    prompter.yesNoAnswers = {true, true};
    prompter.browseAnswers = {tooLong, other};
    TIniParser parser;
    Lines lines{};

    EXPECT_EQ(parser.ReadIniLines(lines.data()), 1);

    EXPECT_EQ(GetFixedText(lines[1].ChannelName), "Found");
    std::vector<std::string> kinds;
    for (const auto& shown : prompter.shown)
        kinds.push_back(shown.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"yesno", "browse", "error", "yesno", "browse"}));
    EXPECT_EQ(prompter.shown[2].text, ErrorBoxText(kPathTooLongMessage));
    EXPECT_EQ(parser.FileName(), other);
    EXPECT_EQ(g_Options.m_IniFile, other);

    const tIniLine line = MakeLine(1, "Found", true, LineMode::Vox);
    TIniParser later;
    later.WriteIniLine(&line);
    EXPECT_EQ(later.FileName(), other);
    EXPECT_EQ(test::ReadFileBytes(other), "[line02]\r\nChannelName=Found\r\nMode=vox\r\n");
    EXPECT_FALSE(fs::exists(iniPath));
}

// Answers the question with Yes and the dialog with `path`; while the
// question is up, another process tries to take the mutex.
class ProbingPrompter final : public Prompter {
public:
    ProbingPrompter(test::MutexChild& other, std::string path) : m_Other(other), m_Path(std::move(path)) {}

    std::vector<std::string> otherWaits;

    void ShowError(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override
    {
        otherWaits.push_back(m_Other.Wait(0ms));
        return true;
    }
    Answer AskYesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
    std::optional<std::string> BrowseExistingFile(const std::string&, const std::string&) override { return m_Path; }
    void ProcessEvents() override {}
    [[noreturn]] void ExitNow(int status) override { throw test::ExitRequested{status}; }

private:
    test::MutexChild& m_Other;
    std::string m_Path;
    ScopedPrompter m_Scope{*this};
};

TEST_F(IniLinesTest, TheMutexIsHeldThroughTheQuestionAndFreeAfterwards)
{
    const std::string other = (dir / "other.ini").string();
    test::WriteFileBytes(other, "[line01]\r\n");
    test::MutexChild otherProcess(kMutexName);
    const ScopedMutexTimeout timeout(2000ms);
    ProbingPrompter probe(otherProcess, other);
    Lines lines{};

    EXPECT_EQ(TIniParser().ReadIniLines(lines.data()), 1);

    EXPECT_EQ(probe.otherWaits, std::vector<std::string>{"TimedOut"});
    EXPECT_EQ(otherProcess.Wait(0ms), "Acquired");
    otherProcess.Release();
}

TEST_F(IniLinesTest, TwoProcessesWritingDifferentLinesLoseNoUpdate)
{
    WriteIni("[line01]\r\nChannelName=start\r\nMode=disable\r\n[line02]\r\nChannelName=start\r\nMode=disable\r\n"
             "[general]\r\nk=v\r\n");
    test::Child a({KORVANE_INI_LINE_WRITER, "write", iniPath, "0", "200", "A"});
    test::Child b({KORVANE_INI_LINE_WRITER, "write", iniPath, "1", "200", "B"});
    const test::ChildResult endA = a.Wait();
    const test::ChildResult endB = b.Wait();

    EXPECT_EQ(endA.status, 0) << endA.err;
    EXPECT_EQ(endB.status, 0) << endB.err;
    EXPECT_EQ(IniBytes(), "[line01]\r\nChannelName=A-199\r\nMode=vox\r\n[line02]\r\nChannelName=B-199\r\nMode=vox\r\n"
                          "[general]\r\nk=v\r\n");
}

TEST_F(IniLinesTest, RefusingToBrowseEndsTheRealProcessWithStatus3)
{
    const test::ChildResult run = test::RunProgram({KORVANE_INI_LINE_WRITER, "read", iniPath});

    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find(kReadQuestion), std::string::npos);
}

} // namespace
} // namespace korvane

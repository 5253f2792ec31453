/*
 * Runs the korvanectl program as a child process through RunCli and checks its exit status,
 * standard output and standard error for each kind of call. Wrong usage must end with status 2 and
 * a hint to --help before any file is read or created, while a logger.ini that cannot be read or
 * written ends with status 3. The later tests copy the program into a temporary install folder and
 * write a data.opt with EncodeOptions, beside the program or under XDG_CONFIG_HOME. They then read
 * back which logger.ini and schedule the program chose, through lines --json and history --json.
 * Each test makes its own TempDir folders.
 */
#include "CliRunner.h"
#include "OtherUser.h"
#include "TempDir.h"

#include "options/Options.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Usage errors must be caught while the arguments are parsed. The test shows this by pointing
// --ini and --schedule at a file that is never created, and by checking at the end that it still
// does not exist.
TEST(KorvanectlInvocation, BadUsageExitsWith2BeforeTouchingAFile)
{
    TempDir dir;
    const QString ini = Arg(dir / "logger.ini"); // never created: a read would take seconds and end with 3
    // Each case pairs an argument list with a fragment that must appear in standard error.
    // Matching a fragment lets the short "bad moment" check cover impossible dates, hour 24, a
    // missing or misplaced seconds part, a trailing zone, and plain numbers such as "nan", "1e6"
    // or "3000000".
    const struct {
        QStringList arguments;
        const char* message;
    } cases[]{
        {{}, "a command is required"},
        {{"stats"}, "unknown command 'stats'"},
        {{"status", "extra"}, "status takes 0 arguments"},
        {{"lines", "--status", "status.json"}, "--status applies to status only"},
        {{"lines", "extra"}, "lines takes 0 arguments"},
        {{"set-line", "3"}, "set-line takes 2 arguments"},
        {{"--bogus", "lines"}, "Unknown option 'bogus'."},
        {{"--ini"}, "Missing value after '--ini'."},
        {{"lines", "--at", "2024-03-10T08:00:00"}, "--at applies to events only"},
        {{"check", "--channel", "A"}, "--channel applies to set-line only"},
        {{"events", "--at", "2024-02-30T08:00:00"}, "bad moment '2024-02-30T08:00:00'"},
        {{"events", "--at", "2024-03-10T24:00:00"}, "bad moment"},
        {{"events", "--at", "2024-03-10T08"}, "bad moment"},
        {{"events", "--at", "2024-03-10T08:00.500"}, "bad moment"}, // milliseconds only after seconds
        {{"history", "--since", "2024-03-10T08:60"}, "bad moment"},
        {{"events", "--at", "2024-03-10T08:00:00.5"}, "bad moment"},
        {{"events", "--at", "2024-03-10T08:00:00Z"}, "bad moment"},
        {{"events", "--at", "nan"}, "bad moment"},
        {{"events", "--at", "1e6"}, "bad moment"},
        {{"events", "--at", "3000000"}, "bad moment"},
        {{"set-line", "0", "vox"}, "the line is a number from 1 to 24, not '0'"},
        {{"set-line", "25", "vox"}, "not '25'"},
        {{"set-line", "three", "vox"}, "not 'three'"},
        {{"set-line", "3", "Vox"}, "the mode is disable, vox or continuous, not 'Vox'"},
        {{"history", "extra"}, "history takes 0 arguments"},
        {{"history", "--line", "0"}, "the line is a number from 1 to 24, not '0'"},
        {{"history", "--line", "25"}, "not '25'"},
        {{"history", "--line", "1.5"}, "not '1.5'"},
        {{"history", "--since", "2024-02-30T08:00:00"}, "bad moment '2024-02-30T08:00:00'"},
        {{"history", "--until", "yesterday"}, "bad moment 'yesterday'"},
        {{"history", "--at", "2024-03-10T08:00:00"}, "--at applies to events only"},
        {{"history", "--channel", "A"}, "--channel applies to set-line only"},
        {{"history", "--status", "status.json"}, "--status applies to status only"},
        {{"events", "--line", "3"}, "--line applies to history and preview only"},
        {{"conflicts", "--line", "3"}, "--line applies to history and preview only"},
        {{"events", "--from", "2024-03-10T08:00:00"}, "--from applies to preview and conflicts only"},
        {{"history", "--to", "2024-03-10T08:00:00"}, "--to applies to preview and conflicts only"},
        {{"preview", "extra"}, "preview takes 0 arguments"},
        {{"preview", "--line", "25"}, "the line is a number from 1 to 24, not '25'"},
        {{"preview", "--from", "2024-02-30T08:00:00"}, "bad moment '2024-02-30T08:00:00'"},
        {{"conflicts", "--to", "tomorrow"}, "bad moment 'tomorrow'"},
        {{"preview", "--from", "2024-03-10T08:00:00", "--to", "2024-03-10 08:00:00"},
         "the window must end after it starts: --to 2024-03-10 08:00:00 is not after 2024-03-10T08:00:00"},
        {{"conflicts", "--from", "2024-03-11T00:00:00", "--to", "2024-03-10T23:59:59.999"},
         "--to 2024-03-10T23:59:59.999 is not after 2024-03-11T00:00:00"},
        {{"preview", "--to", "2000-01-01T00:00:00"}, "--to 2000-01-01T00:00:00 is not after now"},
        {{"set-line", "3", "vox", "--since", "2024-03-10T08:00:00"}, "--since applies to history only"},
        {{"status", "--until", "2024-03-10T08:00:00"}, "--until applies to history only"},
    };
    // Both paths name the one absent file, so neither data.opt nor a default can supply a real
    // one. The global options come before the command, so they are accepted in that position.
    for (const auto& c : cases) {
        const CliResult result = RunCli(QStringList{"--ini", ini, "--schedule", ini} + c.arguments);
        // The joined arguments label every failed expectation, so the case at fault can be seen
        // among the many cases.
        const std::string call = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.status, 2) << call;
        EXPECT_EQ(result.out, "") << call;
        // The whole of standard error is printed on failure, because a failed fragment search does
        // not show what was actually written.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << call << "\n" << result.err;
        EXPECT_NE(result.err.find("Try 'korvanectl --help'"), std::string::npos) << call;
    }
    // Had any case reached the point where logger.ini is read or written, this file would exist
    // now.
    EXPECT_FALSE(fs::exists(dir / "logger.ini"));
}

// Help goes to standard output with status 0. Each fragment is a command synopsis, an option or an
// exit-status description that must remain in the help text.
TEST(KorvanectlInvocation, HelpAndVersion)
{
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* part :
         {"lines", "check", "events [--at MOMENT]", "set-line N MODE [--channel NAME]", "manual override",
          "does not know of it", "--json", "--ini <FILE>", "--schedule <FILE>",
          "history [--line N] [--since MOMENT] [--until MOMENT]", "--line <N>",
          "preview [--from MOMENT] [--to MOMENT] [--line N]", "conflicts [--from MOMENT] [--to MOMENT]",
          "--from <MOMENT>", "--to <MOMENT>", "conflicts: conflicts found"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;

    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // KORVANE_VERSION is a string-literal macro, so the adjacent literals join into the single
    // line that is expected.
    EXPECT_EQ(version.out, "korvanectl " KORVANE_VERSION "\n");
}

// The question that the window asks is printed and answered No, with the
// path it is about on a line of its own.
TEST(KorvanectlInvocation, AnUnreadableOrUnwritableLoggerIniExitsWith3)
{
    TempDir dir;
    const QString ini = Arg(dir / "missing.ini");
    // check reads logger.ini. The absent file gives status 3 and the prompt the window would show,
    // answered No at once instead of waiting for input, with nothing on standard output.
    const CliResult read = RunCli({"--ini", ini, "check"});
    EXPECT_EQ(read.status, 3);
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(read.err, "Warning: Ini file reading error. Would you like to browse for it? No\n"
                            + (dir / "missing.ini").string() + "\n");

    // set-line writes logger.ini. With the file missing it must fail with the writing form of the
    // message, and the last check shows that it does not create the file.
    const CliResult write =
        RunCli({"--ini", ini, "--schedule", Arg(dir / "data.sch"), "set-line", "1", "vox", "--channel", "A"});
    EXPECT_EQ(write.status, 3);
    EXPECT_EQ(write.err, "Warning: Ini file writing error. Would you like to browse for it? No\n"
                             + (dir / "missing.ini").string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "missing.ini"));
}

// Without --ini and --schedule the paths come from data.opt beside the
// program, else from the defaults (the schedule file in the current folder).
TEST(KorvanectlInvocation, DefaultPathsComeFromDataOptBesideTheProgram)
{
    TempDir install;
    TempDir work;
    const fs::path program = install / "korvanectl";
    // The program is copied so that its own folder, where data.opt is looked up, is a fresh
    // temporary one.
    fs::copy_file(KORVANECTL, program);
    WriteFileBytes(work / "chosen.ini", "[line02]\r\nChannelName=Chosen\r\nMode=vox\r\n");
    WriteFileBytes(work / "other.ini", "[line02]\r\nChannelName=Other\r\nMode=vox\r\n");
    WriteFileBytes(work / "data.sch", "");

    // data.opt names chosen.ini and a schedule that does not exist. The later run of events can
    // then show that the schedule path also came from data.opt.
    TOptions options((install / "data.opt").string());
    options.m_IniFile = (work / "chosen.ini").string();
    options.m_SchFile = (work / "absent.sch").string();
    const auto record = EncodeOptions(options);
    WriteFileBytes(install / "data.opt", std::string(record.begin(), record.end()));

    const auto channelOfLine2 = [&](const QStringList& arguments) {
        const CliResult result =
            RunCli(arguments + QStringList{"lines", "--json"}, {.workingDirectory = work.Path()}, Arg(program));
        EXPECT_EQ(result.status, 0) << result.err;
        return JsonOf(result)["lines"].toArray()[1].toObject()["channel"].toString().toStdString();
    };
    EXPECT_EQ(channelOfLine2({}), "Chosen");
    EXPECT_EQ(channelOfLine2({"--ini", "other.ini"}), "Other"); // relative to the current folder

    // absent.sch is named only in data.opt, so a message naming it proves the lookup. A missing
    // schedule is reported while the status stays 0.
    const CliResult fromOptions = RunCli({"events"}, {.workingDirectory = work.Path()}, Arg(program));
    EXPECT_EQ(fromOptions.status, 0);
    EXPECT_EQ(fromOptions.err, "korvanectl: no schedule file at " + (work / "absent.sch").string() + "\n");

    // A bad data.opt is reported, the defaults serve, and the status says so.
    WriteFileBytes(install / "data.opt", std::string(543, '\0'));
    // With the defaults, the schedule is data.sch in the current folder, written empty above, so
    // no events are listed. Status 1 here comes from the damaged data.opt, not from the schedule.
    const CliResult defaults = RunCli({"events", "--json"}, {.workingDirectory = work.Path()}, Arg(program));
    EXPECT_EQ(defaults.status, 1);
    EXPECT_EQ(defaults.err, "korvanectl: wrong data.opt file format.\n");
    EXPECT_EQ(JsonOf(defaults)["events"].toArray().size(), 0);
}

// set-line records its switch beside the schedule of data.opt, where history
// reads it, also when logger.ini is given. A bad data.opt then leaves the
// defaults and its message, and the switch's exit status as it was.
TEST(KorvanectlInvocation, SetLineAndHistoryFindTheScheduleInDataOpt)
{
    TempDir install;
    TempDir work;
    const fs::path program = install / "korvanectl";
    fs::copy_file(KORVANECTL, program);
    // The schedule lives in a subfolder, so a history written beside it can be told apart from one
    // beside the default schedule in the current folder.
    fs::create_directory(work / "schedule");
    WriteFileBytes(work / "chosen.ini", "[line02]\r\nChannelName=Chosen\r\nMode=vox\r\n");
    WriteFileBytes(work / "other.ini", "[line02]\r\nChannelName=Other\r\nMode=vox\r\n");
    TOptions options((install / "data.opt").string());
    options.m_IniFile = (work / "chosen.ini").string();
    options.m_SchFile = (work / "schedule" / "data.sch").string();
    const auto record = EncodeOptions(options);
    WriteFileBytes(install / "data.opt", std::string(record.begin(), record.end()));
    const auto run = [&](const QStringList& arguments) {
        return RunCli(arguments, {.workingDirectory = work.Path()}, Arg(program));
    };

    // Without --ini, set-line writes chosen.ini from data.opt. With --ini it writes other.ini.
    // Both switches must land in the one history beside the data.opt schedule, in the order they
    // were made.
    EXPECT_EQ(run({"set-line", "2", "disable"}).status, 0);
    EXPECT_EQ(run({"--ini", "other.ini", "set-line", "2", "continuous"}).status, 0);
    const CliResult history = run({"history", "--json"});
    EXPECT_EQ(history.status, 0) << history.err;
    const QJsonArray entries = JsonArrayOf(history);
    // ASSERT stops the test here, because the indexing below needs exactly two entries.
    ASSERT_EQ(entries.size(), 2) << history.out;
    EXPECT_EQ(entries[0]["channel"].toString(), "Chosen");
    EXPECT_EQ(entries[1]["channel"].toString(), "Other");
    EXPECT_EQ(entries[1]["mode"].toString(), "continuous");

    // A data.opt of zero bytes has the wrong format, so set-line falls back to the default
    // schedule path, while --ini still chooses the logger.ini to write.
    WriteFileBytes(install / "data.opt", std::string(543, '\0'));
    const CliResult defaults = run({"--ini", "other.ini", "set-line", "2", "vox"});
    EXPECT_EQ(defaults.status, 0);
    EXPECT_EQ(defaults.err, "korvanectl: wrong data.opt file format.\n");
    // other.ini already says vox, and its bytes, CRLF line endings included, must come out the
    // same after the switch to vox.
    EXPECT_EQ(ReadFileBytes(work / "other.ini"), "[line02]\r\nChannelName=Other\r\nMode=vox\r\n");
    EXPECT_TRUE(fs::exists(work / "history.jsonl")); // beside the default schedule, in the current folder
}

// korvanectl run with XDG_CONFIG_HOME set, as "nobody" when the test runs as root.
CliResult RunCliWithConfigHome(const QStringList& arguments, const fs::path& program, const fs::path& configHome)
{
    // The variable is set only in the child's environment. The copied program path is passed, so
    // its own folder is the one searched for data.opt.
    return RunCli(arguments, {.asNobody = true, .environment = {{"XDG_CONFIG_HOME", configHome.string()}}},
                  Arg(program));
}

// korvanectl finds data.opt where the window does: a copy in a folder that
// its user can write (a build tree, an unpacked folder) beside itself, an
// installed one (here: in a folder its user cannot write) in
// $XDG_CONFIG_HOME/korvane.
TEST(KorvanectlInvocation, FindsDataOptWhereTheWindowDoes)
{
    TempDir top;
    // The folder itself goes to "nobody" below; the way to it must be open.
    if (const std::string why = RunsAsRoot() ? WhyNobodyCannotAccess(top.Path().parent_path(), X_OK) : "";
        !why.empty())
        GTEST_SKIP() << why;
    const fs::path install = top / "install";
    const fs::path config = top / "config";
    fs::create_directories(install);
    fs::create_directories(config / "korvane");
    fs::copy_file(KORVANECTL, install / "korvanectl");
    const auto writeOptions = [&](const fs::path& optFile, const char* channel) {
        const fs::path ini = top / (std::string(channel) + ".ini");
        WriteFileBytes(ini, std::string("[line02]\r\nChannelName=") + channel + "\r\nMode=vox\r\n");
        TOptions options(optFile.string());
        options.m_IniFile = ini.string();
        const auto record = EncodeOptions(options);
        WriteFileBytes(optFile, std::string(record.begin(), record.end()));
    };
    writeOptions(install / "data.opt", "Beside");
    writeOptions(config / "korvane" / "data.opt", "Configured");
    // From here on, the mode of the install folder decides whether the program's user can write
    // the folder beside the program.
    HandToNobody(top.Path());

    // With mode 0755 its owner can write install, so the data.opt beside the program is used. With
    // 0555 no one can write it, so the one under $XDG_CONFIG_HOME/korvane is read.
    const struct {
        fs::perms installMode;
        const char* channel;
    } cases[]{{fs::perms(0755), "Beside"}, {fs::perms(0555), "Configured"}};
    for (const auto& c : cases) {
        fs::permissions(install, c.installMode);
        const CliResult result = RunCliWithConfigHome({"lines", "--json"}, install / "korvanectl", config);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(JsonOf(result)["lines"].toArray()[1].toObject()["channel"].toString().toStdString(), c.channel);
    }
    // The folder's contents cannot be deleted while it lacks write permission, so mode 0755 is
    // restored.
    fs::permissions(install, fs::perms(0755));
}

} // namespace
} // namespace korvane::test

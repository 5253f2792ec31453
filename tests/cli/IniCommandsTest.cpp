/*
 * Runs korvanectl's lines, check and set-line commands as separate processes on a logger.ini in a
 * TempDir, through IniFixture, which always passes --ini and the path of a schedule file that is
 * never created. kLoggerIni gathers the layouts the parser must cope with, and kNormalised is how
 * the same content reads after any write. kProblems holds the failing files shared by the lines
 * and check tests, each with its message. The last test runs two shell loops at once and checks
 * that no set-line update is lost, through repeated snapshots of the file and the switch history
 * left beside the schedule.
 */
#include "CliRunner.h"
#include "TempDir.h"

#include "history/JournalFollower.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Blank lines, indentation, a repeated section, a repeated key, a section
// that only looks like a line section and a key the program does not use.
const std::string kLoggerIni = "[logger]\r\nName=Main logger\r\n\r\n"
                               "[line01]\r\nChannelName=Studio A\r\nMode=vox\r\n"
                               "[line03]\r\n  ChannelName=Phone\r\n\tMode=continuous\r\nGain=3\r\n"
                               "[line03]\r\nMode=disable\r\n"
                               "[line1]\r\nChannelName=Not a line\r\nMode=vox\r\n"
                               "[line24]\r\nMode=continuous\r\nChannelName=Last\r\nMode=vox\r\n";

// kLoggerIni as every write lays it out.
const std::string kNormalised = "[logger]\r\nName=Main logger\r\n"
                                "[line01]\r\nChannelName=Studio A\r\nMode=vox\r\n"
                                "[line03]\r\nChannelName=Phone\r\nMode=continuous\r\nGain=3\r\n"
                                "[line03]\r\nMode=disable\r\n"
                                "[line1]\r\nChannelName=Not a line\r\nMode=vox\r\n"
                                "[line24]\r\nMode=continuous\r\nChannelName=Last\r\nMode=vox\r\n";

// Only the first occurrence is replaced, so `from` must pick the right entry:
// "Mode=continuous\r\nGain" selects the first line03 section, not line24.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The schedule, never created, keeps set-line's switch history in the folder.
struct IniFixture {
    TempDir dir;
    fs::path ini = dir / "logger.ini";
    fs::path schedule = dir / "data.sch";
    // By default the file holds kLoggerIni; a test may pass other text, even an empty string.
    explicit IniFixture(const std::string& text = kLoggerIni) { WriteFileBytes(ini, text); }
    CliResult Run(const QStringList& arguments) const
    {
        return RunCli(QStringList{"--ini", Arg(ini), "--schedule", Arg(schedule)} + arguments);
    }
};

TEST(KorvanectlLines, ListsThe24LinesAsTheProgramReadsThem)
{
    const IniFixture fixture;
    const CliResult json = fixture.Run({"lines", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject listing = JsonOf(json);
    EXPECT_EQ(listing["found"].toInt(-1), 3);
    const QJsonArray lines = listing["lines"].toArray();
    ASSERT_EQ(lines.size(), 24);

    struct Found {
        int index;
        const char* channel;
        const char* mode;
    };
    // The first of two line03 sections counts; in line24 the last Mode decides.
    const std::vector<Found> found{{1, "Studio A", "vox"}, {3, "Phone", "continuous"}, {24, "Last", "vox"}};
    for (int index = 1; index <= 24; ++index) {
        const QJsonObject line = lines[index - 1].toObject();
        // A line with no section is expected with an empty channel, mode disable and exists false.
        Found expected{index, "", "disable"};
        bool exists = false;
        for (const Found& f : found)
            if (f.index == index) {
                expected = f;
                exists = true;
            }
        // Section names are zero-padded to two digits, as in line05.
        const std::string section = (index < 10 ? "line0" : "line") + std::to_string(index);
        EXPECT_EQ(line["index"].toInt(), index);
        EXPECT_EQ(line["section"].toString().toStdString(), section);
        EXPECT_EQ(line["channel"].toString().toStdString(), expected.channel) << section;
        EXPECT_EQ(line["mode"].toString().toStdString(), expected.mode) << section;
        EXPECT_EQ(line["exists"].toBool(), exists) << section;
    }

    const CliResult table = fixture.Run({"lines"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.substr(0, table.out.find("4  ")),
              "LINE  SECTION  CHANNEL   MODE        FOUND\n"
              "1     line01   Studio A  vox         yes\n"
              "2     line02             disable     no\n"
              "3     line03   Phone     continuous  yes\n");
    EXPECT_NE(table.out.find("\n24    line24   Last      vox         yes\n\n3 line sections found.\n"),
              std::string::npos)
        << table.out;
}

// The five syntax errors, a byte-order mark and a mode the program does not
// know, each with the program's message; a syntax error leaves no model.
struct Problem {
    // sectionsKept is how many sections check --json still reports. Each syntax error leaves 0,
    // while the unknown mode "Vox" leaves both [line01] and [x].
    const char* text;
    const char* message;
    int sectionsKept;
};
// The byte-order mark's three bytes stand before the first '[', so the parser reports '['
// expected.
const std::vector<Problem> kProblems{
    {"Name=1\r\n[line01]\r\n", "Bad ini file expression: '[' expected.", 0},
    {"[line01]\r\n[", "Bad ini file expression: Section name expected.", 0},
    {"[line01", "Bad ini file expression: ']' expected.", 0},
    {"[line01]\r\nMode\r\n", "Bad ini file expression: '=' expected.", 0},
    {"[line01]\r\nMode=", "Bad ini file expression: data expected.", 0},
    {"\xEF\xBB\xBF[line01]\r\n", "Bad ini file expression: '[' expected.", 0},
    {"[line01]\r\nChannelName=A\r\nMode=Vox\r\n[x]\r\nk=v\r\n", "Ini file error: unknown record type met.", 2},
};

TEST(KorvanectlLines, FailsWithTheProgramsMessage)
{
    for (const Problem& problem : kProblems) {
        const IniFixture fixture(problem.text);
        // The same failure must come from the table form and the JSON form alike, with nothing on
        // stdout.
        for (const QStringList& arguments : {QStringList{"lines"}, QStringList{"lines", "--json"}}) {
            const CliResult result = fixture.Run(arguments);
            EXPECT_EQ(result.status, 1) << problem.text;
            EXPECT_EQ(result.out, "") << problem.text;
            EXPECT_EQ(result.err, std::string("korvanectl: ") + problem.message + "\n") << problem.text;
        }
    }
}

TEST(KorvanectlCheck, EachProblemFailsWithTheProgramsMessage)
{
    for (const Problem& problem : kProblems) {
        const IniFixture fixture(problem.text);
        const CliResult text = fixture.Run({"check"});
        EXPECT_EQ(text.status, 1) << problem.text;
        EXPECT_EQ(text.out, "") << problem.text;
        EXPECT_EQ(text.err, std::string("korvanectl: ") + problem.message + "\n") << problem.text;

        // The JSON report repeats the message without the "korvanectl: " prefix.
        const CliResult json = fixture.Run({"check", "--json"});
        EXPECT_EQ(json.status, 1) << problem.text;
        const QJsonObject report = JsonOf(json);
        EXPECT_EQ(report["ok"], QJsonValue(false)) << problem.text;
        EXPECT_EQ(report["error"].toString().toStdString(), problem.message) << problem.text;
        EXPECT_EQ(report["sections"].toArray().size(), problem.sectionsKept) << problem.text;
    }
}

// Text behind a NUL byte is out of the model and every write is refused:
// the check fails although what stands before it parses.
TEST(KorvanectlCheck, ANulByteFailsTheCheck)
{
    // The explicit length 41 keeps the bytes after the embedded NUL: 20 for the two lines before
    // it, 1 for the NUL and 20 after. Without it the string would end at the NUL.
    const IniFixture fixture(std::string("[line01]\r\nMode=vox\r\n\0[line02]\r\nMode=vox\r\n", 41));
    const CliResult text = fixture.Run({"check"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_NE(text.err.find("holds a NUL byte"), std::string::npos) << text.err;

    const QJsonObject report = JsonOf(fixture.Run({"check", "--json"}));
    EXPECT_EQ(report["ok"], QJsonValue(false));
    // Only the line01 section before the NUL reaches the model.
    EXPECT_EQ(report["sections"].toArray().size(), 1);
}

TEST(KorvanectlCheck, AValidFileGivesASummaryAndTheModelAsParsed)
{
    const struct {
        std::string text;
        std::string summary; // after the path
    } valid[]{
        {kLoggerIni, ": valid, 6 sections, 3 line sections\n"},
        {"[line01]\r\n", ": valid, 1 section, 1 line section\n"},
        {"", ": valid, 0 sections, 0 line sections (no line will be switched)\n"},
    };
    for (const auto& file : valid) {
        const IniFixture fixture(file.text);
        const CliResult result = fixture.Run({"check"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, fixture.ini.string() + file.summary);
    }

    // Duplicates and unused keys stay, in file order.
    const QJsonArray sections{
        QJsonObject{{"name", "logger"}, {"entries", QJsonArray{QJsonArray{"Name", "Main logger"}}}},
        QJsonObject{{"name", "line01"},
                    {"entries", QJsonArray{QJsonArray{"ChannelName", "Studio A"}, QJsonArray{"Mode", "vox"}}}},
        QJsonObject{{"name", "line03"},
                    {"entries", QJsonArray{QJsonArray{"ChannelName", "Phone"}, QJsonArray{"Mode", "continuous"},
                                           QJsonArray{"Gain", "3"}}}},
        QJsonObject{{"name", "line03"}, {"entries", QJsonArray{QJsonArray{"Mode", "disable"}}}},
        QJsonObject{{"name", "line1"},
                    {"entries", QJsonArray{QJsonArray{"ChannelName", "Not a line"}, QJsonArray{"Mode", "vox"}}}},
        QJsonObject{{"name", "line24"},
                    {"entries", QJsonArray{QJsonArray{"Mode", "continuous"}, QJsonArray{"ChannelName", "Last"},
                                           QJsonArray{"Mode", "vox"}}}},
    };
    const IniFixture fixture;
    const CliResult json = fixture.Run({"check", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const QJsonObject report = JsonOf(json);
    EXPECT_EQ(report["ok"], QJsonValue(true));
    EXPECT_TRUE(report["error"].isNull());
    EXPECT_EQ(report["sections"].toArray(), sections);
    EXPECT_EQ(ReadFileBytes(fixture.ini), kLoggerIni); // checking writes nothing
}

// A file written by hand most often has LF line ends or comment lines: the
// check keeps its outcome and says which of the two it met, and where.
TEST(KorvanectlCheck, HintsAtLineEndsAndCommentLines)
{
    // %1 is filled with the line number by QString::arg.
    const std::string lfHint = "korvanectl: hint: CRLF line ends are needed; line %1 ends in LF alone\n";
    const std::string commentHint = "korvanectl: hint: logger.ini takes no comment lines; line %1 begins with ';'\n";
    const auto at = [](const std::string& hint, int line) {
        return QString::fromStdString(hint).arg(line).toStdString();
    };
    // A hint follows the error it explains and never changes the status. "a file that still reads"
    // parses yet gets the LF hint. A ';' counts only at the start of a line, after indentation,
    // not inside a value.
    const struct {
        const char* name;
        std::string text;
        int status;
        std::string err;
    } cases[]{
        {"LF line ends", "[line01]\r\nChannelName=A\nMode=vox\n", 1,
         "korvanectl: Bad ini file expression: '[' expected.\n" + at(lfHint, 2)},
        {"a comment line", "[line01]\r\n  ; the studio\r\nMode=vox\r\n", 1,
         "korvanectl: Bad ini file expression: '=' expected.\n" + at(commentHint, 2)},
        {"both, on the first line", ";logger\n[line01]\r\n", 1,
         "korvanectl: Bad ini file expression: '[' expected.\n" + at(lfHint, 1) + at(commentHint, 1)},
        {"a file that still reads", "[line01]\n[line02]\r\n", 0, at(lfHint, 1)},
        {"a semicolon inside a value", "[line01]\r\nChannelName=A;B\r\n", 0, ""},
    };
    for (const auto& c : cases) {
        const IniFixture fixture(c.text);
        for (const QStringList& arguments : {QStringList{"check"}, QStringList{"check", "--json"}}) {
            const CliResult result = fixture.Run(arguments);
            const std::string where = std::string(c.name) + ", " + arguments.join(' ').toStdString();
            EXPECT_EQ(result.status, c.status) << where;
            EXPECT_EQ(result.err, c.err) << where;
        }
    }
}

TEST(KorvanectlSetLine, WritesTheLineThroughTheProgramsWrite)
{
    const struct {
        const char* name;
        std::string before;
        QStringList arguments;
        int status;
        // An empty `after` means the file must stay byte for byte as it was, which every failing
        // case expects.
        std::string after; // empty: the file is left as it was
        const char* error; // a part of stderr, or null for none
    } cases[]{
        {"keeps the channel, changes the first Mode of the first section", kLoggerIni, {"set-line", "3", "vox"}, 0,
         Replaced(kNormalised, "Mode=continuous\r\nGain", "Mode=vox\r\nGain"), nullptr},
        {"the first of two Mode entries", kLoggerIni, {"set-line", "24", "disable"}, 0,
         Replaced(kNormalised, "[line24]\r\nMode=continuous", "[line24]\r\nMode=disable"), nullptr},
        {"a new channel name", kLoggerIni, {"set-line", "1", "continuous", "--channel", "Studio Ä"}, 0,
         Replaced(kNormalised, "Studio A\r\nMode=vox", "Studio Ä\r\nMode=continuous"), nullptr},
        {"a missing section is appended", kLoggerIni, {"set-line", "2", "vox", "--channel", "Studio B"}, 0,
         kNormalised + "[line02]\r\nChannelName=Studio B\r\nMode=vox\r\n", nullptr},
        {"a given channel repairs a line with an unknown mode", "[line01]\r\nMode=Vox\r\n",
         {"set-line", "1", "vox", "--channel", "A"}, 0, "[line01]\r\nMode=vox\r\nChannelName=A\r\n", nullptr},
        {"without a section there is no channel to keep", kLoggerIni, {"set-line", "5", "vox"}, 1, "",
         "line05 was not switched to vox.\n"
         "korvanectl: logger.ini has no section line05, so no channel to keep; give it with --channel\n"},
        {"a channel name that the syntax cannot hold", kLoggerIni, {"set-line", "1", "vox", "--channel", "A=B"}, 1,
         "", "the channel name \"A=B\" cannot be stored"},
        {"a file that does not parse is not replaced", "[line01]\r\nMode\r\n",
         {"set-line", "1", "vox", "--channel", "A"}, 1, "", "does not parse"},
        {"an unknown mode hides the current channel", "[line01]\r\nChannelName=A\r\nMode=Vox\r\n",
         {"set-line", "1", "vox"}, 1, "", "unknown record type met.\nkorvanectl: the line's channel is unknown"},
    };
    for (const auto& c : cases) {
        const IniFixture fixture(c.before);
        const CliResult result = fixture.Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.name << "\n" << result.err;
        EXPECT_EQ(result.out, "") << c.name;
        // Failing cases must leave the file untouched, and set-line prints nothing on stdout in
        // any case.
        EXPECT_EQ(ReadFileBytes(fixture.ini), c.after.empty() ? c.before : c.after) << c.name;
        if (c.error)
            EXPECT_NE(result.err.find(c.error), std::string::npos) << c.name << "\n" << result.err;
        else
            EXPECT_EQ(result.err, "") << c.name;
    }
}

// Two shells run korvanectl 200 times each, at once. A names the channels
// of lines 1 to 12 with rising numbers; B alternates between naming lines 13
// to 24 the same way and switching lines 1 to 12 without a channel, which
// reads the current one and writes it back in one access. A lost update
// shows as a number that falls, in any snapshot taken meanwhile or at the end,
// or as a switch missing from the history.
TEST(KorvanectlSetLine, TwoProcessesAtOnceLoseNoUpdate)
{
    // Each line starts with a channel numbered -1, so any number a loop writes, 0 or more, counts
    // as a rise, and seen starts at -1 to match.
    std::string text = "[logger]\r\nName=shared\r\n";
    for (int line = 1; line <= 24; ++line)
        text += "[line" + std::string(line < 10 ? "0" : "") + std::to_string(line) + "]\r\nChannelName="
                + (line <= 12 ? "A" : "B") + "-1\r\nMode=disable\r\n";
    const IniFixture fixture(text);
    constexpr int kRounds = 200;
    // $1 korvanectl, $2 logger.ini, $3 the schedule.
    const QString namingA = QStringLiteral(R"(
        i=0
        while [ $i -lt %1 ]; do
            "$1" --ini "$2" --schedule "$3" set-line $(( 1 + i % 12 )) vox --channel "A$i" || exit 1
            i=$(( i + 1 ))
        done)").arg(kRounds);
    const QString mixedB = QStringLiteral(R"(
        i=0
        while [ $i -lt %1 ]; do
            if [ $(( i % 2 )) -eq 0 ]; then
                "$1" --ini "$2" --schedule "$3" set-line $(( 13 + i / 2 % 12 )) continuous --channel "B$i" || exit 1
            else
                "$1" --ini "$2" --schedule "$3" set-line $(( 1 + i / 2 % 12 )) vox || exit 1
            fi
            i=$(( i + 1 ))
        done)").arg(kRounds);
    // With sh -c, the word after the script becomes $0, so korvanectl, the ini and the schedule
    // arrive as $1, $2 and $3.
    Child a({"sh", "-c", namingA.toStdString(), "sh", KORVANECTL, fixture.ini.string(), fixture.schedule.string()});
    Child b({"sh", "-c", mixedB.toStdString(), "sh", KORVANECTL, fixture.ini.string(), fixture.schedule.string()});

    // Each section must still read as ChannelName then Mode; a section in another shape is missed
    // and shows as a count below 24.
    static const QRegularExpression linePattern(R"(\[line(\d\d)\]\r\nChannelName=([AB])(-?\d+)\r\nMode=(\w+)\r\n)");
    std::array<int, 24> seen;
    seen.fill(-1);
    std::array<std::string, 24> modes;
    // A snapshot fails if any line's number is below the last one seen, if a section is missing or
    // has the wrong letter, or if the [logger] section has changed.
    const auto snapshot = [&] {
        const QString content = QString::fromStdString(ReadFileBytes(fixture.ini));
        int count = 0;
        for (const QRegularExpressionMatch& match : linePattern.globalMatch(content)) {
            const int line = match.captured(1).toInt();
            const int number = match.captured(3).toInt();
            EXPECT_EQ(match.captured(2), line <= 12 ? "A" : "B") << content.toStdString();
            EXPECT_GE(number, seen[line - 1]) << "line " << line << " went back";
            seen[line - 1] = number;
            modes[line - 1] = match.captured(4).toStdString();
            ++count;
        }
        EXPECT_EQ(count, 24) << content.toStdString();
        EXPECT_TRUE(content.startsWith("[logger]\r\nName=shared\r\n"));
    };
    int snapshots = 0;
    // The file is sampled while either shell still runs, with Ended waiting up to 5 ms for each
    // between samples.
    while (!a.Ended() || !b.Ended()) {
        snapshot();
        ++snapshots;
        a.Ended(std::chrono::milliseconds(5));
        b.Ended(std::chrono::milliseconds(5));
    }
    const ChildResult endA = a.Wait();
    const ChildResult endB = b.Wait();
    EXPECT_EQ(endA.status, 0) << endA.err;
    EXPECT_EQ(endB.status, 0) << endB.err;
    // More than ten snapshots make sure the file was read while both loops were writing.
    EXPECT_GT(snapshots, 10);

    // Every line ends with the last number written to it.
    snapshot();
    for (int line = 1; line <= 24; ++line) {
        const int slot = (line - 1) % 12;
        const int last = line <= 12 ? kRounds - 1 - (kRounds - 1 - slot) % 12 : kRounds - 2 - (kRounds - 2 - 2 * slot) % 24;
        EXPECT_EQ(seen[line - 1], last) << "line " << line;
        EXPECT_EQ(modes[line - 1], line <= 12 ? "vox" : "continuous") << "line " << line;
    }
    // The history beside the schedule must hold one entry for each of the 400 set-line calls, and
    // every one of them written.
    const std::vector<SwitchEntry> history = ReadJournal((fixture.dir / "history.jsonl").string());
    EXPECT_EQ(history.size(), 2u * kRounds);
    EXPECT_TRUE(std::ranges::all_of(history, &SwitchEntry::Written));
}

} // namespace
} // namespace korvane::test

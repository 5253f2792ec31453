// korvanectl history on a switch history written by the history's own writer.
#include "CliRunner.h"
#include "Moments.h"
#include "OtherUser.h"
#include "TempDir.h"

#include "history/SwitchJournal.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Five switches in the order written, the first two in the rotated file.
// Two share a moment, a bound's moment; the next lies a millisecond later.
const std::vector<SwitchEntry> kEntries{
    {.time = "2024-03-10T07:59:59.999", .due = "2024-03-10T07:59:59.000", .line = 1, .section = "line01",
     .channel = "Studio A", .mode = "vox", .previous = "disable", .cause = SwitchCause::Schedule, .event = "Morning",
     .by = "korvaned", .pid = 101},
    {.time = "2024-03-10T08:00:00.000", .due = {}, .line = 3, .section = "line03", .channel = "Phone",
     .mode = "disable", .previous = "vox", .cause = SwitchCause::Suspend, .event = "Office", .by = "korvane",
     .pid = 102},
    {.time = "2024-03-10T08:00:00.000", .due = {}, .line = 1, .section = "line01", .channel = "Studio A",
     .mode = "vox", .previous = {}, .cause = SwitchCause::Manual, .event = {}, .by = "korvanectl", .pid = 103,
     .result = "Ini file writing error"},
    {.time = "2024-03-10T08:00:00.001", .due = {}, .line = 3, .section = "line03", .channel = "", .mode = "",
     .previous = "disable", .cause = SwitchCause::Outside, .event = {}, .by = "korvaned", .pid = 101},
    {.time = "2024-03-11T00:00:00.000", .due = {}, .line = 24, .section = "line24", .channel = "Night desk",
     .mode = "continuous", .previous = "disable", .cause = SwitchCause::Command, .event = "Night", .by = "korvane",
     .pid = 104},
};
// The first two entries go to the rotated file and the other three to the current one; the listing
// must keep write order across both.
constexpr std::size_t kRotated = 2;

struct HistoryFixture {
    TempDir dir;
    fs::path schedule = dir / "data.sch"; // never created: its history lies beside it all the same
    fs::path journal = dir / "history.jsonl";
    fs::path rotated = dir / "history.jsonl.1";

    // Both files are written through SwitchJournal itself, so the command reads exactly what the
    // writer produces.
    HistoryFixture()
    {
        // first and subspan split kEntries at kRotated with no entry in both files.
        const std::span<const SwitchEntry> entries(kEntries);
        EXPECT_TRUE(SwitchJournal(rotated.string()).Append(entries.first(kRotated)).Ok());
        EXPECT_TRUE(SwitchJournal(journal.string()).Append(entries.subspan(kRotated)).Ok());
    }

    // Every call names the schedule, whose folder holds the history files.
    CliResult History(const QStringList& more) const
    {
        return RunCli(QStringList{"--schedule", Arg(schedule), "history"} + more);
    }

    // The entries `indexes` of kEntries as the files hold them.
    QJsonArray Written(const std::vector<std::size_t>& indexes) const
    {
        const QStringList lines =
            QString::fromStdString(ReadFileBytes(rotated) + ReadFileBytes(journal)).split('\n', Qt::SkipEmptyParts);
        QJsonArray written;
        for (const std::size_t index : indexes)
            written.append(QJsonDocument::fromJson(lines.at(static_cast<qsizetype>(index)).toUtf8()).object());
        return written;
    }
};

// %.17g prints enough digits for the serial to parse back to the same double, so a bound given
// this way is exact.
QString Serial(SerialDateTime moment)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", moment);
    return text;
}

// Both bounds are inclusive. --until 08:00:00 keeps the two entries at 08:00:00.000, and --since
// 08:00:00.001 keeps the one a millisecond later. A serial bound equal to an entry's moment keeps
// that entry. A since after the until gives nothing.
TEST(KorvanectlHistory, FiltersByLineAndByTimeWithBothBoundsIncluded)
{
    const HistoryFixture fixture;
    const struct {
        QStringList filter;
        std::vector<std::size_t> shown;
    } cases[]{
        {{}, {0, 1, 2, 3, 4}},
        {{"--line", "1"}, {0, 2}},
        {{"--line", "24"}, {4}},
        {{"--line", "2"}, {}},
        {{"--since", "2024-03-10T08:00:00"}, {1, 2, 3, 4}},
        {{"--until", "2024-03-10T08:00:00"}, {0, 1, 2}},
        {{"--since", "2024-03-10 08:00:00.001", "--until", "2024-03-10T23:59:59.999"}, {3}},
        {{"--since", "2024-03-10T08:00:00", "--until", "2024-03-10T08:00:00", "--line", "3"}, {1}},
        {{"--since", Serial(At("2024-03-11"))}, {4}},
        {{"--until", Serial(At("2024-03-10 07:59:59.999"))}, {0}},
        {{"--since", "2024-03-11T00:00:00.001"}, {}},
        {{"--since", "2024-03-11T00:00:00", "--until", "2024-03-10T00:00:00"}, {}},
    };
    for (const auto& c : cases) {
        const std::string call = c.filter.join(' ').toStdString();
        const CliResult result = fixture.History(c.filter + QStringList{"--json"});
        EXPECT_EQ(result.status, 0) << call << "\n" << result.err;
        // A filter that matches nothing is not an error: stderr stays empty.
        EXPECT_EQ(result.err, "") << call;
        EXPECT_EQ(JsonArrayOf(result), fixture.Written(c.shown)) << call << "\n" << result.out;
    }
}

TEST(KorvanectlHistory, JsonHoldsExactlyTheFieldsOfTheHistory)
{
    const HistoryFixture fixture;
    const QJsonArray shown = JsonArrayOf(fixture.History({"--json"}));
    ASSERT_EQ(shown.size(), 5);
    // QJsonObject lists keys in sorted order, so every entry must carry all twelve fields, even
    // those that are null.
    const QStringList fields{"by",   "cause", "channel",  "due",    "event",   "line",
                             "mode", "pid",   "previous", "result", "section", "time"};
    for (const QJsonValue& entry : shown)
        EXPECT_EQ(entry.toObject().keys(), fields);

    // Fields left out when writing come back as JSON null, not as absent keys.
    const QJsonObject manual = shown[2].toObject();
    EXPECT_TRUE(manual["due"].isNull());
    EXPECT_TRUE(manual["previous"].isNull());
    EXPECT_TRUE(manual["event"].isNull());
    EXPECT_EQ(manual["line"], QJsonValue(1));
    EXPECT_EQ(manual["pid"], QJsonValue(103));
    EXPECT_EQ(manual["cause"], QJsonValue("manual"));
    EXPECT_EQ(manual["result"], QJsonValue("Ini file writing error"));
    // due keeps the text as written, milliseconds included.
    EXPECT_EQ(shown[0].toObject()["due"], QJsonValue("2024-03-10T07:59:59.000"));
}

TEST(KorvanectlHistory, TableShowsNullAsADash)
{
    const HistoryFixture fixture;
    const CliResult result = fixture.History({"--line", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QStringList lines = QString::fromStdString(result.out).split('\n');
    // Splitting on '\n' yields the header, the two line-1 rows and the empty element after the
    // final newline.
    ASSERT_EQ(lines.size(), 4) << result.out; // header, two rows, end
    const QRegularExpression columns("  +");
    EXPECT_EQ(lines[0].split(columns), QStringList({"TIME", "LINE", "SECTION", "CHANNEL", "MODE", "PREVIOUS", "CAUSE",
                                                    "EVENT", "BY", "RESULT"}));
    // An entry written without a result is shown as "written".
    EXPECT_EQ(lines[1].split(columns), QStringList({"2024-03-10T07:59:59.999", "1", "line01", "Studio A", "vox",
                                                    "disable", "schedule", "Morning", "korvaned", "written"}));
    // Null fields show as "-"; a failed write shows its message in RESULT.
    EXPECT_EQ(lines[2].split(columns), QStringList({"2024-03-10T08:00:00.000", "1", "line01", "Studio A", "vox", "-",
                                                    "manual", "-", "korvanectl", "Ini file writing error"}));
}

// A history not written yet is empty. Just after a rotation only the
// rotated file is there.
TEST(KorvanectlHistory, AHistoryNotWrittenYetIsEmpty)
{
    const HistoryFixture fixture;
    // The rotated entries are taken before the current file goes, to compare with what the command
    // then reads.
    const QJsonArray rotatedEntries = fixture.Written({0, 1});
    fs::remove(fixture.journal);
    const CliResult rotatedOnly = fixture.History({"--json"});
    EXPECT_EQ(rotatedOnly.status, 0);
    EXPECT_EQ(rotatedOnly.err, "");
    EXPECT_EQ(JsonArrayOf(rotatedOnly), rotatedEntries);

    // With both files gone the history is empty: "[]" in JSON, and in table form only the header
    // plus a note naming the current file's path.
    fs::remove(fixture.rotated);
    const CliResult json = fixture.History({"--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.err, "");

    const CliResult table = fixture.History({});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out, "TIME  LINE  SECTION  CHANNEL  MODE  PREVIOUS  CAUSE  EVENT  BY  RESULT\n");
    EXPECT_EQ(table.err, "korvanectl: no switch history at " + fixture.journal.string() + "\n");
}

// A history that is there but cannot be read must not pass for an empty one.
TEST(KorvanectlHistory, AHistoryThatCannotBeReadFails)
{
    // The test runs korvanectl as another user, and skips where the system cannot do that.
    const ProgramForNobody korvanectl(KORVANECTL);
    std::string why = WhyNobodyCannotUseTempFolders();
    if (why.empty())
        why = korvanectl.Problem();
    if (!why.empty())
        GTEST_SKIP() << why;
    const HistoryFixture fixture;
    // After handing the folder over, only the owner may write the current file and no one may read
    // it, so the command's read fails.
    HandToNobody(fixture.dir.Path());
    fs::permissions(fixture.journal, fs::perms::owner_write);

    const CliResult result =
        RunCli({"--schedule", Arg(fixture.schedule), "history", "--json"}, {.asNobody = true}, Arg(korvanectl.Path()));
    // An unreadable history fails with status 1 and no output, rather than being listed as empty.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "korvanectl: The switch history cannot be read from " + fixture.journal.string()
                              + ": Permission denied.\n");
}

} // namespace
} // namespace korvane::test

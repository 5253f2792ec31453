// The switch history on disk: entries as JSON lines, rotation, appends of
// several processes at once, and reading it as it grows.
#include "TempDir.h"
#include "history/JournalFollower.h"
#include "history/SwitchJournal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {
namespace {

SwitchEntry Entry(int line, const std::string& event)
{
    SwitchEntry entry;
    entry.time = "2026-12-17T10:00:00.004";
    entry.due = "2026-12-17T10:00:00.000";
    entry.line = line;
    entry.section = "line" + std::string(line < 10 ? "0" : "") + std::to_string(line);
    entry.channel = "Front desk";
    entry.mode = "vox";
    entry.previous = "disable";
    entry.event = event;
    entry.by = "korvaned";
    entry.pid = 4242;
    return entry;
}

// Reduces entries to their event names, with an entry that has no event giving "", so tests can
// compare order and content in one list.
std::vector<std::string> Events(const std::vector<SwitchEntry>& entries)
{
    std::vector<std::string> events;
    for (const SwitchEntry& entry : entries)
        events.push_back(entry.event.value_or(""));
    return events;
}

class SwitchJournalTest : public ::testing::Test {
protected:
    // An assertion failure here returns only from this helper, so the test goes on after it.
    void Append(SwitchJournal& journal, const SwitchEntry& entry)
    {
        ASSERT_TRUE(journal.Append({&entry, 1}).Ok());
    }

    const test::TempDir dir;
    const std::string path = (dir / "history.jsonl").string();
};

// The bare entry resets every optional field, so the round trip also covers fields written as
// null.
TEST(SwitchEntryTest, EveryFieldSurvivesTheRoundTripNullsIncluded)
{
    SwitchEntry full = Entry(5, "Morning shift");
    full.result = "Ini file writing error";
    SwitchEntry bare = Entry(24, "");
    bare.due.reset();
    bare.previous.reset();
    bare.event.reset();
    bare.cause = SwitchCause::Outside;
    // Neither entry may hold a newline, since the journal keeps exactly one entry per line.
    for (const SwitchEntry& entry : {full, bare}) {
        const std::string line = EntryJson(entry);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(ParseEntry(line), entry) << line;
    }
    EXPECT_NE(EntryJson(bare).find("\"due\":null"), std::string::npos);
    EXPECT_NE(EntryJson(bare).find("\"cause\":\"outside\""), std::string::npos);
}

TEST(SwitchEntryTest, ALineThatIsNoEntryIsNone)
{
    // The cases are empty text, unfinished JSON, an array, an object with only a time, and a
    // complete object whose cause "whim" is no known cause.
    for (const char* line : {"", "{", "[]", "{\"time\":\"x\"}", R"({"time":"t","due":null,"line":1,"section":"line01",
        "channel":"c","mode":"vox","previous":null,"cause":"whim","event":null,"by":"korvane","pid":1,"result":"written"})"})
        EXPECT_FALSE(ParseEntry(line)) << line;
}

TEST(SwitchEntryTest, ANameThatIsNotUtf8IsReplacedNotRefused)
{
    // A lone byte 0xE9 is not valid UTF-8; it comes back as U+FFFD, encoded as the three bytes EF
    // BF BD.
    SwitchEntry entry = Entry(1, "caf\xe9");
    const auto parsed = ParseEntry(EntryJson(entry));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->event, "caf\xef\xbf\xbd");
}

TEST_F(SwitchJournalTest, AppendsOneLinePerEntryAndReadsThemBackInOrder)
{
    SwitchJournal journal(path);
    Append(journal, Entry(1, "a"));
    const std::vector<SwitchEntry> two{Entry(2, "b"), Entry(3, "c")};
    ASSERT_TRUE(journal.Append(two).Ok());
    const std::string text = test::ReadFileBytes(path);
    // Three entries from two appends give exactly three newlines, whatever the batch size.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(Events(ReadJournal(path)), (std::vector<std::string>{"a", "b", "c"}));
    // A journal that does not exist reads as no entries rather than as a failure.
    EXPECT_TRUE(ReadJournal((dir / "none.jsonl").string()).empty());
}

// Past the size, the file becomes history.jsonl.1 and a new one begins; a
// second rotation replaces the older file, so at most two are kept.
TEST_F(SwitchJournalTest, RotatesPastTheSizeAndKeepsOneOlderFile)
{
    // The size counts the newline; events "0" to "7" are all one character, so every line has this
    // size and the limit holds exactly three. Entries 0, 1, 2 fill the file; 3 rotates them out; 6
    // rotates 3, 4, 5 over 0, 1, 2, leaving 6 and 7 current.
    const std::size_t entrySize = EntryJson(Entry(1, "0")).size() + 1;
    SwitchJournal journal(path, 3 * entrySize);
    for (int i = 0; i < 8; ++i)
        Append(journal, Entry(1, std::to_string(i)));
    // Reading the rotated file alone gives only its own entries, while reading the main path gives
    // the older file first, then the current one.
    EXPECT_EQ(Events(ReadJournal(RotatedJournalPath(path))), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(Events(ReadJournal(path)), (std::vector<std::string>{"3", "4", "5", "6", "7"}));
}

TEST_F(SwitchJournalTest, AJournalThatCannotBeWrittenSaysWhere)
{
    // The folder is never made, so the append has to fail and its message has to carry the path.
    SwitchJournal journal((dir / "missing" / "history.jsonl").string());
    const SwitchEntry entry = Entry(1, "a");
    const Result<> appended = journal.Append({&entry, 1});
    ASSERT_FALSE(appended.Ok());
    EXPECT_NE(appended.Message().find("The switch history cannot be written to " + journal.Path()), std::string::npos)
        << appended.Message();
}

// A journal that root makes belongs to its folder's owner: korvanectl under
// sudo, rotating, must not leave korvaned a file it cannot append to.
TEST_F(SwitchJournalTest, AJournalRootMakesBelongsToTheFoldersOwner)
{
    // Changing a folder's owner takes root, so the test cannot run otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const std::filesystem::path folder = dir / "service";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), 4321, 4322), 0);
    // A limit of one byte makes the second append rotate and create the file anew, as root.
    SwitchJournal journal((folder / "history.jsonl").string(), 1);
    Append(journal, Entry(1, "a"));
    Append(journal, Entry(1, "b")); // rotates, and makes the file anew
    struct stat made {};
    ASSERT_EQ(stat(journal.Path().c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, 4321u);
    EXPECT_EQ(made.st_gid, 4322u);
}

// Two processes append at once, through a rotation: every line is whole and
// every entry is there exactly once.
TEST_F(SwitchJournalTest, TwoProcessesAppendingAtOnceTearAndLoseNothing)
{
    // The limit is 2000 entry sizes and 3000 entries are written in all, so one rotation happens
    // and a second never does. The size is taken from the widest name, "p0-0000"; shorter names
    // only move the rotation later.
    constexpr int kEach = 1500;
    const std::size_t entrySize = EntryJson(Entry(1, "p0-0000")).size() + 1;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child ends with _exit, so the forked copy of the test runner never runs its exit
        // handlers or reports results.
        if (child == 0) {
            // Rotated once, at about two thirds of all entries.
            SwitchJournal journal(path, entrySize * kEach * 4 / 3);
            bool ok = true;
            for (int i = 0; i < kEach; ++i) {
                const SwitchEntry entry = Entry(1 + process, "p" + std::to_string(process) + "-" + std::to_string(i));
                // Append comes first in the expression, so every entry is still written after an
                // earlier failure.
                ok = journal.Append({&entry, 1}).Ok() && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The newline count over both files must equal the parsed entries, since a torn or interleaved
    // line would not parse.
    const std::string text = test::ReadFileBytes(RotatedJournalPath(path)) + test::ReadFileBytes(path);
    const std::vector<SwitchEntry> entries = ReadJournal(path);
    EXPECT_EQ(static_cast<long>(entries.size()), std::count(text.begin(), text.end(), '\n')) << "a torn line";
    const std::vector<std::string> events = Events(entries);
    const std::set<std::string> distinct(events.begin(), events.end());
    // 3000 distinct names and 3000 entries together mean none was lost and none doubled.
    EXPECT_EQ(distinct.size(), 2u * kEach);
    EXPECT_EQ(events.size(), 2u * kEach);
    // Each process's entries keep their order.
    for (int process = 0; process < 2; ++process) {
        int expected = 0;
        const std::string prefix = "p" + std::to_string(process) + "-";
        for (const std::string& event : events) {
            if (event.starts_with(prefix)) {
                EXPECT_EQ(event, prefix + std::to_string(expected++));
            }
        }
    }
}

TEST_F(SwitchJournalTest, AFollowerReadsEachEntryOnceAcrossARotation)
{
    const std::size_t entrySize = EntryJson(Entry(1, "0")).size() + 1;
    // Two entries fit, so the third append rotates.
    SwitchJournal journal(path, 2 * entrySize);
    JournalFollower follower(path);
    // A follower over a journal not yet made reads nothing and does not fail.
    EXPECT_TRUE(follower.ReadNew().empty()) << "no journal yet";

    Append(journal, Entry(1, "0"));
    EXPECT_EQ(Events(follower.ReadNew()), (std::vector<std::string>{"0"}));
    Append(journal, Entry(1, "1"));
    Append(journal, Entry(1, "2")); // rotates first
    Append(journal, Entry(1, "3"));
    // Entry 1 sits in the rotated file and 2, 3 in the new one; the follower must go on from the
    // older file without repeating 0.
    EXPECT_EQ(Events(follower.ReadNew()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(follower.ReadNew().empty());

    // A line still being written is read once it is whole.
    test::WriteFileBytes(path, test::ReadFileBytes(path) + EntryJson(Entry(1, "4")).substr(0, 20));
    EXPECT_TRUE(follower.ReadNew().empty());
    test::WriteFileBytes(path, test::ReadFileBytes(path) + EntryJson(Entry(1, "4")).substr(20) + "\n");
    EXPECT_EQ(Events(follower.ReadNew()), (std::vector<std::string>{"4"}));

    // A new follower starts with the whole history, the older file first.
    EXPECT_EQ(Events(JournalFollower(path).ReadNew()), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    JournalFollower fromNow(path);
    // Skipping to the end leaves out everything already written, so only later appends are read.
    fromNow.SkipToEnd();
    Append(journal, Entry(1, "5"));
    EXPECT_EQ(Events(fromNow.ReadNew()), (std::vector<std::string>{"5"}));
}

} // namespace
} // namespace korvane

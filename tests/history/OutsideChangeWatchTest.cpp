// Changes of logger.ini made outside Korvane: found when the file changes,
// each told once, and none for what Korvane itself wrote.
#include "Lines.h"
#include "TempDir.h"
#include "history/OutsideChangeWatch.h"
#include "history/SwitchJournal.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace korvane {
namespace {

std::string IniText(const std::string& second, const std::string& third = "vox")
{
    return "[line01]\r\nChannelName=One\r\nMode=disable\r\n"
           "[line02]\r\nChannelName=Two\r\nMode="
        + second + "\r\n[line03]\r\nChannelName=Three\r\nMode=" + third + "\r\n";
}

class OutsideChangeWatchTest : public ::testing::Test {
protected:
    OutsideChangeWatchTest()
    {
        test::WriteFileBytes(iniPath, IniText("disable"));
        const Result<IniLinesRead> read = ini.ReadIniLines();
        EXPECT_TRUE(read.Ok());
        watch.Rebase(read.Value(), iniPath);
    }

    // Another program rewrites the file, as an editor does: a new file renamed over it.
    void EditByHand(const std::string& text)
    {
        test::WriteFileBytes(dir / "edit.tmp", text);
        std::filesystem::rename(dir / "edit.tmp", iniPath);
    }

    const test::TempDir dir;
    const std::string iniPath = (dir / "logger.ini").string();
    const std::string journalPath = (dir / "history.jsonl").string();
    LoggerIniFile ini{iniPath, [] { return false; }};
    OutsideChangeWatch watch{journalPath};
};

TEST_F(OutsideChangeWatchTest, AnEditByHandIsFoundOnceAndShownUntilKorvaneWritesTheLine)
{
    EXPECT_TRUE(watch.Look(ini).empty()) << "nothing changed";

    EditByHand(IniText("continuous", "disable"));
    const std::vector<OutsideChange> changes = watch.Look(ini);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, 1);
    EXPECT_EQ(changes[0].now, (IniLineText{"continuous", "Two"}));
    EXPECT_EQ(changes[0].previous, (IniLineText{"disable", "Two"}));
    EXPECT_EQ(changes[1].index, 2);
    EXPECT_TRUE(watch.Look(ini).empty()) << "told once";
    EXPECT_EQ(watch.ChangedOutside().size(), 2u);

    // Korvane writes line02 again: it is Korvane's once more, line03 stays changed.
    const tIniLine off = test::MakeLine(1, "Two", false, LineMode::Vox);
    const Result<IniLinesWritten> written = ini.WriteIniLines({&off, 1});
    ASSERT_TRUE(written.Ok());
    EXPECT_TRUE(watch.Wrote(written.Value(), iniPath).empty());
    EXPECT_TRUE(watch.Look(ini).empty()) << "its own write is no outside change";
    ASSERT_EQ(watch.ChangedOutside().size(), 1u);
    EXPECT_EQ(watch.ChangedOutside()[0].index, 2);
}

// A change made between the last look and Korvane's own write is found in
// what the write read, not lost under it.
TEST_F(OutsideChangeWatchTest, AChangeJustBeforeKorvanesWriteIsFoundByTheWrite)
{
    EditByHand(IniText("disable", "continuous"));
    const tIniLine on = test::MakeLine(0, "One", true, LineMode::Vox);
    const Result<IniLinesWritten> written = ini.WriteIniLines({&on, 1});
    ASSERT_TRUE(written.Ok());
    const std::vector<OutsideChange> changes = watch.Wrote(written.Value(), iniPath);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 2);
    EXPECT_TRUE(watch.Look(ini).empty());
}

// What another Korvane process wrote, and put in the history while it held
// logger.ini, is not an outside change; a channel renamed by hand is.
TEST_F(OutsideChangeWatchTest, SwitchesOfOtherKorvaneProcessesAreKnownFromTheHistory)
{
    SwitchEntry manual;
    manual.time = "2026-12-17T10:00:00.000";
    manual.line = 2;
    manual.section = "line02";
    manual.channel = "Two";
    manual.mode = "vox";
    manual.cause = SwitchCause::Manual;
    manual.by = "korvanectl";
    manual.pid = static_cast<long>(getpid()) + 1;
    ASSERT_TRUE(SwitchJournal(journalPath).Append({&manual, 1}).Ok());
    EditByHand(IniText("vox"));
    EXPECT_TRUE(watch.Look(ini).empty());

    std::string renamed = IniText("vox");
    renamed.replace(renamed.find("Three"), 5, "Back office");
    EditByHand(renamed);
    const std::vector<OutsideChange> changes = watch.Look(ini);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].now, (IniLineText{"vox", "Back office"}));

    const SwitchEntry entry = EntryOf(changes[0], 0, "korvaned");
    EXPECT_EQ(entry.cause, SwitchCause::Outside);
    EXPECT_EQ(entry.line, 3);
    EXPECT_EQ(entry.mode, "vox");
    EXPECT_EQ(entry.previous, "vox");
    EXPECT_FALSE(entry.due);
}

TEST_F(OutsideChangeWatchTest, AFileThatDoesNotParseIsLookedAtAgainOnlyOnceItChanges)
{
    EditByHand("[line01\r\n");
    EXPECT_TRUE(watch.Look(ini).empty());
    EditByHand(IniText("continuous"));
    ASSERT_EQ(watch.Look(ini).size(), 1u);
}

} // namespace
} // namespace korvane

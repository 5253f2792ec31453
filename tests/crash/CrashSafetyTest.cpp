// Writers of logger.ini and data.sch are killed with SIGKILL at random
// moments, over and over. After every kill the file must hold, byte for
// byte, either the content before the write or the content after it, and the
// next write must succeed and leave nothing but the file in its folder.
//
// KORVANE_CRASH_KILLS=<n> sets the kills per writer for a longer run.

#include "Child.h"
#include "CrashFixture.h"
#include "TempDir.h"
#include "loggerconfig/LoggerIniFile.h"
#include "options/Options.h"
#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace korvane;
namespace fs = std::filesystem;
using std::chrono::microseconds;
using std::chrono::steady_clock;

namespace {

int Kills(int ciDefault)
{
    const char* value = std::getenv("KORVANE_CRASH_KILLS");
    return value ? std::max(1, std::atoi(value)) : ciDefault;
}

std::mt19937& Random()
{
    static std::mt19937 random = [] {
        const unsigned seed = std::random_device{}();
        std::cout << "random seed " << seed << "\n";
        return std::mt19937(seed);
    }();
    return random;
}

microseconds RandomDelay(microseconds limit)
{
    return microseconds(std::uniform_int_distribution<long>(0, limit.count())(Random()));
}

// What a killed write may leave, apart from the files themselves: its own
// temporary file, which the next write clears away.
void ExpectOnlyTemporaries(const fs::path& folder, const std::set<std::string>& files, int& leftovers)
{
    for (const std::string& name : test::FolderNames(folder)) {
        if (files.contains(name))
            continue;
        ++leftovers;
        const bool temporary = std::ranges::any_of(
            files, [&](const std::string& file) { return name.starts_with("." + file + ".tmp-"); });
        EXPECT_TRUE(temporary) << name;
    }
}

// Runs `kills` writers, each killed after a random delay up to `limit`, and
// checks the folder with `check` after every kill.
template <typename Spawn, typename Check>
void KillRepeatedly(int kills, microseconds limit, const Spawn& spawn, const Check& check)
{
    int done = 0;
    int hitAlive = 0;
    for (; done < kills && !testing::Test::HasFailure(); ++done) {
        test::Child child = spawn();
        std::this_thread::sleep_for(RandomDelay(limit));
        hitAlive += child.Kill();
        check();
    }
    std::cout << done << " kills, " << hitAlive << " of them while the writer ran\n";
}

const std::string kCrashWriter = KORVANE_CRASH_WRITER;
// A crash writer prints its first line once its first write is done.
constexpr std::chrono::seconds kReadyLimit(60);
const std::string kKorvanectl = KORVANECTL;

class IniCrash : public testing::Test {
protected:
    IniCrash()
    {
        test::WriteFileBytes(m_Ini, test::CrashIniText(true));
        g_Options.m_IniFile = m_Ini.string();
    }

    // The file holds one of the two states, and the next write in this
    // process turns it into the other and clears the folder.
    void CheckAndWriteAgain()
    {
        const std::string text = test::ReadFileBytes(m_Ini);
        const bool alpha = text == test::CrashIniText(true);
        ASSERT_TRUE(alpha || text == test::CrashIniText(false)) << "torn logger.ini:\n" << text;
        ExpectOnlyTemporaries(m_Dir.Path(), {"logger.ini"}, m_Leftovers);

        const tIniLine line = test::CrashLine(!alpha);
        const Result<IniLinesWritten> written = LoggerIniFile(m_Ini.string()).WriteIniLines({&line, 1});
        EXPECT_TRUE(written.Ok()) << written.Message();
        EXPECT_TRUE(written->refusals.empty());
        EXPECT_EQ(test::ReadFileBytes(m_Ini), test::CrashIniText(!alpha));
        EXPECT_EQ(test::FolderNames(m_Dir.Path()), std::set<std::string>{"logger.ini"});
    }

    ~IniCrash() override { std::cout << m_Leftovers << " temporary files left by kills, all cleared\n"; }

    test::TempDir m_Dir;
    fs::path m_Ini = m_Dir / "logger.ini";
    int m_Leftovers = 0;
};

TEST_F(IniCrash, KilledWriteLoopLeavesTheOldOrTheNewFile)
{
    KillRepeatedly(
        Kills(80), microseconds(20000),
        [&] {
            test::Child child({kCrashWriter, "ini", m_Dir.Path().string()});
            EXPECT_TRUE(child.WaitForOutput(kReadyLimit));
            return child;
        },
        [&] { CheckAndWriteAgain(); });
}

TEST_F(IniCrash, KilledSetLineLeavesTheOldOrTheNewFile)
{
    const auto setLine = [&](bool alpha) {
        return test::Child(std::vector<std::string>{kKorvanectl, "--ini", m_Ini.string(), "set-line", "5",
                                                    alpha ? "vox" : "disable", "--channel",
                                                    alpha ? "Alpha" : "Beta channel"});
    };
    // The kills spread over one whole run of the command, start-up included.
    const auto start = steady_clock::now();
    ASSERT_EQ(setLine(false).Wait().status, 0);
    ASSERT_EQ(test::ReadFileBytes(m_Ini), test::CrashIniText(false));
    const auto run = std::chrono::duration_cast<microseconds>(steady_clock::now() - start);

    bool alpha = true;
    KillRepeatedly(
        Kills(60), run + run / 4, [&] { return setLine(alpha = !alpha); }, [&] { CheckAndWriteAgain(); });
}

TEST(SchCrash, KilledSaveLoopLeavesTheOldOrTheNewFile)
{
    test::TempDir dir;
    const fs::path sch = dir / "data.sch";
    test::WriteFileBytes(dir / "logger.ini", test::CrashIniText(true));
    std::vector<const TSchEvent*> pointers;
    const std::vector<TSchEvent> events = test::CrashEvents();
    for (const TSchEvent& event : events)
        pointers.push_back(&event);
    NamedMutex mutex(kSchFileMutexName);
    ASSERT_TRUE(WriteScheduleFile(sch.string(), mutex, pointers).Ok());

    // The images by name of the list without and with the spare event.
    std::map<std::string, TSchEvent::Image> without;
    for (const TSchEvent& event : events)
        without.emplace(GetFixedText(event.Name), event.ToImage());
    std::map<std::string, TSchEvent::Image> with = without;
    with.emplace(test::kSpareName, test::SpareEvent().ToImage());
    const TSchEvent spare = test::SpareEvent();

    int leftovers = 0;
    KillRepeatedly(
        Kills(60), microseconds(30000),
        [&] {
            test::Child child({kCrashWriter, "sch", dir.Path().string()});
            EXPECT_TRUE(child.WaitForOutput(kReadyLimit));
            return child;
        },
        [&] {
            const auto read = ReadScheduleFile(sch.string(), mutex);
            ASSERT_TRUE(read.Ok()) << read.Message();
            const std::optional<SchEvents>& loaded = read.Value();
            ASSERT_TRUE(loaded.has_value());
            std::map<std::string, TSchEvent::Image> images;
            for (const auto& event : *loaded)
                images.emplace(GetFixedText(event->Name), event->ToImage());
            const bool hasSpare = images.contains(test::kSpareName);
            EXPECT_TRUE(images == (hasSpare ? with : without)) << loaded->size() << " events";
            ExpectOnlyTemporaries(dir.Path(), {"data.sch", "logger.ini"}, leftovers);

            // The next save writes the other list.
            std::vector<const TSchEvent*> next = pointers;
            if (!hasSpare)
                next.push_back(&spare);
            ASSERT_TRUE(WriteScheduleFile(sch.string(), mutex, next).Ok());
            EXPECT_EQ(ReadScheduleFile(sch.string(), mutex).Value()->size(), next.size());
            EXPECT_EQ(test::FolderNames(dir.Path()), (std::set<std::string>{"data.sch", "logger.ini"}));
        });
    std::cout << leftovers << " temporary files left by kills, all cleared\n";
}

} // namespace

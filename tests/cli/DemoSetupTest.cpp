#include "CliRunner.h"
#include "TempDir.h"

#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// The demo of the first run: a logger.ini, events that switch its lines
// within a minute, and a data.opt beside the program that names both.
TEST(KorvaneDemo, SetsUpFilesThatSwitchLinesWithinAMinuteOnlyOnce)
{
    TempDir bin;
    fs::copy_file(KORVANECTL, bin / "korvanectl");
    ASSERT_EQ(RunCli({Arg(bin.Path())}, {}, KORVANE_DEMO).status, 0);

    // korvanectl beside it finds both files through data.opt.
    const CliResult check = RunCli({"check"}, {}, Arg(bin / "korvanectl"));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, (bin / "logger.ini").string() + ": valid, 5 sections, 4 line sections\n");

    NamedMutex mutex(kSchFileMutexName);
    const auto read = ReadScheduleFile((bin / "data.sch").string(), mutex);
    const std::optional<SchEvents>& events = read.Value();
    ASSERT_TRUE(events && !events->empty());
    const SerialDateTime start = events->front()->Schedules[2].Start;
    const auto activeAt = [&](double seconds) {
        const SerialDateTime at = start + seconds * (1.0 / 60) * (1.0 / 60) * (1.0 / 24);
        char serial[32];
        std::snprintf(serial, sizeof serial, "%.17g", at);
        const CliResult result = RunCli({"events", "--json", "--at", serial}, {}, Arg(bin / "korvanectl"));
        EXPECT_EQ(result.status, 0) << result.err;
        return JsonOf(result)["events"].toArray()[0].toObject()["active"].toBool();
    };
    EXPECT_TRUE(activeAt(5));
    EXPECT_FALSE(activeAt(30));
    EXPECT_TRUE(activeAt(65));

    // With a data.opt in place, nothing is touched.
    const std::string ini = ReadFileBytes(bin / "logger.ini");
    const std::string schedule = ReadFileBytes(bin / "data.sch");
    WriteFileBytes(bin / "logger.ini", "[line01]\r\n");
    ASSERT_EQ(RunCli({Arg(bin.Path())}, {}, KORVANE_DEMO).status, 0);
    EXPECT_EQ(ReadFileBytes(bin / "logger.ini"), "[line01]\r\n");
    EXPECT_EQ(ReadFileBytes(bin / "data.sch"), schedule);
    EXPECT_NE(ini, "[line01]\r\n");
}

} // namespace
} // namespace korvane::test

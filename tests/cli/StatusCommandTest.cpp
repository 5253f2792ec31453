// korvanectl status beside a stand-in for korvaned: this process holds the
// service's lock and publishes a status in its own name.
#include "CliRunner.h"
#include "MutexChild.h"
#include "TempDir.h"

#include "platform/NamedMutex.h"
#include "service/ServiceStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace korvane::test {
namespace {

// Builds a status in this process's name with fixed fields; only the lines changed outside vary
// between the steps.
ServiceStatus StatusWith(std::vector<OutsideStatus> changedOutside)
{
    ServiceStatus status;
    // The pid of this process, which holds the service's lock below.
    status.pid = static_cast<long>(getpid());
    status.since = "2024-03-10T07:00:00.000";
    status.ini = "/etc/logger.ini";
    status.schedule = "/var/lib/korvane/data.sch";
    status.lines = {{1, "line01", "Studio A", "vox", "Morning"}};
    status.changedOutside = std::move(changedOutside);
    return status;
}

TEST(KorvanectlStatus, ShowsTheLinesChangedOutsideKorvane)
{
    const PrivateRuntimeDir runtime; // the service's lock meets no other test's
    NamedMutex service(kServiceMutexName);
    // A zero timeout takes the lock at once or fails; held, it makes korvanectl treat the status
    // file as published by a running service.
    ASSERT_EQ(service.Wait(std::chrono::milliseconds(0)), NamedMutex::WaitResult::Acquired);
    const TempDir dir;
    const QString statusFile = Arg(dir / "status.json");
    // Reads the given status file, with "--json" or as text.
    const auto status = [&](const QStringList& more) {
        return RunCli(QStringList{"status", "--status", statusFile} + more);
    };

    // The second line's section is gone: no channel, no mode.
    WriteFileBytes(dir / "status.json", StatusJson(StatusWith({{2, "line02", "Studio B", "continuous", "vox"},
                                                               {5, "line05", "", "", "disable"}})));
    const CliResult json = status({"--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(JsonOf(json)["changed_outside"].toArray(),
              (QJsonArray{QJsonObject{{"line", 2}, {"section", "line02"}, {"channel", "Studio B"},
                                      {"mode", "continuous"}, {"previous", "vox"}},
                          QJsonObject{{"line", 5}, {"section", "line05"}, {"channel", ""}, {"mode", ""},
                                      {"previous", "disable"}}}));
    const CliResult text = status({});
    EXPECT_EQ(text.status, 0) << text.err;
    // CHANNEL spans 10 characters ("Studio B  ") and MODE 12 ("continuous  "), so line05's empty
    // channel and mode become 22 spaces before its previous mode.
    EXPECT_TRUE(text.out.ends_with("1     line01   Studio A  vox   Morning\n"
                                   "\n"
                                   "changed outside Korvane:\n"
                                   "LINE  SECTION  CHANNEL   MODE        PREVIOUS\n"
                                   "2     line02   Studio B  continuous  vox\n"
                                   "5     line05   " + std::string(22, ' ') + "disable\n"))
        << text.out;

    // Without such lines the text says nothing of them.
    WriteFileBytes(dir / "status.json", StatusJson(StatusWith({})));
    // With no such lines the JSON still has the key, as an empty array.
    EXPECT_EQ(JsonOf(status({"--json"}))["changed_outside"], QJsonValue(QJsonArray{}));
    const CliResult none = status({});
    EXPECT_TRUE(none.out.ends_with("1     line01   Studio A  vox   Morning\n")) << none.out;
    EXPECT_EQ(none.out.find("changed outside"), std::string::npos);

    // Nor does a status that no korvaned publishes any more.
    WriteFileBytes(dir / "status.json", StatusJson(StatusWith({{2, "line02", "Studio B", "continuous", "vox"}})));
    service.Release();
    const CliResult stopped = status({"--json"});
    EXPECT_EQ(stopped.status, 4);
    EXPECT_EQ(JsonOf(stopped)["changed_outside"], QJsonValue(QJsonArray{}));
}

} // namespace
} // namespace korvane::test

// Faults injected for real under the writers of logger.ini and data.sch: a
// full disk (a file size limit, and a full tmpfs where a mount namespace is
// allowed), folders and files closed to the user, a logger.ini that is a
// folder or gone, a file that is gone for a few tries. Each gives the
// program's message or its exit status, and leaves the files as they were.

#include "Child.h"
#include "CrashFixture.h"
#include "OtherUser.h"
#include "ReadHook.h"
#include "TempDir.h"
#include "loggerconfig/LoggerIniFile.h"
#include "options/Options.h"
#include "platform/Error.h"
#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

// korvanectl switches line05 from "Alpha" in vox to "Beta channel", off.
std::vector<std::string> SetLine(const fs::path& korvanectl, const fs::path& ini)
{
    return {korvanectl.string(), "--ini", ini.string(), "set-line", "5", "disable", "--channel", "Beta channel"};
}

const std::string kOld = test::CrashIniText(true);
const std::string kNew = test::CrashIniText(false);
const std::string kWriteQuestion = "Ini file writing error. Would you like to browse for it? No";

TEST(SetLineFaults, EveryFaultEndsWithTheMessageAndLeavesTheFile)
{
    struct Case {
        const char* what;
        test::ChildSetup setup;
        std::function<void(const fs::path& folder, const fs::path& ini)> arrange;
        int status;
        const char* content; // what logger.ini holds afterwards; null: no such file
        std::set<std::string> listing;
    } const cases[] = {
        {"full disk", {.fileSizeLimit = 4096}, [](auto&, auto& ini) { test::WriteFileBytes(ini, kOld); },
         3, kOld.c_str(), {"logger.ini"}},
        {"folder closed to writing, file open to it", {.asNobody = true},
         [](auto& folder, auto& ini) {
             test::WriteFileBytes(ini, kOld);
             chmod(folder.c_str(), 0555);
         },
         0, kNew.c_str(), {"logger.ini"}},
        {"folder and file closed to writing", {.asNobody = true},
         [](auto& folder, auto& ini) {
             test::WriteFileBytes(ini, kOld);
             chmod(ini.c_str(), 0444);
             chmod(folder.c_str(), 0555);
         },
         3, kOld.c_str(), {"logger.ini"}},
        {"file closed to reading", {.asNobody = true},
         [](auto&, auto& ini) {
             test::WriteFileBytes(ini, kOld);
             chmod(ini.c_str(), 0200);
         },
         3, kOld.c_str(), {"logger.ini"}},
        {"logger.ini is a folder", {}, [](auto&, auto& ini) { fs::create_directory(ini); },
         3, nullptr, {"logger.ini"}},
        {"no logger.ini", {}, [](auto&, auto&) {}, 3, nullptr, {}},
    };
    // The build tree may be closed to "nobody": every case runs a copy that
    // the user can reach (as root; otherwise the program itself).
    const test::ProgramForNobody korvanectl(KORVANECTL);
    std::string nobodyProblem = test::WhyNobodyCannotUseTempFolders();
    if (nobodyProblem.empty())
        nobodyProblem = korvanectl.Problem();
    std::string notRun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup.asNobody && !nobodyProblem.empty()) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.what;
            continue;
        }
        test::TempDir dir;
        const fs::path folder = dir / "etc";
        const fs::path ini = folder / "logger.ini";
        fs::create_directory(folder);
        c.arrange(folder, ini);
        if (c.setup.asNobody)
            test::HandToNobody(dir.Path());
        struct stat before {};
        stat(ini.c_str(), &before);

        const test::ChildResult run = test::RunProgram(SetLine(korvanectl.Path(), ini), c.setup);
        chmod(folder.c_str(), 0755);
        chmod(ini.c_str(), 0644);

        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 3) {
            EXPECT_NE(run.err.find(kWriteQuestion), std::string::npos) << run.err;
        }
        if (c.content) {
            EXPECT_EQ(test::ReadFileBytes(ini), c.content);
        } else if (fs::exists(ini)) {
            EXPECT_TRUE(fs::is_directory(ini) && fs::is_empty(ini));
        }
        EXPECT_EQ(test::FolderNames(folder), c.listing);
        if (c.status == 0) {
            struct stat after {};
            stat(ini.c_str(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
        }
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since they need \"nobody\": " << notRun << " (" << nobodyProblem << ")";
}

// A real full file system: a tmpfs of 16 KB in a mount namespace of its own,
// filled up beside logger.ini. The script reports what it saw, since the
// mount is gone once it ends.
TEST(SetLineFaults, FullTmpfsLeavesTheFile)
{
    if (test::RunProgram({"unshare", "-rm", "true"}).status != 0)
        GTEST_SKIP() << "no mount namespace here; the file size limit stands for a full disk";
    test::TempDir dir;
    fs::create_directory(dir / "mnt");
    test::WriteFileBytes(dir / "old.ini", kOld);
    const std::string script = R"(
        mount -t tmpfs -o size=16k none "$1" || exit 90
        cp "$2" "$1/logger.ini"
        cat /dev/zero > "$1/filler" 2>/dev/null
        "$3" --ini "$1/logger.ini" set-line 5 disable --channel "Beta channel" 2>"$4"
        echo "status $?"
        ls -A "$1"
        cat "$1/logger.ini" > "$5")";
    const test::ChildResult run = test::RunProgram({"unshare", "-rm", "sh", "-c", script, "sh", (dir / "mnt").string(),
                                                    (dir / "old.ini").string(), KORVANECTL, (dir / "err").string(),
                                                    (dir / "after.ini").string()});

    EXPECT_EQ(run.out, "status 3\nfiller\nlogger.ini\n");
    EXPECT_NE(test::ReadFileBytes(dir / "err").find(kWriteQuestion), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(dir / "after.ini"), kOld);
}

// The window's save path, run as a user whom the folder or the file refuses.
TEST(ScheduleFileFaults, RefusedSaveKeepsTheOldFile)
{
    struct Case {
        const char* what;
        bool fileExists;
        mode_t fileMode;
        mode_t folderMode;
        rlim_t fileSizeLimit;
        const char* message;
    } const cases[] = {
        {"folder closed to writing, no file", false, 0, 0555, 0, "Error creating schedule file"},
        {"file closed to writing", true, 0444, 0755, 0, "Error creating schedule file"},
        {"full disk", true, 0644, 0755, 4096, "Error writing data schedule file"},
    };
    if (const std::string why = test::WhyNobodyCannotUseTempFolders(); !why.empty())
        GTEST_SKIP() << "every case needs \"nobody\": " << why;
    const std::vector<TSchEvent> events = test::CrashEvents();
    std::vector<const TSchEvent*> pointers;
    for (const TSchEvent& event : events)
        pointers.push_back(&event);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path folder = dir / "work";
        const fs::path sch = folder / "data.sch";
        fs::create_directory(folder);
        if (c.fileExists)
            test::WriteFileBytes(sch, "");
        test::HandToNobody(dir.Path());
        chmod(sch.c_str(), c.fileMode);
        chmod(folder.c_str(), c.folderMode);

        const test::ChildResult run = test::RunChild(
            [&] {
                NamedMutex mutex(kSchFileMutexName);
                const Result<> written = WriteScheduleFile(sch.string(), mutex, pointers);
                std::fputs(written.Message().c_str(), stderr);
                return written.Ok() ? 0 : 1;
            },
            {.asNobody = true, .fileSizeLimit = c.fileSizeLimit});
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(test::FolderNames(folder), c.fileExists ? std::set<std::string>{"data.sch"} : std::set<std::string>{});
        if (c.fileExists) {
            EXPECT_EQ(test::ReadFileBytes(sch), "");
        }
    }
}

// The logger may replace its file by removing and creating it: a read or a
// write that finds it gone tries again and goes on once it is back, without
// a question.
TEST(IniFaults, FileGoneForAFewTriesIsWaitedFor)
{
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        test::TempDir dir;
        const fs::path ini = dir / "logger.ini";
        const ScopedIniRetryPause pause(std::chrono::milliseconds(1));
        int waits = 0;
        LoggerIniFile file(ini.string(), [&] {
            if (++waits == 3)
                test::WriteFileBytes(ini, kOld);
            return true;
        });

        if (write) {
            const tIniLine line = test::CrashLine(false);
            EXPECT_TRUE(file.WriteIniLines({&line, 1}).Ok());
            EXPECT_EQ(test::ReadFileBytes(ini), kNew);
        } else {
            const Result<IniLinesRead> read = file.ReadIniLines();
            ASSERT_TRUE(read.Ok()) << read.Message();
            EXPECT_EQ(read->found, kMaxLines);
            EXPECT_EQ(GetFixedText(read->lines[4].ChannelName), "Alpha");
        }
        EXPECT_EQ(waits, 3);
        EXPECT_EQ(test::FolderNames(dir.Path()), std::set<std::string>{"logger.ini"});
    }
}

// Another program may rewrite logger.ini in place while it is read: a read
// that sees the size change counts as one failed try and is tried again,
// without a question.
TEST(IniFaults, FileRewrittenInPlaceWhileReadIsReadAgain)
{
    test::TempDir dir;
    const fs::path ini = dir / "logger.ini";
    test::WriteFileBytes(ini, kOld);
    const ScopedIniRetryPause pause(std::chrono::milliseconds(1));
    int waits = 0;
    test::BeforeNextReadOf(ini, [&] {
        std::FILE* file = std::fopen(ini.c_str(), "ab");
        std::fputs("[extra]\r\nKey=grown\r\n", file);
        std::fclose(file);
    });

    const Result<IniLinesRead> read = LoggerIniFile(ini.string(), [&] { return ++waits > 0; }).ReadIniLines();
    ASSERT_TRUE(read.Ok()) << read.Message();
    EXPECT_EQ(read->found, kMaxLines);
    EXPECT_EQ(waits, 1);
}

} // namespace

/*
 * Tests the file helpers: ReadWholeFile, which reads a file whole and can demand an exact size,
 * and two ways of replacing a file's content. ReplaceFileDurably keeps the file's mode, follows
 * links, and writes in place where no new file can be made beside the target.
 * ReplaceFileAtomically replaces only by a rename and fails otherwise. Each test works in its own
 * temporary folder and checks the listing afterwards, so that no temporary file is left.
 * Permission cases run in a child process, as nobody when the tests run as root, and write
 * failures are forced in a child with a file size limit.
 */
#include "Child.h"
#include "OtherUser.h"
#include "TempDir.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparison does not depend on the order in which the folder lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

struct stat Stat(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// Runs `body` in a child process and returns its exit status. When the tests
// run as root, the child runs as "nobody" over `folder` (chowned to it),
// since root passes every permission check.
int RunUnprivileged(const fs::path& folder, const std::function<int()>& body)
{
    test::HandToNobody(folder);
    return test::RunChild(body, {.asNobody = true}).status;
}

} // namespace

TEST(ReadWholeFile, ReadsTheWholeFileOrTellsWhyNot)
{
    test::TempDir dir;
    // The embedded zero byte checks that the read is binary and does not stop at the zero.
    test::WriteFileBytes(dir / "text", std::string("ab\0c", 4));
    test::WriteFileBytes(dir / "empty", "");
    test::WriteFileBytes(dir / "record", std::string(544, 'x'));
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::optional<std::size_t> required;
        ReadStatus status;
        std::string data;
    } const cases[] = {
        {"text", std::nullopt, ReadStatus::Ok, std::string("ab\0c", 4)},
        {"empty", std::nullopt, ReadStatus::Ok, ""},
        {"record", 544, ReadStatus::Ok, std::string(544, 'x')},
        {"record", 543, ReadStatus::WrongSize, ""},
        {"empty", 544, ReadStatus::WrongSize, ""},
        {"missing", std::nullopt, ReadStatus::OpenFailed, ""},
        {"folder", std::nullopt, ReadStatus::OpenFailed, ""},
        {"fifo", std::nullopt, ReadStatus::OpenFailed, ""}, // must not hang waiting for a writer
    };
    for (const auto& c : cases) {
        // A size mismatch, larger or smaller, gives WrongSize with no data; a missing file, a
        // folder and a fifo give OpenFailed with a nonzero error.
        const auto result = ReadWholeFile((dir / c.name).string(), c.required);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.data, c.data) << c.name;
        // The data is checked to end with a zero byte, including when it is empty.
        EXPECT_EQ(result.data.c_str()[result.data.size()], '\0');
        if (c.status == ReadStatus::OpenFailed) {
            EXPECT_NE(result.error, 0) << c.name;
        }
    }
}

TEST(ReplaceFileDurably, ReplacesTheContentAndKeepsTheMode)
{
    // Each mode, group and other bits included, must survive the replacement, and the listing must
    // show no temporary file.
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        test::TempDir dir;
        test::WriteFileBytes(dir / "data.sch", "old content that is longer");
        ASSERT_EQ(chmod((dir / "data.sch").c_str(), mode), 0);

        const auto result = ReplaceFileDurably((dir / "data.sch").string(), "new");
        EXPECT_EQ(result.status, WriteStatus::Ok) << std::oct << mode;
        EXPECT_EQ(test::ReadFileBytes(dir / "data.sch"), "new");
        EXPECT_EQ(Stat(dir / "data.sch").st_mode & 07777, mode);
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"data.sch"});
    }
}

TEST(ReplaceFileDurably, CreatesAMissingFileWithTheUsualMode)
{
    test::TempDir dir;
    // 0644 is what 0666 gives under umask 022; the old mask is restored right after.
    const mode_t mask = umask(022);
    const auto result = ReplaceFileDurably((dir / "data.opt").string(), std::string("\0\1", 2));
    umask(mask);
    EXPECT_EQ(result.status, WriteStatus::Ok);
    EXPECT_EQ(test::ReadFileBytes(dir / "data.opt"), std::string("\0\1", 2));
    EXPECT_EQ(Stat(dir / "data.opt").st_mode & 07777, 0644u);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"data.opt"});
}

TEST(ReplaceFileDurably, WritesTheTargetOfALinkChain)
{
    test::TempDir dir;
    fs::create_directory(dir / "etc");
    test::WriteFileBytes(dir / "etc" / "logger.ini", "old");
    fs::create_symlink("etc/logger.ini", dir / "link");   // relative to its own folder
    fs::create_symlink(dir / "link", dir / "outer");      // absolute, to a link

    // Writing through outer follows both links: the links stay links, only etc/logger.ini changes,
    // and nothing is left beside it.
    EXPECT_EQ(ReplaceFileDurably((dir / "outer").string(), "new").status, WriteStatus::Ok);
    EXPECT_TRUE(fs::is_symlink(dir / "outer"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(test::ReadFileBytes(dir / "etc" / "logger.ini"), "new");
    EXPECT_EQ(Listing(dir / "etc"), std::vector<std::string>{"logger.ini"});
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"etc", "link", "outer"}));
}

TEST(ReplaceFileDurably, WritesInPlaceWhereItCannotReplace)
{
    {
        // A hard link keeps seeing the file.
        test::TempDir dir;
        test::WriteFileBytes(dir / "data.sch", "old");
        fs::create_hard_link(dir / "data.sch", dir / "alias");
        EXPECT_EQ(ReplaceFileDurably((dir / "data.sch").string(), "new").status, WriteStatus::Ok);
        // alias sees the new content, so the same inode was written rather than a new file renamed
        // over it.
        EXPECT_EQ(test::ReadFileBytes(dir / "alias"), "new");
    }
    if (const std::string why = test::WhyNobodyCannotUseTempFolders(); !why.empty())
        GTEST_SKIP() << "the closed folder needs \"nobody\": " << why;
    {
        // A folder closed to writing, a file open to it (like /etc/logger.ini).
        test::TempDir dir;
        fs::create_directory(dir / "etc");
        test::WriteFileBytes(dir / "etc" / "logger.ini", "old content");
        const ino_t inode = Stat(dir / "etc" / "logger.ini").st_ino;
        const fs::path file = dir / "etc" / "logger.ini";
        // The child closes etc to writing, so no file can be made beside logger.ini; the unchanged
        // inode afterwards shows the write went in place.
        const int status = RunUnprivileged(dir.Path(), [&] {
            chmod((dir / "etc").c_str(), 0555);
            return static_cast<int>(ReplaceFileDurably(file.string(), "new").status);
        });
        EXPECT_EQ(status, static_cast<int>(WriteStatus::Ok));
        EXPECT_EQ(test::ReadFileBytes(file), "new");
        EXPECT_EQ(Stat(file).st_ino, inode);
        EXPECT_EQ(Listing(dir / "etc"), std::vector<std::string>{"logger.ini"});
    }
}

TEST(ReplaceFileDurably, RefusesWithoutTouchingAnything)
{
    struct Case {
        const char* what;
        mode_t folderMode;
        bool fileExists;
        mode_t fileMode;
    } const cases[] = {
        {"write-protected file in a writable folder", 0755, true, 0444},
        {"no file in a closed folder", 0555, false, 0},
        {"protected file in a closed folder", 0555, true, 0444},
    };
    // A folder on the way closed to "nobody" would refuse every case for
    // the wrong reason.
    if (const std::string why = test::WhyNobodyCannotUseTempFolders(); !why.empty())
        GTEST_SKIP() << "every case needs \"nobody\": " << why;
    // In each case the result is CreateFailed, any old content is untouched and the folder gains
    // no entry; a write-protected file is refused even where its folder would allow a rename.
    for (const auto& c : cases) {
        test::TempDir dir;
        const fs::path folder = dir / "f";
        const fs::path file = folder / "data.opt";
        fs::create_directory(folder);
        if (c.fileExists)
            test::WriteFileBytes(file, "old");
        // The modes are set inside the child, after the folder has been handed over, so the checks
        // apply to the unprivileged user.
        const int status = RunUnprivileged(dir.Path(), [&] {
            if (c.fileExists)
                chmod(file.c_str(), c.fileMode);
            chmod(folder.c_str(), c.folderMode);
            return static_cast<int>(ReplaceFileDurably(file.string(), "new").status);
        });
        EXPECT_EQ(status, static_cast<int>(WriteStatus::CreateFailed)) << c.what;
        if (c.fileExists) {
            EXPECT_EQ(test::ReadFileBytes(file), "old") << c.what;
        }
        EXPECT_EQ(Listing(folder).size(), c.fileExists ? 1u : 0u) << c.what;
    }
}

TEST(ReplaceFileDurably, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    for (const bool exists : {true, false}) {
        test::TempDir dir;
        const fs::path file = dir / "data.sch";
        if (exists)
            test::WriteFileBytes(file, "old");
        // A file size limit makes the write fail as a full disk would.
        const test::ChildResult run = test::RunChild(
            [&] {
                const auto result = ReplaceFileDurably(file.string(), std::string(4096, 'n'));
                // The 16-byte limit makes writing 4096 bytes fail with EFBIG, which must come back
                // as WriteFailed.
                return result.status == WriteStatus::WriteFailed && result.error == EFBIG ? 0 : 1;
            },
            {.fileSizeLimit = 16});
        EXPECT_EQ(run.status, 0) << exists << run.err;
        // An existing file keeps its old content, and a file that did not exist is not left
        // behind, empty or partial.
        if (exists) {
            EXPECT_EQ(test::ReadFileBytes(file), "old");
            EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"data.sch"});
        } else {
            EXPECT_TRUE(Listing(dir.Path()).empty());
        }
    }
}

// A rename only: the hard link keeps the old content (nothing is written in
// place), a link is followed, and no temporary file is left.
TEST(ReplaceFileAtomically, ReplacesByARenameOnly)
{
    test::TempDir dir;
    test::WriteFileBytes(dir / "korvane.prom", "old content that is longer");
    fs::create_hard_link(dir / "korvane.prom", dir / "alias");
    fs::create_symlink("korvane.prom", dir / "link");

    // Replacing through link renames a new file over korvane.prom, so alias, a hard link to the
    // old inode, keeps the old content.
    EXPECT_EQ(ReplaceFileAtomically((dir / "link").string(), "new").status, WriteStatus::Ok);
    EXPECT_EQ(test::ReadFileBytes(dir / "korvane.prom"), "new");
    EXPECT_EQ(test::ReadFileBytes(dir / "alias"), "old content that is longer");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"alias", "korvane.prom", "link"}));

    // A missing file is created with 0644 under umask 022.
    const mode_t mask = umask(022);
    const auto created = ReplaceFileAtomically((dir / "new.prom").string(), "made");
    umask(mask);
    EXPECT_EQ(created.status, WriteStatus::Ok);
    EXPECT_EQ(test::ReadFileBytes(dir / "new.prom"), "made");
    EXPECT_EQ(Stat(dir / "new.prom").st_mode & 07777, 0644u);
}

// Where no new file can be made beside it, the old file stays as it was,
// even when it could be written in place.
TEST(ReplaceFileAtomically, FailsRatherThanWriteInPlace)
{
    test::TempDir dir;
    // A missing folder cannot hold the new file, so creating fails at once.
    EXPECT_EQ(ReplaceFileAtomically((dir / "missing" / "korvane.prom").string(), "new").status,
              WriteStatus::CreateFailed);
    if (const std::string why = test::WhyNobodyCannotUseTempFolders(); !why.empty())
        GTEST_SKIP() << "the closed folder needs \"nobody\": " << why;
    const fs::path folder = dir / "textfile";
    const fs::path file = folder / "korvane.prom";
    fs::create_directory(folder);
    test::WriteFileBytes(file, "old");
    // The file is open to writing but the folder is closed, so a durable replace could write in
    // place; the atomic one must refuse instead.
    const int status = RunUnprivileged(dir.Path(), [&] {
        chmod(file.c_str(), 0666);
        chmod(folder.c_str(), 0555);
        return static_cast<int>(ReplaceFileAtomically(file.string(), "new").status);
    });
    EXPECT_EQ(status, static_cast<int>(WriteStatus::CreateFailed));
    EXPECT_EQ(test::ReadFileBytes(file), "old");
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"korvane.prom"});
}

TEST(ReplaceFileAtomically, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    test::TempDir dir;
    const fs::path file = dir / "korvane.prom";
    test::WriteFileBytes(file, "old");
    // A file size limit makes the write fail as a full disk would.
    const test::ChildResult run = test::RunChild(
        [&] {
            // 4096 bytes against a 16-byte limit fail with EFBIG; the old file must stay and no
            // temporary may be left.
            const auto result = ReplaceFileAtomically(file.string(), std::string(4096, 'n'));
            return result.status == WriteStatus::WriteFailed && result.error == EFBIG ? 0 : 1;
        },
        {.fileSizeLimit = 16});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFileBytes(file), "old");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"korvane.prom"});
}

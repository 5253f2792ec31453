/*
 * Checks how the options file's place is chosen from facts about the running program, and that the
 * user's folder is made only when saving. LocateOptionsFile takes an OptionsFileFacts and returns
 * an OptionsFileLocation. Its path is the data.opt file, and its userFolder is the folder a save
 * must create, or empty when none is needed. A copy in its own writable folder keeps data.opt
 * there. A copy in a listed bindir or an unwritable folder uses an absolute, nonempty
 * XDG_CONFIG_HOME plus korvane, else an absolute HOME plus .config/korvane, and falls back to its
 * own folder with no user folder when neither is usable.
 */
#include "FakePrompter.h"
#include "ShownOptions.h"
#include "MutexChild.h"
#include "TempDir.h"
#include "options/Options.h"
#include "platform/StandardDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <sys/stat.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

// The two bindirs that most cases compare the program's folder against; a trailing separator is
// ignored, but /usr/bin2 does not count as /usr/bin.
const std::vector<std::string> kBinDirs{"/usr/local/bin", "/usr/bin"};

TEST(OptionsFileLocation, InstalledCopiesUseTheUsersConfigFolderOthersTheirOwn)
{
    // An empty optional stands for a variable that is not set, which the cases keep apart from one
    // set to the empty string, though both lead to the same fallback.
    const std::optional<std::string> unset;
    struct Case {
        const char* what;
        OptionsFileFacts facts;
        OptionsFileLocation expected;
    } const cases[] = {
        {"a build tree", {"/home/op/korvane/build/bin", kBinDirs, true, "/home/op/cfg", "/home/op"},
         {"/home/op/korvane/build/bin/data.opt", ""}},
        {"an unpacked folder without XDG_CONFIG_HOME", {"/opt/korvane", kBinDirs, true, unset, "/home/op"},
         {"/opt/korvane/data.opt", ""}},
        {"the bindir, writable as for root", {"/usr/bin", kBinDirs, true, unset, "/root"},
         {"/root/.config/korvane/data.opt", "/root/.config/korvane"}},
        {"the configured bindir", {"/usr/local/bin", kBinDirs, false, "/home/op/cfg", "/home/op"},
         {"/home/op/cfg/korvane/data.opt", "/home/op/cfg/korvane"}},
        {"a bindir written with a trailing separator", {"/usr/bin", {"/usr/bin/"}, true, unset, "/home/op/"},
         {"/home/op/.config/korvane/data.opt", "/home/op/.config/korvane"}},
        {"a folder named like a bindir", {"/usr/bin2", kBinDirs, true, unset, "/home/op"},
         {"/usr/bin2/data.opt", ""}},
        {"an unwritable folder of its own", {"/opt/korvane", kBinDirs, false, "/home/op/cfg", "/home/op"},
         {"/home/op/cfg/korvane/data.opt", "/home/op/cfg/korvane"}},
        {"XDG_CONFIG_HOME unset", {"/opt/korvane", kBinDirs, false, unset, "/home/op"},
         {"/home/op/.config/korvane/data.opt", "/home/op/.config/korvane"}},
        {"XDG_CONFIG_HOME empty", {"/opt/korvane", kBinDirs, false, "", "/home/op"},
         {"/home/op/.config/korvane/data.opt", "/home/op/.config/korvane"}},
        {"XDG_CONFIG_HOME relative", {"/opt/korvane", kBinDirs, false, "cfg", "/home/op"},
         {"/home/op/.config/korvane/data.opt", "/home/op/.config/korvane"}},
        {"neither XDG_CONFIG_HOME nor HOME", {"/usr/bin", kBinDirs, false, unset, unset},
         {"/usr/bin/data.opt", ""}},
        {"a relative XDG_CONFIG_HOME and an empty HOME", {"/usr/bin", kBinDirs, false, "cfg", ""},
         {"/usr/bin/data.opt", ""}},
        {"a relative HOME", {"/usr/bin", kBinDirs, false, unset, "home/op"}, {"/usr/bin/data.opt", ""}},
    };
    for (const auto& c : cases) {
        const OptionsFileLocation found = LocateOptionsFile(c.facts);
        EXPECT_EQ(found.path, c.expected.path) << c.what;
        EXPECT_EQ(found.userFolder, c.expected.userFolder) << c.what;
    }
}

TEST(OptionsFileLocation, TheDefaultOptionsFollowTheRule)
{
    test::PrivateRuntimeDir runtime;
    // TOptions built without arguments takes the path the rule gives for this program.
    EXPECT_EQ(TOptions().OptFile(), OptionsFilePath().path);
    // This test program lives in a writable folder of its own.
    const OptionsFileFacts facts = OptionsFileFactsOfThisProgram();
    EXPECT_EQ(facts.executableDirectory, fs::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_TRUE(facts.executableDirectoryWritable);
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type bits, so the
    // result compares directly with 0755 or 0700.
    return st.st_mode & 07777;
}

// The user's folder is made when the options are saved, never by a load;
// folders that exist keep their mode.
TEST(OptionsFileLocation, TheUsersFolderIsMadePrivateWhenSaving)
{
    test::PrivateRuntimeDir runtime;
    test::TempDir dir;
    test::FakePrompter prompter;
    const fs::path folder = dir / "home" / ".config" / "korvane";
    TOptions options(OptionsFileLocation{(folder / "data.opt").string(), folder.string()});

    // Loading with no file in place must not create home or anything under it.
    test::LoadShowing(options);
    EXPECT_FALSE(fs::exists(dir / "home"));

    fs::create_directory(dir / "home");
    fs::permissions(dir / "home", fs::perms(0755));
    test::SaveShowing(options, {kWindowNormal, 1, 2, 3, 4});
    EXPECT_TRUE(prompter.shown.empty());
    // home existed before the save and keeps its 0755, while .config and korvane, made by the
    // save, get 0700.
    EXPECT_EQ(ModeOf(dir / "home"), 0755u);
    EXPECT_EQ(ModeOf(dir / "home" / ".config"), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // 544 bytes is the whole record the options file holds.
    EXPECT_EQ(fs::file_size(folder / "data.opt"), 544u);

    TOptions again(OptionsFileLocation{(folder / "data.opt").string(), folder.string()});
    test::LoadShowing(again);
    EXPECT_EQ(again.m_Left, 1);

    // A folder that cannot be made is told as the file that cannot be created.
    test::WriteFileBytes(dir / "file", "");
    // dir/file is a regular file, so the folder file/korvane cannot be made under it.
    TOptions blocked(OptionsFileLocation{(dir / "file" / "korvane" / "data.opt").string(),
                                         (dir / "file" / "korvane").string()});
    test::SaveShowing(blocked, {});
    EXPECT_EQ(prompter.Errors(), std::vector<std::string>{"error creating file: data.opt."});
}

} // namespace

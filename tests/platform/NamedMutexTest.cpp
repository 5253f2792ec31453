#include "MutexChild.h"
#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
using namespace std::chrono_literals;
using Result = NamedMutex::WaitResult;
namespace fs = std::filesystem;

TEST(NamedMutex, ExcludesAnotherProcessUntilReleased)
{
    test::PrivateRuntimeDir runtime;
    NamedMutex mutex("Korvane::m_hIniFileAccess");
    test::MutexChild child("Korvane::m_hIniFileAccess");

    ASSERT_EQ(mutex.Wait(0ms), Result::Acquired);
    EXPECT_EQ(child.Wait(50ms), "TimedOut");
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(child.Wait(0ms), "Acquired");
    EXPECT_EQ(mutex.Wait(50ms), Result::TimedOut);
    child.Release();
    EXPECT_EQ(mutex.Wait(5000ms), Result::Acquired);
}

TEST(NamedMutex, IsRecursiveForItsOwnerAcrossHandles)
{
    test::PrivateRuntimeDir runtime;
    const std::string name = "Korvane::m_hSchFileAccess";
    NamedMutex first(name);
    NamedMutex second(name);
    test::MutexChild child(name);

    ASSERT_EQ(first.Wait(0ms), Result::Acquired);
    EXPECT_EQ(second.Wait(0ms), Result::Acquired);
    {
        NamedMutexLock nested(first, 0ms);
        EXPECT_TRUE(nested.Owns());
    }
    EXPECT_TRUE(first.Release());
    EXPECT_FALSE(first.Release()) << "a handle gives back only what it took";
    EXPECT_EQ(child.Wait(0ms), "TimedOut") << "the second handle still holds it";
    EXPECT_TRUE(second.Release());
    EXPECT_EQ(child.Wait(0ms), "Acquired");
}

TEST(NamedMutex, ClosingAHandleReleasesWhatItHolds)
{
    test::PrivateRuntimeDir runtime;
    test::MutexChild child("Korvane::m_hOptFileAccess");
    {
        NamedMutex mutex("Korvane::m_hOptFileAccess");
        ASSERT_EQ(mutex.Wait(0ms), Result::Acquired);
        ASSERT_EQ(mutex.Wait(0ms), Result::Acquired);
        ASSERT_EQ(child.Wait(0ms), "TimedOut");
    }
    EXPECT_EQ(child.Wait(0ms), "Acquired");
}

TEST(NamedMutex, AKilledOwnerDoesNotBlockTheNextOne)
{
    test::PrivateRuntimeDir runtime;
    NamedMutex mutex("Korvane::m_hIniFileAccess");
    test::MutexChild child("Korvane::m_hIniFileAccess");

    ASSERT_EQ(child.Wait(0ms), "Acquired");
    ASSERT_EQ(mutex.Wait(0ms), Result::TimedOut);
    child.Kill();
    EXPECT_EQ(mutex.Wait(5000ms), Result::Acquired);
}

TEST(NamedMutex, DefaultWaitIsTwentySecondsUnlessShortened)
{
    test::PrivateRuntimeDir runtime;
    NamedMutex mutex("Korvane::m_hIniFileAccess");
    test::MutexChild child("Korvane::m_hIniFileAccess");
    ASSERT_EQ(child.Wait(0ms), "Acquired");
    child.Release(1000ms);

    EXPECT_EQ(DefaultWaitTimeout(), 20000ms);
    {
        // The holder lets go only after a second: a short default gives up first.
        ScopedMutexTimeout shortWait(50ms);
        EXPECT_EQ(mutex.Wait(), Result::TimedOut);
        NamedMutexLock lock(mutex);
        EXPECT_EQ(lock.Result(), Result::TimedOut);
        EXPECT_FALSE(lock.Owns());
    }
    EXPECT_EQ(DefaultWaitTimeout(), 20000ms);
    EXPECT_EQ(mutex.Wait(), Result::Acquired);
}

TEST(NamedMutex, NamesNeverShareALockNorLeaveTheFolder)
{
    test::PrivateRuntimeDir runtime;
    const std::string names[] = {
        "Korvane::m_hIniFileAccess", "Korvane::m_hSchFileAccess", "Korvane::m_hOptFileAccess",
        "a/b", "a:b", "a_b", "a%3Ab", "..", "../escape",
    };
    std::vector<std::unique_ptr<NamedMutex>> held;
    for (const auto& name : names) {
        held.push_back(std::make_unique<NamedMutex>(name));
        ASSERT_EQ(held.back()->Wait(0ms), Result::Acquired) << name;
    }
    for (const auto& name : names) {
        test::MutexChild child(name);
        EXPECT_EQ(child.Wait(0ms), "TimedOut") << name;
    }
    const auto folder = runtime.Path() / "korvane";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), std::size(names));
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime.Path()), fs::directory_iterator()), 1);
}

TEST(NamedMutex, RefusesALockFolderOrFileOthersCouldHaveMade)
{
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void(const fs::path& runtime)> plant;
    } const cases[] = {
        {"folder is a link to a private folder", false, [](const fs::path& runtime) {
             fs::create_directory(runtime / "elsewhere");
             fs::permissions(runtime / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(runtime / "elsewhere", runtime / "korvane");
         }},
        {"folder open to its group", false, [](const fs::path& runtime) {
             fs::create_directory(runtime / "korvane");
             fs::permissions(runtime / "korvane", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                             fs::perm_options::replace);
         }},
        {"lock file is a link", false, [](const fs::path& runtime) {
             fs::create_directory(runtime / "korvane");
             fs::permissions(runtime / "korvane", fs::perms::owner_all, fs::perm_options::replace);
             test::WriteFileBytes(runtime / "target", "");
             fs::create_symlink(runtime / "target", runtime / "korvane" / "plain.lock");
         }},
        {"lock file is a folder", false, [](const fs::path& runtime) {
             fs::create_directories(runtime / "korvane" / "plain.lock");
             fs::permissions(runtime / "korvane", fs::perms::owner_all, fs::perm_options::replace);
         }},
        {"folder of another user", true, [](const fs::path& runtime) {
             fs::create_directory(runtime / "korvane");
             fs::permissions(runtime / "korvane", fs::perms::owner_all, fs::perm_options::replace);
             ASSERT_EQ(chown((runtime / "korvane").c_str(), 65534, 65534), 0);
         }},
        {"lock file of another user", true, [](const fs::path& runtime) {
             fs::create_directory(runtime / "korvane");
             fs::permissions(runtime / "korvane", fs::perms::owner_all, fs::perm_options::replace);
             test::WriteFileBytes(runtime / "korvane" / "plain.lock", "");
             ASSERT_EQ(chown((runtime / "korvane" / "plain.lock").c_str(), 65534, 65534), 0);
         }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        test::PrivateRuntimeDir runtime;
        c.plant(runtime.Path());
        NamedMutex mutex("plain");
        EXPECT_EQ(mutex.Wait(0ms), Result::Failed) << c.what;
    }
    test::PrivateRuntimeDir runtime;
    NamedMutex mutex("plain");
    EXPECT_EQ(mutex.Wait(0ms), Result::Acquired);
    EXPECT_TRUE(fs::is_regular_file(runtime.Path() / "korvane" / "plain.lock"));
}

TEST(NamedMutex, FallsBackToTmpWhenTheRuntimeFolderIsNotPrivate)
{
    test::PrivateRuntimeDir runtime;
    fs::permissions(runtime.Path(), fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    const std::string name = "fallback-" + std::to_string(getpid());
    {
        NamedMutex mutex(name);
        EXPECT_EQ(mutex.Wait(0ms), Result::Acquired);
    }
    const fs::path lock = fs::path("/tmp/korvane-" + std::to_string(geteuid())) / (name + ".lock");
    EXPECT_TRUE(fs::is_regular_file(lock));
    EXPECT_FALSE(fs::exists(runtime.Path() / "korvane"));
    fs::remove(lock);
}

/*
 * Checks a lock named across processes by pairing a NamedMutex in this process with a
 * test::MutexChild, a separate process that opens the same name and reports its own wait results
 * as strings. Each test takes a fresh name from UniqueName, then takes and gives back the lock on
 * both sides in a fixed order to see who gets it, mostly through ExpectMutualExclusion. The cases
 * vary the child's runtime folder and user, the number of handles and how a holder goes away.
 * Others cover the owner query, the default wait, and how names are encoded and how long they may
 * be.
 */
#include "MutexChild.h"
#include "platform/Error.h"
#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace korvane;
using namespace std::chrono_literals;
using WaitResult = NamedMutex::WaitResult;
namespace fs = std::filesystem;

namespace korvane {
// Google Test finds this overload by argument-dependent lookup, so a failed comparison of two
// WaitResult values prints their names instead of numbers.
void PrintTo(NamedMutex::WaitResult result, std::ostream* out)
{
    // Indexed by the enum's underlying value, so the entries must stay in the enum's declaration
    // order.
    static const char* const names[] = {"Acquired", "TimedOut", "Failed"};
    *out << names[static_cast<int>(result)];
}
} // namespace korvane

namespace {

// The names are machine-wide: one no other test process uses, not even
// another run of this suite beside this one.
std::string UniqueName(const std::string& base)
{
    // The counter is per process and the process id separates concurrent runs: the second call
    // with base "n" in process 4321 yields "n#4321-2".
    static int count = 0;
    return base + "#" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// `mine` and the child's handle of the same name keep each other out, both
// ways. Neither may own it on entry.
void ExpectMutualExclusion(NamedMutex& mine, test::MutexChild& child)
{
    ASSERT_EQ(mine.Wait(0ms), WaitResult::Acquired);
    // The child gets 50 ms rather than zero, so a timeout means it really waited while this handle
    // held the lock.
    EXPECT_EQ(child.Wait(50ms), "TimedOut");
    ASSERT_TRUE(mine.Release());
    // Our release must reach the child at once, since it tries with a zero wait.
    ASSERT_EQ(child.Wait(0ms), "Acquired");
    EXPECT_EQ(mine.Wait(50ms), WaitResult::TimedOut);
    child.Release();
    // A long wait, because the child's release happens in another process and this check must not
    // depend on when it lands.
    EXPECT_EQ(mine.Wait(5000ms), WaitResult::Acquired);
    EXPECT_TRUE(mine.Release());
}

} // namespace

TEST(NamedMutex, ExcludesCopiesWhateverTheirRuntimeFolder)
{
    test::PrivateRuntimeDir runtime;
    test::TempDir otherRuntime;
    // Replaces the folder's mode with owner-only access, as a private runtime folder has.
    fs::permissions(otherRuntime.Path(), fs::perms::owner_all, fs::perm_options::replace);
    struct Case {
        const char* what;
        test::ChildSetup setup;
    } const cases[] = {
        {"the same environment", {}},
        {"no runtime folder (cron, plain SSH)", {.environment = {{"XDG_RUNTIME_DIR", std::nullopt}}}},
        {"another private runtime folder", {.environment = {{"XDG_RUNTIME_DIR", otherRuntime.Path().string()}}}},
        {"a runtime folder that is not there", {.environment = {{"XDG_RUNTIME_DIR", "/nonexistent/run"}}}},
        {"a relative runtime folder", {.environment = {{"XDG_RUNTIME_DIR", "run"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, so nothing one case leaves behind is seen by the next.
        const std::string name = UniqueName("Korvane::m_hIniFileAccess");
        test::MutexChild child(name, c.setup);
        NamedMutex mutex(name);
        ExpectMutualExclusion(mutex, child);
    }
    // Both folders staying empty shows that neither side keeps a file in its runtime folder, which
    // is why differing, missing or relative folders still reach the same lock.
    EXPECT_TRUE(fs::is_empty(runtime.Path())) << "no lock file is made";
    EXPECT_TRUE(fs::is_empty(otherRuntime.Path()));
}

TEST(NamedMutex, ExcludesACopyThatAnotherUserRuns)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a child can run as another user only when the suite runs as root";
    test::PrivateRuntimeDir runtime;
    struct Case {
        const char* what;
        test::ChildSetup setup;
    } const cases[] = {
        {"nobody, with root's runtime folder",
         {.asNobody = true, .environment = {{"XDG_RUNTIME_DIR", runtime.Path().string()}}}},
        {"nobody, without a runtime folder", {.asNobody = true, .environment = {{"XDG_RUNTIME_DIR", std::nullopt}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = UniqueName("Korvane::m_hSchFileAccess");
        test::MutexChild child(name, c.setup); // forked before this process owns the name
        NamedMutex mutex(name);
        ExpectMutualExclusion(mutex, child);

        // Held by the other user, it only delays: the wait times out, it does not fail.
        ASSERT_EQ(child.Wait(0ms), "Acquired");
        // A wait across users must report TimedOut, not Failed, while the other user holds the
        // lock.
        EXPECT_EQ(mutex.Wait(50ms), WaitResult::TimedOut);
        // Killing the child, without any release, must free the lock for the next wait.
        child.Kill();
        EXPECT_EQ(mutex.Wait(5000ms), WaitResult::Acquired);
    }
}

TEST(NamedMutex, IsRecursiveForItsOwnerAcrossHandles)
{
    const std::string name = UniqueName("Korvane::m_hSchFileAccess");
    NamedMutex first(name);
    NamedMutex second(name);
    test::MutexChild child(name);

    ASSERT_EQ(first.Wait(0ms), WaitResult::Acquired);
    // A second handle of the owning process is not blocked, even with a zero wait.
    EXPECT_EQ(second.Wait(0ms), WaitResult::Acquired);
    {
        // A further hold through the first handle, given back when the lock leaves scope.
        NamedMutexLock nested(first, 0ms);
        EXPECT_TRUE(nested.Owns());
    }
    EXPECT_TRUE(first.Release());
    // The first handle took the name twice, directly and through the scoped lock; the scoped lock
    // gave one back and the line above the other, so this release has nothing left.
    EXPECT_FALSE(first.Release()) << "a handle gives back only what it took";
    // One handle's release leaves the other handle's hold in place.
    EXPECT_EQ(child.Wait(0ms), "TimedOut") << "the second handle still holds it";
    EXPECT_TRUE(second.Release());
    EXPECT_EQ(child.Wait(0ms), "Acquired");
}

TEST(NamedMutex, ClosingAHandleReleasesWhatItHolds)
{
    const std::string name = UniqueName("Korvane::m_hOptFileAccess");
    test::MutexChild child(name);
    {
        NamedMutex mutex(name);
        ASSERT_EQ(mutex.Wait(0ms), WaitResult::Acquired);
        // Taken twice through one handle, so leaving the block must give back both holds, not just
        // one.
        ASSERT_EQ(mutex.Wait(0ms), WaitResult::Acquired);
        ASSERT_EQ(child.Wait(0ms), "TimedOut");
    }
    // Only the handle's destructor at the closing brace has run, and that alone frees the name.
    EXPECT_EQ(child.Wait(0ms), "Acquired");
}

TEST(NamedMutex, AProgramStartedByTheOwnerDoesNotInheritTheOwnership)
{
    const std::string name = UniqueName("Korvane::m_hIniFileAccess");
    NamedMutex mutex(name);
    ASSERT_EQ(mutex.Wait(0ms), WaitResult::Acquired);
    // Made after this process took the lock, so an inherited hold would let the child's zero wait
    // succeed.
    test::MutexChild child(name); // started while this process owns it
    EXPECT_EQ(child.Wait(0ms), "TimedOut");
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(child.Wait(0ms), "Acquired");
}

TEST(NamedMutex, AKilledOwnerDoesNotBlockTheNextOne)
{
    const std::string name = UniqueName("Korvane::m_hIniFileAccess");
    NamedMutex mutex(name);
    test::MutexChild child(name);

    ASSERT_EQ(child.Wait(0ms), "Acquired");
    ASSERT_EQ(mutex.Wait(0ms), WaitResult::TimedOut);
    child.Kill();
    EXPECT_EQ(mutex.Wait(5000ms), WaitResult::Acquired);
}

// Asking who owns a mutex never takes it, so it cannot keep the rightful
// owner from it; the kernel names the owner's process.
TEST(NamedMutex, ItsOwnerIsFoundWithoutTakingIt)
{
    const std::string name = UniqueName("Korvane::korvaned");
    // No handle has taken this fresh name yet, so there is no owner to report.
    EXPECT_EQ(NamedMutex::Owner(name), std::nullopt);

    NamedMutex mine(name);
    ASSERT_EQ(mine.Wait(0ms), WaitResult::Acquired);
    EXPECT_EQ(NamedMutex::Owner(name), std::optional<long>(getpid()));
    // Given back before the child starts, so the child can take it with a zero wait.
    mine.Release();

    test::MutexChild child(name);
    ASSERT_EQ(child.Wait(0ms), "Acquired");
    const std::optional<long> owner = NamedMutex::Owner(name);
    ASSERT_TRUE(owner.has_value());
    EXPECT_GT(*owner, 0);
    // The reported owner is the child: a positive id that is not this process's.
    EXPECT_NE(*owner, getpid());
    child.Release();
    // Owner was asked while the child held the lock; getting it afterwards shows that asking took
    // nothing.
    EXPECT_EQ(mine.Wait(5000ms), WaitResult::Acquired);
}

TEST(NamedMutex, DefaultWaitIsTwentySecondsUnlessShortened)
{
    const std::string name = UniqueName("Korvane::m_hIniFileAccess");
    NamedMutex mutex(name);
    test::MutexChild child(name);
    ASSERT_EQ(child.Wait(0ms), "Acquired");
    child.Release(1000ms);

    EXPECT_EQ(DefaultWaitTimeout(), 20000ms);
    {
        // The holder lets go only after a second: a short default gives up first.
        ScopedMutexTimeout shortWait(50ms);
        // Without an argument the wait uses the current default, 50 ms inside this block.
        EXPECT_EQ(mutex.Wait(), WaitResult::TimedOut);
        // The lock without a timeout also uses the shortened default and records the outcome
        // instead of owning.
        NamedMutexLock lock(mutex);
        EXPECT_EQ(lock.Result(), WaitResult::TimedOut);
        EXPECT_FALSE(lock.Owns());
    }
    // The shortened default ends with its scope.
    EXPECT_EQ(DefaultWaitTimeout(), 20000ms);
    // With 20 s to wait, the child's release a second later lets this succeed.
    EXPECT_EQ(mutex.Wait(), WaitResult::Acquired);
}

TEST(NamedMutex, NamesNeverShareALock)
{
    // Held together by one thread: two names on one lock would time out.
    const std::string prefix = UniqueName("n") + "/";
    // Names that differ only in ways an encoding could blur: raw characters next to
    // percent-escaped spellings of them, a space, an embedded NUL kept by the explicit length, a
    // trailing newline, two bytes above ASCII, and dot paths.
    const std::string names[] = {
        "Korvane::m_hIniFileAccess", "Korvane::m_hSchFileAccess", "Korvane::m_hOptFileAccess",
        "a/b", "a:b", "a%3Ab", "a%253Ab", "a b", "a%20b", std::string("a\0b", 3), "a", "a\n", "\xC3\xA9",
        "%C3%A9", "..", "../escape",
    };
    // Handles stay in the vector, so every name remains held until the test ends.
    std::vector<std::unique_ptr<NamedMutex>> held;
    for (const auto& name : names) {
        held.push_back(std::make_unique<NamedMutex>(prefix + name));
        ASSERT_EQ(held.back()->Wait(0ms), WaitResult::Acquired) << name;
    }
    // A child opening each name in turn must find it held.
    for (const auto& name : names) {
        test::MutexChild child(prefix + name);
        EXPECT_EQ(child.Wait(0ms), "TimedOut") << name;
    }
}

TEST(NamedMutex, ANameMustFitASocketAddress)
{
    // A byte outside printable ASCII takes three in the address.
    const auto padded = [](char fill, std::size_t length) {
        const std::string start = UniqueName("L");
        // The unique start counts toward the length: a start of 8 characters and a length of 20
        // gives 12 fill characters, so the whole name reaches the limit.
        return start + std::string(length - start.size(), fill);
    };
    // A percent sign costs three, like a byte outside printable ASCII: MaxEscapedNameLength - 3
    // plain characters plus "%" come to exactly the limit, and one more plain character goes over.
    // Likewise a third of the limit in \x01 bytes fits and one more does not. The empty name never
    // fits.
    struct Case {
        std::string name;
        bool fits;
    } const cases[] = {
        {padded('x', NamedMutex::MaxEscapedNameLength), true},
        {padded('x', NamedMutex::MaxEscapedNameLength + 1), false},
        {padded('x', NamedMutex::MaxEscapedNameLength - 3) + "%", true},
        {padded('x', NamedMutex::MaxEscapedNameLength - 2) + "%", false},
        {std::string(NamedMutex::MaxEscapedNameLength / 3, '\x01'), true},
        {std::string(NamedMutex::MaxEscapedNameLength / 3 + 1, '\x01'), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        if (!c.fits) {
            // A name that does not fit is refused when the handle is made, by throwing Error.
            EXPECT_THROW(NamedMutex{c.name}, Error);
            continue;
        }
        NamedMutex mutex(c.name);
        EXPECT_EQ(mutex.Wait(5000ms), WaitResult::Acquired);
        // The child must be kept out, so a name at the limit reaches the same lock in both
        // processes.
        test::MutexChild child(c.name);
        EXPECT_EQ(child.Wait(0ms), "TimedOut");
    }
}

TEST(NamedMutex, APrivateRuntimeDirKeepsATestsNamesFromOtherTests)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a network namespace of its own needs root; the names stay machine-wide";
    const std::string name = UniqueName("Korvane::m_hIniFileAccess");
    // Stays outside the private runtime folder made below and holds the name throughout.
    test::MutexChild outside(name);
    ASSERT_EQ(outside.Wait(0ms), "Acquired");
    {
        // Everything made while this object lives, the child included, sees names apart from the
        // machine's.
        test::PrivateRuntimeDir runtime;
        NamedMutex mutex(name);
        test::MutexChild inside(name);
        // Succeeds though the outside child holds the same name, so the two are different locks.
        ExpectMutualExclusion(mutex, inside);
    }
    NamedMutex mutex(name);
    // With the private folder gone, the handle reaches the machine's name, which the outside child
    // still holds.
    EXPECT_EQ(mutex.Wait(0ms), WaitResult::TimedOut) << "back among the machine's names";
}

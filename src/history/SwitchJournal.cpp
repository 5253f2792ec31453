#include "history/SwitchJournal.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

// How long an append waits for another process's append or a reader that
// holds the lock: far longer than either takes, far shorter than a tick.
constexpr auto kLockWait = std::chrono::milliseconds(200);

// Opens the journal for appending, making it when it is missing. One that
// root makes (korvanectl under sudo, a rotation by it) is given to the owner
// of the folder, so that a service running as that owner goes on appending.
int OpenForAppending(const std::string& path)
{
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    for (;;) {
        const int fd = ::open(path.c_str(), kFlags);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        if (made < 0 && errno == EEXIST)
            continue; // made by another process meanwhile
        if (made >= 0 && ::geteuid() == 0) {
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            struct stat owner {};
            if (::stat(folder.empty() ? "." : folder.c_str(), &owner) == 0
                && ::fchown(made, owner.st_uid, owner.st_gid) != 0) {
                // Left to root: the service then tells that it cannot append.
            }
        }
        return made;
    }
}

// Takes the journal's exclusive lock, waiting a little for another holder.
bool Lock(int fd)
{
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Failure JournalFailure(const std::string& path, int error)
{
    return {FailureKind::Access, "The switch history cannot be written to " + path + ": " + std::strerror(error)};
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string JournalPathFor(const std::string& scheduleFile)
{
    return (std::filesystem::path(scheduleFile).parent_path() / "history.jsonl").string();
}

std::string RotatedJournalPath(const std::string& journalPath)
{
    return journalPath + ".1";
}

SwitchJournal::SwitchJournal(std::string path, std::uint64_t rotateBytes)
    : m_Path(std::move(path)), m_RotateBytes(rotateBytes)
{
}

Result<> SwitchJournal::Append(std::span<const SwitchEntry> entries)
{
    if (entries.empty())
        return {};
    std::string text;
    for (const SwitchEntry& entry : entries)
        text += EntryJson(entry) + '\n';

    // Another process may rotate the file between our open and our lock, and
    // this one may rotate it itself: each turn opens what the path names now.
    for (int turn = 0; turn < 3; ++turn) {
        // Closing it releases the lock.
        const UniqueFd journal(OpenForAppending(m_Path));
        if (!journal)
            return JournalFailure(m_Path, errno);
        if (!Lock(journal.Get()))
            return JournalFailure(m_Path, errno == 0 || errno == EWOULDBLOCK ? EBUSY : errno);
        struct stat opened {};
        struct stat named {};
        if (::fstat(journal.Get(), &opened) != 0)
            return JournalFailure(m_Path, errno);
        if (::stat(m_Path.c_str(), &named) != 0 || !SameFile(opened, named))
            continue;
        if (static_cast<std::uint64_t>(opened.st_size) >= m_RotateBytes && opened.st_size > 0) {
            if (::rename(m_Path.c_str(), RotatedJournalPath(m_Path).c_str()) != 0)
                return JournalFailure(m_Path, errno);
            continue;
        }
        if (!WriteAll(journal.Get(), text))
            return JournalFailure(m_Path, errno);
        return {};
    }
    return JournalFailure(m_Path, EAGAIN);
}

} // namespace korvane

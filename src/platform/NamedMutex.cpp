#include "platform/NamedMutex.h"

#include "platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

// One per name and process, shared by every handle of that name: the
// ownership of the thread that holds it and, while it is held, the locked
// lock file.
struct detail::NamedMutexEntry {
    int fd = -1;
    int count = 0; // ownerships of `owner`, over all handles
    std::thread::id owner;
};

namespace {

using Entry = detail::NamedMutexEntry;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct Registry {
    std::mutex lock;
    std::condition_variable released;
    std::map<std::string, std::weak_ptr<Entry>> entries;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

milliseconds g_DefaultTimeout{20000};

// Owned by this user and closed to everyone else.
bool IsPrivate(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string LockDirectoryPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime == '/' && lstat(runtime, &st) == 0 && IsPrivate(st))
        return std::string(runtime) + "/korvane";
    return "/tmp/korvane-" + std::to_string(geteuid());
}

// The per-user folder of lock files, opened without following a link and
// checked on the open descriptor, so a folder planted by someone else (or
// swapped in after a check) is never used.
int OpenLockDirectory()
{
    const std::string path = LockDirectoryPath();
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !IsPrivate(st))) {
        close(fd);
        return -1;
    }
    return fd;
}

// A name becomes one file name: bytes other than letters, digits, '_' and
// '-' are written as %XX, so "::" or '/' cannot split or escape the folder
// and two names never share a file.
std::string LockFileName(const std::string& name)
{
    std::string file;
    for (const unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            file += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            file += escaped;
        }
    }
    return file + ".lock";
}

int OpenLockFile(const std::string& name)
{
    const int dir = OpenLockDirectory();
    if (dir < 0)
        return -1;
    const int fd = openat(dir, LockFileName(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(dir);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
        close(fd);
        return -1;
    }
    return fd;
}

NamedMutex::WaitResult LockFile(int fd, steady_clock::time_point deadline)
{
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return NamedMutex::WaitResult::Acquired;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return NamedMutex::WaitResult::Failed;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return NamedMutex::WaitResult::TimedOut;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(5), deadline - now));
    }
}

} // namespace

NamedMutex::NamedMutex(const std::string& name) : m_Name(name)
{
    Require(!name.empty(), "name");
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto& slot = registry.entries[name];
    m_Entry = slot.lock();
    if (!m_Entry) {
        m_Entry = std::make_shared<Entry>();
        slot = m_Entry;
    }
}

NamedMutex::~NamedMutex()
{
    while (m_Held > 0 && Release()) {
    }
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    m_Entry.reset();
    const auto it = registry.entries.find(m_Name);
    if (it != registry.entries.end() && it->second.expired())
        registry.entries.erase(it);
}

NamedMutex::WaitResult NamedMutex::Wait()
{
    return Wait(DefaultWaitTimeout());
}

NamedMutex::WaitResult NamedMutex::Wait(milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    const auto self = std::this_thread::get_id();
    Registry& registry = TheRegistry();
    Entry& entry = *m_Entry;

    std::unique_lock guard(registry.lock);
    if (entry.count > 0 && entry.owner == self) {
        ++entry.count;
        ++m_Held;
        return WaitResult::Acquired;
    }
    if (!registry.released.wait_until(guard, deadline, [&] { return entry.count == 0; }))
        return WaitResult::TimedOut;
    // Claimed inside the process while the file lock is sought outside it.
    entry.count = 1;
    entry.owner = self;
    guard.unlock();

    // The lock file is opened afresh for every first ownership, so the
    // folder is checked each time and nothing is touched before a wait.
    const int fd = OpenLockFile(m_Name);
    const WaitResult result = fd < 0 ? WaitResult::Failed : LockFile(fd, deadline);
    if (result != WaitResult::Acquired && fd >= 0)
        close(fd);

    guard.lock();
    if (result == WaitResult::Acquired) {
        entry.fd = fd;
        ++m_Held;
    } else {
        entry.count = 0;
        entry.owner = {};
        registry.released.notify_all();
    }
    return result;
}

bool NamedMutex::Release()
{
    if (m_Held == 0)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    Entry& entry = *m_Entry;
    if (entry.owner != std::this_thread::get_id())
        return false;
    --m_Held;
    if (--entry.count == 0) {
        close(entry.fd); // gives up the file lock
        entry.fd = -1;
        entry.owner = {};
        registry.released.notify_all();
    }
    return true;
}

milliseconds DefaultWaitTimeout()
{
    return g_DefaultTimeout;
}

ScopedMutexTimeout::ScopedMutexTimeout(milliseconds timeout) : m_Previous(g_DefaultTimeout)
{
    g_DefaultTimeout = timeout;
}

ScopedMutexTimeout::~ScopedMutexTimeout()
{
    g_DefaultTimeout = m_Previous;
}

NamedMutexLock::NamedMutexLock(NamedMutex& mutex) : NamedMutexLock(mutex, DefaultWaitTimeout())
{
}

NamedMutexLock::NamedMutexLock(NamedMutex& mutex, milliseconds timeout)
    : m_Mutex(mutex), m_Result(mutex.Wait(timeout))
{
}

NamedMutexLock::~NamedMutexLock()
{
    if (Owns())
        m_Mutex.Release();
}

} // namespace korvane

#include "platform/NamedMutex.h"

#include "platform/Error.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvane {

// One per name and process, shared by every handle of that name: the
// ownership of the thread that holds it and, while it is held, the socket
// bound to the name.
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

constexpr char kAddressPrefix[] = "korvane/";
constexpr milliseconds kRetryPause{2};
// The leading NUL, the prefix and the longest escaped name fill a sun_path.
static_assert(1 + (sizeof kAddressPrefix - 1) + NamedMutex::MaxEscapedNameLength == sizeof(sockaddr_un::sun_path));

// Visible ASCII stands for itself, so `ss -xl` shows the names; every
// other byte and '%' is written as %XX, so two names never share an address.
std::string EscapedName(const std::string& name)
{
    std::string escaped;
    for (const unsigned char c : name) {
        if (c > ' ' && c < 0x7F && c != '%') {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    return escaped;
}

struct Address {
    sockaddr_un sun{};
    socklen_t length = 0;
};

// The abstract address of a name: a leading NUL keeps it out of the file
// system, and its length is exact, so no trailing NUL joins the name.
Address AddressOf(const std::string& name)
{
    const std::string path = std::string(1, '\0') + kAddressPrefix + EscapedName(name);
    Address address;
    address.sun.sun_family = AF_UNIX;
    Require(path.size() <= sizeof address.sun.sun_path, "name fits a socket address");
    std::memcpy(address.sun.sun_path, path.data(), path.size());
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    return address;
}

// Binds `fd` to the name, retrying while another socket holds it.
NamedMutex::WaitResult Bind(int fd, const Address& address, steady_clock::time_point deadline)
{
    for (;;) {
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address.sun), address.length) == 0) {
            listen(fd, 1);
            return NamedMutex::WaitResult::Acquired;
        }
        if (errno == EINTR)
            continue;
        if (errno != EADDRINUSE)
            return NamedMutex::WaitResult::Failed;
        const auto now = steady_clock::now();
        if (now >= deadline)
            return NamedMutex::WaitResult::TimedOut;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(kRetryPause, deadline - now));
    }
}

} // namespace

NamedMutex::NamedMutex(const std::string& name) : m_Name(name)
{
    Require(!name.empty(), "name");
    Require(EscapedName(name).size() <= MaxEscapedNameLength, "name fits a socket address");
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
    const Address address = AddressOf(m_Name);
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
    // Claimed inside the process while the name is sought outside it.
    entry.count = 1;
    entry.owner = self;
    guard.unlock();

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const WaitResult result = fd < 0 ? WaitResult::Failed : Bind(fd, address, deadline);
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
        close(entry.fd); // frees the name
        entry.fd = -1;
        entry.owner = {};
        registry.released.notify_all();
    }
    return true;
}

std::optional<long> NamedMutex::Owner(const std::string& name)
{
    const Address address = AddressOf(name);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<long> owner;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.sun), address.length) == 0) {
        ucred peer{};
        socklen_t length = sizeof peer;
        owner = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 ? peer.pid : 0;
    } else if (errno == EAGAIN) {
        owner = 0; // owned, and its queue of such connections is full
    }
    close(fd);
    return owner;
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

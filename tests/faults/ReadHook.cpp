/*
 * Stores the device and inode of the file a path names, and replaces read() for the whole process
 * so that the first read of a descriptor on that same file runs the stored action once before
 * passing the call to the next read() in link order.
 */
#include "ReadHook.h"

#include <utility>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::test {
namespace {

dev_t g_Device = 0;
ino_t g_Inode = 0;
std::function<void()> g_Action;

} // namespace

void BeforeNextReadOf(const std::filesystem::path& path, std::function<void()> action)
{
    struct stat st {};
    stat(path.c_str(), &st);
    g_Device = st.st_dev;
    g_Inode = st.st_ino;
    g_Action = std::move(action);
}

} // namespace korvane::test

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using namespace korvane::test;
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    struct stat st {};
    // The action is taken out and cleared before it runs, so a read() made inside it goes straight
    // through.
    if (g_Action && fstat(fd, &st) == 0 && st.st_dev == g_Device && st.st_ino == g_Inode)
        std::exchange(g_Action, nullptr)();
    return next(fd, buffer, count);
}

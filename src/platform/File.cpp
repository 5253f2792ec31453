#include "platform/File.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string DirectoryOf(const std::string& path)
{
    const auto parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Follows `path` while it is a symbolic link; a missing path stands for itself.
bool ResolveLinks(std::string path, std::string& target)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = std::move(path);
            return true;
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) {
            errno = error.value();
            return false;
        }
        path = link.is_absolute() ? link.string() : (fs::path(DirectoryOf(path)) / link).string();
    }
    errno = ELOOP;
    return false;
}

// Removes the temporary file unless it was renamed into place; an unnamed
// one (empty path) vanishes with its descriptor.
class TempFile {
public:
    TempFile() = default;
    ~TempFile()
    {
        if (!m_Path.empty())
            unlink(m_Path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_Path; }
    void SetPath(std::string path) { m_Path = std::move(path); }
    void Keep() { m_Path.clear(); }

private:
    std::string m_Path;
};

std::string TempPrefix(const std::string& target)
{
    return "." + fs::path(target).filename().string() + ".tmp-";
}

// A new name beside `target` that no other writer uses: it carries this
// process's id.
std::string NextTempPath(const std::string& target)
{
    static unsigned long counter = 0;
    return (fs::path(DirectoryOf(target)) / TempPrefix(target)).string() + std::to_string(getpid()) + "-"
           + std::to_string(++counter);
}

// A writer killed between naming its temporary file and the rename leaves
// the file behind. Those of processes that are gone are removed, so killed
// writes do not pile up beside the file.
void RemoveStaleTemps(const std::string& target)
{
    const std::string prefix = TempPrefix(target);
    std::error_code error;
    for (fs::directory_iterator entry(DirectoryOf(target), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        pid_t pid = 0;
        const char* first = name.data() + prefix.size();
        const auto [last, parsed] = std::from_chars(first, name.data() + name.size(), pid);
        if (parsed == std::errc() && *last == '-' && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            unlink(entry->path().c_str());
    }
}

// Opens the file that will replace `target`: an unnamed file in its folder
// where the file system has them, so that a kill before the rename leaves
// nothing behind; else a new file under a temporary name (set in `temp`).
int CreateTempBeside(const std::string& target, mode_t mode, TempFile& temp)
{
    const int fd = open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    for (;;) {
        std::string path = NextTempPath(target);
        const int named = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (named >= 0)
            temp.SetPath(std::move(path));
        if (named >= 0 || errno != EEXIST)
            return named;
    }
}

// Gives an unnamed file its temporary name, ready for the rename.
bool NameTemp(int fd, const std::string& target, TempFile& temp)
{
    if (!temp.Path().empty())
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (;;) {
        std::string path = NextTempPath(target);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp.SetPath(std::move(path));
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
}

FileWriteResult WriteInPlace(const std::string& target, std::string_view data)
{
    UniqueFd fd(open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd)
        return FileWriteResult{WriteStatus::CreateFailed, errno};
    if (!WriteAll(fd.Get(), data) || fsync(fd.Get()) != 0 || !fd.Close())
        return FileWriteResult{WriteStatus::WriteFailed, errno};
    return {};
}

} // namespace

FileReadResult ReadWholeFile(const std::string& path, std::optional<std::size_t> requiredSize)
{
    FileReadResult result;
    // O_NONBLOCK keeps a FIFO in the path from hanging the open; it does not
    // change reads of a regular file.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd || fstat(fd.Get(), &st) != 0) {
        result.error = errno;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return result;
    }
    posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const auto size = static_cast<std::size_t>(st.st_size);
    if (requiredSize && size != *requiredSize) {
        result.status = ReadStatus::WrongSize;
        return result;
    }
    try {
        result.data.resize(size);
    } catch (const std::bad_alloc&) {
        result.status = ReadStatus::NoMemory;
        return result;
    } catch (const std::length_error&) {
        result.status = ReadStatus::NoMemory;
        return result;
    }

    // `got` is what the failing read() returned: an error, or 0 for a file
    // that ended early.
    const auto readFailed = [&result](ssize_t got) {
        result.status = ReadStatus::ReadFailed;
        result.error = got < 0 ? errno : 0;
        result.data.clear();
        return result;
    };
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd.Get(), result.data.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return readFailed(got);
        done += static_cast<std::size_t>(got);
    }
    // A file that grew while it was read (its writer did not replace it
    // whole) would give a part of it as if it were all.
    char beyond = 0;
    ssize_t more = 0;
    while ((more = read(fd.Get(), &beyond, 1)) < 0 && errno == EINTR) {
    }
    if (more != 0)
        return readFailed(more);
    result.status = ReadStatus::Ok;
    return result;
}

FileWriteResult ReplaceFileDurably(const std::string& path, std::string_view data)
{
    std::string target;
    if (!ResolveLinks(path, target))
        return FileWriteResult{WriteStatus::CreateFailed, errno};

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return FileWriteResult{WriteStatus::CreateFailed, errno};
    if (exists && !S_ISREG(old.st_mode))
        return FileWriteResult{WriteStatus::CreateFailed, S_ISDIR(old.st_mode) ? EISDIR : EINVAL};
    // A write-protected file stays protected, although its folder would let
    // a rename replace it.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return FileWriteResult{WriteStatus::CreateFailed, errno};
    // A rename would cut the other names of a hard-linked file loose.
    if (exists && old.st_nlink > 1)
        return WriteInPlace(target, data);

    RemoveStaleTemps(target);
    TempFile temp;
    UniqueFd fd(CreateTempBeside(target, exists ? (old.st_mode & 07777) : 0666, temp));
    if (!fd) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return WriteInPlace(target, data);
        return FileWriteResult{WriteStatus::CreateFailed, error};
    }

    if (exists) {
        // The umask may have dropped bits at creation; and the replacement
        // must belong to whoever owned the old file, or the file is kept.
        struct stat fresh {};
        if (fchmod(fd.Get(), old.st_mode & 07777) != 0 || fstat(fd.Get(), &fresh) != 0)
            return FileWriteResult{WriteStatus::CreateFailed, errno};
        if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)
            && fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
            fd.Close();
            return WriteInPlace(target, data);
        }
    }

    if (!WriteAll(fd.Get(), data) || fsync(fd.Get()) != 0 || !NameTemp(fd.Get(), target, temp) || !fd.Close()
        || rename(temp.Path().c_str(), target.c_str()) != 0)
        return FileWriteResult{WriteStatus::WriteFailed, errno};
    temp.Keep();

    // The rename itself is durable only once the folder is synced.
    UniqueFd folder(open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || (fsync(folder.Get()) != 0 && errno != EINVAL))
        return FileWriteResult{WriteStatus::WriteFailed, errno};
    return {};
}

FileWriteResult ReplaceFileAtomically(const std::string& path, std::string_view data)
{
    std::string target;
    if (!ResolveLinks(path, target))
        return FileWriteResult{WriteStatus::CreateFailed, errno};
    RemoveStaleTemps(target);
    TempFile temp;
    UniqueFd fd(CreateTempBeside(target, 0666, temp));
    if (!fd)
        return FileWriteResult{WriteStatus::CreateFailed, errno};
    if (!WriteAll(fd.Get(), data) || !NameTemp(fd.Get(), target, temp) || !fd.Close()
        || rename(temp.Path().c_str(), target.c_str()) != 0)
        return FileWriteResult{WriteStatus::WriteFailed, errno};
    temp.Keep();
    return {};
}

FileIdentity IdentityOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return {true,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            ns(st.st_mtim),
            ns(st.st_ctim)};
}

} // namespace korvane

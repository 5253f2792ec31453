/*
 * Gives fuzz targets a private work folder, whole-file writes and reads, and a check that aborts
 * the run. The folder is made on the first WorkDir call and lives until normal exit. Any failure
 * prints a message and aborts, so the fuzzer records it as a crash.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace korvane::fuzz {
namespace {

// Aborts rather than exits, so the fuzzer keeps the input as a crash and the folder stays behind.
[[noreturn]] void Stop(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// Removed when the run ends normally; a crashed run leaves it for a look.
class Folder {
public:
    Folder()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six X's in place, so the buffer must be writable, and afterwards
        // `pattern` holds the folder's real name.
        std::string pattern = (base / "korvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Stop("no work folder under " + base.string());
        m_Path = pattern;
    }
    ~Folder()
    {
        // Errors during removal are swallowed, so a destructor never throws at exit.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

} // namespace

const std::filesystem::path& WorkDir()
{
    // A function-local static is built on the first call and destroyed at normal exit; abort skips
    // its destructor.
    static const Folder folder;
    return folder.Path();
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or short write surfaces here, since `write` only sets the stream's state.
    if (!out.flush())
        Stop("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Stop("cannot read " + path.string());
    // Reads the whole file as bytes; an empty file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Stop(what);
}

} // namespace korvane::fuzz

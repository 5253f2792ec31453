/*
 * Helpers for tests that need refusals when the suite runs as root: folders are handed to nobody,
 * a fork running as nobody probes access(2), and ProgramForNobody copies a program into a fresh
 * folder under /tmp, then /var/tmp, gathering the reason each attempt failed.
 */
#include "OtherUser.h"

#include "Child.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace korvane::test {

bool RunsAsRoot()
{
    return geteuid() == 0;
}

void HandToNobody(const fs::path& folder)
{
    if (!RunsAsRoot())
        return;
    // lchown changes links themselves rather than their targets; the folder itself is handed over
    // after its contents.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        lchown(entry.path().c_str(), kNobodyId, kNobodyId);
    chown(folder.c_str(), kNobodyId, kNobodyId);
}

std::string WhyNobodyCannotAccess(const fs::path& path, int mode)
{
    // Any status but 0 and kChildFailed is 1 + the errno of access(2).
    const ChildResult probe =
        RunChild([&] { return access(path.c_str(), mode) == 0 ? 0 : 1 + errno; }, {.asNobody = true});
    if (probe.status == 0)
        return {};
    // A negative status means the child did not exit by itself.
    if (probe.status < 0)
        return "the probe as nobody did not end normally";
    // Only the first line of the child's stderr is kept.
    if (probe.status == kChildFailed)
        return "no probe as nobody: " + probe.err.substr(0, probe.err.find('\n'));
    return path.string() + ": " + std::strerror(probe.status - 1) + " for nobody";
}

std::string WhyNobodyCannotUseTempFolders()
{
    // Without root no child runs as nobody, so there is nothing to check.
    if (!RunsAsRoot())
        return {};
    TempDir dir;
    HandToNobody(dir.Path());
    return WhyNobodyCannotAccess(dir.Path(), R_OK | W_OK | X_OK);
}

ProgramForNobody::ProgramForNobody(const fs::path& program) : m_Path(program)
{
    if (!RunsAsRoot())
        return;
    for (const char* base : {"/tmp", "/var/tmp"}) {
        std::string pattern = std::string(base) + "/korvane-run-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            // Reasons accumulate across both bases, joined by "; ".
            m_Problem += std::string(m_Problem.empty() ? "" : "; ") + base + ": " + std::strerror(errno);
            continue;
        }
        const fs::path folder = pattern;
        const fs::path copy = folder / program.filename();
        std::error_code error;
        fs::copy_file(program, copy, error);
        std::string why = error ? program.string() + ": " + error.message() : std::string();
        // Both folder and copy get 0755 so that any user can enter and run it.
        if (why.empty() && (chmod(folder.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0))
            why = std::string("chmod: ") + std::strerror(errno);
        // The copy may still be unrunnable, as on a noexec mount, so nobody itself is asked.
        if (why.empty())
            why = WhyNobodyCannotAccess(copy, X_OK);
        if (why.empty()) {
            m_Folder = folder;
            m_Path = copy;
            // Success clears reasons left by an earlier base, leaving Problem() empty.
            m_Problem.clear();
            return;
        }
        // A failed attempt's folder is removed before the next base is tried.
        fs::remove_all(folder, error);
        m_Problem += std::string(m_Problem.empty() ? "" : "; ") + why;
    }
    // Reached only when both bases failed; m_Path stays the original program.
    m_Problem = "no copy of " + program.filename().string() + " that nobody can run (" + m_Problem + ")";
}

ProgramForNobody::~ProgramForNobody()
{
    // Empty when not root or when no copy was made, so the original program is never removed.
    if (m_Folder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(m_Folder, ignored);
}

} // namespace korvane::test

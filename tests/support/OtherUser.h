#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace korvane::test {

// Root passes every permission check, so a test that needs a refusal runs
// its child as "nobody" when the suite runs as root.
inline constexpr uid_t kNobodyId = 65534;

bool RunsAsRoot();

// Gives `folder` and everything in it to "nobody"; does nothing unless root.
void HandToNobody(const std::filesystem::path& folder);

// Asks access(2) for `mode` on `path` in a child run as "nobody" (as root).
// Empty when it is granted, else why not (a folder on the way that the user
// may not enter, a file system mounted noexec, ...).
std::string WhyNobodyCannotAccess(const std::filesystem::path& path, int mode);

// Why a child running as "nobody" could not work in the tests' temporary
// folders (TMPDIR may lie in root's home), or empty when it can or when the
// suite does not run as root.
std::string WhyNobodyCannotUseTempFolders();

// The program for a child that becomes "nobody" to run. The build tree may
// lie in a folder that only its owner can enter (a clone in /root), so as
// root this is a copy in a fresh folder under /tmp (else /var/tmp), both
// open to every user, removed with the object. Otherwise it is the program
// itself.
class ProgramForNobody {
public:
    explicit ProgramForNobody(const std::filesystem::path& program);
    ~ProgramForNobody();
    ProgramForNobody(const ProgramForNobody&) = delete;
    ProgramForNobody& operator=(const ProgramForNobody&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // Empty when "nobody" can run Path(), else why no copy could be made
    // that it can run.
    const std::string& Problem() const { return m_Problem; }

private:
    std::filesystem::path m_Folder; // the copy's own folder, if any
    std::filesystem::path m_Path;
    std::string m_Problem;
};

} // namespace korvane::test

/*
 * Answers where the program's folders and its data.opt file are, on Linux. LocateOptionsFile
 * decides only from an OptionsFileFacts value, while OptionsFileFactsOfThisProgram gathers those
 * facts from /proc/self/exe, the built-in bindirs, access() and the environment; OptionsFilePath
 * joins the two. MakeUserFolder then creates the user folder a location names, before a save.
 */
#include "platform/StandardDirs.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

// A folder as written, without "." or ".." steps or a trailing separator,
// so that /usr/bin/ and /usr/./bin name /usr/bin.
std::string NormalFolder(const std::string& folder)
{
    std::string text = std::filesystem::path(folder).lexically_normal().string();
    // lexically_normal keeps a trailing slash ("/usr/bin/" stays so), which this loop strips; the
    // size check keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == kPathSeparator)
        text.pop_back();
    return text;
}

bool IsAbsolute(const std::optional<std::string>& path)
{
    return path && !path->empty() && path->front() == kPathSeparator;
}

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    // A null from getenv means unset; a variable set to "" gives an empty string, which IsAbsolute
    // rejects.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string SystemConfigDirectory()
{
    return "/etc";
}

std::string CurrentDirectory()
{
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

std::string ExecutableDirectory()
{
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    return directory + kPathSeparator + name;
}

OptionsFileLocation LocateOptionsFile(const OptionsFileFacts& facts)
{
    const OptionsFileLocation beside{JoinPath(facts.executableDirectory, "data.opt"), ""};
    // Example: executable in /usr/local/bin and a bindir "/usr/local/bin/" both normalize to
    // "/usr/local/bin", so the copy counts as installed. An empty bindir never matches.
    bool installed = !facts.executableDirectoryWritable;
    for (const std::string& bindir : facts.installBinDirectories)
        installed = installed || (!bindir.empty() && NormalFolder(bindir) == NormalFolder(facts.executableDirectory));
    if (!installed)
        return beside;

    std::string configHome;
    if (IsAbsolute(facts.xdgConfigHome))
        configHome = *facts.xdgConfigHome;
    else if (IsAbsolute(facts.home))
        configHome = JoinPath(NormalFolder(*facts.home), ".config");
    else
        return beside; // no folder of the user's to be found
    // Example: XDG_CONFIG_HOME "/home/u/.cfg/" gives folder "/home/u/.cfg/korvane" and path
    // "/home/u/.cfg/korvane/data.opt".
    const std::string folder = JoinPath(NormalFolder(configHome), "korvane");
    return {JoinPath(folder, "data.opt"), folder};
}

OptionsFileFacts OptionsFileFactsOfThisProgram()
{
    OptionsFileFacts facts;
    facts.executableDirectory = ExecutableDirectory();
    // /proc/self/exe names the executable's real folder, so a bindir reached
    // through a link (/bin on a merged /usr) is compared by its real folder.
    for (const char* bindir : {KORVANE_INSTALL_BINDIR, KORVANE_PACKAGE_BINDIR}) {
        std::error_code error;
        // weakly_canonical resolves links in the parts that exist; on error the bindir is kept as
        // built.
        const auto real = std::filesystem::weakly_canonical(bindir, error);
        facts.installBinDirectories.push_back(error ? std::string(bindir) : real.string());
    }
    facts.executableDirectoryWritable = access(facts.executableDirectory.c_str(), W_OK) == 0;
    facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    facts.home = Environment("HOME");
    return facts;
}

OptionsFileLocation OptionsFilePath()
{
    return LocateOptionsFile(OptionsFileFactsOfThisProgram());
}

bool MakeUserFolder(const std::string& path)
{
    std::filesystem::path made;
    // "/a/b" yields "/", "a", "b", so each level is made in turn; a trailing slash yields an empty
    // part, which is skipped.
    for (const auto& part : std::filesystem::path(path)) {
        made /= part;
        if (part.empty() || IsFolder(made.string()))
            continue;
        // EEXIST is tolerated because another process may make the folder meanwhile, or a file may
        // hold the name; the check below tells these apart.
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(path);
}

} // namespace korvane

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Separates a folder from a name in every path the program builds.
inline constexpr char kPathSeparator = '/';

// The system-wide configuration folder, home of logger.ini by default.
std::string SystemConfigDirectory();

// The process's current directory ("." if it cannot be named, e.g. removed).
std::string CurrentDirectory();

// The folder of the running executable ("." if it cannot be found).
std::string ExecutableDirectory();

// `directory`, the separator, `name`. The separator is added even when the
// directory already ends with one.
std::string JoinPath(const std::string& directory, const std::string& name);

// What decides where data.opt lives, gathered apart from the rule so that the
// rule can be tried without installing anything.
struct OptionsFileFacts {
    std::string executableDirectory;
    std::vector<std::string> installBinDirectories; // where an installation puts the executable
    bool executableDirectoryWritable = true;
    std::optional<std::string> xdgConfigHome; // nullopt: unset
    std::optional<std::string> home;
};

struct OptionsFileLocation {
    std::string path;
    // The user's folder that holds `path`, made (mode 0700, with any missing
    // parents) before a save. Empty when data.opt lives beside the executable,
    // whose folder is never made.
    std::string userFolder;

    bool operator==(const OptionsFileLocation&) const = default;
};

// Where data.opt lives. A copy in a folder of its own keeps it beside itself.
// An installed copy (its folder is an install bindir, or the user cannot
// write it) keeps it in $XDG_CONFIG_HOME/korvane, else ~/.config/korvane; an
// empty or relative XDG_CONFIG_HOME is ignored, and without an absolute HOME
// it stays beside the executable.
OptionsFileLocation LocateOptionsFile(const OptionsFileFacts& facts);

// The facts of the running program: its folder, the bindirs it was built
// for, access(W_OK) on its folder, and the environment.
OptionsFileFacts OptionsFileFactsOfThisProgram();

// LocateOptionsFile on the running program's facts.
OptionsFileLocation OptionsFilePath();

// Makes `path` and any missing parent with mode 0700. True when `path` is a
// folder afterwards.
bool MakeUserFolder(const std::string& path);

} // namespace korvane

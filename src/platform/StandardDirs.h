#pragma once

#include <string>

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

} // namespace korvane

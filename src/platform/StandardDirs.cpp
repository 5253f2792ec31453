#include "platform/StandardDirs.h"

#include <filesystem>
#include <system_error>

namespace korvane {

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

} // namespace korvane

#pragma once

#include <filesystem>
#include <functional>

namespace korvane::test {

// Runs `action` once, right before the next read() in this process of the
// file that `path` names now (its inode), so that a test can change the file
// between the moment its reader took the size and the read itself. The test
// program's own read() stands in front of the C library's for that.
void BeforeNextReadOf(const std::filesystem::path& path, std::function<void()> action);

} // namespace korvane::test

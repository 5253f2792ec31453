#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::fuzz {

// A private folder for the run's files, in memory where
// the system offers it: targets replace files thousands of times a second,
// each with an fsync.
const std::filesystem::path& WorkDir();

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// Stops the run with `what` when `condition` fails.
void Check(bool condition, const char* what);

} // namespace korvane::fuzz

#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// The one general error class: every failure that the program reports to the
// user is raised as an Error carrying the message text to show.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A broken precondition inside the program (a null argument, a value outside
// its table). Raised as an Error naming the argument or condition, so that it
// reaches the user like any other error instead of ending the process.
[[noreturn]] void AssertionFailed(const char* what);

inline void Require(bool condition, const char* what)
{
    if (!condition)
        AssertionFailed(what);
}

} // namespace korvane

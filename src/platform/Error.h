#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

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

// What kept an operation from doing its job. An access failure (the file
// could not be locked, opened, read or replaced) may pass with another path
// or a later try; a content failure (the file was read but is not what it
// must be) does not.
enum class FailureKind { Access, Content };

struct Failure {
    FailureKind kind = FailureKind::Content;
    std::string message; // the message to show, word for word
};

// What an operation of the core gives back when the caller decides what a
// failure means: the value, and the failure if there was one. The value
// holds what the operation made before it failed (as a rule, nothing).
template <typename T = std::monostate>
class [[nodiscard]] Result {
public:
    Result() = default;
    Result(T value) : m_Value(std::move(value)) {}
    Result(Failure failure) : m_Failure(std::move(failure)) {}
    Result(T value, std::optional<Failure> failure) : m_Value(std::move(value)), m_Failure(std::move(failure)) {}

    bool Ok() const { return !m_Failure; }
    const std::optional<Failure>& Fault() const { return m_Failure; }
    // The failure's message; empty when there is none.
    std::string Message() const { return m_Failure ? m_Failure->message : std::string(); }
    bool FailedToAccess() const { return m_Failure && m_Failure->kind == FailureKind::Access; }

    T& Value() { return m_Value; }
    const T& Value() const { return m_Value; }
    T* operator->() { return &m_Value; }
    const T* operator->() const { return &m_Value; }

private:
    T m_Value{};
    std::optional<Failure> m_Failure;
};

} // namespace korvane

#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace korvane::test {

// Runs with the local clock of `zone` (a TZ value) while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_Old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_Old)
            setenv("TZ", m_Old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_Old; // none: TZ was not set
};

} // namespace korvane::test

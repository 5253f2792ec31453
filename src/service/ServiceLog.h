#pragma once

#include "platform/DateTime.h"

#include <cstdio>
#include <map>
#include <string>

namespace korvane {

// The service's log: one line per event on a stream (stderr, which the
// journal keeps), each led by the moment. A problem is written once, and
// again only when its text changes or after it went away.
class ServiceLog {
public:
    explicit ServiceLog(std::FILE* out) : m_Out(out) {}

    void Write(SerialDateTime moment, const std::string& text);

    // The problem of `source` ("logger.ini", "schedule"...) is now `text`.
    void Problem(SerialDateTime moment, const std::string& source, const std::string& text);
    // `source` has no problem any more; says so when it had one.
    void Solved(SerialDateTime moment, const std::string& source);
    // The problem to show in the status, or empty: the first source's.
    std::string CurrentProblem() const;
    // Whether `source` has a problem now.
    bool HasProblem(const std::string& source) const { return m_Problems.contains(source); }

private:
    std::FILE* m_Out;
    std::map<std::string, std::string> m_Problems;
};

} // namespace korvane

/*
 * Writes timestamped lines to the stream and keeps one remembered problem text per source, so a
 * repeated problem is written once and its end is logged with the text it last had.
 */
#include "service/ServiceLog.h"

namespace korvane {

void ServiceLog::Write(SerialDateTime moment, const std::string& text)
{
    std::fprintf(m_Out, "%s %s\n", MomentText(moment).c_str(), text.c_str());
    std::fflush(m_Out);
}

void ServiceLog::Problem(SerialDateTime moment, const std::string& source, const std::string& text)
{
    std::string& known = m_Problems[source];
    if (known == text)
        return;
    known = text;
    Write(moment, "problem: " + text);
}

void ServiceLog::Solved(SerialDateTime moment, const std::string& source)
{
    const auto known = m_Problems.find(source);
    if (known == m_Problems.end())
        return;
    Write(moment, "solved: " + known->second);
    m_Problems.erase(known);
}

std::string ServiceLog::CurrentProblem() const
{
    // The map is ordered by source name, so the alphabetically first source with a problem is the
    // one returned.
    return m_Problems.empty() ? std::string() : m_Problems.begin()->second;
}

} // namespace korvane

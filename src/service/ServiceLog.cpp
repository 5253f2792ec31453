#include "service/ServiceLog.h"

namespace korvane {

std::string MomentText(SerialDateTime moment)
{
    const CivilDateTime civil = CivilFromSerial(moment);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(civil.date.year()),
                  static_cast<unsigned>(civil.date.month()), static_cast<unsigned>(civil.date.day()), civil.hour,
                  civil.minute, civil.second, civil.millisecond);
    return text;
}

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
    return m_Problems.empty() ? std::string() : m_Problems.begin()->second;
}

} // namespace korvane

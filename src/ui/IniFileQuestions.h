#pragma once

#include "loggerconfig/LoggerIniFile.h"
#include "options/Options.h"

#include <functional>
#include <string>

namespace korvane {

// Between two tries to reach logger.ini: the program handles its events, and
// stops trying once it has been told to end.
bool KeepTryingIniFile();

// Asks whether to browse for logger.ini after `failure` ("Ini file reading
// error"), showing the path in g_Options that failed apart from the question;
// ends the process with status 3 on No, else takes the chosen path into
// g_Options. Returns false, asking nothing, once the program has been
// told to end.
bool BrowseForIniFile(const std::string& failure);

// Runs `access` on logger.ini at the path in g_Options until it reaches the
// file, asking to browse for another each time it cannot. A result that
// failed to reach the file means the program is ending.
template <typename T>
Result<T> AccessIniFileAsking(const std::function<Result<T>(LoggerIniFile&)>& access)
{
    for (;;) {
        LoggerIniFile ini(g_Options.m_IniFile, &KeepTryingIniFile);
        Result<T> result = access(ini);
        if (!result.FailedToAccess() || !BrowseForIniFile(result.Message()))
            return result;
    }
}

} // namespace korvane

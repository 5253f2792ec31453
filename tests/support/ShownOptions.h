#pragma once

#include "options/Options.h"
#include "prompter/Prompter.h"

namespace korvane::test {

// Loads and saves data.opt as the window does, showing each message in the
// error box of the prompter in force.
inline void LoadShowing(TOptions& options)
{
    if (const Result<> loaded = options.LoadOptions(); !loaded.Ok())
        ShowErrorBox(loaded.Message());
}

inline void SaveShowing(TOptions& options, const WindowPlacement& window)
{
    for (const std::string& message : options.SaveOptions(window))
        ShowErrorBox(message);
}

} // namespace korvane::test

#pragma once

#include "options/Options.h"

namespace korvane::test {

// Saves the fields of g_Options on construction and puts them back on
// destruction, so that what one test sets does not reach the next.
class ScopedOptions {
public:
    ScopedOptions() { CopyFields(g_Options, m_Saved); }
    ~ScopedOptions()
    {
        CopyFields(m_Saved, g_Options);
        // Only when it changed: SetOptFile forgets the user's folder of data.opt.
        if (g_Options.OptFile() != m_Saved.OptFile())
            g_Options.SetOptFile(m_Saved.OptFile());
    }
    ScopedOptions(const ScopedOptions&) = delete;
    ScopedOptions& operator=(const ScopedOptions&) = delete;

private:
    // Every public field but the mutex.
    static void CopyFields(const TOptions& from, TOptions& to)
    {
        to.m_IniFile = from.m_IniFile;
        to.m_SchFile = from.m_SchFile;
        to.m_Left = from.m_Left;
        to.m_Top = from.m_Top;
        to.m_Width = from.m_Width;
        to.m_Height = from.m_Height;
        to.m_WindowState = from.m_WindowState;
        to.m_MinimizeToTray = from.m_MinimizeToTray;
    }

    TOptions m_Saved{g_Options.OptFile()};
};

} // namespace korvane::test

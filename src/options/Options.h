#pragma once

#include "platform/Error.h"
#include "platform/NamedMutex.h"
#include "platform/StandardDirs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A path field of data.opt: at most 259 bytes and the terminating zero.
inline constexpr std::size_t kPathFieldSize = 260;
inline constexpr std::size_t kOptionsRecordSize = 544;

// True when `path` fits a path field with its terminating zero. Whoever sets
// m_IniFile or m_SchFile from the user's choice refuses a path that does not
// fit (showing kPathTooLongMessage) instead of cutting it.
bool FitsPathField(std::string_view path);
inline constexpr const char* kPathTooLongMessage = "path too long: a path may hold at most 259 bytes";

// True when data.opt can keep `path`: at most the field's 260 bytes (a path
// that fills it keeps no zero) and no zero byte. Any other path, e.g. the
// default schedule file under a deep current folder, is saved as an empty
// field, which loads as the default.
bool KeptInPathField(std::string_view path);

// Window states as data.opt stores them.
inline constexpr std::uint8_t kWindowNormal = 0;
inline constexpr std::uint8_t kWindowMinimized = 1;
inline constexpr std::uint8_t kWindowMaximized = 2;

// What SaveOptions reads of the main window: its state and current bounds.
struct WindowPlacement {
    std::uint8_t state = kWindowNormal;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The program's own settings, kept in data.opt (see OptionsFilePath).
class TOptions {
public:
    // The defaults, with data.opt where OptionsFilePath puts it. Loads
    // nothing: the program entry calls LoadOptions once the application
    // object exists.
    TOptions();
    // The defaults, with the options file at `optFile`; no folder is made.
    explicit TOptions(std::string optFile);
    // The defaults, with the options file at `location`.
    explicit TOptions(OptionsFileLocation location);

    // Takes every field but the mutex from a valid data.opt. A missing file
    // leaves the fields as they are; so does a failure, which is returned.
    Result<> LoadOptions();

    // Takes the window state, and the bounds when the state is normal, then
    // replaces data.opt, making the user's folder that holds it if needed.
    // Returns the messages to show: the failure, or (once per object) each
    // path that data.opt cannot keep.
    std::vector<std::string> SaveOptions(const WindowPlacement& window);

    const std::string& OptFile() const { return m_Location.path; }
    void SetOptFile(std::string optFile) { m_Location = {std::move(optFile), ""}; }

    NamedMutex m_hOptFileAccess;
    std::string m_IniFile;
    std::string m_SchFile;
    std::int32_t m_Left = 0; // normal placement; 0 means not set
    std::int32_t m_Top = 0;  // normal placement; 0 means not set
    std::int32_t m_Width = 600;
    std::int32_t m_Height = 460;
    std::uint8_t m_WindowState = kWindowNormal;
    std::uint8_t m_MinimizeToTray = 1;

private:
    Result<> WriteOptionsFile();
    void TellPathsNotKept(std::vector<std::string>& messages);

    OptionsFileLocation m_Location;
    bool m_IniFileNotKeptTold = false;
    bool m_SchFileNotKeptTold = false;
};

extern TOptions g_Options;

// The 544-byte little-endian record of data.opt. The reserved bytes 0 to 3
// and the padding 542 to 543 are written as zero; a path that data.opt
// cannot keep (KeptInPathField) is written as an empty field.
std::array<unsigned char, kOptionsRecordSize> EncodeOptions(const TOptions& options);

// Copies a 544-byte record into every field but the mutex. The reserved and
// padding bytes are ignored; a path that fills its 260 bytes without a zero
// is taken whole (and written back the same way); an empty path field leaves
// its path as it is, the default when loaded at start.
void DecodeOptions(std::string_view record, TOptions& options);

} // namespace korvane

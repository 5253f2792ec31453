/*
 * Keeps the program's options (the paths of logger.ini and the schedule file, the window placement
 * and the tray flag) and stores them as one fixed-size record in the options file. Its file reads
 * and writes are done under the named mutex "Korvane::m_hOptFileAccess". LoadOptions reads and
 * decodes the record over the defaults set at construction. SaveOptions records the window
 * placement, encodes the options and replaces the file, then reports, once each, a path the record
 * could not keep. EncodeOptions and DecodeOptions lay the fields out at fixed offsets.
 */
#include "options/Options.h"

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"
#include "platform/StandardDirs.h"

#include <cstring>

namespace korvane {

namespace {

// Each path field is 260 bytes, 4 to 263 and 264 to 523; the four 32-bit placement values follow
// at 524 to 539, then one byte each for window state and tray.
constexpr std::size_t kIniFileOffset = 4;
constexpr std::size_t kSchFileOffset = 264;
constexpr std::size_t kLeftOffset = 524;
constexpr std::size_t kTopOffset = 528;
constexpr std::size_t kWidthOffset = 532;
constexpr std::size_t kHeightOffset = 536;
constexpr std::size_t kWindowStateOffset = 540;
constexpr std::size_t kMinimizeToTrayOffset = 541;

using Record = std::array<unsigned char, kOptionsRecordSize>;

// A path that fills the field keeps no terminating zero; one that does not
// fit leaves the field empty rather than naming another file, cut short.
void PutPath(Record& record, std::size_t offset, const std::string& path)
{
    // Example: a path of 261 bytes leaves the field zero, so the next load finds it empty and
    // GetPath keeps the default path.
    if (KeptInPathField(path))
        std::memcpy(record.data() + offset, path.data(), path.size());
}

// An empty field keeps `path` as it is.
void GetPath(std::string_view record, std::size_t offset, std::string& path)
{
    const auto field = record.substr(offset, kPathFieldSize);
    // A field filled to all 260 bytes has no zero, so find gives npos and the whole field is
    // taken.
    const auto text = field.substr(0, field.find('\0'));
    if (!text.empty())
        path = std::string(text);
}

} // namespace

// The program-wide options, built with the location from OptionsFilePath and the default paths.
TOptions g_Options;

bool FitsPathField(std::string_view path)
{
    // Fits leaves room for a terminating zero and Kept does not: 259 bytes pass both, 260 only
    // Kept, 261 neither.
    return path.size() < kPathFieldSize && path.find('\0') == std::string_view::npos;
}

bool KeptInPathField(std::string_view path)
{
    return path.size() <= kPathFieldSize && path.find('\0') == std::string_view::npos;
}

TOptions::TOptions() : TOptions(OptionsFilePath())
{
}

// A location given as a bare path has no user folder, so WriteOptionsFile makes none.
TOptions::TOptions(std::string optFile) : TOptions(OptionsFileLocation{std::move(optFile), ""})
{
}

TOptions::TOptions(OptionsFileLocation location)
    : m_hOptFileAccess("Korvane::m_hOptFileAccess"),
      m_IniFile(JoinPath(SystemConfigDirectory(), "logger.ini")),
      m_SchFile(JoinPath(CurrentDirectory(), "data.sch")),
      m_Location(std::move(location))
{
}

Result<> TOptions::LoadOptions()
{
    const NamedMutexLock lock(m_hOptFileAccess);
    if (!lock.Owns())
        return Failure{FailureKind::Access, "error open data.opt file"};
    const auto file = ReadWholeFile(m_Location.path, kOptionsRecordSize);
    switch (file.status) {
    case ReadStatus::Ok:
        DecodeOptions(file.data, *this);
        return {};
    case ReadStatus::OpenFailed:
        return {}; // no options saved yet: the defaults stand
    case ReadStatus::WrongSize:
        return Failure{FailureKind::Content, "wrong data.opt file format"};
    case ReadStatus::NoMemory:
        return Failure{FailureKind::Access, "error memory allocation"};
    case ReadStatus::ReadFailed:
        return Failure{FailureKind::Access, "error reading data.opt file"};
    }
    // Reached only for a status outside the five enumerators.
    AssertionFailed("a read ends Ok, OpenFailed, WrongSize, NoMemory or ReadFailed");
}

std::vector<std::string> TOptions::SaveOptions(const WindowPlacement& window)
{
    m_WindowState = window.state;
    // Minimized or maximized, the window keeps the last normal placement.
    if (window.state == kWindowNormal) {
        m_Left = window.left;
        m_Top = window.top;
        m_Width = window.width;
        m_Height = window.height;
    }
    std::vector<std::string> messages;
    // The path notices are added only after a successful write; a failed write reports only its
    // own message, and no told flag is set.
    if (const Result<> written = WriteOptionsFile(); !written.Ok())
        messages.push_back(written.Message());
    else
        TellPathsNotKept(messages);
    return messages;
}

Result<> TOptions::WriteOptionsFile()
{
    const NamedMutexLock lock(m_hOptFileAccess);
    if (!lock.Owns())
        return Failure{FailureKind::Access, "error open data.opt file"};
    const auto record = EncodeOptions(*this);
    // A folder that cannot be made shows as the file that cannot be created.
    if (!m_Location.userFolder.empty())
        MakeUserFolder(m_Location.userFolder);
    const auto written = ReplaceFileDurably(
        m_Location.path, std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
    switch (written.status) {
    case WriteStatus::Ok:
        return {};
    case WriteStatus::CreateFailed:
        return Failure{FailureKind::Access, "error creating file: data.opt"};
    case WriteStatus::WriteFailed:
        return Failure{FailureKind::Access, "error writting data file: data.opt"};
    }
    AssertionFailed("a write ends Ok, CreateFailed or WriteFailed");
}

void TOptions::TellPathsNotKept(std::vector<std::string>& messages)
{
    // The entries hold references to the members, so setting told through the const array still
    // marks the TOptions flag.
    const struct {
        const std::string& path;
        bool& told;
        std::string message;
    } paths[] = {
        {m_IniFile, m_IniFileNotKeptTold,
         "The path of logger.ini is longer than the 260 bytes that data.opt keeps, so it is not saved; the next "
         "start uses " + JoinPath(SystemConfigDirectory(), "logger.ini") + "."},
        {m_SchFile, m_SchFileNotKeptTold,
         "The schedule file's path is longer than the 260 bytes that data.opt keeps, so it is not saved; the next "
         "start looks for data.sch in its current folder."},
    };
    for (const auto& path : paths) {
        // The flag makes each notice appear once for the object's lifetime, however often
        // SaveOptions runs.
        if (!KeptInPathField(path.path) && !path.told) {
            path.told = true;
            messages.push_back(path.message);
        }
    }
}

std::array<unsigned char, kOptionsRecordSize> EncodeOptions(const TOptions& options)
{
    // The record starts zero-filled, so bytes the encoder does not set, such as 0 to 3, stay zero,
    // as do path fields that PutPath leaves empty.
    Record record{};
    PutPath(record, kIniFileOffset, options.m_IniFile);
    PutPath(record, kSchFileOffset, options.m_SchFile);
    PutInt32(record.data() + kLeftOffset, options.m_Left);
    PutInt32(record.data() + kTopOffset, options.m_Top);
    PutInt32(record.data() + kWidthOffset, options.m_Width);
    PutInt32(record.data() + kHeightOffset, options.m_Height);
    record[kWindowStateOffset] = options.m_WindowState;
    record[kMinimizeToTrayOffset] = options.m_MinimizeToTray;
    return record;
}

void DecodeOptions(std::string_view record, TOptions& options)
{
    // The record size is checked before any offset is read; a shorter record would put the fields
    // past its end.
    Require(record.size() == kOptionsRecordSize, "record.size() == 544");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
    // An empty path field keeps the path the options already hold, while the placement values are
    // always overwritten.
    GetPath(record, kIniFileOffset, options.m_IniFile);
    GetPath(record, kSchFileOffset, options.m_SchFile);
    options.m_Left = GetInt32(bytes + kLeftOffset);
    options.m_Top = GetInt32(bytes + kTopOffset);
    options.m_Width = GetInt32(bytes + kWidthOffset);
    options.m_Height = GetInt32(bytes + kHeightOffset);
    options.m_WindowState = static_cast<unsigned char>(record[kWindowStateOffset]);
    options.m_MinimizeToTray = static_cast<unsigned char>(record[kMinimizeToTrayOffset]);
}

} // namespace korvane

#include "options/Options.h"

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"
#include "platform/Prompter.h"
#include "platform/StandardDirs.h"

#include <cstring>

namespace korvane {

namespace {

constexpr std::size_t kIniFileOffset = 4;
constexpr std::size_t kSchFileOffset = 264;
constexpr std::size_t kLeftOffset = 524;
constexpr std::size_t kTopOffset = 528;
constexpr std::size_t kWidthOffset = 532;
constexpr std::size_t kHeightOffset = 536;
constexpr std::size_t kWindowStateOffset = 540;
constexpr std::size_t kMinimizeToTrayOffset = 541;

using Record = std::array<unsigned char, kOptionsRecordSize>;

// A path that fills the field keeps no terminating zero.
void PutPath(Record& record, std::size_t offset, const std::string& path)
{
    Require(path.size() <= kPathFieldSize && path.find('\0') == std::string::npos,
            "a path fits its 260-byte field");
    std::memcpy(record.data() + offset, path.data(), path.size());
}

std::string GetPath(std::string_view record, std::size_t offset)
{
    const auto field = record.substr(offset, kPathFieldSize);
    return std::string(field.substr(0, field.find('\0')));
}

} // namespace

TOptions g_Options;

bool FitsPathField(std::string_view path)
{
    return path.size() < kPathFieldSize && path.find('\0') == std::string_view::npos;
}

TOptions::TOptions() : TOptions(JoinPath(ExecutableDirectory(), "data.opt"))
{
}

TOptions::TOptions(std::string optFile)
    : m_hOptFileAccess("Korvane::m_hOptFileAccess"),
      m_IniFile(JoinPath(SystemConfigDirectory(), "logger.ini")),
      m_SchFile(JoinPath(CurrentDirectory(), "data.sch")),
      m_OptFile(std::move(optFile))
{
}

void TOptions::LoadOptions()
{
    try {
        NamedMutexLock lock(m_hOptFileAccess);
        if (!lock.Owns())
            throw Error("error open data.opt file");
        const auto file = ReadWholeFile(m_OptFile, kOptionsRecordSize);
        switch (file.status) {
        case ReadStatus::Ok:
            DecodeOptions(file.data, *this);
            return;
        case ReadStatus::OpenFailed:
            return; // no options saved yet: the defaults stand
        case ReadStatus::WrongSize:
            throw Error("wrong data.opt file format");
        case ReadStatus::NoMemory:
            throw Error("error memory allocation");
        case ReadStatus::ReadFailed:
            throw Error("error reading data.opt file");
        }
    } catch (const Error& error) {
        ShowErrorBox(error.what());
    }
}

void TOptions::SaveOptions(const WindowPlacement& window)
{
    m_WindowState = window.state;
    // Minimized or maximized, the window keeps the last normal placement.
    if (window.state == kWindowNormal) {
        m_Left = window.left;
        m_Top = window.top;
        m_Width = window.width;
        m_Height = window.height;
    }
    try {
        NamedMutexLock lock(m_hOptFileAccess);
        if (!lock.Owns())
            throw Error("error open data.opt file");
        const auto record = EncodeOptions(*this);
        const auto written = ReplaceFileDurably(
            m_OptFile, std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
        switch (written.status) {
        case WriteStatus::Ok:
            return;
        case WriteStatus::CreateFailed:
            throw Error("error creating file: data.opt");
        case WriteStatus::WriteFailed:
            throw Error("error writting data file: data.opt");
        }
    } catch (const Error& error) {
        ShowErrorBox(error.what());
    }
}

std::array<unsigned char, kOptionsRecordSize> EncodeOptions(const TOptions& options)
{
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
    Require(record.size() == kOptionsRecordSize, "record.size() == 544");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
    options.m_IniFile = GetPath(record, kIniFileOffset);
    options.m_SchFile = GetPath(record, kSchFileOffset);
    options.m_Left = GetInt32(bytes + kLeftOffset);
    options.m_Top = GetInt32(bytes + kTopOffset);
    options.m_Width = GetInt32(bytes + kWidthOffset);
    options.m_Height = GetInt32(bytes + kHeightOffset);
    options.m_WindowState = static_cast<unsigned char>(record[kWindowStateOffset]);
    options.m_MinimizeToTray = static_cast<unsigned char>(record[kMinimizeToTrayOffset]);
}

} // namespace korvane

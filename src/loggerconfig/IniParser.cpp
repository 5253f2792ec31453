#include "loggerconfig/IniParser.h"

#include "options/Options.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/Prompter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <utility>

namespace korvane {
namespace {

constexpr int kOpenTries = 50;

std::chrono::milliseconds g_RetryPause{100};

constexpr std::uint8_t kSkip = 1;
constexpr std::uint8_t kStop = 2;
constexpr std::uint8_t kSingle = 4;

std::uint8_t SetsOf(const std::array<std::uint8_t, 256>& sets, char c)
{
    return sets[static_cast<unsigned char>(c)];
}

// What the logger is to do with the line. A mode byte outside the table can
// only come from a damaged record; the line then stays off.
std::string_view ModeTextOf(const tIniLine& line)
{
    const auto mode = static_cast<std::size_t>(line.Mode);
    return line.Recording && mode < kModeTexts.size() ? kModeTexts[mode] : kModeTexts[0];
}

// How a refusal names a record that was not written, e.g. "line05 was not
// switched to vox".
std::string NotSwitchedText(const tIniLine& line)
{
    return LineSectionName(line.Index) + " was not switched to " + std::string(ModeTextOf(line));
}

// "[name]" CR LF, then "key=value" CR LF per entry.
void AppendText(std::string& text, const TIniParser::tSect& sect)
{
    text += '[';
    text += sect.Name;
    text += "]\r\n";
    for (const TIniParser::tSectData& entry : sect.Data) {
        text += entry.Key;
        text += '=';
        text += entry.Value;
        text += "\r\n";
    }
}

} // namespace

std::string LineSectionName(int index)
{
    return (index + 1 < 10 ? "line0" : "line") + std::to_string(index + 1);
}

LineMode ModeOfText(std::string_view text)
{
    const auto mode = std::ranges::find(kModeTexts, text);
    if (mode == kModeTexts.end())
        throw Error("Ini file error: unknown record type met");
    return static_cast<LineMode>(mode - kModeTexts.begin());
}

ScopedIniRetryPause::ScopedIniRetryPause(std::chrono::milliseconds pause) : m_Previous(g_RetryPause)
{
    g_RetryPause = pause;
}

ScopedIniRetryPause::~ScopedIniRetryPause()
{
    g_RetryPause = m_Previous;
}

TIniParser::TIniParser()
    : m_FileName(g_Options.m_IniFile), m_hIniFileAccess("Korvane::m_hIniFileAccess"),
      m_SkipChars(" \n\r\t"), m_StopChars("\r\t"), m_SingleChars("=[]")
{
    const std::pair<std::string_view, std::uint8_t> sets[] = {
        {m_SkipChars, kSkip}, {m_StopChars, kStop}, {m_SingleChars, kSingle}};
    for (const auto& [chars, set] : sets)
        for (const char c : chars)
            m_CharSets[static_cast<unsigned char>(c)] |= set;
}

int TIniParser::ReadIniLines(tIniLine* pIniLines)
{
    Require(pIniLines != nullptr, "pIniLines");
    for (;;) {
        // Held until the end of the attempt, through the browse prompt.
        const NamedMutexLock lock(m_hIniFileAccess);
        if (lock.Owns()) {
            try {
                if (const auto text = ReadFileText()) {
                    m_HoldsNul = text->find('\0') != std::string::npos;
                    Parse(text->c_str());
                    return GetIniLines(pIniLines);
                }
            } catch (const Error&) {
                // the attempt failed; the question below covers every reason
            }
        }
        if (!BrowseForFile("Ini file reading error. Would you like to browse for it?"))
            return 0;
    }
}

bool TIniParser::WriteIniLine(const tIniLine* pIniLine)
{
    Require(pIniLine != nullptr, "pIniLine");
    return WriteIniLines({pIniLine, 1});
}

bool TIniParser::WriteIniLines(std::span<const tIniLine> lines)
{
    if (lines.empty())
        return true;
    return WriteIniLines([lines] { return std::vector<tIniLine>(lines.begin(), lines.end()); });
}

bool TIniParser::WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines)
{
    for (;;) {
        const NamedMutexLock lock(m_hIniFileAccess);
        if (lock.Owns()) {
            try {
                if (const auto fileText = ReadFileText()) {
                    const auto newText = ComposeWrite(*fileText, currentLines());
                    if (!newText || ReplaceFileDurably(m_FileName, *newText).status == WriteStatus::Ok)
                        return true;
                }
            } catch (const Error&) {
                // the attempt failed; the question below covers every reason
            }
        }
        if (!BrowseForFile("Ini file writing error. Would you like to browse for it?"))
            return false;
    }
}

std::optional<std::string> TIniParser::ReadFileText() const
{
    Prompter& prompter = CurrentPrompter();
    for (int tries = 0; tries < kOpenTries; ++tries) {
        FileReadResult file = ReadWholeFile(m_FileName);
        if (file.status == ReadStatus::Ok)
            return std::move(file.data);
        // A file that is away, or that another program rewrites in place
        // while it is read, is worth another try; any other failure is not.
        const bool sizeChanged = file.status == ReadStatus::ReadFailed && file.error == 0;
        if ((file.status != ReadStatus::OpenFailed && !sizeChanged) || prompter.EndRequested())
            return std::nullopt;
        prompter.ProcessEvents();
        std::this_thread::sleep_for(g_RetryPause);
    }
    return std::nullopt;
}

// Writing a model that lost part of the file would replace the logger's
// configuration with less than it had, so such a write is refused with one
// message and the file stays as it is.
std::optional<std::string> TIniParser::ComposeWrite(const std::string& fileText, std::span<const tIniLine> lines)
{
    if (lines.empty())
        return std::nullopt;
    std::string notSwitched;
    for (const tIniLine& line : lines)
        notSwitched += (notSwitched.empty() ? "; " : ", ") + NotSwitchedText(line);
    if (fileText.find('\0') != std::string::npos) {
        ShowErrorBox("Ini file error: " + m_FileName + " holds a NUL byte" + notSwitched);
        return std::nullopt;
    }
    try {
        m_Sections = ParseSections(fileText.c_str());
    } catch (const Error& error) {
        ShowErrorBox("Ini file error: " + m_FileName + " does not parse (" + error.what() + ")" + notSwitched);
        return std::nullopt;
    }

    bool changed = false;
    for (const tIniLine& line : lines) {
        if (!ReadsBack(line)) {
            ShowErrorBox("Ini file error: the channel name \"" + GetFixedText(line.ChannelName)
                         + "\" cannot be stored in " + m_FileName + "; " + NotSwitchedText(line));
            continue;
        }
        SetIniLine(&line);
        changed = true;
    }
    if (!changed)
        return std::nullopt;
    return BuildText();
}

// The entries a record sets must parse back as they are; the rest of the
// file came from a parse and reads back already. A channel name that is
// empty or holds CR, TAB, '=', '[', ']' or a leading blank has no spelling
// in this syntax.
bool TIniParser::ReadsBack(const tIniLine& line) const
{
    const tSect sect{LineSectionName(line.Index),
                     {{"ChannelName", GetFixedText(line.ChannelName)}, {"Mode", std::string(ModeTextOf(line))}}};
    std::string text;
    AppendText(text, sect);
    try {
        return ParseSections(text.c_str()) == std::vector<tSect>{sect};
    } catch (const Error&) {
        return false;
    }
}

bool TIniParser::BrowseForFile(const std::string& question)
{
    Prompter& prompter = CurrentPrompter();
    for (;;) {
        // A program told to end while the question was on screen has had it
        // dismissed: that is no answer, and the program ends its own way.
        if (prompter.EndRequested())
            return false;
        if (!prompter.AskYesNo(question, "Warning")) {
            if (prompter.EndRequested())
                return false;
            prompter.ExitNow(3);
        }
        const auto path = prompter.BrowseExistingFile(g_Options.m_IniFile, "Any file (*.*)|*.*");
        if (!path)
            continue;
        if (!FitsPathField(*path)) {
            ShowErrorBox(kPathTooLongMessage);
            continue;
        }
        g_Options.m_IniFile = *path;
        m_FileName = *path;
        return true;
    }
}

int TIniParser::GetIniLines(tIniLine* pIniLines)
{
    Require(pIniLines != nullptr, "pIniLines");
    try {
        int found = 0;
        for (int i = 0; i < kMaxLines; ++i) {
            tIniLine& line = pIniLines[i];
            line.Index = i;
            const tSect* sect = FindSection(LineSectionName(i));
            if (!sect)
                continue;
            ++found;
            // A repeated key is applied again, so its last entry decides.
            for (const tSectData& entry : sect->Data) {
                if (entry.Key == "ChannelName")
                    SetFixedText(line.ChannelName, entry.Value);
                else if (entry.Key == "Mode")
                    line.Mode = ModeOfText(entry.Value);
            }
        }
        return found;
    } catch (const Error& error) {
        ShowErrorBox(error.what());
        return 0;
    }
}

void TIniParser::SetIniLine(const tIniLine* pIniLine)
{
    Require(pIniLine != nullptr, "pIniLine");
    try {
        Require(pIniLine->Index >= 0 && pIniLine->Index < kMaxLines, "pIniLine->Index in 0 to 23");
        const std::string name = LineSectionName(pIniLine->Index);
        tSect* sect = FindSection(name);
        if (!sect)
            sect = &m_Sections.emplace_back(tSect{name, {}});
        SetValue(*sect, "ChannelName", GetFixedText(pIniLine->ChannelName));
        SetValue(*sect, "Mode", ModeTextOf(*pIniLine));
    } catch (const Error& error) {
        ShowErrorBox(error.what());
    }
}

bool TIniParser::GetToken(const char** ppBegToken, const char** ppEndToken,
                          std::optional<std::string_view> expected) const
{
    Require(ppBegToken != nullptr, "ppBegToken");
    Require(ppEndToken != nullptr, "ppEndToken");

    const char* beg = *ppBegToken;
    while (SetsOf(m_CharSets, *beg) & kSkip)
        ++beg;
    *ppBegToken = beg;
    if (*beg == '\0')
        return false;

    const char* end = beg + 1;
    if (!(SetsOf(m_CharSets, *beg) & kSingle))
        while (*end != '\0' && !(SetsOf(m_CharSets, *end) & (kStop | kSingle)))
            ++end;
    *ppEndToken = end;

    return !expected || std::string_view(beg, end) == *expected;
}

std::vector<TIniParser::tSect> TIniParser::ParseSections(const char* text) const
{
    std::vector<tSect> sections;
    // Room for every section at once: a large file would otherwise move
    // the sections built so far again and again.
    sections.reserve(static_cast<std::size_t>(std::count(text, text + std::strlen(text), '[')));
    const char* beg = text;
    const char* end = text;
    // Every read goes on behind the previous token.
    const auto next = [&](std::optional<std::string_view> expected = std::nullopt) {
        beg = end;
        return GetToken(&beg, &end, expected);
    };
    const auto token = [&] { return std::string(beg, end); };

    for (;;) {
        if (!next("[")) {
            if (*beg == '\0')
                return sections;
            throw Error("Bad ini file expression: '[' expected");
        }
        if (!next())
            throw Error("Bad ini file expression: Section name expected");
        tSect sect{token(), {}};
        if (!next("]"))
            throw Error("Bad ini file expression: ']' expected");

        while (next()) {
            if (SetsOf(m_CharSets, *beg) & kSingle) {
                end = beg; // put it back: it begins the next section (or fails there)
                break;
            }
            tSectData entry{token(), {}};
            if (!next("="))
                throw Error("Bad ini file expression: '=' expected");
            if (!next())
                throw Error("Bad ini file expression: data expected");
            entry.Value = token();
            sect.Data.push_back(std::move(entry));
        }
        sections.push_back(std::move(sect));
    }
}

void TIniParser::Parse(const char* text)
{
    Require(text != nullptr, "text");
    m_Sections.clear();
    try {
        m_Sections = ParseSections(text);
    } catch (const Error& error) {
        ShowErrorBox(error.what());
    }
}

std::string TIniParser::BuildText() const
{
    std::size_t size = 0;
    for (const tSect& sect : m_Sections) {
        size += sect.Name.size() + 4;
        for (const tSectData& entry : sect.Data)
            size += entry.Key.size() + entry.Value.size() + 3;
    }
    std::string text;
    text.reserve(size);
    for (const tSect& sect : m_Sections)
        AppendText(text, sect);
    return text;
}

void TIniParser::SetValue(tSect& sect, std::string_view key, std::string_view value)
{
    const auto entry = std::ranges::find(sect.Data, key, &tSectData::Key);
    if (entry != sect.Data.end())
        entry->Value = value;
    else
        sect.Data.push_back({std::string(key), std::string(value)});
}

TIniParser::tSect* TIniParser::FindSection(std::string_view name)
{
    const auto sect = std::ranges::find(m_Sections, name, &tSect::Name);
    return sect != m_Sections.end() ? &*sect : nullptr;
}

} // namespace korvane

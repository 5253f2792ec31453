#pragma once

#include "platform/NamedMutex.h"
#include "schedule/SchEvent.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Access to the logger's configuration file. An object serves one task: it
// reads and parses the whole file afresh for every operation and keeps
// nothing from one operation to the next. Every access holds the mutex
// "Korvane::m_hIniFileAccess"; when an access fails, the user is asked to
// browse for the file or to end the program (exit status 3). Once the program
// has been told to end (Prompter::EndRequested), an access that fails is
// given up instead: no question, no retries beyond the current try.
//
// The text syntax is narrow on purpose: sections "[name]" holding
// "key=value" entries, no comments, no empty values. CR and TAB end a word,
// space and LF do not; a NUL byte ends the text. Texts are bytes: no code
// page is applied and comparisons are exact.
class TIniParser {
public:
    struct tSectData {
        std::string Key;
        std::string Value;
        bool operator==(const tSectData&) const = default;
    };

    struct tSect {
        std::string Name;
        std::vector<tSectData> Data; // entries in text order, duplicates kept
        bool operator==(const tSect&) const = default;
    };

    // Takes the path from g_Options.m_IniFile and opens the mutex.
    TIniParser();

    // Fills the 24 records at pIniLines from the sections line01 to line24
    // and returns how many of those sections exist; 0 after an error or when
    // the access was given up.
    int ReadIniLines(tIniLine* pIniLines);

    // Stores the record's channel name and mode ("disable" unless it is
    // recording) into its line section and rewrites the whole file. A file
    // that does not parse or holds a NUL byte, or a record that would not
    // read back as written, is left untouched and reported instead. Returns
    // false when the access was given up because the program is ending.
    bool WriteIniLine(const tIniLine* pIniLine);

    // The same for several records in one rewrite, applied in their order (a
    // later record of a line wins). A record that would not read back is
    // reported and left out; the others are still written.
    bool WriteIniLines(std::span<const tIniLine> lines);

    // The same for the records that `currentLines` gives once the file has
    // been read, so that a write that had to wait stores the lines' state at
    // the moment of writing, not at the moment it was asked for.
    bool WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines);

    const std::string& FileName() const { return m_FileName; }

    // Whether the text that ReadIniLines read holds a NUL byte: the model
    // then covers only the text before it, and every write is refused.
    bool HoldsNul() const { return m_HoldsNul; }

    // The mutex of every access. Holding it around several operations makes
    // them one: the operations pass it at once, other processes wait.
    NamedMutex& FileAccess() { return m_hIniFileAccess; }

    // Skips blanks from *ppBegToken and scans one token: "=", "[", "]" or a
    // word. On a token, *ppBegToken is its first byte and *ppEndToken one
    // past its last; at the end of the text *ppBegToken stands on the NUL and
    // *ppEndToken is left alone. Returns whether a token was found and, when
    // `expected` is given, whether the token equals it byte for byte.
    bool GetToken(const char** ppBegToken, const char** ppEndToken,
                  std::optional<std::string_view> expected = std::nullopt) const;

    // Replaces the model by the sections of the NUL-terminated `text`. A
    // syntax error is shown in the error box and leaves the model empty.
    void Parse(const char* text);

    // The model as text: "[name]" CR LF, then "key=value" CR LF per entry.
    std::string BuildText() const;

    // Sets the first entry of `key` in `sect` to `value`, or appends one.
    static void SetValue(tSect& sect, std::string_view key, std::string_view value);

    // The first section named `name`, or null.
    tSect* FindSection(std::string_view name);

    const std::vector<tSect>& Sections() const { return m_Sections; }

private:
    // The parse proper; raises Error with the message of the first fault.
    std::vector<tSect> ParseSections(const char* text) const;

    int GetIniLines(tIniLine* pIniLines);
    void SetIniLine(const tIniLine* pIniLine);

    // The file's content after up to 50 tries to read it; nothing when the
    // attempt failed.
    std::optional<std::string> ReadFileText() const;
    // The text to write for `lines`, or nothing when there is nothing to
    // write (every refusal has been shown).
    std::optional<std::string> ComposeWrite(const std::string& fileText, std::span<const tIniLine> lines);
    // Whether the entries that `line` sets would parse back as written.
    bool ReadsBack(const tIniLine& line) const;
    // Asks whether to browse; ends the process on No, else switches the path.
    // Returns false, asking nothing, when the access is to be given up.
    bool BrowseForFile(const std::string& question);

    std::string m_FileName;
    bool m_HoldsNul = false;
    NamedMutex m_hIniFileAccess;
    const std::string_view m_SkipChars;
    const std::string_view m_StopChars;
    const std::string_view m_SingleChars;
    // Which of the three sets each byte belongs to (kSkip, kStop, kSingle
    // bits), so that the scan looks a byte up once instead of searching.
    std::array<std::uint8_t, 256> m_CharSets{};
    std::vector<tSect> m_Sections;
};

// The line modes as the file spells them, indexed by LineMode.
inline constexpr std::array<std::string_view, 3> kModeTexts = {"disable", "vox", "continuous"};

// "line01" to "line24" for the line record indexes 0 to 23.
std::string LineSectionName(int index);

// The mode that `text` spells exactly; any other text raises "Ini file
// error: unknown record type met".
LineMode ModeOfText(std::string_view text);

// Replaces the pause between two tries to open the configuration file,
// 100 ms, for its lifetime (tests).
class ScopedIniRetryPause {
public:
    explicit ScopedIniRetryPause(std::chrono::milliseconds pause);
    ~ScopedIniRetryPause();
    ScopedIniRetryPause(const ScopedIniRetryPause&) = delete;
    ScopedIniRetryPause& operator=(const ScopedIniRetryPause&) = delete;

private:
    std::chrono::milliseconds m_Previous;
};

} // namespace korvane

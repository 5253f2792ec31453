#pragma once

#include "loggerconfig/IniLine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The syntax of the logger's configuration file and a model of one text in
// it. It touches no file: LoggerIniFile reads and writes the file.
//
// The syntax is narrow on purpose: sections "[name]" holding "key=value"
// entries, no comments, no empty values. CR and TAB end a word, space and LF
// do not; a NUL byte ends the text. Texts are bytes: no code page is applied
// and comparisons are exact.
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

    TIniParser();

    // Skips blanks from *ppBegToken and scans one token: "=", "[", "]" or a
    // word. On a token, *ppBegToken is its first byte and *ppEndToken one
    // past its last; at the end of the text *ppBegToken stands on the NUL and
    // *ppEndToken is left alone. Returns whether a token was found and, when
    // `expected` is given, whether the token equals it byte for byte.
    bool GetToken(const char** ppBegToken, const char** ppEndToken,
                  std::optional<std::string_view> expected = std::nullopt) const;

    // Replaces the model by the sections of the NUL-terminated `text`. On a
    // syntax error the model is left empty and the error's message returned.
    std::optional<std::string> Parse(const char* text);

    // The model as text: "[name]" CR LF, then "key=value" CR LF per entry.
    std::string BuildText() const;

    // Sets the first entry of `key` in `sect` to `value`, or appends one.
    static void SetValue(tSect& sect, std::string_view key, std::string_view value);

    // The first section named `name`, or null.
    tSect* FindSection(std::string_view name);
    const tSect* FindSection(std::string_view name) const;

    const std::vector<tSect>& Sections() const { return m_Sections; }

    // Fills the 24 records at `lines` from the sections line01 to line24 and
    // returns how many of those sections exist. A Mode that no line can have
    // stops the reading: its message is returned in `error` with 0 found.
    int GetIniLines(std::array<tIniLine, kMaxLines>& lines, std::optional<std::string>& error) const;

    // The texts of the sections line01 to line24, as GetIniLines reads
    // them but with any Mode.
    IniLineTexts LineTexts() const;

    // Stores the record's channel name and Mode in its line section, which
    // is appended when the model has none.
    void SetIniLine(const tIniLine& line);

    // Whether the entries that SetIniLine stores for `line` parse back as
    // written. A channel name that is empty or holds CR, TAB, '=', '[', ']'
    // or a leading blank has no spelling in this syntax.
    bool ReadsBack(const tIniLine& line) const;

private:
    // The parse proper; raises Error with the message of the first fault.
    std::vector<tSect> ParseSections(const char* text) const;

    const std::string_view m_SkipChars;
    const std::string_view m_StopChars;
    const std::string_view m_SingleChars;
    // Which of the three sets each byte belongs to (kSkip, kStop, kSingle
    // bits), so that the scan looks a byte up once instead of searching.
    std::array<std::uint8_t, 256> m_CharSets{};
    std::vector<tSect> m_Sections;
};

} // namespace korvane

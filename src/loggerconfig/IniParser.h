#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Access to the logger's configuration file. An object serves one task: it
// reads and parses the whole file afresh for every operation and keeps
// nothing from one operation to the next.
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

    TIniParser();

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

    const std::string_view m_SkipChars;
    const std::string_view m_StopChars;
    const std::string_view m_SingleChars;
    std::vector<tSect> m_Sections;
};

} // namespace korvane

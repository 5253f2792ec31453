/*
 * Reads the logger's configuration text into a model of sections holding key/value entries, writes
 * the model back as text, and maps the sections line01 to line24 onto line records. Parse runs a
 * scanner that looks each byte up in a per-byte set table. GetIniLines and LineTexts then read the
 * model, SetIniLine edits it in place and BuildText renders it. ReadsBack runs one record's
 * section through the same render and parse to tell whether it survives unchanged.
 */
#include "loggerconfig/IniParser.h"

#include "platform/Error.h"
#include "platform/FixedText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace korvane {
namespace {

// These are bits of m_CharSets, and one byte may carry several: CR and TAB are both skipped before
// a token and end a word.
constexpr std::uint8_t kSkip = 1;
constexpr std::uint8_t kStop = 2;
constexpr std::uint8_t kSingle = 4;

std::uint8_t SetsOf(const std::array<std::uint8_t, 256>& sets, char c)
{
    // The cast makes bytes above 127 index 128 to 255 rather than a negative position.
    return sets[static_cast<unsigned char>(c)];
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

// The section that SetIniLine stores for `line`, on its own.
TIniParser::tSect LineSection(const tIniLine& line)
{
    // ChannelName is stored before Mode, and a new section lists them in that order.
    return {LineSectionName(line.Index),
            {{"ChannelName", GetFixedText(line.ChannelName)}, {"Mode", std::string(ModeTextOf(line))}}};
}

} // namespace

TIniParser::TIniParser() : m_SkipChars(" \n\r\t"), m_StopChars("\r\t"), m_SingleChars("=[]")
{
    const std::pair<std::string_view, std::uint8_t> sets[] = {
        {m_SkipChars, kSkip}, {m_StopChars, kStop}, {m_SingleChars, kSingle}};
    for (const auto& [chars, set] : sets)
        for (const char c : chars)
            m_CharSets[static_cast<unsigned char>(c)] |= set;
}

bool TIniParser::GetToken(const char** ppBegToken, const char** ppEndToken,
                          std::optional<std::string_view> expected) const
{
    Require(ppBegToken != nullptr, "ppBegToken");
    Require(ppEndToken != nullptr, "ppEndToken");

    const char* beg = *ppBegToken;
    // NUL is in no set, so the skip stops at the end of the text.
    while (SetsOf(m_CharSets, *beg) & kSkip)
        ++beg;
    *ppBegToken = beg;
    if (*beg == '\0')
        return false;

    const char* end = beg + 1;
    // '=', '[' and ']' are one-byte tokens; a word runs to NUL, CR, TAB or one of them, so spaces
    // inside and after it stay: "Mode =vox" gives the key "Mode ".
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
        // A failed "[" means either the end of the text, where beg stands on the NUL, or some
        // other token where a section must begin.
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
            // A '[' here opens the next section; a stray '=' or ']' is put back too and then fails
            // the "[" test.
            if (SetsOf(m_CharSets, *beg) & kSingle) {
                end = beg; // put it back: it begins the next section (or fails there)
                break;
            }
            tSectData entry{token(), {}};
            if (!next("="))
                throw Error("Bad ini file expression: '=' expected");
            // The value is whatever token follows, so after "ChannelName=" and a line break the
            // next word or sign becomes the value.
            if (!next())
                throw Error("Bad ini file expression: data expected");
            entry.Value = token();
            sect.Data.push_back(std::move(entry));
        }
        sections.push_back(std::move(sect));
    }
}

std::optional<std::string> TIniParser::Parse(const char* text)
{
    Require(text != nullptr, "text");
    // Cleared first, so a throw from ParseSections leaves the model empty rather than holding the
    // previous text.
    m_Sections.clear();
    try {
        m_Sections = ParseSections(text);
        return std::nullopt;
    } catch (const Error& error) {
        return error.what();
    }
}

std::string TIniParser::BuildText() const
{
    std::size_t size = 0;
    for (const tSect& sect : m_Sections) {
        // Worked size: "[line01]" CR LF is the name's 6 bytes plus 4; an entry adds '=' and CR LF,
        // 3 bytes over key and value.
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
    // Only the first entry with the key changes; later duplicates are left as they are.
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

const TIniParser::tSect* TIniParser::FindSection(std::string_view name) const
{
    return const_cast<TIniParser*>(this)->FindSection(name);
}

int TIniParser::GetIniLines(std::array<tIniLine, kMaxLines>& lines, std::optional<std::string>& error) const
{
    try {
        int found = 0;
        for (int i = 0; i < kMaxLines; ++i) {
            tIniLine& line = lines[static_cast<std::size_t>(i)];
            // Index is set for all 24 entries, even where the section is missing; the other fields
            // then keep what the caller passed in.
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
    } catch (const Error& caught) {
        error = caught.what();
        // A Mode that ModeOfText rejects ends the loop; the records filled so far keep their
        // values.
        return 0;
    }
}

IniLineTexts TIniParser::LineTexts() const
{
    IniLineTexts texts;
    for (int i = 0; i < kMaxLines; ++i) {
        const tSect* sect = FindSection(LineSectionName(i));
        if (!sect)
            continue;
        // A section with neither key still yields an entry, with both texts empty.
        IniLineText& text = texts[static_cast<std::size_t>(i)].emplace();
        for (const tSectData& entry : sect->Data) {
            if (entry.Key == "ChannelName")
                text.channel = entry.Value;
            else if (entry.Key == "Mode")
                text.mode = entry.Value;
        }
    }
    return texts;
}

void TIniParser::SetIniLine(const tIniLine& line)
{
    Require(line.Index >= 0 && line.Index < kMaxLines, "line.Index in 0 to 23");
    const tSect values = LineSection(line);
    tSect* sect = FindSection(values.Name);
    if (!sect)
        sect = &m_Sections.emplace_back(tSect{values.Name, {}});
    for (const tSectData& entry : values.Data)
        SetValue(*sect, entry.Key, entry.Value);
}

// The rest of a file came from a parse and reads back already; only the
// entries a record sets can hold what the syntax cannot spell.
bool TIniParser::ReadsBack(const tIniLine& line) const
{
    const tSect sect = LineSection(line);
    std::string text;
    AppendText(text, sect);
    try {
        // Example: the channel name " X" parses as "X" because the leading space is skipped, so
        // the comparison fails. An empty name makes "Mode" the value, and the '=' after it throws,
        // which returns false here.
        return ParseSections(text.c_str()) == std::vector<tSect>{sect};
    } catch (const Error&) {
        return false;
    }
}

} // namespace korvane

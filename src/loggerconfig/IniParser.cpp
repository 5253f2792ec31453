#include "loggerconfig/IniParser.h"

#include "platform/Error.h"
#include "platform/Prompter.h"

#include <algorithm>

namespace korvane {
namespace {

bool IsIn(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos;
}

} // namespace

TIniParser::TIniParser()
    : m_SkipChars(" \n\r\t"), m_StopChars("\r\t"), m_SingleChars("=[]")
{
}

bool TIniParser::GetToken(const char** ppBegToken, const char** ppEndToken,
                          std::optional<std::string_view> expected) const
{
    Require(ppBegToken != nullptr, "ppBegToken");
    Require(ppEndToken != nullptr, "ppEndToken");

    const char* beg = *ppBegToken;
    while (*beg != '\0' && IsIn(m_SkipChars, *beg))
        ++beg;
    *ppBegToken = beg;
    if (*beg == '\0')
        return false;

    const char* end = beg + 1;
    if (!IsIn(m_SingleChars, *beg))
        while (*end != '\0' && !IsIn(m_StopChars, *end) && !IsIn(m_SingleChars, *end))
            ++end;
    *ppEndToken = end;

    return !expected || std::string_view(beg, end) == *expected;
}

std::vector<TIniParser::tSect> TIniParser::ParseSections(const char* text) const
{
    std::vector<tSect> sections;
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
            if (IsIn(m_SingleChars, *beg)) {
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
    std::string text;
    for (const tSect& sect : m_Sections) {
        text += '[';
        text += sect.Name;
        text += "]\r\n";
        for (const tSectData& entry : sect.Data) {
            text += entry.Key;
            text += '=';
            text += entry.Value;
            text += "\r\n";
        }
    }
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

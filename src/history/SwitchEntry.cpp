/*
 * Converts a SwitchEntry to and from one line of JSON with nlohmann::json. EntryJson writes every
 * field in a fixed order, with absent optional texts as null and the cause as its text. ParseEntry
 * reads the same keys back and refuses any line that lacks one or holds a wrong type.
 */
#include "history/SwitchEntry.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace korvane {
namespace {

using json = nlohmann::json;

// One table serves both directions. A cause missing from it is written as "unknown", which
// CauseOfText then does not map, so the entry is refused on reading.
constexpr std::array<std::pair<SwitchCause, std::string_view>, 5> kCauseTexts{{
    {SwitchCause::Schedule, "schedule"},
    {SwitchCause::Suspend, "suspend"},
    {SwitchCause::Command, "command"},
    {SwitchCause::Manual, "manual"},
    {SwitchCause::Outside, "outside"},
}};

std::optional<SwitchCause> CauseOfText(std::string_view text)
{
    for (const auto& [cause, causeText] : kCauseTexts) {
        if (causeText == text)
            return cause;
    }
    return std::nullopt;
}

json TextOrNull(const std::optional<std::string>& text)
{
    return text ? json(*text) : json(nullptr);
}

std::optional<std::string> OptionalText(const json& value)
{
    // A value that is neither null nor a string throws json::exception, which ParseEntry catches.
    return value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
}

} // namespace

std::string_view CauseText(SwitchCause cause)
{
    for (const auto& [known, text] : kCauseTexts) {
        if (known == cause)
            return text;
    }
    return "unknown";
}

std::string EntryJson(const SwitchEntry& entry)
{
    // Fields in the order a reader of the raw file expects them.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["time"] = entry.time;
    object["due"] = TextOrNull(entry.due);
    object["line"] = entry.line;
    object["section"] = entry.section;
    object["channel"] = entry.channel;
    object["mode"] = entry.mode;
    object["previous"] = TextOrNull(entry.previous);
    object["cause"] = std::string(CauseText(entry.cause));
    object["event"] = TextOrNull(entry.event);
    object["by"] = entry.by;
    object["pid"] = entry.pid;
    object["result"] = entry.result;
    // An indent of -1 gives one line. ensure_ascii false keeps non-ASCII text as UTF-8, and the
    // replace handler substitutes invalid bytes instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SwitchEntry> ParseEntry(std::string_view line)
{
    // With exceptions off, malformed JSON yields a discarded value, which is_object rejects.
    const json object = json::parse(line, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    // A missing key (thrown by at) and a wrong type both raise json::exception, so one bad line is
    // skipped without ending the read of the rest.
    try {
        SwitchEntry entry;
        entry.time = object.at("time").get<std::string>();
        entry.due = OptionalText(object.at("due"));
        entry.line = object.at("line").get<int>();
        entry.section = object.at("section").get<std::string>();
        entry.channel = object.at("channel").get<std::string>();
        entry.mode = object.at("mode").get<std::string>();
        entry.previous = OptionalText(object.at("previous"));
        const std::optional<SwitchCause> cause = CauseOfText(object.at("cause").get<std::string>());
        if (!cause)
            return std::nullopt;
        entry.cause = *cause;
        entry.event = OptionalText(object.at("event"));
        entry.by = object.at("by").get<std::string>();
        entry.pid = object.at("pid").get<long>();
        entry.result = object.at("result").get<std::string>();
        return entry;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

} // namespace korvane

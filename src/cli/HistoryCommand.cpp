#include "cli/Commands.h"

#include "cli/Output.h"
#include "history/JournalFollower.h"
#include "history/SwitchJournal.h"
#include "options/Options.h"
#include "platform/UniqueFd.h"
#include "prompter/Prompter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>

namespace korvane {
namespace {

// Whether a file of the history is at `path`. One that is there but cannot be
// read fails: the history must not pass for empty then.
Result<bool> HistoryFileThere(const std::string& path)
{
    if (const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); file)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return Failure{FailureKind::Access, "The switch history cannot be read from " + path + ": " + std::strerror(errno)};
}

// Moments as the history writes them, to the millisecond: such texts sort as
// their moments do.
struct TimeBounds {
    std::string since; // empty: no lower bound
    std::string until; // empty: no upper bound
};

bool Admits(const HistoryFilter& filter, const TimeBounds& bounds, const SwitchEntry& entry)
{
    return (!filter.line || entry.line == *filter.line) && (bounds.since.empty() || entry.time >= bounds.since)
           && (bounds.until.empty() || entry.time <= bounds.until);
}

std::string OrDash(const std::optional<std::string>& text)
{
    return text.value_or("-");
}

} // namespace

int RunHistory(const CommandContext& context, const HistoryFilter& filter)
{
    const std::string path = JournalPathFor(g_Options.m_SchFile);
    bool there = false;
    for (const std::string& file : {RotatedJournalPath(path), path}) {
        const Result<bool> found = HistoryFileThere(file);
        if (!found.Ok()) {
            ShowErrorBox(found.Message());
            return kExitBadFile;
        }
        there = there || found.Value();
    }
    // The JSON on stdout stays a plain empty list: a history not written yet.
    if (!there && !context.json)
        std::fprintf(stderr, "korvanectl: no switch history at %s\n", path.c_str());

    const TimeBounds bounds{filter.since ? MomentText(*filter.since) : "",
                            filter.until ? MomentText(*filter.until) : ""};
    std::vector<std::string> json;
    std::vector<std::vector<std::string>> table{
        {"TIME", "LINE", "SECTION", "CHANNEL", "MODE", "PREVIOUS", "CAUSE", "EVENT", "BY", "RESULT"}};
    for (const SwitchEntry& entry : ReadJournal(path)) {
        if (!Admits(filter, bounds, entry))
            continue;
        if (context.json)
            json.push_back(EntryJson(entry));
        else
            table.push_back({entry.time, std::to_string(entry.line), entry.section, entry.channel, entry.mode,
                             OrDash(entry.previous), std::string(CauseText(entry.cause)), OrDash(entry.event), entry.by,
                             entry.result});
    }
    if (context.json)
        PrintJsonArray(json);
    else
        PrintTable(table);
    return kExitOk;
}

} // namespace korvane

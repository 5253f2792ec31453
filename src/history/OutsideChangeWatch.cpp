/*
 * Notices edits of logger.ini that Korvane did not make by keeping m_Known, the last known text of
 * each line, and comparing the file against it. Look reads the file only when its identity differs
 * from the stored one. Wrote compares the lines the file held just before a write, then takes the
 * written lines as known. Before each comparison FollowJournal applies the switches that other
 * Korvane processes logged, so their writes do not show as outside changes. Compare records each
 * difference in m_Changed, which ChangedOutside reports until a Korvane write or a journal entry
 * of another cause clears that line.
 */
#include "history/OutsideChangeWatch.h"

#include <unistd.h>

namespace korvane {

SwitchEntry EntryOf(const OutsideChange& change, SerialDateTime found, std::string_view by)
{
    SwitchEntry entry;
    entry.time = MomentText(found);
    // Entries count lines from 1, while indices count from 0.
    entry.line = change.index + 1;
    entry.section = LineSectionName(change.index);
    if (change.now) {
        entry.channel = change.now->channel;
        entry.mode = change.now->mode;
    }
    if (change.previous)
        entry.previous = change.previous->mode;
    entry.cause = SwitchCause::Outside;
    entry.by = by;
    entry.pid = static_cast<long>(::getpid());
    return entry;
}

OutsideChangeWatch::OutsideChangeWatch(const std::string& journalPath) : m_Journal(journalPath)
{
    m_Journal.SkipToEnd();
}

void OutsideChangeWatch::Rebase(const IniLinesRead& read, const std::string& path)
{
    m_Journal.SkipToEnd();
    m_Known = read.document.LineTexts();
    m_Identity = read.identity;
    m_Changed = {};
    m_Watched = path;
}

void OutsideChangeWatch::FollowJournalAt(const std::string& journalPath)
{
    m_Journal = JournalFollower(journalPath);
    m_Journal.SkipToEnd();
}

std::vector<OutsideChange> OutsideChangeWatch::Wrote(const IniLinesWritten& written, const std::string& path)
{
    if (written.written.empty())
        return {};
    std::vector<OutsideChange> changes;
    if (m_Watched == path) {
        FollowJournal();
        changes = Compare(written.before);
    } else {
        // For another file, the lines it held before the write become the baseline, so nothing is
        // reported for it.
        m_Journal.SkipToEnd();
        m_Known = written.before;
        m_Changed = {};
        m_Watched = path;
    }
    for (const tIniLine& line : written.written) {
        const auto index = static_cast<std::size_t>(line.Index);
        // line.Index must lie below kMaxLines, since m_Known and m_Changed are indexed without a
        // check.
        m_Known[index] = TextOf(line);
        m_Changed[index].reset();
    }
    m_Identity = written.identity;
    return changes;
}

std::vector<OutsideChange> OutsideChangeWatch::Look(LoggerIniFile& ini)
{
    if (IdentityOf(ini.FileName()) == m_Identity)
        return {};
    // Another access (a write of korvanectl, say) ends within milliseconds;
    // the tick does not wait for it.
    const NamedMutexLock access(ini.FileAccess(), std::chrono::milliseconds(0));
    if (!access.Owns())
        return {};
    const Result<IniLinesRead> read = ini.ReadIniLines();
    if (read.FailedToAccess())
        return {};
    // A file that does not parse holds no lines to compare; it is looked at
    // again once it changes.
    m_Identity = read->identity;
    if (!read.Ok())
        return {};
    // Lines of a file not watched before are taken as they are.
    if (m_Watched != ini.FileName()) {
        Rebase(read.Value(), ini.FileName());
        return {};
    }
    FollowJournal();
    return Compare(read->document.LineTexts());
}

void OutsideChangeWatch::FollowJournal()
{
    const long self = static_cast<long>(::getpid());
    for (const SwitchEntry& entry : m_Journal.ReadNew()) {
        // Entries of this process are skipped, and so are failed switches and line numbers outside
        // 1 to kMaxLines, which would index past m_Known.
        if (entry.pid == self || !entry.Written() || entry.line < 1 || entry.line > kMaxLines)
            continue;
        const auto index = static_cast<std::size_t>(entry.line - 1);
        m_Known[index] = IniLineText{entry.mode, entry.channel};
        // An entry of cause Outside logged by another process updates the known text but leaves
        // this line's recorded change as it was.
        if (entry.cause != SwitchCause::Outside)
            m_Changed[index].reset();
    }
}

std::vector<OutsideChange> OutsideChangeWatch::Compare(const IniLineTexts& file)
{
    std::vector<OutsideChange> changes;
    for (int index = 0; index < kMaxLines; ++index) {
        const auto slot = static_cast<std::size_t>(index);
        // A line that reads "On" while the known text is "Off" yields a change with now "On" and
        // previous "Off". m_Known then takes "On", so the next Compare does not report it again.
        if (file[slot] == m_Known[slot])
            continue;
        OutsideChange change{index, file[slot], m_Known[slot]};
        m_Known[slot] = file[slot];
        m_Changed[slot] = change;
        changes.push_back(std::move(change));
    }
    return changes;
}

std::vector<OutsideChange> OutsideChangeWatch::ChangedOutside() const
{
    std::vector<OutsideChange> changed;
    for (const auto& change : m_Changed) {
        if (change)
            changed.push_back(*change);
    }
    return changed;
}

} // namespace korvane

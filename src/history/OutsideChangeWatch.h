#pragma once

#include "history/JournalFollower.h"
#include "loggerconfig/LoggerIniFile.h"
#include "platform/DateTime.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// A line of logger.ini that something other than Korvane changed.
struct OutsideChange {
    int index = 0;                       // 0 to 23
    std::optional<IniLineText> now;      // nothing when its section is gone
    std::optional<IniLineText> previous; // as Korvane last wrote or read it
};

// The switch history's entry of `change`, found at `found` by this process,
// the program `by`. A line whose section is gone has the mode "".
SwitchEntry EntryOf(const OutsideChange& change, SerialDateTime found, std::string_view by);

// Notices the changes of logger.ini that no Korvane process made. It knows
// each line as Korvane last wrote it, or as the program first read it, and
// the identity of the file it last read or wrote. Looking costs one stat()
// while that identity holds; only a changed file is read, and each change is
// reported once. Lines that another Korvane process wrote (korvanectl
// set-line, another copy) are known from the switch history, whose entries
// those processes append while they still hold logger.ini's lock.
class OutsideChangeWatch {
public:
    explicit OutsideChangeWatch(const std::string& journalPath);

    // Takes the lines of `read`, a read of the file at `path`, as Korvane's
    // own: the start, or another file.
    void Rebase(const IniLinesRead& read, const std::string& path);
    // Follows the switch history at `journalPath` from its end on: the
    // schedule file moved.
    void FollowJournalAt(const std::string& journalPath);
    // Takes the lines this process wrote to the file at `path`. A line that
    // the file held otherwise just before the write was changed outside since
    // the last look: those changes are returned. A write to another file than
    // the one watched (the user browsed for it) starts watching that one.
    std::vector<OutsideChange> Wrote(const IniLinesWritten& written, const std::string& path);
    // Reads `ini` when it changed since the last read or write, and returns
    // the lines changed outside. A file that another access holds, or that
    // cannot be read, is looked at again next time; until one read succeeds
    // (by Rebase or here), the first lines read are taken as Korvane's.
    std::vector<OutsideChange> Look(LoggerIniFile& ini);

    // The lines changed outside and not written by Korvane since, as the
    // file holds them.
    std::vector<OutsideChange> ChangedOutside() const;
    // Every line as Korvane knows the file holds it.
    const IniLineTexts& Known() const { return m_Known; }

private:
    // Takes the switches that other Korvane processes wrote since the last time.
    void FollowJournal();
    std::vector<OutsideChange> Compare(const IniLineTexts& file);

    JournalFollower m_Journal;
    std::optional<std::string> m_Watched; // the file whose lines are known
    IniLineTexts m_Known;
    FileIdentity m_Identity;
    std::array<std::optional<OutsideChange>, kMaxLines> m_Changed{};
};

} // namespace korvane

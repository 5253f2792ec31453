#pragma once

#include "history/SwitchEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// Reads the switch history as it grows: each call returns the entries
// appended since the previous one, in the order they were appended, across
// a rotation. The first call returns the whole history, the rotated file's
// entries first. Only whole lines are read: one still being appended is
// read by the next call. Lines that are not entries are skipped.
class JournalFollower {
public:
    explicit JournalFollower(std::string path);

    std::vector<SwitchEntry> ReadNew();
    // Takes the history as read up to now, without its entries.
    void SkipToEnd();

    const std::string& Path() const { return m_Path; }

private:
    struct Position {
        bool known = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        std::uint64_t offset = 0;
    };

    // Reads the whole lines of `path` from `position` on, if the path still
    // names the file of `position` (or any file, for a new position).
    void ReadFrom(const std::string& path, Position& position, std::vector<SwitchEntry>* entries) const;

    std::string m_Path;
    Position m_Read;     // the file last read, and how far
    bool m_First = true; // nothing read yet
};

// The whole history of the journal at `path`, in the order appended.
std::vector<SwitchEntry> ReadJournal(const std::string& path);

} // namespace korvane

#pragma once

#include "history/SwitchEntry.h"
#include "platform/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace korvane {

// The switch history of a schedule: "history.jsonl" in the folder of its
// schedule file.
std::string JournalPathFor(const std::string& scheduleFile);

// The older file that a rotation keeps: the journal's path with ".1".
std::string RotatedJournalPath(const std::string& journalPath);

// Past this size the journal is rotated before the next append.
inline constexpr std::uint64_t kJournalRotateBytes = 10 * 1024 * 1024;

// Appends switches to the journal, one JSON object per line. Every append
// holds an exclusive flock on the file for the few microseconds it takes, so
// that entries of several processes never tear and a rotation never loses
// one: a process that waited for the lock while another rotated finds the
// path naming a new file, and appends there. A journal past the rotation
// size is renamed to its ".1" (replacing the older one) and begun afresh.
//
// The entries are written with one write() and not synced: an append costs
// a switch some microseconds, never a disk's flush.
class SwitchJournal {
public:
    explicit SwitchJournal(std::string path, std::uint64_t rotateBytes = kJournalRotateBytes);

    // Appends `entries` in one write. Fails with the message to report when
    // the file cannot be opened, locked within a short wait, or written.
    Result<> Append(std::span<const SwitchEntry> entries);

    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::uint64_t m_RotateBytes;
};

} // namespace korvane

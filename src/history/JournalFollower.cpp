/*
 * Follows a journal of one entry per line by remembering, in one Position, which file was read
 * (device and inode) and the byte offset just past its last complete line. ReadNew checks whether
 * the path still names that file. If it does not, ReadNew first finishes the rotated ".1" file
 * when that is the file last read, or takes it whole on the first call, and then reads the new
 * file from its start. ReadFrom does every read and advances the offset only past the last
 * newline. SkipToEnd makes the same read without collecting entries, so later calls return only
 * what is appended afterwards.
 */
#include "history/JournalFollower.h"

#include "history/SwitchJournal.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace korvane {

JournalFollower::JournalFollower(std::string path) : m_Path(std::move(path)) {}

void JournalFollower::ReadFrom(const std::string& path, Position& position, std::vector<SwitchEntry>* entries) const
{
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file || ::fstat(file.Get(), &status) != 0)
        return;
    // An unknown position, or another device or inode, restarts at offset 0 of the file just
    // opened.
    const bool sameFile = position.known && position.device == status.st_dev && position.inode == status.st_ino;
    if (!sameFile)
        position = Position{true, status.st_dev, status.st_ino, 0};
    // A file cut shorter than what was read is read again from its start.
    if (static_cast<std::uint64_t>(status.st_size) < position.offset)
        position.offset = 0;
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    if (size == position.offset)
        return;
    std::string text(size - position.offset, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t read = ::pread(file.Get(), text.data() + got, text.size() - got,
                                     static_cast<off_t>(position.offset + got));
        // A read error or an early end of file stops the loop, and only the bytes already got are
        // used.
        if (read <= 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    text.resize(got);
    // Bytes after the last newline belong to a line still being appended. For "a\nb" the offset
    // advances by 2 and leaves "b" for the next call.
    const std::size_t whole = text.rfind('\n');
    if (whole == std::string::npos)
        return;
    position.offset += whole + 1;
    if (!entries)
        return;
    std::string_view rest(text.data(), whole + 1);
    while (!rest.empty()) {
        // rest always ends with a newline here, so find never returns npos.
        const std::size_t end = rest.find('\n');
        if (auto entry = ParseEntry(rest.substr(0, end)))
            entries->push_back(std::move(*entry));
        rest.remove_prefix(end + 1);
    }
}

std::vector<SwitchEntry> JournalFollower::ReadNew()
{
    std::vector<SwitchEntry> entries;
    struct stat named {};
    const bool exists = ::stat(m_Path.c_str(), &named) == 0;
    const bool moved = !exists || !m_Read.known || named.st_dev != m_Read.device || named.st_ino != m_Read.inode;
    if (moved) {
        // The file read so far has become the rotated one: its rest comes
        // first. A first read takes the rotated file whole.
        const std::string rotated = RotatedJournalPath(m_Path);
        struct stat older {};
        // Once something has been read, a rotated file that is not the one last read is skipped.
        if ((m_First || m_Read.known) && ::stat(rotated.c_str(), &older) == 0
            && (m_First || (older.st_dev == m_Read.device && older.st_ino == m_Read.inode))) {
            ReadFrom(rotated, m_Read, &entries);
        }
        m_First = false;
        if (!exists)
            return entries;
        // A cleared position makes ReadFrom take the newly named file from offset 0.
        m_Read = Position{};
    }
    m_First = false;
    ReadFrom(m_Path, m_Read, &entries);
    return entries;
}

void JournalFollower::SkipToEnd()
{
    m_First = false;
    m_Read = Position{};
    ReadFrom(m_Path, m_Read, nullptr);
}

std::vector<SwitchEntry> ReadJournal(const std::string& path)
{
    return JournalFollower(path).ReadNew();
}

} // namespace korvane

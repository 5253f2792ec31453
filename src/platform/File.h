#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Whole-file reads and writes. Failures come back as a status with the errno
// behind it; each caller turns them into its own messages.

enum class ReadStatus {
    Ok,
    OpenFailed, // missing, not accessible, or not a regular file
    WrongSize,  // the size differs from the one required
    NoMemory,   // no buffer for the file's size
    ReadFailed, // opened, but the read failed, or the file changed its size while it was read
};

struct FileReadResult {
    ReadStatus status = ReadStatus::OpenFailed;
    int error = 0;    // errno of the failure; 0 when the file's size changed
    std::string data; // the whole file; data.c_str() has a NUL behind it
};

// Opens the existing regular file `path`, takes its size and reads it in one
// go. With `requiredSize`, a file of any other size gives WrongSize and is
// not read.
FileReadResult ReadWholeFile(const std::string& path,
                             std::optional<std::size_t> requiredSize = std::nullopt);

enum class WriteStatus {
    Ok,
    CreateFailed, // nothing could be created or opened: the old file is untouched
    WriteFailed,  // writing, syncing or renaming failed
};

struct FileWriteResult {
    WriteStatus status = WriteStatus::Ok;
    int error = 0;
};

// Replaces the content of `path` with `data` so that a crash or a full disk
// never leaves it truncated: the data goes to a new file in the same folder
// (with the old file's permission bits), is synced, renamed over the old
// file, and the folder is synced. A symbolic link is followed, so its target
// is replaced and the link stays. Where the folder cannot take a new file, or
// replacing would change the file's owner or break its hard links, the file
// is truncated and written in place instead. No temporary file is left
// behind on any failure; one that a killed writer left is removed by the
// next replace of the same file.
//
// A write failure can be provoked in a child process with
// setrlimit(RLIMIT_FSIZE) and SIGXFSZ ignored.
FileWriteResult ReplaceFileDurably(const std::string& path, std::string_view data);

// Replaces `path` with `data` by a rename only, so that a reader sees the old
// content or the new, never a part of either: for a file that is written
// again and again for other programs to read. It is never written in place;
// where its folder cannot take a new file, the replace fails and the old
// file stays. Nothing is synced: after a crash the file may hold an older
// version, or nothing, until its writer writes it again. A symbolic link is
// followed. A temporary file that a killed writer left is removed by the
// next replace of the same file.
FileWriteResult ReplaceFileAtomically(const std::string& path, std::string_view data);

// What tells one version of a file from another without reading it: which
// file the path names, its size and its last change. A file that does not
// exist has an identity too, equal to that of any other missing file.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (a link is followed).
FileIdentity IdentityOf(const std::string& path);

} // namespace korvane

#pragma once

#include "loggerconfig/IniLine.h"
#include "loggerconfig/IniParser.h"
#include "platform/Error.h"
#include "platform/File.h"
#include "platform/NamedMutex.h"

#include <array>
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace korvane {

// The line table as one read of logger.ini found it.
struct IniLinesRead {
    std::array<tIniLine, kMaxLines> lines{}; // every entry the record's default where no section is
    int found = 0;                           // line sections that exist; 0 after a failure
    TIniParser document;                     // the file's model; empty when it did not parse
    // The text holds a NUL byte: the model covers only the text before it,
    // and every write is refused.
    bool holdsNul = false;
    FileIdentity identity; // of the file as it was read
};

// What one rewrite of logger.ini stored.
struct IniLinesWritten {
    std::vector<tIniLine> written;     // the records now in the file, in their order
    std::vector<std::string> refusals; // the messages of records left out, the file kept
    IniLineTexts before;               // every line as the file held it just before; none when it did not parse
    FileIdentity identity;             // of the file once written

    // The refusal of line `index`'s record: every refusal names the lines it
    // left out. Empty when the record was not refused.
    std::string RefusalOf(int index) const;
};

// The logger's configuration file. Every access holds the mutex
// "Korvane::m_hIniFileAccess", reads and parses the whole file afresh and
// keeps nothing from one access to the next. A file that is away, or that
// another program rewrites while it is read, is tried again up to 50 times.
//
// An access that cannot lock, read or replace the file fails with
// FailureKind::Access; what to do then (ask for another file, try at the next
// tick, end) is the caller's. Nothing here shows anything.
class LoggerIniFile {
public:
    // Called between two tries while the file is away: lets the program
    // handle its events, and returns whether to go on trying.
    using BetweenTries = std::function<bool()>;

    explicit LoggerIniFile(std::string path, BetweenTries betweenTries = {});

    // The 24 line records. A file that does not parse, or whose Mode no line
    // can have, fails with FailureKind::Content and that message; the value
    // then holds the model as far as it was read, and no line.
    Result<IniLinesRead> ReadIniLines();

    // Stores the records that `currentLines` gives once the file has been
    // read (so that a write that had to wait stores the lines' state at the
    // moment of writing), in one rewrite and in their order: a later record
    // of a line wins. A file that does not parse or holds a NUL byte is left
    // untouched; so is a record whose channel name would not read back as
    // written. Each such refusal is returned with its message.
    Result<IniLinesWritten> WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines);
    Result<IniLinesWritten> WriteIniLines(std::span<const tIniLine> lines);

    const std::string& FileName() const { return m_FileName; }

    // The mutex of every access. Holding it around several accesses makes
    // them one: the accesses pass it at once, other processes wait.
    NamedMutex& FileAccess() { return m_hIniFileAccess; }

private:
    // The file's content, after up to 50 tries to read it.
    Result<std::string> ReadFileText() const;
    Result<IniLinesWritten> Compose(const std::string& fileText, std::vector<tIniLine> lines,
                                    std::string& newText) const;

    std::string m_FileName;
    BetweenTries m_BetweenTries;
    NamedMutex m_hIniFileAccess;
};

// How the two accesses fail when the file cannot be reached.
inline constexpr const char* kIniReadingError = "Ini file reading error";
inline constexpr const char* kIniWritingError = "Ini file writing error";

// Replaces the pause between two tries to open the configuration file,
// 100 ms, for its lifetime (tests).
class ScopedIniRetryPause {
public:
    explicit ScopedIniRetryPause(std::chrono::milliseconds pause);
    ~ScopedIniRetryPause();
    ScopedIniRetryPause(const ScopedIniRetryPause&) = delete;
    ScopedIniRetryPause& operator=(const ScopedIniRetryPause&) = delete;

private:
    std::chrono::milliseconds m_Previous;
};

} // namespace korvane

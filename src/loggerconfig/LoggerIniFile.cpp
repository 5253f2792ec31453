#include "loggerconfig/LoggerIniFile.h"

#include "platform/File.h"
#include "platform/FixedText.h"

#include <thread>
#include <utility>

namespace korvane {
namespace {

constexpr int kOpenTries = 50;

std::chrono::milliseconds g_RetryPause{100};

// How a refusal names a record that was not written, e.g. "line05 was not
// switched to vox".
std::string NotSwitchedText(int index)
{
    return LineSectionName(index) + " was not switched";
}

std::string NotSwitchedText(const tIniLine& line)
{
    return NotSwitchedText(line.Index) + " to " + std::string(ModeTextOf(line));
}

Failure Unreachable(const char* message)
{
    return {FailureKind::Access, message};
}

} // namespace

std::string IniLinesWritten::RefusalOf(int index) const
{
    const std::string named = NotSwitchedText(index);
    for (const std::string& refusal : refusals) {
        if (refusal.find(named) != std::string::npos)
            return refusal;
    }
    return {};
}

ScopedIniRetryPause::ScopedIniRetryPause(std::chrono::milliseconds pause) : m_Previous(g_RetryPause)
{
    g_RetryPause = pause;
}

ScopedIniRetryPause::~ScopedIniRetryPause()
{
    g_RetryPause = m_Previous;
}

LoggerIniFile::LoggerIniFile(std::string path, BetweenTries betweenTries)
    : m_FileName(std::move(path)), m_BetweenTries(std::move(betweenTries)),
      m_hIniFileAccess("Korvane::m_hIniFileAccess")
{
}

Result<IniLinesRead> LoggerIniFile::ReadIniLines()
{
    const NamedMutexLock lock(m_hIniFileAccess);
    if (!lock.Owns())
        return Unreachable(kIniReadingError);
    // Taken before the read: a change made while it reads shows as a change
    // of identity the next time it is looked at.
    const FileIdentity identity = IdentityOf(m_FileName);
    Result<std::string> text = ReadFileText();
    if (!text.Ok())
        return Unreachable(kIniReadingError);

    IniLinesRead read;
    read.identity = identity;
    read.holdsNul = text->find('\0') != std::string::npos;
    // A file that does not parse leaves an empty model: no line is found.
    std::optional<std::string> error = read.document.Parse(text->c_str());
    std::optional<std::string> modeError;
    read.found = read.document.GetIniLines(read.lines, modeError);
    error = error ? error : modeError;
    if (error)
        return {std::move(read), Failure{FailureKind::Content, *error}};
    return read;
}

Result<IniLinesWritten> LoggerIniFile::WriteIniLines(std::span<const tIniLine> lines)
{
    return WriteIniLines([lines] { return std::vector<tIniLine>(lines.begin(), lines.end()); });
}

Result<IniLinesWritten> LoggerIniFile::WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines)
{
    const NamedMutexLock lock(m_hIniFileAccess);
    if (!lock.Owns())
        return Unreachable(kIniWritingError);
    const Result<std::string> fileText = ReadFileText();
    if (!fileText.Ok())
        return Unreachable(kIniWritingError);
    std::string newText;
    Result<IniLinesWritten> composed = Compose(fileText.Value(), currentLines(), newText);
    if (!composed->written.empty() && ReplaceFileDurably(m_FileName, newText).status != WriteStatus::Ok)
        return Unreachable(kIniWritingError);
    composed->identity = IdentityOf(m_FileName);
    return composed;
}

Result<std::string> LoggerIniFile::ReadFileText() const
{
    for (int tries = 0; tries < kOpenTries; ++tries) {
        FileReadResult file = ReadWholeFile(m_FileName);
        if (file.status == ReadStatus::Ok)
            return std::move(file.data);
        // A file that is away, or that another program rewrites in place
        // while it is read, is worth another try; any other failure is not.
        const bool sizeChanged = file.status == ReadStatus::ReadFailed && file.error == 0;
        if (file.status != ReadStatus::OpenFailed && !sizeChanged)
            break;
        if (m_BetweenTries && !m_BetweenTries())
            break;
        std::this_thread::sleep_for(g_RetryPause);
    }
    return Unreachable(kIniReadingError);
}

// Writing a model that lost part of the file would replace the logger's
// configuration with less than it had, so such a write is refused with one
// message and the file stays as it is.
Result<IniLinesWritten> LoggerIniFile::Compose(const std::string& fileText, std::vector<tIniLine> lines,
                                               std::string& newText) const
{
    IniLinesWritten outcome;
    if (lines.empty())
        return outcome;
    std::string notSwitched;
    for (const tIniLine& line : lines)
        notSwitched += (notSwitched.empty() ? "; " : ", ") + NotSwitchedText(line);
    if (fileText.find('\0') != std::string::npos) {
        outcome.refusals.push_back("Ini file error: " + m_FileName + " holds a NUL byte" + notSwitched);
        return outcome;
    }
    TIniParser document;
    if (const auto error = document.Parse(fileText.c_str())) {
        outcome.refusals.push_back("Ini file error: " + m_FileName + " does not parse (" + *error + ")"
                                   + notSwitched);
        return outcome;
    }
    outcome.before = document.LineTexts();
    for (const tIniLine& line : lines) {
        if (line.Index < 0 || line.Index >= kMaxLines) {
            outcome.refusals.push_back("Assertion failed: line.Index in 0 to 23");
            continue;
        }
        if (!document.ReadsBack(line)) {
            outcome.refusals.push_back("Ini file error: the channel name \"" + GetFixedText(line.ChannelName)
                                       + "\" cannot be stored in " + m_FileName + "; " + NotSwitchedText(line));
            continue;
        }
        document.SetIniLine(line);
        outcome.written.push_back(line);
    }
    if (!outcome.written.empty())
        newText = document.BuildText();
    return outcome;
}

} // namespace korvane

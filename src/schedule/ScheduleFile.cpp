/*
 * Reads and writes the schedule file as a flat run of fixed-size event records, each access
 * holding the named mutex for its whole length. Reading loads the whole file, rejects a length
 * that is not a whole number of records, and turns each record into an event with no line
 * recording. Writing gathers the images of the events into one buffer and hands it to a durable
 * replace. Failures, out-of-memory included, come back as a kind and a message. The naming helpers
 * add a counter suffix until the caller's test finds the name free.
 */
#include "schedule/ScheduleFile.h"

#include "platform/Error.h"
#include "platform/File.h"
#include "platform/NamedMutex.h"

#include <new>
#include <span>
#include <unordered_set>

namespace korvane {
namespace {

constexpr std::size_t kRecordSize = TSchEvent::kImageSize;

Failure Fault(FailureKind kind, const char* message)
{
    return {kind, message};
}

} // namespace

Result<std::optional<SchEvents>> ReadScheduleFile(const std::string& path, NamedMutex& mutex)
{
    const NamedMutexLock lock(mutex);
    if (!lock.Owns())
        return Fault(FailureKind::Access, "Error opening schedule file");
    const FileReadResult file = ReadWholeFile(path);
    switch (file.status) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::OpenFailed:
        // A file that cannot be opened is no error: the result is an empty optional rather than a
        // failure.
        return std::optional<SchEvents>();
    case ReadStatus::NoMemory:
        return Fault(FailureKind::Access, "Error memory allocation");
    case ReadStatus::WrongSize:
    case ReadStatus::ReadFailed:
        return Fault(FailureKind::Content, "Bad schedule file format");
    }
    // A 3105-byte file (two records and one byte) is rejected whole rather than read as two
    // events; an empty file gives an empty list.
    if (file.data.size() % kRecordSize != 0)
        return Fault(FailureKind::Content, "Bad schedule file format");

    // A failed allocation by the reserve, by push_back or by make_unique all end in the same
    // message.
    try {
        SchEvents events;
        events.reserve(file.data.size() / kRecordSize);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data.data());
        for (std::size_t offset = 0; offset < file.data.size(); offset += kRecordSize)
            events.push_back(std::make_unique<TSchEvent>(
                TSchEvent::FromFileRecord(std::span<const std::uint8_t, kRecordSize>(bytes + offset, kRecordSize))));
        return std::optional(std::move(events));
    } catch (const std::bad_alloc&) {
        return Fault(FailureKind::Access, "Error memory allocation");
    }
}

Result<> WriteScheduleFile(const std::string& path, NamedMutex& mutex, const std::vector<const TSchEvent*>& events)
{
    const NamedMutexLock lock(mutex);
    if (!lock.Owns())
        return Fault(FailureKind::Access, "Error opening schedule file");
    std::string buffer;
    try {
        // After this reserve, the appends below fit in the capacity already held.
        buffer.reserve(events.size() * kRecordSize);
    } catch (const std::bad_alloc&) {
        return Fault(FailureKind::Access, "Error memory allocation");
    }
    for (const TSchEvent* event : events) {
        const TSchEvent::Image image = event->ToImage();
        buffer.append(reinterpret_cast<const char*>(image.data()), image.size());
    }
    switch (ReplaceFileDurably(path, buffer).status) {
    case WriteStatus::Ok:
        return {};
    case WriteStatus::CreateFailed:
        return Fault(FailureKind::Access, "Error creating schedule file");
    case WriteStatus::WriteFailed:
        return Fault(FailureKind::Access, "Error writing data schedule file");
    }
    // Reached only for a status outside the three handled above.
    AssertionFailed("a write ends Ok, CreateFailed or WriteFailed");
}

// Collects plain pointers to the events; the caller's vector keeps ownership.
Result<> WriteScheduleFile(const std::string& path, NamedMutex& mutex, const SchEvents& events)
{
    std::vector<const TSchEvent*> records;
    records.reserve(events.size());
    for (const auto& event : events)
        records.push_back(event.get());
    return WriteScheduleFile(path, mutex, records);
}

std::string CheckSchName(const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    std::string candidate = name;
    // With "Log" and "Log 1" taken, the loop tries "Log 1", then "Log 2" and returns it.
    for (int counter = 1; taken(candidate); ++counter)
        candidate = name + ' ' + std::to_string(counter);
    return candidate;
}

void MakeSchNamesUnique(const SchEvents& events)
{
    // Seeded with the empty string, so an event with an empty name becomes " 1".
    std::unordered_set<std::string> names{std::string()};
    for (const auto& event : events) {
        SetFixedText(event->Name,
                     CheckSchName(GetFixedText(event->Name), [&](const std::string& n) { return names.contains(n); }));
        names.insert(GetFixedText(event->Name));
    }
}

} // namespace korvane

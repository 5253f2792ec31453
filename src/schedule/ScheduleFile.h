#pragma once

#include "platform/Error.h"
#include "schedule/SchEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class NamedMutex;

// The name of the mutex that guards the schedule file in every process.
inline constexpr const char* kSchFileMutexName = "Korvane::m_hSchFileAccess";

// data.sch: nothing but event records of TSchEvent::kImageSize bytes, one
// after the other. Both operations hold `mutex` for the whole access and
// fail with the message to show.

using SchEvents = std::vector<std::unique_ptr<TSchEvent>>;

// The events of the file, in file order, none of them recording yet; nothing
// when the file cannot be opened (as a rule, when it does not exist).
Result<std::optional<SchEvents>> ReadScheduleFile(const std::string& path, NamedMutex& mutex);

// Replaces the file with the records of `events`, in their order. The old
// file stays whole until the new one is complete on disk.
Result<> WriteScheduleFile(const std::string& path, NamedMutex& mutex, const std::vector<const TSchEvent*>& events);
Result<> WriteScheduleFile(const std::string& path, NamedMutex& mutex, const SchEvents& events);

// `name` itself when `taken` says it is free, else `name`, a space and the
// first counter from 1 up that is free.
std::string CheckSchName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// Names the events as the list does when it takes them in, in their order:
// each gets a name that no event before it holds. An empty name counts as
// taken (the new row's own caption is empty), and the stored name is cut to
// its field, so a suffix that the cut removes leaves the clash.
void MakeSchNamesUnique(const SchEvents& events);

} // namespace korvane

#pragma once

#include "schedule/SchEvent.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class NamedMutex;

// data.sch: nothing but event records of TSchEvent::kImageSize bytes, one
// after the other. Both operations hold `mutex` for the whole access and
// raise Error with the message to show.

// The events of the file, in file order, none of them recording yet; nothing
// when the file cannot be opened (as a rule, when it does not exist).
std::optional<std::vector<std::unique_ptr<TSchEvent>>> ReadScheduleFile(const std::string& path,
                                                                       NamedMutex& mutex);

// Replaces the file with the records of `events`, in their order. The old
// file stays whole until the new one is complete on disk.
void WriteScheduleFile(const std::string& path, NamedMutex& mutex, const std::vector<const TSchEvent*>& events);

} // namespace korvane

#pragma once

#include "preview/PreviewKeeper.h"
#include "schedule/DateTimeFormat.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// The events of a preview that fight with another event over their line
// (both record at once, or one tick starts the one and stops the other,
// which comes later in the list), by the address that identifies their row,
// each with one line per clash: the other event, the line and the moments
// in `format`.
using OverlapWarnings = std::unordered_map<const void*, std::vector<std::string>>;

OverlapWarnings FindOverlapWarnings(const PreviewKeeper& keeper, const DateTimeFormat& format);

} // namespace korvane

#pragma once

#include "preview/PreviewKeeper.h"
#include "schedule/DateTimeFormat.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// The events of a preview that record at the same time as another event on
// their line, by the address that identifies their row, each with one line
// per overlap: the other event, the line and the moments in `format`.
using OverlapWarnings = std::unordered_map<const void*, std::vector<std::string>>;

OverlapWarnings FindOverlapWarnings(const PreviewKeeper& keeper, const DateTimeFormat& format);

} // namespace korvane

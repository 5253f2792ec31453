// data.sch on any bytes: the loader takes every whole record, and every loaded
// event, damaged or not, is evaluated and shown at moments from the input
// without a crash. A damaged event never switches its line on; a sound one
// records exactly while it is active and stamps LastEvent only on a switch-on.
#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "schedule/ScheduleFile.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using namespace korvane;
using namespace korvane::fuzz;

namespace {

constexpr std::size_t kRecord = TSchEvent::kImageSize;
constexpr std::size_t kMaxMoments = 16;
constexpr double kMillisecond = 1.0 / 86400000;

const DateTimeFormat kFormat{"dd.MM.yyyy", "HH:mm:ss"};

// The moments an event is judged at: those the input adds behind its
// records, and each date-time the event holds, with a millisecond either
// side, where runs begin and end.
std::vector<SerialDateTime> Moments(const TSchEvent& event, const std::vector<SerialDateTime>& extra)
{
    std::vector<SerialDateTime> moments = extra;
    for (const double at : {event.Schedules[1].Start, event.Schedules[2].Start, event.EndDate,
                            event.EndDate + event.EndTime, event.LastEvent})
        for (const double step : {-kMillisecond, 0.0, kMillisecond})
            moments.push_back(at + step);
    return moments;
}

void CheckTexts(const TSchEvent& event, const tIniLine* line, ManualClock& clock)
{
    Check(event.StatusText() == (line && line->Recording ? "Recording" : "Idle"), "the status shows the line's state");
    Check(event.ChannelText().size() <= 50, "the channel text stays within its field");
    Check(event.LastEventText(kFormat) == "Never" ? event.LastEvent == 0 : event.LastEvent != 0,
          "\"Never\" under Last Event means never switched on");
    const bool none = event.GetEventTime(clock.Now(), true) == 0;
    Check((event.NextEventText(kFormat, clock.Now()) == "Never") == none, "\"Never\" under Next Event means no next occurrence");
}

void Evaluate(TSchEvent& event, const std::vector<SerialDateTime>& extra)
{
    ManualClock clock;
    const ScopedClock scope(clock);
    const bool damaged = event.Defect().has_value();
    for (const SerialDateTime now : Moments(event, extra)) {
        clock.Set(now);
        const SerialDateTime current = event.GetEventTime(now, false);
        const SerialDateTime next = event.GetEventTime(now, true);
        const bool active = event.IsActive(now);
        Check(current == 0 || InCalendarRange(current), "a current occurrence is a date the program can show");
        Check(next == 0 || InCalendarRange(next), "a next occurrence is a date the program can show");
        Check(!active || current != 0, "an event is active only in an occurrence");
        Check(!damaged || (current == 0 && next == 0 && !active), "a damaged event has no occurrence");

        const tIniLine* line = event.DrivenLine();
        const bool was = line && line->Recording;
        const SerialDateTime lastEvent = event.LastEvent;
        const bool changed = event.UpdateState(false, clock.Now());
        const bool is = line && line->Recording;
        Check(changed == (was != is), "UpdateState reports exactly a change of the line");
        Check(is == (line && active), "the line records exactly while the event is active");
        Check(std::bit_cast<std::uint64_t>(event.LastEvent)
                  == std::bit_cast<std::uint64_t>(!was && is ? now : lastEvent),
              "LastEvent is stamped on a switch-on and only then");
        CheckTexts(event, line, clock);
    }
    const tIniLine* line = event.DrivenLine();
    const bool was = line && line->Recording;
    Check(event.UpdateState(true, clock.Now()) == was && !(line && line->Recording), "suspending switches a recording line off");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t fileSize = size / kRecord * kRecord;
    std::vector<SerialDateTime> extra;
    for (std::size_t offset = fileSize; offset + 8 <= size && extra.size() < kMaxMoments; offset += 8) {
        double moment = 0;
        std::memcpy(&moment, data + offset, sizeof moment);
        extra.push_back(moment);
    }

    const std::filesystem::path sch = WorkDir() / "data.sch";
    WriteFile(sch, std::string_view(reinterpret_cast<const char*>(data), fileSize));
    static NamedMutex mutex(kSchFileMutexName);
    auto read = ReadScheduleFile(sch.string(), mutex);
    std::optional<SchEvents>& events = read.Value();
    Check(read.Ok() && events && events->size() == fileSize / kRecord, "every whole record is loaded");
    MakeSchNamesUnique(*events);

    for (const auto& event : *events) {
        Check(!GetFixedText(event->Name).empty(), "a loaded event has a name");
        for (const tIniLine& line : event->Lines)
            Check(!line.Recording, "a loaded event starts with its lines off");
        const TSchEvent::Image image = event->ToImage();
        Check(TSchEvent::FromImage(image).ToImage() == image, "a loaded event saves and loads unchanged");
        Evaluate(*event, extra);
    }
    return 0;
}

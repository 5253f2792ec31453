// What the switch history adds to a walk that switches lines: each switch's
// entry made (EntryOf) and the whole walk's entries appended in one write
// (open, flock, two stats, write, close). Run in the folder whose file
// system is to be measured: the journal is made in a fresh folder inside the
// current one.

#include "history/SwitchJournal.h"
#include "scheduler/Scheduler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace korvane;

namespace {

std::vector<LineSwitch> Switches(int count)
{
    std::vector<LineSwitch> switches;
    for (int line = 0; line < count; ++line) {
        LineSwitch done;
        done.line.Index = line;
        SetFixedText(done.line.ChannelName, "Channel " + std::to_string(line + 1));
        done.line.Mode = LineMode::Vox;
        done.line.Recording = true;
        done.event = "Event " + std::to_string(line + 1);
        done.due = 45'000.5;
        done.previous = "disable";
        switches.push_back(done);
    }
    return switches;
}

// Appends the entries of `state.range(0)` switches per walk; the journal is
// rotated by the append itself as it passes 10 MB, as in use.
void BM_RecordWalkSwitches(benchmark::State& state)
{
    char pattern[] = "journal-bench-XXXXXX";
    const std::filesystem::path folder = std::filesystem::absolute(mkdtemp(pattern));
    SwitchJournal journal((folder / "history.jsonl").string());
    const std::vector<LineSwitch> switches = Switches(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<SwitchEntry> entries;
        entries.reserve(switches.size());
        for (const LineSwitch& done : switches)
            entries.push_back(EntryOf(done, 45'000.50001, "korvaned"));
        if (!journal.Append(entries).Ok())
            state.SkipWithError("the journal cannot be written");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordWalkSwitches)->Arg(1)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace

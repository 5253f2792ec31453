// A second copy of the program's configuration access, run as a separate
// process by the tests. A logger.ini that cannot be reached ends the process
// with status 3, as the window's question answered No does.
//
//   write <ini> <index> <count> <tag>
//       <count> times: read the line table, check that line <index> still
//       holds what this process wrote last (exit 1 if not), then write it
//       with the channel name "<tag>-<n>" and recording on odd n.
//   read <ini>
//       read the line table once.
#include "loggerconfig/LoggerIniFile.h"
#include "platform/FixedText.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace korvane;

namespace {

std::string g_IniFile;

template <typename T>
const T& ReachedOrEnd(const Result<T>& result)
{
    if (result.FailedToAccess()) {
        std::fprintf(stderr, "%s\n", result.Message().c_str());
        std::exit(3);
    }
    return result.Value();
}

std::array<tIniLine, kMaxLines> ReadLines()
{
    return ReachedOrEnd(LoggerIniFile(g_IniFile).ReadIniLines()).lines;
}

int WriteLoop(int index, int count, const std::string& tag)
{
    std::string lastName = "start";
    bool lastRecording = false;
    for (int n = 0; n < count; ++n) {
        const std::array<tIniLine, kMaxLines> lines = ReadLines();
        const tIniLine& seen = lines[index];
        const LineMode expectedMode = lastRecording ? LineMode::Vox : LineMode::Disable;
        if (GetFixedText(seen.ChannelName) != lastName || seen.Mode != expectedMode) {
            std::fprintf(stderr, "line %d lost an update: found %s, wrote %s\n", index,
                         GetFixedText(seen.ChannelName).c_str(), lastName.c_str());
            return 1;
        }

        tIniLine line;
        line.Index = index;
        lastName = tag + "-" + std::to_string(n);
        lastRecording = n % 2 == 1;
        SetFixedText(line.ChannelName, lastName);
        line.Recording = lastRecording;
        line.Mode = LineMode::Vox;
        ReachedOrEnd(LoggerIniFile(g_IniFile).WriteIniLines({&line, 1}));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "write" && mode != "read")
        return 2;
    g_IniFile = argv[2];
    const ScopedIniRetryPause pause(std::chrono::milliseconds(1));
    if (mode == "read") {
        ReadLines();
        return 0;
    }
    if (argc != 6)
        return 2;
    return WriteLoop(std::stoi(argv[3]), std::stoi(argv[4]), argv[5]);
}

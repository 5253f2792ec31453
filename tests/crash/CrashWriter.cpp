// Writes logger.ini or data.sch through the program's own write paths, over
// and over, until it is killed. The content flips between two known states
// (see CrashFixture.h), so that whatever moment a kill hits, the file can be
// checked against both. Prints "ready" once the first write is done.
//
//   korvane_crash_writer ini <folder>   LoggerIniFile::WriteIniLines on <folder>/logger.ini
//   korvane_crash_writer sch <folder>   the main window's SaveSchEvents on <folder>/data.sch

#include "CrashFixture.h"
#include "loggerconfig/LoggerIniFile.h"
#include "platform/Clock.h"
#include "options/Options.h"
#include "ui/Main.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

void Ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

[[noreturn]] void WriteIniForever()
{
    for (bool flip = true;; flip = !flip) {
        const tIniLine line = test::CrashLine(flip);
        (void)LoggerIniFile(g_Options.m_IniFile).WriteIniLines({&line, 1});
        static bool first = true;
        if (std::exchange(first, false))
            Ready();
    }
}

// The spare event leaves the list and comes back, so the saved file grows
// and shrinks by one record from save to save.
[[noreturn]] void SaveScheduleForever(TMainForm& form)
{
    ScheduleList& list = form.Events();
    for (bool flip = true;; flip = !flip) {
        if (flip) {
            for (int position = 0; position < list.Count(); ++position)
                if (GetFixedText(list.At(position).event->Name) == test::kSpareName) {
                    list.RemoveAt(position);
                    break;
                }
        } else {
            ScheduleRow& row = list.Append(std::make_unique<TSchEvent>(test::SpareEvent()));
            list.NameRow(row, test::kSpareName);
            list.RefreshTexts(row, CurrentClock().Now());
            list.Sort(form.m_SortColumn);
        }
        if (!form.SaveSchEvents(true))
            std::exit(1);
        static bool first = true;
        if (std::exchange(first, false))
            Ready();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "ini") != 0 && std::strcmp(argv[1], "sch") != 0)) {
        std::fprintf(stderr, "usage: korvane_crash_writer ini|sch <folder>\n");
        return 2;
    }
    const fs::path folder = argv[2];
    g_Options.m_IniFile = (folder / "logger.ini").string();
    g_Options.m_SchFile = (folder / "data.sch").string();
    if (std::strcmp(argv[1], "ini") == 0)
        WriteIniForever();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    g_Options.SetOptFile((folder / "data.opt").string());
    const test::ScopedCrashClock clock;
    TMainForm form(test::kCrashFormat);
    form.Timer().stop();
    SaveScheduleForever(form);
}

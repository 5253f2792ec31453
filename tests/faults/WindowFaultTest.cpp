// The main window under faults of its files: a full disk under its save and
// its tick, a logger.ini that turns into a folder while it runs, a data.sch
// that changes its size while it is read.

#include "CrashFixture.h"
#include "FakePrompter.h"
#include "FullDisk.h"
#include "ReadHook.h"
#include "TempDir.h"
#include "WindowWorld.h"
#include "loggerconfig/IniParser.h"
#include "options/Options.h"
#include "ui/Main.h"

#include "history/JournalFollower.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <set>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

// The window over logger.ini and data.sch in a fresh folder, at the crash
// fixture's moment; `dueNow` adds an event that switches line05 on at once.
class World {
public:
    explicit World(bool dueNow, int events = 40)
    {
        test::WriteFileBytes(Ini(), test::CrashIniText(false));
        std::vector<TSchEvent> list = test::CrashEvents();
        list.resize(std::size_t(events));
        if (dueNow) {
            TSchEvent& due = list.emplace_back(test::CrashEvent("Due", 4));
            due.ScheduleKind = ScheduleKind::Daily;
            due.Schedules[1].Start = test::kCrashMoment - 1.0 / 24;
            due.StopCondition = StopCondition::Duration;
            due.Duration = 2;
            due.DurationType = TimeUnit::Hours;
        }
        test::WriteFileBytes(Sch(), test::ScheduleBytes(list));
        g_Options.m_IniFile = Ini().string();
        g_Options.m_SchFile = Sch().string();
        g_Options.SetOptFile((m_Dir / "data.opt").string());
    }
    ~World() { delete m_Form; }

    TMainForm& Start()
    {
        m_Form = new TMainForm(test::kCrashFormat);
        m_Form->Timer().stop();
        return *m_Form;
    }

    fs::path Ini() const { return m_Dir / "logger.ini"; }
    fs::path Sch() const { return m_Dir / "data.sch"; }
    const fs::path& Folder() const { return m_Dir.Path(); }

    test::ScopedCrashClock clock;
    test::FakePrompter prompter;

private:
    test::TempDir m_Dir;
    ScopedIniRetryPause m_Pause{std::chrono::milliseconds(1)};
    QPointer<TMainForm> m_Form;
};

} // namespace

class WindowFaults : public QObject {
    Q_OBJECT
private slots:
    // A save that fails shows its message (or nothing when asked to be
    // silent), keeps the old file whole, and a later save succeeds.
    void fullDiskUnderSave()
    {
        World world(false);
        TMainForm& form = world.Start();
        const std::string before = test::ReadFileBytes(world.Sch());
        {
            const test::ScopedFullDisk full(4096);
            QVERIFY(!form.SaveSchEvents(true));
            QVERIFY(!form.SaveSchEvents(false));
        }
        QCOMPARE(world.prompter.Errors(), std::vector<std::string>{"Error writing data schedule file."});
        QVERIFY(test::ReadFileBytes(world.Sch()) == before);
        QCOMPARE(test::FolderNames(world.Folder()), (std::set<std::string>{"data.sch", "logger.ini"}));

        form.Events().RemoveAt(0);
        QVERIFY(form.SaveSchEvents(true));
        QCOMPARE(test::ReadFileBytes(world.Sch()).size(), before.size() - TSchEvent::kImageSize);
    }

    void tickCannotWriteIni_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("browse");
        QTest::newRow("full disk, browse") << false << true;
        QTest::newRow("full disk, give up") << false << false;
        QTest::newRow("logger.ini turned into a folder, browse") << true << true;
        QTest::newRow("logger.ini turned into a folder, give up") << true << false;
    }

    // The tick's switch that cannot be written asks to browse: another file
    // takes the switch and the window goes on, or the program ends with
    // status 3. The file that failed is left as it was.
    void tickCannotWriteIni()
    {
        QFETCH(bool, folder);
        QFETCH(bool, browse);
        World world(true);
        TMainForm& form = world.Start();
        const std::string before = test::ReadFileBytes(world.Ini());
        if (folder) {
            fs::remove(world.Ini());
            fs::create_directory(world.Ini());
        }
        // Small enough to be written under the full disk's limit.
        test::TempDir other;
        const fs::path good = other / "logger.ini";
        test::WriteFileBytes(good, "[line05]\r\nChannelName=Ch5\r\nMode=disable\r\n");
        world.prompter.yesNoAnswers = {browse};
        world.prompter.browseAnswers = {good.string()};

        std::optional<int> exitStatus;
        {
            const std::optional<test::ScopedFullDisk> full =
                folder ? std::nullopt : std::make_optional<test::ScopedFullDisk>(4096);
            try {
                form.TimerTimer();
            } catch (const test::ExitRequested& exit) {
                exitStatus = exit.status;
            }
        }
        QCOMPARE(world.prompter.shown.at(0).text, std::string("Ini file writing error. Would you like to browse for it?"));
        QVERIFY(world.prompter.Errors().empty());
        if (browse) {
            QVERIFY(!exitStatus);
            QCOMPARE(test::IniValue(good, "line05"), std::string("vox"));
            QCOMPARE(g_Options.m_IniFile, good.string());
            const ScheduleList& list = form.Events();
            int due = 0;
            while (due < list.Count() && GetFixedText(list.At(due).event->Name) != "Due")
                ++due;
            QVERIFY(due < list.Count());
            QCOMPARE(list.At(due).texts[1], std::string("Recording"));
        } else {
            QCOMPARE(exitStatus, std::optional<int>(3));
        }
        if (folder)
            QVERIFY(fs::is_directory(world.Ini()) && fs::is_empty(world.Ini()));
        else
            QVERIFY(test::ReadFileBytes(world.Ini()) == before);
        // Beside them, the switch history, which tells of the failed write
        // before the question (on the full disk it cannot be written either).
        QCOMPARE(test::FolderNames(world.Folder()), (std::set<std::string>{"data.sch", "history.jsonl", "logger.ini"}));
        if (folder) {
            const std::vector<SwitchEntry> history = ReadJournal((world.Folder() / "history.jsonl").string());
            QCOMPARE(history.size(), std::size_t(browse ? 2 : 1));
            QCOMPARE(history[0].result, std::string(kIniWritingError));
            if (browse)
                QVERIFY(history[1].Written());
        }
    }

    void schChangesSizeWhileRead_data()
    {
        QTest::addColumn<int>("events");
        QTest::newRow("shrinks") << 1;
        QTest::newRow("grows") << 4;
    }

    // A load that sees the file change under it refuses it as a bad file
    // rather than show a part of it as the whole list; the file is not
    // touched, and the next load takes it as it now is.
    void schChangesSizeWhileRead()
    {
        QFETCH(int, events);
        World world(false, 3);
        const std::string all = test::ReadFileBytes(world.Sch());
        const std::string changed =
            events < 3 ? all.substr(0, TSchEvent::kImageSize * std::size_t(events)) : all + all.substr(0, TSchEvent::kImageSize);
        test::BeforeNextReadOf(world.Sch(), [&] {
            // In place, as a writer that does not replace the file whole would.
            std::FILE* file = std::fopen(world.Sch().c_str(), "r+b");
            std::fwrite(changed.data(), 1, changed.size(), file);
            std::fflush(file);
            QCOMPARE(ftruncate(fileno(file), off_t(changed.size())), 0);
            std::fclose(file);
        });

        TMainForm& form = world.Start();
        QCOMPARE(world.prompter.Errors(), std::vector<std::string>{"Bad schedule file format."});
        QCOMPARE(form.Events().Count(), 0);
        QVERIFY(test::ReadFileBytes(world.Sch()) == changed);

        form.LoadSchEvents();
        QCOMPARE(form.Events().Count(), events);
        QCOMPARE(world.prompter.Errors().size(), std::size_t(1));
    }
};

QTEST_MAIN(WindowFaults)
#include "WindowFaultTest.moc"

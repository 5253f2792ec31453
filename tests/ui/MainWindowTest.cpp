/*
 * Exercises the main window TMainForm through a WindowFiles world: a temporary directory holding
 * logger.ini, data.sch and data.opt, together with a fake clock and a fake prompter that records
 * every question and error box. A test sets the clock, calls TimerTimer directly to run one tick,
 * and then reads the files back with IniValue and ReadFileBytes and the rows with Captions and
 * RowNamed to see what the tick switched. PauseNextWrite runs a callback while a write waits,
 * which lets a test play a tick, a command or a close arriving in the middle of a walk. Each
 * window from NewWindow is either deleted at the end or closed, and a QPointer tells whether
 * closing freed it.
 */
#include "ui/Main.h"

#include "Child.h"
#include "FakePrompter.h"
#include "ShownOptions.h"
#include "WindowWorld.h"
#include "TempDir.h"
#include "history/JournalFollower.h"
#include "loggerconfig/IniParser.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/NamedMutex.h"
#include "ui/TerminationSignals.h"
#include "ui_Main.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// An event on line `lineIndex` (0-based) of a table of 4, daily from 10 March
// at `hour`, each run lasting `hours`.
TSchEvent Daily(const std::string& name, int lineIndex, int hour = 8, double hours = 2)
{
    // The run length is given to DailyEvent in minutes, so the default of 2 hours becomes 120 and
    // an event running from 08:00 ends at 10:00.
    return DailyEvent(name, lineIndex, hour, 0, hours * 60, 4);
}

// Returns 0 when stat fails; the tests treat an unchanged inode across a tick as a sign that the
// tick left logger.ini alone.
ino_t Inode(const std::filesystem::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Column 1 holds the status text, such as "Idle" or "Recording".
std::string Status(TMainForm& form, const std::string& caption)
{
    return RowNamed(form, caption).texts[1];
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Set once for all tests; startUp checks that the window title matches it.
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // The line count comes from the [lineNN] sections that are present: three sections give 3,
    // line01 and line03 alone give 2, and a file with no line section or an empty file gives 0.
    void startUp_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("three line sections") << QString::fromStdString(IniText(3)) << 3;
        QTest::newRow("line01 and line03 only")
            << "[line01]\r\nChannelName=A\r\nMode=vox\r\n[line03]\r\nChannelName=C\r\nMode=vox\r\n" << 2;
        QTest::newRow("no line section") << "[general]\r\nPath=x\r\n" << 0;
        QTest::newRow("empty file") << "" << 0;
    }
    void startUp()
    {
        QFETCH(QString, ini);
        QFETCH(int, lineCount);
        WindowFiles world(ini.toStdString(), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();

        QCOMPARE(form->Scheduler().m_IniLineCount, lineCount);
        // The scheduler is suspended exactly when no line was found.
        QCOMPARE(form->Scheduler().m_Suspend, lineCount == 0);
        QCOMPARE(form->m_SortColumn, 1);
        QVERIFY(!form->m_Modified);
        QVERIFY(form->Timer().isActive());
        QCOMPARE(form->windowTitle(), QString("Korvane"));
        QCOMPARE(form->size(), QSize(600, 460));
        QCOMPARE(Captions(*form), QStringList{"Morning"});
        // Nothing is selected at start-up, so the actions that need a row are disabled.
        QVERIFY(!form->Form().aTaskDelete->isEnabled());
        QVERIFY(!form->Form().aTaskOptions->isEnabled());
        QVERIFY(world.prompter.shown.empty());

        // Without a line section nothing is ever switched on.
        const std::string before = test::ReadFileBytes(world.Ini());
        // 09:00 falls inside Morning's run from 08:00 to 10:00.
        world.clock.Set(At(9));
        form->TimerTimer();
        // With zero lines Morning stays Idle and logger.ini keeps its exact bytes.
        QCOMPARE(Status(*form, "Morning"), std::string(lineCount == 0 ? "Idle" : "Recording"));
        if (lineCount == 0)
            QCOMPARE(test::ReadFileBytes(world.Ini()), before);
        delete form;
    }

    void tickSwitchesLineOnAndOff()
    {
        // Morning is on index 1, so it switches [line02]; Evening starts at 20:00 on [line03] and
        // is never due here.
        WindowFiles world(IniText(3), {Daily("Morning", 1), Daily("Evening", 2, 20)});
        QPointer<TMainForm> form = world.NewWindow();

        // 10 ms before Morning is due, so the tick must not rewrite the file.
        world.clock.Set(At(7, 59, 59, 990));
        const ino_t untouched = Inode(world.Ini());
        form->TimerTimer();
        QCOMPARE(Inode(world.Ini()), untouched);
        QCOMPARE(Status(*form, "Morning"), std::string("Idle"));

        // The event's own copy of its line goes back to the file, channel name included.
        test::WriteFileBytes(world.Ini(), IniText(3).replace(IniText(3).find("Ch2"), 3, "Renamed"));
        world.clock.Set(At(8, 0, 0, 10));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        QCOMPARE(IniValue(world.Ini(), "line02", "ChannelName"), std::string("Ch2"));
        QCOMPARE(IniValue(world.Ini(), "line03"), std::string("disable"));
        const auto& morning = RowNamed(*form, "Morning").texts;
        // The columns are channel, status, last event and next event; the last event is the run
        // that just started and the next event is one day later.
        QCOMPARE(morning,
                 (std::array<std::string, 4>{"Ch2", "Recording", "10.03.2024 08:00:00", "11.03.2024 08:00:00"}));

        // 10 ms before the run ends the line is still on and the file is untouched.
        world.clock.Set(At(9, 59, 59, 990));
        const ino_t running = Inode(world.Ini());
        form->TimerTimer();
        QCOMPARE(Inode(world.Ini()), running);

        // Just after 10:00 the line goes off; the last-event column keeps the start of the run
        // that ended.
        world.clock.Set(At(10, 0, 0, 10));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("disable"));
        QCOMPARE(Status(*form, "Morning"), std::string("Idle"));
        QCOMPARE(RowNamed(*form, "Morning").texts[2], std::string("10.03.2024 08:00:00"));
        delete form;
    }

    // The window's switches go to the history beside data.sch; a Mode
    // changed by another program is recorded once and named in the status
    // bar until the line is written again; a history that cannot be written
    // is told once and stops no switch.
    void switchesAndChangesMadeOutsideGoToTheHistory()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        const std::string journal = (world.dir / "history.jsonl").string();
        world.clock.Set(At(8, 0, 0, 10));
        form->TimerTimer();
        // Switching Morning on adds one entry, made by the window, carrying the event, its due
        // time and the mode written.
        std::vector<SwitchEntry> history = ReadJournal(journal);
        QCOMPARE(history.size(), std::size_t{1});
        QCOMPARE(history[0].by, std::string("korvane"));
        QCOMPARE(history[0].event, std::optional<std::string>("Morning"));
        QCOMPARE(history[0].due, std::optional<std::string>("2024-03-10T08:00:00.000"));
        QCOMPARE(history[0].mode, std::string("vox"));

        std::string edited = test::ReadFileBytes(world.Ini());
        // The last "Mode=disable" in the file belongs to [line03], since line02 is vox by now; 12
        // is the length of that text.
        edited.replace(edited.rfind("Mode=disable"), 12, "Mode=continuous");
        test::WriteFileBytes(world.dir / "edit.tmp", edited);
        // Renaming a finished copy over logger.ini replaces the file the way another program
        // might.
        std::filesystem::rename(world.dir / "edit.tmp", world.Ini());
        world.clock.Set(At(8, 0, 1, 10));
        form->TimerTimer();
        // Two ticks see the outside change, yet the history below grows by one entry: the change
        // is recorded once.
        form->TimerTimer();
        history = ReadJournal(journal);
        QCOMPARE(history.size(), std::size_t{2});
        QCOMPARE(history[1].cause, SwitchCause::Outside);
        QCOMPARE(history[1].section, std::string("line03"));
        QCOMPARE(history[1].mode, std::string("continuous"));
        const auto* outside = form->findChild<QLabel*>("OutsideLabel");
        QVERIFY(outside && !outside->isHidden());
        QCOMPARE(outside->text(), QString("Changed outside Korvane: line03 continuous (was disable)"));
        QCOMPARE(IniValue(world.Ini(), "line03"), std::string("continuous"));

        // The old history is moved aside and a directory takes its name, so every later history
        // write fails.
        std::filesystem::rename(journal, journal + ".kept");
        std::filesystem::create_directory(journal);
        world.clock.Set(At(10, 0, 0, 10));
        form->TimerTimer();
        // The switch off at 10:00 still happens although its history entry cannot be written.
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("disable"));
        // A later moment at which Morning is due again, so a second switch meets the failing
        // history.
        world.clock.Set(At(8, 0, 0, 10, 1));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        QTest::qWait(20);
        // Two history writes failed but only one error was shown.
        QCOMPARE(world.prompter.Errors().size(), std::size_t{1});
        QVERIFY(world.prompter.Errors()[0].starts_with("The switch history cannot be written to " + journal));
        delete form;
    }

    // Lines due at the same second are switched by one rewrite of logger.ini.
    void linesDueTogetherShareOneRewrite()
    {
        std::vector<TSchEvent> events;
        // One event per line, all due at 08:00 for an hour, so every line switches in the same
        // tick.
        for (int line = 0; line < kMaxLines; ++line)
            events.push_back(test::DailyEvent("E" + std::to_string(line), line, 8, 0, 60, kMaxLines));
        WindowFiles world(IniText(kMaxLines), events);
        QPointer<TMainForm> form = world.NewWindow();
        // Non-blocking, so the read loop below ends once the queued inotify events are used up
        // instead of waiting for more.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Watches the directory for files closed after writing and files moved in; both kinds of
        // event are counted when they name logger.ini.
        QVERIFY(watch >= 0 && inotify_add_watch(watch, world.dir.Path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);

        world.clock.Set(At(8, 0, 0, 10));
        form->TimerTimer();
        int rewrites = 0;
        // Aligned for inotify_event so the cast below is valid; each record is a header followed
        // by len bytes of name.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // A name is present only when len is above zero, so records without one are
                // skipped.
                rewrites += event->len > 0 && std::string(event->name) == "logger.ini";
                at += sizeof(inotify_event) + event->len;
            }
        close(watch);
        QCOMPARE(rewrites, 1);
        for (int line = 0; line < kMaxLines; ++line)
            QCOMPARE(IniValue(world.Ini(), LineSectionName(line)), std::string("vox"));
        delete form;
    }

    // Ticks come a few milliseconds after the full second of the clock; a
    // timer that strays is set anew for one interval.
    void ticksArePhasedToTheClock_data()
    {
        QTest::addColumn<int>("millisecond");
        QTest::addColumn<int>("interval");
        // The interval aims the next tick at 10 ms past the next full second: at 500 ms that is
        // 1010 - 500 = 510, at 995 ms it is 15 and at 940 ms it is 70; 45 ms is close enough to
        // keep 1000.
        QTest::newRow("on phase") << 10 << 1000;
        QTest::newRow("slightly late") << 45 << 1000;
        QTest::newRow("mid-second") << 500 << 510;
        QTest::newRow("just before the second") << 995 << 15;
        QTest::newRow("early") << 940 << 70;
    }
    void ticksArePhasedToTheClock()
    {
        QFETCH(int, millisecond);
        QFETCH(int, interval);
        WindowFiles world(IniText(2), {});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(8, 0, 0, millisecond));
        form->TimerTimer();
        QVERIFY(form->Timer().isActive());
        QCOMPARE(form->Timer().interval(), interval);
        // Once a tick comes on phase, the interval goes back to one second.
        world.clock.Set(At(8, 0, 1, 10));
        form->TimerTimer();
        QCOMPARE(form->Timer().interval(), 1000);
        delete form;
    }

    void closing_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer"); // Prompter::Answer
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        // Number of records expected in data.sch after closing, or -1 when it must keep its
        // original bytes.
        QTest::addColumn<int>("savedRecords"); // -1: data.sch as it was
        using A = Prompter::Answer;
        QTest::newRow("unchanged: no question") << false << int(A::Cancel) << false << true << -1;
        QTest::newRow("Yes saves") << true << int(A::Yes) << false << true << 2;
        QTest::newRow("No does not save") << true << int(A::No) << false << true << -1;
        QTest::newRow("Cancel stays open") << true << int(A::Cancel) << false << false << -1;
        // Yes is answered, but the save fails because the schedule path points into a missing
        // directory.
        QTest::newRow("failed save stays open") << true << int(A::Yes) << true << false << -1;
    }
    void closing()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        QFETCH(int, savedRecords);
        WindowFiles world(IniText(3), {Daily("Morning", 0), Daily("Noon", 1, 8, 6), Daily("Night", 2, 22)});
        const std::string schedule = test::ReadFileBytes(world.Sch());
        QPointer<TMainForm> form = world.NewWindow();
        // At 09:00 Morning and Noon (08:00 for 6 hours) are recording; Night starts at 22:00.
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        if (modified) {
            Select(*form, "Night");
            // Deleting Night marks the list modified, which is what makes closing ask.
            form->Form().aTaskDelete->trigger();
            QVERIFY(form->m_Modified);
            QCOMPARE(Captions(*form), (QStringList{"Morning", "Noon"}));
        }
        // The directory does not exist, so saving the schedule fails.
        if (saveFails)
            g_Options.m_SchFile = (world.dir / "missing" / "data.sch").string();
        world.prompter.yesNoCancelAnswers = {Prompter::Answer(answer)};

        form->Form().aFileExit->trigger();
        // Runs pending deferred deletions so the QPointer shows whether the window was freed.
        ProcessDeletions();

        const auto questions = std::count_if(world.prompter.shown.begin(), world.prompter.shown.end(),
                                             [](const auto& s) { return s.kind == "yesnocancel"; });
        QCOMPARE(questions, modified ? 1 : 0);
        if (modified) {
            QCOMPARE(world.prompter.shown.front().text, std::string("Save scheduled events?"));
            QCOMPARE(world.prompter.shown.front().caption, std::string("Confirmation"));
        }
        QCOMPARE(world.prompter.Errors(),
                 saveFails ? std::vector<std::string>{"Error creating schedule file."} : std::vector<std::string>{});
        QCOMPARE(form.isNull(), closes);
        if (savedRecords < 0)
            QCOMPARE(test::ReadFileBytes(world.Sch()), schedule);
        else
            QCOMPARE(test::ReadFileBytes(world.Sch()).size(), std::size_t(savedRecords) * TSchEvent::kImageSize);

        // Closing switches off every line an event held on and keeps the options.
        const std::string mode = closes ? "disable" : "vox";
        QCOMPARE(IniValue(world.Ini(), "line01"), mode);
        QCOMPARE(IniValue(world.Ini(), "line02"), mode);
        QCOMPARE(std::filesystem::exists(world.Opt()), closes);
        if (closes)
            QCOMPARE(std::filesystem::file_size(world.Opt()), std::uintmax_t(kOptionsRecordSize));
        if (!closes) {
            // A cancelled or failed close leaves the list still modified.
            QVERIFY(form->m_Modified);
            delete form;
        }
    }

    // The window's placement comes from the options and goes back to them.
    void placement_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QPoint>("expectedPosition");
        QTest::addColumn<bool>("maximize");
        // A stored position of 0,0 leaves the placement to the system, so only the size is
        // checked.
        QTest::newRow("system places the window") << QRect(0, 0, 500, 300) << QPoint(-1, -1) << false;
        QTest::newRow("stored position") << QRect(30, 40, 500, 300) << QPoint(30, 40) << false;
        QTest::newRow("closed maximized") << QRect(30, 40, 500, 300) << QPoint(30, 40) << true;
    }
    void placement()
    {
        QFETCH(QRect, stored);
        QFETCH(QPoint, expectedPosition);
        QFETCH(bool, maximize);
        WindowFiles world(IniText(1), {});
        g_Options.m_Left = stored.x();
        g_Options.m_Top = stored.y();
        g_Options.m_Width = stored.width();
        g_Options.m_Height = stored.height();
        QPointer<TMainForm> form = world.NewWindow();
        QCOMPARE(form->size(), stored.size());
        if (expectedPosition != QPoint(-1, -1))
            QCOMPARE(form->pos(), expectedPosition);
        if (maximize)
            form->setWindowState(Qt::WindowMaximized);
        // The window is closed normal or maximized; the saved options must record which.
        form->close();
        ProcessDeletions();
        QVERIFY(form.isNull());

        TOptions saved(world.Opt().string());
        test::LoadShowing(saved);
        QCOMPARE(int(saved.m_WindowState), maximize ? int(kWindowMaximized) : int(kWindowNormal));
        // The rectangle saved is the stored normal one even when the window closed maximized.
        QCOMPARE(QRect(saved.m_Left, saved.m_Top, saved.m_Width, saved.m_Height),
                 expectedPosition == QPoint(-1, -1) && !maximize ? QRect(0, 0, 500, 300) : stored);
    }

    void terminationSignalClosesWithoutQuestion_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("modalOpen");
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        QTest::newRow("SIGTERM during a modal dialog") << SIGTERM << true;
    }
    void terminationSignalClosesWithoutQuestion()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, modalOpen);
        WindowFiles world(IniText(3), {Daily("Morning", 0), Daily("Night", 2, 22)});
        QPointer<TMainForm> form = world.NewWindow();
        // Turns each caught signal into its received signal, which is wired to the close that asks
        // nothing.
        TerminationSignals terminationSignals;
        connect(&terminationSignals, &TerminationSignals::received, form, &TMainForm::CloseWithoutQuestion);
        world.clock.Set(At(9));
        form->TimerTimer();
        Select(*form, "Night");
        form->Form().aTaskDelete->trigger();

        if (modalOpen) {
            QDialog dialog;
            // Raised from inside the dialog's own loop, so the close must also end the open modal
            // dialog.
            QTimer::singleShot(0, [&] { std::raise(signalNumber); });
            // The dialog ends rejected once the signal arrives during its exec.
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        } else {
            std::raise(signalNumber);
        }
        QTRY_VERIFY(form.isNull());

        // No question is shown despite the deleted event; the list is saved with Morning's one
        // record, its line is switched off and the options are written.
        QVERIFY(world.prompter.shown.empty());
        QCOMPARE(std::filesystem::file_size(world.Sch()), std::uintmax_t(TSchEvent::kImageSize));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QCOMPARE(std::filesystem::file_size(world.Opt()), std::uintmax_t(kOptionsRecordSize));
    }

    void namesMadeUniqueOnLoad_data()
    {
        QTest::addColumn<QStringList>("inFile");
        QTest::addColumn<QStringList>("listed");
        const QString x50(50, 'x');
        const QString x49(49, 'x');
        QTest::newRow("duplicates") << QStringList{"Rec", "Rec", "Rec"} << QStringList{"Rec", "Rec 1", "Rec 2"};
        // A suffix already in use is skipped, so the second "Rec" becomes "Rec 2".
        QTest::newRow("suffix already taken")
            << QStringList{"Rec", "Rec 1", "Rec"} << QStringList{"Rec", "Rec 1", "Rec 2"};
        QTest::newRow("suffix on a suffix") << QStringList{"Rec 1", "Rec 1"} << QStringList{"Rec 1", "Rec 1 1"};
        // Empty names are suffixed too, giving " 1" and " 2".
        QTest::newRow("empty name") << QStringList{"", "A", ""} << QStringList{" 1", "A", " 2"};
        // At 50 characters no suffix is added and the clash is kept; at 49 only the leading blank
        // of the suffix is kept.
        QTest::newRow("50 characters keep the clash") << QStringList{x50, x50} << QStringList{x50, x50};
        QTest::newRow("49 characters keep the blank") << QStringList{x49, x49} << QStringList{x49, x49 + ' '};
    }
    void namesMadeUniqueOnLoad()
    {
        QFETCH(QStringList, inFile);
        QFETCH(QStringList, listed);
        std::vector<TSchEvent> events;
        for (const QString& name : inFile)
            events.push_back(Daily(name.toStdString(), 0));
        WindowFiles world(IniText(1), events);
        QPointer<TMainForm> form = world.NewWindow();
        QCOMPARE(Captions(*form), listed);
        // Each event's stored name matches the caption shown for it.
        for (int i = 0; i < form->Events().Count(); ++i)
            QCOMPARE(GetFixedText(form->Events().At(i).event->Name), form->Events().At(i).caption);
        delete form;
    }

    // A rename is not a change worth a question, and is not saved.
    void renameInPlaceAsksNothingOnClose()
    {
        WindowFiles world(IniText(1), {Daily("Rec", 0), Daily("Other", 0)});
        const std::string schedule = test::ReadFileBytes(world.Sch());
        QPointer<TMainForm> form = world.NewWindow();
        // A 60-character name is typed in place and shown in full.
        const QString typed = QString(60, 'y');
        QVERIFY(form->EventModel().setData(form->EventModel().index(1, 0), typed, Qt::EditRole));
        QCOMPARE(form->EventModel().index(1, 0).data().toString(), typed);
        // The rename leaves the list unmodified, so closing asks nothing and data.sch keeps its
        // bytes.
        QVERIFY(!form->m_Modified);
        form->close();
        ProcessDeletions();
        QVERIFY(form.isNull());
        QVERIFY(world.prompter.shown.empty());
        QCOMPARE(test::ReadFileBytes(world.Sch()), schedule);
    }

    void loadingScheduleFile_data()
    {
        QTest::addColumn<int>("size"); // -1: no file
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        // A missing file keeps the two rows already listed; a file of the wrong length empties the
        // list and reports a bad format.
        QTest::newRow("missing file keeps the list") << -1 << 2 << "";
        QTest::newRow("empty file") << 0 << 0 << "";
        QTest::newRow("one record") << 1552 << 1 << "";
        QTest::newRow("one byte too many") << 1553 << 0 << "Bad schedule file format.";
        QTest::newRow("half a record") << 776 << 0 << "Bad schedule file format.";
    }
    void loadingScheduleFile()
    {
        QFETCH(int, size);
        QFETCH(int, rows);
        QFETCH(QString, error);
        WindowFiles world(IniText(1), {Daily("A", 0), Daily("B", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        QCOMPARE(form->Events().Count(), 2);

        std::filesystem::remove(world.Sch());
        if (size >= 0)
            test::WriteFileBytes(world.Sch(),
                                 (ScheduleBytes({Daily("C", 0)}) + std::string(1, '\0')).substr(0, std::size_t(size)));
        form->LoadSchEvents();
        QCOMPARE(form->Events().Count(), rows);
        QCOMPARE(world.prompter.Errors(),
                 error.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{error.toStdString()});
        delete form;
    }

    // Another copy of the program holds the schedule file's mutex.
    void loadingWhileTheFileIsLockedEmptiesTheList()
    {
        WindowFiles world(IniText(1), {Daily("A", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        // The child process takes the schedule mutex, writes "1" once it holds it, and then blocks
        // in pause() while still holding it until it is killed.
        test::Child child([] {
            NamedMutex mutex("Korvane::m_hSchFileAccess");
            const char byte = mutex.Wait() == NamedMutex::WaitResult::Acquired ? '1' : '0';
            [[maybe_unused]] auto written = write(STDOUT_FILENO, &byte, 1);
            pause();
            return 0;
        });
        QVERIFY(child.WaitForOutput(seconds(60)));
        QCOMPARE(child.Output(), std::string("1"));
        {
            // A 100 ms wait, so the load gives up quickly while the child holds the mutex.
            const ScopedMutexTimeout shortWait(milliseconds(100));
            form->LoadSchEvents();
        }
        child.Kill();
        // A load that cannot get the mutex empties the list and reports an open error.
        QCOMPARE(form->Events().Count(), 0);
        QCOMPARE(world.prompter.Errors(), std::vector<std::string>{"Error opening schedule file."});
        delete form;
    }

    void saveThenLoadGivesTheSameRecords()
    {
        WindowFiles world(IniText(3), {Daily("B", 1), Daily("A", 0), Daily("C", 2, 22)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        // At 09:00 A and B are recording and carry a last-event stamp; C starts at 22:00.
        form->TimerTimer(); // A and B record and carry a LastEvent stamp
        QVERIFY(form->SaveSchEvents(true));

        std::vector<TSchEvent> shown;
        for (int i = 0; i < form->Events().Count(); ++i)
            shown.push_back(*form->Events().At(i).event);
        // The file holds the events in the order they are listed, each as its image.
        QCOMPARE(test::ReadFileBytes(world.Sch()), ScheduleBytes(shown));
        delete form;

        // A new window loads the same file; loading clears the Recording flags, so every row shows
        // Idle.
        QPointer<TMainForm> again = world.NewWindow();
        QCOMPARE(again->Events().Count(), 3);
        for (int i = 0; i < 3; ++i) {
            TSchEvent expected = shown[std::size_t(i)];
            for (tIniLine& line : expected.Lines)
                line.Recording = false;
            QCOMPARE(again->Events().At(i).event->ToImage(), expected.ToImage());
            QCOMPARE(again->Events().At(i).texts[1], std::string("Idle"));
        }
        delete again;
    }

    // Saving an empty list writes an empty file; a failed silent save shows nothing.
    void savingEdgeCases()
    {
        WindowFiles world(IniText(1), {});
        QPointer<TMainForm> form = world.NewWindow();
        // With no events, saving succeeds and leaves an empty file.
        QVERIFY(form->SaveSchEvents(true));
        QCOMPARE(std::filesystem::file_size(world.Sch()), std::uintmax_t(0));
        g_Options.m_SchFile = (world.dir / "missing" / "data.sch").string();
        // A silent save into a missing directory fails without any error box.
        QVERIFY(!form->SaveSchEvents(false));
        QVERIFY(world.prompter.shown.empty());
        delete form;
    }

    // A tick that comes while a walk waits for logger.ini evaluates nothing:
    // at a moment when both events are over, it leaves them recording.
    void tickDuringPausedWalkDoesNothing()
    {
        WindowFiles world(IniText(2), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            // While the walk waits for its write the scheduler is marked as in the timer, and a
            // tick at 12:00 then switches nothing off.
            QVERIFY(form->Scheduler().m_InTimer);
            world.clock.Set(At(12));
            form->TimerTimer();
            QCOMPARE(Status(*form, "A"), std::string("Recording"));
            QCOMPARE(Status(*form, "B"), std::string("Recording"));
        });
        form->TimerTimer();
        // After the walk the flag is cleared and both lines are still vox.
        QVERIFY(!form->Scheduler().m_InTimer);
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        delete form;
    }

    // Every line that changed in a walk is written, also when the write
    // waits. A command that comes meanwhile is queued and runs once the walk
    // is over (a deleted event's line stays as it is); a row added meanwhile
    // is left to the next tick.
    void rowsChangedDuringPausedWalk()
    {
        WindowFiles world(IniText(4), {Daily("A", 0), Daily("B", 1), Daily("C", 2)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            Select(*form, "A");
            // A deletion during the walk is queued, so all three rows remain for now.
            form->aTaskDeleteExecute();
            QCOMPARE(Captions(*form).size(), 3);
            // D is appended directly to the list during the walk, on the fourth line.
            ScheduleRow& added = form->Events().Append(std::make_unique<TSchEvent>(Daily("D", 3)));
            form->Events().NameRow(added, "D");
            form->Events().RefreshTexts(added, CurrentClock().Now());
        });
        form->TimerTimer();
        // Every line the walk turned on is written, but D's line04 is left to the next tick.
        for (const char* line : {"line01", "line02", "line03"})
            QCOMPARE(IniValue(world.Ini(), line), std::string("vox"));
        QCOMPARE(IniValue(world.Ini(), "line04"), std::string("disable"));
        // The queued deletion runs after the walk, and A's line01 stays "vox".
        QTRY_COMPARE(Captions(*form), (QStringList{"B", "C", "D"}));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        QCOMPARE(Status(*form, "B"), std::string("Recording"));

        // The next tick switches D's line on.
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line04"), std::string("vox"));
        QCOMPARE(Status(*form, "D"), std::string("Recording"));
        delete form;
    }

    // A close asked for while a walk waits is carried out once the walk ends.
    void closeDuringPausedWalkIsDeferred()
    {
        WindowFiles world(IniText(2), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            form->close();
            ProcessDeletions();
            QVERIFY(!form.isNull());
        });
        form->TimerTimer();
        QVERIFY(!form.isNull());
        // The walk finished its write before the deferred close ran.
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        QTRY_VERIFY(form.isNull());
        // The close then switched both lines off.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("disable"));
    }

    // A damaged record is reported once; the others go on being switched.
    void defectiveEventReportedOnce()
    {
        std::string bytes = ScheduleBytes({Daily("Broken", 0), Daily("Sound", 1)});
        // Damages the first record's ScheduleKind byte, so Broken is reported as defective.
        bytes[1544] = 7; // ScheduleKind
        WindowFiles world(IniText(2), {});
        test::WriteFileBytes(world.Sch(), bytes);
        QPointer<TMainForm> form = world.NewWindow();
        // Three ticks, but the defect is reported only once.
        for (int second = 0; second < 3; ++second) {
            world.clock.Set(At(9, 0, second));
            form->TimerTimer();
        }
        const auto errors = world.prompter.Errors();
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(errors[0].find("\"Broken\"") != std::string::npos);
        QVERIFY(errors[0].find("ScheduleKind") != std::string::npos);
        // Broken's line stays off while Sound on line02 keeps being switched on.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("vox"));
        delete form;
    }

    void columnClicksSort()
    {
        WindowFiles world(IniText(3), {Daily("b", 1), Daily("a", 2), Daily("c", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        QHeaderView* header = form->Form().ListView->header();
        // b is on Ch2, a on Ch3 and c on Ch1, so the default ascending channel sort gives c, b, a.
        QCOMPARE(Captions(*form), (QStringList{"c", "b", "a"})); // by channel, ascending
        // Each click with the caption order it must produce; each column keeps its own direction
        // across clicks on other columns.
        const struct {
            int column;
            QStringList order;
        } clicks[] = {
            {1, {"a", "b", "c"}}, // Channel flips to descending
            {0, {"a", "b", "c"}}, // Scheduled Event: ascending first
            {0, {"c", "b", "a"}},
            {1, {"c", "b", "a"}}, // Channel keeps its own sign: ascending again
        };
        for (const auto& click : clicks) {
            emit header->sectionClicked(click.column);
            QCOMPARE(form->m_SortColumn, click.column);
            QCOMPARE(Captions(*form), click.order);
        }
        delete form;
    }

    void viewStylesAndSelection()
    {
        WindowFiles world(IniText(1), {Daily("A", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        const struct {
            QAction* action;
            QWidget* page;
            QListView::ViewMode mode;
            QListView::Flow flow;
        } styles[] = {
            {ui.aViewLarge, ui.ListViewIcons, QListView::IconMode, QListView::LeftToRight},
            {ui.aViewSmall, ui.ListViewIcons, QListView::ListMode, QListView::LeftToRight},
            {ui.aViewList, ui.ListViewIcons, QListView::ListMode, QListView::TopToBottom},
            {ui.aViewDetails, ui.ListView, QListView::ListMode, QListView::TopToBottom},
        };
        for (const auto& style : styles) {
            // Large, Small and List share the icon page with different mode and flow; Details
            // shows the tree page.
            style.action->trigger();
            QCOMPARE(ui.ListViewStyles->currentWidget(), style.page);
            // Exactly the chosen style is checked.
            for (QAction* other : ui.ViewStyles->actions())
                QCOMPARE(other->isChecked(), other == style.action);
            if (style.page == ui.ListViewIcons) {
                QCOMPARE(ui.ListViewIcons->viewMode(), style.mode);
                QCOMPARE(ui.ListViewIcons->flow(), style.flow);
            }
        }
        ui.aViewLarge->trigger();
        auto* views = ui.ToolBar->findChild<QToolButton*>("tbViewStyle");
        QVERIFY(views && views->menu());
        // Clicking the toolbar button itself while Large is chosen switches to Details.
        views->click();
        QVERIFY(ui.aViewDetails->isChecked());
        QCOMPARE(ui.ListViewStyles->currentWidget(), ui.ListView);

        ui.aViewStatusBar->trigger();
        QVERIFY(ui.StatusBar->isHidden());
        ui.aViewStatusBar->trigger();
        QVERIFY(!ui.StatusBar->isHidden());

        // The two views share one selection, which enables Delete Task and Properties.
        ui.ListViewIcons->selectionModel()->select(form->EventModel().index(0, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(ui.ListView->selectionModel()->hasSelection());
        QVERIFY(ui.aTaskDelete->isEnabled());
        QVERIFY(ui.aTaskOptions->isEnabled());
        const std::string ini = test::ReadFileBytes(world.Ini());
        ui.aTaskDelete->trigger();
        QCOMPARE(form->Events().Count(), 0);
        QVERIFY(!ui.aTaskDelete->isEnabled());
        QVERIFY(!ui.aTaskOptions->isEnabled());
        // Deleting an event that is not recording leaves logger.ini's bytes as they were.
        QCOMPARE(test::ReadFileBytes(world.Ini()), ini);
        delete form;
    }

    // Every icon view gives each name the room it needs, not the room of one
    // row's name.
    void namesShownInFullInEveryView()
    {
        // One long name between two short ones, so a layout sized for a single row's text would
        // cut it.
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("Evening news and weather", 1), Daily("B", 2)});
        QPointer<TMainForm> form = world.NewWindow();
        form->show();
        Ui::TMainForm& ui = form->Form();
        for (QAction* style : {ui.aViewLarge, ui.aViewSmall, ui.aViewList}) {
            form->aViewExecute(style);
            QListView& view = *ui.ListViewIcons;
            // Lets the view lay its items out before their rectangles are measured.
            QCoreApplication::processEvents();
            const auto rectOf = [&](const std::string& caption) {
                return view.visualRect(form->EventModel().index(RowNamed(*form, caption).position, 0));
            };
            // Room for the whole text, on one line or wrapped over several.
            const QRect item = rectOf("Evening news and weather");
            // The text's width times one line height is the area it needs, whether laid out on one
            // line or wrapped.
            const int textArea =
                view.fontMetrics().horizontalAdvance("Evening news and weather") * view.fontMetrics().height();
            QVERIFY2(item.width() * item.height() >= textArea, qPrintable(style->text()));
        }
        delete form;
    }

    // The default window shows all five columns whole, a date-time in full
    // included, also with a scroll bar beside them; the last column takes the
    // room of a wider window.
    void columnsFitTheWindow()
    {
        std::vector<TSchEvent> events;
        // Thirty rows are enough to bring up the vertical scroll bar.
        for (int i = 0; i < 30; ++i)
            events.push_back(Daily("Event " + std::to_string(i), i % 4));
        WindowFiles world(IniText(4), events);
        QPointer<TMainForm> form = world.NewWindow();
        form->show();
        QTreeView& list = *form->Form().ListView;
        QHeaderView& header = *list.header();
        const int last = ScheduleList::ColumnNextEvent;
        const auto rightEdge = [&] { return header.sectionViewportPosition(last) + header.sectionSize(last); };
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
        // The last column ends exactly at the viewport's right edge.
        QTRY_COMPARE(rightEdge(), list.viewport()->width());
        // A full date-time sets the width both date columns must exceed.
        const int moment = list.fontMetrics().horizontalAdvance("28.12.2088 23:58:58");
        for (const int column : {ScheduleList::ColumnLastEvent, ScheduleList::ColumnNextEvent})
            QVERIFY(header.sectionSize(column) > moment);
        QVERIFY(header.sectionSize(ScheduleList::ColumnName) >= 100);

        const int lastWidth = header.sectionSize(last);
        // Widening the window from 600 to 900 pixels adds all 300 to the last column.
        form->resize(900, 460);
        QTRY_COMPARE(rightEdge(), list.viewport()->width());
        QCOMPARE(header.sectionSize(last), lastWidth + 300);
        delete form;
    }

    void menusAndToolBar()
    {
        WindowFiles world(IniText(1), {});
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        // Each action's text, tooltip, shortcut, checked state and whether it has an icon.
        const struct {
            QAction* action;
            const char* text;
            const char* hint;
            const char* shortcut;
            bool checked;
            bool picture;
        } actions[] = {
            {ui.aFileSave, "&Save", "Save", "Ctrl+S", false, false},
            {ui.aFileExit, "E&xit", "Exit", "Alt+X", false, true},
            {ui.aViewLarge, "Large &Icons", "Large Icons View", "", false, false},
            {ui.aViewSmall, "&Small Icons", "Small Icons View", "", false, false},
            {ui.aViewList, "&List", "List View", "", false, false},
            {ui.aViewDetails, "&Details", "Details View", "", true, false},
            {ui.aViewStatusBar, "Status&Bar", "Switch StatusBar", "", true, false},
            {ui.aSettingsOptions, "&Options", "Options", "", false, false},
            {ui.aTaskNew, "&New Task", "New Task", "Ins", false, true},
            {ui.aTaskDelete, "&Delete Task", "Delete Task", "Del", false, true},
            {ui.aTaskOptions, "&Properties", "Properties", "", false, true},
            {ui.aHelpAbout, "&About", "About Korvane", "", false, false},
            {ui.aViewRefresh, "&Refresh", "Refresh View", "F5", false, false},
        };
        for (const auto& a : actions) {
            QCOMPARE(a.action->text(), QString(a.text));
            QCOMPARE(a.action->toolTip(), QString(a.hint));
            QCOMPARE(a.action->shortcut(), QKeySequence(a.shortcut));
            QCOMPARE(a.action->isChecked(), a.checked);
            QCOMPARE(!a.action->icon().isNull(), a.picture);
        }
        QStringList menus;
        for (QAction* menu : ui.MainMenu->actions())
            if (menu->isVisible())
                menus << menu->text();
        QCOMPARE(menus, (QStringList{"&File", "&View", "&Settings", "&Task"}));
        // Refresh is also added to the window itself.
        QVERIFY(form->actions().contains(ui.aViewRefresh));

        QStringList tools;
        for (QAction* tool : ui.ToolBar->actions())
            tools << (tool->isSeparator() ? "|" : tool->text().isEmpty() ? "Views" : tool->text());
        QCOMPARE(tools, (QStringList{"&New Task", "&Delete Task", "|", "&Properties", "|", "Views", "|", "E&xit"}));
        auto* views = ui.ToolBar->findChild<QToolButton*>("tbViewStyle");
        QCOMPARE(views->toolTip(), QString("View"));
        // The toolbar button's menu offers exactly the view-style actions.
        QCOMPARE(views->menu()->actions(), ui.ViewStyles->actions());
        delete form;
    }
};

// Builds the test's main; the moc include follows because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

/*
 * Qt tests for the main window's New Task, task Properties and settings Options commands. Each
 * test builds a WindowFiles world with a three-line logger.ini and a schedule, and opens a window.
 * It sets the fake clock and calls TimerTimer so that due events write "vox" on their line.
 * ModalScript then drives the modal dialog the command opens. Checks cover the modified flag, the
 * list captions, the logger.ini values, the saved schedule and the g_Options paths. The form is
 * held in a QPointer and deleted at the end of each test.
 */
#include "ui/Main.h"

#include "Controls.h"
#include "FakePrompter.h"
#include "ModalScript.h"
#include "WindowWorld.h"
#include "TempDir.h"
#include "loggerconfig/IniParser.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "ui_Main.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// An event on line `lineIndex` of a table of 3, daily at 08:00 for 2 hours, vox.
TSchEvent Daily(const std::string& name, int lineIndex)
{
    // At 09:00, the time most tests set, this event is an hour into its 120-minute run, so a tick
    // finds it due.
    return DailyEvent(name, lineIndex, 8, 0, 120, 3);
}

// The captions in alphabetical order.
QStringList SortedCaptions(TMainForm& form)
{
    // Sorting makes caption checks independent of the order the list keeps its rows in.
    QStringList captions = Captions(form);
    captions.sort();
    return captions;
}

} // namespace

class TaskCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // A new event takes a unique name and at once writes its line as
    // "disable", even when another event holds that line on.
    void newTaskAddsTheEventAndSwitchesItsLineOff()
    {
        WindowFiles world(IniText(3), {Daily("New Event", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        form->TimerTimer();
        // Line index 0 is written as the key "line01", switched on by the tick because the event
        // is due.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));

        // ModalScript applies the lambda to the dialog the command opens, and runs counts how many
        // dialogs it handled.
        ModalScript user([](QDialog& dialog) { Click(dialog, "ButtonOk"); });
        // Triggering the action rather than calling aTaskNewExecute also exercises the menu
        // wiring.
        form->Form().aTaskNew->trigger();
        QCOMPARE(user.runs, 1);
        QVERIFY(form->m_Modified);
        // "New Event" is taken by the fixture, so the new event's name gains the suffix " 1".
        QCOMPARE(SortedCaptions(*form), (QStringList{"New Event", "New Event 1"}));
        const ScheduleRow& added = RowNamed(*form, "New Event 1");
        QCOMPARE(added.texts[0], std::string("Ch1"));
        QCOMPARE(added.texts[1], std::string("Idle"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        delete form;
    }

    // Each row names one command, which the test dispatches on by its string.
    void cancelledDialogsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New Task") << "new";
        QTest::newRow("Properties") << "properties";
        QTest::newRow("Options") << "options";
    }

    void cancelledDialogsChangeNothing()
    {
        QFETCH(QString, command);
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        form->TimerTimer();
        // Snapshots of logger.ini's bytes and the event's image, so that any change made behind a
        // cancelled dialog is caught.
        const std::string ini = test::ReadFileBytes(world.Ini());
        const auto image = RowNamed(*form, "Morning").event->ToImage();
        Select(*form, "Morning");

        // The three dialogs have different fields, so each edit is made only where findChild finds
        // the control, then Cancel is clicked.
        ModalScript user([](QDialog& dialog) {
            if (auto* name = dialog.findChild<QLineEdit*>("EditEventName"))
                name->setText("Changed");
            if (auto* schFile = dialog.findChild<QLineEdit*>("EditSchFile"))
                schFile->setText("/elsewhere/data.sch");
            Click(dialog, "ButtonCancel");
        });
        if (command == "new")
            form->aTaskNewExecute();
        else if (command == "properties")
            form->aTaskOptionsExecute();
        else
            form->aSettingsOptionsExecute();

        QCOMPARE(user.runs, 1);
        QVERIFY(!form->m_Modified);
        QCOMPARE(SortedCaptions(*form), QStringList{"Morning"});
        QVERIFY(RowNamed(*form, "Morning").event->ToImage() == image);
        QCOMPARE(test::ReadFileBytes(world.Ini()), ini);
        // Even the Options dialog, whose schedule path was edited, leaves g_Options untouched on
        // Cancel.
        QCOMPARE(g_Options.m_SchFile, world.Sch().string());
        delete form;
    }

    void propertiesWithoutSelectionDoesNothing()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        ModalScript user([](QDialog& dialog) { Click(dialog, "ButtonCancel"); });
        form->aTaskOptionsExecute();
        // With no row selected, Properties opens no dialog at all.
        QCOMPARE(user.runs, 0);
        QVERIFY(!form->m_Modified);
        delete form;
    }

    // Confirming Properties switches the event's old and new lines off at
    // once; the next tick switches the event's line on again while it is due.
    void propertiesSwitchesTheLinesOff_data()
    {
        QTest::addColumn<int>("newLine");
        QTest::newRow("same line") << 0;
        QTest::newRow("another line") << 1;
    }

    void propertiesSwitchesTheLinesOff()
    {
        QFETCH(int, newLine);
        WindowFiles world(IniText(3), {Daily("Morning", 0), Daily("Evening", 2)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        // The third column follows the tick while the event runs, showing 09:00 here and 09:01
        // after the later tick.
        QCOMPARE(RowNamed(*form, "Morning").texts[2], std::string("10.03.2024 09:00:00"));

        Select(*form, "Morning");
        ModalScript user([newLine](QDialog& dialog) {
            // Index 0 keeps the event on line01, and index 1 moves it to line02.
            Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(newLine);
            Click(dialog, "ButtonOk");
        });
        form->aTaskOptionsExecute();
        QCOMPARE(user.runs, 1);
        QVERIFY(form->m_Modified);
        QCOMPARE(SortedCaptions(*form), (QStringList{"Evening", "Morning"}));
        // Both the old and the chosen line read "disable" right after OK, whichever line was
        // picked.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QCOMPARE(IniValue(world.Ini(), "line02"), std::string("disable"));
        // Evening, on line index 2, is untouched by editing Morning.
        QCOMPARE(IniValue(world.Ini(), "line03"), std::string("vox"));
        QCOMPARE(RowNamed(*form, "Morning").texts[1], std::string("Idle"));

        world.clock.Set(At(9, 1));
        form->TimerTimer();
        // The 09:01 tick switches on only the line the event now holds, and the other stays off.
        QCOMPARE(IniValue(world.Ini(), newLine == 0 ? "line01" : "line02"), std::string("vox"));
        QCOMPARE(IniValue(world.Ini(), newLine == 0 ? "line02" : "line01"), std::string("disable"));
        QCOMPARE(RowNamed(*form, "Morning").texts[2], std::string("10.03.2024 09:01:00"));
        delete form;
    }

    // An OK that fails after a new line was chosen has already moved the
    // event; cancelling then must not leave its old line recording.
    void failedOkThenCancelSwitchesTheOldLineOff()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));

        Select(*form, "Morning");
        ModalScript user([](QDialog& dialog) {
            Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(1);
            // "often" fails integer validation, so OK reports an error and the dialog stays open
            // for the following Cancel.
            Control<QLineEdit>(dialog, "EditEvery")->setText("often");
            Click(dialog, "ButtonOk");
            Click(dialog, "ButtonCancel");
        });
        form->aTaskOptionsExecute();
        QCOMPARE(user.runs, 1);
        QVERIFY(world.prompter.Errors() == std::vector<std::string>{"'often' is not a valid integer value."});
        // The failed OK already moved the event to line index 1, and Cancel does not move it back.
        QCOMPARE(RowNamed(*form, "Morning").event->LineIndex, 1);
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        delete form;
    }

    // Options: every recording line goes off in the old logger.ini; a changed
    // schedule path (compared exactly, letter case included) saves the list
    // into the old file and loads the new one; a changed logger.ini path
    // reads the line table anew.
    void optionsCommand_data()
    {
        QTest::addColumn<QString>("newIni");   // file name in the test folder
        QTest::addColumn<QString>("newSch");   // file name in the test folder
        QTest::addColumn<QStringList>("list"); // captions afterwards
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("oldSchSaved");
        // Unchanged paths keep the unsaved "Added" row in memory without writing it out.
        QTest::newRow("unchanged paths") << "logger.ini" << "data.sch" << QStringList{"Added", "Morning"} << 3 << false;
        QTest::newRow("other schedule file") << "logger.ini" << "other.sch" << QStringList{"Other"} << 3 << true;
        // The exact comparison treats DATA.SCH as another file, which the test writes with "Other"
        // in it.
        QTest::newRow("schedule path differs in letter case")
            << "logger.ini" << "DATA.SCH" << QStringList{"Other"} << 3 << true;
        // A missing schedule file keeps the current list, and the file is not created.
        QTest::newRow("schedule file not there yet")
            << "logger.ini" << "new.sch" << QStringList{"Added", "Morning"} << 3 << true;
        QTest::newRow("other logger.ini") << "other.ini" << "data.sch" << QStringList{"Added", "Morning"} << 1 << false;
        // empty.ini has no line keys, so the line count becomes 0 and the scheduler is suspended.
        QTest::newRow("logger.ini without lines")
            << "empty.ini" << "data.sch" << QStringList{"Added", "Morning"} << 0 << false;
    }

    void optionsCommand()
    {
        QFETCH(QString, newIni);
        QFETCH(QString, newSch);
        QFETCH(QStringList, list);
        QFETCH(int, lineCount);
        QFETCH(bool, oldSchSaved);
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        // Files that the data rows can point the dialog at, each named relative to the test
        // folder.
        test::WriteFileBytes(world.dir / "other.sch", ScheduleBytes({Daily("Other", 1)}));
        test::WriteFileBytes(world.dir / "DATA.SCH", ScheduleBytes({Daily("Other", 1)}));
        test::WriteFileBytes(world.dir / "other.ini", IniText(1, "Studio"));
        test::WriteFileBytes(world.dir / "empty.ini", "[general]\r\nPath=x\r\n");
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        // An unsaved change that only a save into the old file keeps.
        form->Events().NameRow(form->Events().Append(std::make_unique<TSchEvent>(Daily("Added", 2))), "Added");

        // The trailing slash lets each data row's bare file name join into a full path.
        const QString root = QString::fromStdString(world.dir.Path().string()) + "/";
        ModalScript user([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditIniFile")->setText(root + newIni);
            Control<QLineEdit>(dialog, "EditSchFile")->setText(root + newSch);
            Click(dialog, "ButtonOk");
        });
        form->Form().aSettingsOptions->trigger();

        QCOMPARE(user.runs, 1);
        QVERIFY(form->m_Modified);
        // world.Ini() is the old logger.ini, whose lines go off even when a different logger.ini
        // is chosen.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QCOMPARE(QString::fromStdString(g_Options.m_IniFile), root + newIni);
        QCOMPARE(QString::fromStdString(g_Options.m_SchFile), root + newSch);
        // Only a changed schedule path writes the in-memory list, Added included, into the old
        // file.
        const std::vector<std::string> saved =
            oldSchSaved ? std::vector<std::string>{"Morning", "Added"} : std::vector<std::string>{"Morning"};
        QCOMPARE(EventNames(test::ReadFileBytes(world.Sch())), saved);
        QVERIFY(!std::filesystem::exists(world.dir / "new.sch"));
        QCOMPARE(SortedCaptions(*form), list);
        QCOMPARE(form->Scheduler().m_IniLineCount, lineCount);
        QCOMPARE(form->Scheduler().m_Suspend, lineCount == 0);
        // The command leaves the tick timer running.
        QVERIFY(form->Timer().isActive());
        QVERIFY(world.prompter.Errors().empty());

        // The next tick switches due events on again, in the logger.ini now in force.
        if (newIni == "logger.ini" && list.contains("Morning")) {
            form->TimerTimer();
            QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        }
        delete form;
    }

    // The command may come while a tick waits for logger.ini. It runs once
    // that walk is over: the lines are switched off and the new paths taken.
    void optionsDuringAPausedWalk()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        const auto other = world.dir / "other.sch";
        test::WriteFileBytes(other, ScheduleBytes({Daily("Other", 1)}));
        QPointer<TMainForm> form = world.NewWindow();

        // The walk finds logger.ini away and waits; meanwhile the user
        // confirms another schedule file.
        const std::string ini = test::ReadFileBytes(world.Ini());
        // With logger.ini removed, the tick's walk waits and hands control to
        // prompter.onProcessEvents.
        std::filesystem::remove(world.Ini());
        ModalScript user([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditSchFile")->setText(QString::fromStdString(other.string()));
            Click(dialog, "ButtonOk");
        });
        // std::exchange returns the old flag, so the hook acts on its first call only. It issues
        // Options mid-walk and then restores logger.ini, letting the walk finish.
        world.prompter.onProcessEvents = [&, done = false]() mutable {
            if (std::exchange(done, true))
                return;
            form->aSettingsOptionsExecute();
            test::WriteFileBytes(world.Ini(), ini);
        };
        world.clock.Set(At(9));
        form->TimerTimer();

        // The dialog has not opened yet, so the command is held until the walk is over.
        QCOMPARE(user.runs, 0);
        // The walk finished with the restored logger.ini and switched the due line on.
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        QCOMPARE(g_Options.m_SchFile, world.Sch().string());
        // QTRY_COMPARE spins the event loop until the held command has run and taken the new path.
        QTRY_COMPARE(g_Options.m_SchFile, other.string());
        QCOMPARE(user.runs, 1);
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        // The old schedule file is saved with the list as it was, holding only Morning.
        QCOMPARE(EventNames(test::ReadFileBytes(world.Sch())), std::vector<std::string>{"Morning"});
        QCOMPARE(SortedCaptions(*form), QStringList{"Other"});
        delete form;
    }
};

// QTEST_MAIN creates the application and runs each private slot, feeding the *_data rows to their
// test.
QTEST_MAIN(TaskCommandsTest)
#include "TaskCommandsTest.moc"

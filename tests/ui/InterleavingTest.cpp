#include "ui/Main.h"

#include "Controls.h"
#include "FakePrompter.h"
#include "ShownOptions.h"
#include "ModalScript.h"
#include "WindowWorld.h"
#include "options/Options.h"
#include "ui_Main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <utility>

using namespace korvane;
using namespace korvane::test;

namespace {

// An event on line `lineIndex` of a table of 3, daily at 08:00 for 2 hours, vox.
TSchEvent Daily(const std::string& name, int lineIndex)
{
    return DailyEvent(name, lineIndex, 8, 0, 120, 3);
}

void ClickOk(QDialog& dialog)
{
    Click(dialog, "ButtonOk");
}

bool Recording(TMainForm& form, const std::string& caption)
{
    const TSchEvent& event = *RowNamed(form, caption).event;
    return event.Lines[static_cast<std::size_t>(event.LineIndex)].Recording;
}

} // namespace

// What may happen while the window waits for logger.ini: a tick, a command,
// a close, or the program being told to end, each at the moment of a wait.
// The waits are real (logger.ini is away); the fake prompter's event
// processing plays what arrives meanwhile.
class InterleavingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // A close that comes while a command waits is carried out once the
    // command is over: the window is never closed, nor freed, under it.
    void closeDuringACommandsWait_data()
    {
        QTest::addColumn<bool>("toldToEnd");
        QTest::newRow("close box") << false;
        QTest::newRow("signal") << true;
    }
    void closeDuringACommandsWait()
    {
        QFETCH(bool, toldToEnd);
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        Select(*form, "Morning");
        world.prompter.yesNoCancelAnswers = {Prompter::Answer::Yes};
        world.PauseNextWrite([&] {
            toldToEnd ? form->CloseWithoutQuestion() : void(form->close());
            ProcessDeletions();
            QVERIFY(!form.isNull());
        });
        ModalScript user(ClickOk);
        form->aTaskOptionsExecute();

        QCOMPARE(user.runs, 1);
        QVERIFY(!form.isNull());
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QTRY_VERIFY(form.isNull());
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), std::vector<std::string>{"Morning"});
        QCOMPARE(std::filesystem::file_size(world.Opt()), std::uintmax_t(kOptionsRecordSize));
    }

    // Options with a new schedule file and a new logger.ini that is not there
    // yet: a close while the line table waits for it comes after the new
    // schedule was loaded, so the new file keeps its own events.
    void closeWhileOptionsReadsTheNewLineTable()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        const auto otherSch = world.dir / "other.sch";
        const auto otherIni = world.dir / "other.ini";
        WriteFileBytes(otherSch, ScheduleBytes({Daily("Other", 1)}));
        QPointer<TMainForm> form = world.NewWindow();
        ModalScript user([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditIniFile")->setText(QString::fromStdString(otherIni.string()));
            Control<QLineEdit>(dialog, "EditSchFile")->setText(QString::fromStdString(otherSch.string()));
            Click(dialog, "ButtonOk");
        });
        world.prompter.yesNoCancelAnswers = {Prompter::Answer::Yes};
        world.prompter.onProcessEvents = [&, done = false]() mutable {
            if (std::exchange(done, true))
                return;
            form->close();
            WriteFileBytes(otherIni, IniText(2, "Studio"));
        };
        form->aSettingsOptionsExecute();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(EventNames(ReadFileBytes(otherSch)), std::vector<std::string>{"Other"});
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), std::vector<std::string>{"Morning"});
        TOptions saved(world.Opt().string());
        test::LoadShowing(saved);
        QCOMPARE(saved.m_SchFile, otherSch.string());
        QCOMPARE(saved.m_IniFile, otherIni.string());
    }

    // Properties confirmed while a walk waits to switch the event's line on:
    // the line ends as the last decision left it, "disable" with the event
    // not recording, not with the walk's older "vox".
    void propertiesDuringAWalksWait()
    {
        WindowFiles world(IniText(3), {Daily("Morning", 0)});
        QPointer<TMainForm> form = world.NewWindow();
        Select(*form, "Morning");
        ModalScript user(ClickOk);
        world.clock.Set(At(9));
        world.PauseNextWrite([&] { form->aTaskOptionsExecute(); });
        form->TimerTimer();

        QTRY_COMPARE(user.runs, 1);
        QTRY_VERIFY(!Recording(*form, "Morning"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        form->TimerTimer();
        QVERIFY(Recording(*form, "Morning"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        delete form;
    }

    // A tick while New Task waits to switch the new event's line off decides
    // nothing; the next tick switches the line on, and the file and the row
    // agree.
    void tickDuringNewTasksWait()
    {
        WindowFiles world(IniText(3), {});
        QPointer<TMainForm> form = world.NewWindow();
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            world.clock.Set(At(9, 0, 5));
            form->TimerTimer();
            QVERIFY(!Recording(*form, "New Event"));
        });
        ModalScript user(ClickOk);
        form->aTaskNewExecute();
        QCOMPARE(user.runs, 1);
        QVERIFY(!Recording(*form, "New Event"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));

        form->TimerTimer();
        QVERIFY(Recording(*form, "New Event"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("continuous"));
        QCOMPARE(RowNamed(*form, "New Event").texts[1], std::string("Recording"));
        delete form;
    }

    // Told to end while the browse question is up: no exit with status 3;
    // the unsaved list and the options are saved.
    void endDuringTheBrowseQuestion()
    {
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        Select(*form, "A");
        form->aTaskDeleteExecute();
        std::filesystem::remove(world.Ini());
        world.prompter.onQuestion = [&] { form->CloseWithoutQuestion(); };
        world.clock.Set(At(9));
        form->TimerTimer();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(world.prompter.shown.size(), std::size_t(1));
        QCOMPARE(world.prompter.shown[0].kind, std::string("yesno"));
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), std::vector<std::string>{"B"});
        QCOMPARE(std::filesystem::file_size(world.Opt()), std::uintmax_t(kOptionsRecordSize));
        QVERIFY(!std::filesystem::exists(world.Ini()));
    }

    // Told to end while the save question is up: the list is saved whatever
    // the dismissed question answered, and the window closes.
    void endDuringTheSaveQuestion()
    {
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        Select(*form, "A");
        form->aTaskDeleteExecute();
        world.prompter.onQuestion = [&] { form->CloseWithoutQuestion(); };
        form->close();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(world.prompter.shown.size(), std::size_t(1));
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), std::vector<std::string>{"B"});
    }

    // A path change and a close that come in the same wait run in the order
    // they came: data.opt keeps the new path.
    void optionsThenCloseInOneWait()
    {
        WindowFiles world(IniText(3), {Daily("A", 0)});
        const auto other = world.dir / "other.sch";
        WriteFileBytes(other, ScheduleBytes({Daily("Other", 1)}));
        QPointer<TMainForm> form = world.NewWindow();
        ModalScript user([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditSchFile")->setText(QString::fromStdString(other.string()));
            Click(dialog, "ButtonOk");
        });
        world.prompter.yesNoCancelAnswers = {Prompter::Answer::No};
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            form->aSettingsOptionsExecute();
            form->close();
        });
        form->TimerTimer();

        QTRY_VERIFY(form.isNull());
        QCOMPARE(user.runs, 1);
        TOptions saved(world.Opt().string());
        test::LoadShowing(saved);
        QCOMPARE(saved.m_SchFile, other.string());
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
    }

    // Told to end while start-up asks for logger.ini: start-up gives the
    // question up, stands without lines, and the window then closes.
    void endDuringTheStartUpQuestion()
    {
        WindowFiles world(IniText(3), {Daily("A", 0)});
        std::filesystem::remove(world.Ini());
        world.prompter.onQuestion = [&] { world.prompter.RequestEnd(); };
        QPointer<TMainForm> form = world.NewWindow();

        QCOMPARE(form->Scheduler().m_IniLineCount, 0);
        QVERIFY(form->Scheduler().m_Suspend);
        QCOMPARE(Captions(*form), QStringList{"A"});
        form->CloseWithoutQuestion();
        QTRY_VERIFY(form.isNull());
        QCOMPARE(std::filesystem::file_size(world.Opt()), std::uintmax_t(kOptionsRecordSize));
    }
};

QTEST_MAIN(InterleavingTest)
#include "InterleavingTest.moc"

// The window started while korvaned runs: the service owns logger.ini.
#include "ui/Main.h"

#include "Controls.h"
#include "ModalScript.h"
#include "MutexChild.h"
#include "WindowWorld.h"
#include "service/ServiceStatus.h"
#include "ui_Main.h"

#include <QLabel>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Joins the texts of every label in the status bar with spaces, so a check can look for a phrase
// without knowing which panel shows it.
QString StatusBarText(TMainForm& form)
{
    QStringList texts;
    for (const QLabel* label : form.Form().StatusBar->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(' ');
}

} // namespace

class BesideServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // Every command and the close leave logger.ini to the service; every
    // change reaches data.sch at once, and the close asks nothing.
    void theWindowWritesNoLineAndSavesAtOnce()
    {
        const PrivateRuntimeDir runtimeDir; // the service's lock meets no other test's
        // Another process holds the service's named mutex, which the window takes as korvaned
        // running. The zero-timeout Wait checks that the child really got it before the window
        // starts.
        MutexChild service(kServiceMutexName);
        QCOMPARE(service.Wait(std::chrono::milliseconds(0)), std::string("Acquired"));
        WindowFiles world(IniText(3), {DailyEvent("Morning", 0, 8, 0, 120, 3)});
        // Kept so the end of the test can show that the new event rewrote data.sch.
        const std::string schBefore = ReadFileBytes(world.Sch());
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(form->m_BesideService);
        QVERIFY(StatusBarText(*form).contains("Scheduled by korvaned"));

        // At 09:00 the 08:00 event of 120 minutes is running, so its row shows Recording. Yet
        // line01 in logger.ini stays disable, because the service owns the lines.
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(RowNamed(*form, "Morning").texts[1], std::string("Recording"));
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));

        // The scripted user confirms the new-event dialog. The change is saved at once, so
        // m_Modified stays false and data.sch already holds both events.
        ModalScript user([](QDialog& dialog) { Click(dialog, "ButtonOk"); });
        form->Form().aTaskNew->trigger();
        QCOMPARE(user.runs, 1);
        QVERIFY(!form->m_Modified);
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), (std::vector<std::string>{"Morning", "New Event"}));

        service.Release();
        // The holder answers before it lets go.
        QTRY_VERIFY(!NamedMutex::Owner(kServiceMutexName));
        // Once the mutex is free, the next tick reports the service stopped. The child then takes
        // the mutex again, and the tick after that shows the service back, with a pid.
        world.clock.Set(At(9, 0, 1));
        form->TimerTimer();
        QVERIFY(StatusBarText(*form).contains("korvaned has stopped"));
        QCOMPARE(service.Wait(std::chrono::milliseconds(0)), std::string("Acquired"));
        world.clock.Set(At(9, 0, 2));
        form->TimerTimer();
        QVERIFY(StatusBarText(*form).contains("Scheduled by korvaned, pid"));

        // Closing asks nothing and leaves logger.ini untouched. The window writes no history
        // journal either, since it switched no lines itself.
        form->close();
        ProcessDeletions();
        QVERIFY(form.isNull());
        QVERIFY(world.prompter.shown.empty());
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        QVERIFY(ReadFileBytes(world.Sch()) != schBefore);
        QVERIFY2(!std::filesystem::exists(world.dir / "history.jsonl"), "the service records its own switches");
    }

    void withoutTheServiceTheWindowSchedulesItself()
    {
        const PrivateRuntimeDir runtimeDir;
        // No mutex is held here, so the window drives the lines itself, and the same 09:00 tick
        // writes vox into line01.
        WindowFiles world(IniText(3), {DailyEvent("Morning", 0, 8, 0, 120, 3)});
        QPointer<TMainForm> form = world.NewWindow();
        QVERIFY(!form->m_BesideService);
        QVERIFY(!StatusBarText(*form).contains("korvaned"));
        world.clock.Set(At(9));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        delete form;
    }
};

QTEST_MAIN(BesideServiceTest)
#include "BesideServiceTest.moc"

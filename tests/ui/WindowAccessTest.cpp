#include "ui/Main.h"

#include "Controls.h"
#include "ModalScript.h"
#include "WindowWorld.h"
#include "options/Options.h"
#include "ui_Main.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <set>

using namespace korvane;
using namespace korvane::test;

namespace {

// An event on line `lineIndex` of a table of 3, daily from 10 March at
// `hour`, each run lasting two hours.
TSchEvent Daily(const std::string& name, int lineIndex, int hour = 8)
{
    return DailyEvent(name, lineIndex, hour, 0, 120, 3);
}

// The window shown and active, with the keyboard in the list.
void ShowWithFocus(TMainForm& form, QWidget& view)
{
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
}

QSystemTrayIcon& Tray(TMainForm& form)
{
    auto* tray = form.findChild<QSystemTrayIcon*>();
    if (!tray)
        qFatal("no tray icon");
    return *tray;
}

std::size_t Questions(const FakePrompter& prompter)
{
    return std::count_if(prompter.shown.begin(), prompter.shown.end(),
                         [](const FakePrompter::Shown& shown) { return shown.kind == "yesnocancel"; });
}

} // namespace

class WindowAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    void keysOnARow_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("details") << false;
        QTest::newRow("large icons") << true;
    }
    // Enter opens the row's properties, Delete deletes it. While a name is
    // edited in place, both keys are the editor's.
    void keysOnARow()
    {
        QFETCH(bool, icons);
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 1), Daily("C", 2)});
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        form->aViewExecute(icons ? ui.aViewLarge : ui.aViewDetails);
        QAbstractItemView& view = icons ? static_cast<QAbstractItemView&>(*ui.ListViewIcons) : *ui.ListView;
        Select(*form, "A");

        std::string opened;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            ModalScript user([&](QDialog& dialog) {
                opened = Control<QLineEdit>(dialog, "EditEventName")->text().toStdString();
                Click(dialog, "ButtonCancel");
            });
            ShowWithFocus(*form, view); // the closed dialog took the focus along
            QTest::keyClick(form->windowHandle(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(user.runs, 1);
            QCOMPARE(opened, std::string("A"));
        }
        QVERIFY(!form->m_Modified);

        ShowWithFocus(*form, view);
        QTest::keyClick(form->windowHandle(), Qt::Key_Delete);
        QCOMPARE(Captions(*form), (QStringList{"B", "C"}));
        QVERIFY(form->m_Modified);

        Select(*form, "B");
        view.edit(form->EventModel().index(RowNamed(*form, "B").position, 0));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setCursorPosition(0);
        ModalScript user([](QDialog& dialog) { Click(dialog, "ButtonCancel"); });
        QTest::keyClick(form->windowHandle(), Qt::Key_Delete);
        QTest::keyClicks(editor, "Renamed ");
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(user.runs, 0);
        QCOMPARE(Captions(*form), (QStringList{"Renamed ", "C"}));
        delete form;
    }

    // Each menu, and each command in a menu, has a letter of its own to
    // reach it with Alt; a tool button's tooltip names its command as the
    // menu does.
    void menusAndToolTipsSpeakAlike()
    {
        WindowFiles world(IniText(1), {});
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        const auto letterOf = [](QAction* action) {
            const QString text = action->text();
            const qsizetype at = text.indexOf(u'&');
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        std::set<QChar> menuLetters;
        for (QAction* menu : ui.MainMenu->actions()) {
            if (!menu->isVisible())
                continue;
            QVERIFY2(!letterOf(menu).isNull(), qPrintable(menu->text()));
            QVERIFY2(menuLetters.insert(letterOf(menu)).second, qPrintable(menu->text()));
            std::set<QChar> letters;
            for (QAction* command : menu->menu()->actions()) {
                if (command->isSeparator())
                    continue;
                QVERIFY2(!letterOf(command).isNull(), qPrintable(command->text()));
                QVERIFY2(letters.insert(letterOf(command)).second, qPrintable(command->text()));
            }
        }

        ShowWithFocus(*form, *ui.ListView);
        QTest::keyClick(form.data(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(ui.menuSettings->isVisible());
        ui.menuSettings->close();

        for (QAction* tool : ui.ToolBar->actions()) {
            if (tool->isSeparator())
                continue;
            QString words = tool->text().remove(u'&');
            if (words.isEmpty()) // the Views button: the styles of the View menu
                words = ui.menuView->title().remove(u'&');
            QCOMPARE(ui.ToolBar->widgetForAction(tool)->toolTip(), words);
        }
        delete form;
    }

    void save_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("folder missing") << false;
    }
    // Save (Ctrl+S) writes the list at once; then closing asks nothing. A
    // save that fails says so as at exit and leaves the changes unsaved.
    void save()
    {
        QFETCH(bool, writable);
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        ShowWithFocus(*form, *form->Form().ListView);
        Select(*form, "A");
        form->aTaskDeleteExecute();
        if (!writable)
            g_Options.m_SchFile = (world.dir / "missing" / "data.sch").string();

        QTest::keyClick(form.data(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(form->m_Modified, !writable);
        QCOMPARE(world.prompter.Errors(),
                 writable ? std::vector<std::string>{} : std::vector<std::string>{"Error creating schedule file."});
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())),
                 (writable ? std::vector<std::string>{"B"} : std::vector<std::string>{"A", "B"}));

        world.prompter.yesNoCancelAnswers = {Prompter::Answer::Cancel};
        form->Form().aFileExit->trigger();
        ProcessDeletions();
        QCOMPARE(Questions(world.prompter), std::size_t(writable ? 0 : 1));
        QCOMPARE(form.isNull(), writable);
        delete form;
    }

    // Save asked for while a walk waits for logger.ini runs after the walk.
    void saveDuringAPausedWalk()
    {
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        Select(*form, "A");
        form->aTaskDeleteExecute();
        world.clock.Set(At(9));
        world.PauseNextWrite([&] {
            form->Form().aFileSave->trigger();
            QVERIFY(form->m_Modified);
            QCOMPARE(EventNames(ReadFileBytes(world.Sch())), (std::vector<std::string>{"A", "B"}));
        });
        form->TimerTimer();
        QTRY_VERIFY(!form->m_Modified);
        QCOMPARE(EventNames(ReadFileBytes(world.Sch())), std::vector<std::string>{"B"});
        delete form;
    }

    // The tray's tooltip counts the lines recording, a line held on by two
    // events once, and the tick sets it only when the count changes.
    void trayTellsTheLinesRecording()
    {
        WindowFiles world(IniText(3), {Daily("A", 0), Daily("B", 0, 9), Daily("C", 1)});
        QPointer<TMainForm> form = world.NewWindow();
        QSystemTrayIcon& tray = Tray(*form);
        QCOMPARE(tray.toolTip(), QString("Korvane: no line recording"));
        const struct {
            SerialDateTime now;
            const char* tip;
        } ticks[] = {
            {At(9, 30), "Korvane: 2 lines recording"},
            {At(10, 30), "Korvane: 1 line recording"},
            {At(12), "Korvane: no line recording"},
        };
        for (const auto& tick : ticks) {
            world.clock.Set(tick.now);
            form->TimerTimer();
            QCOMPARE(tray.toolTip(), QString(tick.tip));
        }
        tray.setToolTip("unchanged");
        world.clock.Set(At(12, 0, 1));
        form->TimerTimer();
        QCOMPARE(tray.toolTip(), QString("unchanged"));
        delete form;
    }

    // A click or a double click on the icon, or Restore in its menu, brings
    // the window back; other clicks leave it; Exit closes it.
    void trayRestoresAndExits()
    {
        WindowFiles world(IniText(1), {});
        QPointer<TMainForm> form = world.NewWindow();
        QSystemTrayIcon& tray = Tray(*form);
        QMenu* menu = tray.contextMenu();
        QVERIFY(menu);
        QStringList commands;
        for (QAction* command : menu->actions())
            commands << command->text();
        QCOMPARE(commands, (QStringList{"&Restore", "E&xit"}));

        const auto restoredBy = [&](const std::function<void()>& user) {
            form->showMinimized();
            form->hide();
            user();
            return form->isVisible() && !form->isMinimized();
        };
        QVERIFY(restoredBy([&] { emit tray.activated(QSystemTrayIcon::Trigger); }));
        QVERIFY(restoredBy([&] { emit tray.activated(QSystemTrayIcon::DoubleClick); }));
        QVERIFY(restoredBy([&] { menu->actions().at(0)->trigger(); }));
        QVERIFY(!restoredBy([&] { emit tray.activated(QSystemTrayIcon::MiddleClick); }));

        menu->actions().at(1)->trigger();
        ProcessDeletions();
        QVERIFY(form.isNull());
    }
};

QTEST_MAIN(WindowAccessTest)
#include "WindowAccessTest.moc"

/*
 * Tests the switch history: the model that lists journal entries, the filter that keeps one line,
 * and the window that reads history.jsonl and is opened from the main window's View menu. Entries
 * are built with Switch and Second and written through SwitchJournal. Checks compare the time
 * column's texts, in which date and time are joined by a space. The window tests use WindowFiles,
 * so the journal sits in the schedule file's folder. They check that the window takes in new
 * entries, keeps the user's scroll position and selection, follows the main list's selection, and
 * follows the schedule file to another folder.
 */
#include "ui/HistoryWindow.h"

#include "Controls.h"
#include "ModalScript.h"
#include "TempDir.h"
#include "WindowWorld.h"
#include "history/SwitchJournal.h"
#include "ui/Main.h"
#include "ui_Main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

// A switch of `line` (counted from 1) by the window, written at `time`.
SwitchEntry Switch(int line, const std::string& time, const std::string& result = kWrittenResult)
{
    // Every field is filled so the cells test can check each column. The due moment equals the
    // time written.
    SwitchEntry entry;
    entry.time = time;
    entry.due = time;
    entry.line = line;
    entry.section = LineSectionName(line - 1);
    entry.channel = "Ch" + std::to_string(line);
    entry.mode = "vox";
    entry.previous = "disable";
    entry.event = "Morning";
    entry.by = "korvane";
    entry.pid = 4242;
    entry.result = result;
    return entry;
}

// "2024-03-10T08:00:<second>.000"
std::string Second(int second)
{
    // Seconds past 59 spill into the minute field: Second(61) is 08:01:01 and Second(302) is
    // 08:05:02.
    return QStringLiteral("2024-03-10T08:%1:%2.000")
        .arg(second / 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'))
        .toStdString();
}

// The same moment as the history shows it.
QString Shown(const std::string& moment)
{
    // Replacing the T gives "2024-03-10 08:00:05.000" for "2024-03-10T08:00:05.000", the form the
    // table cells have.
    return QString::fromStdString(moment).replace('T', ' ');
}

// The texts of `column` in every row of `model`, top first.
QStringList ColumnTexts(const QAbstractItemModel& model, int column = HistoryModel::ColumnTime)
{
    QStringList texts;
    // Reads every row of the given model, so the same helper works on the history model, on a
    // filter, and on the table's model.
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

QStringList ShownTimes(std::initializer_list<std::string> moments)
{
    QStringList shown;
    for (const std::string& moment : moments)
        shown << Shown(moment);
    return shown;
}

void Append(const std::filesystem::path& journal, const std::vector<SwitchEntry>& entries)
{
    // A new SwitchJournal on the path is made for each batch, so the window can learn of the
    // entries only from the file.
    QVERIFY(SwitchJournal(journal.string()).Append(entries).Ok());
}

QTreeView& Table(HistoryWindow& window)
{
    // The table and the line choice are found by the object names the window gives them.
    return *Control<QTreeView>(window, "HistoryTable");
}

QComboBox& LineChoice(HistoryWindow& window)
{
    return *Control<QComboBox>(window, "HistoryLineChoice");
}

// The history window of the main window, when one is open.
HistoryWindow* HistoryOf(TMainForm& form)
{
    // findChild searches all the main window's descendants and returns null when no history window
    // is among them.
    return form.findChild<HistoryWindow*>();
}

} // namespace

class HistoryViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // Each batch read from the journal is in append order; the table shows
    // the newest entry first, across batches.
    void modelShowsNewestFirst()
    {
        HistoryModel model;
        model.Add({Switch(1, Second(1)), Switch(2, Second(2))});
        model.Add({});
        model.Add({Switch(3, Second(3))});
        QCOMPARE(ColumnTexts(model), ShownTimes({Second(3), Second(2), Second(1)}));
        QCOMPARE(model.Entry(0).line, 3);
        // Clear empties the model but leaves it usable for the next batch.
        model.Clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void cellsOfAnEntry_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("cells");
        // The ten cells read, in order: time, section, channel, mode, previous mode, cause, event,
        // by, due moment and result.
        QTest::newRow("scheduled, written")
            << false << QString(kWrittenResult)
            << QStringList{"2024-03-10 08:00:05.000", "line05", "Ch5", "vox", "disable", "schedule", "Morning",
                           "korvane", "2024-03-10 08:00:05.000", "written"};
        QTest::newRow("scheduled, failed")
            << false << "The file could not be replaced"
            << QStringList{"2024-03-10 08:00:05.000", "line05", "Ch5", "vox", "disable", "schedule", "Morning",
                           "korvane", "2024-03-10 08:00:05.000", "The file could not be replaced"};
        // Found outside: no due moment, no event, nothing known before.
        QTest::newRow("outside") << true << QString(kWrittenResult)
                                 << QStringList{"2024-03-10 08:00:05.000", "line05", "Ch5", "vox", "", "outside", "",
                                                "korvane", "", "written"};
    }
    void cellsOfAnEntry()
    {
        QFETCH(bool, outside);
        QFETCH(QString, result);
        QFETCH(QStringList, cells);
        SwitchEntry entry = Switch(5, Second(5), result.toStdString());
        // An outside switch has no due moment, event or previous mode, so those cells are empty,
        // and its cause reads outside instead of schedule.
        if (outside) {
            entry.cause = SwitchCause::Outside;
            entry.due.reset();
            entry.event.reset();
            entry.previous.reset();
        }
        HistoryModel model;
        model.Add({entry});
        QStringList shown;
        for (int column = 0; column < HistoryModel::ColumnCount; ++column)
            shown << model.index(0, column).data().toString();
        QCOMPARE(shown, cells);

        // A failed row stands out in every cell, each telling the whole message.
        const bool failed = result != kWrittenResult;
        for (int column = 0; column < HistoryModel::ColumnCount; ++column) {
            const QModelIndex cell = model.index(0, column);
            QCOMPARE(cell.data(Qt::ForegroundRole).isValid(), failed);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), failed ? result : QString());
        }
    }

    void filterByLine_data()
    {
        QTest::addColumn<bool>("allLines");
        QTest::addColumn<std::optional<int>>("line");
        QTest::addColumn<QStringList>("times");
        QTest::newRow("all lines") << true << std::optional<int>()
                                   << ShownTimes({Second(4), Second(3), Second(2), Second(1)});
        QTest::newRow("line 5") << false << std::optional<int>(5) << ShownTimes({Second(4), Second(2)});
        QTest::newRow("line 12") << false << std::optional<int>(12) << ShownTimes({Second(3)});
        QTest::newRow("a line without entries") << false << std::optional<int>(24) << QStringList();
        QTest::newRow("no line selected") << false << std::optional<int>() << QStringList();
    }
    void filterByLine()
    {
        QFETCH(bool, allLines);
        QFETCH(std::optional<int>, line);
        QFETCH(QStringList, times);
        HistoryModel model;
        model.Add({Switch(1, Second(1)), Switch(5, Second(2)), Switch(12, Second(3)), Switch(5, Second(4))});
        HistoryLineFilter filter(model);
        // From another filter first, so that every case is a change of filter.
        filter.ShowLine(1);
        QCOMPARE(ColumnTexts(filter), ShownTimes({Second(1)}));
        if (allLines)
            filter.ShowAllLines();
        else
            filter.ShowLine(line);
        QCOMPARE(ColumnTexts(filter), times);
    }

    // The journal does not exist when the window opens; entries appended
    // afterwards appear at the top within a poll.
    void rowsArriveWhileOpen()
    {
        TempDir dir;
        const auto journal = dir / "history.jsonl";
        // The window gets the journal path from the first function, and the second gives
        // std::nullopt. With no parent, this window stands alone.
        HistoryWindow window([&] { return journal.string(); }, [] { return std::nullopt; }, nullptr);
        window.show();
        QCOMPARE(Table(window).model()->rowCount(), 0);
        QCOMPARE(Control<QLabel>(window, "HistoryPath")->text(), QString::fromStdString(journal.string()));

        Append(journal, {Switch(1, Second(1)), Switch(2, Second(2))});
        // QTRY_COMPARE keeps checking until the texts match or its timeout runs out, which gives
        // the window's polling time to read the file that now exists.
        QTRY_COMPARE(ColumnTexts(*Table(window).model()), ShownTimes({Second(2), Second(1)}));
        Append(journal, {Switch(3, Second(3))});
        QTRY_COMPARE(ColumnTexts(*Table(window).model()), ShownTimes({Second(3), Second(2), Second(1)}));
    }

    // Rows that come in never take away what the user looks at: scrolled
    // down, the row at the top of the view stays there; at the top, the new
    // rows show. The selection stays on its entries either way.
    void userKeepsRowsAndSelectionWhileRowsArrive_data()
    {
        QTest::addColumn<int>("topRow");
        QTest::newRow("scrolled down") << 100;
        QTest::newRow("at the top") << 0;
    }
    void userKeepsRowsAndSelectionWhileRowsArrive()
    {
        QFETCH(int, topRow);
        TempDir dir;
        const auto journal = dir / "history.jsonl";
        std::vector<SwitchEntry> entries;
        for (int second = 0; second < 200; ++second)
            entries.push_back(Switch(second % 24 + 1, Second(second)));
        Append(journal, entries);
        HistoryWindow window([&] { return journal.string(); }, [] { return std::nullopt; }, nullptr);
        window.show();
        // scrollTo and indexAt only give real positions once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeView& table = Table(window);
        QAbstractItemModel& shown = *table.model();
        QCOMPARE(shown.rowCount(), 200);
        table.scrollTo(shown.index(topRow, 0), QAbstractItemView::PositionAtTop);
        table.selectionModel()->select(shown.index(topRow + 3, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // indexAt(0, 0) is the row at the top of the viewport. Its time is kept so the same row
        // can be looked for after new rows arrive.
        QCOMPARE(table.indexAt(QPoint(0, 0)).row(), topRow);
        const QString topTime = table.indexAt(QPoint(0, 0)).data().toString();
        const QString selectedTime = shown.index(topRow + 3, 0).data().toString();

        // Three newer entries go above all others. Scrolled down, the view must still show the
        // same top row. At the top, the newest entry, second 302, must take the first place.
        Append(journal, {Switch(1, Second(300)), Switch(2, Second(301)), Switch(3, Second(302))});
        QTRY_COMPARE(shown.rowCount(), 203);
        QTest::qWait(50); // the view's deferred layout
        // For row 0 the expected top is the newest arrival. For row 100 it is the time recorded
        // before the append.
        QCOMPARE(table.indexAt(QPoint(0, 0)).data().toString(), topRow == 0 ? Shown(Second(302)) : topTime);
        const QModelIndexList selected = table.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.constFirst().data().toString(), selectedTime);
    }

    // Ctrl+C copies the selected rows, newest first, under a line of captions.
    void copiesSelectedRowsAsText()
    {
        TempDir dir;
        const auto journal = dir / "history.jsonl";
        Append(journal, {Switch(1, Second(1)), Switch(2, Second(2), "Disk full"), Switch(3, Second(3))});
        HistoryWindow window([&] { return journal.string(); }, [] { return std::nullopt; }, nullptr);
        QTreeView& table = Table(window);
        // Rows 2 and 1 hold seconds 1 and 2. They are selected oldest first, but the copy lists
        // them newest first, so the table's order decides and not the order of selecting.
        for (int row : {2, 1})
            table.selectionModel()->select(table.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The copy command is the table's first action, and it must carry the platform's standard
        // Copy shortcut before it is triggered.
        QAction* copy = table.actions().value(0);
        QVERIFY(copy && copy->shortcut() == QKeySequence(QKeySequence::Copy));
        copy->trigger();
        // The text is tab-separated, one line per row, each line ending in a newline. The failed
        // entry shows its message in the last column.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("Time\tLine\tChannel\tMode\tPrevious\tCause\tEvent\tBy\tDue\tResult\n"
                         "2024-03-10 08:00:02.000\tline02\tCh2\tvox\tdisable\tschedule\tMorning\tkorvane\t"
                         "2024-03-10 08:00:02.000\tDisk full\n"
                         "2024-03-10 08:00:01.000\tline01\tCh1\tvox\tdisable\tschedule\tMorning\tkorvane\t"
                         "2024-03-10 08:00:01.000\twritten\n"));
    }

    // View > History: Ctrl+H, which no other command of the window uses;
    // one window however often it is asked for, the table taking the keys;
    // Esc closes it, and the next request opens a new one.
    void openedFromTheViewMenu()
    {
        WindowFiles world(IniText(2), {});
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        QAction* history = ui.aViewHistory;
        QVERIFY(ui.menuView->actions().contains(history));
        QCOMPARE(history->text(), QString("&History"));
        QCOMPARE(history->shortcut(), QKeySequence("Ctrl+H"));
        // Every action of the main window is checked so that none but History uses Ctrl+H. A
        // failure names the other action by its text.
        for (QAction* other : form->findChildren<QAction*>())
            QVERIFY2(other == history || other->shortcut() != history->shortcut(), qPrintable(other->text()));

        form->show();
        // The key click reaches the shortcut only once the main window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.data()));
        QTest::keyClick(form.data(), Qt::Key_H, Qt::ControlModifier);
        QPointer<HistoryWindow> window = HistoryOf(*form);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Switch history"));
        QVERIFY(!window->isModal());
        // The table holds the focus, so keys typed in the new window go to it first.
        QCOMPARE(window->focusWidget(), &Table(*window));

        // Asking again while the window is open makes no second one; the same object remains the
        // only history window.
        history->trigger();
        QCOMPARE(form->findChildren<HistoryWindow*>().size(), 1);
        QCOMPARE(HistoryOf(*form), window.data());

        QVERIFY(QTest::qWaitForWindowActive(window.data()));
        // Escape on the table closes the window. The QPointer turns null when the window is
        // destroyed, which QTRY_VERIFY waits for.
        QTest::keyClick(&Table(*window), Qt::Key_Escape);
        QTRY_VERIFY(window.isNull());
        // After the close, a new request opens a fresh visible window.
        history->trigger();
        QVERIFY(HistoryOf(*form) && HistoryOf(*form)->isVisible());
        // Deleting the main window also deletes any history window that is its child.
        delete form;
    }

    // "Line of the selected event" shows the line of the event selected in
    // the main list, following each new selection and a change of the
    // selected event's line.
    void filterFollowsTheMainListSelection()
    {
        WindowFiles world(IniText(4), {DailyEvent("A", 0, 8, 0, 60, 4), DailyEvent("B", 2, 9, 0, 60, 4)});
        Append(world.dir / "history.jsonl",
               {Switch(1, Second(1)), Switch(2, Second(2)), Switch(3, Second(3)), Switch(1, Second(4))});
        QPointer<TMainForm> form = world.NewWindow();
        form->Form().aViewHistory->trigger();
        HistoryWindow& window = *HistoryOf(*form);
        QComboBox& choice = LineChoice(window);
        const QAbstractItemModel& shown = *Table(window).model();
        QCOMPARE(shown.rowCount(), 4);

        // Index 1 of the choice is the line of the selected event. With nothing selected in the
        // main list, its text says none and no rows show.
        choice.setCurrentIndex(1);
        QCOMPARE(choice.currentText(), QString("Line of the selected event (none)"));
        QCOMPARE(shown.rowCount(), 0);
        Select(*form, "A");
        QCOMPARE(choice.currentText(), QString("Line of the selected event (line01)"));
        // A's line, line01, has the entries of seconds 4 and 1, newest first.
        QCOMPARE(ColumnTexts(shown), ShownTimes({Second(4), Second(1)}));
        Select(*form, "B");
        QCOMPARE(choice.currentText(), QString("Line of the selected event (line03)"));
        QCOMPARE(ColumnTexts(shown), ShownTimes({Second(3)}));

        // Properties can move the selected event to another line; the
        // selection stays, and the next poll takes the new line.
        RowNamed(*form, "B").event->LineIndex = 1;
        // Setting LineIndex directly sends no signal, so only a later poll notices it. Index 1 is
        // line02, whose one entry is second 2.
        QTRY_COMPARE(ColumnTexts(shown), ShownTimes({Second(2)}));
        form->Form().ListView->selectionModel()->clearSelection();
        // Clearing the main list's selection empties the filtered table at once.
        QCOMPARE(shown.rowCount(), 0);

        choice.setCurrentIndex(0);
        // Back on the first choice, all four entries show again.
        QCOMPARE(shown.rowCount(), 4);
        delete form;
    }

    // Options gives the schedule file another folder: the window, left
    // open, shows the history of that folder from then on.
    void followsTheScheduleFileToAnotherFolder()
    {
        // Each folder has its own journal: one entry here, and two entries plus a schedule with
        // the single event Other in the second folder.
        WindowFiles world(IniText(3), {DailyEvent("Morning", 0, 8, 0, 60, 3)});
        Append(world.dir / "history.jsonl", {Switch(1, Second(1))});
        const auto otherFolder = world.dir / "other";
        std::filesystem::create_directory(otherFolder);
        const auto otherSch = otherFolder / "data.sch";
        WriteFileBytes(otherSch, ScheduleBytes({DailyEvent("Other", 1, 8, 0, 60, 3)}));
        Append(otherFolder / "history.jsonl", {Switch(2, Second(2)), Switch(3, Second(3))});
        QPointer<TMainForm> form = world.NewWindow();
        form->Form().aViewHistory->trigger();
        HistoryWindow& window = *HistoryOf(*form);
        const QAbstractItemModel& shown = *Table(window).model();
        QCOMPARE(ColumnTexts(shown), ShownTimes({Second(1)}));

        // The scripted user gives Options the other folder's data.sch and confirms.
        ModalScript user([&](QDialog& dialog) {
            Control<QLineEdit>(dialog, "EditSchFile")->setText(QString::fromStdString(otherSch.string()));
            Click(dialog, "ButtonOk");
        });
        form->aSettingsOptionsExecute();
        QCOMPARE(user.runs, 1);
        // The main list now holds the other schedule. Within a poll, the open history window reads
        // the other folder's journal and shows that path.
        QCOMPARE(Captions(*form), QStringList{"Other"});
        QTRY_COMPARE(ColumnTexts(shown), ShownTimes({Second(3), Second(2)}));
        QCOMPARE(Control<QLabel>(window, "HistoryPath")->text(),
                 QString::fromStdString((otherFolder / "history.jsonl").string()));
        delete form;
    }
};

QTEST_MAIN(HistoryViewTest)
#include "HistoryViewTest.moc"

#include "ui/Main.h"

#include "Controls.h"
#include "ModalScript.h"
#include "WindowWorld.h"
#include "ui/Pictures.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <set>

using namespace korvane;
using namespace korvane::test;

namespace {

// On 10 March from 07:00: two events of line01 that record together from
// 09:00 to 10:00, one of line02 at the same time, and two of line03 of which
// one ends at 13:00 as the other begins.
std::vector<TSchEvent> Fixture()
{
    return {DailyEvent("Morning", 0, 8, 0, 120, 3), DailyEvent("Briefing", 0, 9, 0, 120, 3),
            DailyEvent("Radio", 1, 9, 0, 60, 3), DailyEvent("Handover A", 2, 12, 0, 60, 3),
            DailyEvent("Handover B", 2, 13, 0, 60, 3)};
}

std::string Overlap(const std::string& other, const std::string& line, const std::string& from,
                    const std::string& until, const std::string& day = "10.03.2024")
{
    return "Overlaps with \"" + other + "\" on " + line + " from " + day + " " + from + " until " + day + " " + until
           + ". The later switch wins.";
}

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The tooltip of a row as the user reads it, or "" for none.
std::string ShownTooltip(TMainForm& form, const std::string& caption, int column)
{
    const QVariant tip = form.EventModel().index(RowNamed(form, caption).position, column).data(Qt::ToolTipRole);
    if (!tip.isValid())
        return {};
    QTextDocument document;
    document.setHtml(tip.toString());
    return document.toPlainText().toStdString();
}

// What every row shows: its picture is the warning exactly when its tooltip
// holds `expected` (one line per overlap); rows not named have neither.
void CheckRows(TMainForm& form, const std::map<std::string, std::vector<std::string>>& expected)
{
    for (const QString& caption : Captions(form)) {
        const std::string name = caption.toStdString();
        const auto warned = expected.find(name);
        std::string lines;
        if (warned != expected.end())
            for (const std::string& line : warned->second)
                lines += (lines.empty() ? "" : "\n") + line;
        const QModelIndex index = form.EventModel().index(RowNamed(form, name).position, ScheduleList::ColumnName);
        const QImage shown = Picture(qvariant_cast<QIcon>(index.data(Qt::DecorationRole)));
        QVERIFY2(shown == Picture(lines.empty() ? RowPicture() : OverlapPicture()), name.c_str());
        QCOMPARE(ShownTooltip(form, name, ScheduleList::ColumnName), lines);
        QCOMPARE(ShownTooltip(form, name, ScheduleList::ColumnNextEvent), lines);
    }
}

// The rows repainted for a new warning, by caption.
std::set<std::string> WarningRows(TMainForm& form, const QSignalSpy& spy)
{
    std::set<std::string> rows;
    for (const QList<QVariant>& signal : spy) {
        const auto roles = signal.at(2).value<QList<int>>();
        if (!roles.contains(Qt::DecorationRole))
            continue;
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            rows.insert(form.Events().At(row).caption);
    }
    return rows;
}

// Moves the event of row `caption` to line `lineIndex` with Properties.
void MoveToLine(TMainForm& form, const std::string& caption, int lineIndex)
{
    Select(form, caption);
    ModalScript user([lineIndex](QDialog& dialog) {
        Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(lineIndex);
        Click(dialog, "ButtonOk");
    });
    form.aTaskOptionsExecute();
    QCOMPARE(user.runs, 1);
}

QMessageBox* OverlapNote(TMainForm& form)
{
    return form.findChild<QMessageBox*>("OverlapNote");
}

} // namespace

class OverlapWarningTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    void warnsExactlyTheOverlappingRows()
    {
        WindowFiles world(IniText(3), Fixture());
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer();
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00")}},
                         });
        // Every view style shows the first column, which carries the picture.
        QCOMPARE(form->Form().ListViewIcons->modelColumn(), int(ScheduleList::ColumnName));

        // A warning only: Morning's end switches line01 off although
        // Briefing still runs, as it always has.
        world.clock.Set(At(9, 30));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("vox"));
        world.clock.Set(At(10, 0, 1));
        form->TimerTimer();
        QCOMPARE(IniValue(world.Ini(), "line01"), std::string("disable"));
        // A new hour moves the preview on: the next overlap is tomorrow's.
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00", "11.03.2024")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00", "11.03.2024")}},
                         });
        delete form;
    }

    // A name is shown as typed in the tooltip, not taken for markup.
    void tooltipShowsNamesAsTyped()
    {
        WindowFiles world(IniText(3), {DailyEvent("<b>R&D</b>", 0, 8, 0, 120, 3), DailyEvent("B", 0, 9, 0, 60, 3)});
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer();
        QCOMPARE(ShownTooltip(*form, "B", 0), Overlap("<b>R&D</b>", "line01", "09:00:00", "10:00:00"));
        delete form;
    }

    // Two events that meet every hour: a row names its first five overlaps
    // and counts the rest, 25 in all from 07:20 today to 07:20 tomorrow.
    void manyOverlapsAreCounted()
    {
        const auto hourly = [](const std::string& name, int minute) {
            TSchEvent event = DailyEvent(name, 0, 7, minute, 30, 3);
            event.ScheduleKind = ScheduleKind::Periodic;
            event.Schedules[2] = {true, At(7, minute), 1, TimeUnit::Hours};
            return event;
        };
        WindowFiles world(IniText(3), {hourly("A", 10), hourly("B", 20)});
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer();
        std::string expected;
        for (int hour = 7; hour < 12; ++hour)
            expected += Overlap("A", "line01", QTime(hour, 20).toString("HH:mm:ss").toStdString(),
                                QTime(hour, 40).toString("HH:mm:ss").toStdString())
                        + "\n";
        QCOMPARE(ShownTooltip(*form, "B", 0), expected + "And 20 more overlaps.");
        delete form;
    }

    // An edit that makes an overlap warns at once, before any tick, in the
    // list and in a note that leaves the window free; an edit that removes
    // it takes the warning away. Only the rows whose warning changed are
    // repainted.
    void editsMakeAndRemoveWarnings()
    {
        WindowFiles world(IniText(3), Fixture());
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer();
        QSignalSpy repainted(&form->EventModel(), &QAbstractItemModel::dataChanged);

        MoveToLine(*form, "Radio", 0);
        const std::string withRadio = Overlap("Radio", "line01", "09:00:00", "10:00:00");
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00"), withRadio}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00"), withRadio}},
                             {"Radio",
                              {Overlap("Morning", "line01", "09:00:00", "10:00:00"),
                               Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                         });
        QCOMPARE(WarningRows(*form, repainted), (std::set<std::string>{"Morning", "Briefing", "Radio"}));

        QPointer<QMessageBox> note = OverlapNote(*form);
        QVERIFY(note && note->isVisible());
        QVERIFY(!note->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(note->text().toStdString(),
                 "\"Radio\" records at the same time as another event on its line within the next 24 hours. "
                 "Korvane switches as before: this is only a warning.\n\n"
                     + Overlap("Morning", "line01", "09:00:00", "10:00:00") + "\n"
                     + Overlap("Briefing", "line01", "09:00:00", "10:00:00"));
        // The window takes the next command while the note is up.
        ModalScript cancel([](QDialog& dialog) { Click(dialog, "ButtonCancel"); });
        form->aTaskNewExecute();
        QCOMPARE(cancel.runs, 1);
        QVERIFY(note && note->isVisible());

        repainted.clear();
        MoveToLine(*form, "Radio", 1);
        CheckRows(*form, {
                             {"Morning", {Overlap("Briefing", "line01", "09:00:00", "10:00:00")}},
                             {"Briefing", {Overlap("Morning", "line01", "09:00:00", "10:00:00")}},
                         });
        QCOMPARE(WarningRows(*form, repainted), (std::set<std::string>{"Morning", "Briefing", "Radio"}));
        ProcessDeletions();
        QVERIFY(!note); // it told of the earlier change
        QCOMPARE(OverlapNote(*form), nullptr);

        // A change that touches no warning repaints none.
        repainted.clear();
        MoveToLine(*form, "Handover A", 2);
        QVERIFY(WarningRows(*form, repainted).empty());
        QCOMPARE(OverlapNote(*form), nullptr);
        delete form;
    }

    // A new event that overlaps is noted the same way; deleting a row takes
    // its warning and those it caused away at once.
    void newAndDeletedEvents()
    {
        WindowFiles world(IniText(3), {DailyEvent("Radio", 1, 9, 0, 60, 3)});
        QPointer<TMainForm> form = world.NewWindow();
        form->TimerTimer();
        CheckRows(*form, {});

        // The new event: line01 from now (07:00) on, no end.
        world.clock.Set(At(7));
        ModalScript user([](QDialog& dialog) {
            Control<QComboBox>(dialog, "ComboBoxLine")->setCurrentIndex(1);
            Click(dialog, "ButtonOk");
        });
        form->aTaskNewExecute();
        QCOMPARE(user.runs, 1);
        const std::map<std::string, std::vector<std::string>> expected = {
            {"New Event", {Overlap("Radio", "line02", "09:00:00", "10:00:00")}},
            {"Radio", {Overlap("New Event", "line02", "09:00:00", "10:00:00")}},
        };
        CheckRows(*form, expected);
        QVERIFY(OverlapNote(*form) && OverlapNote(*form)->isVisible());

        Select(*form, "New Event");
        form->aTaskDeleteExecute();
        CheckRows(*form, {});
        delete form;
    }
};

QTEST_MAIN(OverlapWarningTest)
#include "OverlapWarningTest.moc"

#include "ui/TimelineLayout.h"

#include "ScopedTimeZone.h"
#include "Controls.h"
#include "WindowWorld.h"
#include "platform/FixedText.h"
#include "preview/PreviewKeeper.h"
#include "preview/WallClock.h"
#include "ui/Main.h"
#include "ui/TimelinePanel.h"
#include "ui/TimelineView.h"
#include "ui_Main.h"

#include <QAction>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace korvane;
using namespace korvane::test;
using namespace std::chrono;

namespace {

// Two events overlapping on line01, two on line03 that the axis cuts at
// either end, and a damaged one on line02, which gets no row.
std::vector<TSchEvent> Fixture()
{
    TSchEvent overlap = DailyEvent("Overlap", 0, 9, 0, 90, 3);
    overlap.Lines[0].Mode = LineMode::Continuous;
    TSchEvent broken = DailyEvent("Broken", 1, 9, 0, 60, 3);
    broken.ScheduleKind = static_cast<ScheduleKind>(7);
    return {DailyEvent("Morning", 0, 8, 30, 60, 3), overlap, DailyEvent("Early", 2, 6, 30, 60, 3),
            DailyEvent("Late", 2, 7, 45, 30, 3), broken};
}

// The fixture in a list, each row named as its event.
struct Listed {
    Listed()
    {
        for (const TSchEvent& event : Fixture())
            list.NameRow(list.Append(std::make_unique<TSchEvent>(event)), GetFixedText(event.Name));
    }
    ScheduleList list{kWindowFormat};
};

// 600 pixels wide with 100 for the labels and no margin: the 25 hours of
// the axis at 20 pixels each.
const TimelineMetrics kMetrics{.labelWidth = 100, .rightMargin = 0, .axisHeight = 36, .rowHeight = 22, .barInset = 4};

RealTime Real(SerialDateTime wall)
{
    return RealTimeOf(wall);
}

std::string NameOf(const PreviewKeeper::Snapshot& shown, const TimelineLayout::Bar& bar)
{
    return shown.events[shown.preview.runs[bar.run].event].name;
}

// The first bar of the event named `name`.
const TimelineLayout::Bar& BarOf(const TimelineView& view, const std::string& name)
{
    for (const TimelineLayout::Bar& bar : view.Layout().Bars())
        if (NameOf(view.Shown(), bar) == name)
            return bar;
    qFatal("no bar of %s", name.c_str());
}

QString Caption(TMainForm& form, const QModelIndex& index)
{
    return QString::fromStdString(form.Events().At(index.row()).caption);
}

// Records the rectangles that `widget` paints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }
    QList<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

} // namespace

class TimelineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // At 07:20 the axis runs from 07:00 to 08:00 the next day: every run
    // and overlap at its exact place, in the row of its line.
    void layoutOfAFixtureSchedule()
    {
        Listed listed;
        PreviewKeeper keeper(hours(24));
        keeper.RefreshNow(listed.list, Real(At(7, 20)));
        const TimelineLayout layout(keeper.Preview(), keeper.Overlaps(), TimelineLinesOf(listed.list), QSize(600, 200),
                                    kMetrics);

        QCOMPARE(layout.Rows().size(), 2u);
        QCOMPARE(layout.Rows()[0].line, 1);
        QCOMPARE(layout.Rows()[0].label, QString("line01 Ch1"));
        QCOMPARE(layout.Rows()[0].rect, QRect(0, 36, 600, 22));
        QCOMPARE(layout.Rows()[1].line, 3);
        QCOMPARE(layout.Rows()[1].label, QString("line03 Ch3"));
        QCOMPARE(layout.Rows()[1].rect, QRect(0, 58, 600, 22));
        QCOMPARE(layout.Plot(), QRectF(100, 36, 500, 44));

        struct Expected {
            std::string name;
            int row;
            double x;
            double width;
        };
        const std::vector<Expected> expected = {
            {"Early", 1, 100, 10},   // 06:30 to 07:30, cut at 07:00
            {"Late", 1, 115, 10},    // 07:45 to 08:15
            {"Morning", 0, 130, 20}, // 08:30 to 09:30
            {"Overlap", 0, 140, 30}, // 09:00 to 10:30
            {"Early", 1, 570, 20},   // the next day 06:30 to 07:30
            {"Late", 1, 595, 5},     // the next day from 07:45, cut at 08:00
        };
        QCOMPARE(layout.Bars().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const TimelineLayout::Bar& bar = layout.Bars()[i];
            QCOMPARE(NameOf(*keeper.Shown(), bar), expected[i].name);
            QCOMPARE(bar.row, expected[i].row);
            QCOMPARE(bar.rect, QRectF(expected[i].x, 36 + 22 * expected[i].row + 4, expected[i].width, 14));
        }
        QVERIFY(keeper.Preview().runs[layout.Bars().front().run].begunBefore);
        QVERIFY(keeper.Preview().runs[layout.Bars().back().run].endsAfter);

        // Morning and Overlap from 09:00 to 09:30, over the whole row.
        QCOMPARE(layout.Bands().size(), 1u);
        QCOMPARE(layout.Bands()[0].row, 0);
        QCOMPARE(layout.Bands()[0].rect, QRectF(140, 37, 10, 20));

        // Now: a third of the first hour; the marker reaches from the
        // axis's hours through the rows, and goes when now leaves the axis.
        QCOMPARE(layout.XOf(Real(At(7, 20))), 100 + 20 / 3.0);
        const QRect marker = layout.NowMarker(Real(At(7, 20)));
        QVERIFY(marker.left() <= 106 && marker.right() >= 107);
        QVERIFY(marker.top() < 36 && marker.bottom() >= 80);
        QVERIFY(layout.NowMarker(Real(At(6, 59))).isEmpty());
        QVERIFY(layout.NowMarker(Real(At(8, 1, 0, 0, 1))).isEmpty());

        // Topmost first: in the overlap the later event's bar.
        QCOMPARE(layout.BarAt({145, 47}), 3);
        QCOMPARE(layout.BarAt({135, 47}), 2);
        QCOMPARE(layout.BarAt({145, 38}), -1);
        QCOMPARE(layout.BandAt({145, 38}), 0);
        QCOMPARE(layout.BarAt({50, 47}), -1);
    }

    // 20 pixels an hour leave room for a label every third hour of the
    // clock; the date changes at midnight, 17 hours along.
    void axisTicks()
    {
        Listed listed;
        PreviewKeeper keeper(hours(24));
        keeper.RefreshNow(listed.list, Real(At(7, 20)));
        const TimelineLayout layout(keeper.Preview(), keeper.Overlaps(), {}, QSize(600, 200), kMetrics);
        QStringList labelled;
        QList<double> dayStarts;
        for (const TimelineLayout::Tick& tick : layout.Ticks()) {
            if (tick.labelled)
                labelled << QString::fromStdString(Show(tick.wall));
            if (tick.dayStart)
                dayStarts << tick.x;
        }
        QCOMPARE(labelled, QStringList({"2024-03-10 09:00:00", "2024-03-10 12:00:00", "2024-03-10 15:00:00",
                                        "2024-03-10 18:00:00", "2024-03-10 21:00:00", "2024-03-11 00:00:00",
                                        "2024-03-11 03:00:00", "2024-03-11 06:00:00"}));
        QCOMPARE(dayStarts, QList<double>({440}));
        // Every hour has a tick at this width, at 20-pixel steps from 07:00.
        QCOMPARE(layout.Ticks().size(), 26u);
        QCOMPARE(layout.Ticks()[1].x, 120.0);
    }

    // In Europe/Berlin the clock goes back from 03:00 to 02:00 on 25 October
    // 2026, five real hours after 22:00 the evening before: the axis keeps
    // real time, so the hour from 02:00 is there twice, the change between.
    void clockChangeOnTheAxis()
    {
        const ScopedTimeZone berlin("Europe/Berlin");
        ScheduleList empty{kWindowFormat};
        PreviewKeeper keeper(hours(24));
        keeper.RefreshNow(empty, Real(At("2026-10-24 22:20")));
        const TimelineLayout layout(keeper.Preview(), keeper.Overlaps(), {}, QSize(600, 200), kMetrics);
        QCOMPARE(layout.ClockMarks().size(), 1u);
        QCOMPARE(layout.ClockMarks()[0].x, 200.0);
        QCOMPARE(Show(layout.ClockMarks()[0].change.before), std::string("2026-10-25 03:00:00"));
        QCOMPARE(Show(layout.ClockMarks()[0].change.after), std::string("2026-10-25 02:00:00"));
        QStringList hours;
        for (const TimelineLayout::Tick& tick : layout.Ticks())
            if (tick.x >= 160 && tick.x <= 220)
                hours << QString::fromStdString(Show(tick.wall));
        QCOMPARE(hours, QStringList({"2026-10-25 01:00:00", "2026-10-25 02:00:00", "2026-10-25 02:00:00",
                                     "2026-10-25 03:00:00"}));
        // 25 real hours: the wall clock ends at 22:00, not 23:00.
        QCOMPARE(Show(LocalSerialAt(keeper.Preview().to)), std::string("2026-10-25 22:00:00"));
    }

    // A tick within the hour repaints only the marker's strip, and none
    // when the marker stays on its pixel; a change of the list repaints all.
    void aTickRepaintsOnlyTheMarker()
    {
        Listed listed;
        TimelineView view(listed.list, kWindowFormat);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.ShowNow(Real(At(7, 20)));
        PaintLog log(view);
        QTRY_COMPARE(log.rects, QList<QRect>({view.rect()}));

        log.rects.clear();
        view.Tick(Real(At(7, 20, 1)));
        QApplication::processEvents();
        QVERIFY(log.rects.isEmpty());

        view.Tick(Real(At(7, 25)));
        QTRY_COMPARE(log.rects.size(), 1);
        const QRect strip = log.rects.front();
        QVERIFY(strip.width() < 20);
        QVERIFY(strip.contains(QPoint(int(view.Layout().XOf(Real(At(7, 25)))), int(view.Layout().Plot().top()))));

        // The new preview is made aside and shown by a later tick.
        log.rects.clear();
        listed.list.NameRow(listed.list.At(0), "Renamed");
        const auto tick = [&] {
            view.Tick(Real(At(7, 25)));
            return log.rects;
        };
        QTRY_COMPARE(tick(), QList<QRect>({view.rect()}));
        QCOMPARE(view.Shown().events.at(0).name, std::string("Renamed"));
    }

    // View > Timeline (Ctrl+T) shows the timeline below the list; the tick
    // keeps it up to date only while it is shown; its tool tips name the
    // event, start and stop as the list does; a click on a bar selects the
    // event's row.
    void shownFromTheViewMenu()
    {
        WindowFiles world(IniText(3), Fixture(), At(7, 20));
        QPointer<TMainForm> form = world.NewWindow();
        Ui::TMainForm& ui = form->Form();
        QAction* action = ui.aViewTimeline;
        QVERIFY(ui.menuView->actions().contains(action));
        QCOMPARE(action->text(), QString("&Timeline"));
        QVERIFY(action->isCheckable());
        QCOMPARE(action->shortcut(), QKeySequence("Ctrl+T"));
        for (QAction* other : form->findChildren<QAction*>())
            QVERIFY2(other == action || other->shortcut() != action->shortcut(), qPrintable(other->text()));

        TimelinePanel* panel = form->findChild<TimelinePanel*>();
        QVERIFY(panel);
        TimelineView& view = panel->View();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.data()));
        form->TimerTimer();
        QVERIFY(!panel->isVisible());
        QCOMPARE(view.Shown().preview.from, RealTime{});

        QTest::keyClick(form.data(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(action->isChecked());
        QVERIFY(panel->isVisible());
        QVERIFY(panel->geometry().top() > ui.ListViewStyles->geometry().bottom());
        QCOMPARE(view.Shown().preview.from, Real(At(7)));
        QCOMPARE(view.Layout().Rows().size(), 2u);

        const QRectF early = BarOf(view, "Early").rect;
        QCOMPARE(view.ToolTipAt(early.center()), QString("Early\nline03 Ch3, vox\nStart: before 10.03.2024 "
                                                         "07:00:00\nStop: 10.03.2024 07:30:00"));
        const QRectF band = view.Layout().Bands().at(0).rect;
        QCOMPARE(view.ToolTipAt(band.center()),
                 QString("Overlap\nline01 Ch1, continuous\nStart: 10.03.2024 09:00:00\nStop: 10.03.2024 10:30:00"
                         "\n\nOverlap: Morning and Overlap\nFrom: 10.03.2024 09:00:00\nTo: 10.03.2024 09:30:00"));
        QCOMPARE(view.ToolTipAt(QPointF(view.Layout().Plot().left() - 10, early.center().y())), QString());

        QItemSelectionModel& selection = *ui.ListView->selectionModel();
        for (const std::string name : {"Morning", "Late"}) {
            const QRectF bar = BarOf(view, name).rect;
            QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(bar.left()) + 2, int(bar.center().y())));
            QCOMPARE(selection.selectedRows().size(), 1);
            QCOMPARE(Caption(*form, selection.selectedRows().front()), QString::fromStdString(name));
            QCOMPARE(selection.currentIndex().row(), selection.selectedRows().front().row());
        }
        // Off every bar a click changes nothing.
        const double gap = (early.right() + BarOf(view, "Late").rect.left()) / 2;
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(int(gap), int(early.center().y())));
        QCOMPARE(Caption(*form, selection.selectedRows().front()), QString("Late"));

        // The turn of the hour moves the axis on, from a later tick; 7 days
        // lengthen it at once.
        world.clock.Set(At(8, 5));
        const auto tickedFrom = [&] {
            form->TimerTimer();
            return view.Shown().preview.from;
        };
        QTRY_COMPARE(tickedFrom(), Real(At(8)));
        QCOMPARE(view.Shown().preview.to, Real(At(9, 0, 0, 0, 1)));
        Control<QToolButton>(*panel, "TimelineWeek")->click();
        QCOMPARE(view.Shown().preview.to, Real(At(9, 0, 0, 0, 7)));
        const auto& bars = view.Layout().Bars();
        QCOMPARE(std::count_if(bars.begin(), bars.end(),
                               [&](const TimelineLayout::Bar& bar) { return NameOf(view.Shown(), bar) == "Morning"; }),
                 8);

        // Hidden, it is left as it was.
        QTest::keyClick(form.data(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!panel->isVisible());
        world.clock.Set(At(9, 5));
        form->TimerTimer();
        QTest::qWait(100);
        QCOMPARE(tickedFrom(), Real(At(8)));
        delete form;
    }
};

QTEST_MAIN(TimelineTest)
#include "TimelineTest.moc"

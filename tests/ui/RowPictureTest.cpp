#include "ui/Main.h"

#include "WindowWorld.h"
#include "ui/Pictures.h"
#include "ui_Main.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>

using namespace korvane;
using namespace korvane::test;

namespace {

QImage Drawn(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage();
}

bool SamePicture(const QIcon& a, const QIcon& b)
{
    return Drawn(a, 16) == Drawn(b, 16) && Drawn(a, 32) == Drawn(b, 32);
}

QIcon Decoration(TMainForm& form, const std::string& caption)
{
    const QModelIndex index = form.EventModel().index(RowNamed(form, caption).position, ScheduleList::ColumnName);
    return qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
}

// Whether `view` shows `icon` at 16 x 16 pixels within the cell of row
// `row`: every opaque pixel of the picture as it is, whatever the
// background of the row.
bool ShowsPicture(QAbstractItemView& view, int row, const QIcon& icon)
{
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = Drawn(icon, 16).convertToFormat(QImage::Format_ARGB32);
    const auto shownAt = [&](int left, int top) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(picture.pixel(x, y)) == 255 && shot.pixel(left + x, top + y) != picture.pixel(x, y))
                    return false;
        return true;
    };
    const QRect cell = view.visualRect(view.model()->index(row, ScheduleList::ColumnName)) & shot.rect();
    for (int top = cell.top(); top + 16 <= cell.bottom() + 1; ++top)
        for (int left = cell.left(); left + 16 <= cell.right() + 1; ++left)
            if (shownAt(left, top))
                return true;
    return false;
}

// On 10 March, on a table of 4 lines: the first two record from 08:00 to
// 10:00, one by voice, one continuously; the third from 20:00. The others
// never record: by their schedule, a stop time before the start, an end
// date already past, a damaged record.
std::string Fixture()
{
    TSchEvent continuous = DailyEvent("Continuous", 1, 8, 0, 120, 4);
    continuous.Lines[1].Mode = LineMode::Continuous;
    TSchEvent never = DailyEvent("Never", 3, 8, 0, 120, 4);
    never.ScheduleKind = ScheduleKind::Never;
    TSchEvent stopBeforeStart = DailyEvent("Stop before start", 3, 8, 0, 120, 4);
    stopBeforeStart.StopCondition = StopCondition::Time;
    stopBeforeStart.EndTime = TimeOfDay("07:00");
    TSchEvent ended = DailyEvent("Ended", 3, 8, 0, 120, 4);
    ended.Schedules[1].Start = At(8, 0, 0, 0, -1);
    ended.EndDateEnabled = true;
    ended.EndDate = At(0, 0, 0, 0, -1);
    std::string bytes =
        ScheduleBytes({DailyEvent("Vox", 0, 8, 0, 120, 4), continuous, DailyEvent("Idle", 2, 20, 0, 120, 4), never,
                       stopBeforeStart, ended, DailyEvent("Damaged", 2, 8, 0, 120, 4)});
    bytes[6 * TSchEvent::kImageSize + 1544] = 7; // ScheduleKind
    return bytes;
}

} // namespace

class RowPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // A picture that looks like another's would tell nothing.
    void everyPictureIsItsOwn()
    {
        std::vector<QIcon> pictures{OverlapPicture()};
        for (int state = 0; state < kRowStateCount; ++state)
            pictures.push_back(RowPicture(static_cast<RowState>(state)));
        for (std::size_t a = 0; a < pictures.size(); ++a) {
            QCOMPARE(Drawn(pictures[a], 16).size(), QSize(16, 16));
            QCOMPARE(Drawn(pictures[a], 32).size(), QSize(32, 32));
            for (std::size_t b = a + 1; b < pictures.size(); ++b) {
                QVERIFY2(Drawn(pictures[a], 16) != Drawn(pictures[b], 16), qPrintable(QString("%1 %2").arg(a).arg(b)));
                QVERIFY2(Drawn(pictures[a], 32) != Drawn(pictures[b], 32), qPrintable(QString("%1 %2").arg(a).arg(b)));
            }
        }
    }

    // Each row shows its state, in the details view and in the large icons,
    // and a row's picture is repainted when its run ends.
    void rowsShowTheirState()
    {
        WindowWorld world(IniText(4), Fixture(), At(7));
        TMainForm& form = world.Start();
        form.show();
        world.TickAt(At(9));
        const std::map<std::string, RowState> expected = {
            {"Vox", RowState::RecordingVox}, {"Continuous", RowState::RecordingContinuous}, {"Idle", RowState::Idle},
            {"Never", RowState::Never},      {"Stop before start", RowState::Never},        {"Ended", RowState::Never},
            {"Damaged", RowState::Damaged},
        };
        QCOMPARE(Captions(form).size(), qsizetype(expected.size()));
        Ui::TMainForm& ui = form.Form();
        for (QAction* style : {ui.aViewDetails, ui.aViewLarge}) {
            form.aViewExecute(style);
            auto* view = qobject_cast<QAbstractItemView*>(ui.ListViewStyles->currentWidget());
            QCoreApplication::processEvents();
            // The focus frame of the current row is drawn over its picture.
            view->selectionModel()->clearCurrentIndex();
            for (const auto& [caption, state] : expected) {
                const QString where = style->text() + ": " + QString::fromStdString(caption);
                QVERIFY2(SamePicture(Decoration(form, caption), RowPicture(state)), qPrintable(where));
                QVERIFY2(ShowsPicture(*view, RowNamed(form, caption).position, RowPicture(state)), qPrintable(where));
            }
            QVERIFY(!ShowsPicture(*view, RowNamed(form, "Vox").position, RowPicture(RowState::Idle)));
        }

        QSignalSpy repainted(&form.EventModel(), &QAbstractItemModel::dataChanged);
        world.TickAt(At(10, 0, 1));
        for (const std::string caption : {"Vox", "Continuous"}) {
            QVERIFY(SamePicture(Decoration(form, caption), RowPicture(RowState::Idle)));
            const int row = RowNamed(form, caption).position;
            QVERIFY2(std::any_of(repainted.begin(), repainted.end(),
                                 [row](const QList<QVariant>& change) {
                                     const QModelIndex from = change.at(0).toModelIndex();
                                     return from.row() <= row && change.at(1).toModelIndex().row() >= row
                                            && from.column() == ScheduleList::ColumnName;
                                 }),
                     caption.c_str());
        }
    }

    // A row in clash with another shows the warning rather than its state,
    // recording or not; a damaged record shows its damage whatever it is
    // warned of.
    void damageThenWarningThenState()
    {
        TSchEvent damaged = DailyEvent("Damaged", 0, 8, 0, 120, 2);
        damaged.ScheduleKind = static_cast<ScheduleKind>(7);
        TSchEvent recording = DailyEvent("Recording", 1, 8, 0, 120, 2);
        recording.Lines[1].Recording = true;
        const ManualClock clock(At(7));
        const ScopedClock scope(clock);
        ScheduleList list(kWindowFormat);
        EventListModel model(list);
        OverlapWarnings warnings;
        const std::pair<TSchEvent, QIcon> rows[] = {
            {damaged, RowPicture(RowState::Damaged)},
            {recording, OverlapPicture()},
            {DailyEvent("Idle", 1, 20, 0, 60, 2), OverlapPicture()},
        };
        for (const auto& row : rows)
            warnings[list.Append(std::make_unique<TSchEvent>(row.first)).event.get()] = {"a clash"};
        QVERIFY(SamePicture(qvariant_cast<QIcon>(model.index(1, 0).data(Qt::DecorationRole)),
                            RowPicture(RowState::RecordingVox)));
        model.SetOverlapWarnings(warnings);
        for (std::size_t row = 0; row < std::size(rows); ++row)
            QVERIFY2(
                SamePicture(qvariant_cast<QIcon>(model.index(int(row), 0).data(Qt::DecorationRole)), rows[row].second),
                GetFixedText(rows[row].first.Name).c_str());
    }
};

QTEST_MAIN(RowPictureTest)
#include "RowPictureTest.moc"

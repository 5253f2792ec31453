#include "ui/EventListModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

#include <memory>

using namespace korvane;

namespace {

struct Sample {
    const char* caption;
    std::array<std::string, 4> texts;
};

// Texts chosen so that byte order, not language or date order, decides:
// capitals before small letters, UTF-8 after ASCII, a prefix first, and
// dates compared as the text they are shown as. No column has two equal
// texts, so each direction has exactly one order.
const Sample kSamples[] = {
    {"alpha", {"Ch2", "Idle", "01.02.2024 10:00:00", "Never"}},
    {"Zeta", {"Ch10", "Recording", "Never", "10.03.2024 08:00:00"}},
    {"Rec", {"ch1", "Idle!", "31.01.2025 09:00:00", "09.03.2024 23:00:00"}},
    {"Rec 1", {"", "Recording!", "Nev", "11.03.2024 00:00:00"}},
    {"\xc3\xa9" "clair", {"\xc3\xa9" "cho", "Idle2", "1", "N"}},
};

// A list with its model, which a tester checks after every change.
struct Listed {
    ScheduleList list{DateTimeFormat{}};
    EventListModel model{list};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

void Fill(ScheduleList& list)
{
    for (const Sample& sample : kSamples) {
        ScheduleRow& row = list.Append(std::make_unique<TSchEvent>());
        list.ListViewEdited(row, sample.caption);
        row.texts = sample.texts;
    }
}

QStringList Captions(const ScheduleList& list)
{
    QStringList captions;
    for (int i = 0; i < list.Count(); ++i)
        captions << QString::fromStdString(list.At(i).caption);
    return captions;
}

QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class EventListTest : public QObject {
    Q_OBJECT
private slots:
    void sortsEachColumnBothWays_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("initialSign");
        QTest::addColumn<QStringList>("ascending");
        const QString e = QString::fromUtf8("\xc3\xa9" "clair");
        QTest::newRow("Scheduled Event") << 0 << -1 << QStringList{"Rec", "Rec 1", "Zeta", "alpha", e};
        QTest::newRow("Channel") << 1 << +1 << QStringList{"Rec 1", "Zeta", "alpha", "Rec", e};
        QTest::newRow("Status") << 2 << -1 << QStringList{"alpha", "Rec", e, "Zeta", "Rec 1"};
        QTest::newRow("Last Event") << 3 << -1 << QStringList{"alpha", e, "Rec", "Rec 1", "Zeta"};
        QTest::newRow("Next Event") << 4 << -1 << QStringList{"Rec", "Zeta", "Rec 1", e, "alpha"};
    }
    void sortsEachColumnBothWays()
    {
        QFETCH(int, column);
        QFETCH(int, initialSign);
        QFETCH(QStringList, ascending);
        Listed listed;
        ScheduleList& list = listed.list;
        Fill(list);

        QCOMPARE(list.ColumnSign(column), initialSign);
        list.Sort(column);
        QCOMPARE(Captions(list), initialSign > 0 ? ascending : Reversed(ascending));
        list.FlipColumnSign(column);
        list.Sort(column);
        QCOMPARE(Captions(list), initialSign > 0 ? Reversed(ascending) : ascending);
        list.FlipColumnSign(column);
        list.Sort(column);
        QCOMPARE(Captions(list), initialSign > 0 ? ascending : Reversed(ascending));
    }

    void selectionFollowsItsRowThroughSortAndRemoval()
    {
        Listed listed;
        ScheduleList& list = listed.list;
        EventListModel& model = listed.model;
        Fill(list);
        QItemSelectionModel selection(&model);
        selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        list.Sort(ScheduleList::ColumnName); // descending: the selected "Zeta" moves up
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().constFirst().data().toString(), QString("Zeta"));

        list.RemoveAt(0);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().constFirst().data().toString(), QString("Zeta"));
        for (int i = 0; i < list.Count(); ++i)
            QCOMPARE(list.At(i).position, i);
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"Rec 1"} << "Rec" << "Rec";
        QTest::newRow("taken") << QStringList{"Rec"} << "Rec" << "Rec 1";
        QTest::newRow("suffix taken") << QStringList{"Rec 1", "Rec"} << "Rec" << "Rec 2";
        QTest::newRow("suffix on the given name") << QStringList{"Rec", "Rec 1"} << "Rec 1" << "Rec 1 1";
        QTest::newRow("case counts") << QStringList{"rec"} << "Rec" << "Rec";
        QTest::newRow("gap is not filled") << QStringList{"Rec", "Rec 2"} << "Rec" << "Rec 1";
    }
    void uniqueNames()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Listed listed;
        ScheduleList& list = listed.list;
        for (const QString& caption : captions)
            list.ListViewEdited(list.Append(std::make_unique<TSchEvent>()), caption.toStdString());
        QCOMPARE(QString::fromStdString(list.CheckSchName(name.toStdString())), expected);
    }

    // A renamed row shows what was typed; its event keeps what fits, and a
    // later naming sees the new caption, not the old one.
    void renamingInPlace()
    {
        Listed listed;
        ScheduleList& list = listed.list;
        EventListModel& model = listed.model;
        ScheduleRow& first = list.Append(std::make_unique<TSchEvent>());
        list.NameRow(first, "Rec");
        ScheduleRow& second = list.Append(std::make_unique<TSchEvent>());
        list.NameRow(second, "Other");

        const QString typed(60, QChar('x'));
        QVERIFY(model.setData(model.index(second.position, 0), typed, Qt::EditRole));
        QCOMPARE(model.data(model.index(second.position, 0), Qt::DisplayRole).toString(), typed);
        QCOMPARE(GetFixedText(second.event->Name), std::string(50, 'x'));

        QVERIFY(model.setData(model.index(second.position, 0), "Rec", Qt::EditRole));
        QCOMPARE(second.caption, std::string("Rec"));
        QCOMPARE(first.caption, std::string("Rec"));
        QCOMPARE(list.CheckSchName("Other"), std::string("Other"));
        QCOMPARE(list.CheckSchName("Rec"), std::string("Rec 1"));

        QVERIFY(!model.setData(model.index(second.position, 1), "Ch", Qt::EditRole));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }
};

QTEST_MAIN(EventListTest)
#include "EventListTest.moc"

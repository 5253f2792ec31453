/*
 * Tests the event list model on its own, without a window. It covers sorting each column both
 * ways, a selection that keeps its row through sorting and removal, unique names for new events,
 * and renaming in place. Each test gets a fresh model from init, watched in fatal mode by
 * QAbstractItemModelTester, so any broken index, count or signal ends the run. The rows carry
 * fixed captions and column texts instead of real schedules, so every expected order depends only
 * on those strings.
 */
#include "ui/EventListModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

#include <memory>

using namespace korvane;

namespace {

// One row's caption and the four texts it shows in columns 1 to 4.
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

void Fill(EventListModel& model)
{
    for (const Sample& sample : kSamples) {
        EventListModel::Row& row = model.Append(std::make_unique<TSchEvent>());
        // The caption is set as a user's edit would set it. The column texts are then overwritten
        // so the model shows exactly the sample strings.
        model.ListViewEdited(row, sample.caption);
        row.texts = sample.texts;
    }
}

QStringList Captions(const EventListModel& model)
{
    QStringList captions;
    for (int i = 0; i < model.Count(); ++i)
        captions << QString::fromStdString(model.At(i).caption);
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
    // Every test's model, checked by Qt's tester after each of its changes
    // for what views rely on: consistent counts, indexes and signals.
    std::unique_ptr<EventListModel> m_Model;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

private slots:
    void init()
    {
        m_Model = std::make_unique<EventListModel>(DateTimeFormat{});
        // Fatal mode makes the first broken model rule end the run at once instead of only logging
        // it.
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void cleanup()
    {
        // The tester watches the model, so it is reset first and never outlives it.
        m_Tester.reset();
        m_Model.reset();
    }

    void sortsEachColumnBothWays_data()
    {
        QTest::addColumn<int>("column");
        // initialSign is the column's direction before any flip. The expected orders show that -1
        // sorts descending and +1 ascending.
        QTest::addColumn<int>("initialSign");
        QTest::addColumn<QStringList>("ascending");
        const QString e = QString::fromUtf8("\xc3\xa9" "clair");
        // Byte order of the captions: "R" and "Z" come before the small "a", "Rec" comes before
        // "Rec 1" as its prefix, and the UTF-8 caption, which starts with byte 0xC3, comes after
        // all ASCII.
        QTest::newRow("Scheduled Event") << 0 << -1 << QStringList{"Rec", "Rec 1", "Zeta", "alpha", e};
        // For Channel, the empty text comes first. "Ch10" comes before "Ch2" because "1" is below
        // "2", then comes the small-letter "ch1", then the UTF-8 text.
        QTest::newRow("Channel") << 1 << +1 << QStringList{"Rec 1", "Zeta", "alpha", "Rec", e};
        // For Status: "Idle", then "Idle!", then "Idle2", because "!" (0x21) is below "2" (0x32);
        // then "Recording", then "Recording!".
        QTest::newRow("Status") << 2 << -1 << QStringList{"alpha", "Rec", e, "Zeta", "Rec 1"};
        // For Last Event, the first byte decides: "01.02.2024…" before "1" before "31.01.2025…".
        // Then "Nev" comes before "Never" as its prefix.
        QTest::newRow("Last Event") << 3 << -1 << QStringList{"alpha", e, "Rec", "Rec 1", "Zeta"};
        // For Next Event, the dates shown as "09.…", "10.…" and "11.…" sort by their day digits,
        // and then "N" comes before "Never".
        QTest::newRow("Next Event") << 4 << -1 << QStringList{"Rec", "Zeta", "Rec 1", e, "alpha"};
    }
    void sortsEachColumnBothWays()
    {
        QFETCH(int, column);
        QFETCH(int, initialSign);
        QFETCH(QStringList, ascending);
        EventListModel& model = *m_Model;
        Fill(model);

        // Sort uses the column's current sign, and each FlipColumnSign reverses it. So the three
        // sorts give the first direction, then the other, then the first again.
        QCOMPARE(model.ColumnSign(column), initialSign);
        model.Sort(column);
        QCOMPARE(Captions(model), initialSign > 0 ? ascending : Reversed(ascending));
        model.FlipColumnSign(column);
        model.Sort(column);
        QCOMPARE(Captions(model), initialSign > 0 ? Reversed(ascending) : ascending);
        model.FlipColumnSign(column);
        model.Sort(column);
        QCOMPARE(Captions(model), initialSign > 0 ? ascending : Reversed(ascending));
    }

    void selectionFollowsItsRowThroughSortAndRemoval()
    {
        EventListModel& model = *m_Model;
        Fill(model);
        QItemSelectionModel selection(&model);
        // Row 1 in fill order is Zeta.
        selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

        model.Sort(EventListModel::ColumnName); // descending: the selected "Zeta" moves up
        // Descending byte order puts the UTF-8 caption first, then alpha, then Zeta at row 2. The
        // selection has to move with it.
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().constFirst().data().toString(), QString("Zeta"));

        // Removing row 0, the UTF-8 caption, moves Zeta from row 2 to row 1. The selection stays
        // on it, and every remaining row's position must match its new index.
        model.RemoveAt(0);
        QCOMPARE(selection.selectedRows().size(), 1);
        QCOMPARE(selection.selectedRows().constFirst().data().toString(), QString("Zeta"));
        for (int i = 0; i < model.Count(); ++i)
            QCOMPARE(model.At(i).position, i);
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // CheckSchName keeps a free name. Otherwise it appends " 1", " 2" and so on, taking the
        // first number whose name is free. With "Rec" and "Rec 1" taken, the answer is "Rec 2".
        QTest::newRow("free") << QStringList{"Rec 1"} << "Rec" << "Rec";
        QTest::newRow("taken") << QStringList{"Rec"} << "Rec" << "Rec 1";
        QTest::newRow("suffix taken") << QStringList{"Rec 1", "Rec"} << "Rec" << "Rec 2";
        // The number goes after the whole given name and is never counted up from a suffix the
        // name already has, so a taken "Rec 1" becomes "Rec 1 1".
        QTest::newRow("suffix on the given name") << QStringList{"Rec", "Rec 1"} << "Rec 1" << "Rec 1 1";
        // Names are compared with case, so "rec" does not block "Rec".
        QTest::newRow("case counts") << QStringList{"rec"} << "Rec" << "Rec";
        QTest::newRow("gap is not filled") << QStringList{"Rec", "Rec 2"} << "Rec" << "Rec 1";
    }
    void uniqueNames()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        EventListModel& model = *m_Model;
        for (const QString& caption : captions)
            model.ListViewEdited(model.Append(std::make_unique<TSchEvent>()), caption.toStdString());
        QCOMPARE(QString::fromStdString(model.CheckSchName(name.toStdString())), expected);
    }

    // A renamed row shows what was typed; its event keeps what fits, and a
    // later naming sees the new caption, not the old one.
    void renamingInPlace()
    {
        EventListModel& model = *m_Model;
        EventListModel::Row& first = model.Append(std::make_unique<TSchEvent>());
        model.NameRow(first, "Rec");
        EventListModel::Row& second = model.Append(std::make_unique<TSchEvent>());
        model.NameRow(second, "Other");

        // The 60 typed characters are more than the event name keeps. The row's caption shows all
        // 60, while the stored Name is cut to 50.
        const QString typed(60, QChar('x'));
        QVERIFY(model.setData(model.index(second.position, 0), typed, Qt::EditRole));
        QCOMPARE(model.data(model.index(second.position, 0), Qt::DisplayRole).toString(), typed);
        QCOMPARE(GetFixedText(second.event->Name), std::string(50, 'x'));

        // setData takes the typed text as it is, even though the first row already has "Rec", so
        // two rows are named Rec. "Other" is then free again, because the old caption is gone.
        QVERIFY(model.setData(model.index(second.position, 0), "Rec", Qt::EditRole));
        QCOMPARE(second.caption, std::string("Rec"));
        QCOMPARE(first.caption, std::string("Rec"));
        QCOMPARE(model.CheckSchName("Other"), std::string("Other"));
        QCOMPARE(model.CheckSchName("Rec"), std::string("Rec 1"));

        // Only the name column can be edited: the other columns refuse setData and lack the
        // editable flag.
        QVERIFY(!model.setData(model.index(second.position, 1), "Ch", Qt::EditRole));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    }
};

QTEST_MAIN(EventListTest)
#include "EventListTest.moc"

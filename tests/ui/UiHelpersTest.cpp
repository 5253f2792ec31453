/*
 * Tests the UI helpers, covering both the pure helpers and the widgets and event loop they touch.
 * One case throws from event-loop callbacks and reads the message boxes back from a fake prompter.
 * Data-driven cases feed locale patterns and filter strings to the converters and compare the
 * results. Two cases go further: one goes from a QLocale to formatted date texts, and the other
 * checks what a non-native QFileDialog makes of converted filters.
 */
#include "FakePrompter.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "ui/Application.h"
#include "ui/LocaleFormat.h"
#include "ui/QtPrompter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace korvane;
using namespace std::chrono;

class UiHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // An error that escapes a handler ends in the error box, and the event
    // loop goes on.
    void escapedErrorsAreShown()
    {
        // The expected errors and caption are read back from this fake, so it is created before
        // any timer can fire.
        test::FakePrompter prompter;
        SetApplicationTitle("Korvane");
        // One Error and one std::runtime_error; both expected texts gain a final period, e.g. "out
        // of range" becomes "out of range.".
        QTimer::singleShot(0, [] { throw Error("Bad schedule file format"); });
        QTimer::singleShot(0, [] { throw std::runtime_error("out of range"); });
        bool loopGoesOn = false;
        // Zero-delay single shots run in the order they were queued, so this flag is set only
        // after both throws, proving the loop survived them.
        QTimer::singleShot(0, [&] { loopGoesOn = true; });
        QTRY_VERIFY(loopGoesOn);
        QCOMPARE(prompter.Errors(), (std::vector<std::string>{"Bad schedule file format.", "out of range."}));
        // The caption comes from the title set just above.
        QCOMPARE(prompter.shown.front().caption, std::string("Korvane"));
    }

    void longTimePattern_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("24 h with zone") << "HH:mm:ss t" << "HH:mm:ss";
        QTest::newRow("12 h with zone") << "h:mm:ss AP t" << "h:mm:ss AP";
        QTest::newRow("zone first") << "t HH:mm:ss" << "HH:mm:ss";
        QTest::newRow("long zone name") << "HH:mm:ss tttt" << "HH:mm:ss";
        // A pattern without seconds gains ":ss" built with the separator found between hours and
        // minutes, here "." giving "HH.mm.ss".
        QTest::newRow("no seconds") << "HH.mm" << "HH.mm.ss";
        QTest::newRow("no seconds, 12 h") << "h:mm AP" << "h:mm:ss AP";
        // The copied separator includes quoted text, so " 'h' " is repeated before ss, while the
        // zone letter t is dropped.
        QTest::newRow("quoted text stays") << "HH 'h' mm t" << "HH 'h' mm 'h' ss";
        QTest::newRow("quoted t is no zone") << "HH:mm:ss 'at'" << "HH:mm:ss 'at'";
    }
    void longTimePattern()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(LongTimePattern(locale), expected);
    }

    void shortDatePattern_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numeric stays") << "dd.MM.yy" << "dd.MM.yy";
        // Any month or weekday name sends the pattern to the numeric fallback yyyy-MM-dd.
        QTest::newRow("month name") << "d MMM yyyy" << "yyyy-MM-dd";
        QTest::newRow("weekday name") << "dddd, d/M/yyyy" << "yyyy-MM-dd";
        QTest::newRow("quoted letters are text") << "d 'MMM' M" << "d 'MMM' M";
    }
    void shortDatePattern()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(ShortDatePattern(locale), expected);
    }

    // The whole chain from a locale to the texts in the list.
    void localeFormats_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("morning");
        QTest::addColumn<QString>("midnight");
        QTest::newRow("de_DE") << "de_DE" << "10.03.24 08:00:00" << "11.03.24 00:00:00";
        QTest::newRow("en_US") << "en_US" << "3/10/24 8:00:00 AM" << "3/11/24 12:00:00 AM";
        QTest::newRow("C") << "C" << "2024-03-10 08:00:00" << "2024-03-11 00:00:00";
    }
    void localeFormats()
    {
        QFETCH(QString, locale);
        QFETCH(QString, morning);
        QFETCH(QString, midnight);
        const DateTimeFormat format = DateTimeFormatFromLocale(QLocale(locale));
        // One serial unit is a day, so adding 1.0 / 3 lands at 08:00 on 10 March.
        const SerialDateTime day = SerialFromCivil({year{2024} / 3 / 10});
        // A computed 08:00 lies a hair below the whole second.
        QCOMPARE(QString::fromStdString(FormatDateTime(day + 1.0 / 3 - 1e-12, format)), morning);
        // Adding one whole day gives midnight of 11 March, which en_US shows as 12:00:00 AM.
        QCOMPARE(QString::fromStdString(FormatDateTime(day + 1, format)), midnight);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // "*.*" becomes "*", and Qt's pattern list is appended in parentheses after the
        // description.
        QTest::newRow("every file") << "Any file (*.*)|*.*" << QStringList{"Any file (*.*) (*)"};
        QTest::newRow("two entries") << "Settings|*.ini;*.cfg|All|*.*"
                                     << QStringList{"Settings (*.ini *.cfg)", "All (*)"};
        // A description with no "|" and pattern gives no filter at all.
        QTest::newRow("description without pattern") << "Odd" << QStringList{};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(QtNameFilters(filter.toStdString()), expected);
    }

    // The dialog shows the description alone, and the filter lets a file
    // without a dot through.
    void openDialogShowsDescriptionAndMatchesEveryFile()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Hiding filter details strips only the trailing Qt pattern list, leaving the
        // description's own "(*.*)".
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(QtNameFilters("Any file (*.*)|*.*"));
        // This object name exists only in Qt's own dialog, hence DontUseNativeDialog above.
        const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types);
        QCOMPARE(types->itemText(0), QString("Any file (*.*)"));
        const auto* files = dialog.findChild<QFileSystemModel*>();
        QVERIFY(files);
        QCOMPARE(files->nameFilters(), QStringList{"*"});
    }
};

int main(int argc, char** argv)
{
    // The application object is built before qExec so that the exceptions in the first test pass
    // through it.
    korvane::Application application(argc, argv);
    UiHelpersTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "UiHelpersTest.moc"

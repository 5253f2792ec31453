/*
 * Tests the options dialog TFOptions against the global g_Options: the edits show the stored ini
 * and schedule paths, only OK writes them back, and OK refuses a changed path that is too long for
 * its field while keeping an unchanged one byte for byte. Other tests check that the Default
 * buttons read the current folder at click time and that Browse checks what the file dialog
 * returns. Each test sets g_Options inside a ScopedOptions scope before building the dialog,
 * because the edits already hold the stored values right after construction. ScriptedOptions
 * replaces RunFileDialog so the browse tests can drive a QFileDialog without showing it.
 */
#include "ui/OptionsDialog.h"

#include "Controls.h"
#include "FakePrompter.h"
#include "ScopedOptions.h"
#include "TempDir.h"
#include "options/Options.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>

using namespace korvane;
using korvane::test::Control;
using korvane::test::FakePrompter;
using korvane::test::ScopedOptions;
using korvane::test::TempDir;

namespace {

// The options dialog with the file dialog scripted: each answer is typed into
// the file dialog and confirmed until one is taken; nullopt cancels.
class ScriptedOptions final : public TFOptions {
public:
    using TFOptions::TFOptions;

    // Answers are tried in order on each file dialog run; a nullopt stops at once, and running out
    // of answers also cancels.
    std::vector<std::optional<QString>> answers;
    // Holds the file the dialog had selected when it opened, so a test can check that Browse
    // starts on the stored path.
    QString startedOn;

protected:
    bool RunFileDialog(QFileDialog& dialog) override
    {
        startedOn = dialog.selectedFiles().value(0);
        for (const auto& answer : answers) {
            if (!answer)
                break;
            dialog.selectFile(*answer);
            // accept is virtual, so the cast still reaches the file dialog's own accept and any
            // check it makes; a refused name leaves result() short of Accepted, and the loop goes
            // on to the next answer.
            static_cast<QDialog&>(dialog).accept(); // what the dialog's Open button does
            if (dialog.result() == QDialog::Accepted)
                return true;
        }
        // Sets the result to Rejected so the caller sees a cancelled dialog when no answer was
        // taken.
        dialog.reject();
        return false;
    }
};

} // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The dialog is never shown here; a relative schedule path is displayed as stored, without
    // being resolved against any folder.
    void opensOnTheStoredPaths()
    {
        const ScopedOptions guard;
        g_Options.m_IniFile = "/srv/logger/logger.ini";
        g_Options.m_SchFile = "relative/data.sch";
        TFOptions dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QString("Options"));
        QCOMPARE(dialog.size(), QSize(571, 127));
        QCOMPARE(Control<QLineEdit>(dialog, "EditIniFile")->text(), QString("/srv/logger/logger.ini"));
        QCOMPARE(Control<QLineEdit>(dialog, "EditSchFile")->text(), QString("relative/data.sch"));
        QVERIFY(Control<QWidget>(dialog, "GroupBox2")->isHidden());
    }

    // OK writes the edits as typed (no check but the field's width) and
    // passes "Minimize to tray" through; every other close writes nothing.
    void onlyOkWritesTheOptions_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("tray");
        QTest::addColumn<QString>("schFile");
        QTest::addColumn<bool>("written");
        QTest::newRow("OK") << "ok" << 1 << "/tmp/new.sch" << true;
        QTest::newRow("OK keeps tray off") << "ok" << 0 << "/tmp/new.sch" << true;
        QTest::newRow("OK with an empty path") << "ok" << 1 << "" << true;
        // 259 ASCII characters are 259 bytes of UTF-8, the longest path OK takes;
        // okRefusesAPathTooLongForItsField shows that 260 bytes are refused.
        QTest::newRow("OK with 259 bytes") << "ok" << 1 << QString(259, u'p') << true;
        QTest::newRow("Cancel") << "cancel" << 0 << "/tmp/new.sch" << false;
        QTest::newRow("close box") << "close" << 1 << "/tmp/new.sch" << false;
        QTest::newRow("Esc") << "esc" << 1 << "/tmp/new.sch" << false;
    }

    void onlyOkWritesTheOptions()
    {
        QFETCH(QString, close);
        QFETCH(int, tray);
        QFETCH(QString, schFile);
        QFETCH(bool, written);
        const ScopedOptions guard;
        FakePrompter prompter;
        g_Options.m_IniFile = "/etc/logger.ini";
        g_Options.m_SchFile = "/var/data.sch";
        // Set before construction; every row expects the same value afterwards, so the checkbox
        // carries it through OK unchanged and the other closes leave it alone.
        g_Options.m_MinimizeToTray = static_cast<std::uint8_t>(tray);
        TFOptions dialog(nullptr);
        dialog.show();
        Control<QPushButton>(dialog, "Button2")->click(); // Default: the same ini path again
        Control<QLineEdit>(dialog, "EditSchFile")->setText(schFile);
        // Return in the edit triggers the dialog's default button, which the "ok" rows rely on to
        // act as OK.
        if (close == "ok")
            QTest::keyClick(Control<QLineEdit>(dialog, "EditSchFile"), Qt::Key_Return);
        else if (close == "cancel")
            Control<QPushButton>(dialog, "ButtonCancel")->click();
        else if (close == "esc")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();

        QVERIFY(!dialog.isVisible());
        QVERIFY(prompter.Errors().empty());
        // Whichever way the dialog closed it is hidden, so only result() tells OK apart from the
        // others.
        QCOMPARE(dialog.result(), int(written ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(g_Options.m_IniFile, std::string("/etc/logger.ini"));
        QCOMPARE(QString::fromStdString(g_Options.m_SchFile), written ? schFile : QString("/var/data.sch"));
        QCOMPARE(int(g_Options.m_MinimizeToTray), tray);
    }

    // A path that does not fit its field is refused before anything is
    // written; the dialog stays open for the user to correct it.
    void okRefusesAPathTooLongForItsField_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("ini file") << "EditIniFile";
        QTest::newRow("schedule") << "EditSchFile";
    }

    void okRefusesAPathTooLongForItsField()
    {
        QFETCH(QString, edit);
        const ScopedOptions guard;
        FakePrompter prompter;
        g_Options.m_IniFile = "/etc/logger.ini";
        g_Options.m_SchFile = "/var/data.sch";
        TFOptions dialog(nullptr);
        dialog.show();
        // Both edits are changed first so both are checked; the over-long text typed next into one
        // of them is the only thing that can cause the refusal.
        Control<QLineEdit>(dialog, "EditIniFile")->setText("/other/logger.ini");
        Control<QLineEdit>(dialog, "EditSchFile")->setText("/other/data.sch");
        // 259 bytes of UTF-8 in 130 characters, and one more.
        Control<QLineEdit>(dialog, qPrintable(edit))->setText(QString(129, u'\u00e9') + "ab");
        // 129 copies of a two-byte character plus "ab" give 260 bytes, one more than the 259 that
        // the "OK with 259 bytes" row accepts.
        Control<QPushButton>(dialog, "ButtonOk")->click();

        // Exactly one error box is shown, and the test expects its text to be kPathTooLongMessage.
        QCOMPARE(prompter.Errors(), std::vector<std::string>{ErrorBoxText(kPathTooLongMessage)});
        QVERIFY(dialog.isVisible());
        QCOMPARE(g_Options.m_IniFile, std::string("/etc/logger.ini"));
        QCOMPARE(g_Options.m_SchFile, std::string("/var/data.sch"));
    }

    // A stored path too long for its field (the default schedule file under a
    // deep current folder) does not block OK while its edit is unchanged; it
    // is kept byte for byte. Only an edit the user changed is checked.
    void okChecksOnlyTheChangedPaths_data()
    {
        QTest::addColumn<QString>("longEdit");    // the edit whose stored path is too long
        QTest::addColumn<QString>("longEditText"); // typed into it; empty: left as shown
        QTest::addColumn<bool>("accepted");
        QTest::newRow("schedule unchanged") << "EditSchFile" << "" << true;
        QTest::newRow("ini file unchanged") << "EditIniFile" << "" << true;
        QTest::newRow("schedule changed to a short path") << "EditSchFile" << "/srv/new.path" << true;
        QTest::newRow("schedule changed to another long path") << "EditSchFile" << "/" + QString(300, u'x') << false;
        QTest::newRow("ini file changed to another long path") << "EditIniFile" << "/" + QString(300, u'x') << false;
    }

    void okChecksOnlyTheChangedPaths()
    {
        QFETCH(QString, longEdit);
        QFETCH(QString, longEditText);
        QFETCH(bool, accepted);
        const ScopedOptions guard;
        FakePrompter prompter;
        // 1 + 300 + 9 = 310 bytes, well over the 259-byte limit, so this path passes only while
        // its edit is left unchanged.
        const std::string longPath = "/" + std::string(300, 'd') + "/data.sch";
        const bool iniLong = longEdit == "EditIniFile";
        g_Options.m_IniFile = iniLong ? longPath : "/etc/logger.ini";
        g_Options.m_SchFile = iniLong ? "/var/data.sch" : longPath;
        TFOptions dialog(nullptr);
        dialog.show();
        // The other edit gets a short new path, showing that changed edits are still written next
        // to the long one that is kept.
        Control<QLineEdit>(dialog, iniLong ? "EditSchFile" : "EditIniFile")->setText("/srv/other.path");
        if (!longEditText.isEmpty())
            Control<QLineEdit>(dialog, qPrintable(longEdit))->setText(longEditText);
        Control<QPushButton>(dialog, "ButtonOk")->click();

        QCOMPARE(dialog.isVisible(), !accepted);
        // On refusal both stored paths stay as they were, including the edit that held a valid
        // short path.
        if (!accepted) {
            QCOMPARE(prompter.Errors(), std::vector<std::string>{ErrorBoxText(kPathTooLongMessage)});
            QCOMPARE(g_Options.m_IniFile, iniLong ? longPath : std::string("/etc/logger.ini"));
            QCOMPARE(g_Options.m_SchFile, iniLong ? std::string("/var/data.sch") : longPath);
            return;
        }
        QVERIFY(prompter.Errors().empty());
        // If the edit was left untouched, the stored 310-byte path must come back exactly.
        const std::string longResult = longEditText.isEmpty() ? longPath : longEditText.toStdString();
        QCOMPARE(g_Options.m_IniFile, iniLong ? longResult : std::string("/srv/other.path"));
        QCOMPARE(g_Options.m_SchFile, iniLong ? std::string("/srv/other.path") : longResult);
    }

    // An unchanged edit gives back the stored bytes, even those that are not
    // UTF-8 and so show altered in the edit.
    void okKeepsAnUnchangedPathByteForByte()
    {
        const ScopedOptions guard;
        FakePrompter prompter;
        // The lone high bytes are not valid UTF-8, so the edit shows them altered; the test
        // expects the stored bytes anyway.
        const std::string latin1 = "/srv/d\xe9j\xe0/data.sch";
        g_Options.m_SchFile = latin1;
        TFOptions dialog(nullptr);
        dialog.show();
        // Only the ini edit is changed, so the schedule edit stays unchanged and its stored bytes
        // are the ones OK must write.
        Control<QLineEdit>(dialog, "EditIniFile")->setText("/srv/logger.ini");
        Control<QPushButton>(dialog, "ButtonOk")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(g_Options.m_IniFile, std::string("/srv/logger.ini"));
        QCOMPARE(g_Options.m_SchFile, latin1);
    }

    void defaultsAreTakenAtTheClick()
    {
        const ScopedOptions guard;
        // Saved so the process's current folder can be put back after the clicks.
        const auto startDir = std::filesystem::current_path();
        TempDir later;
        TFOptions dialog(nullptr);
        // The folder changes after construction and before the clicks, so the schedule default can
        // only match the new folder if it is read at click time; the ini default does not depend
        // on the folder.
        std::filesystem::current_path(later.Path());
        Control<QPushButton>(dialog, "Button2")->click();
        Control<QPushButton>(dialog, "Button4")->click();
        // Restored before the checks because a failing QCOMPARE returns early and would otherwise
        // leave the process in the temporary folder.
        std::filesystem::current_path(startDir);
        QCOMPARE(Control<QLineEdit>(dialog, "EditIniFile")->text(), QString("/etc/logger.ini"));
        QCOMPARE(Control<QLineEdit>(dialog, "EditSchFile")->text(),
                 QString::fromStdString((later.Path() / "data.sch").string()));
    }

    // The file of logger.ini must exist; the schedule file may be new, but
    // its folder must exist. A refused name keeps the file dialog open.
    void browseChecksTheChosenPath_data()
    {
        QTest::addColumn<QString>("button");
        // Each typed name becomes one ScriptedOptions answer, tried in order during a single
        // Browse.
        QTest::addColumn<QStringList>("typed"); // "cancel" cancels; other names are in the test folder
        QTest::addColumn<QString>("result");    // what the edit shows afterwards
        // Counts the error boxes recorded by the prompter; each refused name gives one.
        QTest::addColumn<int>("errors");
        QTest::newRow("ini: existing file") << "Button1" << QStringList{"existing.ini"} << "existing.ini" << 0;
        QTest::newRow("ini: new name refused")
            << "Button1" << QStringList{"new.ini", "cancel"} << "start/start.txt" << 1;
        QTest::newRow("ini: missing folder refused, then an existing file")
            << "Button1" << QStringList{"missing/logger.ini", "existing.ini"} << "existing.ini" << 1;
        QTest::newRow("ini: cancel") << "Button1" << QStringList{"cancel"} << "start/start.txt" << 0;
        QTest::newRow("schedule: new name") << "Button3" << QStringList{"new.sch"} << "new.sch" << 0;
        QTest::newRow("schedule: existing file") << "Button3" << QStringList{"existing.ini"} << "existing.ini" << 0;
        QTest::newRow("schedule: missing folder refused")
            << "Button3" << QStringList{"missing/data.sch", "cancel"} << "start/start.txt" << 1;
    }

    void browseChecksTheChosenPath()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, typed);
        QFETCH(QString, result);
        QFETCH(int, errors);
        const ScopedOptions guard;
        FakePrompter prompter;
        TempDir dir;
        // Carries a trailing slash so that root + name gives the full path the dialog receives.
        const QString root = QString::fromStdString(dir.Path().string()) + "/";
        std::filesystem::create_directory(dir / "start");
        korvane::test::WriteFileBytes(dir / "existing.ini", "[line01]\r\n");
        korvane::test::WriteFileBytes(dir / "start" / "start.txt", "");
        // Both stored paths point at start/start.txt, so either Browse button opens the file
        // dialog there.
        g_Options.m_IniFile = g_Options.m_SchFile = (dir / "start" / "start.txt").string();

        ScriptedOptions dialog(nullptr);
        for (const QString& name : typed)
            dialog.answers.push_back(name == "cancel" ? std::nullopt : std::optional(root + name));
        Control<QPushButton>(dialog, qPrintable(button))->click();

        QCOMPARE(dialog.startedOn, root + "start/start.txt");
        QCOMPARE(int(prompter.Errors().size()), errors);
        QLineEdit* edit = Control<QLineEdit>(dialog, button == "Button1" ? "EditIniFile" : "EditSchFile");
        QCOMPARE(edit->text(), root + result);
        // Browse changes only the edit.
        QCOMPARE(g_Options.m_IniFile, (dir / "start" / "start.txt").string());
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"

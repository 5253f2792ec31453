// The window's questions when logger.ini cannot be reached: browse for
// another file, or end the program with status 3.
#include "ui/IniFileQuestions.h"

#include "FakePrompter.h"
#include "ModalScript.h"
#include "MutexChild.h"
#include "ScopedOptions.h"
#include "TempDir.h"
#include "platform/FixedText.h"
#include "ui/QtPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The question texts the fake prompter is expected to record; the read and write variants differ
// only in the verb, and the tests compare each recorded question's text against one of them.
const std::string kReadQuestion = "Ini file reading error. Would you like to browse for it?";
const std::string kWriteQuestion = "Ini file writing error. Would you like to browse for it?";
// The browse dialog's filter, which the fake prompter records in the caption field of a "browse"
// entry.
const std::string kAnyFile = "Any file (*.*)|*.*";

// Collects the kind of every prompt shown, in order, so a test can check the whole sequence of
// questions, browses and error boxes in one comparison.
std::vector<std::string> Kinds(const test::FakePrompter& prompter)
{
    std::vector<std::string> kinds;
    for (const auto& shown : prompter.shown)
        kinds.push_back(shown.kind);
    return kinds;
}

// Each test points g_Options.m_IniFile at a logger.ini inside a fresh temporary directory that is
// never created, so every access fails until a test writes a file or browses to one.
class IniQuestionsTest : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so iniPath already holds the temporary path
    // when it is stored in the options.
    IniQuestionsTest() { g_Options.m_IniFile = iniPath; }

    // Runs ReadIniLines through AccessIniFileAsking, which on failure retries and then puts the
    // questions to the prompter.
    Result<IniLinesRead> Read()
    {
        return AccessIniFileAsking<IniLinesRead>([](LoggerIniFile& ini) { return ini.ReadIniLines(); });
    }
    // Passes a one-element span over the caller's line; the lambda captures by reference, which
    // holds because the access runs to its end inside this call.
    Result<IniLinesWritten> Write(const tIniLine& line)
    {
        return AccessIniFileAsking<IniLinesWritten>([&](LoggerIniFile& ini) { return ini.WriteIniLines({&line, 1}); });
    }

    // Declared first, so it is destroyed last, after every member that may change g_Options.
    const test::ScopedOptions savedOptions;
    const test::PrivateRuntimeDir runtimeDir; // our mutex meets no other test's
    const test::TempDir dir;
    // Depends on dir, which must stay declared above it because members are initialised in
    // declaration order.
    const std::string iniPath = (dir / "logger.ini").string();
    test::FakePrompter prompter;
    // A zero pause between tries, so the fifty failed tries each test waits through take no real
    // time.
    const ScopedIniRetryPause pause{0ms};
};

// With no answers queued the question is answered No, which the fake turns into an ExitRequested
// carrying the exit status.
TEST_F(IniQuestionsTest, AMissingFileIsTriedFiftyTimesThenNoEndsWithStatus3)
{
    tIniLine line;
    // The fixture is built once for both passes, so the prompts and event counter are reset before
    // each.
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        prompter.shown.clear();
        prompter.processEventsCalls = 0;

        try {
            // Both arms are cast to void so the conditional has one type; neither result is used
            // because the call is expected never to return.
            writing ? void(Write(line)) : void(Read());
            ADD_FAILURE() << "the access returned";
        } catch (const test::ExitRequested& exit) {
            EXPECT_EQ(exit.status, 3);
        }

        // Events are processed once per failed try, so fifty calls mean fifty tries before the
        // single question.
        EXPECT_EQ(prompter.processEventsCalls, 50);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, "yesno");
        EXPECT_EQ(prompter.shown[0].text, writing ? kWriteQuestion : kReadQuestion);
        EXPECT_EQ(prompter.shown[0].caption, "Warning");
        EXPECT_EQ(prompter.shown[0].details, iniPath);
        // A failed read or write must not create logger.ini at the configured path.
        EXPECT_FALSE(fs::exists(iniPath));
    }
}

// Once the program is told to end, an access that fails gives up after its
// current try: no question, no exit, and nothing written.
TEST_F(IniQuestionsTest, AnEndingProgramGivesUpWithoutAQuestion)
{
    tIniLine line;
    for (const bool writing : {false, true}) {
        for (const bool duringQuestion : {false, true}) {
            SCOPED_TRACE(std::string(writing ? "write" : "read") + (duringQuestion ? ", during the question" : ""));
            // A fresh fake for each case, so its end request and counters start clean.
            test::FakePrompter ending;
            // Ending from inside the question means the first fifty tries already ran and one
            // question was shown; ending beforehand means no try waits and no question appears.
            if (duringQuestion)
                ending.onQuestion = [&] { ending.RequestEnd(); };
            else
                ending.RequestEnd();

            // An ending program gets a failed result back instead of the exit that a No answer
            // would give.
            EXPECT_TRUE(writing ? Write(line).FailedToAccess() : Read().FailedToAccess());

            EXPECT_EQ(ending.shown.size(), duringQuestion ? 1u : 0u);
            EXPECT_EQ(ending.processEventsCalls, duringQuestion ? 50 : 0);
            EXPECT_FALSE(fs::exists(iniPath));
        }
    }
}

// Each Yes opens the browse dialog; with no browse answers queued it is cancelled and the question
// comes back, until the third answer, No, ends the program.
TEST_F(IniQuestionsTest, CancellingTheDialogAsksAgain)
{
    prompter.yesNoAnswers = {true, true, false};

    EXPECT_THROW(Read(), test::ExitRequested);

    EXPECT_EQ(Kinds(prompter), (std::vector<std::string>{"yesno", "browse", "yesno", "browse", "yesno"}));
    EXPECT_EQ(prompter.shown[1].text, iniPath) << "the dialog starts at the current path";
    EXPECT_EQ(prompter.shown[1].caption, kAnyFile);
    // Still fifty: a cancelled browse starts no new round of tries.
    EXPECT_EQ(prompter.processEventsCalls, 50) << "no new attempt before a file was chosen";
}

TEST_F(IniQuestionsTest, AChosenPathServesThisAndLaterAccessesAndATooLongOneIsRefused)
{
    const std::string other = (dir / "other.ini").string();
    test::WriteFileBytes(other, "[line02]\r\nChannelName=Found\r\n");
    // A path of 260 characters, which the access refuses with an error box before asking again.
    const std::string tooLong = "/" + std::string(259, 'x');
    prompter.yesNoAnswers = {true, true};
    prompter.browseAnswers = {tooLong, other};

    const Result<IniLinesRead> read = Read();

    ASSERT_TRUE(read.Ok());
    // One line section was found, [line02], which lands at index 1 of the lines.
    EXPECT_EQ(read->found, 1);
    EXPECT_EQ(GetFixedText(read->lines[1].ChannelName), "Found");
    EXPECT_EQ(Kinds(prompter), (std::vector<std::string>{"yesno", "browse", "error", "yesno", "browse"}));
    EXPECT_EQ(prompter.shown[2].text, ErrorBoxText(kPathTooLongMessage));
    // The chosen path replaces the configured one, so the write below goes to other.ini too.
    EXPECT_EQ(g_Options.m_IniFile, other);

    tIniLine line;
    line.Index = 1;
    SetFixedText(line.ChannelName, "Found");
    line.Recording = true;
    line.Mode = LineMode::Vox;
    // Index 1 writes to [line02]; the file afterwards holds the recording Vox mode as Mode=vox.
    EXPECT_TRUE(Write(line).Ok());
    EXPECT_EQ(test::ReadFileBytes(other), "[line02]\r\nChannelName=Found\r\nMode=vox\r\n");
    EXPECT_FALSE(fs::exists(iniPath));
}

// Each question names the path that just failed, also one the user chose.
TEST_F(IniQuestionsTest, EachQuestionShowsThePathItCouldNotReach)
{
    // The chosen path is missing too, so the round after the browse fails and asks again.
    const std::string chosen = (dir / "chosen.ini").string(); // missing too
    prompter.yesNoAnswers = {true, false};
    prompter.browseAnswers = {chosen};

    EXPECT_THROW(Read(), test::ExitRequested);

    ASSERT_EQ(Kinds(prompter), (std::vector<std::string>{"yesno", "browse", "yesno"}));
    EXPECT_EQ(prompter.shown[0].details, iniPath);
    EXPECT_EQ(prompter.shown[2].details, chosen);
    // Only the details change between rounds.
    EXPECT_EQ(prompter.shown[2].text, kReadQuestion) << "the question keeps its text";
}

// The window's box: the question as its text, the path as its informative
// text, Yes and No as its answers.
TEST(QtPrompterQuestion, ShowsTheDetailsAsInformativeText)
{
    // The offscreen platform must be set before QApplication is built so the box can be shown
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "ini_questions_tests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // An empty details string must reach the box as empty informative text.
    for (const std::string details : {"/var/lib/logger/logger.ini", ""}) {
        QString text;
        QString informative;
        QMessageBox::StandardButtons buttons;
        // Runs once the box is shown modally; clicking Yes ends its loop, so AskYesNo returns true
        // and the captured text, informative text and buttons can be checked afterwards.
        test::ModalScript script([&](QDialog& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            text = box.text();
            informative = box.informativeText();
            buttons = box.standardButtons();
            box.button(QMessageBox::Yes)->click();
        });
        QtPrompter prompter;
        EXPECT_TRUE(prompter.AskYesNo(kReadQuestion, "Warning", details));
        EXPECT_EQ(script.runs, 1);
        EXPECT_EQ(text.toStdString(), kReadQuestion);
        EXPECT_EQ(informative.toStdString(), details);
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

// The question can stay up for long: meanwhile other processes reach
// logger.ini, and the next try takes the mutex again.
TEST_F(IniQuestionsTest, TheMutexIsFreeWhileTheQuestionIsUp)
{
    const std::string other = (dir / "other.ini").string();
    test::WriteFileBytes(other, "[line01]\r\n");
    // A second process that takes the same named mutex on request, standing in for another program
    // reaching logger.ini.
    test::MutexChild otherProcess("Korvane::m_hIniFileAccess");
    // Bounds the wait for the mutex when the next try takes it again after the other process
    // released it.
    const ScopedMutexTimeout timeout(2000ms);
    std::vector<std::string> otherWaits;
    prompter.onQuestion = [&] {
        // Wait(0ms) succeeds only if the access holds no mutex while the question is up.
        otherWaits.push_back(otherProcess.Wait(0ms));
        // Released so the try after the browse can take the mutex within the two-second timeout.
        otherProcess.Release();
    };
    prompter.yesNoAnswers = {true};
    prompter.browseAnswers = {other};

    const Result<IniLinesRead> read = Read();

    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read->found, 1);
    // Exactly one question was shown and the mutex was free during it.
    EXPECT_EQ(otherWaits, std::vector<std::string>{"Acquired"});
}

} // namespace
} // namespace korvane

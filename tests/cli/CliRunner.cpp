/*
 * Test helpers that run the command-line program and read what it prints. RunCli puts the program
 * first in argv, starts a Child, and records a non-fatal failure if the run has not ended within
 * two minutes. The JSON helpers parse the captured standard output with EXPECT checks, so a bad
 * result fails the test but still returns a value. WriteSchedule saves events under the named
 * schedule-file mutex.
 */
#include "CliRunner.h"

#include "platform/NamedMutex.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace korvane::test {

CliResult RunCli(const QStringList& arguments, const ChildSetup& setup, const QString& program)
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    Child run(argv, setup);
    if (!run.Ended(std::chrono::minutes(2)))
        ADD_FAILURE() << "did not end: " << argv.front() << " " << arguments.join(' ').toStdString();
    return run.Wait(std::chrono::milliseconds(0));
}

namespace {

QJsonDocument DocumentOf(const CliResult& result)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    // On a parse error the document comes back null, and the caller's isObject or isArray check
    // fails as well.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << result.out;
    return document;
}

} // namespace

QJsonObject JsonOf(const CliResult& result)
{
    const QJsonDocument document = DocumentOf(result);
    EXPECT_TRUE(document.isObject()) << result.out;
    return document.object();
}

QJsonArray JsonArrayOf(const CliResult& result)
{
    const QJsonDocument document = DocumentOf(result);
    EXPECT_TRUE(document.isArray()) << result.out;
    return document.array();
}

QString Arg(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

void WriteSchedule(const std::filesystem::path& path, const SchEvents& events)
{
    NamedMutex mutex(kSchFileMutexName);
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on unless
    // it checks for fatal failures.
    ASSERT_TRUE(WriteScheduleFile(path.string(), mutex, events).Ok());
}

} // namespace korvane::test

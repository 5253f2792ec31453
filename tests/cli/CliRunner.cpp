#include "CliRunner.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace korvane::test {

CliResult RunCli(const QStringList& arguments, const std::filesystem::path& workingDirectory, const QString& program)
{
    QProcess process;
    if (!workingDirectory.empty())
        process.setWorkingDirectory(Arg(workingDirectory));
    return RunCliProcess(process, program, arguments);
}

CliResult RunCliProcess(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    CliResult result;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "korvanectl did not end: " << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

QJsonObject JsonOf(const CliResult& result)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << result.out;
    EXPECT_TRUE(document.isObject()) << result.out;
    return document.object();
}

QString Arg(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace korvane::test

#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

namespace korvane::test {

struct CliResult {
    int status = -1; // exit status; -1 when the process did not end normally
    std::string out;
    std::string err;
};

// Runs korvanectl (or `program`) with `arguments` in `workingDirectory`
// (the test's own when empty) and waits for it to end.
CliResult RunCli(const QStringList& arguments, const std::filesystem::path& workingDirectory = {},
                 const QString& program = QStringLiteral(KORVANECTL));

// Starts `program` in `process`, set up by the caller (environment, child
// modifier), and waits for it to end.
CliResult RunCliProcess(QProcess& process, const QString& program, const QStringList& arguments);

// The JSON object that a run printed; fails the test when it is none.
QJsonObject JsonOf(const CliResult& result);

// A path as a command-line argument.
QString Arg(const std::filesystem::path& path);

} // namespace korvane::test

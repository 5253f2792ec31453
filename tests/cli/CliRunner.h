#pragma once

#include "Child.h"

#include "schedule/ScheduleFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <filesystem>

namespace korvane::test {

using CliResult = ChildResult;

// Runs korvanectl (or `program`) with `arguments`, set up as `setup` says,
// and waits for it to end.
CliResult RunCli(const QStringList& arguments, const ChildSetup& setup = {},
                 const QString& program = QStringLiteral(KORVANECTL));

// The JSON object that a run printed; fails the test when it is none.
QJsonObject JsonOf(const CliResult& result);
// The JSON array that a run printed; fails the test when it is none.
QJsonArray JsonArrayOf(const CliResult& result);

// A path as a command-line argument.
QString Arg(const std::filesystem::path& path);

// Writes `events` as the schedule file at `path`, as the window saves them.
void WriteSchedule(const std::filesystem::path& path, const SchEvents& events);

} // namespace korvane::test

/*
 * Entry point of korvanectl. It parses the command line, checks the command, its argument count
 * and which options it may take, and parses moments, line numbers and the mode before any file is
 * touched. It then settles the logger.ini and schedule paths from the options, data.opt or a
 * running korvaned, and calls the command's Run function. A bad data.opt turns only an otherwise
 * successful status into kExitBadFile, and only when the command's own file path came from it. Any
 * std::exception that escapes is shown as an error and exits with kExitBadFile.
 */
#include "cli/Commands.h"
#include "cli/Moment.h"
#include "service/ServiceStatus.h"
#include "loggerconfig/IniLine.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "preview/WallClock.h"
#include "prompter/Prompter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace korvane {
namespace {

// Passed to the parser as the application description, so --help prints it under the usage line.
const char* const kDescription = R"(Shows and checks what Korvane does, without its window.

Commands:
  lines                  the 24 recording lines of logger.ini as Korvane
                         reads them, and the count of line sections found
  check                  checks logger.ini: exit status 0 when Korvane can
                         read it, else 1 with Korvane's message
  events [--at MOMENT]   every event of the schedule file, evaluated at
                         MOMENT (default: now)
  set-line N MODE [--channel NAME]
                         switches line N (1 to 24) to MODE (disable, vox or
                         continuous), keeping its channel name unless NAME is
                         given, and records the switch in the switch history.
                         This is a manual override: Korvane's scheduler
                         does not know of it, and writes the line again only
                         when the line's event next changes its state.
  status [--status FILE] the korvaned that runs the schedule, from its status
                         file (default /run/korvane/status.json): its paths,
                         the lines it holds on, its last switch and problem,
                         and the lines changed outside Korvane
  history [--line N] [--since MOMENT] [--until MOMENT]
                         the switch history of the schedule file
                         (history.jsonl in its folder): every switch of a
                         line, oldest first; only line N, only from or until
                         MOMENT (both included)
  preview [--from MOMENT] [--to MOMENT] [--line N]
                         every switch of a line that the schedule will make
                         in the window (default: from now for 24 hours), in
                         time order, after the lines recording at its start,
                         with the clock's changes; only those of line N
  conflicts [--from MOMENT] [--to MOMENT]
                         every time two events of one line fight over it in
                         the window: both record at once, or one stops as the
                         other starts and its disable is written last (the
                         later in the list wins); exit status 1 when there
                         is any

Files: without --ini and --schedule, the paths in Korvane's data.opt, else
Korvane's defaults; while korvaned runs, events, history, preview, conflicts
and set-line's history take its schedule file unless --schedule is given.
Installed, korvanectl reads the data.opt in $XDG_CONFIG_HOME/korvane (by
default ~/.config/korvane); a copy in a folder of its own reads the one
beside it.

Exit status: 0 success, 1 bad file or failed check (status: korvaned runs with
a problem; conflicts: conflicts found), 2 bad usage, 3 logger.ini cannot be
read or written, 4 (status) no korvaned runs.)";

[[nodiscard]] int UsageError(const QString& message)
{
    // qPrintable gives the message in the local 8-bit encoding for stderr.
    std::fprintf(stderr, "korvanectl: %s\nTry 'korvanectl --help' for more information.\n",
                 qPrintable(message));
    return kExitUsage;
}

std::string LocalPath(const QString& path)
{
    // QFile::encodeName turns the path into the file system's local 8-bit encoding, the bytes the
    // OS calls take.
    return QFile::encodeName(path).toStdString();
}

// A line number given on the command line; nothing unless it is 1 to 24.
std::optional<int> ParseLine(const QString& text)
{
    bool isNumber = false;
    // toInt fails on empty or non-numeric text; "0" or "25" parse but fall outside the range.
    const int line = text.toInt(&isNumber);
    if (!isNumber || line < 1 || line > kMaxLines)
        return std::nullopt;
    return line;
}

[[nodiscard]] int BadLine(const QString& text)
{
    return UsageError(QStringLiteral("the line is a number from 1 to 24, not '%1'").arg(text));
}

int Run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Use FILE as logger.ini."), QStringLiteral("FILE"));
    const QCommandLineOption schedule(QStringLiteral("schedule"), QStringLiteral("Use FILE as the schedule file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("List as JSON."));
    const QCommandLineOption at(QStringLiteral("at"),
                                QStringLiteral("events: evaluate at MOMENT, a local date-time "
                                               "YYYY-MM-DDTHH:MM[:SS[.mmm]] or a serial date-time "
                                               "(days since 1899-12-30)."),
                                QStringLiteral("MOMENT"));
    const QCommandLineOption channel(QStringLiteral("channel"), QStringLiteral("set-line: the channel name to write."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption statusFile(QStringLiteral("status"), QStringLiteral("status: read korvaned's status from FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption lineFilter(
        QStringLiteral("line"), QStringLiteral("history, preview: only the switches of line N."), QStringLiteral("N"));
    const QCommandLineOption since(QStringLiteral("since"),
                                   QStringLiteral("history: only the switches from MOMENT on (as --at)."),
                                   QStringLiteral("MOMENT"));
    const QCommandLineOption until(QStringLiteral("until"),
                                   QStringLiteral("history: only the switches until MOMENT (as --at)."),
                                   QStringLiteral("MOMENT"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("preview, conflicts: the window from MOMENT (as --at; default: now)."),
                                  QStringLiteral("MOMENT"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("preview, conflicts: the window until MOMENT (as --at; default: 24 "
                                               "hours after its start)."),
                                QStringLiteral("MOMENT"));
    parser.addOptions({ini, schedule, json, at, channel, statusFile, lineFilter, since, until, from, to});
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("lines, check, events, set-line, status, history, preview or conflicts."),
        QStringLiteral("command [arguments]"));

    // parse() returns on an error rather than ending the process, so bad options leave through
    // UsageError with kExitUsage.
    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    // showHelp and showVersion end the process themselves.
    if (parser.isSet(help))
        parser.showHelp(kExitOk);
    if (parser.isSet(version))
        parser.showVersion();

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return UsageError(QStringLiteral("a command is required"));
    const QString command = positional.first();
    // set-line takes its line and mode after its name, three positional arguments in all; every
    // other command takes only its name.
    const qsizetype expected = command == QLatin1String("set-line") ? 3 : 1;
    if (!QStringList{"lines", "check", "events", "set-line", "status", "history", "preview", "conflicts"}.contains(
            command))
        return UsageError(QStringLiteral("unknown command '%1'").arg(command));
    if (positional.size() != expected)
        return UsageError(QStringLiteral("%1 takes %2 arguments").arg(command).arg(expected - 1));
    // Each option that only some commands accept, with those commands; --ini, --schedule and
    // --json pass with any command.
    const std::pair<const QCommandLineOption*, QStringList> optionsOfSomeCommands[]{
        {&at, {"events"}},
        {&channel, {"set-line"}},
        {&statusFile, {"status"}},
        {&lineFilter, {"history", "preview"}},
        {&since, {"history"}},
        {&until, {"history"}},
        {&from, {"preview", "conflicts"}},
        {&to, {"preview", "conflicts"}},
    };
    for (const auto& [option, owners] : optionsOfSomeCommands) {
        // For example, --line with events gives "--line applies to history and preview only".
        if (parser.isSet(*option) && !owners.contains(command))
            return UsageError(
                QStringLiteral("--%1 applies to %2 only").arg(option->names().constFirst(), owners.join(" and ")));
    }
    // status returns before moments are parsed and before data.opt is loaded, since it needs
    // neither the options nor a schedule path.
    if (command == QLatin1String("status"))
        return RunStatus(CommandContext{parser.isSet(json)},
                         parser.isSet(statusFile) ? LocalPath(parser.value(statusFile)) : kDefaultStatusFile);

    // The moments, the lines and the mode are checked before any file is touched.
    std::optional<SerialDateTime> atMoment;
    HistoryFilter filter;
    std::optional<SerialDateTime> fromMoment;
    std::optional<SerialDateTime> toMoment;
    // Each pair binds an option to the optional that receives its moment, so one loop parses all
    // five; the first bad moment stops with a usage error quoting its text.
    for (const auto& [option, moment] : {std::pair{&at, &atMoment},
                                         {&since, &filter.since},
                                         {&until, &filter.until},
                                         {&from, &fromMoment},
                                         {&to, &toMoment}}) {
        if (!parser.isSet(*option))
            continue;
        *moment = ParseMoment(parser.value(*option));
        if (!*moment)
            return UsageError(QStringLiteral("bad moment '%1'").arg(parser.value(*option)));
    }
    // The option check above has already confined --line to history and preview.
    if (parser.isSet(lineFilter)) {
        filter.line = ParseLine(parser.value(lineFilter));
        if (!filter.line)
            return BadLine(parser.value(lineFilter));
    }
    PreviewWindow window;
    // The window matters only to preview and conflicts, and is left unset for the other commands.
    if (command == QLatin1String("preview") || command == QLatin1String("conflicts")) {
        // A wall-clock moment stands for the first real moment the clock reads it.
        window.from = fromMoment ? RealTimeOf(*fromMoment)
                                 : std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
        // Without --to the window ends 24 hours after its start.
        window.to = toMoment ? RealTimeOf(*toMoment) : window.from + std::chrono::hours(24);
        // The default end always lies after the start, so this is reached only with --to given,
        // and parser.value(to) holds its text. --from and --to at the same moment are rejected
        // here.
        if (window.to <= window.from)
            return UsageError(QStringLiteral("the window must end after it starts: --to %1 is not after %2")
                                  .arg(parser.value(to), fromMoment ? parser.value(from) : QStringLiteral("now")));
    }
    int line = 0;
    LineMode mode = LineMode::Disable;
    if (command == QLatin1String("set-line")) {
        const std::optional<int> parsed = ParseLine(positional.at(1));
        if (!parsed)
            return BadLine(positional.at(1));
        line = *parsed;
        // ModeOfText throws Error for a text that names no mode, and that becomes a usage error
        // here.
        try {
            mode = ModeOfText(positional.at(2).toStdString());
        } catch (const Error&) {
            return UsageError(QStringLiteral("the mode is disable, vox or continuous, not '%1'").arg(positional.at(2)));
        }
    }

    // Only a path that is not given comes from data.opt, which g_Options
    // finds by the window's own rule (OptionsFilePath). A bad data.opt is
    // reported and, as in the program, the defaults serve; the command runs
    // and its status then tells of the bad file, when the file the command
    // works on came from it. set-line works on logger.ini, and needs the
    // schedule's path only for the switch history.
    const bool onSchedule = QStringList{"events", "history", "preview", "conflicts"}.contains(command);
    // The command's own file comes from data.opt unless given: the schedule for the schedule
    // commands, logger.ini for lines, check and set-line.
    const bool pathFromOptions = !parser.isSet(onSchedule ? schedule : ini);
    // set-line also needs data.opt for the history's schedule path without --schedule. A bad
    // data.opt then marks the status only if logger.ini came from it as well.
    const bool historyFromOptions = command == QLatin1String("set-line") && !parser.isSet(schedule);
    bool badOptions = false;
    if (pathFromOptions || historyFromOptions) {
        // data.opt is loaded at most once, and only when some path must come from it; on failure
        // the message is shown and the defaults stay.
        if (const Result<> loaded = g_Options.LoadOptions(); !loaded.Ok()) {
            ShowErrorBox(loaded.Message());
            badOptions = pathFromOptions;
        }
    }
    // Paths given on the command line are set after loading, so they outrank data.opt.
    if (parser.isSet(ini))
        g_Options.m_IniFile = LocalPath(parser.value(ini));
    // Without --schedule, a running korvaned's schedule replaces data.opt's for the schedule
    // commands and set-line's history. If no status can be read, the path from data.opt or the
    // default stays.
    if (parser.isSet(schedule)) {
        g_Options.m_SchFile = LocalPath(parser.value(schedule));
    } else if (onSchedule || historyFromOptions) {
        // Beside a running korvaned the schedule, and its history, are the
        // service's, as in the window.
        if (const ServiceSighting service = LookForService(kDefaultStatusFile); service.status)
            g_Options.m_SchFile = service.status->schedule;
    }

    const CommandContext context{parser.isSet(json)};
    int status = kExitOk;
    // The last branch is set-line, since the command was already checked against the known list;
    // events without --at are evaluated at the current clock time.
    if (command == QLatin1String("lines"))
        status = RunLines(context);
    else if (command == QLatin1String("check"))
        status = RunCheck(context);
    else if (command == QLatin1String("events"))
        status = RunEvents(context, atMoment.value_or(CurrentClock().Now()));
    else if (command == QLatin1String("history"))
        status = RunHistory(context, filter);
    else if (command == QLatin1String("preview"))
        status = RunPreview(context, window, filter.line);
    else if (command == QLatin1String("conflicts"))
        status = RunConflicts(context, window);
    else
        status = RunSetLine(context, line, mode,
                            parser.isSet(channel) ? std::optional(LocalPath(parser.value(channel))) : std::nullopt);
    // Only a success is turned into kExitBadFile; a command's own failure status is kept.
    return status == kExitOk && badOptions ? kExitBadFile : status;
}

} // namespace
} // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    // The application object must exist before arguments() and the parser's help and version
    // output are used.
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvanectl"));
    // The version that --version prints.
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    SetApplicationTitle("korvanectl");

    // Exceptions from the commands, such as an index out of range, end as an error message and
    // kExitBadFile instead of terminating the process.
    try {
        return Run(QCoreApplication::arguments());
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
        return kExitBadFile;
    }
}

/*
 * Implements korvanectl's lines, check, events and set-line commands on the logger.ini and
 * schedule file whose paths g_Options holds. Each command reads through LoggerIniFile or
 * ReadScheduleFile and prints either one JSON object or a table with a summary line. A logger.ini
 * that cannot be reached goes through Unreachable to exit status 3, and a bad or damaged file
 * gives status 1. set-line holds the file's access lock while it reads the current channel, writes
 * the line and appends the switch to the history. LoadSchedule is shared by the commands that need
 * the events.
 */
#include "cli/Commands.h"

#include "cli/IniHints.h"
#include "cli/Moment.h"
#include "cli/Output.h"
#include "preview/RunEnd.h"
#include "history/SwitchJournal.h"
#include "loggerconfig/LoggerIniFile.h"
#include "options/Options.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/NamedMutex.h"
#include "prompter/Prompter.h"
#include "schedule/ScheduleFile.h"
#include "scheduler/Scheduler.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <cstdio>
#include <utility>

namespace korvane {
namespace {

// Listings show date-times the same way on every machine.
const DateTimeFormat kListFormat{"yyyy-MM-dd", "HH:mm:ss"};

// Appends "s" unless the count is exactly 1: Counted(0, "event") gives "0 events" and Counted(1,
// "section") gives "1 section".
std::string Counted(std::size_t count, const std::string& noun)
{
    return std::to_string(count) + ' ' + noun + (count == 1 ? "" : "s");
}

// The mode the event's line records in when the event switches it on.
std::string ModeText(const tIniLine& line)
{
    // A mode value outside kModeTexts is shown as its number, so an event with an out-of-table
    // mode is still listed rather than indexing past the table.
    const auto value = static_cast<std::size_t>(line.Mode);
    return value < kModeTexts.size() ? std::string(kModeTexts[value]) : std::to_string(value);
}

// What the file's text holds that Korvane's syntax does not allow; the check
// keeps its own outcome and only adds these, on stderr.
void PrintSyntaxHints(const std::string& path)
{
    // Only a file read whole gets hints; on any other read status nothing is printed here, because
    // the check has already reported the read failure.
    const FileReadResult file = ReadWholeFile(path);
    if (file.status != ReadStatus::Ok)
        return;
    for (const std::string& hint : IniSyntaxHints(file.data))
        std::fprintf(stderr, "korvanectl: %s\n", hint.c_str());
}

std::string KindText(ScheduleKind kind)
{
    // Indexed by the ScheduleKind value: 1 gives "Daily", 2 gives "Periodic", and an out-of-table
    // 7 is printed as "7".
    constexpr std::array<const char*, 3> kKindTexts{"Never", "Daily", "Periodic"};
    const auto value = static_cast<std::size_t>(kind);
    return value < kKindTexts.size() ? kKindTexts[value] : std::to_string(value);
}

// korvanectl has nobody to ask for another logger.ini: the console answers
// the window's question with No, which ends the program with status 3.
int Unreachable(const std::string& failure)
{
    // The answer is not used: whatever it is, the command exits with kExitIniUnreachable.
    CurrentPrompter().AskYesNo(failure + ". Would you like to browse for it?", "Warning", g_Options.m_IniFile);
    return kExitIniUnreachable;
}

// Appends set-line's switch to the switch history of the schedule file. The
// switch stands whatever becomes of its entry: a failure is only reported.
void RecordManualSwitch(const LineSwitch& done)
{
    // The entry is stamped with the current clock's time and "korvanectl" as its source, and is
    // appended as a one-entry span.
    const SwitchEntry entry = EntryOf(done, CurrentClock().Now(), "korvanectl");
    if (const Result<> appended = SwitchJournal(JournalPathFor(g_Options.m_SchFile)).Append({&entry, 1});
        !appended.Ok())
        std::fprintf(stderr, "korvanectl: %s\n", appended.Message().c_str());
}

} // namespace

// Lists every one of the kMaxLines records, including those whose section is absent from the file
// (FOUND "no"), numbered from 1. Exit 3 when the file is unreachable, 1 when it does not read,
// else 0.
int RunLines(const CommandContext& context)
{
    LoggerIniFile ini(g_Options.m_IniFile);
    const Result<IniLinesRead> read = ini.ReadIniLines();
    if (read.FailedToAccess())
        return Unreachable(read.Message());
    // The file was reached but is bad: the message is shown and nothing is listed.
    if (!read.Ok()) {
        ShowErrorBox(read.Message());
        return kExitBadFile;
    }
    const std::array<tIniLine, kMaxLines>& lines = read->lines;
    const int found = read->found;

    QJsonArray json;
    std::vector<std::vector<std::string>> table{{"LINE", "SECTION", "CHANNEL", "MODE", "FOUND"}};
    for (const tIniLine& line : lines) {
        const std::string section = LineSectionName(line.Index);
        // Whether the section exists comes from the parsed document itself, so a line without a
        // section still gets a row, marked "no".
        const bool exists = read->document.FindSection(section) != nullptr;
        const std::string channel = GetFixedText(line.ChannelName);
        // Reading gives every record a mode of the table.
        const std::string mode(kModeTexts.at(static_cast<std::size_t>(line.Mode)));
        json.append(QJsonObject{{"index", line.Index + 1},
                                {"section", JsonText(section)},
                                {"channel", JsonText(channel)},
                                {"mode", JsonText(mode)},
                                {"exists", exists}});
        table.push_back({std::to_string(line.Index + 1), section, channel, mode, exists ? "yes" : "no"});
    }
    if (context.json) {
        PrintJson(QJsonObject{{"lines", json}, {"found", found}});
    } else {
        PrintTable(table);
        // The summary counts the line sections found, which can be fewer than the rows printed
        // above, e.g. "\n4 line sections found."
        PrintLine("\n" + Counted(static_cast<std::size_t>(found), "line section") + " found.");
    }
    return kExitOk;
}

// Unlike RunLines, a bad file does not stop the output: JSON still carries ok false, the error and
// whatever sections were parsed. The plain text line is printed only for a valid file. Exit 1
// whenever there is an error.
int RunCheck(const CommandContext& context)
{
    LoggerIniFile ini(g_Options.m_IniFile);
    const Result<IniLinesRead> read = ini.ReadIniLines();
    if (read.FailedToAccess())
        return Unreachable(read.Message());
    std::optional<std::string> error;
    if (!read.Ok())
        error = read.Message();
    // The window reads such a file but never rewrites it: the check must say so.
    else if (read->holdsNul)
        error = "Ini file error: " + ini.FileName()
                + " holds a NUL byte; Korvane reads only the text before it and never rewrites the file";
    if (error) {
        ShowErrorBox(*error);
        // The error keeps its box text form from here on, so the JSON "error" field carries the
        // same wording that ShowErrorBox showed.
        error = ErrorBoxText(*error);
    }
    // Hints are printed whether or not the file passed, and they never change the exit status.
    PrintSyntaxHints(ini.FileName());
    const TIniParser& parser = read->document;
    const int found = read->found;

    if (context.json) {
        QJsonArray sections;
        for (const TIniParser::tSect& sect : parser.Sections()) {
            QJsonArray entries;
            for (const TIniParser::tSectData& entry : sect.Data)
                entries.append(QJsonArray{JsonText(entry.Key), JsonText(entry.Value)});
            sections.append(QJsonObject{{"name", JsonText(sect.Name)}, {"entries", entries}});
        }
        PrintJson(QJsonObject{{"ok", !error},
                              {"error", error ? JsonText(*error) : QJsonValue(QJsonValue::Null)},
                              {"sections", sections}});
    } else if (!error) {
        // For example "logger.ini: valid, 5 sections, 4 line sections"; with no line section the
        // note " (no line will be switched)" is added.
        PrintLine(ini.FileName() + ": valid, " + Counted(parser.Sections().size(), "section") + ", "
                  + Counted(static_cast<std::size_t>(found), "line section")
                  + (found == 0 ? " (no line will be switched)" : ""));
    }
    return error ? kExitBadFile : kExitOk;
}

std::optional<LoadedSchedule> LoadSchedule()
{
    NamedMutex schFileAccess(kSchFileMutexName);
    // The named mutex is handed to the reader for the duration of the read.
    auto read = ReadScheduleFile(g_Options.m_SchFile, schFileAccess);
    if (!read.Ok()) {
        ShowErrorBox(read.Message());
        // After the box, the schedule path goes to stderr on its own so the user sees which file
        // failed.
        std::fprintf(stderr, "%s\n", g_Options.m_SchFile.c_str());
        return std::nullopt;
    }
    LoadedSchedule loaded;
    // An empty value means there is no schedule file: the schedule stays empty and only a note is
    // printed.
    if (read.Value())
        loaded.events = std::move(*read.Value());
    else
        std::fprintf(stderr, "korvanectl: no schedule file at %s\n", g_Options.m_SchFile.c_str());
    // Names are made unique before the defect reports, so each report names a distinct event.
    MakeSchNamesUnique(loaded.events);
    for (const auto& event : loaded.events) {
        // Every damaged event is reported, not only the first; the schedule is still returned,
        // marked damaged, so callers can list it.
        if (const std::optional<std::string> defect = event->Defect()) {
            ShowErrorBox(TSchEvent::DefectReport(GetFixedText(event->Name), *defect));
            loaded.damaged = true;
        }
    }
    return loaded;
}

// Every event is evaluated at `moment`, not at the clock's time. The listing is printed even for a
// damaged schedule, whose exit status is still 1.
int RunEvents(const CommandContext& context, SerialDateTime moment)
{
    const std::optional<LoadedSchedule> loaded = LoadSchedule();
    if (!loaded)
        return kExitBadFile;
    const SchEvents& events = loaded->events;

    QJsonArray json;
    // New columns go at the end, where no script that reads the older ones looks.
    std::vector<std::vector<std::string>> table{
        {"NAME", "LINE", "CHANNEL", "KIND", "ACTIVE", "NEXT", "LEFT", "MODE", "RUN ENDS"}};
    for (const auto& event : events) {
        const std::string name = GetFixedText(event->Name);
        const std::optional<std::string> defect = event->Defect();
        const tIniLine* line = event->DrivenLine();
        const bool active = event->IsActive(moment);
        const SerialDateTime next = event->GetEventTime(moment, true);
        const std::string nextText = event->NextEventText(kListFormat, moment);
        // Mode and section are given only when the event drives a line; otherwise JSON gets null
        // and the table "-".
        const std::optional<std::string> mode = line ? std::optional(ModeText(*line)) : std::nullopt;
        const std::optional<SerialDateTime> runEnd = CurrentRunEnd(*event, moment);
        const std::optional<std::string> runEndText =
            runEnd ? std::optional(FormatDateTime(*runEnd, kListFormat)) : std::nullopt;

        json.append(QJsonObject{
            {"name", JsonText(name)},
            {"line_index", event->LineIndex},
            {"section", line ? JsonText(LineSectionName(line->Index)) : QJsonValue(QJsonValue::Null)},
            {"channel", JsonText(event->ChannelText())},
            {"kind", static_cast<int>(event->ScheduleKind)},
            {"stop_condition", static_cast<int>(event->StopCondition)},
            {"active", active},
            {"current", event->GetEventTime(moment, false)},
            {"next", next},
            {"last_event", event->LastEvent},
            {"next_text", JsonText(nextText)},
            {"last_text", JsonText(event->LastEventText(kListFormat))},
            {"defect", defect ? JsonText(*defect) : QJsonValue(QJsonValue::Null)},
            {"mode", mode ? JsonText(*mode) : QJsonValue(QJsonValue::Null)},
            {"run_ends", runEndText ? JsonText(*runEndText) : QJsonValue(QJsonValue::Null)},
        });
        // LEFT is "-" when there is no next occurrence. RUN ENDS is "never" for an active event
        // with no end and "-" for an inactive one.
        table.push_back({name, line ? std::to_string(line->Index + 1) : "-", event->ChannelText(),
                         KindText(event->ScheduleKind), active ? "yes" : "no", nextText,
                         next != 0 ? TimeLeftText(moment, next) : "-", mode.value_or("-"),
                         runEndText.value_or(active ? "never" : "-")});
    }

    const std::string momentText = FormatDateTime(moment, kListFormat);
    if (context.json) {
        PrintJson(QJsonObject{{"at", moment}, {"at_text", JsonText(momentText)}, {"events", json}});
    } else {
        PrintTable(table);
        PrintLine("\n" + Counted(events.size(), "event") + " at " + momentText + ".");
    }
    return loaded->damaged ? kExitBadFile : kExitOk;
}

// Exit 0 when the write went through with no refusal, 1 on a bad file or any refusal, 3 when
// logger.ini is unreachable. Every outcome, failed or not, is appended to the history.
int RunSetLine(const CommandContext&, int line, LineMode mode, const std::optional<std::string>& channel)
{
    LoggerIniFile ini(g_Options.m_IniFile);
    // The current channel is read, the line written and the switch recorded
    // in one access, so that no change another process makes in between is
    // overwritten, and no process that holds the lock finds the line in the
    // file before its entry in the history.
    const NamedMutexLock access(ini.FileAccess());
    LineSwitch manual;
    manual.cause = SwitchCause::Manual;
    tIniLine& record = manual.line;
    record.Index = line - 1;
    // A recording record carries its mode; "disable" stays "disable".
    record.Mode = mode;
    record.Recording = true;
    bool sectionMissing = false;
    if (channel) {
        SetFixedText(record.ChannelName, *channel);
    } else {
        // logger.ini is read only when no channel was given, to carry the line's existing channel
        // over into the write.
        const Result<IniLinesRead> read = ini.ReadIniLines();
        if (!read.Ok()) {
            // A failed read is still recorded as an attempted switch, with its failure, before the
            // command exits.
            manual.failure = read.Message();
            RecordManualSwitch(manual);
            if (read.FailedToAccess())
                return Unreachable(read.Message());
            ShowErrorBox(read.Message());
            std::fprintf(stderr, "korvanectl: the line's channel is unknown; give it with --channel\n");
            return kExitBadFile;
        }
        // at() throws for an index outside 0 to kMaxLines - 1, which the one-based range 1 to 24
        // maps into.
        record.ChannelName = read->lines.at(static_cast<std::size_t>(record.Index)).ChannelName;
        // When the section is missing, the channel taken is whatever reading left in that record;
        // a warning is printed after the write.
        sectionMissing = read->document.FindSection(LineSectionName(record.Index)) == nullptr;
    }
    const Result<IniLinesWritten> written = ini.WriteIniLines({&record, 1});
    if (written.FailedToAccess()) {
        manual.failure = written.Message();
        RecordManualSwitch(manual);
        return Unreachable(written.Message());
    }
    // The mode the line had before the write becomes the history entry's previous mode, when the
    // write reports one.
    if (const auto& before = written->before.at(static_cast<std::size_t>(record.Index)))
        manual.previous = before->mode;
    // Only a refusal of this line marks the history entry as failed; the record is appended while
    // the lock is still held.
    if (std::string refusal = written->RefusalOf(record.Index); !refusal.empty())
        manual.failure = std::move(refusal);
    RecordManualSwitch(manual);
    // Every refusal is shown, and any of them makes the exit status 1.
    for (const std::string& refusal : written->refusals)
        ShowErrorBox(refusal);
    if (sectionMissing)
        std::fprintf(stderr,
                     "korvanectl: logger.ini has no section %s, so no channel to keep; give it with --channel\n",
                     LineSectionName(record.Index).c_str());
    return written->refusals.empty() ? kExitOk : kExitBadFile;
}

} // namespace korvane

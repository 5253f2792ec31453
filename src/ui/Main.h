#pragma once

#include "history/OutsideChangeWatch.h"
#include "loggerconfig/LoggerIniFile.h"
#include "preview/PreviewKeeper.h"
#include "scheduler/Scheduler.h"
#include "ui/EventListModel.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMessageBox;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class TMainForm;
}

namespace korvane {

class HistoryWindow;
class TimelinePanel;
struct WindowPlacement;

// The main window: the view of the scheduler's list, the tick that drives
// its walk, the schedule file and the commands. It owns what the scheduler
// leaves to its driver: the paths in g_Options, the questions when
// logger.ini cannot be reached, and showing what went wrong. It frees itself
// once it has closed.
//
// It does one thing at a time. An access to logger.ini can wait (its tries,
// then the browse question) and lets events run meanwhile, so while any
// handler is under way a command or a close that comes is queued and runs,
// in order, once no handler is left; a tick while logger.ini is being
// waited for evaluates nothing. The window is therefore never closed, and
// never freed, under a running handler.
//
// Started while korvaned runs, the window leaves logger.ini to the service
// for its whole life: it shows the service's schedule, evaluated live,
// writes no line, and saves every change to data.sch at once for the
// service to take.
class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // Shows date-times in `format`. Reads logger.ini and data.sch from the
    // paths in g_Options.
    explicit TMainForm(const DateTimeFormat& format, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Closes as Exit does, but asks nothing: unsaved changes are saved.
    // Used when the program is told to end (a signal, the end of the
    // session): questions and dialogs on screen are dismissed, waits for
    // logger.ini give up, and a suspend walk that cannot reach the file is
    // skipped with a message on stderr.
    void CloseWithoutQuestion();

    // Commands and handlers.
    void aViewExecute(QAction* action);
    // Saves the list to the schedule file at once, as a close does after
    // Yes; a save that worked leaves nothing unsaved.
    void aFileSaveExecute();
    void aFileExitExecute();
    void aViewStatusBarExecute();
    // Opens the switch history, or raises it when it is open.
    void aViewHistoryExecute();
    // Shows or hides the timeline below the list.
    void aViewTimelineExecute();
    void aTaskNewExecute();
    void aTaskDeleteExecute();
    void aTaskOptionsExecute();
    void ListViewSelectItem();
    void tbViewStyleClick();
    // One walk of the scheduler over every event.
    void TimerTimer();
    bool FormCloseQuery();
    void LoadSchEvents();
    bool SaveSchEvents(bool showErrors);
    void ListViewColumnClick(int column);
    void aSettingsOptionsExecute();
    void FormClose();

    TScheduler& Scheduler() { return *m_Scheduler; }
    ScheduleList& Events() { return m_Scheduler->Rows(); }
    EventListModel& EventModel() { return *m_List; }
    Ui::TMainForm& Form() { return *ui; }
    QTimer& Timer() { return *m_Timer; }

    std::int32_t m_SortColumn = 1;
    bool m_Modified = false;
    bool m_BesideService = false; // korvaned ran when the window started: it owns logger.ini
    int m_InIniAccess = 0;  // accesses to logger.ini under way (each may wait)

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class HandlerScope;
    friend class ServiceSave;

    // Notes a running korvaned and takes its schedule file.
    void LookForService();
    // At each tick beside the service: tells whether it runs.
    void WatchService();
    // The service with process `pid` (0: unknown) schedules.
    void ShowServiceState(long pid);
    // The schedule file shown: the service's beside it, else the options'.
    const std::string& SchFile() const;

    // Queues `handler` when another handler is under way; returns whether it did.
    bool QueueWhileBusy(void (TMainForm::*handler)());
    void Queue(std::function<void()> request);
    // Runs the oldest queued request, when no handler is under way.
    void RunQueued();

    // The scheduler's line writer: one rewrite of logger.ini, asking for
    // another file as long as it cannot be reached. Refusals are shown; a
    // write given up because the program ends is told on stderr.
    Result<IniLinesWritten> WriteIniLines(const std::function<std::vector<tIniLine>()>& currentLines);
    // The switch history: the scheduler's switches, the changes of
    // logger.ini made outside Korvane, and the lines so changed in the
    // status bar. A history that cannot be written is told once.
    void RecordSwitches(const std::vector<LineSwitch>& switches);
    void RecordOutside(const std::vector<OutsideChange>& changes);
    void AppendToHistory(const std::vector<SwitchEntry>& entries);
    // Watches logger.ini anew, from the lines of `read` on when it succeeded.
    void StartOutsideWatch(const Result<IniLinesRead>& read);
    // At each tick: whether logger.ini was changed outside.
    void LookForOutsideChanges();
    void ShowChangedOutside();
    // At each tick: the overlap warnings of a preview of the coming day made
    // meanwhile, and a new preview started when the list or the hour changed.
    void RefreshOverlaps();
    // After a command that changed the list: the warnings of a preview made
    // at once, so that no warning waits for a tick or names a row gone.
    void RecomputeOverlaps();
    // After a confirmed change of `event`: the warnings, and its overlaps,
    // if it has any, in a note that leaves the window free to use.
    void NoteOverlaps(const TSchEvent& event);
    // Saves what is unsaved and switches off every line an event holds on,
    // touching no widget: the close of a program whose display has gone.
    void LastChanceClose();
    static void LastChanceCloseAtExit();

    // Saves the list with no box: a failure is told on stderr.
    void SaveWithoutQuestion();
    void FormCreate();
    // Reads the line table from logger.ini with the timer off; nothing is
    // switched on while the file has no line section.
    void ReadLineTable();
    // Keeps the ticks a few milliseconds after each full second of the clock.
    void PhaseTimer();
    WindowPlacement Placement() const;
    // Sizes the list's columns for the window's width.
    void SizeColumns();
    // The part of the Options command after the dialog: switches the lines
    // off under the old paths, then takes the new ones.
    void ApplyNewPaths(const std::string& iniFile, const std::string& schFile);
    void SwitchOffAbandonedLine(TSchEvent& event, std::int32_t oldLine);
    void RestoreFromTray();
    // The notification-area icon: its menu, its clicks, and a tooltip that
    // counts the lines recording, brought up to date by each tick.
    void SetUpTray();
    void TickTray();
    // The timeline: set up hidden below the list, brought up to date at
    // each tick while it is shown, and a click on a run selects its event.
    void SetUpTimeline(const DateTimeFormat& format);
    void TickTimeline();
    void SelectEvent(const void* identity);

    std::unique_ptr<Ui::TMainForm> ui;
    std::unique_ptr<TScheduler> m_Scheduler;
    std::unique_ptr<EventListModel> m_List; // dies before the scheduler whose list it shows
    QTimer* m_Timer = nullptr;
    QSystemTrayIcon* m_TrayIcon = nullptr;
    int m_TrayLines = -1;                          // the lines recording, as the tray's tooltip tells
    QPointer<HistoryWindow> m_History;             // while the switch history is open
    TimelinePanel* m_Timeline = nullptr;
    QTimer* m_DismissTimer = nullptr;              // while the program ends: dismisses every question shown
    int m_Running = 0;                             // handlers under way, nested ones included
    std::deque<std::function<void()>> m_Queued;    // requests that came while a handler ran
    std::string m_ServiceSchFile;                  // the schedule file of the korvaned beside the window
    QLabel* m_ServiceLabel = nullptr;              // the service's state in the status bar
    std::unique_ptr<OutsideChangeWatch> m_Watch;   // from the first read of logger.ini on
    QLabel* m_OutsideLabel = nullptr;              // the lines changed outside Korvane
    bool m_HistoryFailing = false;                 // the last append to the switch history failed
    bool m_CloseWithoutQuestion = false;
    PreviewKeeper m_OverlapPreview{std::chrono::hours(24)};
    QPointer<QMessageBox> m_OverlapNote;           // while the note on the last change's overlaps is open
    bool m_Closed = false;                         // the closing steps are done
};

// One access to logger.ini under way, counted for as long as it lives.
class IniAccessScope {
public:
    explicit IniAccessScope(int& count) : m_Count(count) { ++m_Count; }
    ~IniAccessScope() { --m_Count; }
    IniAccessScope(const IniAccessScope&) = delete;
    IniAccessScope& operator=(const IniAccessScope&) = delete;

private:
    int& m_Count;
};

// A command of the window beside korvaned: what it changed is saved when
// it ends, so that the service takes it.
class ServiceSave {
public:
    explicit ServiceSave(TMainForm& form) : m_Form(form) {}
    ~ServiceSave();
    ServiceSave(const ServiceSave&) = delete;
    ServiceSave& operator=(const ServiceSave&) = delete;

private:
    TMainForm& m_Form;
};

// One handler of the window under way. When the last one ends, what was
// queued meanwhile is started.
class HandlerScope {
public:
    explicit HandlerScope(TMainForm& form);
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    TMainForm& m_Form;
};

} // namespace korvane

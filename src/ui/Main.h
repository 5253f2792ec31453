#pragma once

#include "platform/NamedMutex.h"
#include "schedule/SchEvent.h"
#include "ui/EventListModel.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class TMainForm;
}

namespace korvane {

struct WindowPlacement;

// The main window: the list of scheduled events, the scheduler tick that
// switches their lines in logger.ini, the schedule file and the commands.
// It frees itself once it has closed.
class TMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // Shows date-times in `format`. Reads logger.ini and data.sch from the
    // paths in g_Options.
    explicit TMainForm(const DateTimeFormat& format, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Closes as Exit does, but asks nothing: unsaved changes are saved.
    // Used when the program is told to end by a signal.
    void CloseWithoutQuestion();

    // Commands and handlers.
    void aViewExecute(QAction* action);
    void aFileExitExecute();
    void aViewStatusBarExecute();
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

    EventListModel& Events() { return *m_List; }
    Ui::TMainForm& Form() { return *ui; }
    QTimer& Timer() { return *m_Timer; }

    std::int32_t m_SortColumn = 1;
    bool m_Suspend = false; // every event is evaluated as off
    bool m_Modified = false;
    bool m_InTimer = false; // a walk is under way (it may be paused inside a write of logger.ini)
    std::array<tIniLine, kMaxLines> m_IniLines{}; // every entry the line record's default until read
    std::int32_t m_IniLineCount = 0;
    NamedMutex m_hSchFileAccess;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    // Reads the line table from logger.ini with the timer off; nothing is
    // switched on while the file has no line section.
    void ReadLineTable();
    // The walk proper; gives back what is to be reported once it is over.
    std::vector<std::string> Walk();
    // Keeps the ticks a few milliseconds after each full second of the clock.
    void PhaseTimer();
    WindowPlacement Placement() const;
    // The part of the Options command after the dialog: switches the lines
    // off under the old paths, then takes the new ones.
    void ApplyNewPaths(const std::string& iniFile, const std::string& schFile);
    void SwitchOffAbandonedLine(EventListModel::RowId id, std::int32_t oldLine);
    void RestoreFromTray();

    std::unique_ptr<Ui::TMainForm> ui;
    EventListModel* m_List = nullptr;
    QTimer* m_Timer = nullptr;
    QSystemTrayIcon* m_TrayIcon = nullptr;
    bool m_Closing = false;              // the close question or the closing steps are under way
    bool m_CloseDeferred = false;        // a close came while a walk was paused
    bool m_CloseWithoutQuestion = false;
};

} // namespace korvane

#include "ui/Main.h"

#include "history/SwitchJournal.h"
#include "options/Options.h"
#include "platform/Error.h"
#include "prompter/Prompter.h"
#include "platform/Clock.h"
#include "ui/Application.h"
#include "ui/HistoryWindow.h"
#include "ui/Pictures.h"
#include "ui_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace korvane {
namespace {

constexpr int kColumnWidths[ScheduleList::ColumnCount] = {200, 70, 70, 120, 120};
// The name column gives way to the others in a narrow window down to this.
constexpr int kMinNameWidth = 100;

Qt::WindowStates WindowStateFromOptions(std::uint8_t state)
{
    switch (state) {
    case kWindowMinimized:
        return Qt::WindowMinimized;
    case kWindowMaximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

// The window whose closing steps a process end still owes, if any.
TMainForm* g_OpenForm = nullptr;

// Connects `signal` to the window's `handler` so that an error escaping the
// handler is shown in the error box and goes no further than the slot.
template <typename Sender, typename Signal, typename... Args>
void ConnectHandler(Sender* sender, Signal signal, TMainForm* form, void (TMainForm::*handler)(Args...))
{
    QObject::connect(sender, signal, form, [form, handler](Args... args) {
        try {
            (form->*handler)(args...);
        } catch (const std::exception& error) {
            ShowErrorBox(error.what());
        }
    });
}

} // namespace

TMainForm::TMainForm(const DateTimeFormat& format, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>()),
      m_Scheduler(std::make_unique<TScheduler>(
          format, [this](const auto& currentLines) { return WriteIniLines(currentLines); }))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_Scheduler->SetSwitchObserver([this](const std::vector<LineSwitch>& switches) { RecordSwitches(switches); });

    ui->aFileExit->setIcon(ActionPicture(0));
    ui->aTaskDelete->setIcon(ActionPicture(4));
    ui->aTaskOptions->setIcon(ActionPicture(6));
    ui->aTaskNew->setIcon(ActionPicture(8));
    ui->menuHelp->menuAction()->setVisible(false);
    addAction(ui->aViewRefresh); // its shortcut works without a menu entry

    // The drop-down "Views" button stands between Properties and Exit.
    auto* viewStyleMenu = new QMenu(this);
    viewStyleMenu->addActions(ui->ViewStyles->actions());
    auto* tbViewStyle = new QToolButton(this);
    tbViewStyle->setObjectName(QStringLiteral("tbViewStyle"));
    tbViewStyle->setIcon(ActionPicture(2));
    tbViewStyle->setToolTip(QStringLiteral("View"));
    tbViewStyle->setMenu(viewStyleMenu);
    tbViewStyle->setPopupMode(QToolButton::MenuButtonPopup);
    const QList<QAction*> tools = ui->ToolBar->actions();
    ui->ToolBar->insertWidget(tools.at(tools.indexOf(ui->aFileExit) - 1), tbViewStyle);

    m_List = std::make_unique<EventListModel>(Events());
    ui->ListView->setModel(m_List.get());
    ui->ListViewIcons->setModel(m_List.get());
    ui->ListViewIcons->setSelectionModel(ui->ListView->selectionModel());
    QHeaderView* header = ui->ListView->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);

    // Enter on a row opens its properties. A name being edited in place
    // keeps the key: the editor then has the focus.
    auto* openRow = new QAction(this);
    openRow->setObjectName(QStringLiteral("aOpenRow"));
    openRow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    openRow->setShortcutContext(Qt::WidgetShortcut);
    ui->ListView->addAction(openRow);
    ui->ListViewIcons->addAction(openRow);

    SetUpTimeline(format);

    m_Timer = new QTimer(this);
    m_Timer->setTimerType(Qt::PreciseTimer);

    SetUpTray();

    m_DismissTimer = new QTimer(this);
    m_DismissTimer->setInterval(20);
    connect(m_DismissTimer, &QTimer::timeout, this, &DismissActiveModal);

    ConnectHandler(ui->aFileSave, &QAction::triggered, this, &TMainForm::aFileSaveExecute);
    ConnectHandler(ui->aFileExit, &QAction::triggered, this, &TMainForm::aFileExitExecute);
    ConnectHandler(ui->ViewStyles, &QActionGroup::triggered, this, &TMainForm::aViewExecute);
    ConnectHandler(ui->aViewStatusBar, &QAction::triggered, this, &TMainForm::aViewStatusBarExecute);
    ConnectHandler(ui->aViewHistory, &QAction::triggered, this, &TMainForm::aViewHistoryExecute);
    ConnectHandler(ui->aViewTimeline, &QAction::triggered, this, &TMainForm::aViewTimelineExecute);
    ConnectHandler(ui->aSettingsOptions, &QAction::triggered, this, &TMainForm::aSettingsOptionsExecute);
    ConnectHandler(ui->aTaskNew, &QAction::triggered, this, &TMainForm::aTaskNewExecute);
    ConnectHandler(ui->aTaskDelete, &QAction::triggered, this, &TMainForm::aTaskDeleteExecute);
    ConnectHandler(ui->aTaskOptions, &QAction::triggered, this, &TMainForm::aTaskOptionsExecute);
    ConnectHandler(ui->ListView, &QAbstractItemView::doubleClicked, this, &TMainForm::aTaskOptionsExecute);
    ConnectHandler(ui->ListViewIcons, &QAbstractItemView::doubleClicked, this, &TMainForm::aTaskOptionsExecute);
    ConnectHandler(openRow, &QAction::triggered, this, &TMainForm::aTaskOptionsExecute);
    ConnectHandler(ui->ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &TMainForm::ListViewSelectItem);
    // Removing rows can drop the selection without a selection change.
    ConnectHandler(m_List.get(), &QAbstractItemModel::rowsRemoved, this, &TMainForm::ListViewSelectItem);
    ConnectHandler(m_List.get(), &QAbstractItemModel::modelReset, this, &TMainForm::ListViewSelectItem);
    ConnectHandler(header, &QHeaderView::sectionClicked, this, &TMainForm::ListViewColumnClick);
    ConnectHandler(tbViewStyle, &QToolButton::clicked, this, &TMainForm::tbViewStyleClick);
    ConnectHandler(m_Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);

    // A lost display ends the process from inside the event loop (the X11
    // plugin calls exit()): the lines are switched off and the changes saved
    // on the way out all the same.
    static const bool lastChanceRegistered = std::atexit(&TMainForm::LastChanceCloseAtExit) == 0;
    Require(lastChanceRegistered, "the last-chance close is registered");
    g_OpenForm = this;

    FormCreate();
}

TMainForm::~TMainForm()
{
    if (g_OpenForm == this)
        g_OpenForm = nullptr;
    // The views die with the window's widgets, after its members: they let
    // go of the model now, so that the model and then the scheduler whose
    // list it shows can go in member order.
    ui->ListView->setModel(nullptr);
    ui->ListViewIcons->setModel(nullptr);
}

void TMainForm::FormCreate()
{
    m_Modified = false;

    if (g_Options.m_Left != 0 || g_Options.m_Top != 0)
        move(g_Options.m_Left != 0 ? g_Options.m_Left : x(), g_Options.m_Top != 0 ? g_Options.m_Top : y());
    resize(g_Options.m_Width, g_Options.m_Height);
    setWindowState(WindowStateFromOptions(g_Options.m_WindowState));
    SizeColumns();

    LookForService();
    ReadLineTable();
    m_SortColumn = 1;
    LoadSchEvents();
    ListViewSelectItem();
}

void TMainForm::SizeColumns()
{
    // A date-time column is at least wide enough for a whole date-time in
    // the list's font, so that no time is cut short.
    const QString widestMoment = QString::fromStdString(
        FormatDateTime(SerialFromCivil({std::chrono::year{2088} / 12 / 28, 23, 58, 58}), Events().Format()));
    const int momentWidth = ui->ListView->fontMetrics().horizontalAdvance(widestMoment) + 16;
    // All five fit the list of the normal window, with room kept for a
    // vertical scroll bar: the name column gives way as far as it can. The
    // last column takes what is left over as the window grows.
    int room = width() - 2 * ui->ListView->frameWidth()
               - ui->ListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->ListView);
    QHeaderView* header = ui->ListView->header();
    for (int column = ScheduleList::ColumnChannel; column < ScheduleList::ColumnCount; ++column) {
        const bool moment = column == ScheduleList::ColumnLastEvent || column == ScheduleList::ColumnNextEvent;
        header->resizeSection(column, moment ? std::max(kColumnWidths[column], momentWidth) : kColumnWidths[column]);
        room -= header->sectionSize(column);
    }
    header->resizeSection(ScheduleList::ColumnName,
                          std::clamp(room, kMinNameWidth, kColumnWidths[ScheduleList::ColumnName]));
}

void TMainForm::CloseWithoutQuestion()
{
    CurrentPrompter().RequestEnd();
    m_CloseWithoutQuestion = true;
    // A question or dialog runs its own event loop inside a handler of this
    // window: dismissed, it lets that handler return, and the close queued
    // behind it follows.
    DismissActiveModal();
    m_DismissTimer->start();
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_Closed)
        return;
    if (m_Running > 0) {
        Queue([this] { close(); });
        return;
    }
    const HandlerScope handler(*this);
    if (!FormCloseQuery())
        return;
    FormClose();
    m_Closed = true;
    m_DismissTimer->stop();
    event->accept();
}

bool TMainForm::FormCloseQuery()
{
    if (!m_Modified)
        return true;
    Prompter::Answer answer = Prompter::Answer::Yes;
    if (!m_CloseWithoutQuestion)
        answer = CurrentPrompter().AskYesNoCancel("Save scheduled events?", "Confirmation");
    if (m_CloseWithoutQuestion) {
        // Told to end before the question or while it was up: nobody may be
        // there to answer, and the program ends either way.
        SaveWithoutQuestion();
        return true;
    }
    switch (answer) {
    case Prompter::Answer::Yes:
        return SaveSchEvents(true);
    case Prompter::Answer::No:
        return true;
    case Prompter::Answer::Cancel:
        return false;
    }
    AssertionFailed("the save question answers Yes, No or Cancel");
}

void TMainForm::SaveWithoutQuestion()
{
    if (!SaveSchEvents(false))
        std::fprintf(stderr, "Korvane: the scheduled events could not be saved to %s\n", SchFile().c_str());
}

void TMainForm::FormClose()
{
    for (const std::string& message : g_Options.SaveOptions(Placement()))
        ShowErrorBox(message);
    m_Scheduler->m_Suspend = true;
    TimerTimer();
}

void TMainForm::LastChanceCloseAtExit()
{
    if (TMainForm* form = std::exchange(g_OpenForm, nullptr))
        form->LastChanceClose();
}

void TMainForm::LastChanceClose()
{
    if (m_Closed)
        return;
    m_Closed = true;
    CurrentPrompter().RequestEnd();
    std::fprintf(stderr, "Korvane: ending without a window; switching every line off\n");
    if (m_Modified)
        SaveWithoutQuestion();
    // The placement stays as it was loaded: the window cannot be asked.
    const WindowPlacement loaded{g_Options.m_WindowState, g_Options.m_Left, g_Options.m_Top, g_Options.m_Width,
                                 g_Options.m_Height};
    for (const std::string& message : g_Options.SaveOptions(loaded))
        ShowErrorBox(message);
    m_Scheduler->SuspendWalk(CurrentClock().Now());
}

WindowPlacement TMainForm::Placement() const
{
    WindowPlacement placement;
    if (isMaximized())
        placement.state = kWindowMaximized;
    else if (isMinimized() || (isHidden() && m_TrayIcon->isVisible()))
        placement.state = kWindowMinimized;
    placement.left = x();
    placement.top = y();
    placement.width = width();
    placement.height = height();
    return placement;
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // In the notification area only the icon remains of a minimized window.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_TrayIcon->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TMainForm::RestoreFromTray()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TMainForm::aFileExitExecute()
{
    close();
}

void TMainForm::aViewExecute(QAction* action)
{
    action->setChecked(true);
    if (action == ui->aViewDetails) {
        ui->ListViewStyles->setCurrentWidget(ui->ListView);
        return;
    }
    QListView& view = *ui->ListViewIcons;
    if (action == ui->aViewLarge) {
        view.setViewMode(QListView::IconMode);
        view.setFlow(QListView::LeftToRight);
        view.setWordWrap(true);
        view.setGridSize(QSize(96, 56));
    } else {
        view.setViewMode(QListView::ListMode);
        view.setFlow(action == ui->aViewSmall ? QListView::LeftToRight : QListView::TopToBottom);
        view.setWordWrap(false);
        view.setGridSize(QSize());
    }
    view.setWrapping(true);
    view.setIconSize(QSize(16, 16));
    ui->ListViewStyles->setCurrentWidget(&view);
}

void TMainForm::tbViewStyleClick()
{
    aViewExecute(ui->aViewDetails);
}

void TMainForm::aViewStatusBarExecute()
{
    ui->StatusBar->setVisible(ui->aViewStatusBar->isChecked());
}

void TMainForm::aViewHistoryExecute()
{
    if (!m_History) {
        const auto selectedLine = [this]() -> std::optional<int> {
            const QModelIndexList selected = ui->ListView->selectionModel()->selectedRows();
            if (selected.isEmpty())
                return std::nullopt;
            return Events().At(selected.constFirst().row()).event->LineIndex + 1;
        };
        m_History = new HistoryWindow([this] { return JournalPathFor(SchFile()); }, selectedLine, this);
        connect(ui->ListView->selectionModel(), &QItemSelectionModel::selectionChanged, m_History,
                &HistoryWindow::FollowSelection);
    }
    m_History->show();
    m_History->raise();
    m_History->activateWindow();
}

void TMainForm::ListViewSelectItem()
{
    const bool selected = ui->ListView->selectionModel()->hasSelection();
    ui->aTaskDelete->setEnabled(selected);
    ui->aTaskOptions->setEnabled(selected);
}

void TMainForm::ListViewColumnClick(int column)
{
    m_SortColumn = column;
    Events().FlipColumnSign(column);
    Events().Sort(m_SortColumn);
}

void TMainForm::aTaskDeleteExecute()
{
    if (QueueWhileBusy(&TMainForm::aTaskDeleteExecute))
        return;
    const HandlerScope handler(*this);
    const ServiceSave save(*this);
    const QModelIndexList selected = ui->ListView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    m_Modified = true;
    Events().RemoveAt(selected.constFirst().row());
    RecomputeOverlaps();
}

} // namespace korvane

/*
 * Builds and drives the switch-history dialog. The constructor puts a HistoryModel behind a
 * HistoryLineFilter into a QTreeView, and adds a line chooser, a copy action and a path label. It
 * then starts a one-second timer whose Poll reads new journal entries into the model and refreshes
 * the line filter through FollowSelection and ApplyFilter. Two row-insertion slots keep a
 * scrolled-down reader on the same rows while new ones arrive at the top.
 */
#include "ui/HistoryWindow.h"

#include "loggerconfig/IniLine.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {
namespace {

constexpr int kPollInterval = 1000;
// Added to each column's text width to leave the cell's margins.
constexpr int kCellPadding = 10;
// Room beside the columns for a failure's message, where the screen has it.
constexpr int kMessageRoom = 200;

// The widest text each column usually holds.
constexpr const char* kWidestTexts[HistoryModel::ColumnCount] = {
    "2088-12-28 23:58:58.888", "line24", "Channel 24", "continuous", "continuous", "schedule", "Scheduled event",
    "korvanectl", "2088-12-28 23:58:58.888", "written",
};

// The positions of the two entries in the line chooser, in the order the constructor adds them.
enum LineChoice { AllLines, SelectedEventLine };

QString SelectedEventLineText(std::optional<int> line)
{
    // Only a line within 1..kMaxLines is named; LineSectionName takes it counted from 0.
    const bool known = line && *line >= 1 && *line <= kMaxLines;
    return QStringLiteral("Line of the selected event (%1)")
        .arg(known ? QString::fromStdString(LineSectionName(*line - 1)) : QStringLiteral("none"));
}

// A read-only list of rows, several of them selectable for a copy, its
// columns as wide as their usual texts. Returns the width of those columns.
int SetUpTable(QTreeView& table)
{
    table.setRootIsDecorated(false);
    table.setItemsExpandable(false);
    table.setUniformRowHeights(true);
    table.setAllColumnsShowFocus(true);
    table.setAlternatingRowColors(true);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView* header = table.header();
    header->setSectionsMovable(false);
    int columnsWidth = 0;
    // Each column gets the wider of two widths, plus padding: its widest usual text in the table's
    // font, or its caption in the header's font.
    for (int column = 0; column < HistoryModel::ColumnCount; ++column) {
        const QString caption = table.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int width = std::max(table.fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestTexts[column])),
                                   header->fontMetrics().horizontalAdvance(caption))
                          + kCellPadding;
        header->resizeSection(column, width);
        columnsWidth += width;
    }
    return columnsWidth;
}

} // namespace

HistoryWindow::HistoryWindow(JournalPath journalPath, SelectedLine selectedLine, QWidget* parent)
    : QDialog(parent), m_JournalPath(std::move(journalPath)), m_SelectedLine(std::move(selectedLine)),
      m_Journal(m_JournalPath())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Switch history"));
    setSizeGripEnabled(true);

    m_History = new HistoryModel(this);
    m_Filter = new HistoryLineFilter(*m_History, this);

    m_LineChoice = new QComboBox(this);
    m_LineChoice->setObjectName(QStringLiteral("HistoryLineChoice"));
    m_LineChoice->addItem(QStringLiteral("All lines"));
    // Shows "none" until the first Poll asks for the selected line.
    m_LineChoice->addItem(SelectedEventLineText(std::nullopt));
    m_LineChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* choiceLabel = new QLabel(QStringLiteral("&Show:"), this);
    choiceLabel->setBuddy(m_LineChoice);

    m_Table = new QTreeView(this);
    m_Table->setObjectName(QStringLiteral("HistoryTable"));
    m_Table->setModel(m_Filter);
    const int columnsWidth = SetUpTable(*m_Table);

    auto* copy = new QAction(QStringLiteral("&Copy"), m_Table);
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C acts only while the table has the focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &HistoryWindow::CopySelectedRows);
    m_Table->addAction(copy);
    m_Table->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_PathLabel = new QLabel(this);
    m_PathLabel->setObjectName(QStringLiteral("HistoryPath"));
    m_PathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(choiceLabel);
    choiceRow->addWidget(m_LineChoice);
    choiceRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choiceRow);
    layout->addWidget(m_Table);
    layout->addWidget(m_PathLabel);
    // The window is as wide as its columns plus room for a message, but stays 40 pixels inside the
    // screen's available width.
    resize(std::min(columnsWidth + kMessageRoom, screen()->availableGeometry().width() - 40), 400);

    // Rows come in only at the top: a user scrolled down is kept on the row
    // he had at the top of the view.
    connect(m_Filter, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        // A view at the very top remembers no row, so it shows the new rows as they arrive.
        if (m_Table->verticalScrollBar()->value() > 0)
            m_TopRowShown = m_Table->indexAt(QPoint(0, 0));
    });
    connect(m_Filter, &QAbstractItemModel::rowsInserted, this, [this] {
        // The persistent index has moved down with its row, so scrolling it back to the top keeps
        // the same entries in view.
        if (m_TopRowShown.isValid())
            m_Table->scrollTo(m_TopRowShown, QAbstractItemView::PositionAtTop);
        // Cleared so that a later insertion does not pull a view at the top back to an old row.
        m_TopRowShown = QPersistentModelIndex();
    });
    connect(m_LineChoice, &QComboBox::currentIndexChanged, this, &HistoryWindow::ApplyFilter);

    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &HistoryWindow::Poll);
    poll->start(kPollInterval);
    // Fills the table at once, rather than a second after opening.
    Poll();
    m_Table->setFocus();
}

void HistoryWindow::Poll()
{
    const std::string path = m_JournalPath();
    // At another path the whole history is read anew: the old rows are cleared before the new
    // follower's entries are added.
    if (path != m_Journal.Path()) {
        m_Journal = JournalFollower(path);
        m_History->Clear();
    }
    m_PathLabel->setText(QString::fromStdString(path));
    m_History->Add(m_Journal.ReadNew());
    // The selected event's line can change without the selection changing.
    FollowSelection();
}

void HistoryWindow::FollowSelection()
{
    m_Line = m_SelectedLine();
    // The chooser's text names the line even while "All lines" is chosen, so the user sees which
    // line the other choice would filter on.
    m_LineChoice->setItemText(SelectedEventLine, SelectedEventLineText(m_Line));
    ApplyFilter();
}

void HistoryWindow::ApplyFilter()
{
    if (m_LineChoice->currentIndex() == SelectedEventLine)
        m_Filter->ShowLine(m_Line);
    else
        m_Filter->ShowAllLines();
}

void HistoryWindow::CopySelectedRows() const
{
    const auto textLine = [](const auto& cellText) {
        QStringList cells;
        for (int column = 0; column < HistoryModel::ColumnCount; ++column)
            cells << cellText(column);
        return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString text = textLine(
        [this](int column) { return m_Filter->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); });
    QModelIndexList rows = m_Table->selectionModel()->selectedRows();
    // Sorting puts the rows in top-to-bottom order, since QModelIndex compares by row first.
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& row : rows)
        text += textLine([&row](int column) { return row.siblingAtColumn(column).data().toString(); });
    QGuiApplication::clipboard()->setText(text);
}

} // namespace korvane

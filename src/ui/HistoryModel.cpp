/*
 * Holds switch-journal entries for a table view and filters them by line. HistoryModel stores
 * entries oldest first and maps row r to the r-th newest, so Add puts new rows at the top. data
 * turns each entry into cell text, and gives a failed entry a red foreground and a tooltip.
 * HistoryLineFilter sits between the model and the view and reads entries straight from the model
 * by source row. Its Show reruns the filter only when the line choice changes.
 */
#include "ui/HistoryModel.h"

#include <QColor>

#include <iterator>

namespace korvane {
namespace {

// One caption per Column value, indexed by it; the array size ties it to ColumnCount.
constexpr const char* kColumnCaptions[HistoryModel::ColumnCount] = {
    "Time", "Line", "Channel", "Mode", "Previous", "Cause", "Event", "By", "Due", "Result",
};

const QColor kFailureColor(200, 0, 0);

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString Text(const std::optional<std::string>& text)
{
    // An absent value shows as an empty cell.
    return text ? Text(*text) : QString();
}

// "2026-12-17T10:00:00.004" as "2026-12-17 10:00:00.004": easier to read,
// and as exact.
QString Moment(const std::optional<std::string>& moment)
{
    return Text(moment).replace(QLatin1Char('T'), QLatin1Char(' '));
}

QString CellText(const SwitchEntry& entry, int column)
{
    switch (column) {
    case HistoryModel::ColumnTime:
        return Moment(entry.time);
    case HistoryModel::ColumnDue:
        return Moment(entry.due);
    case HistoryModel::ColumnLine:
        return Text(entry.section);
    case HistoryModel::ColumnChannel:
        return Text(entry.channel);
    case HistoryModel::ColumnMode:
        return Text(entry.mode);
    case HistoryModel::ColumnPrevious:
        return Text(entry.previous);
    case HistoryModel::ColumnCause:
        return Text(std::string(CauseText(entry.cause)));
    case HistoryModel::ColumnEvent:
        return Text(entry.event);
    case HistoryModel::ColumnBy:
        return Text(entry.by);
    case HistoryModel::ColumnResult:
        return Text(entry.result);
    // A column outside the enum gets an empty cell.
    default:
        return {};
    }
}

} // namespace

void HistoryModel::Add(std::vector<SwitchEntry> entries)
{
    if (entries.empty())
        return;
    // New entries are the newest, so they take rows 0..n-1 above the old ones. For example, 3
    // entries added to 5 take rows 0-2, and the old rows move to 3-7. An empty batch announces
    // nothing, since beginInsertRows cannot express a last row before the first.
    beginInsertRows({}, 0, static_cast<int>(entries.size()) - 1);
    m_Entries.insert(m_Entries.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    endInsertRows();
}

void HistoryModel::Clear()
{
    beginResetModel();
    m_Entries.clear();
    endResetModel();
}

const SwitchEntry& HistoryModel::Entry(int row) const
{
    // Reverses the row: with 5 entries, row 0 is m_Entries[4] and row 4 is m_Entries[0]. at()
    // throws for a row outside the entries.
    return m_Entries.at(m_Entries.size() - 1 - static_cast<std::size_t>(row));
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Entries.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    // Checked here because Entry would throw on a row past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SwitchEntry& entry = Entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(entry, index.column());
    // A failed switch stands out whatever part of its row is in view, and
    // tells its whole message, often wider than its column.
    case Qt::ForegroundRole:
        return entry.Written() ? QVariant() : QVariant(kFailureColor);
    case Qt::ToolTipRole:
        return entry.Written() ? QVariant() : QVariant(Text(entry.result));
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are given; anything else gets an empty QVariant.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount || role != Qt::DisplayRole)
        return {};
    return QString::fromLatin1(kColumnCaptions[section]);
}

HistoryLineFilter::HistoryLineFilter(HistoryModel& history, QObject* parent)
    : QSortFilterProxyModel(parent), m_History(history)
{
    setSourceModel(&history);
}

void HistoryLineFilter::ShowAllLines()
{
    Show(true, std::nullopt);
}

void HistoryLineFilter::ShowLine(std::optional<int> line)
{
    Show(false, line);
}

void HistoryLineFilter::Show(bool allLines, std::optional<int> line)
{
    // Called at every poll: an unchanged filter leaves the view alone.
    if (allLines == m_AllLines && line == m_Line)
        return;
    m_AllLines = allLines;
    m_Line = line;
    // Makes the proxy run filterAcceptsRow again over every source row.
    invalidateFilter();
}

bool HistoryLineFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // With one line chosen but none known (m_Line empty), every row is rejected.
    return m_AllLines || (m_Line && m_History.Entry(sourceRow).line == *m_Line);
}

} // namespace korvane

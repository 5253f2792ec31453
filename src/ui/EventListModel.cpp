#include "ui/EventListModel.h"

#include "schedule/ScheduleFile.h"
#include "ui/Pictures.h"

#include <algorithm>

namespace korvane {
namespace {

constexpr const char* kColumnCaptions[EventListModel::ColumnCount] = {
    "Scheduled Event", "Channel", "Status", "Last Event", "Next Event",
};

} // namespace

EventListModel::EventListModel(const DateTimeFormat& format, QObject* parent)
    : QAbstractTableModel(parent), m_Format(format), m_RowPicture(RowPicture())
{
}

EventListModel::~EventListModel() = default;

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int EventListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Row& row = At(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(Text(row, index.column()));
    case Qt::DecorationRole:
        return index.column() == ColumnName ? QVariant(m_RowPicture) : QVariant();
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumnCaptions[section]);
    return {};
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColumnName)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EventListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColumnName || index.row() >= Count())
        return false;
    ListViewEdited(At(index.row()), value.toString().toStdString());
    return true;
}

EventListModel::Row& EventListModel::Append(std::unique_ptr<TSchEvent> event)
{
    auto row = std::make_unique<Row>();
    row->position = Count();
    row->event = std::move(event);
    beginInsertRows({}, row->position, row->position);
    Row& added = *row;
    CountCaption(added.caption, +1);
    m_Rows.push_back(std::move(row));
    endInsertRows();
    return added;
}

void EventListModel::RemoveAt(int position)
{
    beginRemoveRows({}, position, position);
    CountCaption(At(position).caption, -1);
    m_Rows.erase(m_Rows.begin() + position);
    Renumber(static_cast<std::size_t>(position));
    endRemoveRows();
}

void EventListModel::Clear()
{
    beginResetModel();
    m_CaptionCounts.clear();
    m_Rows.clear();
    endResetModel();
}

std::string EventListModel::CheckSchName(const std::string& name) const
{
    return korvane::CheckSchName(name,
                                 [this](const std::string& caption) { return m_CaptionCounts.contains(caption); });
}

void EventListModel::NameRow(Row& row, const std::string& name)
{
    SetCaption(row, std::string());
    SetFixedText(row.event->Name, CheckSchName(name));
    SetCaption(row, GetFixedText(row.event->Name));
    const QModelIndex cell = index(row.position, ColumnName);
    emit dataChanged(cell, cell);
}

void EventListModel::ListViewEdited(Row& row, const std::string& text)
{
    SetFixedText(row.event->Name, text);
    SetCaption(row, text);
    const QModelIndex cell = index(row.position, ColumnName);
    emit dataChanged(cell, cell);
}

void EventListModel::RefreshTexts(Row& row)
{
    const TSchEvent& event = *row.event;
    std::array<std::string, 4> texts{event.ChannelText(), event.StatusText(), event.LastEventText(m_Format),
                                     event.NextEventText(m_Format)};
    if (texts == row.texts)
        return;
    row.texts = std::move(texts);
    emit dataChanged(index(row.position, ColumnChannel), index(row.position, ColumnNextEvent));
}

void EventListModel::FlipColumnSign(int column)
{
    int& sign = m_ColumnSigns.at(static_cast<std::size_t>(column));
    sign = -sign;
}

int EventListModel::ListViewCompare(const Row& a, const Row& b, int column) const
{
    // std::string compares its bytes as unsigned characters, a prefix first.
    const int order = Text(a, column).compare(Text(b, column));
    return ((order > 0) - (order < 0)) * ColumnSign(column);
}

void EventListModel::Sort(int column)
{
    const auto before = [&](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) {
        return ListViewCompare(*a, *b, column) < 0;
    };
    // Most ticks change no order; the views are left alone then.
    if (std::is_sorted(m_Rows.begin(), m_Rows.end(), before))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList oldIndexes = persistentIndexList();
    std::vector<Row*> heldRows;
    heldRows.reserve(static_cast<std::size_t>(oldIndexes.size()));
    for (const QModelIndex& held : oldIndexes)
        heldRows.push_back(&At(held.row()));

    std::stable_sort(m_Rows.begin(), m_Rows.end(), before);
    Renumber(0);

    QModelIndexList newIndexes;
    newIndexes.reserve(oldIndexes.size());
    for (qsizetype i = 0; i < oldIndexes.size(); ++i)
        newIndexes.push_back(index(heldRows[static_cast<std::size_t>(i)]->position, oldIndexes[i].column()));
    changePersistentIndexList(oldIndexes, newIndexes);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const std::string& EventListModel::Text(const Row& row, int column) const
{
    return column == ColumnName ? row.caption : row.texts.at(static_cast<std::size_t>(column - 1));
}

void EventListModel::SetCaption(Row& row, std::string caption)
{
    CountCaption(row.caption, -1);
    row.caption = std::move(caption);
    CountCaption(row.caption, +1);
}

void EventListModel::CountCaption(const std::string& caption, int delta)
{
    const auto entry = m_CaptionCounts.try_emplace(caption, 0).first;
    entry->second += delta;
    if (entry->second == 0)
        m_CaptionCounts.erase(entry);
}

void EventListModel::Renumber(std::size_t from)
{
    for (std::size_t i = from; i < m_Rows.size(); ++i)
        m_Rows[i]->position = static_cast<int>(i);
}

} // namespace korvane

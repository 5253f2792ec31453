/*
 * Presents a ScheduleList as a Qt table model and turns the list's changes into model signals. The
 * list calls the observer methods in pairs, an AboutTo call before a change and the matching call
 * after it. The model brackets each pair with Qt's begin and end calls, so views never see a
 * half-changed list. Overlap warnings are kept apart in m_Warnings, keyed by each event's address,
 * and they drive the name column's picture and the tooltip. The pictures for every row state are
 * built once, in the constructor.
 */
#include "ui/EventListModel.h"

#include "platform/Clock.h"
#include "ui/Pictures.h"

#include <QTextDocument>

namespace korvane {
namespace {

constexpr const char* kColumnCaptions[ScheduleList::ColumnCount] = {
    "Scheduled Event", "Channel", "Status", "Last Event", "Next Event",
};

std::array<QIcon, kRowStateCount> StatePictures()
{
    std::array<QIcon, kRowStateCount> pictures;
    // The array is indexed by RowState's value, which is how data() reads it back.
    for (int state = 0; state < kRowStateCount; ++state)
        pictures[static_cast<std::size_t>(state)] = RowPicture(static_cast<RowState>(state));
    return pictures;
}

} // namespace

EventListModel::EventListModel(ScheduleList& list, QObject* parent)
    : QAbstractTableModel(parent), m_List(list), m_StatePictures(StatePictures()), m_OverlapPicture(OverlapPicture())
{
    // Registering as observer here and clearing it in the destructor keeps the list from calling a
    // destroyed model.
    m_List.SetObserver(this);
}

EventListModel::~EventListModel()
{
    m_List.SetObserver(nullptr);
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_List.Count();
}

int EventListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ScheduleList::ColumnCount;
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_List.Count())
        return {};
    const ScheduleRow& row = m_List.At(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(m_List.Text(row, index.column()));
    case Qt::DecorationRole: {
        if (index.column() != ScheduleList::ColumnName)
            return {};
        // Damage first, then a clash, then the state: a warning asks for a
        // look, while the state passes and the Status column shows it too.
        const RowState state = StateOf(*row.event, CurrentClock().Now());
        if (state != RowState::Damaged && m_Warnings.contains(row.event.get()))
            return m_OverlapPicture;
        return m_StatePictures[static_cast<std::size_t>(state)];
    }
    case Qt::ToolTipRole: {
        // As rich text that holds the names escaped, so that a name cannot
        // pass for markup; one overlap a line, never wrapped.
        const QString text = OverlapText(row.event.get());
        return text.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
    }
    default:
        return {};
    }
}

void EventListModel::SetOverlapWarnings(OverlapWarnings warnings)
{
    // After the swap, `warnings` holds the old set, so only the rows whose warning appeared,
    // vanished or changed its text are repainted.
    m_Warnings.swap(warnings);
    const OverlapWarnings& before = warnings;
    for (int i = 0; i < m_List.Count(); ++i) {
        const void* identity = m_List.At(i).event.get();
        const auto now = m_Warnings.find(identity);
        const auto was = before.find(identity);
        const bool warned = now != m_Warnings.end();
        // For example, a row warned both before and now with the same lines emits nothing, while
        // one whose overlap lines differ emits for all its columns.
        if (warned != (was != before.end()) || (warned && now->second != was->second))
            emit dataChanged(index(i, 0), index(i, ScheduleList::ColumnCount - 1),
                             {Qt::DecorationRole, Qt::ToolTipRole});
    }
}

QString EventListModel::OverlapText(const void* identity) const
{
    const auto found = m_Warnings.find(identity);
    if (found == m_Warnings.end())
        return {};
    QStringList lines;
    for (const std::string& line : found->second)
        lines << QString::fromStdString(line);
    // Each overlap becomes one line of the tooltip.
    return lines.join(u'\n');
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ScheduleList::ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumnCaptions[section]);
    return {};
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the event's name can be edited in place; setData hands the new text to the list.
    if (index.isValid() && index.column() == ScheduleList::ColumnName)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EventListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ScheduleList::ColumnName
        || index.row() >= m_List.Count())
        return false;
    // True is returned whatever the list makes of the text.
    m_List.ListViewEdited(m_List.At(index.row()), value.toString().toStdString());
    return true;
}

void EventListModel::RowAboutToBeInserted(int position)
{
    // Each call covers a single row, so the first and last positions are the same.
    beginInsertRows({}, position, position);
}

void EventListModel::RowInserted()
{
    endInsertRows();
}

void EventListModel::RowAboutToBeRemoved(int position)
{
    // A later event may be given the address of the one that goes.
    m_Warnings.erase(m_List.At(position).event.get());
    beginRemoveRows({}, position, position);
}

void EventListModel::RowRemoved()
{
    endRemoveRows();
}

void EventListModel::AboutToReset()
{
    // Every event may be replaced on a reset, so no warning survives it.
    m_Warnings.clear();
    beginResetModel();
}

void EventListModel::Reset()
{
    endResetModel();
}

void EventListModel::AboutToReorder()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are captured together with the row objects they point at before the list
    // moves anything, so their new positions can be read afterwards.
    m_HeldIndexes = persistentIndexList();
    m_HeldRows.clear();
    for (const QModelIndex& held : m_HeldIndexes)
        m_HeldRows.push_back(&m_List.At(held.row()));
}

// Selections and current items follow their rows.
void EventListModel::Reordered()
{
    QModelIndexList moved;
    moved.reserve(m_HeldIndexes.size());
    for (qsizetype i = 0; i < m_HeldIndexes.size(); ++i)
        moved.push_back(index(m_HeldRows[static_cast<std::size_t>(i)]->position, m_HeldIndexes[i].column()));
    changePersistentIndexList(m_HeldIndexes, moved);
    m_HeldIndexes.clear();
    m_HeldRows.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EventListModel::TextsChanged(const ScheduleRow& row, int first, int last)
{
    // The picture in the first column follows the status and the next event.
    const int from = last >= ScheduleList::ColumnStatus ? int(ScheduleList::ColumnName) : first;
    emit dataChanged(index(row.position, from), index(row.position, last));
}

} // namespace korvane

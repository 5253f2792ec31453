/*
 * Keeps the rows of the scheduled events in list order and tells an observer before and after each
 * structural change, so a view can follow. A per-caption row count backs the unique-name check, so
 * every caption change goes through SetCaption or CountCaption to keep that count in step with the
 * rows. The revision grows with each add, remove, clear and caption change. Sorting compares the
 * shown texts with a stable sort and then renumbers the positions.
 */
#include "scheduler/ScheduleList.h"

#include "schedule/ScheduleFile.h"

#include <algorithm>

namespace korvane {

ScheduleList::ScheduleList(const DateTimeFormat& format) : m_Format(format)
{
}

void ScheduleList::SetObserver(ScheduleListObserver* observer)
{
    // Null brings back the do-nothing observer, so m_Observer is never null and the calls below
    // need no check.
    m_Observer = observer ? observer : &m_NoObserver;
}

ScheduleRow& ScheduleList::Append(std::unique_ptr<TSchEvent> event)
{
    ++m_Revision;
    auto row = std::make_unique<ScheduleRow>();
    // Taken before the push, so it is the index the new row will have.
    row->position = Count();
    row->event = std::move(event);
    m_Observer->RowAboutToBeInserted(row->position);
    ScheduleRow& added = *row;
    // The empty caption is counted too, so CheckSchName treats an empty name as taken while this
    // row exists.
    CountCaption(added.caption, +1);
    m_Rows.push_back(std::move(row));
    m_Observer->RowInserted();
    return added;
}

void ScheduleList::RemoveAt(int position)
{
    ++m_Revision;
    m_Observer->RowAboutToBeRemoved(position);
    CountCaption(At(position).caption, -1);
    m_Rows.erase(m_Rows.begin() + position);
    // Rows after the removed one move down by one, so only they need new positions.
    Renumber(static_cast<std::size_t>(position));
    m_Observer->RowRemoved();
}

void ScheduleList::Clear()
{
    ++m_Revision;
    m_Observer->AboutToReset();
    m_CaptionCounts.clear();
    m_Rows.clear();
    m_Observer->Reset();
}

std::string ScheduleList::CheckSchName(const std::string& name) const
{
    return korvane::CheckSchName(name,
                                 [this](const std::string& caption) { return m_CaptionCounts.contains(caption); });
}

void ScheduleList::NameRow(ScheduleRow& row, const std::string& name)
{
    // Clearing the row's own caption first means renaming "Log" to "Log" keeps "Log" rather than
    // giving "Log 1".
    SetCaption(row, std::string());
    SetFixedText(row.event->Name, CheckSchName(name));
    SetCaption(row, GetFixedText(row.event->Name));
    m_Observer->TextsChanged(row, ColumnName, ColumnName);
}

void ScheduleList::ListViewEdited(ScheduleRow& row, const std::string& text)
{
    SetFixedText(row.event->Name, text);
    // The caption keeps the whole typed text while the event keeps only what fits, and the caption
    // count follows the caption.
    SetCaption(row, text);
    m_Observer->TextsChanged(row, ColumnName, ColumnName);
}

void ScheduleList::RefreshTexts(ScheduleRow& row, SerialDateTime now)
{
    const TSchEvent& event = *row.event;
    std::array<std::string, 4> texts{event.ChannelText(), event.StatusText(), event.LastEventText(m_Format),
                                     event.NextEventText(m_Format, now)};
    // Unchanged texts send no notification, so a tick that changes nothing leaves the views alone.
    if (texts == row.texts)
        return;
    row.texts = std::move(texts);
    m_Observer->TextsChanged(row, ColumnChannel, ColumnNextEvent);
}

const std::string& ScheduleList::Text(const ScheduleRow& row, int column) const
{
    // Column 0 is the caption and columns 1 to 4 map to texts[0] to texts[3]; at() throws for any
    // other column.
    return column == ColumnName ? row.caption : row.texts.at(static_cast<std::size_t>(column - 1));
}

void ScheduleList::FlipColumnSign(int column)
{
    int& sign = m_ColumnSigns.at(static_cast<std::size_t>(column));
    sign = -sign;
}

int ScheduleList::ListViewCompare(const ScheduleRow& a, const ScheduleRow& b, int column) const
{
    // std::string compares its bytes as unsigned characters, a prefix first.
    const int order = Text(a, column).compare(Text(b, column));
    // The compare result is first reduced to -1, 0 or 1: an order of 7 under sign -1 gives -1.
    return ((order > 0) - (order < 0)) * ColumnSign(column);
}

void ScheduleList::Sort(int column)
{
    const auto before = [&](const std::unique_ptr<ScheduleRow>& a, const std::unique_ptr<ScheduleRow>& b) {
        return ListViewCompare(*a, *b, column) < 0;
    };
    // Most ticks change no order; the views are left alone then.
    if (std::is_sorted(m_Rows.begin(), m_Rows.end(), before))
        return;
    m_Observer->AboutToReorder();
    // A stable sort keeps rows with equal texts in their previous order, so repeated sorts do not
    // reshuffle ties.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), before);
    // Positions are rebuilt from the new order; the rows keep their addresses.
    Renumber(0);
    m_Observer->Reordered();
}

void ScheduleList::SetCaption(ScheduleRow& row, std::string caption)
{
    ++m_Revision;
    CountCaption(row.caption, -1);
    row.caption = std::move(caption);
    CountCaption(row.caption, +1);
}

void ScheduleList::CountCaption(const std::string& caption, int delta)
{
    // An entry is erased once its count reaches zero, so contains() in CheckSchName means at least
    // one row shows that caption.
    const auto entry = m_CaptionCounts.try_emplace(caption, 0).first;
    entry->second += delta;
    if (entry->second == 0)
        m_CaptionCounts.erase(entry);
}

void ScheduleList::Renumber(std::size_t from)
{
    for (std::size_t i = from; i < m_Rows.size(); ++i)
        m_Rows[i]->position = static_cast<int>(i);
}

} // namespace korvane

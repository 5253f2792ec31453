#pragma once

#include "schedule/DateTimeFormat.h"
#include "schedule/SchEvent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// One scheduled event as the list holds it.
struct ScheduleRow {
    int position = 0; // current index in the list
    std::unique_ptr<TSchEvent> event;
    std::string caption;              // as shown: a rename keeps the whole typed text
    std::array<std::string, 4> texts; // channel, status, last event, next event
    bool defectReported = false;      // the event's damage has been reported
};

// Hears of every change of a ScheduleList, so that a view can follow it.
class ScheduleListObserver {
public:
    virtual ~ScheduleListObserver() = default;
    virtual void RowAboutToBeInserted(int /*position*/) {}
    virtual void RowInserted() {}
    virtual void RowAboutToBeRemoved(int /*position*/) {}
    virtual void RowRemoved() {}
    virtual void AboutToReset() {}
    virtual void Reset() {}
    // The rows are about to be put in another order; they keep their addresses.
    virtual void AboutToReorder() {}
    virtual void Reordered() {}
    // Columns `first` to `last` of the row changed their text.
    virtual void TextsChanged(const ScheduleRow& /*row*/, int /*first*/, int /*last*/) {}
};

// The scheduled events, one row each, in list order: the order the user
// sees, the order in which the scheduler judges them and in which they are
// saved. Every row owns its event, and a row stays at its address while it
// exists, whatever the sorting does.
class ScheduleList {
public:
    enum Column { ColumnName, ColumnChannel, ColumnStatus, ColumnLastEvent, ColumnNextEvent, ColumnCount };

    explicit ScheduleList(const DateTimeFormat& format);

    void SetObserver(ScheduleListObserver* observer);
    // The format of the moments in the rows' texts.
    const DateTimeFormat& Format() const { return m_Format; }

    int Count() const { return static_cast<int>(m_Rows.size()); }
    ScheduleRow& At(int position) { return *m_Rows.at(static_cast<std::size_t>(position)); }
    const ScheduleRow& At(int position) const { return *m_Rows.at(static_cast<std::size_t>(position)); }

    // Adds a row for `event` at the end, with an empty caption and no texts.
    ScheduleRow& Append(std::unique_ptr<TSchEvent> event);
    // Removes the row at `position`; its event is freed with it.
    void RemoveAt(int position);
    void Clear();

    // A name that no row's caption equals: `name` itself, else `name`, a
    // space and the first counter from 1 up that makes it unique.
    std::string CheckSchName(const std::string& name) const;
    // Gives the row's event a unique name (its own caption does not count)
    // and shows the stored name, which is cut to the field's width.
    void NameRow(ScheduleRow& row, const std::string& name);
    // An accepted in-place edit: the event keeps what fits its name field,
    // the row shows the text as typed. Names need not be unique here.
    void ListViewEdited(ScheduleRow& row, const std::string& text);
    // Recomputes the row's four texts from its event at `now`; the observer
    // hears of it only when a text changed.
    void RefreshTexts(ScheduleRow& row, SerialDateTime now);

    // The row's text in `column`: its caption, or one of its four texts.
    const std::string& Text(const ScheduleRow& row, int column) const;

    // Counts the changes to the events the list holds: rows added, removed
    // or named. Every edit of an event ends by naming its row, so a view
    // that depends on the events' schedules can tell when to look again.
    std::uint64_t Revision() const { return m_Revision; }

    // Sorting: each column keeps its own sign (+1 ascending, -1 descending).
    int ColumnSign(int column) const { return m_ColumnSigns.at(static_cast<std::size_t>(column)); }
    void FlipColumnSign(int column);
    // The list's comparison: the texts of `column`, byte by byte as unsigned
    // characters, times the column's sign.
    int ListViewCompare(const ScheduleRow& a, const ScheduleRow& b, int column) const;
    // Puts the rows in the order of `column`.
    void Sort(int column);

private:
    void SetCaption(ScheduleRow& row, std::string caption);
    void CountCaption(const std::string& caption, int delta);
    void Renumber(std::size_t from);

    const DateTimeFormat m_Format;
    ScheduleListObserver m_NoObserver;
    ScheduleListObserver* m_Observer = &m_NoObserver;
    std::vector<std::unique_ptr<ScheduleRow>> m_Rows;
    std::unordered_map<std::string, int> m_CaptionCounts; // how many rows show each caption
    std::array<int, ColumnCount> m_ColumnSigns{-1, +1, -1, -1, -1};
    std::uint64_t m_Revision = 0;
};

} // namespace korvane

#pragma once

#include "schedule/SchEvent.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// The scheduled events, one row each, in the order the user sees them. Every
// row owns its event, and a row stays at its address while it exists,
// whatever the sorting does. The rows keep their own order: the views show it as it
// is, and Sort() applies the list's byte-wise rule.
class EventListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnName, ColumnChannel, ColumnStatus, ColumnLastEvent, ColumnNextEvent, ColumnCount };

    struct Row {
        int position = 0; // current index in the list
        std::unique_ptr<TSchEvent> event;
        std::string caption;              // as shown: a rename keeps the whole typed text
        std::array<std::string, 4> texts; // channel, status, last event, next event
        bool defectReported = false;
    };

    explicit EventListModel(const DateTimeFormat& format, QObject* parent = nullptr);
    ~EventListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    int Count() const { return static_cast<int>(m_Rows.size()); }
    Row& At(int position) { return *m_Rows.at(static_cast<std::size_t>(position)); }
    const Row& At(int position) const { return *m_Rows.at(static_cast<std::size_t>(position)); }

    // Adds a row for `event` at the end, with an empty caption and no texts.
    Row& Append(std::unique_ptr<TSchEvent> event);
    // Removes the row at `position`; its event is freed with it.
    void RemoveAt(int position);
    void Clear();

    // A name that no row's caption equals: `name` itself, else `name`, a
    // space and the first counter from 1 up that makes it unique.
    std::string CheckSchName(const std::string& name) const;
    // Gives the row's event a unique name (its own caption does not count)
    // and shows the stored name, which is cut to the field's width.
    void NameRow(Row& row, const std::string& name);
    // An accepted in-place edit: the event keeps what fits its name field,
    // the row shows the text as typed. Names need not be unique here.
    void ListViewEdited(Row& row, const std::string& text);
    // Recomputes the row's four texts from its event; views hear of it only
    // when a text changed.
    void RefreshTexts(Row& row);

    // Sorting: each column keeps its own sign (+1 ascending, -1 descending).
    int ColumnSign(int column) const { return m_ColumnSigns.at(static_cast<std::size_t>(column)); }
    void FlipColumnSign(int column);
    // The list's comparison: the texts of `column`, byte by byte as unsigned
    // characters, times the column's sign.
    int ListViewCompare(const Row& a, const Row& b, int column) const;
    // Puts the rows in the order of `column`; selections follow their rows.
    void Sort(int column);

private:
    const std::string& Text(const Row& row, int column) const;
    void SetCaption(Row& row, std::string caption);
    void CountCaption(const std::string& caption, int delta);
    void Renumber(std::size_t from);

    const DateTimeFormat m_Format;
    const QIcon m_RowPicture;
    std::vector<std::unique_ptr<Row>> m_Rows;
    std::unordered_map<std::string, int> m_CaptionCounts; // how many rows show each caption
    std::array<int, ColumnCount> m_ColumnSigns{-1, +1, -1, -1, -1};
};

} // namespace korvane

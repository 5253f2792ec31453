#pragma once

#include "history/SwitchEntry.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace korvane {

// The switch history as a table, the newest entry in the first row.
class HistoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColumnTime,
        ColumnLine,
        ColumnChannel,
        ColumnMode,
        ColumnPrevious,
        ColumnCause,
        ColumnEvent,
        ColumnBy,
        ColumnDue,
        ColumnResult,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Adds entries in the order they were appended to the journal: the last
    // of them becomes the first row.
    void Add(std::vector<SwitchEntry> entries);
    void Clear();
    const SwitchEntry& Entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SwitchEntry> m_Entries; // oldest first: row r shows m_Entries[size - 1 - r]
};

// The entries of every line, or of one line only.
class HistoryLineFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit HistoryLineFilter(HistoryModel& history, QObject* parent = nullptr);

    void ShowAllLines();
    // The entries of `line` (counted from 1); nothing shows no entry at all.
    void ShowLine(std::optional<int> line);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void Show(bool allLines, std::optional<int> line);

    HistoryModel& m_History;
    bool m_AllLines = true;
    std::optional<int> m_Line;
};

} // namespace korvane

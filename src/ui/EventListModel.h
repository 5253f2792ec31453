#pragma once

#include "scheduler/ScheduleList.h"
#include "ui/OverlapWarnings.h"
#include "ui/RowState.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <vector>

namespace korvane {

// The list's rows as the views show them: one row per scheduled event, in
// list order, following every change of the list. A rename typed into the
// first column goes to the list as an in-place edit. The first column's
// picture shows the row's state at the clock's moment (RowState), or an
// overlap warning instead, except for a damaged record.
class EventListModel final : public QAbstractTableModel, private ScheduleListObserver {
    Q_OBJECT
public:
    explicit EventListModel(ScheduleList& list, QObject* parent = nullptr);
    ~EventListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The rows whose events fight with another event over their line: each
    // shows a warning picture and lists its overlaps in its tooltip. Only
    // the rows whose warning changed are repainted.
    void SetOverlapWarnings(OverlapWarnings warnings);
    // The overlaps of the row of the event at `identity`, one line each;
    // empty for a row without a warning.
    QString OverlapText(const void* identity) const;

private:
    void RowAboutToBeInserted(int position) override;
    void RowInserted() override;
    void RowAboutToBeRemoved(int position) override;
    void RowRemoved() override;
    void AboutToReset() override;
    void Reset() override;
    void AboutToReorder() override;
    void Reordered() override;
    void TextsChanged(const ScheduleRow& row, int first, int last) override;

    ScheduleList& m_List;
    const std::array<QIcon, kRowStateCount> m_StatePictures;
    const QIcon m_OverlapPicture;
    OverlapWarnings m_Warnings;
    // Across a reorder: the indexes the views hold, and the rows they name.
    QModelIndexList m_HeldIndexes;
    std::vector<const ScheduleRow*> m_HeldRows;
};

} // namespace korvane

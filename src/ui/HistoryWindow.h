#pragma once

#include "history/JournalFollower.h"
#include "ui/HistoryModel.h"

#include <QDialog>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QTreeView;

namespace korvane {

// The non-modal "Switch history" window: the entries of the switch history,
// newest first, read again about once a second while it is open. New
// entries come in at the top: a user at the top sees them arrive, one
// scrolled down keeps the rows he is reading, and the selection stays on its
// entries. A journal that does not exist yet is an empty history. The rows
// shown are those of every line, or of the line of the event selected in
// the main list, following that selection. The journal's path stands below
// the rows. Ctrl+C copies the selected rows as tab-separated text. Esc
// closes the window, which then goes.
class HistoryWindow final : public QDialog {
    Q_OBJECT
public:
    // The journal to show; asked at every poll, so that the history beside
    // a schedule file that moved is shown from then on.
    using JournalPath = std::function<std::string()>;
    // The line (counted from 1) of the event selected in the main list, if any.
    using SelectedLine = std::function<std::optional<int>()>;

    HistoryWindow(JournalPath journalPath, SelectedLine selectedLine, QWidget* parent);

    // Takes the line of the event selected now.
    void FollowSelection();

private:
    // Shows what the journal gained since the last poll, or the whole
    // history of a journal at another path, and follows the selection.
    void Poll();
    void ApplyFilter();
    void CopySelectedRows() const;

    JournalPath m_JournalPath;
    SelectedLine m_SelectedLine;
    JournalFollower m_Journal;
    HistoryModel* m_History = nullptr;
    HistoryLineFilter* m_Filter = nullptr;
    QComboBox* m_LineChoice = nullptr;
    QTreeView* m_Table = nullptr;
    QLabel* m_PathLabel = nullptr;
    std::optional<int> m_Line;           // of the event selected in the main list
    QPersistentModelIndex m_TopRowShown; // while rows come in above a user scrolled down
};

} // namespace korvane

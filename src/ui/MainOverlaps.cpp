#include "ui/Main.h"

#include "preview/WallClock.h"
#include "ui/OverlapWarnings.h"

#include <QMessageBox>

namespace korvane {

void TMainForm::RefreshOverlaps()
{
    if (m_OverlapPreview.Refresh(Events(), RealTimeNow()))
        m_List->SetOverlapWarnings(FindOverlapWarnings(m_OverlapPreview, Events().Format()));
}

void TMainForm::RecomputeOverlaps()
{
    m_OverlapPreview.RefreshNow(Events(), RealTimeNow());
    m_List->SetOverlapWarnings(FindOverlapWarnings(m_OverlapPreview, Events().Format()));
}

// A box that is not modal: the status bar may be hidden and its messages
// pass unseen, while a modal question would stop the user for what is only
// a warning. The box stays beside the window until it is closed, and gives
// way to the note on the next confirmed change.
void TMainForm::NoteOverlaps(const TSchEvent& event)
{
    RecomputeOverlaps();
    if (m_OverlapNote)
        m_OverlapNote->close();
    const QString overlaps = m_List->OverlapText(&event);
    if (overlaps.isEmpty())
        return;
    auto* note = new QMessageBox(this);
    note->setObjectName(QStringLiteral("OverlapNote"));
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setIcon(QMessageBox::Warning);
    note->setWindowTitle(QStringLiteral("Overlapping Events"));
    // One plain text: names are shown as typed, never taken for markup.
    note->setTextFormat(Qt::PlainText);
    note->setText(QStringLiteral("\"%1\" clashes with another event on its line within the next 24 hours. "
                                 "Korvane switches as before: this is only a warning.\n\n%2")
                      .arg(QString::fromStdString(GetFixedText(event.Name)), overlaps));
    note->setStandardButtons(QMessageBox::Ok);
    note->setModal(false);
    note->show();
    m_OverlapNote = note;
}

} // namespace korvane

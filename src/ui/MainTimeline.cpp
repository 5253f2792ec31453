// The timeline below the event list: what the events will do over the
// coming hours, kept up to date by the window's tick while it is shown.
#include "ui/Main.h"

#include "ui/TimelinePanel.h"
#include "ui/TimelineView.h"
#include "ui_Main.h"

#include <QSplitter>

#include <algorithm>

namespace korvane {
namespace {

// The most of the window's central height that the timeline takes when it
// is shown: as much as its rows need up to that.
constexpr double kMaxTimelineShare = 0.5;

} // namespace

void TMainForm::SetUpTimeline(const DateTimeFormat& format)
{
    auto* splitter = new QSplitter(Qt::Vertical, ui->CentralWidget);
    splitter->setObjectName(QStringLiteral("CentralSplitter"));
    splitter->setChildrenCollapsible(false);
    delete ui->CentralLayout->replaceWidget(ui->ListViewStyles, splitter);
    splitter->addWidget(ui->ListViewStyles);
    m_Timeline = new TimelinePanel(Events(), format, splitter);
    splitter->addWidget(m_Timeline);
    m_Timeline->hide();
    connect(&m_Timeline->View(), &TimelineView::EventClicked, this, &TMainForm::SelectEvent);
}

void TMainForm::aViewTimelineExecute()
{
    const bool shown = ui->aViewTimeline->isChecked();
    m_Timeline->setVisible(shown);
    if (!shown)
        return;
    m_Timeline->ShowNow();
    auto* splitter = static_cast<QSplitter*>(m_Timeline->parentWidget());
    const int height = splitter->height() - splitter->handleWidth();
    const int timeline = std::min(m_Timeline->FittingHeight(), int(height * kMaxTimelineShare));
    splitter->setSizes({height - timeline, timeline});
}

void TMainForm::TickTimeline()
{
    if (m_Timeline->isVisible())
        m_Timeline->Tick();
}

void TMainForm::SelectEvent(const void* identity)
{
    for (int i = 0; i < Events().Count(); ++i) {
        if (Events().At(i).event.get() != identity)
            continue;
        const QModelIndex index = m_List->index(i, 0);
        ui->ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                   | QItemSelectionModel::Rows);
        static_cast<QAbstractItemView*>(ui->ListViewStyles->currentWidget())->scrollTo(index);
        return;
    }
}

} // namespace korvane

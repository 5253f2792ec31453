/*
 * Builds the timeline panel: a bold title, a legend with one swatch per run mode and one for the
 * overlap hatch, two span buttons, and a scroll area that holds the TimelineView. The buttons
 * share a QButtonGroup whose ids are spans in hours, so a click passes the hours straight to the
 * view and repaints it at once. Tick and ShowNow read the real-time clock and pass it to the view.
 * FittingHeight adds the header's size hint to the view's.
 */
#include "ui/TimelinePanel.h"

#include "preview/WallClock.h"
#include "ui/TimelinePalette.h"
#include "ui/TimelineView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <functional>

namespace korvane {
namespace {

// One entry of the legend: a swatch painted as the picture paints it, and its name.
QWidget* LegendEntry(const QString& name, const std::function<void(QPainter&, const QRect&)>& paint, QWidget* parent)
{
    // The pixmap is allocated in device pixels and then tagged with the ratio, so the painter
    // still draws in 16x10 logical units; at ratio 2 the pixmap is 32x20.
    QPixmap swatch(QSize(16, 10) * parent->devicePixelRatioF());
    swatch.setDevicePixelRatio(parent->devicePixelRatioF());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    paint(painter, QRect(0, 0, 16, 10));
    painter.end();

    auto* entry = new QWidget(parent);
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* picture = new QLabel(entry);
    picture->setPixmap(swatch);
    layout->addWidget(picture);
    layout->addWidget(new QLabel(name, entry));
    return entry;
}

QWidget* RunEntry(LineMode mode, QWidget* parent)
{
    // The name is the mode's entry in kModeTexts, indexed by the enum value. The swatch gets the
    // same fill and 140% darker edge that PaintRuns gives a bar of that mode, so the legend
    // matches the bars.
    return LegendEntry(
        QString::fromLatin1(kModeTexts[std::size_t(mode)]),
        [mode](QPainter& painter, const QRect& rect) {
            painter.fillRect(rect, RunColour(mode));
            painter.setPen(RunColour(mode).darker(140));
            // adjusted(0, 0, -1, -1) keeps the one-pixel outline inside the 16x10 swatch, because
            // drawRect's outline reaches one pixel past the rect's width and height.
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        },
        parent);
}

// Exclusive checking comes from the QButtonGroup the buttons join, which is exclusive by default.
QToolButton* SpanButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TimelinePanel::TimelinePanel(const ScheduleList& list, const DateTimeFormat& format, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Timeline"));
    m_View = new TimelineView(list, format, this);

    auto* title = new QLabel(QStringLiteral("Timeline"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto* day = SpanButton(QStringLiteral("24 hours"), "TimelineDay", this);
    auto* week = SpanButton(QStringLiteral("7 days"), "TimelineWeek", this);
    auto* spans = new QButtonGroup(this);
    // The id is the span in hours (24 or 168), and idClicked passes it unchanged to the lambda
    // below.
    spans->addButton(day, 24);
    spans->addButton(week, 7 * 24);
    // This matches the view's keeper, which is constructed with a 24-hour span.
    day->setChecked(true);
    connect(spans, &QButtonGroup::idClicked, this, [this](int hours) {
        m_View->SetSpan(std::chrono::hours(hours));
        // SetSpan alone takes effect only from the next tick, so the view is repainted at once
        // here.
        ShowNow();
    });

    auto* header = new QHBoxLayout;
    // The header layout is kept so FittingHeight can read its size hint.
    m_Header = header;
    header->setContentsMargins(6, 2, 6, 2);
    header->setSpacing(12);
    header->addWidget(title);
    header->addWidget(RunEntry(LineMode::Continuous, this));
    header->addWidget(RunEntry(LineMode::Vox, this));
    header->addWidget(RunEntry(LineMode::Disable, this));
    header->addWidget(LegendEntry(
        QStringLiteral("overlap"),
        [](QPainter& painter, const QRect& rect) {
            painter.fillRect(rect, OverlapBrush());
            painter.setPen(OverlapEdge());
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        },
        this));
    // The stretch pushes the span buttons to the right end of the header.
    header->addStretch();
    header->addWidget(day);
    header->addWidget(week);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_View);
    // The view follows the scroll area's width. Show sets the view's minimum height from its rows,
    // so only vertical scrolling happens, when the rows exceed the visible height.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(scroll);
}

void TimelinePanel::Tick()
{
    m_View->Tick(RealTimeNow());
}

int TimelinePanel::FittingHeight() const
{
    return m_Header->sizeHint().height() + m_View->sizeHint().height();
}

void TimelinePanel::ShowNow()
{
    m_View->ShowNow(RealTimeNow());
}

} // namespace korvane

/*
 * Turns a schedule preview into pixel geometry for the timeline. TimelineLinesOf picks the rows.
 * The constructor stacks them under the axis, sets the plot, and then places runs, overlaps and
 * clock changes through XOf, which needs m_From, m_To and m_Plot already set. PlaceTicks runs
 * last. BarAt and BandAt test points against the stored rectangles.
 */
#include "ui/TimelineLayout.h"

#include "loggerconfig/IniLine.h"
#include "scheduler/ScheduleList.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>

namespace korvane {
namespace {

// The hours between labelled ticks, the first that leaves room for a label.
constexpr std::array<int, 6> kLabelSteps = {1, 2, 3, 6, 12, 24};
// Hourly ticks closer than this are left out.
constexpr double kMinTickSpacing = 5;
// The marker of now: its half width, and how far it reaches up into the axis.
constexpr int kMarkerHalfWidth = 5;
constexpr int kMarkerRise = 8;

} // namespace

std::vector<TimelineLine> TimelineLinesOf(const ScheduleList& list)
{
    std::map<int, QString> labels;
    for (int i = 0; i < list.Count(); ++i) {
        const TSchEvent& event = *list.At(i).event;
        const tIniLine* line = event.DrivenLine();
        // try_emplace keeps the first label for a line, in list order. The key Index+1 gives
        // 1-based line numbers, and the map sorts the rows by line.
        if (!line || event.Defect())
            continue;
        labels.try_emplace(line->Index + 1,
                           QString::fromStdString(LineSectionName(line->Index) + " " + event.ChannelText()).trimmed());
    }
    std::vector<TimelineLine> lines;
    for (auto& [line, label] : labels)
        lines.push_back({line, std::move(label)});
    return lines;
}

TimelineLayout::TimelineLayout(const SchedulePreview& preview, const std::vector<RunOverlap>& overlaps,
                               std::vector<TimelineLine> lines, QSize size, const TimelineMetrics& metrics)
    : m_Metrics(metrics), m_From(preview.from), m_To(preview.to)
{
    // A widget narrower than the label plus margin leaves a zero width: 100 - 120 - 12 gives 0.
    const double plotWidth = std::max(0, size.width() - metrics.labelWidth - metrics.rightMargin);
    // Three lines give a plot 66 pixels high, starting at y 36.
    m_Plot = QRectF(metrics.labelWidth, metrics.axisHeight, plotWidth, double(lines.size()) * metrics.rowHeight);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QRect rect(0, metrics.axisHeight + int(i) * metrics.rowHeight, size.width(), metrics.rowHeight);
        m_Rows.push_back({lines[i].line, std::move(lines[i].label), rect});
    }
    // An empty or reversed range keeps only the rows, and never divides by a zero span in XOf or
    // PlaceTicks.
    if (m_To <= m_From)
        return;

    // Bars sit barInset pixels inside their row, bands 1 pixel.
    const auto span = [this](RealTime start, RealTime stop, int row, int inset) {
        const double left = XOf(start);
        const QRect& rect = m_Rows[std::size_t(row)].rect;
        return QRectF(left, rect.top() + inset, XOf(stop) - left, rect.height() - 2 * inset);
    };
    for (std::size_t i = 0; i < preview.runs.size(); ++i) {
        const EventRun& run = preview.runs[i];
        // -1 means the line has no row, so the run is left out.
        if (const int row = RowOf(run.line); row >= 0)
            m_Bars.push_back({i, row, span(run.start, run.stop, row, metrics.barInset)});
    }
    for (std::size_t i = 0; i < overlaps.size(); ++i) {
        const RunOverlap& overlap = overlaps[i];
        if (const int row = RowOf(overlap.line); row >= 0)
            m_Bands.push_back({i, row, span(overlap.start, overlap.stop, row, 1)});
    }
    for (const ClockChange& change : preview.clockChanges)
        m_ClockMarks.push_back({XOf(change.at), change});
    PlaceTicks();
}

double TimelineLayout::XOf(RealTime moment) const
{
    if (m_To <= m_From)
        return m_Plot.left();
    const RealTime held = std::clamp(moment, m_From, m_To);
    // From 0 to 10 h on a plot at left 120, 600 wide, a moment at 2.5 h gives 120 + 600 × 0.25 =
    // 270.
    return m_Plot.left() + m_Plot.width() * double((held - m_From).count()) / double((m_To - m_From).count());
}

QRect TimelineLayout::NowMarker(RealTime now) const
{
    if (m_To <= m_From || now < m_From || now > m_To)
        return {};
    const int x = int(std::floor(XOf(now)));
    const int top = int(m_Plot.top()) - kMarkerRise;
    // The marker is 11 pixels wide, centred on x. It reaches 8 pixels above the plot top (36 - 8 =
    // 28) and down to the plot's rounded-up bottom.
    return QRect(x - kMarkerHalfWidth, top, 2 * kMarkerHalfWidth + 1, int(std::ceil(m_Plot.bottom())) - top + 1);
}

int TimelineLayout::BarAt(QPointF point) const
{
    // The search starts from the last bar, so among overlapping bars the one added last is the one
    // found.
    for (std::size_t i = m_Bars.size(); i-- > 0;) {
        // A run too short to see is drawn a pixel wide, and found there.
        const QRectF& rect = m_Bars[i].rect;
        // A bar 0.3 wide grows by 0.7 to one pixel; wider bars are unchanged.
        if (rect.adjusted(0, 0, std::max(0.0, 1 - rect.width()), 0).contains(point))
            return int(i);
    }
    return -1;
}

int TimelineLayout::BandAt(QPointF point) const
{
    for (std::size_t i = 0; i < m_Bands.size(); ++i)
        if (m_Bands[i].rect.contains(point))
            return int(i);
    return -1;
}

int TimelineLayout::NeededHeight() const
{
    // With 3 rows: 36 + 66 + 1 = 103.
    return m_Metrics.axisHeight + int(m_Rows.size()) * m_Metrics.rowHeight + 1;
}

int TimelineLayout::RowOf(int line) const
{
    const auto row = std::find_if(m_Rows.begin(), m_Rows.end(), [line](const Row& r) { return r.line == line; });
    return row == m_Rows.end() ? -1 : int(row - m_Rows.begin());
}

void TimelineLayout::PlaceTicks()
{
    using std::chrono::hours;
    // Pixels per hour: 600 pixels over 48 h gives 12.5.
    const double hourWidth =
        m_Plot.width() * double(std::chrono::milliseconds(hours(1)).count()) / double((m_To - m_From).count());
    const auto roomy = std::find_if(kLabelSteps.begin(), kLabelSteps.end(),
                                    [&](int step) { return step * hourWidth >= m_Metrics.minLabelSpacing; });
    // At 12.5 pixels per hour with a spacing of 44, steps 1 to 3 give 12.5 to 37.5 and fail, so
    // step 6 (75 pixels) is used. If no step fits, 24 is used.
    const int step = roomy == kLabelSteps.end() ? kLabelSteps.back() : *roomy;
    // The axis is real time; a tick names the hour the clock shows then.
    for (RealTime hour = std::chrono::ceil<hours>(m_From); hour <= m_To; hour += hours(1)) {
        const SerialDateTime wall = LocalSerialAt(hour);
        const CivilDateTime civil = CivilFromSerial(wall);
        // The clock's hour decides the label, not the count of hours from m_From, so labels follow
        // clock changes.
        const bool labelled = civil.hour % step == 0;
        const bool dayStart = civil.hour == 0;
        // When hours are under 5 pixels apart, only labelled and midnight ticks remain.
        if (labelled || dayStart || hourWidth >= kMinTickSpacing)
            m_Ticks.push_back({XOf(hour), wall, labelled, dayStart});
    }
}

} // namespace korvane

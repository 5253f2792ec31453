#pragma once

#include "loggerconfig/IniLine.h"

#include <QBrush>
#include <QColor>

namespace korvane {

// The colours of the timeline, shared by its picture and its legend.
inline QColor RunColour(LineMode mode)
{
    switch (mode) {
    case LineMode::Continuous:
        return QColor(47, 111, 181);
    case LineMode::Vox:
        return QColor(230, 140, 30);
    default:
        return QColor(158, 158, 158);
    }
}

inline QColor OverlapFill()
{
    return QColor(229, 57, 53, 70);
}

inline QBrush OverlapHatch()
{
    return QBrush(QColor(198, 40, 40), Qt::BDiagPattern);
}

inline QColor OverlapEdge()
{
    return QColor(198, 40, 40);
}

inline QColor NowColour()
{
    return QColor(27, 127, 59);
}

inline QColor ClockChangeColour()
{
    return QColor(123, 31, 162);
}

} // namespace korvane

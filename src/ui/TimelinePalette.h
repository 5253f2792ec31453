#pragma once

#include "loggerconfig/IniLine.h"

#include <QBrush>
#include <QColor>
#include <QImage>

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

// A light red hatched with darker lines, as a tile: a texture fills fast.
inline QBrush OverlapBrush()
{
    constexpr int kTile = 8;
    QImage tile(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(229, 57, 53, 70));
    for (int x = 0; x < kTile; ++x)
        tile.setPixelColor(x, kTile - 1 - x, QColor(198, 40, 40));
    return QBrush(tile);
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

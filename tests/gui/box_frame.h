#pragma once
// A hex box as the grabbed viewport shows it: its frame's left edge is a column of
// text-coloured pixels down most of the row.

#include <QColor>
#include <QImage>
#include <QRect>

// Whether a box's frame starts at the left of row (the caret's rectangle before the box).
inline bool box_frame_at(const QImage& shot, const QRect& row, const QColor& ink) {
    int run = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) run += shot.pixelColor(row.left() + 1, y) == ink;
    return run > row.height() / 2;
}

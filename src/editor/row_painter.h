#pragma once
// One row of the document's bytes painted on any device (the printer), as the view draws it.

#include <QFont>
#include <QPointF>

#include "text/bytes/bytes.h"

class QPainter;

namespace kelpo {

// Paints row with its top-left corner at top_left: runs of glyphs in font, every character
// the view boxes (AdvanceTable::is_boxed) as one framed hex box a byte, a tab to the next of
// the stops eight average characters apart. Measured on the painter's device. Returns the
// width painted.
double paint_row(QPainter& painter, QPointF top_left, BytesView row, const QFont& font);

}  // namespace kelpo

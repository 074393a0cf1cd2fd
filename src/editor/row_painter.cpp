/*
 * Draws one row of bytes on a painter from left to right. Plain characters gather into a run,
 * boxed ones become a hex cell per byte, and a tab only moves x. Since x moves past a run only
 * when the run is flushed, boxes and tabs flush before they use x.
 */
#include "editor/row_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "editor/advance_table.h"
#include "editor/char_walk.h"
#include "editor/display_codec.h"
#include "text/gbk/gbk.h"

namespace kelpo {

double paint_row(QPainter& painter, QPointF top_left, BytesView row, const QFont& font) {
    QPaintDevice* device = painter.device();
    const QFontMetricsF metrics(font, device);
    QFont box_font = font;
    // pointSizeF is -1 for a font sized in pixels; the lower bound keeps the size above zero.
    box_font.setPointSizeF(std::max(1.0, font.pointSizeF() / 2));
    const QFontMetricsF box_metrics(box_font, device);
    const double pad = metrics.height() / 8;
    const double box_width = box_metrics.horizontalAdvance(QStringLiteral("FF")) + 2 * pad;
    const double tab_stop = std::max(1.0, 8 * metrics.averageCharWidth());
    const double height = metrics.height();

    double x = 0;
    double run_x = 0;
    QString run;
    const auto flush = [&] {
        if (run.isEmpty()) return;
        painter.setFont(font);
        painter.drawText(QPointF(top_left.x() + run_x, top_left.y() + metrics.ascent()), run);
        // Measured over the whole run, so kerning between its glyphs counts.
        x = run_x + metrics.horizontalAdvance(run);
        run.clear();
    };
    // x comes from the font's runs, not from the walk: the walk only cuts the characters.
    const auto no_width = [](BytesView, double) { return 0.0; };
    walk_chars(row, 0, row.size(), 0, no_width, [&](const RowChar& c) {
        const BytesView ch = c.bytes;
        const std::size_t len = ch.size();
        const unsigned char b = byte_at(ch, 0);
        if (AdvanceTable::is_boxed(ch)) {
            flush();
            painter.setFont(box_font);
            for (std::size_t k = 0; k < len; ++k) {
                const QRectF cell(top_left.x() + x, top_left.y(), box_width, height);
                painter.drawRect(cell.adjusted(pad / 2, pad, -pad / 2, -pad));
                painter.drawText(cell, Qt::AlignCenter,
                                 QStringLiteral("%1").arg(byte_at(ch, k), 2, 16, QChar(u'0')).toUpper());
                x += box_width;
            }
        } else if (b == '\t') {
            flush();
            // A tab that is already on a stop goes to the next one: with stops 64 apart, x 10 goes
            // to 64 and x 64 to 128.
            x = (std::floor(x / tab_stop) + 1) * tab_stop;
        } else {
            if (run.isEmpty()) run_x = x;
            char16_t units[2] = {b, 0};
            // A single byte is its own code unit; a longer character fills at most two.
            const int n = len > 1 ? DisplayCodec::glyph_units(ch, units) : 1;
            run += QStringView(units, n);
        }
        return true;
    });
    // Without this the last run would be neither drawn nor counted in the width returned.
    flush();
    return x;
}

}  // namespace kelpo

#pragma once
// The advance widths of one font for every GBK character and four-byte form, each measured on
// first use, so the view measures rows without laying text out.

#include <QFont>

#include "editor/char_widths.h"
#include "text/bytes/bytes.h"

namespace kelpo {

class AdvanceTable {
public:
    explicit AdvanceTable(const QFont& font);

    // The width of the character ch (one, two or four bytes) drawn x pixels from its row's start:
    // a tab reaches the next stop, a byte that is no character is a hex box.
    double width(BytesView ch, double x) const { return m_widths(ch, x); }
    // The same widths as a table the wrap and the layout look up.
    const CharWidths& widths() const { return m_widths; }
    // Whether ch is drawn as hex boxes, one per byte.
    static bool is_boxed(BytesView ch);

    const QFont& font() const { return m_font; }
    // The font of the hex in a box.
    const QFont& box_font() const { return m_box_font; }
    double box_width() const { return m_box_width; }
    double tab_stop() const { return m_widths.tab_stop(); }
    int line_height() const { return m_line_height; }
    int ascent() const { return m_ascent; }

private:
    QFont m_font;
    QFont m_box_font;
    double m_box_width = 0;
    int m_line_height = 0;
    int m_ascent = 0;
    CharWidths m_widths;
};

}  // namespace kelpo

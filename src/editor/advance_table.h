#pragma once
// The advance widths of one font for every GBK character, each measured on first use, so the
// view measures rows without laying text out.

#include <QFont>
#include <vector>

#include "editor/wrap.h"
#include "text/bytes.h"

namespace kelpo {

class AdvanceTable {
public:
    explicit AdvanceTable(const QFont& font);

    // The width of the character ch (one or two bytes) drawn x pixels from its row's start:
    // a tab reaches the next stop, a byte that is no character is a hex box.
    double width(BytesView ch, double x) const;
    CharWidth as_function() const {
        return [this](BytesView ch, double x) { return width(ch, x); };
    }
    // Whether ch is drawn as hex boxes, one per byte.
    static bool is_boxed(BytesView ch);

    const QFont& font() const { return m_font; }
    // The font of the hex in a box.
    const QFont& box_font() const { return m_box_font; }
    double box_width() const { return m_box_width; }
    double tab_stop() const { return m_tab_stop; }
    int line_height() const { return m_line_height; }
    int ascent() const { return m_ascent; }

private:
    QFont m_font;
    QFont m_box_font;
    double m_box_width = 0;
    double m_tab_stop = 0;
    int m_line_height = 0;
    int m_ascent = 0;
    std::vector<float> m_single;        // per byte below 0x80
    mutable std::vector<float> m_pair;  // per lead << 8 | trail; negative until measured
};

}  // namespace kelpo

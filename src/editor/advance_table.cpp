#include "editor/advance_table.h"

#include <QFontMetricsF>
#include <cmath>

#include "editor/display_codec.h"
#include "text/gbk.h"

namespace kelpo {

namespace {

// Tab stops of the edit control: every eight average character widths.
constexpr int kTabChars = 8;

}  // namespace

AdvanceTable::AdvanceTable(const QFont& font) : m_font(font), m_single(128), m_pair(65536, -1.0f) {
    // Characters are drawn one run at a time at the positions measured here: no kerning or
    // shaping may move them.
    m_font.setKerning(false);
    m_font.setStyleStrategy(QFont::StyleStrategy(m_font.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetricsF metrics(m_font);
    m_line_height = static_cast<int>(std::ceil(metrics.height()));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    m_box_font = m_font;
    m_box_font.setPixelSize(std::max(6, m_line_height / 2));
    m_box_width = std::ceil(QFontMetricsF(m_box_font).horizontalAdvance(QStringLiteral("FF"))) + 4;
    m_tab_stop = std::max(1.0, kTabChars * metrics.averageCharWidth());
    for (int b = 0; b < 128; ++b)
        m_single[b] = DisplayCodec::is_plain(static_cast<unsigned char>(b))
                          ? static_cast<float>(metrics.horizontalAdvance(QChar(char16_t(b))))
                          : static_cast<float>(m_box_width);
}

bool AdvanceTable::is_boxed(BytesView ch) {
    const unsigned char b = byte_at(ch, 0);
    if (ch.size() == 2) return DisplayCodec::instance().pair_char(b, byte_at(ch, 1)) == 0;
    return b >= 0x80 || (b != '\t' && !DisplayCodec::is_plain(b));
}

double AdvanceTable::width(BytesView ch, double x) const {
    const unsigned char b = byte_at(ch, 0);
    if (ch.size() == 1) {
        if (b == '\t') return (std::floor(x / m_tab_stop) + 1) * m_tab_stop - x;
        return b < 0x80 ? m_single[b] : m_box_width;
    }
    const std::size_t code = static_cast<std::size_t>(b << 8 | byte_at(ch, 1));
    float& w = m_pair[code];
    if (w < 0) {
        const char16_t c = DisplayCodec::instance().pair_char(b, byte_at(ch, 1));
        w = c ? static_cast<float>(QFontMetricsF(m_font).horizontalAdvance(QChar(c)))
              : static_cast<float>(2 * m_box_width);
    }
    return w;
}

}  // namespace kelpo

/*
 * Takes one font's metrics at construction and gives CharWidths a function that measures a
 * character when asked. is_boxed sorts characters into glyphs and boxes without a font, so a
 * change to either choice must be matched in the other.
 */
#include "editor/advance_table.h"

#include <QFontMetricsF>
#include <cmath>

#include "editor/display_codec.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

// Tab stops of the edit control: every eight average character widths.
constexpr int kTabChars = 8;

}  // namespace

namespace {

QFont unshaped(QFont font) {
    // Characters are drawn one run at a time at the positions measured here: no kerning or
    // shaping may move them.
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont box_font_of(const QFont& font) {
    QFont small = font;
    // Half the rounded-up line height, at least 6 pixels: a height of 17.2 gives 18 and then 9,
    // while 10 gives 6.
    small.setPixelSize(std::max(6, static_cast<int>(std::ceil(QFontMetricsF(font).height())) / 2));
    return small;
}

}  // namespace

// Members are initialised in the order the class declares them, and later ones read m_font,
// m_box_font and m_box_width, so that order must hold. The function captures its metrics by value
// and does not depend on this object's address.
AdvanceTable::AdvanceTable(const QFont& font)
    : m_font(unshaped(font)),
      m_box_font(box_font_of(m_font)),
      m_box_width(std::ceil(QFontMetricsF(m_box_font).horizontalAdvance(QStringLiteral("FF"))) + 4),
      m_line_height(static_cast<int>(std::ceil(QFontMetricsF(m_font).height()))),
      m_ascent(static_cast<int>(std::ceil(QFontMetricsF(m_font).ascent()))),
      m_widths(
          [metrics = QFontMetricsF(m_font), box = m_box_width](BytesView ch) {
              const unsigned char b = byte_at(ch, 0);
              if (ch.size() > 1) {
                  char16_t units[2];
                  // Zero units means no glyph, and every byte gets its own box: four bytes at a
                  // box width of 18 take 72.
                  const int n = DisplayCodec::glyph_units(ch, units);
                  return n ? metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(units), n))
                           : static_cast<double>(ch.size()) * box;
              }
              return DisplayCodec::is_plain(b) ? metrics.horizontalAdvance(QChar(char16_t(b))) : box;
          },
          std::max(1.0, kTabChars * QFontMetricsF(m_font).averageCharWidth())) {}

bool AdvanceTable::is_boxed(BytesView ch) {
    const unsigned char b = byte_at(ch, 0);
    char16_t units[2];
    if (ch.size() > 1) return DisplayCodec::glyph_units(ch, units) == 0;
    // A tab is blank space up to the next stop, so it is excluded from the boxes.
    return b >= 0x80 || (b != '\t' && !DisplayCodec::is_plain(b));
}

}  // namespace kelpo

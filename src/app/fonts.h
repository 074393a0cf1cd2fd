#pragma once
// The faces the windows are designed with, as Debian has them: 宋体 is a Song-style CJK
// face, MS Sans Serif a plain sans-serif one. Sizes are in pixels.

#include <QFont>
#include <QFontDatabase>

namespace kelpo {

// Kelpo Cells (data/fonts, compiled in) holds ASCII at half a CJK cell and the two-byte GBK
// characters that Noto Serif CJK SC draws narrower at a whole one, both in Noto's own design;
// put first, it keeps text in cells, so two spaces stand for one character.
inline void register_cell_font() {
    static const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/KelpoCells-Regular.otf"));
    (void)id;
}

// 宋体: Noto Serif CJK SC, or AR PL UMing where it is missing.
inline QFont song_typeface(int pixels) {
    register_cell_font();
    QFont font;
    font.setFamilies({QStringLiteral("Kelpo Cells"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    font.setPixelSize(pixels);
    return font;
}

inline QFont sans_serif_typeface(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace kelpo

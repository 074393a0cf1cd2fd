#pragma once
// The faces the windows are designed with, as Debian has them: 宋体 is a Song-style CJK
// face, MS Sans Serif a plain sans-serif one. Sizes are in pixels.

#include <QFont>

namespace kelpo {

inline QFont song_typeface(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("Noto Serif CJK SC")});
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

#pragma once
// The document's bytes as the view draws them and as other programs are given them, and
// text from elsewhere back to bytes; all of it asks the one codec (text/gb18030.h).
//
// A byte below 0x80 other than a control byte is its character; a pair or four-byte form is
// the character whose own form it is (one UTF-16 unit, or a surrogate pair past the BMP).
// What the view does not draw as a glyph (shows_glyph: controls, private use, noncharacters,
// U+2028, U+2029, U+FFFD) and every byte that is no character (a lone CR or LF, 0x80, 0xFF,
// a lone lead byte, each byte of a form without a character) is a framed hex box. A tab is a
// tab.

#include <QString>
#include <QStringView>

#include "text/bytes/bytes.h"
#include "text/gbk/gb18030.h"

namespace kelpo {

class DisplayCodec {
public:
    static const DisplayCodec& instance();

    // The UTF-16 units of the glyph the view draws for the character ch (one, two or four
    // bytes, cut as gb18030_char_length cuts them) in out; their number, or 0 when ch is
    // drawn as boxes (or is a tab, or a plain byte, which the caller draws itself).
    static int glyph_units(BytesView ch, char16_t out[2]) {
        if (ch.empty() || byte_at(ch, 0) < 0x80) return 0;
        const TextUnit u = unit_at(ch, 0);
        if (u.length != ch.size() || look_of(u) != Look::glyph) return 0;
        if (u.c < 0x10000) {
            out[0] = static_cast<char16_t>(u.c);
            return 1;
        }
        out[0] = QChar::highSurrogate(u.c);
        out[1] = QChar::lowSurrogate(u.c);
        return 2;
    }
    // Whether the single byte b is drawn as itself (printable ASCII and the space).
    static bool is_plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

    // Bytes as text for other programs: CR LF and every character as itself (a boxed one
    // too), a lone CR or LF and each byte that is no character as U+FFFD.
    static QString to_unicode(BytesView bytes);
    // to_unicode(ch).size() for one character ch (one, two or four bytes, or CR LF).
    static int unicode_length(BytesView ch);
    // Text from the clipboard or an input method: every line break (CR LF, CR, LF, U+2028,
    // U+2029) becomes CR LF, a zero is dropped, every other character takes its own GB18030
    // form (€ is A2 E3), and what has none (a lone surrogate, U+F700-U+F7FF) becomes '?'.
    static Bytes to_gbk(QStringView text);
};

}  // namespace kelpo

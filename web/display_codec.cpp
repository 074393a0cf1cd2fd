/*
 * Converts document bytes to UTF-16 and back, and messages to UTF-8, keeping no state between
 * calls. Outward, each step consumes a CR LF, a printable ASCII byte or one whole codec unit;
 * inward, line breaks are settled before the codec runs.
 */
#include "web/display_codec.h"

#include "text/gbk/gb18030.h"

namespace kelpo::web {

std::u16string to_display(BytesView bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            out += u'\n';
            i += 2;
            continue;
        }
        if (b >= 0x20 && b < 0x7F) {  // the common case first
            out += char16_t(b);
            ++i;
            continue;
        }
        const TextUnit u = unit_at(bytes, i);
        // A tab is below 0x20, so it misses the quick path and is let through here whatever its
        // look.
        if (b == '\t' || look_of(u) == Look::glyph) {
            if (u.c > 0xFFFF) {
                // U+20000 leaves 0x10000, which gives the pair D840 DC00.
                out += char16_t(0xD800 + ((u.c - 0x10000) >> 10));
                out += char16_t(0xDC00 + ((u.c - 0x10000) & 0x3FF));
            } else {
                out += char16_t(u.c);
            }
        } else {
            for (std::size_t k = 0; k < u.length; ++k)
                out += char16_t(kByteEscapeBase + byte_at(bytes, i + k));
        }
        i += u.length;
    }
    return out;
}

Bytes from_display(std::u16string_view text) {
    // Line breaks of the text area to CR LF first; the codec takes the rest.
    std::u16string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            crlf += u"\r\n";
            // CR LF counts as one break, LF CR as two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c && c != kByteEscapeBase) {  // a zero byte never enters the text
            crlf += c;
        }
    }
    // An escaped LF (U+F70A) passed the loop unchanged, so it gains no CR and stays inside its
    // row.
    return from_utf16(crlf, EscapesAs::bytes);
}

std::string message_text(BytesView gbk) {
    std::string out;
    // Dropping each CR leaves one LF from either order of the pair.
    for (const char c : to_utf8(gbk, NoCharAs::replacement))
        if (c != '\r') out += c;
    return out;
}

}  // namespace kelpo::web

/*
 * Turns document bytes into UTF-16 and outside text back into GB18030 bytes. Both directions walk
 * their input once and deal with line breaks before asking unit_at or form_of about a character.
 * unicode_length repeats the decisions of to_unicode for one character without building a string,
 * so the two must change together.
 */
#include "editor/display_codec.h"

#include "text/gbk/gb18030.h"

namespace kelpo {

namespace {

// U+1F600 lies past the BMP and is written as D83D DE00, so out needs room for two units.
int put_units(char32_t c, char16_t out[2]) {
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    out[0] = QChar::highSurrogate(c);
    out[1] = QChar::lowSurrogate(c);
    return 2;
}

}  // namespace

const DisplayCodec& DisplayCodec::instance() {
    static const DisplayCodec codec;
    return codec;
}

QString DisplayCodec::to_unicode(BytesView bytes) {
    // No unit gives more UTF-16 units than it has bytes.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = start;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            *w++ = u'\r';
            *w++ = u'\n';
            i += 2;
            continue;
        }
        // CR LF is taken above, so a CR or LF that gets here stands alone.
        if (b == '\r' || b == '\n') {
            *w++ = 0xFFFD;
            ++i;
            continue;
        }
        const TextUnit u = unit_at(bytes, i);
        if (u.character) {
            w += put_units(u.c, w);
        } else {
            // One mark per byte: a four-byte unit without a character gives four, which keeps
            // within the size reserved above.
            for (std::size_t k = 0; k < u.length; ++k) *w++ = 0xFFFD;
        }
        i += u.length;
    }
    out.truncate(w - start);
    return out;
}

int DisplayCodec::unicode_length(BytesView ch) {
    if (ch == kCrLf) return 2;
    const TextUnit u = unit_at(ch, 0);
    // Without a character the answer is the byte count, matching the one U+FFFD per byte of
    // to_unicode.
    if (u.length != ch.size() || !u.character || u.c == '\r' || u.c == '\n')
        return static_cast<int>(ch.size());
    return u.c < 0x10000 ? 1 : 2;
}

Bytes DisplayCodec::to_gbk(QStringView text) {
    Bytes out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Tested before the lone CR, or one CR LF would come out as two breaks.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += kCrLf;
            ++i;
        } else if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            out += kCrLf;
        } else if (c == 0) {
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            form_of(QChar::surrogateToUcs4(c, text[i + 1].unicode())).append_to(out);
            // The low surrogate went into the form with the high one, so it is stepped over.
            ++i;
        } else if (const Gb18030Form f = form_of(c);
                   f && !(c >= kByteEscapeBase && c <= kByteEscapeBase + 0xFF)) {
            f.append_to(out);
        } else {
            out += '?';  // a lone surrogate, or one of the editor's own marks for bytes
        }
    }
    return out;
}

}  // namespace kelpo

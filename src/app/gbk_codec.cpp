#include "app/gbk_codec.h"

#include "text/gbk/gb18030.h"

namespace kelpo {

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool is_break(char32_t c) { return c == u'\n' || c == kLineSeparator || c == kParagraphSeparator; }

// Qt's text widgets (the dialogs' edits, message boxes) treat these characters as frames and
// embedded objects, so they would not come back out as they went in: their bytes are shown as
// escapes instead.
bool qt_reserved(char32_t c) { return QChar::isNonCharacter(c) || c == QChar::ObjectReplacementCharacter; }

// Whether the widget text carries character c of a pair or form as itself.
bool carried(char32_t c) {
    if (c >= 0x80 && c < 0x2028) return true;  // the bulk of every Chinese text
    return !(c < 0x10000 && GbkCodec::is_escape(static_cast<char16_t>(c))) && !is_break(c) && !qt_reserved(c);
}

// The code point at i: a surrogate pair's, else the unit's.
char32_t code_point_at(QStringView text, qsizetype i) {
    if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

// The form a character of the widget's text is written as; none for '?'.
Gb18030Form form_in_widget(char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || !carried(c)) return {};
    return form_of(c);
}

}  // namespace

const GbkCodec& GbkCodec::instance() {
    static const GbkCodec codec;
    return codec;
}

QString GbkCodec::decode(BytesView bytes) const {
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size()));
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = w;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            *w++ = u'\n';
            i += 2;
            continue;
        }
        if (b == '\r' || b == '\n') {
            *w++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
            continue;
        }
        const TextUnit u = unit_at(bytes, i);
        if (u.character && (b < 0x80 || carried(u.c))) {
            if (u.c < 0x10000) {
                *w++ = static_cast<char16_t>(u.c);
            } else {
                *w++ = QChar::highSurrogate(u.c);
                *w++ = QChar::lowSurrogate(u.c);
            }
        } else {
            // A pair's trail byte may be ASCII: escaped too, so the pair stays one piece.
            for (std::size_t k = 0; k < u.length; ++k) {
                const unsigned char x = byte_at(bytes, i + k);
                *w++ = x >= 0x80 || u.length == 2 ? static_cast<char16_t>(kEscapeBase + x) : x;
            }
        }
        i += u.length;
    }
    out.resize(w - start);
    return out;
}

QString GbkCodec::decode_message(BytesView bytes) const {
    Bytes lines;
    lines.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            const char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < bytes.size() && bytes[i + 1] == other) ++i;
            lines += kCrLf;
        } else {
            lines += c;
        }
    }
    return decode(lines);
}

std::size_t GbkCodec::unit_length(QStringView text, qsizetype i) const {
    const char16_t c = text[i].unicode();
    if (is_break(c)) return 2;
    if (c < 0x80 || is_escape(c)) return 1;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) return 0;
    const Gb18030Form f = form_in_widget(code_point_at(text, i));
    return f ? f.length : 1;  // '?'
}

Bytes GbkCodec::encode(QStringView text) const {
    Bytes out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (is_break(c)) {
            out += kCrLf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (is_escape(c)) {
            out += static_cast<char>(c - kEscapeBase);
        } else {
            const char32_t cp = code_point_at(text, i);
            if (const Gb18030Form f = form_in_widget(cp)) f.append_to(out);
            else out += '?';
            if (cp >= 0x10000) ++i;
        }
    }
    return out;
}

std::size_t GbkCodec::encoded_length(QStringView text) const {
    std::size_t n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) n += unit_length(text, i);
    return n;
}

qsizetype GbkCodec::position_of_offset(QStringView text, std::size_t offset) const {
    std::size_t at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::size_t len = unit_length(text, i);
        if (offset < at + len) return i;
        at += len;
    }
    return text.size();
}

}  // namespace kelpo

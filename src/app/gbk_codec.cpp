#include "app/gbk_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "text/gbk.h"

namespace kelpo {

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool is_break(char16_t c) { return c == u'\n' || c == kLineSeparator || c == kParagraphSeparator; }

constexpr bool is_escape(char16_t c) { return GbkCodec::is_escape(c); }

}  // namespace

const GbkCodec& GbkCodec::instance() {
    static const GbkCodec codec;
    return codec;
}

// Only pairs that the platform's converter maps to one character and back to the same two
// bytes are taken; all the rest are shown as escapes.
GbkCodec::GbkCodec() {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid()) return;  // every high byte becomes an escape
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_gbk_trail(static_cast<unsigned char>(trail))) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString s = decoder(QByteArrayView(pair, 2));
            if (s.size() != 1) continue;
            const char16_t c = s[0].unicode();
            if (c < 0x80 || c == 0xFFFD || is_escape(c) || QChar::isSurrogate(c) || is_break(c))
                continue;
            const QByteArray back = encoder(s);
            if (back != QByteArrayView(pair, 2)) continue;
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            m_pair_to_char[code] = c;
            m_char_to_pair[c] = code;
        }
    }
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
        } else if (b == '\r' || b == '\n') {
            *w++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
        } else if (b < 0x80) {
            *w++ = b;
            ++i;
        } else if (gbk_char_length(bytes, i) == 2) {
            const unsigned char t = byte_at(bytes, i + 1);
            const char16_t c = m_pair_to_char[static_cast<std::size_t>(b << 8 | t)];
            if (c) {
                *w++ = c;
            } else {
                *w++ = static_cast<char16_t>(kEscapeBase + b);
                *w++ = static_cast<char16_t>(kEscapeBase + t);
            }
            i += 2;
        } else {
            *w++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
        }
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
    if (m_char_to_pair[c]) return 2;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return 0;
    return 1;  // '?'
}

Bytes GbkCodec::encode(QStringView text) const {
    Bytes out(static_cast<std::size_t>(text.size()) * 2, '\0');
    char* w = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (is_break(c)) {
            *w++ = '\r';
            *w++ = '\n';
        } else if (c < 0x80) {
            *w++ = static_cast<char>(c);
        } else if (is_escape(c)) {
            *w++ = static_cast<char>(c - kEscapeBase);
        } else if (const std::uint16_t pair = m_char_to_pair[c]) {
            *w++ = static_cast<char>(pair >> 8);
            *w++ = static_cast<char>(pair & 0xFF);
        } else if (unit_length(text, i) != 0) {
            *w++ = '?';
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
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

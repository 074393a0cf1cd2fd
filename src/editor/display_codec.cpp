#include "editor/display_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "text/gbk.h"

namespace kelpo {

const DisplayCodec& DisplayCodec::instance() {
    static const DisplayCodec codec;
    return codec;
}

DisplayCodec::DisplayCodec() {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid()) return;  // every high byte is then a box
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_gbk_trail(static_cast<unsigned char>(trail))) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString s = decoder(QByteArrayView(pair, 2));
            if (s.size() != 1) continue;
            const char16_t c = s[0].unicode();
            // The user-defined areas map into the private-use block: no character to show.
            const bool private_use = c >= 0xE000 && c <= 0xF8FF;
            if (c < 0x80 || c == 0xFFFD || private_use || QChar::isSurrogate(c) || c == 0x2028 || c == 0x2029)
                continue;
            const QByteArray back = encoder(s);
            if (back != QByteArrayView(pair, 2)) continue;
            const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
            m_pair_to_char[code] = c;
            m_char_to_pair[c] = code;
        }
    }
}

QString DisplayCodec::to_unicode(BytesView bytes) const {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += QStringLiteral("\r\n");
            i += 2;
        } else if (b < 0x80) {
            out += QChar(b == '\r' || b == '\n' ? char16_t(0xFFFD) : char16_t(b));
            ++i;
        } else if (gbk_char_length(bytes, i) == 2) {
            const char16_t c = pair_char(b, byte_at(bytes, i + 1));
            out += QChar(c ? c : char16_t(0xFFFD));
            if (!c) out += QChar(char16_t(0xFFFD));
            i += 2;
        } else {
            out += QChar(char16_t(0xFFFD));
            ++i;
        }
    }
    return out;
}

namespace {

// The four-byte GB18030 form of the code point in units, or nothing when it has none (the
// escape range U+F700-U+F7FF has none here: those are the codec's own marks for bytes).
bool append_four_byte_form(QStringView units, Bytes& out) {
    if (units.size() == 1 && units[0].unicode() >= 0xF700 && units[0].unicode() <= 0xF7FF) return false;
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return false;
    const QByteArray form = encoder.encode(units);
    if (encoder.hasError() || form.size() != 4 ||
        !is_gb18030_four_byte(BytesView(form.constData(), 4), 0))
        return false;
    out.append(form.constData(), 4);
    return true;
}

}  // namespace

Bytes DisplayCodec::to_gbk(QStringView text) const {
    Bytes out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += kCrLf;
            ++i;
        } else if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
            out += kCrLf;
        } else if (c == 0) {
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            if (!append_four_byte_form(text.mid(i, 2), out)) out += '?';
            ++i;
        } else if (const std::uint16_t pair = m_char_to_pair[c]) {
            out += static_cast<char>(pair >> 8);
            out += static_cast<char>(pair & 0xFF);
        } else if (QChar::isSurrogate(c) || !append_four_byte_form(text.mid(i, 1), out)) {
            out += '?';
        }
    }
    return out;
}

}  // namespace kelpo

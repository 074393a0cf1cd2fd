#include "editor/display_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "text/gbk.h"

namespace kelpo {

namespace {

// Whether a form's character is drawn: no control, not a private-use one (no glyph of its
// own, as with the user-defined pairs), no noncharacter, no line or paragraph separator, no
// U+FFFD.
bool shows(char32_t c) {
    const bool private_use = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
    return c >= 0xA0 && c != 0xFFFD && c != 0x2028 && c != 0x2029 && !private_use &&
           !QChar::isNonCharacter(c) && !(c >= 0xD800 && c <= 0xDFFF);
}

// The four bytes of the form with that index.
void append_form(QByteArray& out, std::size_t index) {
    out += static_cast<char>(0x81 + index / 12600);
    out += static_cast<char>(0x30 + index / 1260 % 10);
    out += static_cast<char>(0x81 + index / 10 % 126);
    out += static_cast<char>(0x30 + index % 10);
}

}  // namespace

const DisplayCodec& DisplayCodec::instance() {
    static const DisplayCodec codec;
    return codec;
}

void for_each_round_trip_pair(const std::function<void(std::uint16_t, char16_t)>& f) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid()) return;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_gbk_trail(static_cast<unsigned char>(trail))) continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString s = decoder(QByteArrayView(pair, 2));
            if (s.size() != 1) continue;
            const char16_t c = s[0].unicode();
            if (c < 0x80 || c == 0xFFFD || QChar::isSurrogate(c)) continue;
            const QByteArray back = encoder(s);
            if (back != QByteArrayView(pair, 2)) continue;
            f(static_cast<std::uint16_t>(lead << 8 | trail), c);
        }
    }
}

DisplayCodec::DisplayCodec() {
    // Without a GBK converter every high byte is a box.
    for_each_round_trip_pair([this](std::uint16_t code, char16_t c) {
        // The user-defined areas map into the private-use block: no character to show.
        const bool private_use = c >= 0xE000 && c <= 0xF8FF;
        if (private_use || c == 0x2028 || c == 0x2029) return;
        m_pair_to_char[code] = c;
        m_char_to_pair[c] = code;
    });
}

const std::vector<char16_t>& DisplayCodec::bmp_form_chars() const {
    std::call_once(m_bmp_once, [this] { fill_bmp_forms(); });
    return m_bmp_form_char;
}

// Every form of a BMP character goes through the decoder in one string (each gives one unit),
// the characters shown go back through the encoder in one string, and a form is kept when its
// character's own form is the same four bytes.
void DisplayCodec::fill_bmp_forms() const {
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid()) return;  // every form is then boxes
    QByteArray forms;
    forms.reserve(static_cast<qsizetype>(kBmpCharForms) * 4);
    for (std::size_t k = 0; k < kBmpCharForms; ++k) append_form(forms, k);
    QString chars = decoder(forms);
    if (chars.size() != static_cast<qsizetype>(kBmpCharForms)) {
        chars.clear();  // not one unit a form: each on its own, a form without one unit is none
        for (std::size_t k = 0; k < kBmpCharForms; ++k) {
            const QString c = decoder(QByteArrayView(forms.constData() + k * 4, 4));
            chars += c.size() == 1 ? c[0] : QChar(char16_t(0xFFFD));
        }
    }
    QString shown;
    std::vector<std::size_t> indexes;
    for (std::size_t k = 0; k < kBmpCharForms; ++k) {
        const char16_t c = chars[static_cast<qsizetype>(k)].unicode();
        if (!shows(c)) continue;
        shown += QChar(c);
        indexes.push_back(k);
    }
    const QByteArray back = encoder(shown);
    std::vector<char16_t> table(kBmpCharForms, 0);
    qsizetype p = 0;
    for (std::size_t j = 0; j < indexes.size(); ++j) {
        if (p >= back.size()) return;
        const qsizetype len = static_cast<unsigned char>(back[p]) < 0x80 ? 1
                              : p + 1 < back.size() && is_gb18030_digit(static_cast<unsigned char>(back[p + 1])) ? 4
                                                                                                        : 2;
        if (p + len > back.size()) return;
        if (len == 4 && back.mid(p, 4) == forms.mid(static_cast<qsizetype>(indexes[j]) * 4, 4))
            table[indexes[j]] = shown[static_cast<qsizetype>(j)].unicode();
        p += len;
    }
    if (p != back.size()) return;  // not one form a character: none is trusted
    m_bmp_form_char = std::move(table);
}

char32_t DisplayCodec::supplementary_char(std::uint32_t form) const {
    std::lock_guard lock(m_lock);
    if (const auto it = m_supplementary.find(form); it != m_supplementary.end()) return it->second;
    char32_t c = 0;
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    const char bytes[4] = {static_cast<char>(form >> 24), static_cast<char>(form >> 16 & 0xFF),
                           static_cast<char>(form >> 8 & 0xFF), static_cast<char>(form & 0xFF)};
    if (decoder.isValid() && encoder.isValid()) {
        const QString s = decoder(QByteArrayView(bytes, 4));
        if (s.size() == 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate()) {
            const char32_t decoded = QChar::surrogateToUcs4(s[0], s[1]);
            const QByteArray back = encoder(s);
            if (shows(decoded) && back == QByteArrayView(bytes, 4)) c = decoded;
        }
    }
    m_supplementary.emplace(form, c);
    return c;
}

int DisplayCodec::form_char(BytesView form, char16_t out[2]) const {
    if (form.size() != 4 || !is_gb18030_char(form, 0)) return 0;
    const std::uint32_t four = four_bytes_at(form.data());
    const std::size_t index = four_byte_index(four);
    if (index < kBmpCharForms) {
        const std::vector<char16_t>& forms = bmp_form_chars();
        if (forms.empty() || !forms[index]) return 0;
        out[0] = forms[index];
        return 1;
    }
    const char32_t c = supplementary_char(four);
    if (!c) return 0;
    out[0] = QChar::highSurrogate(c);
    out[1] = QChar::lowSurrogate(c);
    return 2;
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
        } else if (const std::size_t len = gb18030_char_length(bytes, i); len == 2) {
            const char16_t c = pair_char(b, byte_at(bytes, i + 1));
            out += QChar(c ? c : char16_t(0xFFFD));
            if (!c) out += QChar(char16_t(0xFFFD));
            i += 2;
        } else if (len == 4) {
            char16_t units[2];
            const int n = form_char(bytes.substr(i, 4), units);
            if (n) out += QStringView(units, n);
            else out += QString(4, QChar(char16_t(0xFFFD)));
            i += 4;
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

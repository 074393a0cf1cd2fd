#include "text/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/gbk.h"

namespace kelpo {

namespace {

// One iconv descriptor, reset before every conversion.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw EncodingError(EncodingFailure::no_converter, "", std::string(from) + " to " + to,
                                std::string("no ") + from + " to " + to + " converter on this system");
    }
    ~Iconv() { ::iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Appends the conversion of in to out as far as it goes; returns the bytes of in taken,
    // in.size() unless a sequence there is invalid or incomplete.
    std::size_t append(BytesView in, Bytes& out) {
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        std::size_t used = out.size();
        out.resize(used + in.size() + in.size() / 2 + 16);
        while (il > 0) {
            char* op = out.data() + used;
            std::size_t ol = out.size() - used;
            const std::size_t r = ::iconv(m_cd, &ip, &il, &op, &ol);
            used = static_cast<std::size_t>(op - out.data());
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) break;
            out.resize(out.size() + il * 2 + 16);
        }
        out.resize(used);
        return in.size() - il;
    }

    // The whole conversion of in, or false when any of it does not convert.
    bool convert_all(BytesView in, Bytes& out) { return append(in, out) == in.size(); }

private:
    iconv_t m_cd;
};

constexpr char32_t kEscapeBase = 0xF700;
constexpr char32_t kFirstByteEscape = kEscapeBase + 0x80;
constexpr char32_t kLastByteEscape = kEscapeBase + 0xFF;

// The code point of a well-formed UTF-8 character.
char32_t code_point_of(BytesView u) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(byte_at(u, i)); };
    switch (u.size()) {
        case 1: return b(0);
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

// Writes c as UTF-8 at w; returns the end.
char* put_utf8(char32_t c, char* w) {
    if (c < 0x80) {
        *w++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *w++ = static_cast<char>(0xC0 | c >> 6);
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *w++ = static_cast<char>(0xE0 | c >> 12);
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | c >> 18);
        *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return w;
}

void append_utf8(char32_t c, Bytes& out) {
    char buf[4];
    out.append(buf, static_cast<std::size_t>(put_utf8(c, buf) - buf));
}

// A buffer written through a pointer, grown as needed: room(n) before writing n bytes.
class Writer {
public:
    // expected is taken at the first growth: a text refused after its first bytes (a GBK
    // file read as UTF-8) costs no room for the whole.
    explicit Writer(Bytes& out, std::size_t expected)
        : m_out(out), m_used(out.size()), m_expected(expected) {
        m_out.resize(m_used + std::min<std::size_t>(expected, 4096) + 64);
        m_w = m_out.data() + m_used;
    }
    char*& w() { return m_w; }
    void room(std::size_t n) {
        if (static_cast<std::size_t>(m_out.data() + m_out.size() - m_w) >= n) return;
        const auto used = static_cast<std::size_t>(m_w - m_out.data());
        m_out.resize(std::max(m_used + m_expected + 64, m_out.size() + m_out.size() / 2 + n));
        m_w = m_out.data() + used;
    }
    void append(BytesView s) {
        room(s.size());
        std::memcpy(m_w, s.data(), s.size());
        m_w += s.size();
    }
    std::size_t size() const { return static_cast<std::size_t>(m_w - m_out.data()); }
    void done() { m_out.resize(size()); }

private:
    Bytes& m_out;
    std::size_t m_used;
    std::size_t m_expected;
    char* m_w;
};

// The escape a UTF-8 character at the start of s stands for: its byte, or -1.
int escaped_byte(BytesView s) {
    // U+F780-U+F7BF is EF 9E 80-BF, U+F7C0-U+F7FF is EF 9F 80-BF.
    if (s.size() < 3 || byte_at(s, 0) != 0xEF) return -1;
    const unsigned char b1 = byte_at(s, 1), b2 = byte_at(s, 2);
    if ((b1 != 0x9E && b1 != 0x9F) || (b2 & 0xC0) != 0x80) return -1;
    return static_cast<int>((b1 - 0x9E) << 6 | (b2 & 0x3F)) + 0x80;
}

bool is_ascii_word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080ULL) == 0;
}

struct Utf8Scan {
    bool valid = true;
    bool non_ascii = false;
    bool escapes = false;  // a character U+F780-U+F7FF
};

Utf8Scan scan_utf8(BytesView s) {
    Utf8Scan scan;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        if (i + 8 <= n && is_ascii_word(s.data() + i)) {
            i += 8;
            continue;
        }
        if (byte_at(s, i) < 0x80) {
            ++i;
            continue;
        }
        scan.non_ascii = true;
        const std::size_t len = utf8_char_length(s.substr(i, 4));
        if (len == 0) {
            scan.valid = false;
            return scan;
        }
        if (len == 3 && escaped_byte(s.substr(i, 3)) >= 0) scan.escapes = true;
        i += len;
    }
    return scan;
}

// Copies the ASCII at offset i of s, eight bytes or one, to w (room for eight made); false
// when the byte at i is 0x80 or more.
bool copy_ascii(BytesView s, std::size_t& i, Writer& w) {
    if (i + 8 <= s.size() && is_ascii_word(s.data() + i)) {
        std::memcpy(w.w(), s.data() + i, 8);
        w.w() += 8;
        i += 8;
        return true;
    }
    if (byte_at(s, i) >= 0x80) return false;
    *w.w()++ = s[i++];
    return true;
}

}  // namespace

namespace encoding_detail {

// What glibc's converter says of every BMP character and every two-byte sequence, asked once
// each and kept, so a text is converted by lookups; only characters past the BMP go to the
// converter one by one. Every entry reads back as it went in.
struct Tables {
    // By BMP code point: its form, two bytes below 0x10000, else four (big-endian); 0: none.
    std::vector<std::uint32_t> form = std::vector<std::uint32_t>(0x10000, 0);
    // By lead << 8 | trail: the character whose own form the pair is; 0: none.
    std::vector<char32_t> pair_char = std::vector<char32_t>(0x10000, 0);
    // By four_byte_index: the BMP character whose own form the four bytes are; 0: none.
    std::vector<char16_t> four_char = std::vector<char16_t>(kBmpFourByteForms, 0);
};

// The two directions of glibc's converter.
struct Converters {
    Iconv to_utf8{"UTF-8", "GB18030"};
    Iconv to_gb18030{"GB18030", "UTF-8"};
    // Filled on the first character that needs them: a GBK file never asks.
    const Tables& tables() {
        if (!m_tables) m_tables = &shared_tables(*this);
        return *m_tables;
    }

    // The character of a four-byte sequence past the BMP forms, appended to out as UTF-8,
    // when the sequence is one and the character's own form is these four bytes (a few
    // characters also have a two-byte form, which is theirs); false otherwise.
    bool four_byte_char(BytesView four, Bytes& out) {
        Bytes utf8;
        if (!to_utf8.convert_all(four, utf8)) return false;
        Bytes back;
        if (!to_gb18030.convert_all(utf8, back) || back != four) return false;
        out += utf8;
        return true;
    }

    static const Tables& shared_tables(Converters& conv);

private:
    const Tables* m_tables = nullptr;
};

const Tables& Converters::shared_tables(Converters& conv) {
    static const Tables tables = [&] {
        Tables t;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            Bytes u, g, back;
            append_utf8(c, u);
            if (!conv.to_gb18030.convert_all(u, g) || !conv.to_utf8.convert_all(g, back) || back != u)
                continue;
            if (g.size() == 2 && is_gbk_lead(byte_at(g, 0)) && is_gbk_trail(byte_at(g, 1))) {
                const auto pair = static_cast<std::uint32_t>(byte_at(g, 0) << 8 | byte_at(g, 1));
                t.form[c] = pair;
                t.pair_char[pair] = c;
            } else if (g.size() == 4 && is_gb18030_four_byte(g, 0) && byte_at(g, 0) <= kLastBmpFourByteLead) {
                const std::uint32_t four = four_bytes_at(g.data());
                t.form[c] = four;
                t.four_char[bmp_four_byte_index(four)] = static_cast<char16_t>(c);
            }
        }
        // Pairs whose character lies past the BMP.
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const std::uint32_t pair = lead << 8 | trail;
                if (!is_gbk_trail(static_cast<unsigned char>(trail)) || t.pair_char[pair]) continue;
                const char g[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                Bytes u, back;
                if (!conv.to_utf8.convert_all(BytesView(g, 2), u) || u.size() != 4 ||
                    !conv.to_gb18030.convert_all(u, back) || back != BytesView(g, 2))
                    continue;
                t.pair_char[pair] = code_point_of(u);
            }
        return t;
    }();
    return tables;
}

}  // namespace encoding_detail

using encoding_detail::Converters;

std::string_view encoding_name(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::utf8: return "UTF-8";
        case TextEncoding::utf8_bom: return "UTF-8 BOM";
        default: return "GBK";
    }
}

TextEncoding chosen_encoding(TextEncoding current, EncodingChoice choice) {
    switch (choice) {
        case EncodingChoice::gbk: return TextEncoding::gbk;
        case EncodingChoice::utf8:
            return current == TextEncoding::utf8_bom ? TextEncoding::utf8_bom : TextEncoding::utf8;
        default: return current;
    }
}

std::size_t utf8_char_length(BytesView s) {
    const auto b = [&](std::size_t i) { return byte_at(s, i); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    if (s.empty()) return 0;
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

void refuse_wide_encoding(BytesView head, const std::string& name) {
    const char* encoding = nullptr;
    if (head.starts_with(BytesView("\xFF\xFE\0\0", 4)) || head.starts_with(BytesView("\0\0\xFE\xFF", 4)))
        encoding = "UTF-32";
    else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        encoding = "UTF-16";
    if (!encoding) return;
    throw EncodingError(EncodingFailure::wide_encoding, name, encoding,
                        "Cannot open file \"" + name + "\". It is " + encoding +
                        " text (it starts with a " + encoding +
                        " byte-order mark); Kelpo reads GBK and UTF-8 files.");
}

TextEncoding detect_encoding(BytesView bytes) {
    if (bytes.starts_with(kUtf8Bom))
        return scan_utf8(bytes.substr(kUtf8Bom.size())).valid ? TextEncoding::utf8_bom : TextEncoding::gbk;
    const Utf8Scan scan = scan_utf8(bytes);
    return scan.valid && scan.non_ascii ? TextEncoding::utf8 : TextEncoding::gbk;
}

namespace {

// The character of the unit at offset i of document bytes t (t[i] of 0x80 or more) and its
// length; 0 when the byte there starts no character, which is then written as an escape.
char32_t unit_char(BytesView t, std::size_t i, std::size_t& len, Converters& conv) {
    const unsigned char b = byte_at(t, i);
    if (is_gbk_lead(b) && i + 1 < t.size() && is_gbk_trail(byte_at(t, i + 1))) {
        len = 2;
        return conv.tables().pair_char[static_cast<std::size_t>(b << 8 | byte_at(t, i + 1))];
    }
    if (!is_gb18030_four_byte(t, i)) return 0;
    len = 4;
    const std::uint32_t four = four_bytes_at(t.data() + i);
    if (b <= kLastBmpFourByteLead) return conv.tables().four_char[bmp_four_byte_index(four)];
    Bytes u;
    return conv.four_byte_char(t.substr(i, 4), u) ? code_point_of(u) : 0;
}

// Whether byte offset i of the document's bytes t, read from a UTF-8 escape, is written as
// an escape again.
bool stays_escape(BytesView t, std::size_t i, Converters& conv) {
    std::size_t len = 1;
    return unit_char(t, i, len, conv) == 0;
}

enum class Utf8Read { ok, invalid, no_form };

// UTF-8 as GB18030 bytes into out. With escapes_as_bytes, U+F780-U+F7FF become their bytes,
// whose offsets go to escapes. non_ascii tells whether a byte of 0x80 or more was met.
Utf8Read gb18030_from_utf8(BytesView u, Bytes& out, bool escapes_as_bytes,
                           std::vector<std::size_t>& escapes, bool& non_ascii, Converters& conv) {
    out.clear();
    Writer w(out, u.size());
    const std::size_t n = u.size();
    std::size_t i = 0;
    while (i < n) {
        w.room(8);
        if (copy_ascii(u, i, w)) continue;
        const unsigned char b = byte_at(u, i);
        non_ascii = true;
        // Most of a Chinese text: a well-formed three-byte character with a two-byte form.
        if (b >= 0xE1 && b <= 0xEC && i + 2 < n) {
            const unsigned char b1 = byte_at(u, i + 1), b2 = byte_at(u, i + 2);
            if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
                const char32_t c = (b & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
                if (const std::uint32_t f = conv.tables().form[c]; f && f < 0x10000) {
                    *w.w()++ = static_cast<char>(f >> 8);
                    *w.w()++ = static_cast<char>(f & 0xFF);
                    i += 3;
                    continue;
                }
            }
        }
        const std::size_t len = utf8_char_length(u.substr(i, 4));
        if (len == 0) return Utf8Read::invalid;
        if (len == 4) {
            Bytes g;
            if (!conv.to_gb18030.convert_all(u.substr(i, 4), g)) return Utf8Read::no_form;
            w.append(g);
            i += 4;
            continue;
        }
        const char32_t c = code_point_of(u.substr(i, len));
        if (escapes_as_bytes && c >= kFirstByteEscape && c <= kLastByteEscape) {
            escapes.push_back(w.size());
            *w.w()++ = static_cast<char>(c - kEscapeBase);
        } else if (const std::uint32_t f = conv.tables().form[c]; f >= 0x10000) {
            for (int shift = 24; shift >= 0; shift -= 8) *w.w()++ = static_cast<char>(f >> shift & 0xFF);
        } else if (f) {
            *w.w()++ = static_cast<char>(f >> 8);
            *w.w()++ = static_cast<char>(f & 0xFF);
        } else {
            return Utf8Read::no_form;
        }
        i += len;
    }
    w.done();
    return Utf8Read::ok;
}

}  // namespace

DecodedText decode_text(Bytes bytes, EncodingChoice choice, const std::string& name) {
    if (choice == EncodingChoice::gbk) return {std::move(bytes), TextEncoding::gbk};
    refuse_wide_encoding(bytes, name);
    const bool bom = bytes.starts_with(kUtf8Bom);
    const BytesView body = BytesView(bytes).substr(bom ? kUtf8Bom.size() : 0);
    const auto not_utf8 = [&](EncodingFailure failure, const std::string& why) -> DecodedText {
        if (choice == EncodingChoice::utf8)
            throw EncodingError(failure, name, "",
                                "Cannot read \"" + name + "\" as UTF-8: " + why + ".");
        return {std::move(bytes), TextEncoding::gbk};
    };
    Converters conv;
    Bytes text;
    std::vector<std::size_t> escapes;
    bool non_ascii = false;
    Utf8Read read = gb18030_from_utf8(body, text, true, escapes, non_ascii, conv);
    if (read == Utf8Read::invalid) return not_utf8(EncodingFailure::not_utf8, "it holds bytes that are not UTF-8");
    if (!bom && !non_ascii && choice == EncodingChoice::detect) return {std::move(bytes), TextEncoding::gbk};
    const TextEncoding encoding = bom ? TextEncoding::utf8_bom : TextEncoding::utf8;
    for (const std::size_t at : escapes) {
        if (read != Utf8Read::ok || stays_escape(text, at, conv)) continue;
        // Not every escape is a byte: they are all characters, as they are in any other reader.
        escapes.clear();
        read = gb18030_from_utf8(body, text, false, escapes, non_ascii, conv);
        break;
    }
    if (read == Utf8Read::no_form) return not_utf8(EncodingFailure::no_form, "it holds a character GB18030 has no form for");
    return {std::move(text), encoding};
}

TextEncoder::TextEncoder(TextEncoding encoding) : m_encoding(encoding) {
    if (encoding != TextEncoding::gbk) m_converters = std::make_unique<Converters>();
}

TextEncoder::~TextEncoder() = default;

std::size_t TextEncoder::convert(BytesView t, bool final, Bytes& out) {
    Converters& conv = *m_converters;
    Writer w(out, t.size() + t.size() / 2);
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        w.room(8);
        if (copy_ascii(t, i, w)) continue;
        const unsigned char b = byte_at(t, i);
        // Most of a Chinese text: a pair whose character has a three-byte UTF-8 form.
        if (is_gbk_lead(b) && i + 1 < n && is_gbk_trail(byte_at(t, i + 1))) {
            const char32_t c = conv.tables().pair_char[static_cast<std::size_t>(b << 8 | byte_at(t, i + 1))];
            if (c >= 0x800 && c < 0x10000 && (c < kFirstByteEscape || c > kLastByteEscape)) {
                *w.w()++ = static_cast<char>(0xE0 | c >> 12);
                *w.w()++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *w.w()++ = static_cast<char>(0x80 | (c & 0x3F));
                i += 2;
                continue;
            }
        }
        // A lead byte near the end may still become a character with the next chunk.
        const bool cut = is_gbk_lead(b) && n - i < 4 &&
                         (i + 1 == n || (is_gb18030_digit(byte_at(t, i + 1)) &&
                                         (i + 2 == n || is_gbk_lead(byte_at(t, i + 2)))));
        if (cut && !final) break;
        std::size_t len = 1;
        const char32_t c = unit_char(t, i, len, conv);
        if (!c) {
            w.w() = put_utf8(kEscapeBase + b, w.w());
            ++i;
            continue;
        }
        if (c >= kFirstByteEscape && c <= kLastByteEscape)
            throw EncodingError(EncodingFailure::escape_character, "", "",
                "The text holds a character of U+F780-U+F7FF, which UTF-8 here keeps for bytes "
                "that are no character; save it as GBK.");
        // Read back, a text's first U+FEFF would be taken for the mark and dropped.
        if (c == 0xFEFF && m_taken + i == 0 && m_encoding == TextEncoding::utf8) w.append(kUtf8Bom);
        w.w() = put_utf8(c, w.w());
        i += len;
    }
    w.done();
    return i;
}

void TextEncoder::put(BytesView chunk, Bytes& out) {
    if (m_encoding == TextEncoding::gbk) {
        out.append(chunk);
        return;
    }
    if (!m_started && m_encoding == TextEncoding::utf8_bom) out.append(kUtf8Bom);
    m_started = true;
    std::size_t from = 0;
    // A character cut at the last chunk's end is finished byte by byte: at most three more.
    while (!m_pending.empty() && from < chunk.size()) {
        m_pending += chunk[from++];
        const std::size_t taken = convert(m_pending, false, out);
        m_taken += taken;
        m_pending.erase(0, taken);
    }
    if (!m_pending.empty()) return;
    const BytesView rest = chunk.substr(from);
    const std::size_t taken = convert(rest, false, out);
    m_taken += taken;
    m_pending = Bytes(rest.substr(taken));
}

void TextEncoder::finish(Bytes& out) {
    if (m_encoding == TextEncoding::gbk) return;
    if (!m_started && m_encoding == TextEncoding::utf8_bom) out.append(kUtf8Bom);
    m_started = true;
    m_taken += convert(m_pending, true, out);
    m_pending.clear();
}

Bytes encode_text(BytesView text, TextEncoding encoding) {
    Bytes out;
    if (encoding == TextEncoding::gbk) return Bytes(text);
    out.reserve(text.size() + text.size() / 2 + kUtf8Bom.size());
    try {
        TextEncoder encoder(encoding);
        encoder.put(text, out);
        encoder.finish(out);
        return out;
    } catch (const EncodingError&) {
        // A character of the escape range: written as itself, the UTF-8 text must still
        // read back as these bytes.
    }
    Converters conv;
    out.assign(encoding == TextEncoding::utf8_bom ? kUtf8Bom : BytesView());
    Bytes body;
    if (!conv.to_utf8.convert_all(text, body) ||
        decode_text(Bytes(kUtf8Bom) + body, EncodingChoice::utf8, "").text != text)
        throw EncodingError(EncodingFailure::escape_beside_bytes, "", "",
            "The text holds a character of U+F780-U+F7FF beside bytes that are no character, "
            "which UTF-8 cannot tell apart; save it as GBK.");
    if (encoding == TextEncoding::utf8 && body.starts_with(kUtf8Bom)) out.assign(kUtf8Bom);
    return out + body;
}

}  // namespace kelpo

#include "text/encoding.h"

#include <iconv.h>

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
            throw EncodingError(std::string("no ") + from + " to " + to + " converter on this system");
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

constexpr bool is_digit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Lead, digit, lead, digit: the shape of a four-byte GB18030 character.
bool four_byte_shape(BytesView t, std::size_t i) {
    return i + 3 < t.size() && is_gbk_lead(byte_at(t, i)) && is_digit(byte_at(t, i + 1)) &&
           is_gbk_lead(byte_at(t, i + 2)) && is_digit(byte_at(t, i + 3));
}

void append_utf8(char32_t c, Bytes& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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

}  // namespace

namespace encoding_detail {

// The two directions of glibc's converter.
struct Converters {
    Iconv to_utf8{"UTF-8", "GB18030"};
    Iconv to_gb18030{"GB18030", "UTF-8"};

    // The character of a four-byte sequence, appended to out as UTF-8, when the sequence
    // is one and the character's own form is these four bytes (a few characters also have a
    // two-byte form, which is theirs); false otherwise.
    bool four_byte_char(BytesView four, Bytes& out) {
        Bytes utf8;
        if (!to_utf8.convert_all(four, utf8)) return false;
        Bytes back;
        if (!to_gb18030.convert_all(utf8, back) || back != four) return false;
        out += utf8;
        return true;
    }
};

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
    throw EncodingError("Cannot open file \"" + name + "\". It is " + encoding +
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

// Whether an escape for byte e at offset i of the document's bytes t would be written again
// as an escape: the walk of TextEncoder::convert takes no character there.
bool stays_escape(BytesView t, std::size_t i, Converters& conv) {
    const unsigned char e = byte_at(t, i);
    if (!is_gbk_lead(e) || i + 1 >= t.size()) return true;
    if (is_gbk_trail(byte_at(t, i + 1))) return false;
    if (!four_byte_shape(t, i)) return true;
    Bytes ignored;
    return !conv.four_byte_char(t.substr(i, 4), ignored);
}

// UTF-8 without escapes as GB18030; false when a character has no GB18030 form.
bool plain_gb18030(BytesView utf8, Bytes& out, Converters& conv) {
    out.clear();
    out.reserve(utf8.size());
    return conv.to_gb18030.convert_all(utf8, out);
}

// UTF-8 with escapes: every escape its byte, provided each stays an escape where it lands.
bool escaped_gb18030(BytesView utf8, Bytes& out, Converters& conv) {
    out.clear();
    out.reserve(utf8.size());
    std::vector<std::size_t> escapes;
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const void* lead = std::memchr(utf8.data() + i, 0xEF, utf8.size() - i);
        if (!lead) break;
        i = static_cast<std::size_t>(static_cast<const char*>(lead) - utf8.data());
        const int e = escaped_byte(utf8.substr(i, 3));
        if (e < 0) {
            i += 3;  // valid UTF-8: EF starts a three-byte character
            continue;
        }
        if (!conv.to_gb18030.convert_all(utf8.substr(run, i - run), out)) return false;
        escapes.push_back(out.size());
        out += static_cast<char>(e);
        i += 3;
        run = i;
    }
    if (!conv.to_gb18030.convert_all(utf8.substr(run), out)) return false;
    for (const std::size_t at : escapes)
        if (!stays_escape(out, at, conv)) return false;
    return true;
}

}  // namespace

DecodedText decode_text(Bytes bytes, EncodingChoice choice, const std::string& name) {
    if (choice == EncodingChoice::gbk) return {std::move(bytes), TextEncoding::gbk};
    refuse_wide_encoding(bytes, name);
    const bool bom = bytes.starts_with(kUtf8Bom);
    const BytesView body = BytesView(bytes).substr(bom ? kUtf8Bom.size() : 0);
    const Utf8Scan scan = scan_utf8(body);
    const auto not_utf8 = [&](const std::string& why) -> DecodedText {
        if (choice == EncodingChoice::utf8)
            throw EncodingError("Cannot read \"" + name + "\" as UTF-8: " + why + ".");
        return {std::move(bytes), TextEncoding::gbk};
    };
    if (!scan.valid) return not_utf8("it holds bytes that are not UTF-8");
    if (!bom && !scan.non_ascii && choice == EncodingChoice::detect)
        return {std::move(bytes), TextEncoding::gbk};
    const TextEncoding encoding = bom ? TextEncoding::utf8_bom : TextEncoding::utf8;
    if (!scan.non_ascii) return {Bytes(body), encoding};
    Converters conv;
    Bytes text;
    if (scan.escapes && escaped_gb18030(body, text, conv)) return {std::move(text), encoding};
    if (!plain_gb18030(body, text, conv)) return not_utf8("it holds a character GB18030 has no form for");
    return {std::move(text), encoding};
}

TextEncoder::TextEncoder(TextEncoding encoding) : m_encoding(encoding) {
    if (encoding != TextEncoding::gbk) m_converters = std::make_unique<Converters>();
}

TextEncoder::~TextEncoder() = default;

std::size_t TextEncoder::convert(BytesView t, bool final, Bytes& out) {
    const std::size_t n = t.size();
    std::size_t i = 0;
    std::size_t run = 0;
    // Characters that need no look at their neighbours go to iconv in runs.
    const auto flush = [&] {
        if (i > run && !m_converters->to_utf8.convert_all(t.substr(run, i - run), out))
            throw EncodingError("the GB18030 converter refused a GBK character");
    };
    while (i < n) {
        const unsigned char b = byte_at(t, i);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (is_gbk_lead(b) && i + 1 < n && is_gbk_trail(byte_at(t, i + 1))) {
            i += 2;
            continue;
        }
        // A lead byte near the end may still become a character with the next chunk.
        const bool cut = is_gbk_lead(b) && n - i < 4 &&
                         (i + 1 == n || (is_digit(byte_at(t, i + 1)) &&
                                         (i + 2 == n || is_gbk_lead(byte_at(t, i + 2)))));
        if (cut && !final) break;
        flush();
        const std::size_t before = out.size();
        if (four_byte_shape(t, i) && m_converters->four_byte_char(t.substr(i, 4), out)) {
            if (escaped_byte(BytesView(out).substr(before)) >= 0)
                throw EncodingError(
                    "The text holds a character of U+F780-U+F7FF, which UTF-8 here keeps for "
                    "bytes that are no character; save it as GBK.");
            // Read back, a text's first U+FEFF would be taken for the mark and dropped.
            if (m_taken + i == 0 && m_encoding == TextEncoding::utf8 &&
                BytesView(out).substr(before) == kUtf8Bom)
                out.insert(before, kUtf8Bom);
            i += 4;
        } else {
            append_utf8(kEscapeBase + b, out);
            ++i;
        }
        run = i;
    }
    flush();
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
        throw EncodingError(
            "The text holds a character of U+F780-U+F7FF beside bytes that are no character, "
            "which UTF-8 cannot tell apart; save it as GBK.");
    if (encoding == TextEncoding::utf8 && body.starts_with(kUtf8Bom)) out.assign(kUtf8Bom);
    return out + body;
}

}  // namespace kelpo

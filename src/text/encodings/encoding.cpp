#include "text/encodings/encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "text/bytes/line_breaks.h"
#include "text/encodings/iconv_text.h"
#include "text/gbk/gb18030.h"
#include "text/gbk/gb18030_data.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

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

// A buffer written through a pointer, grown as needed: room(n) before writing n bytes.
class Writer {
public:
    // expected is taken at the first growth: a text refused after its first bytes (a GBK
    // file read as UTF-8) costs no room for the whole.
    explicit Writer(Bytes& out, std::size_t expected) : m_out(out), m_used(out.size()), m_expected(expected) {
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

// UTF-8 to a file encoding that goes through iconv.
struct Converters {
    explicit Converters(TextEncoding e) : to_file(iconv_name(e), "UTF-8") {}
    static const char* iconv_name(TextEncoding e) {
        return e == TextEncoding::utf16le ? "UTF-16LE" : e == TextEncoding::utf16be ? "UTF-16BE" : "BIG5";
    }
    iconv_text::Iconv to_file;
};

}  // namespace encoding_detail

using encoding_detail::Converters;

std::string_view encoding_name(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::utf8: return "UTF-8";
        case TextEncoding::utf8_bom: return "UTF-8 BOM";
        case TextEncoding::utf16le: return "UTF-16 LE";
        case TextEncoding::utf16be: return "UTF-16 BE";
        case TextEncoding::big5: return "Big5";
        default: return "GBK";
    }
}

TextEncoding chosen_encoding(TextEncoding current, EncodingChoice choice) {
    switch (choice) {
        case EncodingChoice::gbk: return TextEncoding::gbk;
        case EncodingChoice::utf8:
            return current == TextEncoding::utf8_bom ? TextEncoding::utf8_bom : TextEncoding::utf8;
        case EncodingChoice::utf16:
            return current == TextEncoding::utf16be ? TextEncoding::utf16be : TextEncoding::utf16le;
        case EncodingChoice::big5: return TextEncoding::big5;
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
    if (!head.starts_with(BytesView("\xFF\xFE\0\0", 4)) && !head.starts_with(BytesView("\0\0\xFE\xFF", 4)))
        return;
    throw EncodingError(EncodingFailure::wide_encoding, name, "UTF-32",
                        "Cannot open file \"" + name +
                            "\". It is UTF-32 text (it starts with a UTF-32 byte-order mark); Kelpo reads "
                            "GBK, UTF-8, UTF-16 and Big5 files.");
}

bool starts_with_utf16_mark(BytesView bytes) {
    if (bytes.starts_with(BytesView("\xFF\xFE\0\0", 4))) return false;
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

namespace {

// A mark alone is an empty UTF-16 text, as a save of one writes it.
bool is_utf16_text(BytesView bytes) {
    return starts_with_utf16_mark(bytes) && (bytes.size() == 2 || bytes.find('\0') != BytesView::npos);
}

}  // namespace

TextEncoding detect_encoding(BytesView bytes) {
    if (is_utf16_text(bytes))
        return byte_at(bytes, 0) == 0xFF ? TextEncoding::utf16le : TextEncoding::utf16be;
    if (bytes.starts_with(kUtf8Bom))
        return scan_utf8(bytes.substr(kUtf8Bom.size())).valid ? TextEncoding::utf8_bom : TextEncoding::gbk;
    const Utf8Scan scan = scan_utf8(bytes);
    return scan.valid && scan.non_ascii ? TextEncoding::utf8 : TextEncoding::gbk;
}

namespace {

// The character of the unit at offset i of document bytes t (t[i] of 0x80 or more) and its
// length; 0 when the byte there starts no character, which is then written as an escape.
char32_t unit_char(BytesView t, std::size_t i, std::size_t& len) {
    const TextUnit u = unit_at(t, i);
    len = u.length;
    return u.character ? u.c : 0;
}

// Whether byte offset i of the document's bytes t, read from a UTF-8 escape, is written as
// an escape again.
bool stays_escape(BytesView t, std::size_t i) {
    std::size_t len = 1;
    return unit_char(t, i, len) == 0;
}

enum class Utf8Read { ok, invalid, no_form };

// UTF-8 as GB18030 bytes into out. With escapes_as_bytes, U+F780-U+F7FF become their bytes,
// whose offsets go to escapes. non_ascii tells whether a byte of 0x80 or more was met.
Utf8Read gb18030_from_utf8(BytesView u, Bytes& out, bool escapes_as_bytes, std::vector<std::size_t>& escapes,
                           bool& non_ascii) {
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
                if (const std::uint32_t f = gb18030_data::kBmpForm[c]; f && f < 0x10000) {
                    *w.w()++ = static_cast<char>(f >> 8);
                    *w.w()++ = static_cast<char>(f & 0xFF);
                    i += 3;
                    continue;
                }
            }
        }
        const std::size_t len = utf8_char_length(u.substr(i, 4));
        if (len == 0) return Utf8Read::invalid;
        const char32_t c = code_point_of(u.substr(i, len));
        if (escapes_as_bytes && c >= kFirstByteEscape && c <= kLastByteEscape) {
            escapes.push_back(w.size());
            *w.w()++ = static_cast<char>(c - kEscapeBase);
        } else if (const Gb18030Form f = form_of(c)) {
            for (int k = f.length - 1; k >= 0; --k) *w.w()++ = static_cast<char>(f.bytes >> (8 * k) & 0xFF);
        } else {
            return Utf8Read::no_form;
        }
        i += len;
    }
    w.done();
    return Utf8Read::ok;
}

}  // namespace

namespace {

// UTF-8 after any mark as the document's bytes: U+F780-U+F7FF are the bytes they stand for
// when every one of them lands where a byte is no character, and characters otherwise.
Utf8Read document_from_utf8(BytesView body, Bytes& text, bool& non_ascii) {
    std::vector<std::size_t> escapes;
    Utf8Read read = gb18030_from_utf8(body, text, true, escapes, non_ascii);
    for (const std::size_t at : escapes) {
        if (read != Utf8Read::ok || stays_escape(text, at)) continue;
        // Not every escape is a byte: they are all characters, as they are in any other reader.
        escapes.clear();
        read = gb18030_from_utf8(body, text, false, escapes, non_ascii);
        break;
    }
    return read;
}

[[noreturn]] void refuse_zero_byte(const std::string& name, std::size_t offset) {
    throw EncodingError(EncodingFailure::zero_byte, name, "",
                        "Cannot open file \"" + name + "\". It holds a zero byte at offset " +
                            std::to_string(offset) + ", so it is not a text file.")
        .at(0, std::to_string(offset));
}

[[noreturn]] void refuse_read(const char* encoding, const std::string& name, const iconv_text::Fault& f) {
    std::string why;
    switch (f.failure) {
        case EncodingFailure::zero_character: why = "it holds the character U+0000"; break;
        case EncodingFailure::lone_surrogate: why = "it holds the unpaired surrogate " + f.code; break;
        case EncodingFailure::odd_length: why = "it ends in half a character (its length is odd)"; break;
        case EncodingFailure::not_big5: why = "the bytes " + f.code + " are no Big5 character"; break;
        case EncodingFailure::big5_other_form:
            why = "Big5 writes the bytes " + f.code + " as " + f.other + ", so a save would change the file";
            break;
        default: why = "it does not convert"; break;
    }
    throw EncodingError(f.failure, name, encoding,
                        std::string("Cannot read \"") + name + "\" as " + encoding + ": line " +
                            std::to_string(f.line) + ": " + why + ".")
        .at(f.line, f.code, f.other);
}

// A UTF-16 text after its mark; given says the choice was UTF-16, not found.
DecodedText decode_utf16(const Bytes& bytes, bool given, const std::string& name) {
    if (!starts_with_utf16_mark(bytes))
        throw EncodingError(
            EncodingFailure::no_utf16_mark, name, "UTF-16",
            "Cannot read \"" + name +
                "\" as UTF-16: it does not start with a UTF-16 byte-order mark (FF FE or FE FF).");
    const bool le = byte_at(bytes, 0) == 0xFF;
    Bytes utf8;
    if (const auto fault = iconv_text::utf16_to_utf8(BytesView(bytes).substr(2), le, utf8)) {
        if (!given) refuse_zero_byte(name, bytes.find('\0'));  // read as GBK, as before UTF-16
        refuse_read("UTF-16", name, *fault);
    }
    utf8 = normalize_line_breaks(std::move(utf8));
    Bytes text;
    bool non_ascii = false;
    if (document_from_utf8(utf8, text, non_ascii) != Utf8Read::ok)
        throw EncodingError(
            EncodingFailure::no_form, name, "UTF-16",
            "Cannot read \"" + name + "\" as UTF-16: it holds a character GB18030 has no form for.");
    return {std::move(text), le ? TextEncoding::utf16le : TextEncoding::utf16be};
}

DecodedText decode_big5(const Bytes& bytes, const std::string& name) {
    Bytes utf8;
    if (const auto fault = iconv_text::big5_to_utf8(bytes, utf8)) refuse_read("Big5", name, *fault);
    Bytes text;
    std::vector<std::size_t> no_escapes;
    bool non_ascii = false;
    // Big5 has characters of U+F780-U+F7FF of its own: they stay characters.
    if (gb18030_from_utf8(utf8, text, false, no_escapes, non_ascii) != Utf8Read::ok)
        throw EncodingError(
            EncodingFailure::no_form, name, "Big5",
            "Cannot read \"" + name + "\" as Big5: it holds a character GB18030 has no form for.");
    return {std::move(text), TextEncoding::big5};
}

}  // namespace

DecodedText decode_text(Bytes bytes, EncodingChoice choice, const std::string& name) {
    const bool marked = starts_with_utf16_mark(bytes);
    if (choice == EncodingChoice::utf16 || (choice == EncodingChoice::detect && is_utf16_text(bytes)))
        return decode_utf16(bytes, choice == EncodingChoice::utf16, name);
    if (marked) {
        // Loaders keep a text after a UTF-16 mark as it was; it is no UTF-16 after all.
        if (const auto zero = bytes.find('\0'); zero != Bytes::npos) {
            if (choice == EncodingChoice::detect) refuse_zero_byte(name, zero);
            const std::string given = choice == EncodingChoice::gbk    ? "GBK"
                                      : choice == EncodingChoice::utf8 ? "UTF-8"
                                                                       : "Big5";
            throw EncodingError(
                EncodingFailure::marked_zero_byte, name, given,
                "Cannot read \"" + name + "\" as " + given +
                    ": it starts with a UTF-16 byte-order mark and holds a zero byte at offset " +
                    std::to_string(zero) + "; open it as UTF-16.")
                .at(0, std::to_string(zero));
        }
        bytes = normalize_line_breaks(std::move(bytes));
    }
    if (choice == EncodingChoice::gbk) return {std::move(bytes), TextEncoding::gbk};
    if (choice == EncodingChoice::big5) return decode_big5(bytes, name);
    refuse_wide_encoding(bytes, name);
    const bool bom = bytes.starts_with(kUtf8Bom);
    const BytesView body = BytesView(bytes).substr(bom ? kUtf8Bom.size() : 0);
    const auto not_utf8 = [&](EncodingFailure failure, const std::string& why) -> DecodedText {
        if (choice == EncodingChoice::utf8)
            throw EncodingError(failure, name, "", "Cannot read \"" + name + "\" as UTF-8: " + why + ".");
        return {std::move(bytes), TextEncoding::gbk};
    };
    Bytes text;
    bool non_ascii = false;
    const Utf8Read read = document_from_utf8(body, text, non_ascii);
    if (read == Utf8Read::invalid)
        return not_utf8(EncodingFailure::not_utf8, "it holds bytes that are not UTF-8");
    if (!bom && !non_ascii && choice == EncodingChoice::detect) return {std::move(bytes), TextEncoding::gbk};
    if (read == Utf8Read::no_form)
        return not_utf8(EncodingFailure::no_form, "it holds a character GB18030 has no form for");
    return {std::move(text), bom ? TextEncoding::utf8_bom : TextEncoding::utf8};
}

namespace {

bool through_iconv(TextEncoding e) {
    return e == TextEncoding::utf16le || e == TextEncoding::utf16be || e == TextEncoding::big5;
}

BytesView mark_of(TextEncoding e) {
    switch (e) {
        case TextEncoding::utf8_bom: return kUtf8Bom;
        case TextEncoding::utf16le: return "\xFF\xFE";
        case TextEncoding::utf16be: return "\xFE\xFF";
        default: return {};
    }
}

std::size_t line_breaks_in(BytesView s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TextEncoder::TextEncoder(TextEncoding encoding) : m_encoding(encoding) {
    if (through_iconv(encoding)) m_converters = std::make_unique<Converters>(encoding);
}

TextEncoder::~TextEncoder() = default;

std::size_t TextEncoder::convert(BytesView t, bool final, Bytes& out) {
    const bool big5 = m_encoding == TextEncoding::big5;
    Writer w(out, t.size() + t.size() / 2);
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        w.room(8);
        if (copy_ascii(t, i, w)) continue;
        const unsigned char b = byte_at(t, i);
        // Most of a Chinese text: a pair whose character has a three-byte UTF-8 form.
        if (is_gbk_lead(b) && i + 1 < n && is_gbk_trail(byte_at(t, i + 1))) {
            const char32_t c = gb18030_data::kPairChar[pair_index(b, byte_at(t, i + 1))];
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
        const char32_t c = unit_char(t, i, len);
        if (!c && big5) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", b);
            const std::size_t line = m_lines + line_breaks_in(t.substr(0, i)) + 1;
            throw EncodingError(EncodingFailure::big5_no_byte, "", "Big5",
                                "Cannot save as Big5: line " + std::to_string(line) + ": the byte " + hex +
                                    " is no character, which Big5 cannot write.")
                .at(line, hex);
        }
        if (!c) {
            w.w() = put_utf8(kEscapeBase + b, w.w());
            ++i;
            continue;
        }
        // Big5's own characters of this range go to it as they are.
        if (c >= kFirstByteEscape && c <= kLastByteEscape && !big5)
            throw EncodingError(
                EncodingFailure::escape_character, "", "",
                "The text holds a character of U+F780-U+F7FF, which UTF-8 here keeps for bytes "
                "that are no character; save it as GBK.");
        // Read back, a text's first U+FEFF would be taken for the mark and dropped.
        if (c == 0xFEFF && m_taken + i == 0 && m_encoding == TextEncoding::utf8) w.append(kUtf8Bom);
        w.w() = put_utf8(c, w.w());
        i += len;
    }
    w.done();
    if (big5) m_lines += line_breaks_in(t.substr(0, i));
    return i;
}

void TextEncoder::put_wide(BytesView utf8, Bytes& out) {
    const std::size_t taken = m_converters->to_file.append(utf8, out);
    if (taken == utf8.size()) {
        if (m_encoding == TextEncoding::big5) m_wide_lines += line_breaks_in(utf8);
        return;
    }
    // Only Big5 lacks characters; UTF-16 has them all.
    const std::size_t len = std::max<std::size_t>(1, utf8_char_length(utf8.substr(taken, 4)));
    const Bytes one(utf8.substr(taken, len));
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(code_point_of(one)));
    const std::size_t line = m_wide_lines + line_breaks_in(utf8.substr(0, taken)) + 1;
    throw EncodingError(
        EncodingFailure::big5_no_character, "", "Big5",
        "Cannot save as Big5: line " + std::to_string(line) + ": Big5 has no \"" + one + "\" (" + code + ").")
        .at(line, one, code);
}

void TextEncoder::put(BytesView chunk, Bytes& out) {
    if (m_encoding == TextEncoding::gbk) {
        out.append(chunk);
        return;
    }
    if (!m_started) out.append(mark_of(m_encoding));
    m_started = true;
    Bytes utf8;
    Bytes& to = m_converters ? utf8 : out;
    std::size_t from = 0;
    // A character cut at the last chunk's end is finished byte by byte: at most three more.
    while (!m_pending.empty() && from < chunk.size()) {
        m_pending += chunk[from++];
        const std::size_t taken = convert(m_pending, false, to);
        m_taken += taken;
        m_pending.erase(0, taken);
    }
    if (m_pending.empty()) {
        const BytesView rest = chunk.substr(from);
        const std::size_t taken = convert(rest, false, to);
        m_taken += taken;
        m_pending = Bytes(rest.substr(taken));
    }
    if (m_converters) put_wide(utf8, out);
}

void TextEncoder::finish(Bytes& out) {
    if (m_encoding == TextEncoding::gbk) return;
    if (!m_started) out.append(mark_of(m_encoding));
    m_started = true;
    Bytes utf8;
    Bytes& to = m_converters ? utf8 : out;
    m_taken += convert(m_pending, true, to);
    m_pending.clear();
    if (m_converters) put_wide(utf8, out);
}

Bytes encode_text(BytesView text, TextEncoding encoding) {
    Bytes out;
    if (encoding == TextEncoding::gbk) return Bytes(text);
    // With the writer's 64 bytes of room past its guess: one byte short, and the growth to
    // that guess copies the text into twice the room.
    out.reserve(text.size() + text.size() / 2 + kUtf8Bom.size() + 64);
    try {
        TextEncoder encoder(encoding);
        encoder.put(text, out);
        encoder.finish(out);
        return out;
    } catch (const EncodingError&) {
        // A character of the escape range: written as itself, the UTF-8 text must still
        // read back as these bytes.
        if (encoding != TextEncoding::utf8 && encoding != TextEncoding::utf8_bom) throw;
    }
    out.assign(encoding == TextEncoding::utf8_bom ? kUtf8Bom : BytesView());
    const Bytes body = to_utf8(text, NoCharAs::escape);
    if (decode_text(Bytes(kUtf8Bom) + body, EncodingChoice::utf8, "").text != text)
        throw EncodingError(EncodingFailure::escape_beside_bytes, "", "",
                            "The text holds a character of U+F780-U+F7FF beside bytes that are no character, "
                            "which UTF-8 cannot tell apart; save it as GBK.");
    if (encoding == TextEncoding::utf8 && body.starts_with(kUtf8Bom)) out.assign(kUtf8Bom);
    return out + body;
}

}  // namespace kelpo

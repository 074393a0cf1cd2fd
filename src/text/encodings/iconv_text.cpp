/*
 * Turns whole UTF-16 or Big5 texts into UTF-8 through iconv and tells where a text fails. Both
 * conversions return nothing on success, or a Fault with the line and, where one is to blame, the
 * unit or bytes. UTF-16 is checked before iconv sees it, while Big5 is converted first and then
 * converted back for comparison. Each opens its own Iconv, whose append reports a failure only by
 * taking fewer bytes than it was given.
 */
#include "text/encodings/iconv_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "text/encodings/encoding.h"

namespace kelpo::iconv_text {

namespace {

iconv_t cd_of(void* p) { return static_cast<iconv_t>(p); }

std::string hex_bytes(BytesView b) {
    std::string out;
    // Room for a space, two digits and the closing zero.
    char buf[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", byte_at(b, i));
        out += buf;
    }
    return out;
}

}  // namespace

Iconv::Iconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {
    // Throwing here keeps the destructor from running, so iconv_close never gets the failed
    // handle.
    if (cd_of(m_cd) == reinterpret_cast<iconv_t>(-1))
        throw EncodingError(EncodingFailure::no_converter, "", std::string(from) + " to " + to,
                            std::string("no ") + from + " to " + to + " converter on this system");
}

Iconv::~Iconv() { ::iconv_close(cd_of(m_cd)); }

// Appends to out and returns how many bytes of in were converted. A smaller count is the offset
// where iconv stopped, at a bad or cut character; the output before it is kept.
std::size_t Iconv::append(BytesView in, Bytes& out) {
    ::iconv(cd_of(m_cd), nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    std::size_t used = out.size();
    out.resize(used + in.size() * 2 + 16);
    while (il > 0) {
        // Taken afresh on each round, since the resize below may move the buffer.
        char* op = out.data() + used;
        std::size_t ol = out.size() - used;
        const std::size_t r = ::iconv(cd_of(m_cd), &ip, &il, &op, &ol);
        used = static_cast<std::size_t>(op - out.data());
        if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        out.resize(out.size() + il * 2 + 16);
    }
    out.resize(used);
    return in.size() - il;
}

std::size_t line_of(BytesView text, std::size_t at) {
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::optional<Fault> utf16_to_utf8(BytesView units, bool little_endian, Bytes& utf8) {
    const auto unit = [&](std::size_t k) -> char16_t {
        const unsigned a = byte_at(units, 2 * k), b = byte_at(units, 2 * k + 1);
        return static_cast<char16_t>(little_endian ? b << 8 | a : a << 8 | b);
    };
    const std::size_t n = units.size() / 2;
    std::size_t line = 1;
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t u = unit(k);
        // CR LF counts once, at its LF; a lone CR counts as a break too.
        if (u == u'\n' || (u == u'\r' && (k + 1 == n || unit(k + 1) != u'\n'))) ++line;
        if (u == 0) return Fault{line, EncodingFailure::zero_character, "U+0000", {}};
        if (u < 0xD800 || u > 0xDFFF) continue;
        // A high and a low surrogate are stepped over together: D83D DE00 passes, DE00 alone is a
        // fault.
        if (u <= 0xDBFF && k + 1 < n && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
            ++k;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(u));
        return Fault{line, EncodingFailure::lone_surrogate, code, {}};
    }
    if (units.size() % 2) return Fault{line, EncodingFailure::odd_length, {}, {}};
    Iconv conv("UTF-8", little_endian ? "UTF-16LE" : "UTF-16BE");
    if (conv.append(units, utf8) != units.size()) return Fault{line, EncodingFailure::not_converted, {}, {}};
    return std::nullopt;
}

// utf8 must be empty on entry, because all of it is converted back and compared with big5.
std::optional<Fault> big5_to_utf8(BytesView big5, Bytes& utf8) {
    Iconv in("UTF-8", "BIG5");
    const std::size_t taken = in.append(big5, utf8);
    // The character at offset at: one byte, or a lead byte and its trail.
    const auto char_at = [&](std::size_t at) {
        // Walks from the line's start, since a byte alone does not show whether it is a lead or a
        // trail. For 41 A4 40 and offset 2 it returns offset 1, length 2.
        std::size_t start = big5.rfind('\n', at == 0 ? 0 : at - 1);
        start = start == BytesView::npos || at == 0 ? 0 : start + 1;
        std::size_t i = start;
        while (true) {
            const std::size_t len = byte_at(big5, i) >= 0x81 && i + 1 < big5.size() ? 2 : 1;
            if (i + len > at) return std::pair{i, len};
            i += len;
        }
    };
    if (taken != big5.size()) {
        const auto [at, len] = char_at(taken);
        return Fault{line_of(big5, at), EncodingFailure::not_big5, hex_bytes(big5.substr(at, len)), {}};
    }
    // A few Big5 characters are written twice; iconv writes one of the two back.
    Iconv out("BIG5", "UTF-8");
    Bytes back;
    out.append(utf8, back);
    if (back == big5) return std::nullopt;
    // The first difference may fall on a trail byte; char_at widens it to the whole character.
    const auto first = std::mismatch(big5.begin(), big5.end(), back.begin(), back.end());
    const auto [at, len] = char_at(static_cast<std::size_t>(first.first - big5.begin()));
    return Fault{line_of(big5, at), EncodingFailure::big5_other_form, hex_bytes(big5.substr(at, len)),
                 hex_bytes(BytesView(back).substr(at, len))};
}

}  // namespace kelpo::iconv_text

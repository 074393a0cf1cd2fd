/*
 * Turns typed text into a 32-bit integer or a row index, or nothing when it does not parse. One
 * scanner serves both integer functions, which differ only in accepting hexadecimal prefixes; the
 * row lookup accepts them too, so "$A" among ten rows gives 9.
 */
#include "text/bytes/integer_text.h"

namespace kelpo {

namespace {

int digit_value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // Letters yield 10 to 15, so base 10 turns them away here.
    return v < base ? v : -1;
}

std::optional<std::int32_t> parse_whole(BytesView text, bool hexadecimal_allowed) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    const BytesView rest = text.substr(i);
    if (hexadecimal_allowed && (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))) {
        base = 16;
        i += 1;
    } else if (hexadecimal_allowed && (rest.starts_with("0x") || rest.starts_with("0X"))) {
        base = 16;
        i += 2;
    }
    // Rejects empty text, a lone sign and a bare prefix such as "$".
    if (i == text.size()) return std::nullopt;
    // The magnitude stops growing once past 2^31, so long runs of digits cannot overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digit_value(text[i], base);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * base + d;
        if (magnitude > kLimit) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only +2^31 is left to refuse here; -2^31 still fits.
    if (value >= kLimit) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::int32_t> parse_int32(BytesView text) { return parse_whole(text, true); }

std::optional<std::int32_t> parse_decimal_int32(BytesView text) { return parse_whole(text, false); }

std::optional<RowIndex> row_of_line_number(BytesView text, RowIndex count) {
    const auto n = parse_int32(text);
    if (!n || *n > count) return std::nullopt;
    // Zero and negative numbers clamp to row 0; 7 gives 6.
    return *n <= 1 ? 0 : RowIndex{*n} - 1;
}

}  // namespace kelpo

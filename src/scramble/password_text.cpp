/*
 * Builds a password's number from its digits, left to right.
 */
#include "scramble/password_text.h"

namespace kelpo {

std::optional<std::int32_t> parse_password(BytesView text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value far from 64-bit overflow, however long the text.
        if (value > kMaxPassword) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace kelpo

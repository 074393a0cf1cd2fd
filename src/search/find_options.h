#pragma once
// The option set of the find and replace dialogs (13 flags, bit 0 first) and the byte classes
// that searching uses.

#include <cstdint>

namespace kelpo {

using FindOptions = std::uint16_t;

// Only frDown, frMatchCase, frReplaceAll and frWholeWord are read by the engine; the others
// travel between the component and its dialogs.
enum FindOption : FindOptions {
    frDown = 1u << 0,
    frFindNext = 1u << 1,
    frHideMatchCase = 1u << 2,
    frHideWholeWord = 1u << 3,
    frHideUpDown = 1u << 4,
    frMatchCase = 1u << 5,
    frDisableMatchCase = 1u << 6,
    frDisableUpDown = 1u << 7,
    frDisableWholeWord = 1u << 8,
    frReplace = 1u << 9,
    frReplaceAll = 1u << 10,
    frWholeWord = 1u << 11,
    frShowHelp = 1u << 12,
};

constexpr bool has_option(FindOptions options, FindOption flag) { return (options & flag) != 0; }

// "0"-"9", "A"-"Z", "a"-"z" and "_". A byte of a double-byte character never counts as one,
// whatever its value; callers check that separately.
constexpr bool is_word_byte(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// "a"-"z" to "A"-"Z"; every other byte stays.
constexpr unsigned char fold_ascii(unsigned char b) {
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32) : b;
}

}  // namespace kelpo

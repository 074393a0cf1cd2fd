#pragma once
// The generated GB18030 table (make_gb18030_table writes its definitions), read through
// gb18030.h; encoding.cpp looks up its two hot cases directly.

#include <cstddef>
#include <cstdint>

namespace kelpo::gb18030_data {

inline constexpr std::size_t kPairCount = 126 * 190;
inline constexpr std::size_t kBmpFourCount = 39420;

struct SupplementaryPair {
    std::uint32_t c;
    std::uint16_t pair;
};

// By pair_index: the character whose own form the pair is; 0: none.
extern const std::uint32_t kPairChar[kPairCount];
// By four_byte_index below kBmpFourCount: the BMP character whose own form it is; 0: none.
extern const std::uint16_t kBmpFourChar[kBmpFourCount];
// By BMP code point from 0x80: its own form, two bytes (below 0x10000) or four, big-endian;
// 0: none.
extern const std::uint32_t kBmpForm[0x10000];
// The characters past the BMP whose own form is a pair, by character; their four-byte
// forms are no character.
extern const std::size_t kSupplementaryPairCount;
extern const SupplementaryPair kSupplementaryPairs[];

}  // namespace kelpo::gb18030_data

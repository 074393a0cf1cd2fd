#pragma once
// GBK character structure: a lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or
// 0x80-0xFE is one double-byte character; every other byte stands alone.

#include <cstddef>

#include "text/bytes.h"

namespace kelpo {

constexpr bool is_gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool is_gbk_trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// Length (1 or 2) of the character starting at byte offset pos; pos must be inside text.
std::size_t gbk_char_length(BytesView text, std::size_t pos);

// Whether byte offset pos (0..size) starts a character when text is read from its start.
// O(pos); callers that walk a text keep their own position instead.
bool is_gbk_char_boundary(BytesView text, std::size_t pos);

// The longest prefix of text of at most max_bytes bytes that ends on a character boundary.
BytesView gbk_prefix(BytesView text, std::size_t max_bytes);

}  // namespace kelpo

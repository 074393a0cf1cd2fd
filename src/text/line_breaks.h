#pragma once

#include <cstddef>
#include <optional>

#include "text/bytes.h"

namespace kelpo {

// Line breaks as a file is read: CR LF stays, a lone CR or a lone LF becomes CR LF, except an
// LF directly followed by CR LF, which stays a byte of its row (a scrambled row's length
// marker 10 must survive a save and a reload). A GBK
// lead byte (0x81-0xFE) takes the next byte with it unexamined, except when that byte is CR,
// LF or missing: then the lead byte stands alone and the break still counts. Returns the
// input itself when nothing had to change. O(n).
Bytes normalize_line_breaks(Bytes text);

// Offset of the first zero byte, if any.
std::optional<std::size_t> find_zero_byte(BytesView text);

}  // namespace kelpo

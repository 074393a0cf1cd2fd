#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo {

// Line breaks as a file is read: CR LF stays, a lone CR or a lone LF becomes CR LF, except an
// LF directly followed by CR LF, which stays a byte of its row (a scrambled row's length
// marker 10 must survive a save and a reload). A GBK lead byte (0x81-0xFE) takes the next
// byte with it unexamined, except when that byte is CR, LF or missing: then the lead byte
// stands alone and the break still counts. Since a lead byte never takes a CR or LF, the
// breaks are where the CR and LF bytes alone put them. Returns the input itself when nothing
// had to change, and grows it in place when its capacity has room for the added bytes (a
// reader that reserves some room spares a second buffer). O(n).
Bytes normalize_line_breaks(Bytes text);

// A break of a text as it is read, before normalising: at offset `at`, `length` bytes (2 for
// CR LF, 1 for a lone CR or LF, which normalising turns into CR LF). Every byte between two
// breaks belongs to a row as it stands, so a row of the normalised text is one span of the
// unnormalised bytes.
struct RawBreak {
    std::size_t at;
    std::size_t length;
};

// The first break at or after from; at == text.size() and length 0 when there is none.
// Scans a word of bytes at a time.
RawBreak next_raw_break(BytesView text, std::size_t from);

// Offset of the first byte a or b at or after from, or text.size(); a word at a time.
std::size_t find_either(BytesView text, std::size_t from, char a, char b);

// Offset of the first CR or LF byte at or after from, or text.size().
inline std::size_t find_cr_or_lf(BytesView text, std::size_t from) {
    return find_either(text, from, '\r', '\n');
}

// Where the rows of a text under 4 GiB start when they are cut at CR LF only: 0, then the
// offset just past every CR LF. Sixteen bytes at a time where the machine can.
std::vector<std::uint32_t> crlf_row_starts(BytesView text);
// How many CR LF the text holds: crlf_row_starts(text).size() - 1, without the table.
std::size_t crlf_count(BytesView text);

// Offset of the first zero byte, if any.
std::optional<std::size_t> find_zero_byte(BytesView text);

}  // namespace kelpo

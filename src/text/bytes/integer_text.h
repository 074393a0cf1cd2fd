#pragma once

#include <cstdint>
#include <optional>

#include "text/bytes/bytes.h"
#include "text/bytes/line_list.h"

namespace kelpo {

// A whole number as a person types it: leading spaces, then an optional '+' or '-', then
// decimal digits, or hexadecimal digits (either case) after "$", "x", "X", "0x" or "0X".
// Nothing may follow the digits, not even a space. The signed value must fit 32 bits, so
// "-2147483648" and "-$80000000" are numbers and "$80000000" is not. Nothing otherwise.
std::optional<std::int32_t> parse_int32(BytesView text);

// The same in decimal only: leading spaces, an optional sign, decimal digits; "$3" and "0x3"
// are no numbers here.
std::optional<std::int32_t> parse_decimal_int32(BytesView text);

// The row, counting from 0, that the line number typed as text names among count rows:
// 1 and everything below it name row 0 (also when there are no rows); nothing when the
// text is not a whole number or the number is greater than count.
std::optional<RowIndex> row_of_line_number(BytesView text, RowIndex count);

}  // namespace kelpo

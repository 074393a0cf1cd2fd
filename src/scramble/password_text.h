#pragma once

#include <cstdint>
#include <optional>

#include "text/bytes/bytes.h"

namespace kelpo {

// The largest password nine digits allow.
inline constexpr std::int32_t kMaxPassword = 999999999;

// A password typed as text: ASCII digits only (leading zeros allowed), value 1 to
// kMaxPassword. Anything else, the empty text included, gives none.
std::optional<std::int32_t> parse_password(BytesView text);

}  // namespace kelpo

#pragma once
// Text typed on the command line (UTF-8, the terminal's encoding) as the editor's GBK bytes.

#include <string>
#include <string_view>

#include "text/bytes.h"

namespace kelpo::cli {

// utf8 as GBK: ASCII stays, every other character becomes its two-byte GB18030 form (€ is
// A2 E3). A byte sequence that is not UTF-8, or a character without a two-byte form, is a
// usage error naming `what` and the character.
Bytes gbk_from_terminal(std::string_view utf8, const std::string& what);

}  // namespace kelpo::cli

#pragma once
// Text typed on the command line (UTF-8, the terminal's encoding) as the editor's GBK bytes.

#include <exception>
#include <string>
#include <string_view>

#include "text/bytes/bytes.h"

namespace kelpo::cli {

// utf8 as GBK: ASCII stays, every other character becomes its two-byte GB18030 form (€ is
// A2 E3). A byte sequence that is not UTF-8, or a character without a two-byte form, is a
// usage error naming the option and the character.
Bytes gbk_from_terminal(std::string_view utf8, const std::string& option);

// Whether the locale variables (LC_ALL, LC_MESSAGES or LANG, the first set) name Chinese.
bool chinese_terminal();
// english, or chinese under a Chinese locale.
std::string in_terminal_language(const std::string& english, const std::string& chinese);

// What a library error says on standard error: English, or Chinese when the locale is
// Chinese (LC_ALL, LC_MESSAGES or LANG).
std::string error_text(const std::exception& e);

}  // namespace kelpo::cli

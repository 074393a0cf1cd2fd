#pragma once
// The page's text area holds characters, the document bytes. A byte that is no character (a
// lone lead byte, 0x80, 0xFF, a pair or form without a character to show, an LF kept in its
// row, a control byte) is the private-use character U+F700 + byte, which the page's font
// draws as a framed box with the byte's hex value, so it survives edits elsewhere.

#include <string>
#include <string_view>

#include "text/bytes/bytes.h"

namespace kelpo::web {

// bytes as the text area shows them: CR LF as "\n", characters as themselves, every other
// byte as its escape. from_display(to_display(b)) == b for every b without a zero byte.
std::u16string to_display(BytesView bytes);

// Text from the text area as document bytes: "\n" (and "\r\n") as CR LF, an escape as its
// byte (a zero byte dropped: it never enters the text), a character GBK has as its pair, one
// it lacks as its four-byte GB18030 form, a lone surrogate as '?'.
Bytes from_display(std::u16string_view text);

// A message of the libraries (GBK, lines ending in LF CR or CR LF) as UTF-8 with "\n".
std::string message_text(BytesView gbk);

}  // namespace kelpo::web

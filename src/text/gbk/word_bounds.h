#pragma once
// Where a word ends and starts for the word keys (Ctrl+Left/Right, Ctrl+Backspace/Delete)
// and a double-click:
// runs of one kind of character, so the keys stop at punctuation and where hanzi, letters
// and digits meet.
//
// The text is read forward from a character boundary at offset 0, characters as the editor
// takes them (gb18030_char_length), CR LF as one.

#include <cstddef>
#include <utility>

#include "text/bytes/bytes.h"

namespace kelpo {

enum class WordKind {
    blank,        // space, tab, the ideographic space A1A1
    letter,       // ASCII letters and '_', full-width letters, kana, Greek, Cyrillic, pinyin
    digit,        // ASCII and full-width digits
    hanzi,        // two-byte ideographs and every four-byte character
    punctuation,  // ASCII and two-byte punctuation and symbols
    other_byte,   // a byte that is no character, a control byte, a lone CR or LF
    line_break,   // CR LF
};

// The kind of the character of length bytes at pos.
WordKind word_kind(BytesView text, std::size_t pos, std::size_t length);

// The end of the word at pos (a boundary): past the run of pos's kind and the blanks after
// it; a line break is a word of its own. text.size() when pos is there.
std::size_t word_end(BytesView text, std::size_t pos);

// The start of the word before pos (a boundary): back past the blanks before pos, then the
// run of the kind before them; a line break is a word of its own, and so are the blanks
// that start a line. 0 when pos is.
std::size_t word_start(BytesView text, std::size_t pos);

// The run of one kind that holds the character at pos (a boundary before text.size()), as
// [first, second): what a double-click selects. A line break is a run of its own.
std::pair<std::size_t, std::size_t> word_at(BytesView text, std::size_t pos);

}  // namespace kelpo

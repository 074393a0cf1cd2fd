/*
 * Sorts characters into kinds and finds the edges of runs of one kind. Forward searches step with
 * char_length from pos. Backward ones first list every boundary from offset 0, because a trail
 * byte can look like a lead byte or an ASCII letter, so characters cannot be told apart reading
 * backward. That costs time and memory in proportion to pos.
 */
#include "text/gbk/word_bounds.h"

#include <vector>

#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

std::size_t char_length(BytesView text, std::size_t pos) {
    if (byte_at(text, pos) == '\r' && pos + 1 < text.size() && byte_at(text, pos + 1) == '\n') return 2;
    return gb18030_char_length(text, pos);
}

bool ascii_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_'; }

WordKind ascii_kind(unsigned char b) {
    if (b == ' ' || b == '\t') return WordKind::blank;
    if (b >= '0' && b <= '9') return WordKind::digit;
    if (ascii_letter(b)) return WordKind::letter;
    if (b < 0x20 || b >= 0x7F) return WordKind::other_byte;
    return WordKind::punctuation;
}

// GBK's two-byte characters by region: A1-A9 the symbols of GB2312 (A3 full-width ASCII,
// A4-A5 kana, A6 Greek, A7 Cyrillic, A8 pinyin and bopomofo), A840-A9A0 more symbols, the
// rest ideographs.
WordKind pair_kind(unsigned char lead, unsigned char trail) {
    if (lead == 0xA1) return trail == 0xA1 ? WordKind::blank : WordKind::punctuation;
    // Full-width ASCII lies 0x80 above plain ASCII: A3 B1 becomes 0x31, a digit, and A3 C1 becomes
    // 0x41, a letter.
    if (lead == 0xA3 && trail >= 0xA1) return ascii_kind(static_cast<unsigned char>(trail - 0x80));
    if (lead >= 0xA4 && lead <= 0xA7) return WordKind::letter;
    if (lead == 0xA8) return trail >= 0xA1 && trail <= 0xE9 ? WordKind::letter : WordKind::punctuation;
    if (lead == 0xA2 || lead == 0xA9) return WordKind::punctuation;
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) return WordKind::other_byte;  // user-defined
    if (lead >= 0xF8 && trail >= 0xA1) return WordKind::other_byte;                  // user-defined
    return WordKind::hanzi;
}

// The boundaries of text from 0 up to pos, in order, pos included.
std::vector<std::size_t> boundaries_to(BytesView text, std::size_t pos) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < pos; i += char_length(text, i)) out.push_back(i);
    // pos is added even when the walk steps past it, so a pos inside a character leaves a last
    // piece shorter than that character.
    out.push_back(pos);
    return out;
}

}  // namespace

WordKind word_kind(BytesView text, std::size_t pos, std::size_t length) {
    const unsigned char b = byte_at(text, pos);
    // CR is no lead byte, so length 2 here means CR LF; a lone CR has length 1 and goes to
    // ascii_kind.
    if (length == 2 && b == '\r') return WordKind::line_break;
    if (length == 2) return pair_kind(b, byte_at(text, pos + 1));
    if (length == 4) return WordKind::hanzi;
    return ascii_kind(b);
}

std::size_t word_end(BytesView text, std::size_t pos) {
    const std::size_t n = text.size();
    if (pos >= n) return n;
    std::size_t len = char_length(text, pos);
    const WordKind k = word_kind(text, pos, len);
    if (k == WordKind::line_break) return pos + len;
    std::size_t at = pos;
    // From 0 in "ab  cd" this loop stops at 2 and the next at 4, where cd starts. Each condition
    // measures len before the body adds it.
    if (k != WordKind::blank)
        while (at < n && word_kind(text, at, len = char_length(text, at)) == k) at += len;
    while (at < n && word_kind(text, at, len = char_length(text, at)) == WordKind::blank) at += len;
    return at;
}

std::size_t word_start(BytesView text, std::size_t pos) {
    if (pos == 0) return 0;
    const std::vector<std::size_t> b = boundaries_to(text, pos);
    std::size_t i = b.size() - 1;  // b[i] == pos
    const auto kind = [&](std::size_t j) { return word_kind(text, b[j], b[j + 1] - b[j]); };
    const std::size_t after_blanks = i;
    while (i > 0 && kind(i - 1) == WordKind::blank) --i;
    if (i == 0) return 0;
    // For CR LF and two spaces with pos 4, i stops at 1 and the result is 2; a second call from 2
    // finds no blanks and returns 0.
    const WordKind k = kind(i - 1);
    // Blanks at a line's start are a word; the break before them another.
    if (k == WordKind::line_break) return i < after_blanks ? b[i] : b[i - 1];
    while (i > 0 && kind(i - 1) == k) --i;
    return b[i];
}

std::pair<std::size_t, std::size_t> word_at(BytesView text, std::size_t pos) {
    const std::size_t n = text.size();
    if (pos >= n) return {n, n};
    const std::vector<std::size_t> b = boundaries_to(text, pos);
    const auto kind_at = [&](std::size_t at) { return word_kind(text, at, char_length(text, at)); };
    const WordKind k = kind_at(pos);
    // Unlike word_end, the run takes in no blanks after a word: in "ab cd", pos 1 gives 0 to 2.
    std::size_t to = pos + char_length(text, pos);
    if (k == WordKind::line_break) return {pos, to};
    while (to < n && kind_at(to) == k) to += char_length(text, to);
    std::size_t i = b.size() - 1;  // b[i] == pos
    while (i > 0 && kind_at(b[i - 1]) == k) --i;
    return {b[i], to};
}

}  // namespace kelpo

/*
 * Walks GBK text from its start, one gbk_char_length step at a time, to find character boundaries.
 */
#include "text/gbk/gbk.h"

namespace kelpo {

std::size_t gbk_char_length(BytesView text, std::size_t pos) {
    if (pos + 1 < text.size() && is_gbk_lead(byte_at(text, pos)) && is_gbk_trail(byte_at(text, pos + 1)))
        return 2;
    return 1;
}

bool is_gbk_char_boundary(BytesView text, std::size_t pos) {
    std::size_t i = 0;
    while (i < pos) i += gbk_char_length(text, i);
    // The walk steps over a pos inside a pair: with B0 A1 and pos 1, i ends at 2.
    return i == pos;
}

BytesView gbk_prefix(BytesView text, std::size_t max_bytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = gbk_char_length(text, i);
        if (i + n > max_bytes) break;
        i += n;
    }
    return text.substr(0, i);
}

}  // namespace kelpo

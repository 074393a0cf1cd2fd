#include "search/search.h"

#include <algorithm>
#include <array>

#include "search/scan.h"
#include "text/gbk/gbk.h"

namespace kelpo {

using search_detail::Matcher;

BytesView cut_dialog_text(BytesView text) { return gbk_prefix(text, kMaxDialogText); }

Bytes fold_case(BytesView text) {
    Bytes out(text);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = gbk_char_length(text, i);
        if (n == 1) out[i] = static_cast<char>(fold_ascii(byte_at(text, i)));
        i += n;
    }
    return out;
}

BoundaryIndex::BoundaryIndex(BytesView text, std::size_t stride) : m_stride(stride == 0 ? 1 : stride) {
    m_marks.reserve(text.size() / m_stride + 1);
    const std::size_t n = text.size();
    // A byte pairs with the next when it is a lead byte and the next a trail byte: looked up
    // in tables, without branches, where this walks the characters of the text.
    static const auto tables = [] {
        std::array<std::array<unsigned char, 256>, 2> t{};
        for (int b = 0; b < 256; ++b) {
            t[0][b] = is_gbk_lead(static_cast<unsigned char>(b));
            t[1][b] = is_gbk_trail(static_cast<unsigned char>(b));
        }
        return t;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    for (std::size_t k = 0; k * m_stride <= n; ++k) {
        const std::size_t target = k * m_stride;
        // The byte after one that is no lead byte starts a character (that byte stands alone
        // or ends a pair), so the walk may start again from the last such byte near target.
        for (std::size_t j = target; j > i && j + 64 > target; --j)
            if (!tables[0][p[j - 1]]) {
                i = j;
                break;
            }
        const std::size_t fast_end = std::min(target, n > 0 ? n - 1 : 0);
        while (i < fast_end) i += 1 + (tables[0][p[i]] & tables[1][p[i + 1]]);
        while (i < target) ++i;  // the last byte stands alone
        m_marks.push_back(i);
    }
}

std::size_t BoundaryIndex::floor(std::size_t q) const {
    std::size_t k = std::min(q / m_stride, m_marks.size() - 1);
    while (k > 0 && m_marks[k] > q) --k;
    return m_marks[k];
}

std::size_t pos_forward(BytesView text, BytesView pattern, std::size_t from, FindOptions options,
                        const BoundaryIndex* known) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const auto found =
        search_detail::run_down(matcher, text, from, {}, has_option(options, frWholeWord), 1, known);
    return found.empty() ? npos : found.front();
}

std::size_t pos_backward(BytesView text, BytesView pattern, std::size_t end, FindOptions options,
                         const BoundaryIndex* known) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const auto found =
        search_detail::run_up(matcher, text, end, {}, has_option(options, frWholeWord), 1, 256, known);
    return found.empty() ? npos : found.front();
}

Bytes apply_edit(BytesView text, const TextEdit& edit) {
    Bytes out;
    out.reserve(text.size() - edit.length + edit.bytes.size());
    out.append(text.substr(0, edit.start));
    out.append(edit.bytes);
    out.append(text.substr(edit.start + edit.length));
    return out;
}

ReplaceRunResult replace_run(BytesView text, BytesView pattern, BytesView replacement, std::size_t bound,
                             FindOptions options, std::size_t max_count) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const bool whole_word = has_option(options, frWholeWord);
    const bool down = has_option(options, frDown);
    auto found = down ? search_detail::run_down(matcher, text, bound, replacement, whole_word, max_count)
                      : search_detail::run_up(matcher, text, bound, replacement, whole_word, max_count);
    ReplaceRunResult result;
    result.count = found.size();
    if (found.empty()) return result;
    if (!down) std::reverse(found.begin(), found.end());
    const std::size_t m = pattern.size();
    TextEdit& edit = result.edit;
    edit.start = found.front();
    edit.length = found.back() + m - edit.start;
    edit.bytes.reserve(edit.length - found.size() * m + found.size() * replacement.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) edit.bytes.append(text.substr(found[i - 1] + m, found[i] - found[i - 1] - m));
        edit.bytes.append(replacement);
    }
    // Down, the last one found is the rightmost; up, the leftmost, before every other edit.
    result.last_start = down ? edit.start + edit.bytes.size() - replacement.size() : edit.start;
    return result;
}

}  // namespace kelpo

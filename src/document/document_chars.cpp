// Character boundaries: from the last byte that is no lead byte, with a scan forward through
// runs of lead bytes and digits where a four-byte form may hide the restart.
#include <algorithm>
#include <stdexcept>

#include "document/document.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

// Bytes read at once by a scan, and the distance between the marks a scan leaves behind.
constexpr std::size_t kScanChunk = 64 * 1024;
constexpr std::size_t kMarkGap = 256;

// Neither a lead byte nor a digit: whatever came before, a character ends with this byte.
bool restarts_after(unsigned char b) { return !is_gbk_lead(b) && !is_gb18030_digit(b); }

}  // namespace

bool Document::char_form_at(std::size_t i) const {
    if (i + 4 > size()) return false;
    const char four[4] = {static_cast<char>(m_table.at(i)), static_cast<char>(m_table.at(i + 1)),
                          static_cast<char>(m_table.at(i + 2)), static_cast<char>(m_table.at(i + 3))};
    return is_gb18030_char(BytesView(four, 4), 0);
}

std::size_t Document::char_length_at(std::size_t c) const {
    if (c + 1 >= size()) return 1;
    const unsigned char a = m_table.at(c), b = m_table.at(c + 1);
    if (a == '\r' && b == '\n') return 2;
    if (!is_gbk_lead(a)) return 1;
    if (is_gbk_trail(b)) return 2;
    return is_gb18030_digit(b) && char_form_at(c) ? 4 : 1;
}

std::size_t Document::char_start(std::size_t offset) const {
    if (offset > size()) throw std::out_of_range("offset past the text");
    if (offset == 0 || offset == size()) return offset;
    // A byte that is no lead byte ends a character, except a digit second in a four-byte form:
    // that one has a lead and a digit after it, so it is second only when offset lies within
    // two bytes after it and the lead before it starts a form.
    const std::size_t last = m_table.last_non_lead_before(offset);
    if (last == kNoOffset) return start_in_lead_run(0, offset);
    if (offset < last + 3 && last > 0 && is_gb18030_digit(m_table.at(last)) &&
        is_gbk_lead(m_table.at(last - 1)) && char_form_at(last - 1))
        return scanned_char_start(offset, last - 1);
    return start_in_lead_run(last + 1, offset);
}

// run_start is a boundary and every byte from it to offset a lead byte: every second one
// starts a character, a pair with the byte after it when that is a trail byte, a four-byte
// form when the form is a character.
std::size_t Document::start_in_lead_run(std::size_t run_start, std::size_t offset) const {
    const unsigned char here = m_table.at(offset);
    if ((offset - run_start) % 2 == 1) {
        const std::size_t c = offset - 1;
        return is_gbk_trail(here) || (is_gb18030_digit(here) && char_form_at(c)) ? c : offset;
    }
    return here == '\n' && m_table.at(offset - 1) == '\r' ? offset - 1 : offset;
}

// Whether the lead at before starts a form depends on the characters before it: they are read
// forward from the last mark or restarting byte before it. A long scan leaves marks behind.
std::size_t Document::scanned_char_start(std::size_t offset, std::size_t before) const {
    const auto after_mark = std::upper_bound(m_marks.begin(), m_marks.end(), before);
    const std::size_t mark = after_mark == m_marks.begin() ? 0 : *(after_mark - 1);
    std::size_t c = mark;
    // Backwards in growing steps: the restart is mostly a few characters away.
    for (std::size_t end = before, step = 64; end > mark; step = std::min(step * 4, kScanChunk)) {
        const std::size_t begin = end - std::min(end - mark, step);
        const Bytes chunk = read({begin, end});
        const auto it = std::find_if(chunk.rbegin(), chunk.rend(),
                                     [](char b) { return restarts_after(static_cast<unsigned char>(b)); });
        if (it != chunk.rend()) {
            c = begin + static_cast<std::size_t>(chunk.rend() - it);
            break;
        }
        end = begin;
    }
    std::vector<std::size_t> found;
    std::size_t next_mark = c + kMarkGap;
    for (;;) {
        // Three bytes more than the characters that start in it, so each of them is whole.
        const Bytes chunk = read({c, std::min({size(), c + kScanChunk + 3, offset + 4})});
        std::size_t i = 0;
        while (i < kScanChunk && i < chunk.size()) {
            const std::size_t len = chunk[i] == '\r' && i + 1 < chunk.size() && chunk[i + 1] == '\n'
                                        ? 2
                                        : gb18030_char_length(chunk, i);
            if (c + i + len > offset) {
                if (!found.empty()) {
                    m_marks.insert(m_marks.end(), found.begin(), found.end());
                    std::sort(m_marks.begin(), m_marks.end());
                    m_marks.erase(std::unique(m_marks.begin(), m_marks.end()), m_marks.end());
                }
                return c + i;
            }
            i += len;
            if (c + i >= next_mark) {
                found.push_back(c + i);
                next_mark = c + i + kMarkGap;
            }
        }
        c += i;
    }
}

void Document::forget_marks_from(std::size_t start) {
    // A boundary depends on the bytes up to two after it: those from start on may have changed.
    const std::size_t keep_below = start < 2 ? 0 : start - 2;
    m_marks.erase(std::lower_bound(m_marks.begin(), m_marks.end(), keep_below), m_marks.end());
}

std::size_t Document::next_char(std::size_t offset) const {
    if (offset >= size()) {
        if (offset > size()) throw std::out_of_range("offset past the text");
        return size();
    }
    const std::size_t c = char_start(offset);
    return c + char_length_at(c);
}

std::size_t Document::prev_char(std::size_t offset) const {
    const std::size_t c = char_start(offset);
    if (c < offset || c == 0) return c;
    return char_start(c - 1);
}

}  // namespace kelpo

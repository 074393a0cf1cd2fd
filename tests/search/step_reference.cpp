/*
 * Answers its questions from a plain parse of the whole text: char_starts marks where characters
 * begin, Search tests one offset against the match rules, and the two position functions try
 * offsets in turn inside a window. do_find and do_replace both go through prepare_search, which
 * picks the window from the last search and the selection and leaves match_pos counted from the
 * window's start. They turn that into a whole-text offset and move the selection, from which the
 * next search of the same string goes on.
 */
#include "step_reference.h"

namespace kelpo::reference {
namespace {

bool lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
bool word(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}
unsigned char at(BytesView s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Lower-case letters that start a character become upper case.
Bytes folded(BytesView s) {
    // A trail byte may itself lie in a to z, so only bytes that start a character are folded: in
    // D6 61 the 61 stays as it is.
    const auto starts = char_starts(s);
    Bytes out(s);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (starts[i] && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
    return out;
}

// The text and pattern as one search compares them.
struct Search {
    Search(BytesView searched, BytesView pattern, FindOptions find_options)
        : text(searched),
          options(find_options),
          starts(char_starts(searched)),
          t((find_options & frMatchCase) ? Bytes(searched) : folded(searched)),
          pat((find_options & frMatchCase) ? Bytes(pattern) : folded(pattern)) {}

    // Whether the occurrence at whole-text offset p is a match.
    bool acceptable(std::size_t p) const {
        const std::size_t m = pat.size();
        if (m == 0 || p + m > text.size()) return false;
        // Both ends must fall between characters: in D6 D0 CE C4 the bytes D0 CE at 1 are refused,
        // since 1 is inside a character. starts has an entry for the text's end, so a match may
        // finish there.
        if (!starts[p] || !starts[p + m]) return false;
        if (t.compare(p, m, pat) != 0) return false;
        if (options & frWholeWord) {
            // A letter before the match that is the trail of a double-byte character is no word
            // neighbour. The byte after needs no such test, as p + m is known to start a
            // character.
            if (p > 0 && word(at(text, p - 1)) && starts[p - 1]) return false;
            if (p + m < text.size() && word(at(text, p + m))) return false;
        }
        return true;
    }

    BytesView text;
    FindOptions options;
    std::vector<bool> starts;
    Bytes t, pat;
};

}  // namespace

std::vector<bool> char_starts(BytesView text) {
    std::vector<bool> starts(text.size() + 1, false);
    std::size_t i = 0;
    while (i < text.size()) {
        starts[i] = true;
        i += (i + 1 < text.size() && lead(at(text, i)) && trail(at(text, i + 1))) ? 2 : 1;
    }
    starts[text.size()] = true;
    return starts;
}

std::size_t pos_forward(BytesView text, std::size_t begin, std::size_t end, BytesView pattern,
                        FindOptions options) {
    const std::size_t m = pattern.size();
    const Search search(text, pattern, options);
    for (std::size_t p = begin; m > 0 && p + m <= end; ++p)
        if (search.acceptable(p)) return p - begin + 1;
    return 0;
}

std::size_t pos_backward(BytesView text, std::size_t begin, std::size_t end, BytesView pattern,
                         FindOptions options) {
    const std::size_t m = pattern.size();
    if (m == 0 || end - begin < m) return 0;
    const Search search(text, pattern, options);
    // The test comes before the decrement, so begin itself is tried last and nothing below it: for
    // begin 0, end 5 and m 2 the offsets are 3, 2, 1, 0.
    for (std::size_t p = end - m + 1; p-- > begin;)
        if (search.acceptable(p)) return p - begin + 1;
    return 0;
}

void prepare_search(Component& c, const Dialog& d, const Editor& e) {
    SearchState& s = c.state;
    Bytes find = d.find_text;
    if (find.size() > 255) {
        // The dialog holds at most 255 bytes and never half a character.
        const auto starts = char_starts(find);
        std::size_t k = 255;
        while (!starts[k]) --k;
        find.resize(k);
    }
    // A new string searches the whole text; the same one goes on from the selection, after its end
    // going down and before its start going up. replace_all is taken from the dialog only with a
    // new string, so a repeat keeps the earlier value.
    if (s.search_string != find) {
        s.match_pos = -1;
        s.start_pos = -1;
        s.search_string = find;
        s.replace_all = d.options & frReplaceAll;
    } else {
        s.start_pos = static_cast<std::int64_t>(e.selection.start);
        if (d.options & frDown) s.start_pos += static_cast<std::int64_t>(e.selection.size());
    }
    const std::size_t n = e.text.size();
    std::size_t begin = 0, end = n;
    if (s.start_pos >= 0) {
        if (d.options & frDown) begin = static_cast<std::size_t>(s.start_pos);
        else end = static_cast<std::size_t>(s.start_pos);
    }
    const std::size_t pos = (d.options & frDown)
                                ? pos_forward(e.text, begin, end, s.search_string, d.options)
                                : pos_backward(e.text, begin, end, s.search_string, d.options);
    s.match_pos = static_cast<std::int64_t>(pos) - 1;
}

namespace {

Bytes fill(const char* format, const Bytes& s, std::int64_t n = 0) {
    Bytes out = format;
    const auto d = out.find("%d");
    if (d != Bytes::npos) out.replace(d, 2, std::to_string(n));
    out.replace(out.find("%s"), 2, s);
    return out;
}

Bytes nothing_found(const SearchState& s) {
    return fill(s.start_pos >= 0 ? "No more instances of \"%s\" found." : "Search string \"%s\" not found.",
                s.search_string);
}

}  // namespace

void do_find(Component& c, const Dialog& d, Editor& e) {
    SearchState& s = c.state;
    s.last_was_replace = false;
    prepare_search(c, d, e);
    if (s.match_pos >= 0) {
        // Only a downward window begins at start_pos; an upward one begins at 0. With start_pos 10
        // and a match at 12 the position is 3, match_pos is 2, and the sum is 12.
        if (s.start_pos >= 0 && (d.options & frDown)) s.match_pos += s.start_pos;
        e.selection = ByteRange::at(static_cast<std::size_t>(s.match_pos), s.search_string.size());
    } else {
        c.boxes.push_back({"Search Results", nothing_found(s)});
    }
}

void do_replace(Component& c, const Dialog& d, Editor& e) {
    SearchState& s = c.state;
    s.last_was_replace = true;
    const std::int64_t c0 = s.replace_count;
    for (;;) {
        prepare_search(c, d, e);
        if (s.match_pos < 0) break;
        if (s.start_pos >= 0 && (d.options & frDown)) s.match_pos += s.start_pos;
        const auto m = static_cast<std::size_t>(s.match_pos);
        e.selection = ByteRange::at(m, s.search_string.size());
        bool replace = true;
        if (c.prompt_replace) {
            const ReplaceAnswer answer = c.ask();
            replace = answer != ReplaceAnswer::No;
            if (answer == ReplaceAnswer::YesToAll) {
                c.prompt_replace = false;
                s.replace_all = true;
            }
        }
        if (replace) {
            e.text.replace(e.selection.start, e.selection.size(), d.replace_text);
            ++s.replace_count;
            // With the replacement selected, the next search starts beyond it, so the loop ends
            // even when the replacement contains the search string.
            e.selection = ByteRange::at(m, d.replace_text.size());
        }
        if (!s.replace_all) return;
    }
    // Reached only when a search has found nothing, as a single replace returns from inside the
    // loop. The count box also needs the count to have been 0 on entry.
    if (s.replace_count == 0 || !s.replace_all) c.boxes.push_back({"Replace Results", nothing_found(s)});
    else if (c.show_replace_count && c0 == 0)
        c.boxes.push_back(
            {"Replace Results", fill("Replaced %d instances of \"%s\".", s.search_string, s.replace_count)});
}

}  // namespace kelpo::reference

#pragma once
// Byte offsets into a text, as the document, the view, the search and the editor's adapter all
// pass them. Two kinds, because they mean different things: a range is a span of bytes with no
// direction (what to read, replace or select); a selection is what the user made, with a caret
// end that moves and an anchor end that stays, which undo must give back the way it was.

#include <algorithm>
#include <cstddef>

namespace kelpo {

// The bytes [start, end); start <= end.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    // The range of length bytes from start.
    static constexpr ByteRange at(std::size_t start, std::size_t length) { return {start, start + length}; }
    constexpr std::size_t size() const { return end - start; }
    constexpr bool empty() const { return start == end; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A selection in byte offsets; caret is where the cursor stands, anchor the other end.
struct Selection {
    std::size_t anchor = 0;
    std::size_t caret = 0;

    // The bytes it covers, whichever way it was made.
    constexpr ByteRange range() const { return {std::min(anchor, caret), std::max(anchor, caret)}; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

}  // namespace kelpo

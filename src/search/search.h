#pragma once
// Find and replace over a document's bytes (GBK). Offsets are 0-based byte offsets into the
// whole text; npos means no match.
//
// A match starts on a character boundary of the text and does not end inside a character.
// Without frMatchCase, single-byte ASCII letters compare with their case folded; the trail
// byte of a double-byte character is always compared exactly. With frWholeWord, the byte
// before a match (in the whole text) must be the start of the text or not a single-byte word
// character, and the byte after it the end of the text or not a word byte. Occurrences that
// overlap a rejected one are still considered.

#include <cstddef>
#include <vector>

#include "search/find_options.h"
#include "text/bytes/bytes.h"

namespace kelpo {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// Longest find or replacement text a dialog holds.
inline constexpr std::size_t kMaxDialogText = 255;

// text cut to at most 255 bytes without splitting a character.
BytesView cut_dialog_text(BytesView text);

// The single-byte ASCII letters of text, as its characters stand, turned to upper case; the
// bytes of double-byte characters stay (D6 61 stays, 61 D6 D0 becomes 41 D6 D0).
Bytes fold_case(BytesView text);

// Character boundaries of one text found ahead in one pass: the first boundary at or after
// every stride-th byte. Without them a search parses back from where it starts to the start
// of the run of lead-range bytes there, which in a text of hanzi alone is the whole text; a
// caller that runs many searches over the same text passes them to keep each one short.
class BoundaryIndex {
public:
    explicit BoundaryIndex(BytesView text, std::size_t stride = 1024);
    // A boundary at or before q, at most one stride before it.
    std::size_t floor(std::size_t q) const;

private:
    std::size_t m_stride;
    std::vector<std::size_t> m_marks;  // m_marks[k]: the first boundary at or after k * stride
};

// PosForward: the first match that starts at or after `from`. An empty pattern is never found.
// known, when given, holds the boundaries of this very text.
std::size_t pos_forward(BytesView text, BytesView pattern, std::size_t from, FindOptions options,
                        const BoundaryIndex* known = nullptr);

// PosBackward: the last match that ends at or before `end`.
std::size_t pos_backward(BytesView text, BytesView pattern, std::size_t end, FindOptions options,
                         const BoundaryIndex* known = nullptr);

// Replaces text[start, start + length) by bytes.
struct TextEdit {
    std::size_t start = 0;
    std::size_t length = 0;
    Bytes bytes;
};

Bytes apply_edit(BytesView text, const TextEdit& edit);

struct ReplaceRunResult {
    std::size_t count = 0;
    TextEdit edit;               // covers every replaced match; empty when count is 0
    std::size_t last_start = 0;  // offset of the last inserted text in the edited text
    // From a text read in slices instead of edit: the same change as edits that copy no byte
    // far from a match, ascending, in offsets of the text read.
    std::vector<TextEdit> edits;
};

// The result of replacing, one after the other, up to max_count matches the way a
// step-by-step run does: with frDown from `bound` toward the end, each next search starting
// after the inserted text; without it ending at or before `bound`, each next one ending at or
// before the start of the last. Time linear in the text and the result.
ReplaceRunResult replace_run(BytesView text, BytesView pattern, BytesView replacement, std::size_t bound,
                             FindOptions options, std::size_t max_count);

}  // namespace kelpo

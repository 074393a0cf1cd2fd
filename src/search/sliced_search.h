#pragma once
// Find and replace over a text where it is stored, in slices (the editor's pieces), without a
// copy of the whole: the same matches as pos_forward, pos_backward and replace_run over the
// same bytes in one string. Slices are searched in place; only the few bytes around the end
// of a short slice are copied, so a match may run across any number of slices.

#include <cstddef>

#include "search/find_options.h"
#include "search/search.h"
#include "text/bytes/bytes.h"

namespace kelpo {

class SlicedText {
public:
    virtual ~SlicedText() = default;
    virtual std::size_t size() const = 0;
    // The stored bytes from offset (< size()) to the end of the slice that holds it.
    virtual BytesView slice_from(std::size_t offset) const = 0;
    // The last offset before offset (0..size()) whose byte is no GBK lead byte (0x81-0xFE), or
    // npos: after it a character starts, so it anchors the character boundaries before offset.
    virtual std::size_t last_non_lead_before(std::size_t offset) const = 0;
};

// One string as a SlicedText, for callers that hold the text whole.
class WholeText : public SlicedText {
public:
    explicit WholeText(BytesView text) : m_text(text) {}
    std::size_t size() const override { return m_text.size(); }
    BytesView slice_from(std::size_t offset) const override { return m_text.substr(offset); }
    std::size_t last_non_lead_before(std::size_t offset) const override;

private:
    BytesView m_text;
};

std::size_t pos_forward(const SlicedText& text, BytesView pattern, std::size_t from, FindOptions options);
std::size_t pos_backward(const SlicedText& text, BytesView pattern, std::size_t end, FindOptions options);
// The run as edits (ReplaceRunResult::edits); edit gives only the stretch they cover, without
// its bytes.
ReplaceRunResult replace_run(const SlicedText& text, BytesView pattern, BytesView replacement,
                             std::size_t bound, FindOptions options, std::size_t max_count);

// The bytes [start, end) appended to out.
void append_range(const SlicedText& text, std::size_t start, std::size_t end, Bytes& out);

}  // namespace kelpo

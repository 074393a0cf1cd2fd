// Replace All through the engine equals the step-by-step run, and Find Next (either way) the
// plain search, with and without boundaries found ahead, and over the text cut into slices,
// on arbitrary bytes.
// Input: flags, pattern length, replacement length, selection start, selection length, then
// the pattern, the replacement and the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "search/search_state.h"
#include "step_reference.h"

using namespace kelpo;

namespace {

// The text in slices of stride bytes.
class Strided : public SlicedText {
public:
    // Keeps only a view, so the text must outlive this object. The stride must not be 0, as
    // slice_from divides by it; the fuzzer passes 1, 4, 7 and so on up to 22.
    Strided(BytesView text, std::size_t stride) : m_text(text), m_stride(stride) {}
    std::size_t size() const override { return m_text.size(); }
    BytesView slice_from(std::size_t offset) const override {
        // A slice runs to the next multiple of the stride, not for a full stride: with stride 4,
        // offset 6 gives the two bytes 6 and 7. At the end of the text it is empty.
        return m_text.substr(offset, m_stride - offset % m_stride);
    }
    std::size_t last_non_lead_before(std::size_t offset) const override {
        return WholeText(m_text).last_non_lead_before(offset);
    }

private:
    BytesView m_text;
    std::size_t m_stride;
};

Bytes applied(BytesView text, const ReplaceOutcome& r) {
    Bytes out(text);
    if (r.edit) return apply_edit(text, *r.edit);
    // Applied from last to first, so that a replacement which changes the length does not shift
    // the offsets of edits still to come.
    for (auto e = r.edits.rbegin(); e != r.edits.rend(); ++e) out.replace(e->start, e->length, e->bytes);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint8_t flags = data[0];
    // The pattern has 1 to 8 bytes and is never empty; the replacement has 0 to 7, so plain
    // deletion is covered too.
    const std::size_t plen = 1 + data[1] % 8, rlen = data[2] % 8;
    const BytesView rest(reinterpret_cast<const char*>(data + 5), size - 5);
    if (rest.size() < plen + rlen || rest.size() > plen + rlen + 2048) return 0;
    const Bytes pattern(rest.substr(0, plen)), with(rest.substr(plen, rlen));
    const Bytes text(rest.substr(plen + rlen));
    // The start may equal the text's size, and the length is limited to what remains, so the
    // selection always lies inside the text.
    const std::size_t start = text.empty() ? 0 : data[3] % (text.size() + 1);
    const std::size_t length = data[4] % (text.size() - start + 1);
    const FindOptions options = ((flags & 1) ? frDown : 0) | ((flags & 2) ? frMatchCase : 0) |
                                ((flags & 4) ? frWholeWord : 0) | frReplaceAll;

    reference::Component slow;
    if (flags & 8) {  // the same text again: from the selection
        slow.state.search_string = pattern;
        slow.state.replace_all = true;
    }
    slow.show_replace_count = flags & 16;
    // Both copies are taken before do_replace changes slow.state, so all three runs begin from the
    // same state.
    SearchState fast = slow.state;
    SearchState in_slices = slow.state;

    reference::Editor e{text, ByteRange::at(start, length)};
    reference::do_replace(slow, {pattern, with, options}, e);

    ReplaceCall call(fast, slow.show_replace_count);
    const ReplaceOutcome r =
        call.replace_rest({pattern, with, options}, {text, ByteRange::at(start, length)});
    const Bytes got = applied(text, r);
    // An outcome without a selection means that the original one stands.
    const ByteRange sel = r.selection ? *r.selection : ByteRange::at(start, length);
    const bool same_box = slow.boxes.empty() ? !r.message : (r.message && *r.message == slow.boxes.back());
    if (got != e.text || !(sel == e.selection) || fast.replace_count != slow.state.replace_count || !same_box)
        std::abort();

    const std::size_t at = start;
    const std::size_t f = reference::pos_forward(text, at, text.size(), pattern, options);
    // The reference counts from 1 and returns 0 for no match. Forward hits count from at, so f = 3
    // with at = 10 is offset 12; backward hits count from the start of the text, so b = 5 is
    // offset 4.
    if (pos_forward(text, pattern, at, options) != (f ? at + f - 1 : npos)) std::abort();
    const std::size_t b = reference::pos_backward(text, 0, at, pattern, options);
    if (pos_backward(text, pattern, at, options) != (b ? b - 1 : npos)) std::abort();
    // The same over slices.
    const Strided sliced(text, 1 + (flags >> 5) * 3);
    // Needs its own state, as the first run has already used fast. The text view passed is empty:
    // the bytes come through the pointer to sliced.
    ReplaceCall sliced_call(in_slices, slow.show_replace_count);
    const ReplaceOutcome rs = sliced_call.replace_rest({pattern, with, options},
                                                       {{}, ByteRange::at(start, length), nullptr, &sliced});
    if (applied(text, rs) != e.text || !(rs.selection ? *rs.selection == e.selection : sel == e.selection) ||
        rs.message != r.message)
        std::abort();
    if (pos_forward(sliced, pattern, at, options) != (f ? at + f - 1 : npos)) std::abort();
    if (pos_backward(sliced, pattern, at, options) != (b ? b - 1 : npos)) std::abort();
    // Boundaries found ahead change no result.
    const BoundaryIndex known(text, 1 + (flags >> 5));
    // The index is built over the whole text and must give the same f and b as the searches
    // without it.
    if (pos_forward(text, pattern, at, options, &known) != (f ? at + f - 1 : npos)) std::abort();
    if (pos_backward(text, pattern, at, options, &known) != (b ? b - 1 : npos)) std::abort();
    return 0;
}

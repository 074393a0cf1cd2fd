// Replace All through the engine equals the step-by-step run, and Find Next (either way) the
// plain search, with and without boundaries found ahead, on arbitrary bytes.
// Input: flags, pattern length, replacement length, selection start, selection length, then
// the pattern, the replacement and the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "search/search_state.h"
#include "step_reference.h"

using namespace kelpo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t plen = 1 + data[1] % 8, rlen = data[2] % 8;
    const BytesView rest(reinterpret_cast<const char*>(data + 5), size - 5);
    if (rest.size() < plen + rlen || rest.size() > plen + rlen + 2048) return 0;
    const Bytes pattern(rest.substr(0, plen)), with(rest.substr(plen, rlen));
    const Bytes text(rest.substr(plen + rlen));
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
    SearchState fast = slow.state;

    reference::Editor e{text, {start, length}};
    reference::do_replace(slow, {pattern, with, options}, e);

    ReplaceCall call(fast, slow.show_replace_count);
    const ReplaceOutcome r = call.replace_rest({pattern, with, options}, {text, {start, length}});
    const Bytes got = r.edit ? apply_edit(text, *r.edit) : text;
    const SearchSelection sel = r.selection ? *r.selection : SearchSelection{start, length};
    const bool same_box = slow.boxes.empty() ? !r.message
                                             : (r.message && *r.message == slow.boxes.back());
    if (got != e.text || !(sel == e.selection) || fast.replace_count != slow.state.replace_count ||
        !same_box)
        std::abort();

    const std::size_t at = start;
    const std::size_t f = reference::pos_forward(text, at, text.size(), pattern, options);
    if (pos_forward(text, pattern, at, options) != (f ? at + f - 1 : npos)) std::abort();
    const std::size_t b = reference::pos_backward(text, 0, at, pattern, options);
    if (pos_backward(text, pattern, at, options) != (b ? b - 1 : npos)) std::abort();
    // Boundaries found ahead change no result.
    const BoundaryIndex known(text, 1 + (flags >> 5));
    if (pos_forward(text, pattern, at, options, &known) != (f ? at + f - 1 : npos)) std::abort();
    if (pos_backward(text, pattern, at, options, &known) != (b ? b - 1 : npos)) std::abort();
    return 0;
}

#pragma once
// A plain, slow model of searching and of the component's find and replace steps, written
// from the rules one step at a time: whole-text character parse for every question, the
// search window cut out as a substring, and Replace All as repeated find, replace, select.
// Tests and the fuzzer compare the engine with it.

#include <cstddef>
#include <functional>
#include <vector>

#include "search/search_state.h"

namespace kelpo::reference {

// Offsets 0..size that start a character.
std::vector<bool> char_starts(BytesView text);

// PosForward / PosBackward over the window [begin, end) of text: the 1-based position of the
// match in the window, or 0.
std::size_t pos_forward(BytesView text, std::size_t begin, std::size_t end, BytesView pattern,
                        FindOptions options);
std::size_t pos_backward(BytesView text, std::size_t begin, std::size_t end, BytesView pattern,
                         FindOptions options);

struct Editor {
    Bytes text;
    ByteRange selection;
};

struct Dialog {
    Bytes find_text;
    Bytes replace_text;
    FindOptions options = frDown;
};

// The component's part of a call: its state, PromptReplace and the boxes shown.
struct Component {
    SearchState state;
    bool prompt_replace = false;
    bool show_replace_count = false;
    std::vector<SearchMessage> boxes;
    std::function<ReplaceAnswer()> ask;  // called with the match selected
};

void prepare_search(Component& c, const Dialog& d, const Editor& e);
void do_find(Component& c, const Dialog& d, Editor& e);
void do_replace(Component& c, const Dialog& d, Editor& e);

}  // namespace kelpo::reference

#include <string>

#include "cli/verbs.h"
#include "special/mirror.h"
#include "special/spacing.h"
#include "special/transpose.h"

namespace kelpo::cli {

namespace {

// A file has no editor width, so the transpose never turns word wrap off here.
int run_turn(ByteLines& text, bool to_horizontal) {
    ByteLines txt_memo, pop_memo;
    const SpecialEffects fx = to_horizontal ? v2h_txt(text, txt_memo, pop_memo, EditorView{})
                                            : h2v_txt(text, txt_memo, pop_memo, EditorView{});
    if (fx.refused) throw CliError(2, std::string(fx.message));
    return 0;
}

template <SpecialEffects (*command)(LineList&, LineList&)>
int run_in_place(ByteLines& text) {
    ByteLines txt_memo;
    command(text, txt_memo);
    return 0;
}

}  // namespace

int run_h2v(ByteLines& text, const Options&, std::ostream&) { return run_turn(text, false); }
int run_v2h(ByteLines& text, const Options&, std::ostream&) { return run_turn(text, true); }
int run_mirror(ByteLines& text, const Options&, std::ostream&) {
    return run_in_place<mirror_txt>(text);
}
int run_add_lines(ByteLines& text, const Options&, std::ostream&) {
    return run_in_place<add_empty_lines>(text);
}
int run_add_columns(ByteLines& text, const Options&, std::ostream&) {
    return run_in_place<add_empty_columns>(text);
}
int run_remove_lines(ByteLines& text, const Options&, std::ostream&) {
    return run_in_place<remove_empty_lines>(text);
}
int run_remove_spaces(ByteLines& text, const Options&, std::ostream&) {
    return run_in_place<remove_spaces>(text);
}

}  // namespace kelpo::cli

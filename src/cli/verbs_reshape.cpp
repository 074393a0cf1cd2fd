/*
 * Runs the reshaping commands by two routes. The two turns first change text itself and then write
 * it out, while the others produce their rows straight into the output. Both end in write_rows,
 * where the callback's result decides whether its own rows or the text are sent.
 */
#include <string>

#include "cli/verbs.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"

namespace kelpo::cli {

namespace {

// A file has no editor width, so the transpose never turns word wrap off here; and no
// restore, so no backup is kept.
int run_turn(ByteLines& text, bool to_horizontal, Output& out) {
    ByteLines pop_memo;
    const ReshapeResult fx = turn_the_txt(text, pop_memo, to_horizontal, EditorView{});
    // The window's words for the same refusal.
    if (fx.refused) throw CliError(2, "文章超过256行.不能执行!");
    // The turned result is already in text, so the callback writes nothing and returns false,
    // which makes write_rows send text as it now stands. Returning true would leave the output
    // empty.
    return write_rows(text, out, [](RowOutput&) { return false; });
}

}  // namespace

int run_h2v(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return run_turn(text, false, out);
}
int run_v2h(ByteLines& text, const Options&, Output& out, std::ostream&) { return run_turn(text, true, out); }
int run_mirror(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out, [&](RowOutput& rows) { return mirror_rows(text, kMemoCapacity, rows); });
}
int run_add_lines(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out, [&](RowOutput& rows) {
        // The rows written here are the whole result, hence the fixed true; false would send the
        // text again after them.
        add_empty_lines_rows(text, kMemoCapacity, rows);
        return true;
    });
}
int run_add_columns(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out,
                      [&](RowOutput& rows) { return add_empty_columns_rows(text, kMemoCapacity, rows); });
}
int run_remove_lines(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out, [&](RowOutput& rows) {
        remove_empty_lines_rows(text, rows);
        return true;
    });
}
int run_remove_spaces(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out, [&](RowOutput& rows) { return remove_spaces_rows(text, rows); });
}

}  // namespace kelpo::cli

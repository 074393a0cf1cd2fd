#pragma once
// What a reshape command hands back besides the rows it rewrote: which command ran and what
// its caller must do next. The window turns these into its quick panel's glyph and its
// messages; kelpo-text into its own errors.

namespace kelpo {

// The editor as the transpose sees it: its width in pixels and whether word wrap is on.
struct EditorView {
    int width = 0;
    bool word_wrap = false;
};

// The command of a toggle pair that ran last, which decides what the pair runs next.
enum class ReshapeMark {
    none,               // no toggle: the mirror
    turned_vertical,    // 横读变竖读
    turned_horizontal,  // 竖读变横读
    lines_added,        // 加空行
    lines_removed,      // 去空行
    columns_added,      // 加空列
    spaces_removed,     // 去空格
};

struct ReshapeResult {
    ReshapeMark mark = ReshapeMark::none;
    // A transposed row is longer than word wrap shows well: the caller switches wrap off.
    bool word_wrap_off = false;
    // The transpose stopped before touching the rows: more than kTurnMaxLines of them.
    bool refused = false;
};

}  // namespace kelpo

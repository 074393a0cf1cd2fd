#pragma once
// The first five status panels as quick buttons. The bar's click carries no position, so
// the window keeps the x of the last mouse movement over the bar (bar_mouse_x, 0 at start)
// and hands it here with the panels' current texts.

#include <string_view>

namespace kelpo {

enum class SpecialCommand {
    none,
    h2v_txt,             // 横读变竖读
    v2h_txt,             // 竖读变横读
    add_empty_lines,     // 加空行
    remove_empty_lines,  // 去空行
    add_empty_columns,   // 加空列
    remove_spaces,       // 去空格
    mirror_txt,          // 左右置换
    restore,             // 恢复特别处理
};

// The texts status panels 0-2 show now (UTF-8).
struct QuickPanels {
    std::string_view panel0, panel1, panel2;
};

// What a click does: set panel `panel` to `glyph` (-1: no panel), then run `command`.
struct QuickClick {
    int panel = -1;
    std::string_view glyph;
    SpecialCommand command = SpecialCommand::none;
};

// x in 1-24, 26-49, 51-74, 76-99, 101-124 hits panels 0-4 (fixed zones, whatever the
// panels' widths); any other x does nothing. Panels 0-2 run the other command of their pair
// than the one whose glyph they show, comparing whole texts: panel 0 runs v2h unless it
// shows exactly kGlyphV2h, panel 1 removes empty lines unless it shows kGlyphRemoveLines,
// panel 2 removes spaces unless it shows kGlyphRemoveSpaces. Panel 3 mirrors, panel 4
// restores.
QuickClick status_bar_click(int x, const QuickPanels& panels);

}  // namespace kelpo

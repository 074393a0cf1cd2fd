#pragma once
// The first five status panels as quick buttons: where a click lands and what it runs. No Qt,
// so the rule is tested on its own. The bar's click carries no position, so the window keeps
// the x of the last mouse movement over the bar (0 at start) and hands it here with the marks
// the three toggle buttons show.

#include <array>

#include "reshape/reshape_result.h"

namespace kelpo {

enum class QuickCommand {
    none,
    turn_to_vertical,    // 横读变竖读
    turn_to_horizontal,  // 竖读变横读
    add_empty_lines,     // 加空行
    remove_empty_lines,  // 去空行
    add_empty_columns,   // 加空列
    remove_spaces,       // 去空格
    mirror,              // 左右置换
    restore,             // 恢复特别处理
};

// The marks toggle buttons 0-2 show, from the last command of their pair.
using ToggleMarks = std::array<ReshapeMark, 3>;

// What buttons 0-2 show at start-up: as if each pair's second command had run.
inline constexpr ToggleMarks kStartMarks = {ReshapeMark::turned_horizontal, ReshapeMark::lines_added,
                                            ReshapeMark::spaces_removed};

// What a click does: button `button` shows `mark` from now on (-1: no toggle), then `command`
// runs.
struct QuickClick {
    int button = -1;
    ReshapeMark mark = ReshapeMark::none;
    QuickCommand command = QuickCommand::none;
};

// x in 1-24, 26-49, 51-74, 76-99, 101-124 hits buttons 0-4 (fixed zones, whatever the
// panels' widths); any other x does nothing. Buttons 0-2 run the other command of their pair
// than the one they show: button 0 turns to vertical when it shows turned_horizontal and back
// otherwise, button 1 adds empty lines when it shows lines_removed and removes them
// otherwise, button 2 adds columns when it shows spaces_removed and removes spaces
// otherwise. Button 3 mirrors, button 4 restores.
QuickClick quick_click(int x, const ToggleMarks& shown);

// The toggle button that shows a command's mark: 0 for the turns, 1 for the empty lines,
// 2 for columns and spaces; -1 for none.
int toggle_button_of(ReshapeMark mark);

}  // namespace kelpo

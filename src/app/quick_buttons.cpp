/*
 * Maps an x on the bar to a toggle mark and a command without keeping state: the caller passes in
 * the marks shown and gets back the one to show next. The reverse lookup finds the button whose
 * pair a mark belongs to.
 */
#include "app/quick_buttons.h"

namespace kelpo {

namespace {

// The button whose zone holds x: each is 25 pixels wide and its first column is dead.
int zone_of(int x) {
    // Multiples of 25 are dead: 25 gives -1, while 26 gives 26 / 25 = 1. The bound of 124 keeps
    // the quotient at 4 or less.
    if (x < 1 || x > 124 || x % 25 == 0) return -1;
    return x / 25;
}

}  // namespace

QuickClick quick_click(int x, const ToggleMarks& shown) {
    using M = ReshapeMark;
    using C = QuickCommand;
    switch (zone_of(x)) {
        case 0:
            // Any mark other than turned_horizontal, none included, takes the second arm.
            return shown[0] == M::turned_horizontal
                       ? QuickClick{0, M::turned_vertical, C::turn_to_vertical}
                       : QuickClick{0, M::turned_horizontal, C::turn_to_horizontal};
        case 1:
            return shown[1] == M::lines_removed ? QuickClick{1, M::lines_added, C::add_empty_lines}
                                                : QuickClick{1, M::lines_removed, C::remove_empty_lines};
        case 2:
            return shown[2] == M::spaces_removed ? QuickClick{2, M::columns_added, C::add_empty_columns}
                                                 : QuickClick{2, M::spaces_removed, C::remove_spaces};
        case 3: return {-1, M::none, C::mirror};
        case 4: return {-1, M::none, C::restore};
        default: return {};
    }
}

int toggle_button_of(ReshapeMark mark) {
    switch (mark) {
        case ReshapeMark::turned_vertical:
        case ReshapeMark::turned_horizontal: return 0;
        case ReshapeMark::lines_added:
        case ReshapeMark::lines_removed: return 1;
        case ReshapeMark::columns_added:
        case ReshapeMark::spaces_removed: return 2;
        case ReshapeMark::none: break;
    }
    return -1;
}

}  // namespace kelpo

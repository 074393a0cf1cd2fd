/*
 * Turns the x of a status bar click into a command: zone_of finds the panel, and for the first
 * three the text it shows now selects one of two opposite commands and the text to show next.
 */
#include "reshape/quick_buttons.h"

#include "reshape/effects.h"

namespace kelpo {

namespace {

// The panel whose zone holds x: each panel is 25 pixels wide and its first column is dead.
int zone_of(int x) {
    // 25, 50, 75 and 100 hit nothing, while 26 gives panel 1 and 124 panel 4.
    if (x < 1 || x > 124 || x % 25 == 0) return -1;
    return x / 25;
}

}  // namespace

QuickClick status_bar_click(int x, const QuickPanels& panels) {
    switch (zone_of(x)) {
        case 0:
            // Any text but kGlyphV2h, even an empty one, selects v2h_txt.
            return panels.panel0 == kGlyphV2h ? QuickClick{0, kGlyphH2v, SpecialCommand::h2v_txt}
                                              : QuickClick{0, kGlyphV2h, SpecialCommand::v2h_txt};
        case 1:
            return panels.panel1 == kGlyphRemoveLines
                       ? QuickClick{1, kGlyphAddLines, SpecialCommand::add_empty_lines}
                       : QuickClick{1, kGlyphRemoveLines, SpecialCommand::remove_empty_lines};
        case 2:
            return panels.panel2 == kGlyphRemoveSpaces
                       ? QuickClick{2, kGlyphAddColumns, SpecialCommand::add_empty_columns}
                       : QuickClick{2, kGlyphRemoveSpaces, SpecialCommand::remove_spaces};
        case 3: return {-1, {}, SpecialCommand::mirror_txt};
        case 4: return {-1, {}, SpecialCommand::restore};
        default: return {};
    }
}

}  // namespace kelpo

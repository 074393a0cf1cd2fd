/*
 * Checks what a click at a given x on the status bar does. status_bar_click takes that x and the
 * texts the panels show now, and returns the command to run, the panel whose text changes and the
 * glyph to put there. The cases cover the edges of the 25-wide zones, the toggling of panels 0 to
 * 2, and a run of clicks in which each returned glyph is stored before the next call.
 */
#include <gtest/gtest.h>

#include "reshape/quick_buttons.h"
#include "reshape/effects.h"

namespace kelpo {
namespace {

const QuickPanels kDesign{kGlyphV2h, kGlyphAddLines, kGlyphRemoveSpaces};  // "↓" "◎" "◇"

// Zone n answers from x = 25n + 1 to 25n + 24, and both ends are probed: 26 and 49 hit panel 1,
// while 25 and 50 give no command.
TEST(StatusBarClick, FixedZonesHitPanelsZeroToFourAndTheirFirstColumnIsDead) {
    struct Case {
        int x;
        SpecialCommand command;
    } cases[] = {
        {-1, SpecialCommand::none},
        {0, SpecialCommand::none},
        {1, SpecialCommand::h2v_txt},
        {24, SpecialCommand::h2v_txt},
        {25, SpecialCommand::none},
        {26, SpecialCommand::remove_empty_lines},
        {49, SpecialCommand::remove_empty_lines},
        {50, SpecialCommand::none},
        {51, SpecialCommand::add_empty_columns},
        {74, SpecialCommand::add_empty_columns},
        {75, SpecialCommand::none},
        {76, SpecialCommand::mirror_txt},
        {99, SpecialCommand::mirror_txt},
        {100, SpecialCommand::none},
        {101, SpecialCommand::restore},
        {124, SpecialCommand::restore},
        {125, SpecialCommand::none},
        {150, SpecialCommand::none},
        {1000, SpecialCommand::none},
    };
    for (const auto& c : cases) {
        const QuickClick click = status_bar_click(c.x, kDesign);
        EXPECT_EQ(click.command, c.command) << c.x;
        // Mirror and restore have no glyph to swap, so they report panel -1 just as a miss does;
        // only the command tells them apart.
        if (c.command == SpecialCommand::none || c.x > 75) {
            EXPECT_EQ(click.panel, -1) << c.x;
        }
    }
}

// The returned glyph belongs to the command the same click runs, as kGlyphH2v does to h2v_txt. A
// text equal to neither glyph of the pair takes one fixed branch: an empty panel 0 gives v2h_txt.
TEST(StatusBarClick, TogglesRunTheOtherCommandOfThePairAndSetItsGlyph) {
    struct Case {
        int x;
        std::string_view shown;
        int panel;
        std::string_view glyph;
        SpecialCommand command;
    } cases[] = {
        {1, kGlyphV2h, 0, kGlyphH2v, SpecialCommand::h2v_txt},
        {1, kGlyphH2v, 0, kGlyphV2h, SpecialCommand::v2h_txt},
        {26, kGlyphRemoveLines, 1, kGlyphAddLines, SpecialCommand::add_empty_lines},
        {26, kGlyphAddLines, 1, kGlyphRemoveLines, SpecialCommand::remove_empty_lines},
        {51, kGlyphRemoveSpaces, 2, kGlyphAddColumns, SpecialCommand::add_empty_columns},
        {51, kGlyphAddColumns, 2, kGlyphRemoveSpaces, SpecialCommand::remove_spaces},
        // Whole strings: a text that only starts with the glyph is another text.
        {1, "↓ ", 0, kGlyphV2h, SpecialCommand::v2h_txt},
        {1, "", 0, kGlyphV2h, SpecialCommand::v2h_txt},
        {26, "○○", 1, kGlyphRemoveLines, SpecialCommand::remove_empty_lines},
        {51, "◇x", 2, kGlyphRemoveSpaces, SpecialCommand::remove_spaces},
    };
    for (const auto& c : cases) {
        QuickPanels panels = kDesign;
        (c.panel == 0 ? panels.panel0 : c.panel == 1 ? panels.panel1 : panels.panel2) = c.shown;
        const QuickClick click = status_bar_click(c.x, panels);
        EXPECT_EQ(click.panel, c.panel) << c.shown;
        EXPECT_EQ(click.glyph, c.glyph) << c.shown;
        EXPECT_EQ(click.command, c.command) << c.shown;
    }
}

TEST(StatusBarClick, RepeatedClicksAlternateFromTheDesignTexts) {
    QuickPanels panels = kDesign;
    const SpecialCommand expected[] = {SpecialCommand::h2v_txt, SpecialCommand::v2h_txt,
                                       SpecialCommand::h2v_txt};
    for (const SpecialCommand want : expected) {
        const QuickClick click = status_bar_click(1, panels);
        EXPECT_EQ(click.command, want);
        // The click only reports the new glyph. If it were not stored here, panel0 would still
        // show kGlyphV2h and the second click would give h2v_txt again.
        panels.panel0 = click.glyph;
    }
    EXPECT_EQ(status_bar_click(30, kDesign).command, SpecialCommand::remove_empty_lines);
    EXPECT_EQ(status_bar_click(60, kDesign).command, SpecialCommand::add_empty_columns);
}

}  // namespace
}  // namespace kelpo

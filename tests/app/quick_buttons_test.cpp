// The quick buttons' rule, without Qt: zones, toggles, and which button shows a mark.

#include <gtest/gtest.h>

#include "app/quick_buttons.h"

namespace kelpo {
namespace {

using C = QuickCommand;
using M = ReshapeMark;

// Each button takes 25 pixels and its first column is dead, so x = 25 hits nothing and x = 26 is
// the first live column of button 1. The rows test both edges of each zone, x = -1 to the left of
// them all, and 125 and up, past the last one.
TEST(QuickClick, FixedZonesHitButtonsZeroToFourAndTheirFirstColumnIsDead) {
    struct Case {
        int x;
        QuickCommand command;
    } cases[] = {
        {-1, C::none},
        {0, C::none},
        {1, C::turn_to_vertical},
        {24, C::turn_to_vertical},
        {25, C::none},
        {26, C::remove_empty_lines},
        {49, C::remove_empty_lines},
        {50, C::none},
        {51, C::add_empty_columns},
        {74, C::add_empty_columns},
        {75, C::none},
        {76, C::mirror},
        {99, C::mirror},
        {100, C::none},
        {101, C::restore},
        {124, C::restore},
        {125, C::none},
        {150, C::none},
        {1000, C::none},
    };
    for (const auto& c : cases) {
        const QuickClick click = quick_click(c.x, kStartMarks);
        EXPECT_EQ(click.command, c.command) << c.x;
        // Mirror and restore have a command but no toggle, so they report button -1 just as a miss
        // does. The button numbers for x = 1 to 74 are left to the toggle test.
        if (c.command == C::none || c.x > 75) {
            EXPECT_EQ(click.button, -1) << c.x;
        }
    }
}

TEST(QuickClick, TogglesRunTheOtherCommandOfThePairAndShowItsMark) {
    struct Case {
        int x;
        ReshapeMark shown;
        int button;
        ReshapeMark mark;
        QuickCommand command;
    } cases[] = {
        {1, M::turned_horizontal, 0, M::turned_vertical, C::turn_to_vertical},
        {1, M::turned_vertical, 0, M::turned_horizontal, C::turn_to_horizontal},
        {26, M::lines_removed, 1, M::lines_added, C::add_empty_lines},
        {26, M::lines_added, 1, M::lines_removed, C::remove_empty_lines},
        {51, M::spaces_removed, 2, M::columns_added, C::add_empty_columns},
        {51, M::columns_added, 2, M::spaces_removed, C::remove_spaces},
    };
    for (const auto& c : cases) {
        ToggleMarks shown = kStartMarks;
        // Only the clicked button's mark is replaced. The other two keep their start marks, so a
        // wrong answer can only come from this button's state or its zone.
        shown[static_cast<std::size_t>(c.button)] = c.shown;
        const QuickClick click = quick_click(c.x, shown);
        EXPECT_EQ(click.button, c.button) << c.x;
        EXPECT_EQ(click.mark, c.mark) << c.x;
        EXPECT_EQ(click.command, c.command) << c.x;
        // The mark a click sets is shown by the button it clicked.
        EXPECT_EQ(toggle_button_of(click.mark), c.button) << c.x;
    }
}

// quick_click gets the shown marks as an argument, so the caller has to carry them from one click
// to the next.
TEST(QuickClick, RepeatedClicksAlternateFromTheStartMarks) {
    ToggleMarks shown = kStartMarks;
    const QuickCommand expected[] = {C::turn_to_vertical, C::turn_to_horizontal, C::turn_to_vertical};
    for (const QuickCommand want : expected) {
        const QuickClick click = quick_click(1, shown);
        EXPECT_EQ(click.command, want);
        // Stores the new mark as the caller must. Without this the second click would be judged by
        // the start marks again and ask for turn_to_vertical twice.
        shown[0] = click.mark;
    }
    EXPECT_EQ(quick_click(30, kStartMarks).command, C::remove_empty_lines);
    EXPECT_EQ(quick_click(60, kStartMarks).command, C::add_empty_columns);
    EXPECT_EQ(toggle_button_of(M::none), -1);
}

}  // namespace
}  // namespace kelpo

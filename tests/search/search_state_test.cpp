/*
 * Drives the search engine's find, replace and find-again steps over a plain in-memory editor and
 * checks the text, selection, message boxes and search state they leave. Three run functions stand
 * in for the component: they pass the dialog and editor to the engine, then apply the edit,
 * selection or message it returns, while the search state in the component carries over from step
 * to step. Hand-written cases pin down messages and positions. The differential tests run the same
 * input through these functions and through the step-by-step reference and demand equal results,
 * so both sides must start from identical copies.
 */
#include <gtest/gtest.h>

#include <deque>

#include "random_text.h"
#include "search/search_state.h"
#include "step_reference.h"

namespace kelpo {
namespace {

using reference::Component;
using reference::Dialog;
using reference::Editor;

// The component's handlers as MemoSearch runs them, over a plain editor.
void run_find(Component& c, const Dialog& d, Editor& e) {
    // The engine gets the text and selection as input and reports what to do; only the search
    // state is changed through the call. The editor and the boxes are updated below.
    const FindStep step =
        kelpo::do_find(c.state, {d.find_text, d.replace_text, d.options}, {e.text, e.selection});
    // A step without a selection leaves the old one standing, which is how a failed search keeps
    // the user's place.
    if (step.select) e.selection = *step.select;
    if (step.message) c.boxes.push_back(*step.message);
}

// Each pass of the loop either replaces all that remains in one edit and returns, or offers one
// match to the user. The one ReplaceCall lives across the passes, so prompted and silent
// replacements end up in one count.
void run_replace(Component& c, const Dialog& d, Editor& e) {
    const DialogTexts dialog{d.find_text, d.replace_text, d.options};
    ReplaceCall call(c.state, c.show_replace_count);
    for (;;) {
        // Tested anew on each pass, because a Yes to all answer clears the flag in the middle of
        // the loop and the next pass must then take the silent branch.
        if (!c.prompt_replace) {
            const ReplaceOutcome r = call.replace_rest(dialog, {e.text, e.selection});
            if (r.edit) e.text = apply_edit(e.text, *r.edit);
            if (r.selection) e.selection = *r.selection;
            if (r.message) c.boxes.push_back(*r.message);
            return;
        }
        const auto match = call.find_next(dialog, {e.text, e.selection});
        if (!match) {
            if (auto box = call.closing_message()) c.boxes.push_back(*box);
            return;
        }
        // The match is selected before the question is asked. After a No it stays selected, and
        // find_next gets that selection on the next pass, so the search moves on past it.
        e.selection = *match;
        const ReplaceAnswer answer = c.ask();
        // This branch does not end the pass: the match just asked about is still replaced below,
        // and only the ones after it are left to replace_rest.
        if (answer == ReplaceAnswer::YesToAll) {
            c.prompt_replace = false;
            call.yes_to_all();
        }
        if (answer != ReplaceAnswer::No) {
            e.text.replace(match->start, match->size(), d.replace_text);
            // Called after the text has changed; the selection it returns replaces the one on the
            // old match, which may no longer fit the new text.
            e.selection = call.replaced(d.replace_text);
        }
        // When the call does not go on, it ends without another search, so no closing message is
        // requested.
        if (!call.continues()) return;
    }
}

void run_find_again(Component& c, const Dialog& d, Editor& e) {
    // The kind of step is chosen from the stored state alone; the dialog is still passed on for
    // its texts and options.
    switch (kelpo::find_again(c.state)) {
        case FindAgainStep::Nothing: break;
        case FindAgainStep::Find: run_find(c, d, e); break;
        case FindAgainStep::Replace: run_replace(c, d, e); break;
    }
}

SearchMessage box(const char* caption, const char* text) { return {caption, text}; }

class Steps : public ::testing::Test {
protected:
    Component c;
    Editor e;
    Dialog d;
    void open_dialog(Bytes find, Bytes replace, FindOptions options) {
        // After this call even an unchanged find text counts as new. The first test below relies
        // on it when it opens the dialog twice with "ab".
        start_dialog_period(c.state);
        d = {std::move(find), std::move(replace), options};
    }
};

TEST_F(Steps, NewTextDownAndUpIgnoreTheCaret) {
    // "ab" stands at 0, 4 and 7. Going on from the caret at 5 would give 7, yet the new search
    // down takes 0; later, going up from the caret at 2 would give 0, yet it takes 7.
    e = {"ab xab ab", ByteRange::at(5, 0)};
    open_dialog("ab", "", frDown);
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(0, 2)));
    open_dialog("ab", "", 0);
    e.selection = ByteRange::at(2, 0);
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(7, 2)));
    EXPECT_TRUE(c.boxes.empty());
}

TEST_F(Steps, FindNextContinuesThenReportsNoMore) {
    e = {"ab ab", {}};
    open_dialog("ab", "", frDown);
    run_find(c, d, e);
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(3, 2)));
    // The second find selected bytes 3 to 5, the end of the text, so the third has nothing left to
    // search and must leave that selection alone.
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(3, 2)));
    ASSERT_EQ(c.boxes.size(), 1u);
    EXPECT_EQ(c.boxes[0], box("Search Results", "No more instances of \"ab\" found."));
}

TEST_F(Steps, NewTextNotFound) {
    e = {"ab", ByteRange::at(1, 1)};
    open_dialog("\xD6\xD0", "", frDown);
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(1, 1)));
    ASSERT_EQ(c.boxes.size(), 1u);
    // A text searched for the first time is reported as "not found"; the wording "No more
    // instances" belongs to a repeated search for the same text.
    EXPECT_EQ(c.boxes[0], box("Search Results", "Search string \"\xD6\xD0\" not found."));
}

TEST_F(Steps, EmptyFindTextIsNeverFound) {
    e = {"ab", {}};
    open_dialog("", "", frDown);
    run_find(c, d, e);  // equal to the empty SearchString: searched as the same text again
    ASSERT_EQ(c.boxes.size(), 1u);
    EXPECT_EQ(c.boxes[0], box("Search Results", "No more instances of \"\" found."));
    // The stored search string is still empty after the failed find, so there is nothing to
    // repeat.
    EXPECT_EQ(kelpo::find_again(c.state), FindAgainStep::Nothing);
}

TEST_F(Steps, UpSearchDoesNotReachIntoTheSelection) {
    e = {"aaa", {}};
    open_dialog("aa", "", 0);
    run_find(c, d, e);
    EXPECT_EQ(e.selection, (ByteRange::at(1, 2)));
    run_find(c, d, e);  // "aa" at 0 would end inside the selection
    EXPECT_EQ(e.selection, (ByteRange::at(1, 2)));
    ASSERT_EQ(c.boxes.size(), 1u);
}

TEST_F(Steps, FindTextIsCutTo255BytesWithoutSplittingACharacter) {
    // The text has 256 bytes, and a plain cut at 255 would keep the lead byte D6 without its trail
    // byte. The whole character is dropped instead, leaving 254.
    const Bytes long_text = Bytes(254, 'x') + "\xD6\xD0";
    e = {"y" + long_text, {}};
    open_dialog(long_text, "", frDown);
    run_find(c, d, e);
    EXPECT_EQ(c.state.search_string, Bytes(254, 'x'));
    EXPECT_EQ(e.selection, (ByteRange::at(1, 254)));
    EXPECT_EQ(find_text_preset(long_text), Bytes(254, 'x'));
}

TEST_F(Steps, ReplaceAllCountsWhenAsked) {
    for (const bool show : {true, false}) {
        // A fresh component clears the search state and the boxes of the previous pass, so the
        // second pass expects no box at all.
        c = {};
        c.show_replace_count = show;
        e = {"ab ab ab", {}};
        open_dialog("ab", "x", frDown | frReplaceAll);
        run_replace(c, d, e);
        EXPECT_EQ(e.text, "x x x");
        // The last match stood at 6; the two earlier replacements each shortened the text by one
        // byte, so its "x" lies at 4.
        EXPECT_EQ(e.selection, (ByteRange::at(4, 1)));
        if (show) {
            ASSERT_EQ(c.boxes.size(), 1u);
            EXPECT_EQ(c.boxes[0], box("Replace Results", "Replaced 3 instances of \"ab\"."));
        } else {
            EXPECT_TRUE(c.boxes.empty());
        }
    }
}

TEST_F(Steps, ReplaceMessagesWhenNothingIsFound) {
    e = {"ab", {}};
    open_dialog("zz", "x", frDown | frReplaceAll);
    run_replace(c, d, e);
    EXPECT_EQ(c.boxes.back(), box("Replace Results", "Search string \"zz\" not found."));
    open_dialog("ab", "x", frDown | frReplace);
    run_replace(c, d, e);
    EXPECT_EQ(e.text, "x");
    EXPECT_EQ(c.boxes.size(), 1u);  // a single replacement ends without a box
    // No dialog is opened in between, so this is the same text again and the message changes from
    // "not found" to "No more instances".
    run_replace(c, d, e);
    EXPECT_EQ(c.boxes.back(), box("Replace Results", "No more instances of \"ab\" found."));
}

TEST_F(Steps, ReplaceAllWithEmptyReplacementDeletes) {
    e = {"a\xD6\xD0"
         "a a",
         {}};
    // The matches at 5, 3 and 0 are deleted in that order. The last one handled is the first in
    // the text, hence the empty selection at 0.
    open_dialog("a", "", frReplaceAll);  // upward
    run_replace(c, d, e);
    EXPECT_EQ(e.text, "\xD6\xD0 ");
    EXPECT_EQ(e.selection, (ByteRange::at(0, 0)));
}

TEST_F(Steps, ReplaceAllIsTakenFromTheDialogForANewTextOnly) {
    e = {"ab ab ab", {}};
    open_dialog("ab", "x", frDown | frFindNext);
    run_find(c, d, e);
    // The find above already stored "ab" without Replace All. Setting the option now has no effect
    // for the same text, and the search continues after the selected match at 0, so only the "ab"
    // at 3 is replaced.
    d.options = frDown | frReplaceAll;
    run_replace(c, d, e);
    EXPECT_EQ(e.text, "ab x ab");  // only the next occurrence
    EXPECT_FALSE(c.state.replace_all);
}

TEST_F(Steps, FindAgainAfterAReplaceAllRunReplacesTheRestSilently) {
    c.show_replace_count = true;
    e = {"ab ab", {}};
    open_dialog("ab", "x", frDown | frReplaceAll);
    run_replace(c, d, e);
    ASSERT_EQ(c.boxes.size(), 1u);
    // The selection is on the second "x", so the repeated run starts there and meets just the two
    // appended matches.
    e.text += " ab ab";
    run_find_again(c, d, e);
    EXPECT_EQ(e.text, "x x x x");
    EXPECT_EQ(c.boxes.size(), 1u);  // the run began after earlier replacements
}

TEST_F(Steps, FindAgainBeforeAnyStepDoesNothing) {
    e = {"ab", ByteRange::at(0, 2)};
    run_find_again(c, d, e);
    // Filling in the dialog does not store a search string; a step has to run before find again
    // has something to repeat.
    open_dialog(Bytes(find_text_preset("ab")), "", frDown);
    run_find_again(c, d, e);
    EXPECT_TRUE(c.boxes.empty());
    EXPECT_EQ(e.selection, (ByteRange::at(0, 2)));
}

TEST_F(Steps, PromptNoSkipsAndYesToAllStopsAsking) {
    // No skips the "ab" at 0, Yes to all replaces the one at 3 and then the last two without
    // asking: two questions, three replacements.
    std::deque<ReplaceAnswer> answers = {ReplaceAnswer::No, ReplaceAnswer::YesToAll};
    int asked = 0;
    c.ask = [&] {
        ++asked;
        auto a = answers.front();
        answers.pop_front();
        return a;
    };
    c.prompt_replace = true;
    c.show_replace_count = true;
    e = {"ab ab ab ab", {}};
    open_dialog("ab", "x", frDown | frReplaceAll);
    run_replace(c, d, e);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(c.prompt_replace);
    EXPECT_EQ(e.text, "ab x x x");
    EXPECT_EQ(c.boxes.back(), box("Replace Results", "Replaced 3 instances of \"ab\"."));
}

// One Replace All call on random texts, for every direction, match case and whole word: the
// linear run leaves exactly the text, selection, count and box of the step-by-step run.
TEST(ReplaceAllDifferential, AgreesWithTheStepByStepRun) {
    testing::RandomText rnd(99);
    std::size_t many = 0;
    for (int round = 0; round < 4000; ++round) {
        // A count of 0 lifts the narrowing, so some rounds draw from all kinds of piece. One round
        // in three on average uses single bytes.
        rnd.narrow(rnd.below(5), rnd.below(3) == 0);
        Editor start;
        start.text = rnd.text(round % 50 == 0 ? 600 : 40);
        const std::size_t s = rnd.below(start.text.size() + 1);
        start.selection = ByteRange::at(s, rnd.below(start.text.size() - s + 1));
        const Bytes find = rnd.pattern(start.text);
        const Bytes with = rnd.coin() ? rnd.text(2) : rnd.pattern(start.text);
        const bool again = rnd.coin();  // the same text again: from the selection
        for (FindOptions flags = 0; flags < 8; ++flags) {
            const FindOptions options = ((flags & 1) ? frDown : 0) | ((flags & 2) ? frMatchCase : 0) |
                                        ((flags & 4) ? frWholeWord : 0) | frReplaceAll;
            const Dialog d{find, with, options};
            Component fast, slow;
            fast.show_replace_count = true;
            if (again) {
                fast.state.search_string = Bytes(cut_dialog_text(find));
                // For a repeated text Replace All comes from the state and not from the dialog, so
                // it has to be set here for the run to go beyond one match.
                fast.state.replace_all = true;
            }
            // Copied only after the state is prepared, so both runs start alike.
            slow = fast;
            Editor ef = start, es = start;
            run_replace(fast, d, ef);
            reference::do_replace(slow, d, es);
            const auto where = ::testing::Message() << "round " << round << " flags " << flags;
            ASSERT_EQ(ef.text, es.text) << where;
            ASSERT_EQ(ef.selection, es.selection) << where;
            ASSERT_EQ(fast.state.replace_count, slow.state.replace_count) << where;
            ASSERT_EQ(fast.state.start_pos, slow.state.start_pos) << where;
            ASSERT_EQ(fast.boxes, slow.boxes) << where;
            if (slow.state.replace_count >= 5) ++many;
        }
    }
    // Guards against a test that passes on trivial input: of the 32000 calls, more than 2000 must
    // make at least five replacements.
    EXPECT_GT(many, 2000u);  // the runs are not all short
}

// Every text of up to 5 bytes and every pattern of up to 2 over a lead byte that is also a
// trail byte, a letter in both cases (trail bytes too) and a space, with replacements that
// join or split characters around them.
// The texts in four parts, one test each, so that no single test runs long under the
// sanitizers: part k takes every fourth text from the k-th.
class ReplaceAllShortTexts : public ::testing::TestWithParam<std::size_t> {};

// Serves as both the step through the texts and the number of parts, so the parts together take
// each text exactly once.
constexpr std::size_t kShortTextParts = 4;

TEST_P(ReplaceAllShortTexts, ExhaustiveOnShortTexts) {
    const char alphabet[] = {'\xD6', 'a', 'A', ' '};
    std::vector<Bytes> all = {""};
    // The list grows while it is walked, so the loop uses an index and reads the size again each
    // time. Texts of 5 bytes are not extended, which gives 1 + 4 + 16 + 64 + 256 + 1024 = 1365
    // texts.
    for (std::size_t i = 0; i < all.size() && all[i].size() < 5; ++i)
        for (const char b : alphabet) all.push_back(all[i] + b);
    const Bytes replacements[] = {"",
                                  "a",
                                  "\xD6",
                                  " ",
                                  "\xD6"
                                  "a",
                                  "a\xD6",
                                  "1",
                                  "A "};
    // The four extensions of a text lie next to each other, so a part holds the texts with one
    // particular last byte: part 1 those ending in D6, part 0 those ending in a space, and the
    // empty text.
    for (std::size_t t = GetParam(); t < all.size(); t += kShortTextParts) {
        const Bytes& text = all[t];
        for (const Bytes& find : all) {
            // Leaves the 4 + 16 patterns of one or two bytes. With 8 replacements and 8 flag sets
            // that makes 1280 comparisons for each text.
            if (find.empty() || find.size() > 2) continue;
            for (const Bytes& with : replacements) {
                for (FindOptions flags = 0; flags < 8; ++flags) {
                    const FindOptions options = ((flags & 1) ? frDown : 0) | ((flags & 2) ? frMatchCase : 0) |
                                                ((flags & 4) ? frWholeWord : 0) | frReplaceAll;
                    const Dialog d{find, with, options};
                    Component fast, slow;
                    Editor ef{text, {}}, es{text, {}};
                    run_replace(fast, d, ef);
                    reference::do_replace(slow, d, es);
                    ASSERT_EQ(ef.text, es.text) << text << " / " << find << " / " << with << " " << flags;
                    ASSERT_EQ(ef.selection, es.selection) << text << " / " << find;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ReplaceAllShortTexts, ::testing::Range(std::size_t{0}, kShortTextParts));

// Sequences of steps on random texts: the engine's handlers leave the same text, selection,
// state and boxes as the step-by-step model, prompts and all.
TEST(StepsDifferential, AgreeWithTheStepByStepModel) {
    testing::RandomText rnd(2024);
    for (int round = 0; round < 12000; ++round) {
        const bool big = round % 40 == 0;
        rnd.narrow(rnd.below(5), rnd.below(3) == 0);
        Component fast, slow;
        Editor ef, es;
        ef.text = rnd.text(big ? 400 : 14);
        const std::size_t s = rnd.below(ef.text.size() + 1);
        ef.selection = ByteRange::at(s, rnd.below(ef.text.size() - s + 1));
        es = ef;
        Dialog d{rnd.pattern(ef.text), rnd.coin() ? rnd.text(2) : rnd.pattern(ef.text),
                 static_cast<FindOptions>((rnd.coin() ? frDown : 0) | (rnd.coin() ? frMatchCase : 0) |
                                          (rnd.coin() ? frWholeWord : 0) | (rnd.coin() ? frReplaceAll : 0))};
        if (rnd.coin()) fast.state.search_string = d.find_text;  // the same text again
        fast.state.replace_all = rnd.coin();
        // A count of 1 stands for replacements made before this run, which affects whether the
        // count box appears.
        fast.state.replace_count = static_cast<std::int64_t>(rnd.below(2));
        fast.show_replace_count = rnd.coin();
        fast.prompt_replace = rnd.below(4) == 0;
        std::vector<ReplaceAnswer> answers;
        for (int i = 0; i < 8; ++i) answers.push_back(static_cast<ReplaceAnswer>(rnd.below(3)));
        slow = fast;
        std::size_t nf = 0, ns = 0;
        // Set after the copy, so that each side reads the same answers through its own counter.
        // The modulo lets the eight answers serve any number of questions.
        fast.ask = [&] { return answers[nf++ % answers.size()]; };
        slow.ask = [&] { return answers[ns++ % answers.size()]; };
        const std::size_t steps = 1 + rnd.below(3);
        for (std::size_t step = 0; step < steps; ++step) {
            const std::size_t which = rnd.below(3);
            if (which == 0) {
                run_find(fast, d, ef);
                reference::do_find(slow, d, es);
            } else if (which == 1) {
                run_replace(fast, d, ef);
                reference::do_replace(slow, d, es);
            } else {
                run_find_again(fast, d, ef);
                // The choice made by find_again is written out here for the model: nothing for an
                // empty search string, otherwise the kind of step that ran last.
                if (!slow.state.search_string.empty()) {
                    if (slow.state.last_was_replace) reference::do_replace(slow, d, es);
                    else reference::do_find(slow, d, es);
                }
            }
            const auto where = ::testing::Message() << "round " << round << " step " << step;
            ASSERT_EQ(ef.text, es.text) << where;
            ASSERT_EQ(ef.selection, es.selection) << where;
            ASSERT_EQ(fast.boxes, slow.boxes) << where;
            ASSERT_EQ(fast.prompt_replace, slow.prompt_replace) << where;
            // Equal counters mean both sides asked the same number of questions, and so used the
            // same answers.
            ASSERT_EQ(nf, ns) << where;
            // The state is compared after each step, because a wrong field might otherwise show
            // only in a later step, or not at all.
            const SearchState &a = fast.state, &b = slow.state;
            ASSERT_EQ(a.search_string, b.search_string) << where;
            ASSERT_EQ(a.match_pos, b.match_pos) << where;
            ASSERT_EQ(a.start_pos, b.start_pos) << where;
            ASSERT_EQ(a.replace_all, b.replace_all) << where;
            ASSERT_EQ(a.replace_count, b.replace_count) << where;
            ASSERT_EQ(a.last_was_replace, b.last_was_replace) << where;
            // The next step may use another direction and flags.
            d.options ^= static_cast<FindOptions>(rnd.below(4) == 0 ? frDown : 0);
        }
    }
}

}  // namespace
}  // namespace kelpo

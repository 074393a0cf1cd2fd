// Undo and redo: steps, groups, typing joined per word and pause, selections restored.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "document/document.h"
#include "naive_document.h"
#include "random_bytes.h"

namespace kelpo {
namespace {

// One keystroke: the range it replaces, the bytes typed (none: an erase), when.
struct Key {
    // Offsets are in the text as the earlier keys left it. DeletesJoin therefore repeats {1, 2}:
    // the first erase turns "abcd" into "acd", and the second takes the c that moved up.
    ByteRange range;
    const char* bytes;
    std::int64_t time_ms;
    // Calls end_typing() ahead of this key, which splits the step even where place and time would
    // let the key join.
    bool end_typing_before = false;
};

// One row of the table. The name becomes part of the test's name, so gtest needs it unique and
// made of letters, digits or underscores.
struct TypingCase {
    const char* name;
    const char* start;
    std::vector<Key> keys;
    // The text after each undo, until nothing is left to undo.
    std::vector<const char*> undone;
};

// gtest finds this overload by argument lookup and prints the case's name in failures instead of
// the bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, UndoStepsFollowWordsAndPauses) {
    const TypingCase& c = GetParam();
    Document d;
    d.load(Bytes(c.start));
    // All keys go in before the first undo, so joining is judged over the whole run of keys.
    for (const Key& k : c.keys) {
        if (k.end_typing_before) d.end_typing();
        d.type(k.range, k.bytes, k.time_ms);
    }
    const Bytes typed = d.text();
    // Filled newest step first, so the last entry must be the start text again. A wrong join or
    // split changes the number of entries as well as their contents.
    std::vector<Bytes> undone;
    while (d.undo()) undone.push_back(d.text());
    EXPECT_EQ(undone, std::vector<Bytes>(c.undone.begin(), c.undone.end()));
    while (d.redo()) {
    }
    EXPECT_EQ(d.text(), typed);
}

// Spaces and line breaks stay with the word before them: "a", two spaces, then "bc" undoes first
// to "a" with its two spaces, then to nothing. In the pause case the gaps are 999 and 1000: the
// first still joins and the second starts a step, so undo gives "ab", then "". Typing over a
// selection begins a step that later keys may join: "xyz" becomes "az", then "abz", and one undo
// brings back "xyz".
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        TypingCase{"OneWordIsOneStep", "", {{{0, 0}, "a", 0}, {{1, 1}, "b", 10}, {{2, 2}, "c", 20}}, {""}},
        TypingCase{
            "SpaceEndsTheWord",
            "",
            {{{0, 0}, "a", 0}, {{1, 1}, " ", 10}, {{2, 2}, " ", 20}, {{3, 3}, "b", 30}, {{4, 4}, "c", 40}},
            {"a  ", ""}},
        TypingCase{"NewRowEndsTheWord",
                   "",
                   {{{0, 0}, "a", 0}, {{1, 1}, "\r\n", 10}, {{3, 3}, "b", 20}},
                   {"a\r\n", ""}},
        TypingCase{"DoubleByteCharactersJoin", "", {{{0, 0}, "\xB0\xA1", 0}, {{2, 2}, "\xB0\xA2", 10}}, {""}},
        TypingCase{
            "PauseStartsAStep", "", {{{0, 0}, "a", 0}, {{1, 1}, "b", 999}, {{2, 2}, "c", 1999}}, {"ab", ""}},
        TypingCase{"ClockGoingBackStartsAStep", "", {{{0, 0}, "a", 500}, {{1, 1}, "b", 100}}, {"a", ""}},
        TypingCase{"CaretMovedStartsAStep", "xy", {{{0, 0}, "a", 0}, {{3, 3}, "b", 10}}, {"axy", "xy"}},
        TypingCase{"EndTypingStartsAStep", "", {{{0, 0}, "a", 0}, {{1, 1}, "b", 10, true}}, {"a", ""}},
        TypingCase{"OverSelectionThenOnInOneStep", "xyz", {{{0, 2}, "a", 0}, {{1, 1}, "b", 10}}, {"xyz"}},
        TypingCase{"BackspacesJoin", "abcd", {{{3, 4}, "", 0}, {{2, 3}, "", 10}, {{1, 2}, "", 20}}, {"abcd"}},
        TypingCase{"DeletesJoin", "abcd", {{{1, 2}, "", 0}, {{1, 2}, "", 10}}, {"abcd"}},
        TypingCase{"EraseAfterTypingIsItsOwnStep", "", {{{0, 0}, "ab", 0}, {{1, 2}, "", 10}}, {"ab", ""}},
        TypingCase{"TypingAfterEraseIsItsOwnStep", "ab", {{{1, 2}, "", 0}, {{1, 1}, "c", 10}}, {"a", "ab"}},
        TypingCase{
            "EraseElsewhereStartsAStep", "abcd", {{{3, 4}, "", 0}, {{0, 1}, "", 10}}, {"abc", "abcd"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Keystrokes joined into one step join their pieces; the rows and characters of the joined
// pieces must be those of their bytes when redo puts them back (a CR and an LF typed one
// after the other among them).
TEST(DocumentHistory, JoinedKeystrokesRedoWithTheirRowsAndCharacters) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        testing::RandomBytes rnd(seed);
        Document d;
        d.load(rnd.bytes(30));
        std::int64_t now = 0;
        for (int k = 0; k < 60; ++k) {
            // Typing leaves the caret behind the new bytes, so each key continues where the last
            // one ended and, being 10 later, is not split off by a pause.
            const std::size_t caret = d.selection().caret;
            const Bytes key = rnd.chance(30) ? Bytes(1, rnd.chance(50) ? '\r' : '\n') : rnd.bytes(3);
            d.type({caret, caret}, key, now += 10);
        }
        const Bytes typed = d.text();
        // Undoing everything and redoing it makes the final text come out of the recorded steps
        // rather than straight from the typing.
        while (d.undo()) {
        }
        while (d.redo()) {
        }
        ASSERT_EQ(d.text(), typed);
        const auto rows = testing::naive_rows(typed);
        // The count is asserted first, so the loop below asks only for rows the document has.
        ASSERT_EQ(d.row_count(), rows.size()) << "seed " << seed;
        for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_EQ(d.row_start(r), rows[r].start);
        const auto boundary = testing::naive_boundaries(typed);
        for (std::size_t i = 0; i <= typed.size(); ++i)
            ASSERT_EQ(d.char_start(i) == i, boundary[i]) << "seed " << seed << " offset " << i;
    }
}

TEST(DocumentHistory, TypingAfterACommandStepStartsItsOwnStep) {
    Document d;
    d.load("ab");
    d.type({2, 2}, "c", 0);
    d.replace({0, 0}, "X");
    // Offset 4 is right behind the c, since the X moved it by one, and the time gap is short. The
    // replace in between is what keeps d out of the step of c.
    d.type({4, 4}, "d", 10);
    d.undo();
    EXPECT_EQ(d.text(), "Xabc");
    d.undo();
    EXPECT_EQ(d.text(), "abc");
}

TEST(DocumentHistory, SelectionsBeforeAndAfterAStepComeBack) {
    Document d;
    d.load("hello world");
    d.set_selection({6, 11});
    d.replace({6, 11}, "there", Selection{6, 11});
    // With the selection now elsewhere, the {6, 11} expected after undo and redo can only come
    // from the recorded step.
    d.set_selection({0, 0});  // moving the caret is no step
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), "hello world");
    EXPECT_EQ(d.selection(), (Selection{6, 11}));
    EXPECT_TRUE(d.redo());
    EXPECT_EQ(d.text(), "hello there");
    EXPECT_EQ(d.selection(), (Selection{6, 11}));
    EXPECT_FALSE(d.redo());
}

TEST(DocumentHistory, JoinedKeystrokesRestoreTheSelectionFromBeforeTheFirst) {
    Document d;
    d.load("xyz");
    d.set_selection({1, 3});
    d.type({1, 3}, "a", 0);
    d.type({2, 2}, "b", 10);
    d.type({1, 3}, "", 20, Selection{1, 1});  // erasing starts a step of its own
    EXPECT_EQ(d.text(), "x");
    d.undo();
    EXPECT_EQ(d.text(), "xab");
    // No selection was passed with the b, so the caret is where that key left it, behind "xab".
    EXPECT_EQ(d.selection(), (Selection{3, 3}));
    d.undo();
    EXPECT_EQ(d.text(), "xyz");
    EXPECT_EQ(d.selection(), (Selection{1, 3}));
    d.redo();
    // Redo of the joined step gives the caret after its last key, 3, and not the 2 that followed
    // the a.
    EXPECT_EQ(d.selection(), (Selection{3, 3}));
}

TEST(DocumentHistory, GroupIsOneStepWithTheFirstBeforeAndTheLastAfter) {
    Document d;
    d.load("a-b-c");
    d.set_selection({0, 1});
    {
        // The braces matter: the group ends with its scope, and undo throws while a group is open.
        EditGroup outer(d);
        d.replace({1, 2}, "+", Selection{2, 2});
        {
            // Closing the inner group must not close the step, because the "!" typed afterwards
            // still belongs to the outer one.
            EditGroup inner(d);
            d.replace({3, 4}, "+", Selection{4, 4});
        }
        d.type({5, 5}, "!", 0);  // typing inside a group belongs to the group
    }
    EXPECT_EQ(d.text(), "a+b+c!");
    EXPECT_EQ(d.selection(), (Selection{6, 6}));
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), "a-b-c");
    EXPECT_EQ(d.selection(), (Selection{0, 1}));
    EXPECT_FALSE(d.can_undo());
    EXPECT_TRUE(d.redo());
    EXPECT_EQ(d.text(), "a+b+c!");
    EXPECT_EQ(d.selection(), (Selection{6, 6}));
}

TEST(DocumentHistory, EmptyGroupLeavesNoStep) {
    Document d;
    d.load("a");
    d.begin_group();
    // Replacing nothing with nothing changes no text, so the group has nothing to record.
    d.replace({0, 0}, "");
    d.end_group();
    EXPECT_FALSE(d.can_undo());
}

TEST(DocumentHistory, GroupClosedByAnExceptionStillUndoesAsOne) {
    Document d;
    d.load("abc");
    try {
        EditGroup g(d);
        d.replace({0, 1}, "x");
        d.replace({1, 2}, "y");
        // The text is three bytes long here, so this throws. Unwinding destroys g before the
        // handler runs, which closes the group around the two edits already made; otherwise the
        // undo below would throw.
        d.replace({9, 9}, "z");  // past the end
    } catch (const std::out_of_range&) {
    }
    EXPECT_EQ(d.text(), "xyc");
    EXPECT_TRUE(d.undo());
    EXPECT_EQ(d.text(), "abc");
}

TEST(DocumentHistory, MisusedGroupsAreRefused) {
    Document d;
    d.load("abc");
    EXPECT_THROW(d.end_group(), std::logic_error);
    // Gives undo a step to take back, so the refusal below comes from the open group. An empty
    // history would only return false.
    d.replace({0, 0}, "x");
    d.begin_group();
    EXPECT_THROW(d.undo(), std::logic_error);
    EXPECT_THROW(d.redo(), std::logic_error);
    d.end_group();
    EXPECT_TRUE(d.undo());
}

TEST(DocumentHistory, AnEditAfterUndoDropsTheRedoSteps) {
    Document d;
    d.load("");
    d.replace({0, 0}, "a");
    d.replace({1, 1}, "b");
    d.undo();
    // The text is "a" after the undo, so c takes the place of b, and redoing b would no longer
    // fit.
    d.replace({1, 1}, "c");
    EXPECT_FALSE(d.can_redo());
    EXPECT_EQ(d.text(), "ac");
    d.undo();
    d.undo();
    EXPECT_EQ(d.text(), "");
    EXPECT_FALSE(d.undo());
}

TEST(DocumentHistory, LoadForgetsTheHistory) {
    Document d;
    d.load("a");
    d.replace({0, 0}, "b");
    // The step recorded for the old text has offsets that mean nothing in the new one.
    d.load("c");
    EXPECT_FALSE(d.can_undo());
    EXPECT_FALSE(d.undo());
    EXPECT_EQ(d.text(), "c");
}

// A whole-text replace records pieces, not bytes: the tree goes from many pieces to one and
// back, and the text comes back exactly.
TEST(DocumentHistory, WholeTextReplaceAndItsUndoWorkOnPieces) {
    Document d;
    d.load(Bytes(10000, 'a'));
    // Each insert lands 19 original bytes after the one before, since the earlier b's count in the
    // offset. Every b thus cuts the run of a's again.
    for (std::size_t i = 0; i < 500; ++i) d.replace({i * 20, i * 20}, "b");
    const Bytes fragmented = d.text();
    const std::size_t pieces = d.piece_count();
    ASSERT_GT(pieces, 500u);
    d.replace({0, d.size()}, "new");
    EXPECT_EQ(d.piece_count(), 1u);
    d.undo();
    EXPECT_EQ(d.text(), fragmented);
    // The same count as before shows that undo put the old pieces back as they were, neither
    // merged nor rewritten as one.
    EXPECT_EQ(d.piece_count(), pieces);
    d.redo();
    EXPECT_EQ(d.text(), "new");
    EXPECT_EQ(d.piece_count(), 1u);
}

}  // namespace
}  // namespace kelpo

// Loading, reading, refusals, change notifications and the round trip through ByteLines.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "document/document.h"

namespace kelpo {
namespace {

// A moved string of this size hands over its heap buffer, so an equal address shows that load
// copied nothing. The address is taken before the move, while big still owns the bytes.
TEST(Document, LoadKeepsTheBufferItIsGiven) {
    Bytes big(1 << 20, 'x');
    const char* const data = big.data();
    PieceTable t;
    t.load(std::move(big));
    EXPECT_EQ(t.bytes_of(Piece{0, 0, 1 << 20}).data(), data);
    EXPECT_EQ(t.piece_count(), 1u);
}

// load, replace, type and replace_taking each have to refuse before they touch anything: text,
// selection, revision and undo list stay as they were.
TEST(Document, ZeroBytesAreRefusedAndChangeNothing) {
    Document d;
    d.load("abc");
    d.set_selection({1, 2});
    const std::uint64_t revision = d.revision();
    try {
        // The length is given because a plain literal would end at its zero byte.
        d.load(Bytes("ab\0c", 4));
        FAIL() << "a zero byte was loaded";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("offset 2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(d.replace({0, 1}, BytesView("\0", 1)), std::invalid_argument);
    EXPECT_THROW(d.type({0, 0}, BytesView("x\0", 2), 0), std::invalid_argument);
    EXPECT_THROW(d.replace_taking({0, 0}, Bytes(100000, '\0')), std::invalid_argument);
    EXPECT_EQ(d.text(), "abc");
    EXPECT_EQ(d.selection(), (Selection{1, 2}));
    EXPECT_EQ(d.revision(), revision);
    EXPECT_FALSE(d.can_undo());
}

TEST(Document, LoadNamesTheFirstZeroByteWhereverItIs) {
    // The first and last byte and offsets beside multiples of 16, where a search that takes many
    // bytes at once could miss or misplace a zero.
    for (const std::size_t at : {0u, 1u, 15u, 16u, 17u, 31u, 100u, 1023u, 1029u}) {
        Bytes text(1030, 'a');
        text[at] = '\0';
        if (at < 1029) text[1029] = '\0';  // a later zero byte does not count
        Document d;
        try {
            d.load(std::move(text));
            ADD_FAILURE() << "zero byte at " << at << " loaded";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "zero byte at offset " + std::to_string(at));
        }
        EXPECT_EQ(d.size(), 0u);
    }
}

struct BadRange {
    const char* name;
    ByteRange range;
};

void PrintTo(const BadRange& c, std::ostream* os) { *os << c.name; }

class OutOfRange : public ::testing::TestWithParam<BadRange> {};

TEST_P(OutOfRange, RefusedWithoutChange) {
    Document d;
    d.load("abc");
    const ByteRange r = GetParam().range;
    EXPECT_THROW(d.replace(r, "x"), std::out_of_range);
    EXPECT_THROW(d.type(r, "x", 0), std::out_of_range);
    EXPECT_THROW(d.read(r), std::out_of_range);
    EXPECT_EQ(d.text(), "abc");
    EXPECT_FALSE(d.can_undo());
}

// With 3 bytes loaded, 3 is the last valid offset. StartPastEnd is empty but still refused, and
// Reversed has both ends inside the text, so only their order is wrong.
INSTANTIATE_TEST_SUITE_P(Ranges, OutOfRange,
                         ::testing::Values(BadRange{"StartPastEnd", {4, 4}}, BadRange{"EndPastEnd", {1, 4}},
                                           BadRange{"Reversed", {2, 1}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Document, SelectionsOutsideTheTextAreRefused) {
    Document d;
    d.load("abc");
    EXPECT_THROW(d.set_selection({0, 4}), std::out_of_range);
    EXPECT_THROW(d.set_selection({4, 0}), std::out_of_range);
    // The selection is checked against the text to come: {0, 2} fits the 3 old bytes but not the
    // single new one, and the replace must fail before it changes anything.
    EXPECT_THROW(d.replace({0, 3}, "x", Selection{0, 2}), std::out_of_range);
    EXPECT_EQ(d.text(), "abc");
    d.replace({0, 3}, "x", Selection{0, 1});
    EXPECT_EQ(d.selection(), (Selection{0, 1}));
}

TEST(Document, ReadGivesAnyRangeAcrossPieces) {
    Document d;
    d.load("0123456789");
    d.replace({3, 3}, "abc");
    // Counts in 012abc3456789, so it cuts 56 and leaves the runs 012, abc, 34 and 789.
    d.replace({8, 10}, "");
    const Bytes text = d.text();
    ASSERT_EQ(text, "012abc34789");
    for (std::size_t a = 0; a <= text.size(); ++a)
        for (std::size_t b = a; b <= text.size(); ++b) ASSERT_EQ(d.read({a, b}), text.substr(a, b - a));
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(d.at(i), byte_at(text, i));
    EXPECT_THROW(d.at(text.size()), std::out_of_range);
}

TEST(Document, ContiguousRangesComeWithoutACopy) {
    Document d;
    Bytes big(1 << 16, 'x');
    const char* const data = big.data();
    d.load(std::move(big));
    ASSERT_TRUE(d.contiguous({0, d.size()}));
    EXPECT_EQ(d.contiguous({0, d.size()})->data(), data);  // the loaded buffer itself
    d.load("0123456789");
    d.replace({3, 3}, "abc");
    d.replace({8, 10}, "");
    const Bytes text = d.text();
    ASSERT_EQ(text, "012abc34789");
    EXPECT_FALSE(d.contiguous({0, text.size()}));  // three pieces now
    int whole = 0;
    for (std::size_t a = 0; a <= text.size(); ++a) {
        for (std::size_t b = a; b <= text.size(); ++b) {
            const auto view = d.contiguous({a, b});
            // No view means the range crosses from one piece to another; only the views given are
            // compared.
            if (!view) continue;
            ++whole;
            ASSERT_EQ(Bytes(*view), text.substr(a, b - a)) << a << ".." << b;
        }
    }
    EXPECT_GT(whole, 20);  // ranges inside "012", "abc" and "34789"
    // An empty optional would not equal an empty view, so this also shows that an empty range gets
    // one.
    EXPECT_EQ(d.contiguous({4, 4}), BytesView());
    EXPECT_THROW(d.contiguous({5, 99}), std::out_of_range);
}

TEST(Document, NotificationsCarryTheRangeTheNewLengthAndTheRevision) {
    Document d;
    std::vector<Change> seen;
    const int id = d.subscribe([&seen](const Change& c) { seen.push_back(c); });
    d.load("hello");
    d.replace({1, 3}, "EYY");
    d.replace({0, 0}, "");  // nothing changes: no notification
    d.begin_group();
    d.replace({0, 1}, "");
    d.replace({4, 5}, "!!");
    d.end_group();
    d.undo();
    d.redo();
    d.unsubscribe(id);
    d.replace({0, 0}, "z");
    // Each entry is start, removed, inserted and revision. The group turns hEYYlo into EYYlo, then
    // EYYl!!; undo first swaps the two bytes at 4 for one, then puts one back at 0, each with a
    // revision of its own.
    const std::vector<Change> expected = {
        {0, 0, 5, 1, true},  // load: a new text, not an edit
        {1, 2, 3, 2},       {0, 1, 0, 3}, {4, 1, 2, 4}, {4, 2, 1, 5}, {0, 0, 1, 6},  // undo: last edit first
        {0, 1, 0, 7},       {4, 1, 2, 8},                                            // redo
    };
    EXPECT_EQ(seen, expected);
    // The last replace comes after unsubscribe: it raises the revision to 9 but adds no entry.
    EXPECT_EQ(d.revision(), 9u);
}

TEST(Document, LargeInsertsAreKeptWhole) {
    Document d;
    d.load("ab");
    Bytes big(200000, 'q');
    big[100000] = '\r';
    big[100001] = '\n';
    const Bytes copy = big;
    d.replace_taking({1, 1}, std::move(big));
    d.replace({0, 0}, Bytes(70000, 'v'));
    EXPECT_EQ(d.text(), Bytes(70000, 'v') + "a" + copy + "b");
    EXPECT_EQ(d.row_count(), 2u);
    // The 70000 v bytes and the a come first, and inside the big insert the row starts at 100002,
    // just past its CR LF.
    EXPECT_EQ(d.row_start(1), 70000u + 1 + 100002);
    d.undo();
    d.undo();
    EXPECT_EQ(d.text(), "ab");
}

TEST(Document, LinesGiveTheRowsOfTheText) {
    Document d;
    d.load("a\r\nb\rc\r\n");
    d.replace({1, 1}, "\xB0");
    const ByteLines lines = d.lines();
    EXPECT_EQ(lines.text(), d.text());
    // The last CR LF ends the second line and starts no third in ByteLines, while a Document
    // counts an empty row there; the lone CR stays inside the line.
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.get(1), "b\rc");
}

struct WriteBackCase {
    const char* name;
    const char* before;
    const char* after;
    Change change;  // revision left 0: compared without it
};

void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class WriteBack : public ::testing::TestWithParam<WriteBackCase> {};

TEST_P(WriteBack, ReplacesOnlyTheChangedMiddleAsOneStep) {
    const WriteBackCase& c = GetParam();
    Document d;
    d.load(Bytes(c.before));
    std::vector<Change> seen;
    d.subscribe([&seen](Change ch) {
        ch.revision = 0;
        seen.push_back(ch);
    });
    d.write_back(ByteLines(c.after));
    EXPECT_EQ(d.text(), c.after);
    // The whole list is compared, so a second notification would fail too.
    ASSERT_EQ(seen, std::vector<Change>{c.change});
    d.undo();
    EXPECT_EQ(d.text(), c.before);
    EXPECT_FALSE(d.can_undo());
}

// Equal bytes at the front and back stay out of the change. In RepeatedBytesAtTheSeam the front
// takes both bytes of aa, so nothing is left to match at the back, and the change removes 2 bytes
// at 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, WriteBack,
    ::testing::Values(WriteBackCase{"Middle", "a\r\nbbb\r\nc", "a\r\nBB\r\nc", {3, 3, 2, 0}},
                      WriteBackCase{"Appended", "ab", "ab\r\ncd", {2, 0, 4, 0}},
                      WriteBackCase{"Prepended", "ab", "xab", {0, 0, 1, 0}},
                      WriteBackCase{"RepeatedBytesAtTheSeam", "aaaa", "aa", {2, 2, 0, 0}},
                      WriteBackCase{"Everything", "abc", "xyz", {0, 3, 3, 0}},
                      WriteBackCase{"ToEmpty", "abc", "", {0, 3, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Document, WriteBackOfTheSameTextChangesNothing) {
    Document d;
    d.load(Bytes(200000, 'k') + "\r\n" + Bytes(200000, '\xB0'));
    const std::uint64_t revision = d.revision();
    // An equal text must not leave an empty undo step.
    d.write_back(d.lines());
    EXPECT_EQ(d.revision(), revision);
    EXPECT_FALSE(d.can_undo());
}

TEST(Document, WriteBackFindsChangesBeyondTheFirstCompareChunk) {
    Bytes before(300000, 'm');
    Bytes after = before;
    // 150000 equal bytes stand before the change and 149999 after it, so the compare has to run
    // far from both ends to narrow it to one byte.
    after[150000] = 'n';
    Document d;
    d.load(Bytes(before));
    std::vector<Change> seen;
    d.subscribe([&seen](const Change& c) { seen.push_back(c); });
    d.write_back(ByteLines(after));
    EXPECT_EQ(d.text(), after);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].start, 150000u);
    EXPECT_EQ(seen[0].removed, 1u);
    EXPECT_EQ(seen[0].inserted, 1u);
}

}  // namespace
}  // namespace kelpo

/*
 * Checks rows of bytes split at CR LF against fixed tables, against a plain model that edits one
 * joined string, and for breaks of two kinds. The table tests run one operation and compare the
 * text, its size, the change count and a fresh split of the result. The model test runs thousands
 * of random operations on both sides and compares the whole text after each. The last tests follow
 * soft breaks, which text() shows as CR LF and text_at_breaks() leaves out, and the handing over
 * of the buffer.
 */
#include <gtest/gtest.h>

#include <random>

#include "display_rows.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

using namespace std::string_literals;

// Only CR LF parts rows, so a lone CR or LF stays in its row: a CR CR LF b has the rows a CR and
// b. An empty row after a final break isn't counted, yet the empty row between two breaks is, so a
// CR LF CR LF gives 2.
TEST(ByteLinesCount, FollowsTheFinalEmptyRowRule) {
    struct Case {
        Bytes text;
        RowIndex count;
    } cases[] = {
        {"", 0},     {"a", 1},       {"a\r\n", 1},    {"a\r\nb", 2},   {"a\r\n\r\n", 2},
        {"\r\n", 1}, {"a\rb\nc", 1}, {"a\r\r\nb", 2}, {"\n\r\n\r", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ByteLines(c.text).count(), c.count) << c.text;
}

TEST(ByteLinesGet, ReturnsRowsWithoutBreaksAndEmptyPastTheEnd) {
    ByteLines lines("ab\r\n\r\ncd\r"s);
    EXPECT_EQ(lines.get(0), "ab");
    EXPECT_EQ(lines.get(1), "");
    EXPECT_EQ(lines.get(2), "cd\r");
    EXPECT_EQ(lines.get(3), "");
    EXPECT_EQ(lines.get(-1), "");
}

TEST(ByteLinesGet, LongRowsComeBackWhole) {
    const Bytes row(5000, 'x');
    ByteLines lines(row + "\r\nend");
    EXPECT_EQ(lines.get(0), row);
    lines.put(1, row + row);
    EXPECT_EQ(lines.get(1).size(), 10000u);
}

// One operation on a start text, and the text it leaves.
struct OpCase {
    const char* name;
    Bytes start;
    char op;  // p put, i insert, a add, d delete, c clear
    RowIndex index;
    Bytes arg;
    Bytes expected;
    bool acts;  // whether it counts as a change
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of its
// raw bytes.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

class ByteLinesOps : public ::testing::TestWithParam<OpCase> {};

TEST_P(ByteLinesOps, LeaveTheExpectedText) {
    const OpCase& c = GetParam();
    ByteLines lines(c.start);
    const auto before = lines.change_count();
    switch (c.op) {
        case 'p': lines.put(c.index, c.arg); break;
        case 'i': lines.insert(c.index, c.arg); break;
        case 'a': lines.add(c.arg); break;
        case 'd': lines.remove(c.index); break;
        case 'c': lines.clear(); break;
    }
    EXPECT_EQ(lines.text(), c.expected);
    EXPECT_EQ(lines.text_size(), c.expected.size());
    // The count must move exactly when the case says it acts, so an operation that leaves the text
    // alone, such as an insert at -1, must not count as a change.
    EXPECT_EQ(lines.change_count() != before, c.acts);
    // The row table agrees with a fresh split of the same text.
    ByteLines fresh(lines.text());
    ASSERT_EQ(lines.rows(), fresh.rows());
    for (RowIndex i = 0; i < lines.rows(); ++i) EXPECT_EQ(lines.get(i), fresh.get(i));
}

// A zero byte cuts the inserted bytes together with the break that goes with them: x, CR, zero at
// row 1 of a CR LF LF b leaves x CR, which joins the LF of the next row into a new break. After an
// unbroken last row the break goes in first, so a cut loses only what follows it. put cuts the new
// bytes alone, and the row's own break stays.
const OpCase kOps[] = {
    {"add_to_empty", "", 'a', 0, "x", "x\r\n", true},
    {"add_second", "x\r\n", 'a', 0, "y", "x\r\ny\r\n", true},
    {"add_after_unbroken_row", "x", 'a', 0, "y", "x\r\ny", true},
    {"add_empty_to_empty", "", 'a', 0, "", "\r\n", true},
    {"add_empty_after_unbroken_row", "x", 'a', 0, "", "x\r\n", true},
    {"add_cut_by_zero_loses_break", "x\r\n", 'a', 0, "ab\0cd"s, "x\r\nab", true},
    {"add_after_cut_keeps_rows_apart", "x\r\nab", 'a', 0, "y", "x\r\nab\r\ny", true},
    {"add_leading_zero_changes_nothing", "x\r\n", 'a', 0, "\0y"s, "x\r\n", false},
    {"add_leading_zero_after_unbroken_row", "x", 'a', 0, "\0y"s, "x\r\n", true},
    {"add_with_break_inside", "", 'a', 0, "a\r\nb", "a\r\nb\r\n", true},
    {"add_ending_in_cr", "", 'a', 0, "a\r", "a\r\r\n", true},
    {"insert_first", "a\r\nb", 'i', 0, "x", "x\r\na\r\nb", true},
    {"insert_middle", "a\r\nb", 'i', 1, "x", "a\r\nx\r\nb", true},
    {"insert_on_final_empty_row", "a\r\n", 'i', 1, "x", "a\r\nx\r\n", true},
    {"insert_after_unbroken_last_row", "a\r\nb", 'i', 2, "x", "a\r\nb\r\nx", true},
    {"insert_two_past_the_end", "a\r\nb", 'i', 3, "x", "a\r\nb", false},
    {"insert_past_empty_final_row", "a\r\n", 'i', 2, "x", "a\r\n", false},
    {"insert_negative", "a", 'i', -1, "x", "a", false},
    {"insert_cut_runs_into_row", "a\r\nb", 'i', 1, "x\0y"s, "a\r\nxb", true},
    {"insert_cut_joining_cr_and_lf", "a\r\n\nb", 'i', 1, "x\r\0"s, "a\r\nx\r\nb", true},
    {"put_middle", "a\r\nb\r\nc", 'p', 1, "xyz", "a\r\nxyz\r\nc", true},
    {"put_cut_at_zero", "a\r\nb", 'p', 0, "q\0r"s, "q\r\nb", true},
    {"put_with_break_makes_rows", "a\r\nb", 'p', 0, "1\r\n2", "1\r\n2\r\nb", true},
    {"put_on_final_empty_row", "a\r\n", 'p', 1, "z", "a\r\nz", true},
    {"put_missing_row", "a", 'p', 3, "z", "a", false},
    {"delete_first_of_two_broken", "a\r\nb\r\n", 'd', 0, "", "b\r\n", true},
    {"delete_last_keeps_break_before", "a\r\nb", 'd', 1, "", "a\r\n", true},
    {"delete_only_row", "a", 'd', 0, "", "", true},
    {"delete_missing_row", "a", 'd', 2, "", "a", false},
    {"delete_negative", "a", 'd', -1, "", "a", false},
    {"clear", "a\r\nb", 'c', 0, "", "", true},
};

// The case's name becomes part of the test's name, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ByteLinesOps, ::testing::ValuesIn(kOps),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ByteLinesSetText, EndsAtTheFirstZeroByte) {
    ByteLines lines;
    lines.set_text("ab\r\ncd\0ef"s);
    EXPECT_EQ(lines.text(), "ab\r\ncd");
}

TEST(ByteLinesFromRows, JoinsWithBreaksAndAFinalEmptyRowMeansAFinalBreak) {
    EXPECT_EQ(ByteLines::from_rows({"a", "b"}).text(), "a\r\nb");
    EXPECT_EQ(ByteLines::from_rows({"a", ""}).text(), "a\r\n");
    EXPECT_EQ(ByteLines::from_rows({}).text(), "");
    EXPECT_EQ(ByteLines::from_rows({"a", ""}).count(), 1);
}

TEST(ByteLinesPut, AcceptsItsOwnRowsAsTheNewText) {
    ByteLines lines("abc\r\nde\r\nf");
    lines.put(0, lines.row(0).substr(1));  // shorter and overlapping itself
    // Row 2 takes de before the next line overwrites row 1, so the order of the two gives bc, bc,
    // de.
    lines.put(2, lines.row(1));
    lines.put(1, lines.row(0));
    EXPECT_EQ(lines.text(), "bc\r\nbc\r\nde");
    // Rewriting rows many times over keeps only the bytes they hold.
    const Bytes wide(1000, 'w');
    for (int round = 0; round < 200; ++round)
        for (RowIndex r = 0; r < 3; ++r) lines.put(r, BytesView(wide).substr(0, 100 + round));
    EXPECT_EQ(lines.get(2), wide.substr(0, 299));
    EXPECT_EQ(lines.text_size(), 3u * 299 + 4);
}

// Random operations against a model that edits the joined text directly, the way an edit
// control would; many of them so that compaction runs.
TEST(ByteLinesModel, AgreesWithEditsOnTheWholeText) {
    std::mt19937 rng(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', static_cast<char>(0xD6)};
    auto random_bytes = [&](std::size_t max) {
        Bytes s(rng() % (max + 1), ' ');
        for (char& c : s) c = alphabet[rng() % sizeof alphabet];
        return s;
    };
    struct Model {
        Bytes text;
        // Row 0 is there even for empty text, and a final break opens an empty last row: a CR LF
        // gives 0 and 3. Searching on from p + 2 keeps breaks from overlapping.
        std::vector<std::size_t> starts() const {
            std::vector<std::size_t> st{0};
            for (std::size_t p = text.find("\r\n"); p != Bytes::npos; p = text.find("\r\n", p + 2))
                st.push_back(p + 2);
            return st;
        }
        std::size_t row_end(std::size_t r) const {
            const auto st = starts();
            return r + 1 < st.size() ? st[r + 1] - 2 : text.size();
        }
    };
    ByteLines lines;
    Model model;
    for (int step = 0; step < 20000; ++step) {
        const auto st = model.starts();
        const RowIndex rows = static_cast<RowIndex>(st.size());
        // From -1 to rows, so one index before the rows and one just past them are tried as well.
        const RowIndex i = static_cast<RowIndex>(rng() % (rows + 2)) - 1;
        const Bytes s = random_bytes(step % 97 == 0 ? 3000 : 6);
        const Bytes kept(cut_at_zero(s));
        switch (rng() % 6) {
            case 0:
                lines.put(i, s);
                if (i >= 0 && i < rows) model.text.replace(st[i], model.row_end(i) - st[i], kept);
                break;
            case 1:
            case 2:
                lines.insert(i, s);
                if (i >= 0 && i < rows) {
                    // The cut is made on the bytes and their break together, so a zero in s drops
                    // the break and what is left runs into the row that was there.
                    model.text.insert(st[i], Bytes(cut_at_zero(s + "\r\n")));
                } else if (i == rows && model.row_end(i - 1) > st[i - 1]) {
                    // Just past the rows an insert works only after a last row that isn't empty;
                    // the break comes first and parts the two.
                    model.text.insert(model.text.size(), Bytes(cut_at_zero("\r\n" + s)));
                }
                break;
            case 3:
                lines.remove(i);
                // A row goes with its own break. The last has none, so the break before it stays:
                // removing b from a CR LF b leaves a CR LF.
                if (i >= 0 && i + 1 < rows) model.text.erase(st[i], st[i + 1] - st[i]);
                else if (i == rows - 1) model.text.erase(st[i]);
                break;
            case 4:
                // Clearing on few steps lets the text grow long in between; the other draws of 4
                // do nothing.
                if (step % 500 == 0) {
                    lines.clear();
                    model.text.clear();
                }
                break;
            default:
                lines.add(s);
                // add is insert(count): replay it on the model the same way.
                {
                    // The empty row after a final break isn't counted, so add goes in before it: x
                    // CR LF has starts 0 and 3, n is 1, and the bytes go in at 3. For x alone n
                    // equals rows, and the break goes first.
                    const RowIndex n =
                        (rows > 0 && model.row_end(rows - 1) == st[rows - 1]) ? rows - 1 : rows;
                    if (n < rows) {
                        model.text.insert(st[n], Bytes(cut_at_zero(s + "\r\n")));
                    } else if (model.row_end(n - 1) > st[n - 1]) {
                        model.text.insert(model.text.size(), Bytes(cut_at_zero("\r\n" + s)));
                    }
                }
                break;
        }
        ASSERT_EQ(lines.text(), model.text) << "step " << step;
    }
}

// A row keeps the kind of its break through put, however its bytes change; rows that an
// insert, an add or a split put create end in CR LF; a removed row takes its break along.
TEST(ByteLinesSoftBreaks, FollowTheirRows) {
    using testing_rows::display_rows;
    using testing_rows::shown;
    struct Case {
        const char* name;
        char op;  // p put, i insert, a add, d delete, t set_text
        RowIndex index;
        Bytes arg;
        Bytes expected;  // in the notation of display_rows
        Bytes document;  // text_at_breaks()
    } cases[] = {
        {"put_keeps_the_soft_break", 'p', 0, "XYZ", "XYZ~cd\r\nef", "XYZcd\r\nef"},
        {"put_keeps_a_hard_break", 'p', 1, "", "ab~\r\nef", "ab\r\nef"},
        {"split_put_ends_in_the_old_break", 'p', 0, "X\r\nY", "X\r\nY~cd\r\nef", "X\r\nYcd\r\nef"},
        {"insert_after_a_soft_row", 'i', 1, "", "ab~\r\ncd\r\nef", "ab\r\ncd\r\nef"},
        {"insert_first", 'i', 0, "n", "n\r\nab~cd\r\nef", "n\r\nabcd\r\nef"},
        {"add", 'a', 0, "z", "ab~cd\r\nef\r\nz", "abcd\r\nef\r\nz"},
        {"delete_a_soft_row", 'd', 0, "", "cd\r\nef", "cd\r\nef"},
        {"delete_after_a_soft_row", 'd', 1, "", "ab~ef", "abef"},
        {"delete_the_last_row", 'd', 2, "", "ab~cd\r\n", "abcd\r\n"},
        {"set_text_has_none", 't', 0, "ab\r\ncd", "ab\r\ncd", "ab\r\ncd"},
    };
    for (const auto& c : cases) {
        // Built anew for each case: ab with a soft break, cd with a hard one, and ef with none.
        ByteLines rows = display_rows("ab~cd\r\nef");
        switch (c.op) {
            case 'p': rows.put(c.index, c.arg); break;
            case 'i': rows.insert(c.index, c.arg); break;
            case 'a': rows.add(c.arg); break;
            case 'd': rows.remove(c.index); break;
            case 't': rows.set_text(c.arg); break;
        }
        EXPECT_EQ(shown(rows), c.expected) << c.name;
        EXPECT_EQ(rows.text_at_breaks(), c.document) << c.name;
        // Commands always see every break as CR LF.
        Bytes all = c.expected;
        for (std::size_t at; (at = all.find('~')) != Bytes::npos;) all.replace(at, 1, kCrLf);
        EXPECT_EQ(rows.text(), all) << c.name;
        // Handed over, the same document, whether or not the rows still lie in their arena.
        EXPECT_EQ(rows.take_text_at_breaks(), c.document) << c.name;
        // The hand-over leaves the rows empty, which is why it comes after the checks that read
        // them.
        EXPECT_EQ(rows.text_size(), 0u) << c.name;
    }
}

// Rows just written with hard breaks lie in their arena as the document: it is handed over,
// not copied. With a soft break the arena holds CR LF there, so the document is built anew.
TEST(ByteLinesSoftBreaks, WrittenRowsHandTheirBufferOver) {
    const auto written = [](bool soft) {
        RowWriter out;
        // The two rows together are longer than what the common string libraries keep inside the
        // string object, where a move would copy the bytes to a new address.
        out.append(Bytes(40, 'a'));
        out.end_row(soft);
        out.append(Bytes(40, 'b'));
        out.end_row();
        ByteLines rows;
        std::move(out).into(rows);
        return rows;
    };
    for (const bool soft : {false, true}) {
        ByteLines rows = written(soft);
        // Read before the hand-over, after which rows no longer holds the text.
        const void* arena = rows.buffer().data();
        const Bytes taken = rows.take_text_at_breaks();
        // A soft break adds no bytes to the document: 82 bytes are taken with it, 84 with a hard
        // one.
        EXPECT_EQ(taken, Bytes(40, 'a') + (soft ? "" : "\r\n") + Bytes(40, 'b') + "\r\n");
        EXPECT_EQ(static_cast<const void*>(taken.data()) == arena, !soft);
    }
}

}  // namespace
}  // namespace kelpo

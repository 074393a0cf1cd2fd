/*
 * Drives a RowArray and a ByteLines through the same random edits and compares text, counts and
 * rows after each step, then checks that a row can be written from another row of the same array.
 */
#include <gtest/gtest.h>

#include <random>

#include "special/row_array.h"
#include "text/byte_lines.h"

namespace kelpo {
namespace {

using namespace std::string_literals;

// RowArray must follow the same edit-control rules as ByteLines for every operation.
TEST(RowArray, AgreesWithByteLinesUnderRandomOperations) {
    const Bytes pieces[] = {"", "a", "xy", "\r", "\n", "\r\n", " ", "\xD6\xD0", "p\0q"s, "\0"s,
                            "\r\r\n", "a\r\nb"};
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        Bytes start;
        for (int i = 0; i < 4; ++i) start += pieces[rng() % std::size(pieces)];
        ByteLines ref(start);
        RowArray rows(start);
        for (int step = 0; step < 12; ++step) {
            // Two pieces joined can form a break that neither holds, as a piece ending in CR
            // before one starting with LF does; a zero byte can fall in the middle too.
            const Bytes s = pieces[rng() % std::size(pieces)] + pieces[rng() % std::size(pieces)];
            // From -1 to 4, so some indexes lie outside the rows and must be treated alike by
            // both.
            const RowIndex i = static_cast<RowIndex>(rng() % 6) - 1;
            switch (rng() % 8) {
                case 0: ref.put(i, s), rows.put(i, s); break;
                case 6: {
                    const RowIndex j = static_cast<RowIndex>(rng() % 3);
                    // The new bytes come from the object being changed; the commas keep both calls
                    // under the one test.
                    if (j < rows.rows()) ref.put(i, ref.get(j)), rows.put(i, rows.row(j));
                    break;
                }
                case 1: ref.insert(i, s), rows.insert(i, s); break;
                case 2: ref.add(s), rows.add(s); break;
                case 3: ref.remove(i), rows.remove(i); break;
                case 4: ref.clear(), rows.clear(); break;
                case 5: ref.set_text(s), rows.set_text(s); break;
                default: break;
            }
            ASSERT_EQ(rows.text(), ref.text()) << round << " " << step;
            ASSERT_EQ(rows.count(), ref.count());
            ASSERT_EQ(rows.rows(), ref.rows());
            for (RowIndex r = -1; r <= ref.rows(); ++r) ASSERT_EQ(rows.get(r), ref.get(r));
        }
    }
}

TEST(RowArray, PutTakesBytesOfItsOwnRowsAndStaysCompact) {
    RowArray rows("abc\r\nde\r\nf");
    rows.put(0, rows.row(0).substr(1));  // shorter, overlapping: rewritten in place
    rows.put(2, rows.row(1));            // longer: moves to the end of the arena
    rows.put(1, rows.row(0));
    EXPECT_EQ(rows.text(), "bc\r\nbc\r\nde");
    // Rewriting rows many times over keeps the bytes they hold and nothing else alive.
    const Bytes wide(1000, 'w');
    for (int round = 0; round < 200; ++round)
        for (RowIndex r = 0; r < 3; ++r) rows.put(r, wide.substr(0, 100 + round));
    EXPECT_EQ(rows.get(2), wide.substr(0, 299));
    // The last round writes 100 + 199 = 299 bytes to each of three rows, and the two breaks
    // between them add 4.
    EXPECT_EQ(rows.text_size(), 3u * 299 + 4);
}

}  // namespace
}  // namespace kelpo
